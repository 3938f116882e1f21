#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExtTestSupport.h"
#include "QtTestApp.h"
#include "ScriptedAlertPresenter.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "extensions/LaunchAgentExtItem.h"
#include "extensions/views/AppDepExtensionsVC.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"
#include "support/SourceTree.h"

// Keeps what the pane asked of the workspace.
class RecordingOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override { return record("url " + url); }
    platform::Result<void> openFile(const std::string& path) override { return record("open " + path); }
    platform::Result<void> revealFile(const std::string& path) override { return record("reveal " + path); }
    platform::Result<void> showInfo(const std::string& path) override { return record("info " + path); }
    platform::Result<void> record(std::string call) {
        calls.push_back(std::move(call));
        return {};
    }
    std::vector<std::string> calls;
};

// The extensions pane in a window of the right-hand pane's size, with the
// program's images, fresh settings and scripted alerts.
class ExtPaneFixture : public ExtFixture {
protected:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 597;

    void SetUp() override {
        qtTestApp();
        ExtFixture::SetUp();
        const std::string resources = "/Applications/Brisqo Pro.app/Contents/Resources";
        root.mkdir(resources);
        for (const auto& entry : std::filesystem::directory_iterator(brisqoSourceDir() / "resources" / "images"))
            std::filesystem::copy_file(entry.path(), std::filesystem::path(root.phys(resources)) / entry.path().filename());
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        alerts = std::make_unique<ScriptedAlertPresenterScope>();
        window = std::make_unique<QWidget>();
        window->resize(kWidth, kHeight);
        pane = std::make_unique<AppDepExtensionsVC>();
        pane->view()->setParent(window.get());
        pane->view()->setGeometry(0, 0, kWidth, kHeight);
        window->show();
        opener = std::make_shared<RecordingOpener>();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    }
    void TearDown() override {
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        pane.reset();
        window.reset();
        alerts.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::drainMainQueue();
        platform::Bundle::setMainBundleForTesting(nullptr);
        ExtFixture::TearDown();
    }

    ScriptedAlertPresenter& alertPresenter() { return *alerts->presenter; }

    static std::shared_ptr<GenericExtGroup> group(ExtGroupType type) {
        return ExtManager::createGroupWithType(type, std::nullopt);
    }
    // An item of the class, named, with a file of its own in the tree
    // (none: no path), a measured size, added to the group.
    // An item without a path is one whose file went missing after it was
    // listed. `setUp` runs before the item joins the group.
    template <class T = GenericExtItem>
    std::shared_ptr<T> item(const std::shared_ptr<GenericExtGroup>& group, const std::string& name,
                            uint64_t size = 1000, bool withPath = true, const std::function<void(T&)>& setUp = {}) {
        auto made = std::make_shared<T>(group);
        made->setName(name);
        const std::string path = home + "/Library/Items/" + name + ".plist";
        root.write(path, "x");
        made->setExecutablePath(path);
        made->setItemSize(size);
        if (setUp) setUp(*made);
        group->addItem(made);
        if (!withPath) made->setExecutablePath(std::nullopt);
        return made;
    }
    // The pane's root rows: titles as "# title", items by display name.
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        for (const auto& row : pane->extGroupItems()) {
            if (const auto* title = std::get_if<std::string>(&row)) texts.push_back("# " + *title);
            else texts.push_back(std::get<std::shared_ptr<GenericExtItem>>(row)->displayName());
        }
        return texts;
    }
    QModelIndex rowOf(const std::shared_ptr<GenericExtItem>& item) const {
        return pane->outlineModel()->indexForItem(item);
    }
    AppDepExtensionsCellView* cellOf(const std::shared_ptr<GenericExtItem>& item) const {
        return pane->itemCellAtRow(rowOf(item));
    }
    // Makes the pane's window key and its outline the first responder.
    void focusOutline() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
        pane->outlineView()->setFocus();
        ASSERT_TRUE(pane->outlineView()->hasFocus());
    }
    // Saves a picture next to the test binary.
    static void save(const QImage& image, const std::string& name) {
        image.save(QString::fromStdString(std::string(BRISQO_GRAB_DIR) + "/" + name));
    }

    std::shared_ptr<RecordingOpener> opener;
    std::unique_ptr<ScriptedAlertPresenterScope> alerts;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<AppDepExtensionsVC> pane;
};
