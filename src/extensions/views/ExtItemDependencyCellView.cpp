/*
 * Lays out the row of one service file: its icon with an alias badge over it, its path as
 * scrolling text, and an open button at the right. The open button's distance from the right edge
 * comes from a tracker shared by every such cell. Each cell registers a listener when it is built,
 * and every change of that tracker lays the cell out again. Layout is redone on construction, on
 * each resize and on each accepted trailing change.
 */
#include "extensions/views/ExtItemDependencyCellView.h"

#include "extensions/views/AppDepExtensionsVC.h"
#include "foundation/ValueTracker.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/UMTickerScrollView.h"

namespace {

// Forwards tracker changes to one cell. The QPointer becomes null once the cell is destroyed, so a
// change that arrives later does nothing.
class OpenTrailingListener final : public ValueTrackerListener {
public:
    explicit OpenTrailingListener(ExtItemDependencyCellView* cell) : m_cell(cell) {}
    void onValueTrackerDidChangeValue(ValueTracker&, double value) override {
        if (m_cell) m_cell->setOpenButtonTrailing(value);
    }

private:
    QPointer<ExtItemDependencyCellView> m_cell;
};

}  // namespace

ExtItemDependencyCellView::ExtItemDependencyCellView(QWidget* parent) : TableCellViewWithTracking(parent) {
    setObjectName(QStringLiteral("ExtItemDependencyCellView"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(600, kHeight);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_aliasIconView = new QLabel(this);
    m_aliasIconView->setObjectName(QStringLiteral("aliasIconView"));
    m_aliasIconView->setPixmap(QPixmap::fromImage(imageNamed("alias_badge")));
    m_tickerScrollView = new UMTickerScrollView(this);
    m_tickerScrollView->setObjectName(QStringLiteral("tickerScrollView"));
    m_tickerScrollView->setLineBreakMode(LineBreakMode::byTruncatingMiddle);
    m_openButton = new ClassicButton(this);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_openButton->setImage(imageNamed("show_in_finder_arrow"));
    // The cell keeps the listener in m_trackerListener for as long as the cell lives.
    m_trackerListener = std::make_shared<OpenTrailingListener>(this);
    AppDepExtensionsVC::openButtonTrailingToCellTracker()->registerListener(m_trackerListener);
    layoutSubviews();
}

ExtItemDependencyCellView::~ExtItemDependencyCellView() = default;

void ExtItemDependencyCellView::setOpenButtonTrailing(double trailing) {
    // Zero, negative and unchanged values are dropped, so only a real change triggers a new
    // layout.
    if (trailing <= 0 || trailing == m_openTrailing) return;
    m_openTrailing = trailing;
    layoutSubviews();
}

void ExtItemDependencyCellView::resizeEvent(QResizeEvent* event) {
    TableCellViewWithTracking::resizeEvent(event);
    layoutSubviews();
}

void ExtItemDependencyCellView::layoutSubviews() {
    const int w = width(), h = height();
    // Indented under the item's icon.
    m_imageView->setGeometry(100, (h - 16) / 2, 16, 16);
    // The badge gets the icon's exact frame, so it is drawn on top of the icon.
    m_aliasIconView->setGeometry(100, (h - 16) / 2, 16, 16);
    // With the defaults, width 600 and trailing 22: openRight is 578, the button spans x 562–578,
    // and the text runs from x 122 with width 578−16−8−122 = 432.
    const int openRight = w - int(m_openTrailing);
    m_openButton->setGeometry(openRight - 16, (h - 16) / 2, 16, 16);
    // In a narrow cell the width could go negative; for example, width 150 gives 150−22−146 = −18,
    // so it is clamped to 0.
    m_tickerScrollView->setGeometry(122, (h - 16) / 2, std::max(0, openRight - 16 - 8 - 122), 16);
}
