/*
 * Declares a row of three category tabs and the pieces behind it. CategorySwitch holds one
 * CategorySwitchElementContainer per type and an array of pointers to them. Each container owns
 * its CategorySwitchElement and points to the clickable view that stands for it. An element builds
 * its view on first use and keeps its icon, name and badge views. A tab choice reaches the owner
 * through the CategorySwitchDelegate set on the switch, and a switch is held through
 * CategorySwitchInterface.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QImage>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "shell/WeakDelegate.h"
#include "ui-kit/Color.h"
#include "ui-kit/ViewWithClickHandler.h"

class QLabel;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

// What the main window lists; the values equal its screen states.
enum class CategorySwitchElementType : int { applications = 0, remains = 1, extensions = 2 };

// The fixed look of a tab.
struct CategorySwitchElementDisplaySettings {
    std::string name;
    std::optional<std::string> tooltip;
    std::optional<std::string> iconName;
    std::optional<std::string> selectedIconName;
    std::optional<Color> bgColor;
    std::optional<std::string> accessibilityIdentifier;

    // Gives the fixed look for a type, so every tab of the same type is drawn alike.
    static CategorySwitchElementDisplaySettings settingsForType(CategorySwitchElementType type);
    // The name of the image for the state, when there is one.
    std::optional<std::string> imageNameForSelected(bool selected) const;
    QImage imageForSelected(bool selected) const;
};

// A switchable size: the constant it holds while active.
struct LayoutConstraint {
    // Only counts while active is true. A default constraint holds 0 and is inactive.
    double constant = 0;
    bool active = false;
};

class CategorySwitchInterface;

class CategorySwitchDelegate {
public:
    virtual ~CategorySwitchDelegate() = default;
    // The switch passes itself, so a delegate serving several switches can tell which one sent the
    // call.
    virtual void onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch,
                                              CategorySwitchElementType type) = 0;
};

// How the list controller and the toolbar hold a switch.
class CategorySwitchInterface {
public:
    virtual ~CategorySwitchInterface() = default;
    virtual CategorySwitchDelegate* delegate() const = 0;
    // A delegate that is a QObject is held weakly: once destroyed it is no
    // longer told.
    virtual void setDelegate(CategorySwitchDelegate* delegate) = 0;
    virtual QWidget* view() = 0;
    virtual bool isAnimating() const = 0;
    virtual void showTypeAnimatedCompletion(CategorySwitchElementType type, bool animated,
                                            std::function<void(bool)> completion) = 0;
    virtual QWidget* switchElementContainerViewFor(CategorySwitchElementType type) = 0;
};

class CategorySwitchElement;

// One slot of the row.
class CategorySwitchElementContainer {
public:
    ViewWithClickHandler* view() const { return m_view; }
    void setView(ViewWithClickHandler* view) { m_view = view; }
    LayoutConstraint widthConstraint;
    CategorySwitchElement* elementController() const { return m_elementController.get(); }
    // Installs the tab's view in the slot.
    void setElementController(std::unique_ptr<CategorySwitchElement> element);

private:
    // A QPointer, so view() returns null once the widget is destroyed elsewhere.
    QPointer<ViewWithClickHandler> m_view;
    // The container owns its element: replacing it or destroying the container destroys the
    // element.
    std::unique_ptr<CategorySwitchElement> m_elementController;
};

// One tab: its icon on its background colour, its name while selected, and
// a badge with the count of newest items.
class CategorySwitchElement : public QObject {
    Q_OBJECT
public:
    explicit CategorySwitchElement(CategorySwitchElementType type);
    ~CategorySwitchElement() override;
    static std::unique_ptr<CategorySwitchElement> initWithType(CategorySwitchElementType type);

    // A non-owning back pointer; the container owns the element, not the other way round.
    CategorySwitchElementContainer* container() const { return m_container; }
    void setContainer(CategorySwitchElementContainer* container);
    CategorySwitchElementType type() const { return m_type; }
    const CategorySwitchElementDisplaySettings& displaySettings() const { return m_displaySettings; }
    bool selected() const { return m_selected; }
    // Only stores the flag; nothing here changes what the tab shows.
    void setSelected(bool selected) { m_selected = selected; }

    // m_view is a QPointer, so this turns false again if the view widget is destroyed.
    bool isViewLoaded() const { return m_view != nullptr; }
    // Loads the view on first use.
    QWidget* view();

    QWidget* contentContainer() const { return m_contentContainer; }
    QLabel* icon() const { return m_icon; }
    // A second icon label with its own opacity effect, kept apart from the resting icon.
    QLabel* iconImageViewForAnimation() const { return m_iconForAnimation; }
    QLabel* label() const { return m_label; }
    QLabel* badgeBackground() const { return m_badgeBackground; }
    QLabel* badgeText() const { return m_badgeText; }
    double badgeBackgroundWidth() const { return m_badgeBackgroundWidth; }
    const std::string& badgeImageName() const { return m_badgeImageName; }
    double iconForAnimationOpacity() const;
    const LayoutConstraint& onlyIconWidthConstraint() const { return m_onlyIconWidthConstraint; }
    const LayoutConstraint& textTrailingConstraint() const { return m_textTrailingConstraint; }

    void applyDisplaySettings();
    void showOnlyIcon();
    void showIconAndText();
    int64_t newestItemsCount() const;
    void updateBadge();
    void prepareSelectionAnimation();
    void performSelectionAnimation(double duration);
    void completeSelectionAnimation();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void awakeFromNib();
    void layoutBadge();

    CategorySwitchElementType m_type;
    CategorySwitchElementDisplaySettings m_displaySettings;
    bool m_selected = false;
    CategorySwitchElementContainer* m_container = nullptr;
    // Held as a QPointer so a destroyed view is noticed and view() can build it again.
    QPointer<QWidget> m_view;
    QWidget* m_contentContainer = nullptr;
    QWidget* m_iconHolder = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_iconForAnimation = nullptr;
    QGraphicsOpacityEffect* m_iconForAnimationEffect = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_badgeBackground = nullptr;
    QLabel* m_badgeText = nullptr;
    double m_badgeBackgroundWidth = 15;
    std::string m_badgeImageName;
    double m_iconLeadingConstant = 23;
    LayoutConstraint m_onlyIconWidthConstraint;
    LayoutConstraint m_textTrailingConstraint;
    // A QPointer, so it reads null once the running fade animation object is gone.
    QPointer<QVariantAnimation> m_fade;
};

// The row of three tabs above the applications list.
class CategorySwitch : public QObject, public CategorySwitchInterface {
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.4;

    CategorySwitch();
    ~CategorySwitch() override;

    CategorySwitchElementContainer& appsContainer() { return m_appsContainer; }
    CategorySwitchElementContainer& extensionsContainer() { return m_extensionsContainer; }
    CategorySwitchElementContainer& remainsContainer() { return m_remainsContainer; }
    // Looks the element up through the container that holds the given type.
    CategorySwitchElement* elementFor(CategorySwitchElementType type);

    void updateBadges();
    void onSearchCompleted();
    void onExtensionNewestCountChanged();
    void onRemainsNewestCountChanged();
    void selectType(CategorySwitchElementType type);

    bool isViewLoaded() const { return m_view != nullptr; }
    QWidget* view() override;
    CategorySwitchDelegate* delegate() const override;
    void setDelegate(CategorySwitchDelegate* delegate) override;
    bool isAnimating() const override { return m_isAnimating; }
    void setIsAnimating(bool animating) { m_isAnimating = animating; }
    void showTypeAnimatedCompletion(CategorySwitchElementType type, bool animated,
                                    std::function<void(bool)> completion) override;
    QWidget* switchElementContainerViewFor(CategorySwitchElementType type) override;
    // Takes the clickable view of a container, which is how a click is matched to its tab.
    void viewClicked(ViewWithClickHandler* view);

private:
    void awakeFromNib();

    CategorySwitchElementContainer m_appsContainer;
    CategorySwitchElementContainer m_extensionsContainer;
    CategorySwitchElementContainer m_remainsContainer;
    // Zero-initialised, so all three entries stay null until they are filled.
    std::array<CategorySwitchElementContainer*, 3> m_containers{};
    bool m_isAnimating = false;
    // Held weakly, so a destroyed QObject delegate is no longer called.
    WeakDelegate<CategorySwitchDelegate> m_delegate;
    QPointer<QWidget> m_view;
    // The observer tokens live exactly as long as the switch does.
    std::vector<platform::ObserverToken> m_observers;
};
