/*
 * Provides shared setup for the Preferences tests: scripted open panels, a recording workspace
 * opener that can be made to fail, a notification counter and a recording skip-list model, plus
 * the PreferencesTest fixture that installs them. The fixture writes the program's bundle into the
 * test root, makes it the main bundle, resets all stored settings and paths, and installs the
 * doubles as the shared instances. Its destructor tears the window down, runs queued main-queue
 * work, uninstalls the doubles and resets the settings again. Tests reach the window through
 * showPreferences and read what happened from panels, opener, alerts and model.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "ScriptedAlertPresenter.h"
#include "UiKitFixture.h"
#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "preferences/PreferencesOpenPanel.h"
#include "preferences/PreferencesSkipListView.h"
#include "preferences/PreferencesWC.h"
#include "settings/ScanLocationManager.h"
#include "settings/UserDefaultsSettings.h"

// Answers open panels from a script: each panel takes the next answer.
struct ScriptedOpenPanels : PreferencesOpenPanelPresenter {
    // Records the panel, then calls the completion at once with the next queued answer; an empty
    // queue gives nullopt, the answer for a cancelled panel.
    void open(const PreferencesOpenPanel& panel, QWidget*, PreferencesOpenPanelCompletion completion) override {
        shown.push_back(panel);
        std::optional<std::vector<std::string>> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        completion(answer);
    }
    std::deque<std::optional<std::vector<std::string>>> answers;
    std::vector<PreferencesOpenPanel> shown;
};

// Records what would have been handed to the desktop (physical paths); while
// `fails` is set, nothing could open any of it.
struct RecordingOpener : platform::WorkspaceOpener {
    platform::Result<void> openURL(const std::string& url) override { return record("url", url); }
    platform::Result<void> openFile(const std::string& path) override { return record("open", path); }
    platform::Result<void> revealFile(const std::string& path) override { return record("reveal", path); }
    // The request is recorded before the failure check, so a failed request still appears in
    // requests; the error carries the workspace opener failure code.
    platform::Result<void> record(const char* what, const std::string& target) {
        requests.emplace_back(what, target);
        if (fails) return platform::Error{"Workspace", platform::kWorkspaceOpenerFailedCode, "no opener", nullptr};
        return {};
    }
    std::vector<std::pair<std::string, std::string>> requests;
    bool fails = false;
};

// Counts the notifications of one name while alive.
struct NotificationCount {
    explicit NotificationCount(std::string_view name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              std::string(name), [this](const platform::Notification& n) { received.push_back(n); })) {}
    size_t count() const { return received.size(); }
    std::vector<platform::Notification> received;
    platform::ObserverToken token;
};

// What the Skip List tab told the application model.
struct RecordingSkipListModel : PreferencesSkipListModel {
    void removeFromModelBundleWithPathAfterAddToSkipList(const std::string& path) override { log.push_back("leave " + path); }
    void removeCachedItemsWithPathPrefix(const std::string& path) override { log.push_back("items " + path); }
    void addTaskForPath(const std::string& path) override { log.push_back("task " + path); }
    void performAddAppsOperation() override { log.push_back("perform"); }
    void restoreFromSkipListLeftoverWithIdentifier(const std::string& id) override { log.push_back("restore " + id); }
    // Returns the test's extensions pointer, which may be null, unless realExtensions asks for the
    // base class's list.
    ExtSkipList* extSkipList() override { return realExtensions ? PreferencesSkipListModel::extSkipList() : extensions; }
    bool addInstallationFileToSkipList(const std::string& path) override {
        log.push_back("installation " + path);
        // The call is always logged; with realExtensions false the base is not called and false is
        // returned.
        return realExtensions && PreferencesSkipListModel::addInstallationFileToSkipList(path);
    }
    std::vector<std::string> log;
    ExtSkipList* extensions = nullptr;
    // The extension manager's skip list and installation files instead.
    bool realExtensions = false;
};

// A fresh Mac (home /Users/tester) with the program's images, fresh
// settings, and every panel, alert and workspace request scripted.
class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() {
        // The Qt application must exist before any widget is made.
        qtTestApp();
        // A bundle with a name and identifier is written and made the main bundle, so code reading
        // the program's own bundle finds it in the test root.
        m_bundle.root().write("/Applications/Brisqo Pro.app/Contents/Info.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>CFBundleName</key><string>Brisqo Pro</string>"
                              "<key>CFBundleIdentifier</key><string>com.quorvel.Brisqo-Pro</string>"
                              "</dict></plist>\n");
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        // The home Applications folder is created because it is among the default locations the
        // tests expect.
        m_bundle.root().mkdir("/Users/tester/Applications");
        // Settings, paths and locations are reset before the doubles are installed, so nothing
        // from an earlier test carries over.
        forget();
        PreferencesOpenPanelPresenter::setSharedForTesting(panels);
        PreferencesSkipListModel::setSharedForTesting(model);
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    }
    ~PreferencesTest() override {
        // The window is torn down and queued main-queue work drained while the doubles are still
        // installed, so late requests land in them rather than on the desktop.
        PreferencesWC::resetForTesting();
        platform::drainMainQueue();
        PreferencesOpenPanelPresenter::setSharedForTesting(nullptr);
        PreferencesSkipListModel::setSharedForTesting(nullptr);
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        ScanLocationManager::setRunningApplicationBundlesForTesting(nullptr);
        // Settings are reset again after the test so the next fixture starts from fresh settings.
        forget();
    }
    static void forget() {
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        ScanLocationManager::resetForTesting();
    }
    // The controller after the menu item was chosen.
    static PreferencesWC& showPreferences() {
        PreferencesWC::ShowPreferences();
        // Returns by reference the controller that ShowPreferences made shared.
        return *PreferencesWC::sharedControllerIfAny();
    }

    // Declared first, so it is constructed before the constructor body writes into its root and
    // destroyed after the destructor body has run.
    UiKitBundle m_bundle;
    ScriptedAlertPresenterScope alerts;
    std::shared_ptr<ScriptedOpenPanels> panels = std::make_shared<ScriptedOpenPanels>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<RecordingSkipListModel> model = std::make_shared<RecordingSkipListModel>();
};
