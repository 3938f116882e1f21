#pragma once

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <functional>

#include "preferences/PreferencesPane.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/NSViewWindowDraggable.h"

class PreferencesGeneralView;
class PreferencesLocationsView;
class PreferencesSkipListView;
class PreferencesRemoveView;
class QToolButton;

// The content of the preferences window: a 96-point band across the top
// that stands in for the title bar (the window is dragged by it), the four
// tab buttons with the selection background behind the pressed one, and the
// four panes, of which one is shown at a time, each from 93 points below
// the top to the bottom.
class PreferencesMainView : public NSViewWindowDraggable {
    Q_OBJECT
public:
    static constexpr double kTitleBarHeight = 96.0;
    static constexpr int kPaneTop = 93;

    explicit PreferencesMainView(QWidget* parent = nullptr);

    // Places and loads the panes once, shows General, sets the titles.
    void loadDefaultInformation();
    double titleBarHeight() const { return m_titleBarHeight; }

    void showGeneralView(QAbstractButton* sender);
    void showLocationsView(QAbstractButton* sender);
    void showExcludeListView(QAbstractButton* sender);
    void showRemoveView(QAbstractButton* sender);
    void onPressCloseButton();

    // Tabs: 0 General, 1 Locations, 2 Skip List, 3 Remove; any other
    // number is General.
    void showViewForTab(int tab);
    PreferencesPane* viewForTab(int tab) const;
    void iterateAllTabs(const std::function<void(int)>& block) const;
    void addAllViews();
    void addView(PreferencesPane* pane);
    void moveSelectedButtonBgUnderButton(QAbstractButton* button);

    // The button the selection background is tied to, and how often it was
    // tied (each press builds the ties anew).
    QAbstractButton* selectedButtonBackgroundButton() const { return m_selectedButton; }
    int selectedButtonBackgroundConstraintsGeneration() const { return m_constraintsGeneration; }
    PreferencesPane* currentView() const { return m_pCurrentView; }

    PreferencesToolBarButton* m_pGeneralButton;
    PreferencesToolBarButton* m_pLocationsButton;
    PreferencesToolBarButton* m_pSkipListButton;
    PreferencesToolBarButton* m_pRemoveButton;
    PreferencesGeneralView* m_pGeneralView;
    PreferencesLocationsView* m_pLocationsView;
    PreferencesSkipListView* m_pExcludeListView;
    PreferencesRemoveView* m_pRemoveView;
    QLabel* m_pSelectedButtonBg;
    QLabel* m_windowTitle;
    QToolButton* m_closeButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBand();
    void placePanes();
    void placeSelectedButtonBg();

    double m_titleBarHeight = 0;
    QPointer<PreferencesPane> m_pCurrentView;
    QPointer<QAbstractButton> m_selectedButton;
    int m_constraintsGeneration = 0;
};
