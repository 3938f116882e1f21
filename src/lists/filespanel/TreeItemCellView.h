#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "foundation/ValueTracker.h"

class QPainter;

// The cell of a nested row of a file tree (an entry inside an expanded
// folder, a nested row of another outline): icon, name, a small alias badge
// on the icon, a path ticker and an open button that shows only while the
// pointer is over the row. The cell stands for all rows of its kind in one
// outline: it draws one row at a time from the content it is given, and
// keeps the one trailing distance that lines its open button up with the
// open buttons of the outline's main cells.
class TreeItemCellView {
public:
    // What one row shows.
    struct Content {
        QIcon icon;
        QString name;
        bool isAlias = false;
        bool openButtonHidden = false;
        bool tickerHidden = false;
        QString tickerText;
    };
    // Where the pieces of a row lie, in the row's coordinates.
    struct Frames {
        QRect icon, aliasBadge, name, ticker, openButton;
    };

    static constexpr int kIconSize = 16;
    static constexpr int kOpenButtonSize = 16;

    // `leading`: where the icon starts, so nested rows line up under the
    // names of their main rows.
    explicit TreeItemCellView(int leading);
    virtual ~TreeItemCellView() = default;

    // The text colour of the name, also on selected rows.
    static QColor textColor();
    static QString openButtonToolTip();

    // The open button shows exactly while the pointer is over the row (and
    // over the visible part of its list); a hidden one never shows.
    static bool isOpenButtonShown(const Content& content, bool mouseOverRow) {
        return !content.openButtonHidden && mouseOverRow;
    }
    Frames frames(const QRect& row) const;
    void paint(QPainter& painter, const QRect& row, const Content& content, bool mouseOverRow) const;

    double trailingToSuperView() const { return m_trailingToSuperView; }
    void setTrailingToSuperView(double value);

    // Asks the owner to draw the rows again (a trailing distance changed).
    std::function<void()> needsDisplay;

private:
    int m_leading;
    double m_trailingToSuperView = 24;
};

// The nested rows of the files panel: their trailing button stands in the
// column of the panel's open buttons, following the panel's
// openButtonTrailingToCellTracker from registration on (the tracker tells
// the current value at once and holds the cell weakly).
class AppDependenceTreeItemCellView : public TreeItemCellView {
public:
    AppDependenceTreeItemCellView();
    ~AppDependenceTreeItemCellView() override;
    // Registers with the panel's tracker; the owner calls it once.
    void awakeFromNib();
    // Called by the tracker with every new distance.
    void onValueTrackerDidChangeValue(double value) { setTrailingToSuperView(value); }

private:
    class TrackerListener;
    std::shared_ptr<TrackerListener> m_trackerListener;
};
