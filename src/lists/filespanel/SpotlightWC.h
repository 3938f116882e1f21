#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/FileNameQuery.h"
#include "ui-kit/PopupWindowSupport.h"

#include <QProgressBar>

// The popup's background: the help colour over everything it draws.
class SpotlightView : public PopupBackgroundView {
    Q_OBJECT
public:
    using PopupBackgroundView::PopupBackgroundView;
};

// The popup window: it closes as soon as it stops being the active window,
// and the controller learns it is gone a tenth of a second later, so the
// click on the opener that took the focus away does not reopen it.
class SpotlightWindow : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightWindow(QWidget* parent = nullptr);
    void windowDidResignKey();
    void changeVisibility();

protected:
    bool event(QEvent* event) override;
};

// The rows: the live query's results up to the count of the last reload.
class SpotlightResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1 };
    using QAbstractTableModel::QAbstractTableModel;
    void reloadFrom(const std::shared_ptr<platform::FileNameQuery>& query);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<platform::FileNameQuery> m_query;
    int m_count = 0;
};

// One result row: the file's icon and name, and while the pointer is over
// the row a reveal button at its right end.
class SpotlightCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kOpenButtonSize = 16;
    explicit SpotlightCellView(QTableView* table);
    int hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(int row);
    QRect openButtonRect(const QRect& cell) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The reveal button's tool tip, over the button only.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Reveals the row's file (nothing without a path).
    static void openButtonPressed(const QModelIndex& index);

private:
    QTableView* m_table;
    int m_hoveredRow = -1;
};

// The document files popup: every file whose name ends with one of a
// document type's extensions, searched while the popup is up, refreshed
// every 5 seconds and in full when the search ends. One popup for the whole
// program. Positions are global Qt coordinates (y grows downwards).
//
// Main thread only.
class SpotlightWC : public QObject {
    Q_OBJECT
public:
    static constexpr double kFadeInSeconds = 0.3;
    static constexpr double kFadeOutSeconds = 0.2;
    static constexpr double kResignDelaySeconds = 0.1;
    static constexpr double kRefreshSeconds = 5.0;
    static constexpr int kOffset = 35;

    static SpotlightWC& sharedController();
    static void showControllerAtPositionWithDocumentsTypes(QPoint position, const std::vector<std::string>& types);
    static void showControllerAtPosition(QPoint position);
    void startSpotlightSearchForTypes(const std::vector<std::string>& types);
    void stopSearching();
    void updateResults();
    static void hideItself();
    void closeButtonPressed() { hideItself(); }

    // The title for the extensions: only the first gets its dot.
    static std::string titleForTypes(const std::vector<std::string>& types);

    SpotlightWindow* window() const { return m_window; }
    QTableView* tableViewSpotlight() const { return m_table; }
    SpotlightResultsModel* resultsModel() const { return m_model; }
    QProgressBar* progressIndicator() const { return m_progress; }
    QLabel* labelNoResults() const { return m_labelNoResults; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* closeButton() const { return m_closeButton; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    const std::shared_ptr<platform::FileNameQuery>& metadataQuery() const { return m_metadataQuery; }
    bool isProgressAnimating() const;

    static void resetForTesting();

private:
    SpotlightWC();
    ~SpotlightWC() override;
    void scheduleTimer();
    void setProgressAnimating(bool animating);

    std::vector<std::string> m_searchTypes;
    std::shared_ptr<platform::FileNameQuery> m_metadataQuery;
    platform::CancelToken m_timer;
    platform::CancelToken m_fade;
    bool m_visible = false;
    QPointer<SpotlightWindow> m_window;
    QPointer<QTableView> m_table;
    QPointer<SpotlightResultsModel> m_model;
    QPointer<QProgressBar> m_progress;
    QPointer<QLabel> m_labelNoResults;
    QPointer<QLabel> m_titleLabel;
    QPointer<QPushButton> m_closeButton;
};
