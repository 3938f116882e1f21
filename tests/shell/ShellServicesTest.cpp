/*
 * Checks that the scan location suggestions in the shared services come from the scan location
 * manager. A listener added twice is called once per rescan, and a removed listener is not called.
 * The fixture's destructor clears the running-bundle hook and resets the manager before
 * ShellTest's destructor resets the services.
 */
#include <QWidget>

#include "ShellFixture.h"
#include "settings/ScanLocationManager.h"
#include "shell/ShellServices.h"

namespace {

struct RecordingLocationListener : ScanLocationManagerListener {
    int calls = 0;
    std::vector<std::string> found;
    void locationManagerFoundLocations(const std::vector<std::string>& locations) override {
        ++calls;
        found = locations;
    }
};

class ShellServicesTest : public ShellTest {
protected:
    ~ShellServicesTest() override {
        ScanLocationManager::setRunningApplicationBundlesForTesting(nullptr);
        ScanLocationManager::resetForTesting();
    }
};

}  // namespace

TEST_F(ShellServicesTest, ScanLocationSuggestionsComeFromTheSharedManagerUntilTheListenerLeaves) {
    // The bundle must exist in the root, with its Contents/MacOS folder, for the running-bundle
    // hook to point at it.
    m_bundle.root().mkdir("/Opt/Tools/Editor.app/Contents/MacOS");
    ScanLocationManager::setRunningApplicationBundlesForTesting([] {
        return std::vector<std::string>{"/Opt/Tools/Editor.app"};
    });
    auto& suggestions = *ShellServices::shared().scanLocations;
    RecordingLocationListener listener;
    suggestions.addListener(&listener);
    suggestions.addListener(&listener);  // once only
    suggestions.requestRescan();
    EXPECT_EQ(listener.calls, 1);
    // The running bundle /Opt/Tools/Editor.app is offered as the folder that holds it.
    EXPECT_EQ(listener.found, std::vector<std::string>{"/Opt/Tools"});

    suggestions.removeListener(&listener);
    suggestions.requestRescan();
    EXPECT_EQ(listener.calls, 1);
}
