#pragma once

#include <memory>
#include <optional>

#include "foundation/QuorvelFallManager.h"
#include "ui-kit/EmailGenerator.h"

// The crash alert, shown at the launch after a crash (the crashed process
// itself shows nothing). "Report Us..." opens the report as a mail draft;
// "Continue" and "Ignore" close the alert, since the program is running
// again (its texts say so). Shown at most once per process.
class AlertGenerator {
public:
    AlertGenerator();

    // The alert for the crash; nothing when already shown in this process.
    void showAlertWithOr(const std::optional<FallRecord>& record);

    const std::shared_ptr<EmailGenerator>& emailGenerator() const { return m_email; }

    static std::shared_ptr<AlertGenerator> current();
    static void resetForTesting();

private:
    std::shared_ptr<EmailGenerator> m_email;
};

// At launch: installs the crash watch, makes the current alert generator and
// shows the alert for a crash the previous run left behind.
void startCrashReporter();
