/*
 * Converts UTF-8 views to QString and keeps Qt from reading outside text as markup or mnemonics.
 */
#include "ui-kit/PlainText.h"

#include <QLabel>
#include <QTextDocument>

namespace {
QString fromUtf8(std::string_view text) {
    // Passes the size, so the view needs no terminating null.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
}  // namespace

void setPlainText(QLabel* label, std::string_view text) {
    // A null label is ignored.
    if (!label) return;
    label->setTextFormat(Qt::PlainText);
    label->setText(fromUtf8(text));
}

QString mnemonicSafeText(std::string_view text) {
    QString result = fromUtf8(text);
    // "A&B" becomes "A&&B", which shows as A&B.
    result.replace(QLatin1Char('&'), QLatin1String("&&"));
    return result;
}

QString plainToolTip(std::string_view text) {
    return Qt::convertFromPlainText(fromUtf8(text), Qt::WhiteSpaceNormal);
}
