#pragma once

#include <QString>
#include <string_view>

class QLabel;

// Qt reads "&" in button and action texts as a mnemonic and guesses rich
// text in labels and tooltips; these keep outside text exactly as written.

// Sets a label's text as plain text, never interpreted as markup.
void setPlainText(QLabel* label, std::string_view text);
// A text for QAction or QAbstractButton: every "&" doubled so it shows as
// one and marks no mnemonic.
QString mnemonicSafeText(std::string_view text);
// A tooltip that shows `text` as written: escaped and wrapped so Qt's rich
// text guess cannot read it as markup.
QString plainToolTip(std::string_view text);
