#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "preferences/PrefsTableViews.h"
#include "ui-kit/ApplicationAppearance.h"

namespace {

// The colours of a drawn row: its middle and its last line.
std::pair<QColor, QColor> drawn(const std::function<void(QPainter&, QSizeF)>& draw) {
    QImage image(100, 35, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    draw(painter, QSizeF(100, 35));
    painter.end();
    return {image.pixelColor(50, 17), image.pixelColor(50, 34)};
}

}  // namespace

TEST(PrefsTableRows, EntryAndGroupRowsDrawTheirBackgroundSelectionAndSeparator) {
    const QColor white(255, 255, 255), selectedFill(231, 243, 255), group(244, 245, 250);
    const QColor plainLine(246, 246, 246), border(0xce, 0xdc, 0xea), headerLine(234, 235, 241);
    struct Case {
        const char* name;
        PrefsTableRowView row;
        QColor fill, line;
    } cases[] = {
        {"plain", {}, white, plainLine},
        {"selected", {false, true, false, false}, selectedFill, border},
        {"above a selected row", {false, false, true, false}, white, border},
        {"before a group row", {true, false, false, false}, white, headerLine},
    };
    for (const auto& c : cases) {
        const auto [fill, line] = drawn([&](QPainter& p, QSizeF s) { c.row.draw(p, s); });
        EXPECT_EQ(fill, c.fill) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
    }
    PrefsTableGroupRowView groupRow;
    EXPECT_EQ(drawn([&](QPainter& p, QSizeF s) { groupRow.draw(p, s); }), std::make_pair(group, headerLine));
    groupRow.nextRowSelected = true;
    EXPECT_EQ(drawn([&](QPainter& p, QSizeF s) { groupRow.draw(p, s); }).second, border);

    // In the dark look a selected row keeps the header line colours and, with
    // the focus, glows at its edges.
    setApplicationAppearance(ApplicationAppearance::dark);
    PrefsTableRowView focused{false, true, false, true};
    QImage image(100, 35, QImage::Format_ARGB32);
    QPainter painter(&image);
    focused.draw(painter, QSizeF(100, 35));
    painter.end();
    setApplicationAppearance(ApplicationAppearance::light);
    EXPECT_EQ(image.pixelColor(50, 34), plainLine);
    EXPECT_EQ(image.pixelColor(50, 17), selectedFill);
    EXPECT_NE(image.pixelColor(50, 0), selectedFill);   // the glow at the top edge
    EXPECT_NE(image.pixelColor(50, 33), selectedFill);  // and at the bottom
}
