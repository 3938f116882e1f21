#pragma once

#include <QPoint>
#include <QPointer>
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
// button that opened it; a click elsewhere closes it.
class UnremovedFileHintWC : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Application, Folder, File };
    static constexpr int kArrowHeight = 5;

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
    // Prepares and shows the window when it is not visible yet.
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
    // The top-left corner the hint takes for a button at `position`: its
    // bottom edge 25 points above the point, its middle 9 points right of it.
    static QPoint originForPosition(QPoint position, QSize size);

    const std::string& filePath() const { return m_filePath; }
    QLabel* title() const { return m_title; }
    AttributedLabel* subtitle() const { return m_subtitle; }
    UnremovedHintButton* howToButton() const { return m_howToButton; }
    UnremovedHintButton* showInFinderButton() const { return m_showInFinderButton; }

    void showHelpVideoPressed();
    void showInFindrPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnremovedFileHintWC();
    void placeAt(QPoint position);
    void stopFollowingMark();
    // Moves to the mark, hides while it is out of sight, closes once gone.
    void followMark();

    std::string m_filePath;
    QLabel* m_title;
    AttributedLabel* m_subtitle;
    UnremovedHintButton* m_howToButton;
    UnremovedHintButton* m_showInFinderButton;
    QPushButton* m_closeButton;
    // The view that draws the mark the hint points at, while it follows one.
    QPointer<QWidget> m_markView;
    MarkPosition m_markPosition;
    QMetaObject::Connection m_markViewGone;
    bool m_awayFromMark = false;
};
