/*
 * Builds the close alert's accessory: a table of applications, each row a cell widget with icon
 * and name, above a wrapped body text. The private model reads the controller's own vector by
 * reference and answers only the row count and accessible names. Configuring replaces that vector
 * inside a model reset, fixes the list height, sets the text, puts a fresh cell in each row, and
 * then fixes the whole view's size from the text's height at 450 points.
 */
#include "ui-kit/PreremovalCloseAlertAccessoryViewController.h"

#include <QAbstractListModel>
#include <QApplication>
#include <functional>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "leftovers/PreremovalCloseAlertAccessory.h"
#include "platform/Root.h"
#include "strings/RemoveProcessAlertsLocalizable.h"
#include "ui-kit/AttributedString.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/QVTextViewContainer.h"

namespace {

constexpr int kIconSize = 20;

// The application's icon file when it has a path and loads with some size; otherwise the style's
// desktop icon, both at 20 points.
QPixmap iconOf(const AppNameWithIcon& app, const QWidget* widget) {
    if (app.icon()) {
        QIcon icon(QString::fromStdString(platform::toPhysical(*app.icon())));
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon.pixmap(kIconSize, kIconSize);
    }
    return widget->style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(kIconSize, kIconSize);
}

}  // namespace

// The rows of the list: one per line, named for accessibility.
class PreremovalCloseAlertAccessoryViewController::Model final : public QAbstractListModel {
public:
    // Holds a reference to the controller's vector, so every change to it must go through reset.
    Model(const std::vector<AppNameWithIcon>& apps, QObject* parent) : QAbstractListModel(parent), m_apps(apps) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_apps.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows beyond the vector answer an empty value rather than index past it.
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        // Only the accessible text is given; each row shows a cell widget, not model data.
        if (role == Qt::AccessibleTextRole) return QString::fromStdString(m_apps[size_t(index.row())].name());
        return {};
    }
    // Runs the change between the beginning and end of a reset, so no view reads the vector
    // half-changed.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    const std::vector<AppNameWithIcon>& m_apps;
};

ApplicationToCloseCellView::ApplicationToCloseCellView(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(PreremovalCloseAlertAccessory::kCellId));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(6);
    m_appIconView = new QLabel(this);
    m_appIconView->setObjectName(QStringLiteral("appIconView"));
    m_appIconView->setFixedSize(kIconSize, kIconSize);
    m_appNameLabel = new QLabel(this);
    m_appNameLabel->setObjectName(QStringLiteral("appNameLabel"));
    m_appNameLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_appIconView);
    row->addWidget(m_appNameLabel, 1);
}

PreremovalCloseAlertAccessoryViewController::PreremovalCloseAlertAccessoryViewController(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PreremovalCloseAlertAccessoryViewController"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    // The model is built over m_apps, which configuring replaces in place.
    m_model = new Model(m_apps, this);
    m_tableView->setModel(m_model);
    m_tableView->horizontalHeader()->hide();
    // The header is hidden, yet its last section still stretches, so the one column fills the
    // table's width.
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // No selection or focus: the list only shows.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setShowGrid(false);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_labelBeneath = new QVTextViewContainer(this);
    m_labelBeneath->setObjectName(QStringLiteral("labelBeneath"));
    column->addWidget(m_tableView);
    column->addWidget(m_labelBeneath);
    setFixedWidth(static_cast<int>(kWidth));
}

int PreremovalCloseAlertAccessoryViewController::tableViewHeight() const { return m_tableView->height(); }

ApplicationToCloseCellView* PreremovalCloseAlertAccessoryViewController::tableViewViewForRow(int row) const {
    // Bounds come from the current vector, so rows outside the last configured list answer
    // nullptr.
    if (row < 0 || row >= numberOfRowsInTableView()) return nullptr;
    // Also nullptr if the row holds no widget or one of another kind.
    return qobject_cast<ApplicationToCloseCellView*>(m_tableView->indexWidget(m_model->index(row)));
}

void PreremovalCloseAlertAccessoryViewController::configureWithApplicationsSuggestTermination(
    const std::vector<AppNameWithIcon>& apps, bool suggestTermination) {
    m_model->reset([&] { m_apps = apps; });
    const int listHeight = PreremovalCloseAlertAccessory::listHeightForCount(apps.size());
    m_tableView->setFixedHeight(listHeight);

    TextAttributes attributes;
    QFont font = QApplication::font();
    // 13 points over the application font, wrapped by words.
    font.setPointSizeF(13);
    attributes.font = font;
    attributes.foregroundColor = commonTextColor();
    ParagraphStyle paragraph = ParagraphStyle::defaultParagraphStyle();
    paragraph.lineBreakMode = LineBreakMode::byWordWrapping;
    attributes.paragraphStyle = paragraph;
    const auto body = AttributedString::fromUtf8(
        RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(
            static_cast<int64_t>(apps.size()), suggestTermination),
        attributes);
    m_labelBeneath->setText(body);

    // The cells: one view per row, made anew with the list.
    for (int row = 0; row < numberOfRowsInTableView(); ++row) {
        // Made without a parent; setIndexWidget gives the table ownership.
        auto* cell = new ApplicationToCloseCellView;
        const auto& app = m_apps[static_cast<size_t>(row)];
        setPlainText(cell->appNameLabel(), app.name());
        cell->appIconView()->setPixmap(iconOf(app, this));
        m_tableView->setIndexWidget(m_model->index(row), cell);
    }

    // The text's height when wrapped at 450 points.
    const int textHeight = m_labelBeneath->sizeForWidth(kWidth).height();
    m_labelBeneath->setFixedHeight(textHeight);
    // The 8 is the column spacing between list and text, and the margins are zero: a 78-point list
    // and a 52-point text give 450 by 138.
    setFixedSize(static_cast<int>(kWidth), textHeight + listHeight + 8);
}
