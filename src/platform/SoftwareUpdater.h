#pragma once

#include <string>

// The application self-update framework as this platform has it: programs
// come and go with the system's package manager, so the shared updater never
// looks for, downloads or runs anything. Automatic checks are a setting that
// changes nothing; a check the user asks for answers the framework's notice.
namespace platform {

struct UpdaterNotice {
    std::string title;
    std::string message;
    std::string buttonTitle;
};

class SoftwareUpdater {
public:
    static SoftwareUpdater& sharedUpdater();

    bool automaticallyChecksForUpdates() const { return m_automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool value) { m_automaticChecks = value; }
    // Starts the schedule of automatic checks again (there is none to run).
    void resetUpdateCycle() { ++m_cycleResets; }
    int cycleResets() const { return m_cycleResets; }

    // A check by hand: the notice to show, naming the program.
    UpdaterNotice checkForUpdates(const std::string& applicationName) const;

private:
    bool m_automaticChecks = false;
    int m_cycleResets = 0;
};

// The system's help for an application without a help book: the notice the
// system shows in its place.
UpdaterNotice helpUnavailableNotice(const std::string& applicationName);

}  // namespace platform
