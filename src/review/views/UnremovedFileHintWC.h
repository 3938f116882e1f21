#pragma once

#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/Error.h"

class AttributedLabel;
class QLabel;
class QPushButton;
class UnremovedHintButton;

// The callout that explains why a file, folder or application was not
// removed, with a how-to page and a button that shows the item in the file
// manager. Its arrow, at the middle of its bottom edge, points at the error
// button that opened it; beside an edge of the screen the hint moves onto
// the screen and its arrow along its edge (below the button where there is
// no room above it), so that the arrow still points at the button. It is as
// tall as its whole message each time it shows. A click elsewhere closes it;
// what its buttons have to say (nothing could show the item or the page)
// goes on the window it belongs to. Where the display cannot show its
// transparent parts, its window has the shape of its body and arrow.
class UnremovedFileHintWC : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Application, Folder, File };
    static constexpr int kWidth = 320;
    static constexpr int kSideMargin = 14;
    static constexpr int kEndMargin = 10;
    static constexpr int kArrowHeight = 5;
    // The arrow's tip stands this far above the button's lower-left corner
    // (about its middle, 9 points right of it), or, with the hint below the
    // button, this far below that corner.
    static constexpr int kTipAboveMark = 25;
    static constexpr int kTipBelowMark = 10;
    static constexpr int kArrowHalfBase = 4;
    static constexpr int kCornerRadius = 4;

    // Made on first use and kept for the run of the program.
    static UnremovedFileHintWC& sharedController();

    // Shows the hint for the path with its arrow at `position` (the pressed
    // button's lower-left corner on the screen). A visible hint is reused.
    // With the error the removal met, the message says what stopped it
    // (a lock on the item or its folder, or the error's own text) instead
    // of the general privileges hint.
    void showControllerAtPositionWithFilePath(const std::string& path, QPoint position,
                                              const std::optional<platform::Error>& error = std::nullopt);
    // Where a mark is, as the view that draws it lays it out when asked:
    // its lower-left corner on the screen while the view shows it whole;
    // no position while it is scrolled or folded out of sight; `gone` once
    // it will not come back (its row was taken away or the list rebuilt).
    struct MarkPlace {
        std::optional<QPoint> position;
        bool gone = false;
    };
    using MarkPosition = std::function<MarkPlace()>;
    // The same, pointing at a mark drawn in `view`: its place is asked when
    // the hint opens and again each time the view paints, so the arrow stays
    // on the mark as laid out (a scroll bar that comes after the hint opened
    // narrows the list and moves the mark). While the mark is out of sight
    // the hint is hidden, and it shows again at the mark when the mark is
    // back; a mark that has gone closes it. It never points elsewhere.
    void showControllerAtMarkWithFilePath(QWidget* view, MarkPosition markPosition, const std::string& path,
                                          const std::optional<platform::Error>& error = std::nullopt);
    // Hidden only because its mark is out of sight, following it still.
    bool isAwayFromMark() const { return m_awayFromMark; }
    // Places and shows the window when it is not visible yet.
    void showControllerAtPosition(QPoint position);
    // Fades out, then closes.
    void hideItself();

    // What the path is: an application bundle, else a folder that exists,
    // else a file (also when it has gone).
    static Kind kindOfPath(const std::string& path);
    // The message for a path that stayed: why, when the item's state or the
    // error tells it; none when the general privileges hint is the answer.
    static std::optional<std::string> reasonMessageForPath(const std::string& path,
                                                           const std::optional<platform::Error>& error);
    // The top-left corner the hint takes for a button at `position` where
    // the screen leaves room for it: its bottom edge 25 points above the
    // point, its middle 9 points right of it.
    static QPoint originForPosition(QPoint position, QSize size);

    // Where the hint stands for a button at `position` on a screen whose
    // usable area is `area` (empty: no screen, the centred place above).
    struct Placement {
        QPoint origin;       // the window's top-left corner
        int arrowX = 0;      // the arrow's tip, from the window's left edge
        bool arrowOnTop = false;  // the hint below the button, its arrow up
    };
    // Above the button, centred on it, where that lies wholly on the area;
    // else moved inward as little as it takes (below the button where there
    // is no room above it) with the arrow moved along its edge to the
    // button, never into the rounded corners.
    static Placement placementForPosition(QPoint position, QSize size, const QRect& area);
    // The arrow's tip on the screen, as the hint stands now.
    QPoint arrowTip() const;
    bool isArrowOnTop() const { return m_placement.arrowOnTop; }

    const std::string& filePath() const { return m_filePath; }
    QLabel* title() const { return m_title; }
    AttributedLabel* subtitle() const { return m_subtitle; }
    UnremovedHintButton* howToButton() const { return m_howToButton; }
    UnremovedHintButton* showInFinderButton() const { return m_showInFinderButton; }

    void showHelpVideoPressed();
    void showInFindrPressed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnremovedFileHintWC();
    // The texts for the path, and the height they take.
    void setTextsForPath(const std::string& path, const std::optional<platform::Error>& error);
    // Takes the height of the whole message at the hint's width, measured
    // anew (a layout answers from what it measured last until told that its
    // items changed, and a window system may report an older size).
    void fitToMessage();
    // Takes the height the layout gives the message now, and its place.
    void takeMessageHeight();
    void placeAt(QPoint position);
    void fadeTo(double opacity, int milliseconds, bool thenClose);
    void stopFollowingMark();
    // The callout as drawn: its body with rounded corners and its arrow.
    QPainterPath calloutShape() const;
    // The window takes the callout's shape where the display needs it.
    void updateShape();
    // Moves to the mark, hides while it is out of sight, closes once gone.
    void followMark();

    std::string m_filePath;
    QLabel* m_title;
    AttributedLabel* m_subtitle;
    UnremovedHintButton* m_howToButton;
    UnremovedHintButton* m_showInFinderButton;
    QPushButton* m_closeButton;
    // The button the hint points at (its lower-left corner on the screen),
    // and where that put the hint.
    std::optional<QPoint> m_position;
    Placement m_placement;
    QPointer<QPropertyAnimation> m_fade;
    int m_fittedHeight = 0;
    bool m_refitPosted = false;
    int m_sizeCorrections = 0;
    // The view that draws the mark the hint points at, while it follows one.
    QPointer<QWidget> m_markView;
    MarkPosition m_markPosition;
    QMetaObject::Connection m_markViewGone;
    bool m_awayFromMark = false;
};
