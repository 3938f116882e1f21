#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "leftovers/AppItemSupportedFileType.h"
#include "ui-kit/AttributedString.h"

class AppDependencyGroup;
class AppDependencyItem;
class QPainter;

// The cells of the files outline. Each cell object stands for every row of
// its kind in one outline: `content` reads what a row shows from its model
// object (what a row of that kind displays), and
// `paint` draws a row from it. The check boxes read the model when drawn, so
// a selection made anywhere shows as soon as the row is drawn again; the
// outline's model is the objects' view-model listener and asks for that.
//
// The columns line up through the panel's two value trackers: the item
// cells offer their size label's width to sizeLabelMaxWidthTracker and move
// their open buttons left of the widest label (never back right), and
// publish the open button's distance from the right edge through
// openButtonTrailingToCellTracker, which puts the question buttons of the
// headers and document types into the same column.

// Draws the pieces every cell kind shares.
namespace cellpaint {
// A check box image for a state (1 on, 0 off, -1 mixed); disabled boxes at half opacity.
void checkbox(QPainter& painter, const QRect& rect, int64_t state, bool enabled);
// The expand button: a chevron pointing right (off) or down (on).
void expandButton(QPainter& painter, const QRect& rect, bool on, bool enabled);
// A small spinner (a size still being calculated).
void progressIndicator(QPainter& painter, const QRect& rect);
}  // namespace cellpaint

// A cell whose trailing button stands in the column of the item rows' open
// buttons: it follows the panel's openButtonTrailingToCellTracker from
// awakeFromNib on.
class OpenButtonColumnFollower {
public:
    OpenButtonColumnFollower();
    virtual ~OpenButtonColumnFollower();
    void awakeFromNib();

    double questionButtonTrailingToSuperView() const { return m_questionTrailing; }
    void onValueTrackerDidChangeValue(double value);
    // Asks the owner to draw the rows again.
    std::function<void()> needsDisplay;

private:
    class TrackerListener;
    std::shared_ptr<TrackerListener> m_trackerListener;
    double m_questionTrailing = 24;
};

// A group header: expand button, check box, name, a count of files and
// folders, and a question button under the pointer that opens the group's
// explanation. The document-types header has no check box and no count; its
// name moves next to the expand button.
class AppDependenceHeaderCellView : public OpenButtonColumnFollower {
public:
    struct Content {
        QString name;
        QString toolTip;
        QString info;
        int64_t checkState = 0;
        bool checkboxEnabled = false;
        bool checkboxHidden = false;
        bool nameNearExpandButton = false;
        bool expandOn = true;
    };
    struct Frames {
        QRect expandButton, checkbox, name, info, questionButton;
    };
    static constexpr int kQuestionButtonSize = 16;


    // display:withCheckboxHandler: for a group; the document-types header
    // with no group.
    static Content contentForGroup(const AppDependencyGroup& group, bool expanded);
    static Content contentForFileTypesHeader(bool expanded);

    Frames frames(const QRect& row, const Content& content) const;
    // `questionShown`: the pointer is over the row, or its popover is open.
    void paint(QPainter& painter, const QRect& row, const Content& content, bool questionShown) const;

};

// A found item: expand button (only with entries inside), check box, icon,
// name, the folder that holds it as a path ticker, its size (a spinner while
// it is calculated) and an open button under the pointer. Dock icons never
// show the open button; login items show a question button in its place and
// neither has a size or a path.
class AppDependenceCellView {
public:
    struct Content {
        QIcon icon;
        QString name;
        int32_t depType = 0;
        bool checkboxEnabled = true;
        bool checked = false;
        bool expandHidden = true;
        bool expandEnabled = false;
        bool expandOn = false;
        QString openToolTip;
        std::string openImage;
        std::string openAlternateImage;
        bool tickerHidden = true;
        QString tickerText;
        // The path is shown by the scrolling label laid over the row.
        bool tickerOverlaid = false;
        bool sizeHidden = true;
        QString sizeText;
        bool progressAnimating = false;
    };
    struct Frames {
        QRect expandButton, checkbox, icon, name, ticker, sizeLabel, progressIndicator, openButton;
    };
    static constexpr int kOpenButtonSize = 16;
    static constexpr int kIconSize = 32;
    // Where a nested row's icon starts: under this cell's name.
    static constexpr int kNameLeading = 108;

    AppDependenceCellView();
    ~AppDependenceCellView();
    void awakeFromNib();

    // display:withHandler: for an item; `expanded` is the row's state.
    static Content contentForItem(const AppDependencyItem& item, bool expanded);
    // Never for a Dock icon; otherwise while the pointer is over the row.
    static bool isOpenButtonShown(const Content& content, bool mouseOverRow) {
        return content.depType != 1 && mouseOverRow;
    }

    Frames frames(const QRect& row, const Content& content) const;
    // Draws the row and offers its size label's width to the width tracker.
    void paint(QPainter& painter, const QRect& row, const Content& content, bool mouseOverRow) const;
    static int sizeLabelWidth(const QString& sizeText);

    // The layout's constants, in points from the cell's right edge.
    double openButtonTrailingToSuperView() const { return m_openTrailing; }
    static constexpr double kOpenButtonTrailingToSizeLabel = 8;
    static constexpr double kSizeLabelTrailingToSuperView = 16;
    // A new widest size label: the open buttons move left of it, never back.
    void onSizeLabelMaxWidthDidChange(double width);
    std::function<void()> needsDisplay;

private:
    class TrackerListener;
    std::shared_ptr<TrackerListener> m_trackerListener;
    double m_openTrailing = kOpenButtonTrailingToSizeLabel + kSizeLabelTrailingToSuperView;
};

// A document type: its icon, "Name (.ext1, .ext2)" with the extensions in
// bold, and a question button under the pointer that searches documents of
// the type, for types with real extensions only.
class AppDependenceExtCellView : public OpenButtonColumnFollower {
public:
    struct Content {
        QIcon icon;
        AttributedString text;
        std::vector<std::string> extensions;
    };
    struct Frames {
        QRect icon, text, questionButton;
    };
    static constexpr int kIconSize = 24;


    static Content contentForFileType(const AppItemSupportedFileType& type);
    // The tagged text "description (<b>.ext, .ext</b>)", each part escaped.
    static std::string taggedTextForFileType(const AppItemSupportedFileType& type);
    static bool isQuestionButtonShown(const Content& content, bool mouseOverRow);
    static QString questionButtonToolTip();

    Frames frames(const QRect& row) const;
    void paint(QPainter& painter, const QRect& row, const Content& content, bool mouseOverRow) const;

};

// The backgrounds, selections and separators of the three row kinds.
namespace AppDependenceRowViews {
struct RowState {
    bool selected = false;
    bool nextRowSelected = false;
    bool rowBeforeGroupRow = false;
    bool emphasized = false;
};
// Group rows.
void drawHeaderRow(QPainter& painter, const QRect& row, const RowState& state);
// Found-item rows.
void drawItemRow(QPainter& painter, const QRect& row, const RowState& state);
// The document-types header and the document types.
void drawExtRow(QPainter& painter, const QRect& row, const RowState& state);
}  // namespace AppDependenceRowViews
