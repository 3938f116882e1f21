// The tutorial's slides over the real main window at 1000 by 697 on the
// sample Mac: each slide is captured, and each hole lies over its control.
#include <QLabel>
#include <QPointer>
#include <memory>

#include "OnboardingFixture.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "lists/AppsListVC.h"
#include "onboarding/AppSearchResultTabOverlayVC.h"
#include "shell/CategorySwitch.h"
#include "onboarding/ApplicationsTabOverlayVC.h"
#include "onboarding/ExtensionsTabOverlayVC.h"
#include "onboarding/RemainsTabOverlayVC.h"
#include "onboarding/DragAndDropToUninstallOverlayVC.h"
#include "onboarding/HowToUseAppOverlayVC.h"
#include "onboarding/SelectApplicationTabOverlayVC.h"
#include "onboarding/ShowApplicationsListControlsTabOverlayVC.h"
#include "shell/ApplicationsVC.h"
#include "strings/OverlayLocalizable.h"
#include "support/SampleMacMainWindow.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

class TutorialSlidesTest : public OnboardingTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SampleMacMainWindow::prepare(m_bundle.root(), &error)) << error;
        ASSERT_TRUE(screen.open());
    }
    void TearDown() override {
        OverlayVC::postCloseOverlayNotification();
        screen.close();
    }

    HowToUseAppOverlayVC* showTutorial() {
        vc->showHowToUseAppOverlay();
        auto* tutorial = dynamic_cast<HowToUseAppOverlayVC*>(vc->overlayVC());
        // The fade-in plays on the process clock.
        if (tutorial)
            EXPECT_TRUE(platform::runMainQueueUntil(
                [tutorial] { return WidgetAnimations::presentedOpacity(tutorial->view()) == 1.0; }, 30));
        return tutorial;
    }
    void showSlide(HowToUseAppOverlayVC& tutorial, int64_t index) {
        tutorial.multitabView()->dotsSwitcher()->selectedIndex = index;
        tutorial.showCurrentSlide();
    }
    // A control's frame in the window.
    QRect inWindow(QWidget* control) const {
        return QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size());
    }
    // The hole over an area is clear: the window's own pixel shows there.
    void expectClearOver(const QImage& withSlide, const QImage& plain, QRect area) {
        const QPoint centre = area.center();
        EXPECT_TRUE(near(pixelAt(withSlide, centre.x(), centre.y()), pixelAt(plain, centre.x(), centre.y())))
            << centre.x() << "," << centre.y();
    }

    SampleMacMainWindow screen;
    std::unique_ptr<QWidget>& window = screen.window;
    std::unique_ptr<ApplicationsVC>& vc = screen.vc;
};

TEST_F(TutorialSlidesTest, EachSlideIsCapturedWithItsHolesOverItsControls) {
    auto* list = dynamic_cast<AppsListVC*>(vc->appsListVC());
    ASSERT_NE(list, nullptr);
    const QImage plain = window->grab().toImage();
    plain.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/TutorialMainWindow.png");
    // Nothing is selected yet: the panel shows no application's files.
    // (This screen has no right panel of its own: the selection shows in the
    // list's selected row, which tells the panel as a click does.)
    auto showsFiles = [&] { return list->dataDisplayController()->selectedRowIndex().isValid(); };
    ASSERT_FALSE(list->hasSelectedApp());
    ASSERT_FALSE(showsFiles());
    HowToUseAppOverlayVC* tutorial = showTutorial();
    ASSERT_NE(tutorial, nullptr);
    const auto& slides = tutorial->subControllers();
    ASSERT_EQ(slides.size(), 8u);

    CategorySwitchInterface* tabs = list->activeSwitch();
    // At the list pane's width the selected tab's name shows whole.
    if (auto* concrete = dynamic_cast<CategorySwitch*>(tabs)) {
        const QLabel* name = concrete->elementFor(CategorySwitchElementType::applications)->label();
        EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()));
    }
    const std::vector<std::pair<CategorySwitchElementType, HightlightRectangleOverlayView*>> tabAreas = {
        {CategorySwitchElementType::applications,
         static_cast<ApplicationsTabOverlayVC*>(slides[0].get())->applicationsTabAreaView()},
        {CategorySwitchElementType::extensions,
         static_cast<ExtensionsTabOverlayVC*>(slides[1].get())->extensionsTabAreaView()},
        {CategorySwitchElementType::remains, static_cast<RemainsTabOverlayVC*>(slides[2].get())->remainsTabAreaView()},
    };
    for (size_t i = 0; i < slides.size(); ++i) {
        SCOPED_TRACE(i + 1);
        showSlide(*tutorial, int64_t(i));
        if (i == 6) {
            // The slide about the selected application's service files has
            // one selected, and the panel shows its files.
            EXPECT_TRUE(platform::runMainQueueUntil([&] { return list->hasSelectedApp() && showsFiles(); }, 30));
        }
        EXPECT_TRUE(slides[i]->isVisibleForUser());
        const std::string name = "TutorialSlide" + std::to_string(i + 1);
        const QImage image = grabAt(*window, QSize(1000, 697), name.c_str());
        if (i < 3) {
            auto [type, area] = tabAreas[i];
            EXPECT_EQ(area->geometry(), inWindow(tabs->switchElementContainerViewFor(type)));
            expectClearOver(image, plain, area->geometry());
        }
    }

    // The list controls: each area exactly over its control.
    auto* controls = static_cast<ShowApplicationsListControlsTabOverlayVC*>(slides[4].get());
    EXPECT_EQ(controls->highlightAreaSort()->geometry(), inWindow(list->sortButtonForOverlay()));
    EXPECT_EQ(controls->highlightAreaFilter()->geometry(), inWindow(list->filterButtonForOverlay()));
    EXPECT_EQ(controls->highlightAreaSearch()->geometry(), inWindow(list->searchBarForOverlay()));
    EXPECT_EQ(controls->sortApplicationsTextField()->stringValue(), OverlayLocalizable::applicationsListControllsSortApplications());

    // The table: over its scroll view, kept 5 points inside the slide.
    auto* table = static_cast<SelectApplicationTabOverlayVC*>(slides[5].get());
    const QRect scroll = inWindow(SelectApplicationTabOverlayVC::enclosingScrollView(list->getAppsTableForOverlay()));
    const QRect tableArea = table->tableHighlightAreaView()->geometry();
    EXPECT_EQ(tableArea.left(), std::max(5, scroll.left()));
    EXPECT_EQ(tableArea.top(), std::max(5, scroll.top()));
    EXPECT_EQ(tableArea.right(), std::min(1000 - 6, scroll.right()));
    EXPECT_EQ(tableArea.bottom(), std::min(697 - 6, scroll.bottom()));
    EXPECT_EQ(table->selectApplicationTextField()->stringValue(), "Select an Application to\npreview its Service Files");

    // The right panel stays dimmed, the remove button gets a hole.
    auto* rightPanel = static_cast<AppSearchResultTabOverlayVC*>(slides[6].get());
    EXPECT_EQ(rightPanel->rightPanelArea()->geometry(), inWindow(vc->getRightPanelForOverlay()));
    EXPECT_EQ(rightPanel->removeButtonHightlightArea()->geometry(),
              inWindow(vc->bottomBarVC()->getRemoveButtonForOverlay()));
}

TEST_F(TutorialSlidesTest, AResizeMovesTheAreasWithTheirControls) {
    auto* list = dynamic_cast<AppsListVC*>(vc->appsListVC());
    HowToUseAppOverlayVC* tutorial = showTutorial();
    ASSERT_NE(tutorial, nullptr);
    showSlide(*tutorial, 4);
    auto* controls = static_cast<ShowApplicationsListControlsTabOverlayVC*>(tutorial->subControllers()[4].get());
    window->resize(1200, 760);
    vc->view()->setGeometry(0, 0, 1200, 760);
    platform::drainMainQueue();
    EXPECT_EQ(tutorial->view()->size(), QSize(1200, 760));
    EXPECT_EQ(controls->highlightAreaSort()->geometry(), inWindow(list->sortButtonForOverlay()));
    EXPECT_EQ(controls->highlightAreaSearch()->geometry(), inWindow(list->searchBarForOverlay()));
    // The shortcut hint follows the list: 3 above its top, 45 right of it.
    const QRect listFrame = inWindow(list->view());
    const QRect hint = controls->overlayView()->shortcutTextField()->geometry();
    EXPECT_EQ(hint.topLeft(), QPoint(listFrame.right() + 1 + 45, listFrame.top() - 3));
}

}  // namespace
