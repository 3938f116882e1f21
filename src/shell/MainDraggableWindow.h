#pragma once

#include <QPointer>
#include <array>

#include "ui-kit/ClockTimer.h"
#include "ui-kit/DraggableWindow.h"

#include <QMenuBar>

// The main window's content view: it draws nothing of its own.
class MainWindowContentView : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowContentView(QWidget* parent = nullptr);
};

// The main window: titled, miniaturizable, its content under the whole
// window, no close button of the window system's and, until made
// resizable, no resizing. Once resizable its edges resize it through the
// window system. Where the desktop has no global menu bar, the menu bar
// sits in the window above the content, which keeps its size: the window is
// taller by the menu bar. It reports its state changes and the keys no
// view took, as its controller's window delegate would hear them.
class MainDraggableWindow : public DraggableWindow {
    Q_OBJECT
public:
    static constexpr uint64_t kMainWindowStyleMask =
        kWindowStyleMaskTitled | kWindowStyleMaskMiniaturizable | kWindowStyleMaskFullSizeContentView;
    // How wide the resizing strips along the edges are.
    static constexpr int kResizeEdgeWidth = 4;

    MainDraggableWindow();

    MainWindowContentView* contentView() const { return m_contentView; }
    // The menu bar above the content (none: no bar), taken over by the window.
    void setMenuBar(QMenuBar* menuBar);
    QMenuBar* menuBar() const { return m_menuBar; }
    // The height the window gives its menu bar: 0 when the desktop shows it.
    int menuBarHeight() const;

    // The resize bit of the style mask.
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable);
    uint64_t currentStyleMask() const;
    // The content's size limits (the window adds its menu bar).
    void setContentMinSize(QSize size);
    void setContentMaxSize(QSize size);
    QSize contentMinSize() const { return m_contentMin; }
    QSize contentMaxSize() const { return m_contentMax; }

    // How far below the content's top the window's sheets hang.
    void setContentSheetOffset(int offset);
    // Places the menu bar, the content and the edges now (also while hidden).
    void layoutContent();

    // The strips that resize the window, above the content.
    const std::array<QWidget*, 4>& resizeEdges() const { return m_edges; }
    void raiseResizeEdges();

signals:
    void windowDidMiniaturize();
    void windowDidDeminiaturize();
    void windowDidEnterFullScreen();
    void windowDidExitFullScreen();
    void windowDidChangeBackingProperties();
    void windowDidEndLiveResize();
    // Escape, and any other key no view took (its Qt key).
    void cancelOperation();
    void keyDown(int qtKey);
    // A modifier key went down or up.
    void flagsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Hands a resize from the edges to the window system; tests replace it.
    virtual void startWindowResize(Qt::Edges edges);

private:
    void applySizeLimits();
    void menuBarHeightMayHaveChanged();

    MainWindowContentView* m_contentView = nullptr;
    QPointer<QMenuBar> m_menuBar;
    std::array<QWidget*, 4> m_edges{};
    bool m_resizable = false;
    int m_menuBarHeight = 0;
    int m_contentSheetOffset = 0;
    QSize m_contentMin{0, 0};
    QSize m_contentMax{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    Qt::WindowStates m_lastState;
    ClockTimer m_liveResizeEnd;
};
