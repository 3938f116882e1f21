#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/ApplicationsContent.h"
#include "shell/CategorySwitch.h"
#include "shell/WeakDelegate.h"
#include "ui-kit/NSViewWindowDraggable.h"

class ClassicButton;
class QLabel;

// The toolbar's background: a strip in the toolbar colour that moves the
// window when dragged.
class ToolBarView : public NSViewWindowDraggable {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit ToolBarView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Where the news badge goes so that a quarter of it sticks out over the
// button's top right corner (macOS coordinates of the superview).
QPointF newsBadgeOrigin(const QRectF& buttonFrame, const QSizeF& badgeSize);

// The strip at the top of the main window: the program's name, the news
// button with its badge (only while there are fresh news), the support and
// help-desk buttons, and a place for a category switch.
class ToolBarVC : public QObject, public CategorySwitchDelegate {
    Q_OBJECT
public:
    ToolBarVC();
    ~ToolBarVC() override;

    // Loads the view on first use.
    ToolBarView* view();

    QLabel* m_labelTitle = nullptr;
    ClassicButton* m_newsButton = nullptr;
    QLabel* m_newsBadge = nullptr;
    ClassicButton* supportButton = nullptr;
    ClassicButton* helpDeskButton = nullptr;
    QWidget* m_switchViewContainer = nullptr;
    std::shared_ptr<CategorySwitchInterface> m_switchVC;

    ApplicationsContent* controller() const { return m_controller.get(); }
    void setController(ApplicationsContent* controller) { m_controller.set(controller); }

    void updateToolbarInterface();
    void supportButtonPressed();
    void helpDeskButtonPressed();
    void newsButtonPressed();
    void htmlDownloaderChanged();
    void newsFreshStatusChanged();
    void updateNewsButtonAppearance();
    void onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch, CategorySwitchElementType type) override;

    // Where the news popover's top right corner goes (Qt screen coordinates).
    QPoint newsPopoverPosition() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutSubviews();

    QPointer<ToolBarView> m_view;
    WeakDelegate<ApplicationsContent> m_controller;
    std::vector<platform::ObserverToken> m_observers;
};
