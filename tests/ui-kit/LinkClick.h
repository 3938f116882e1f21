#pragma once

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

// Clicks the middle of the first link of a text view that reads `text`, as
// the user does: a press and a release on the view at that place. False when
// the view shows no such link, or the link lies outside the visible view.
inline bool clickLinkInTextView(QTextBrowser* view, const QString& text) {
    QTextDocument* document = view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || !fragment.text().contains(text)) continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position() + int(fragment.length() / 2));
            const QPoint point = view->cursorRect(cursor).center();
            if (!view->viewport()->rect().contains(point)) return false;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
            QApplication::processEvents();
            return true;
        }
    return false;
}
