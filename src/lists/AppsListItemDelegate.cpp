/*
 * Paints the list outline's rows. Section rows get a coloured header with a bold title. Entry rows
 * get an icon, name, optional new badge, last-use date, one-click uninstall button, size text or
 * spinner, and a check box. entryLayout computes every frame of an entry row from the view's cell
 * geometry and a row context taken from the view, with a fixed context when the view offers none;
 * paintEntry draws with that layout. Icons and check-box images are cached per delegate. A tracker
 * shared across the process keeps the size columns of all rows aligned, and a single-shot timer
 * drives the spinner frames.
 */
#include "lists/AppsListItemDelegate.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <cmath>

#include "foundation/DateUtils.h"
#include "foundation/ValueTracker.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "lists/AppsListRowContext.h"
#include "platform/Root.h"
#include "strings/AppsListLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/QuickLookController.h"

namespace {

// Row metrics in the view's pixels. The icon slot is as wide as an application icon, so a smaller
// leftovers icon is centred inside it.
constexpr int kIconLeft = 6;
constexpr int kIconSlot = AppsListItemDelegate::kApplicationIconSize;
constexpr int kTextLeftGap = 10;
constexpr int kCheckboxRightMargin = 12;
constexpr int kGap = 10;
constexpr int kSpinnerSide = 16;
constexpr int kButtonHeight = 20;
constexpr int kBadgeHeight = 16;

// A list without a controller: the applications screen, the home folder
// readable, nothing selected.
struct PlainRowContext final : AppsListRowContext {
    bool isLeftoversOnScreen() const override { return false; }
    bool isUserFolderAccessible() const override { return true; }
    AppsContainerPtr selectedEntry() const override { return nullptr; }
    AppsContainerPtr oneClickUninstallEntry() const override { return nullptr; }
    bool nextCheckboxClickDeselects(const AppsContainerPtr&) const override { return false; }
};

// Copies the base font so the view's own font stays untouched; the weight is set to normal unless
// bold is asked for.
QFont sizedFont(const QFont& base, qreal points, bool bold = false) {
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont nameFont(const QFont& base) { return sizedFont(base, 13); }
QFont dateFont(const QFont& base) { return sizedFont(base, 11); }
QFont sizeFont(const QFont& base) { return sizedFont(base, 12); }
QFont badgeFont(const QFont& base) { return sizedFont(base, 9, true); }
QFont buttonFont(const QFont& base) { return sizedFont(base, 11); }

const QColor& selectedSizeColor() {
    // Parsed once, on first use; if parsing yields nothing, a fixed RGB colour is used instead.
    static const QColor color = [] {
        auto parsed = colorWithHexStringNotCacheable("e43917");
        return parsed ? parsed->toQColor() : QColor(228, 57, 23);
    }();
    return color;
}

}  // namespace

// Repaints the list when a row widened the shared size column, so that rows
// painted before with the narrower column line up again.
class AppsListItemDelegate::WidthListener : public ValueTrackerListener {
public:
    explicit WidthListener(AppsListOutlineView* view) : m_view(view) {}
    void onValueTrackerDidChangeValue(ValueTracker&, double) override {
        // QPointer becomes null once the view is destroyed, so a late notification does nothing.
        if (m_view) m_view->viewport()->update();
    }

private:
    QPointer<AppsListOutlineView> m_view;
};

// One tracker serves every delegate in the process, so all lists share the widest size text seen.
// It is created on the first call.
std::shared_ptr<ValueTracker> AppsListItemDelegate::sizeLabelMaxWidthTracker() {
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

AppsListItemDelegate::AppsListItemDelegate(AppsListOutlineView* outlineView)
    : QStyledItemDelegate(outlineView),
      m_outlineView(outlineView),
      m_widthListener(std::make_shared<WidthListener>(outlineView)),
      m_spinnerTimer(new QTimer(this)) {
    // The listener stays alive through m_widthListener for as long as this delegate exists.
    sizeLabelMaxWidthTracker()->registerListener(m_widthListener);
    // Spinners turn only while a painted row has one: each paint that drew
    // one asks for the next frame.
    m_spinnerTimer->setSingleShot(true);
    // 80 ms between frames. The timer is single-shot and only paintSpinner restarts it, so it
    // stops by itself once no spinner is painted.
    m_spinnerTimer->setInterval(80);
    connect(m_spinnerTimer, &QTimer::timeout, this, [this] {
        if (m_outlineView) m_outlineView->viewport()->update();
    });
}

AppsListItemDelegate::~AppsListItemDelegate() = default;

QSize AppsListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only the height depends on the node kind; the width follows the option's rect.
    const bool section = index.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::SectionNode;
    return {option.rect.width(), section ? kSectionRowHeight : kEntryRowHeight};
}

const AppsListRowContext& AppsListItemDelegate::context() const {
    static const PlainRowContext plain;
    // When the view is gone or supplies no context, a static PlainRowContext is used, so callers
    // always get a usable reference.
    const AppsListRowContext* context = m_outlineView ? m_outlineView->rowContext() : nullptr;
    return context ? *context : plain;
}

AppsContainerPtr AppsListItemDelegate::entryAt(const QModelIndex& index) const {
    const auto* model = qobject_cast<const AppsListOutlineModel*>(index.model());
    // Returns null when the index belongs to another model type or its node is not an
    // AppsContainer, such as a section row.
    return model ? std::dynamic_pointer_cast<AppsContainer>(model->itemForIndex(index)) : nullptr;
}

QPixmap AppsListItemDelegate::iconPixmap(const AppIcon& icon, int side) const {
    // The cache key combines the side with the icon's kind and value, so the same icon at two
    // sizes takes two entries. A failed load is cached as a null pixmap and is not retried.
    const auto key = std::make_pair(side, std::make_pair(int(icon.kind), icon.value));
    if (auto it = m_icons.find(key); it != m_icons.end()) return it->second;
    QPixmap pixmap;
    const QSize size(side, side);
    switch (icon.kind) {
        case AppIcon::Kind::ImageResource: {
            const QImage image = imageNamed(icon.value);
            if (!image.isNull())
                pixmap = QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            break;
        }
        case AppIcon::Kind::ImageFileOrWorkspaceIcon: {
            // For a path that does not end in .app, the file is first tried as an image. If that
            // fails, or for an .app path, the workspace icon for the path is used.
            if (platform::pathExtension(icon.value) != "app") {
                const QImage image(QString::fromStdString(platform::toPhysical(icon.value)));
                if (!image.isNull())
                    pixmap = QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
            if (pixmap.isNull()) pixmap = workspaceIconForFile(icon.value).pixmap(size);
            break;
        }
        case AppIcon::Kind::WorkspaceIconForFile: pixmap = workspaceIconForFile(icon.value).pixmap(size); break;
        // No icon is drawn for file types: the null pixmap is cached here, and paintEntry skips
        // null pixmaps.
        case AppIcon::Kind::WorkspaceIconForFileType: break;
    }
    m_icons.emplace(key, pixmap);
    return pixmap;
}

const QPixmap& AppsListItemDelegate::checkboxImage(const char* name) const {
    // Each image is loaded on its first request and then kept. A missing image is cached as a null
    // pixmap, and paintEntry then falls back to the style's check box.
    auto it = m_checkboxImages.find(name);
    if (it == m_checkboxImages.end())
        it = m_checkboxImages.emplace(name, QPixmap::fromImage(imageNamed(name))).first;
    return it->second;
}

// All selected gives on with checkbox1, and nothing selected gives off with checkbox0. Any other
// state uses checkbox2 and counts as on only when the next click would deselect.
AppsListItemDelegate::CheckboxLook AppsListItemDelegate::checkboxLook(int64_t removeState, bool nextClickDeselects) {
    if (removeState == REMOVE_STATE_ALL_SELECTED) return {true, "checkbox1"};
    if (removeState == REMOVE_STATE_NOTHING_SELECTED) return {false, "checkbox0"};
    return {nextClickDeselects, "checkbox2"};
}

AppsListItemDelegate::CheckboxLook AppsListItemDelegate::checkboxLookAtRow(const QModelIndex& index) const {
    auto entry = entryAt(index);
    auto list = entry ? entry->getDependencies() : nullptr;
    // A row without an entry or dependencies list gets the default look.
    if (!list) return {};
    const int64_t state = list->getRemoveState();
    const bool partly = state != REMOVE_STATE_ALL_SELECTED && state != REMOVE_STATE_NOTHING_SELECTED;
    // The row context is asked only for partial states; a fully selected or empty state never
    // consults it.
    return checkboxLook(state, partly && context().nextCheckboxClickDeselects(entry));
}

// Measured on the surface the rows are painted on, whose resolution may
// differ from the screen's.
QFontMetrics AppsListItemDelegate::metrics(const QFont& font) const {
    return QFontMetrics(font, m_outlineView->viewport());
}

int AppsListItemDelegate::sizeTextWidth(const QString& text) const {
    return metrics(sizeFont(m_outlineView->font())).horizontalAdvance(text);
}

AppsListItemDelegate::EntryLayout AppsListItemDelegate::entryLayout(const QModelIndex& index) const {
    return m_outlineView ? entryLayout(index, m_outlineView->visualRect(index)) : EntryLayout();
}

// The cell from frameOfCellAtColumnRow gives the horizontal extents and is moved down to `row`'s
// top for the vertical position. A row that is not an entry gets the default layout.
AppsListItemDelegate::EntryLayout AppsListItemDelegate::entryLayout(const QModelIndex& index, const QRect& row) const {
    EntryLayout layout;
    auto entry = entryAt(index);
    if (!entry || !m_outlineView) return layout;
    const AppsListRowContext& ctx = context();
    const QRect cell = m_outlineView->frameOfCellAtColumnRow(0, index).translated(0, row.top());
    const QFont base = m_outlineView->font();

    // If the slot were 32 wide and the icon 24, the icon would sit 4 pixels in from each edge of
    // the slot.
    const int iconSide = ctx.isLeftoversOnScreen() ? kRemainsIconSize : kApplicationIconSize;
    const QRect slot(cell.left() + kIconLeft, row.top() + (row.height() - kIconSlot) / 2, kIconSlot, kIconSlot);
    layout.icon = QRect(slot.left() + (kIconSlot - iconSide) / 2, slot.top() + (kIconSlot - iconSide) / 2, iconSide,
                        iconSide);

    const bool accessible = ctx.isUserFolderAccessible();
    auto container = entry->dependenciesContainer();
    // The check box is shown whenever the home folder is readable, but enabled only when the
    // entry's container allows changing the selection. The +1 keeps its right edge exactly
    // kCheckboxRightMargin inside the cell's inclusive right().
    layout.showsCheckbox = accessible;
    layout.checkboxEnabled = container && container->isCanChangeSelection();
    layout.checkbox = QRect(cell.right() - kCheckboxRightMargin - kCheckboxSide + 1,
                            row.top() + (row.height() - kCheckboxSide) / 2, kCheckboxSide, kCheckboxSide);

    // The size column: right-aligned before the check box, as wide as the
    // widest size text seen so far.
    layout.sizeKnown = container && container->isSizeCalculated();
    int sizeWidth = kSpinnerSide;
    if (layout.sizeKnown) {
        const int textWidth = sizeTextWidth(QString::fromStdString(entry->getDisplaySize()));
        auto tracker = sizeLabelMaxWidthTracker();
        // A wider text raises the shared maximum. The tracker then notifies its listeners, and
        // WidthListener repaints, so rows painted earlier widen their columns too.
        if (textWidth > tracker->currentValue()) tracker->updateValue(textWidth);
        // Example: a text 40 wide with a shared maximum of 52.3 gives a column 53 wide.
        sizeWidth = std::max(textWidth, int(std::ceil(tracker->currentValue())));
    } else {
        // While the size is unknown, the column is at least the spinner's width, and as wide as
        // the shared maximum when that is larger.
        sizeWidth = std::max(sizeWidth, int(std::ceil(sizeLabelMaxWidthTracker()->currentValue())));
    }
    // Columns are laid out from the right: check box, gap, size column, gap, and then the text
    // takes whatever width is left.
    const int sizeRight = layout.checkbox.left() - kGap;
    layout.size = QRect(sizeRight - sizeWidth, row.top(), sizeWidth, row.height());

    const int textLeft = slot.right() + 1 + kTextLeftGap;
    const int textRight = layout.size.left() - kGap;
    auto oneClick = ctx.oneClickUninstallEntry();
    // The button belongs to a single entry, found by comparing pointers with the context's
    // one-click entry.
    layout.showsUninstallButton = accessible && oneClick && oneClick == entry;
    // No date, or the zero date that stands for none, leaves the name alone on its line.
    if (const auto lastUse = entry->getLastAccessDate())
        layout.dateText = QString::fromStdString(localizedShortStringDate(*lastUse));
    layout.hasDate = !layout.dateText.isEmpty();
    // With a date or a button, the name takes the upper half starting 8 pixels down, and the
    // second line starts 2 pixels below the middle. Otherwise the name is centred in the full row.
    const bool twoLines = layout.hasDate || layout.showsUninstallButton;
    const int middle = row.top() + row.height() / 2;
    layout.name = twoLines ? QRect(textLeft, row.top() + 8, std::max(0, textRight - textLeft), middle - row.top() - 8)
                           : QRect(textLeft, row.top(), std::max(0, textRight - textLeft), row.height());

    if (layout.showsUninstallButton) {
        const QString title = QString::fromStdString(AppsListLocalizable::uninstallButtonTitle());
        const int width = OneClickUninstallButton::naturalWidth(metrics(buttonFont(base)).horizontalAdvance(title));
        layout.uninstallButton = QRect(textRight - width, middle + 2, width, kButtonHeight);
    }
    // The date shares the second line with the button and ends one gap before it.
    const int dateRight = layout.showsUninstallButton ? layout.uninstallButton.left() - kGap : textRight;
    layout.date = QRect(textLeft, middle + 2, std::max(0, dateRight - textLeft), kButtonHeight);

    // The badge follows the name; a long name is cut short to leave it room.
    layout.showsBadge = entry->isNewest();
    if (layout.showsBadge) {
        const QString badge = QString::fromStdString(AppsListLocalizable::newItemBadgeTitle());
        const int badgeWidth = NewItemBadgeButton::pillWidth(metrics(badgeFont(base)).horizontalAdvance(badge));
        const int nameWidth = metrics(nameFont(base)).horizontalAdvance(QString::fromStdString(entry->displayName())) + 1;
        // Example: a name area 200 wide and a badge 40 wide give room 154. A name 120 wide keeps
        // its width, and the badge starts 6 pixels after it; a name 300 wide is cut to 154.
        const int room = std::max(0, layout.name.width() - badgeWidth - 6);
        layout.name.setWidth(std::min(nameWidth, room));
        layout.badge = QRect(layout.name.right() + 1 + 6, layout.name.center().y() - kBadgeHeight / 2 + 1, badgeWidth,
                             kBadgeHeight);
    }
    return layout;
}

void AppsListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Rows are dispatched by NodeKindRole, and anything that is not a section is painted as an
    // entry.
    if (index.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::SectionNode)
        paintSection(painter, option, index);
    else
        paintEntry(painter, option, index);
}

bool AppsListItemDelegate::isNextRowSelected(const QModelIndex& index) const {
    // Looks at the row visually below, so the line under a row can match the selection border of
    // the next row.
    const QModelIndex below = m_outlineView->indexBelow(index);
    return below.isValid() && m_outlineView->selectionModel() && m_outlineView->selectionModel()->isSelected(below);
}

void AppsListItemDelegate::paintSeparator(QPainter* painter, const QRect& row, const QColor& color) const {
    // A one-pixel line drawn on the row's bottom pixel row.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), color);
}

void AppsListItemDelegate::paintSection(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // save and restore keep the font and pen changes made here from leaking into the next row's
    // painting.
    painter->save();
    painter->fillRect(option.rect, appsListGroupColor().toQColor());
    paintSeparator(painter, option.rect,
                   (isNextRowSelected(index) ? appsListSelectedCellBordersColor()
                                             : appsListTableHeaderBottomSeparatorColor())
                       .toQColor());
    const QRect cell = m_outlineView->frameOfCellAtColumnRow(0, index);
    // The title spans the cell with 8 pixels kept free at the right, and it is elided to fit.
    const QRect text(cell.left(), option.rect.top(), cell.width() - 8, option.rect.height());
    painter->setFont(sizedFont(option.font, 12, true));
    painter->setPen(commonTextColor().toQColor());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

void AppsListItemDelegate::paintEntry(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    auto entry = entryAt(index);
    // A row without an AppsContainer is left unpainted.
    if (!entry) return;
    const AppsListRowContext& ctx = context();
    // The layout comes from option.rect, the rect actually being painted, rather than from the
    // view's visualRect.
    const EntryLayout layout = entryLayout(index, option.rect);
    const QRect& row = option.rect;
    painter->save();

    // Background, selection, and the line under the row: the selection's
    // border colour when this row or the next is selected, the section
    // colour above a section row, else the quiet line between entries.
    const bool grouped = entry->isGroupContainer() || entry->isGroupContainerItem();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(row, (selected    ? dependenciesSelectedCellColor()
                            : grouped ? appsListGroupItemCellColor()
                                      : appsListCellColor())
                               .toQColor());
    const QModelIndex below = m_outlineView->indexBelow(index);
    const bool beforeSection =
        below.isValid() && below.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::SectionNode;
    paintSeparator(painter, row,
                   (selected || isNextRowSelected(index) ? appsListSelectedCellBordersColor()
                    : beforeSection                      ? appsListTableHeaderTopSeparatorColor()
                                                         : appsListCellSelectedSeparatorColor())
                       .toQColor());

    // The pixmap is requested at the layout's icon side, then centred using its device-independent
    // size, so a high-resolution pixmap is not drawn larger.
    const QPixmap icon = iconPixmap(entry->getIcon(), layout.icon.width());
    if (!icon.isNull()) {
        const QSize drawn = icon.deviceIndependentSize().toSize();
        painter->drawPixmap(QPoint(layout.icon.left() + (layout.icon.width() - drawn.width()) / 2,
                                   layout.icon.top() + (layout.icon.height() - drawn.height()) / 2),
                            icon);
    }

    const QColor textColor = commonTextColor().toQColor();
    painter->setPen(textColor);
    painter->setFont(nameFont(m_outlineView->font()));
    painter->drawText(layout.name, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(QString::fromStdString(entry->displayName()), Qt::ElideRight,
                                                        layout.name.width()));

    if (layout.showsBadge)
        NewItemBadgeButton::paint(*painter, layout.badge, badgeFont(m_outlineView->font()),
                                  QString::fromStdString(AppsListLocalizable::newItemBadgeTitle()));

    if (layout.hasDate) {
        painter->setPen(QColor(156, 158, 164));
        painter->setFont(dateFont(m_outlineView->font()));
        painter->drawText(layout.date, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(layout.dateText, Qt::ElideRight, layout.date.width()));
    }

    if (layout.showsUninstallButton) paintUninstallButton(painter, layout.uninstallButton, index);

    // Size text and spinner appear only while the home folder is readable. The size of the
    // selected entry is drawn in the accent colour.
    if (ctx.isUserFolderAccessible()) {
        if (layout.sizeKnown) {
            auto selectedEntry = ctx.selectedEntry();
            painter->setPen(selectedEntry && selectedEntry == entry ? selectedSizeColor() : textColor);
            painter->setFont(sizeFont(m_outlineView->font()));
            painter->drawText(layout.size, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                              QString::fromStdString(entry->getDisplaySize()));
        } else {
            // The spinner is right-aligned in the size column and centred vertically in the row.
            paintSpinner(painter, QRect(layout.size.right() - kSpinnerSide + 1,
                                        row.top() + (row.height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide));
        }
    }

    if (layout.showsCheckbox) {
        const CheckboxLook look = checkboxLookAtRow(index);
        // A disabled box (during a scan) is drawn faded and takes no clicks.
        if (!layout.checkboxEnabled) painter->setOpacity(0.4);
        const QPixmap& image = checkboxImage(look.image);
        if (!image.isNull()) {
            painter->drawPixmap(layout.checkbox, image);
        } else {
            QStyleOptionButton check;
            check.rect = layout.checkbox;
            check.state = (layout.checkboxEnabled ? QStyle::State_Enabled : QStyle::State_None) |
                          (std::string_view(look.image) == "checkbox2" ? QStyle::State_NoChange
                           : look.on                                   ? QStyle::State_On
                                                                       : QStyle::State_Off);
            m_outlineView->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, m_outlineView);
        }
        painter->setOpacity(1);
    }
    painter->restore();
}

void AppsListItemDelegate::paintUninstallButton(QPainter* painter, const QRect& frame, const QModelIndex& index) const {
    using State = OneClickUninstallButton::State;
    // Pressed wins over hovered; the view is asked for both states for each row.
    const State state = m_outlineView->isUninstallButtonPressed(index)   ? State::pressed
                        : m_outlineView->isUninstallButtonHovered(index) ? State::hovered
                                                                         : State::normal;
    OneClickUninstallButton::paint(*painter, frame, buttonFont(m_outlineView->font()),
                                   QString::fromStdString(AppsListLocalizable::uninstallButtonTitle()), state);
}

void AppsListItemDelegate::paintSpinner(QPainter* painter, const QRect& frame) const {
    // Twelve spokes, the brightest turning once a second.
    static QElapsedTimer clock;
    // The clock is shared by all delegates and starts at the first spinner painted, so every
    // spinner shows the same phase.
    if (!clock.isValid()) clock.start();
    // The lead spoke advances every 83 ms, about 12 steps a second; for example, 500 ms elapsed
    // gives spoke 6.
    const int lead = int(clock.elapsed() / 83 % 12);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(QRectF(frame).center());
    const qreal outer = frame.width() / 2.0, inner = outer / 2.0;
    for (int i = 0; i < 12; ++i) {
        // Spokes fade behind the lead: age 0 is opaque at alpha 255, and age 11 has alpha 57.
        const int age = (lead - i + 12) % 12;
        painter->setPen(QPen(QColor(76, 78, 84, 255 - age * 18), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Spoke i points i × 30 degrees clockwise from straight up and runs from half the radius
        // out to the edge.
        const qreal angle = i * M_PI / 6;
        painter->drawLine(QPointF(std::sin(angle) * inner, -std::cos(angle) * inner),
                          QPointF(std::sin(angle) * outer, -std::cos(angle) * outer));
    }
    painter->restore();
    // The timer starts only when it is idle, so one pending frame covers every spinner painted in
    // a pass.
    if (!m_spinnerTimer->isActive()) m_spinnerTimer->start();
}
