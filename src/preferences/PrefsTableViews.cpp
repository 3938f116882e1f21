/*
 * Draws the rows of the preferences tables and builds the widgets shown in them.
 * PrefsTableRowDelegate paints each model row by filling a short-lived PrefsTableRowView or
 * PrefsTableGroupRowView from the view's selection model, the next row's state and the focus, so
 * no look is stored and each paint recomputes it. makePrefsTable attaches that delegate and
 * repaints the whole viewport on selection changes, because a row's separator depends on the row
 * below it. Free functions make the buttons and icons. The cell classes are an entry with icon,
 * name and a hover-shown reveal button, and a bold section title.
 */
#include "preferences/PrefsTableViews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "platform/FileManager.h"
#include "platform/Workspace.h"
#include "ui-kit/ApplicationAppearance.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

void fill(QPainter& painter, const QRectF& rect, const Color& color) { painter.fillRect(rect, color.toQColor()); }

// The one-point strip at the bottom of a row and everything above it. Example: a 35-point row
// gives a line at y 34 and a body from 0 to 34.
QRectF bottomLine(QSizeF size) { return {0, size.height() - 1, size.width(), 1}; }
QRectF aboveBottomLine(QSizeF size) { return {0, 0, size.width(), size.height() - 1}; }

}  // namespace

void PrefsTableRowView::drawBackgroundInRect(QPainter& painter, QSizeF size) const {
    fill(painter, bottomLine(size), appsListCellSeparatorColor());
    // Only the body is filled, so the separator strip drawn first stays visible.
    fill(painter, aboveBottomLine(size), appsListCellColor());
}

void PrefsTableRowView::drawSelectionInRect(QPainter& painter, QSizeF size) const {
    // The selection tint covers the body only; drawSeparatorInRect paints the bottom strip
    // afterwards.
    fill(painter, aboveBottomLine(size), dependenciesSelectedCellColor());
    // The glow is drawn only while the table has focus and the appearance is dark.
    if (!emphasized || !isDarkAppearance()) return;
    // A glow at the top and bottom edges, rgb(171, 238, 255) up to 30 %.
    auto glow = [&](const QRectF& rect, double alphaAtTop, double alphaAtBottom) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, Color::fromRgb255(171, 238, 255, alphaAtTop).toQColor());
        gradient.setColorAt(1, Color::fromRgb255(171, 238, 255, alphaAtBottom).toQColor());
        painter.fillRect(rect, gradient);
    };
    // The top band is 8 points high and fades from 30 % down to nothing.
    glow(QRectF(0, 0, size.width(), 8), 0.3, 0);
    // The bottom band starts 9 points up, so it ends just above the separator line. Example: at 35
    // points it spans y 26 to 34.
    glow(QRectF(0, size.height() - 9, size.width(), 8), 0, 0.3);
}

void PrefsTableRowView::drawSeparatorInRect(QPainter& painter, QSizeF size) const {
    Color color;
    // Precedence: in light appearance a selected row or one above a selection gets the border
    // colour; otherwise a row above a section title gets the header line; every other row gets the
    // last colour. In dark appearance selection never wins this choice.
    if ((selected || nextRowSelected) && !isDarkAppearance()) color = appsListSelectedCellBordersColor();
    else if (rowBeforeGroupRow) color = appsListTableHeaderTopSeparatorColor();
    else color = appsListCellSelectedSeparatorColor();
    fill(painter, bottomLine(size), color);
}

// The separator comes last so neither background nor selection covers it.
void PrefsTableRowView::draw(QPainter& painter, QSizeF size) const {
    drawBackgroundInRect(painter, size);
    if (selected) drawSelectionInRect(painter, size);
    drawSeparatorInRect(painter, size);
}

void PrefsTableGroupRowView::drawBackgroundInRect(QPainter& painter, QSizeF size) const {
    fill(painter, QRectF(QPointF(0, 0), size), appsListGroupColor());
}

void PrefsTableGroupRowView::drawSeparatorInRect(QPainter& painter, QSizeF size) const {
    // A title row takes the same light-appearance border as entry rows when it or the row below is
    // selected.
    const bool bordered = (selected || nextRowSelected) && !isDarkAppearance();
    fill(painter, bottomLine(size),
         bordered ? appsListSelectedCellBordersColor() : appsListTableHeaderBottomSeparatorColor());
}

// No selection is drawn here even when selected is set; it only affects the separator.
void PrefsTableGroupRowView::draw(QPainter& painter, QSizeF size) const {
    drawBackgroundInRect(painter, size);
    drawSeparatorInRect(painter, size);
}

void PreferencesLocationsRowView::drawBackgroundInRect(QPainter& painter, QSizeF size) const {
    fill(painter, bottomLine(size), appsListCellSeparatorColor());
    fill(painter, aboveBottomLine(size), appsListCellColor());
}

PrefsTableRowDelegate::PrefsTableRowDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

void PrefsTableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = index.model();
    // The row below; for the last row it is invalid, which makes nextSelected false and the row
    // not counted as standing before a title row.
    const QModelIndex next = model->index(index.row() + 1, 0, index.parent());
    const auto* selection = m_view->selectionModel();
    const bool selected = selection && selection->isSelected(index);
    const bool nextSelected = next.isValid() && selection && selection->isSelected(next);
    // Translating to the row's top-left lets the row looks draw from the origin; restore undoes it
    // for the next row.
    painter->save();
    painter->translate(option.rect.topLeft());
    const QSizeF size = option.rect.size();
    // The group role chooses the look; rows without it are drawn as entries.
    if (index.data(kPrefsTableGroupRowRole).toBool()) {
        PrefsTableGroupRowView row;
        row.selected = selected;
        row.nextRowSelected = nextSelected;
        row.draw(*painter, size);
    } else {
        PrefsTableRowView row;
        row.setRowBeforeGroupRow(next.isValid() && next.data(kPrefsTableGroupRowRole).toBool());
        row.selected = selected;
        row.nextRowSelected = nextSelected;
        // Emphasis follows the view's focus, which turns on the dark-appearance glow.
        row.emphasized = m_view->hasFocus();
        row.draw(*painter, size);
    }
    painter->restore();
}

QSize PrefsTableRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant height = index.data(kPrefsTableRowHeightRole);
    // Rows without a height role are 35 points high.
    return QSize(option.rect.width(), height.isValid() ? height.toInt() : 35);
}

QListView* makePrefsTable(QWidget* parent, const char* objectName, QAbstractItemModel* model) {
    auto* table = new QListView(parent);
    table->setObjectName(QString::fromLatin1(objectName));
    table->setModel(model);
    // The delegate is parented to the table and goes away with it.
    table->setItemDelegate(new PrefsTableRowDelegate(table));
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row's separator follows the selection of the row below it.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table->viewport(),
                     [viewport = table->viewport()] { viewport->update(); });
    return table;
}

QPushButton* makeTableButton(QWidget* parent, const char* objectName, bool plus) {
    auto* button = new QPushButton(plus ? QStringLiteral("+") : QStringLiteral("\u2212"), parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(28, 24);
    return button;
}

QToolButton* makeRevealButton(QWidget* parent, const std::string& toolTip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("openButton"));
    button->setAutoRaise(true);
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    button->setToolTip(QString::fromStdString(toolTip));
    button->setFixedSize(22, 22);
    // Hidden until a cell shows it on hover.
    button->hide();
    return button;
}

QPixmap workspaceIconPixmap(const std::string& path, int size) {
    const auto icon = platform::Workspace::sharedWorkspace().iconForFile(path);
    if (icon.iconFile) {
        QImage image;
        // Icon files are read only up to 8 MiB (8 << 20 bytes).
        if (auto bytes = platform::readFile(*icon.iconFile, 8u << 20))
            image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()));
        // A missing, unreadable or undecodable icon file falls through to a standard style icon;
        // scaling keeps the aspect ratio, so a non-square image comes out smaller than size on one
        // side.
        if (!image.isNull()) return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QStyle::StandardPixmap standard = QStyle::SP_FileIcon;
    // Applications get the desktop icon, folders the folder icon and anything else the file icon.
    switch (icon.kind) {
        case platform::WorkspaceIcon::Kind::Application: standard = QStyle::SP_DesktopIcon; break;
        case platform::WorkspaceIcon::Kind::Folder: standard = QStyle::SP_DirIcon; break;
        default: break;
    }
    return QApplication::style()->standardIcon(standard).pixmap(size, size);
}

PrefsTableCellView::PrefsTableCellView(QWidget* parent) : TableCellViewWithTracking(parent) {
    setObjectName(QStringLiteral("MainCell"));
    // Tracking delivers mouse moves with no button pressed, which mouseMoveEvent uses to show the
    // reveal button.
    setMouseTracking(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    m_imageView = new QLabel(this);
    m_imageView->setFixedSize(24, 24);
    m_textField = new QLabel(this);
    m_textField->setTextFormat(Qt::PlainText);
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_textField->setPalette(palette);
    m_textField->setMinimumWidth(1);
    // A minimum width of 1 and the Ignored policy let the label shrink below its text width, so
    // long names do not widen the cell; the stretch of 1 below gives it the spare room.
    m_textField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_openButton = makeRevealButton(this, "");
    layout->addWidget(m_imageView);
    layout->addWidget(m_textField, 1);
    layout->addWidget(m_openButton);
    connect(m_openButton, &QToolButton::clicked, this, [this] { openButtonPressed(); });
}

void PrefsTableCellView::setRevealPath(std::optional<std::string> path) {
    m_revealPath = std::move(path);
    // Clearing the path hides the button at once; setting one shows nothing until the next hover
    // or move.
    if (!m_revealPath) m_openButton->hide();
}

void PrefsTableCellView::setName(const std::string& name) { m_textField->setText(QString::fromStdString(name)); }
void PrefsTableCellView::setIcon(const QPixmap& icon) { m_imageView->setPixmap(icon); }

void PrefsTableCellView::hoverChanged(bool hovered) {
    if (!hovered) m_openButton->hide();
    else if (m_revealPath) m_openButton->show();
}

void PrefsTableCellView::mouseMoveEvent(QMouseEvent* event) {
    // Showing on each move also covers a path set while the pointer was already inside, which
    // hoverChanged alone would miss.
    if (m_revealPath) m_openButton->show();
    TableCellViewWithTracking::mouseMoveEvent(event);
}

void PrefsTableCellView::openButtonPressed() {
    // Without a path the click does nothing.
    if (m_revealPath) WorkspaceRequests::revealFile(*m_revealPath, this);
}

// Title cells turn on no mouse tracking and have no reveal button.
PrefsTableGroupCellView::PrefsTableGroupCellView(QWidget* parent) : TableCellViewWithTracking(parent) {
    setObjectName(QStringLiteral("GroupCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    m_textField = new QLabel(this);
    m_textField->setTextFormat(Qt::PlainText);
    QFont font = m_textField->font();
    font.setBold(true);
    m_textField->setFont(font);
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_textField->setPalette(palette);
    layout->addWidget(m_textField);
}

void PrefsTableGroupCellView::setTitle(const std::string& title) { m_textField->setText(QString::fromStdString(title)); }
