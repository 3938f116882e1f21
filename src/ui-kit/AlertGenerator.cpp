/*
 * Shows the crash alert at most once per process through the shared presenter. startCrashReporter
 * makes the generator and publishes it as current under the mutex. It then shows the alert only if
 * the crash manager hands over a record left by the previous run.
 */
#include "ui-kit/AlertGenerator.h"

#include <atomic>
#include <mutex>

#include "foundation/CacheManager.h"
#include "platform/Bundle.h"
#include "strings/FallManagerLocalizable.h"
#include "ui-kit/AlertPresenter.h"

namespace {
std::mutex g_mutex;
std::shared_ptr<AlertGenerator> g_current;
// Set by the first showAlertWithOr. Because of exchange, any later call returns before counting or
// showing anything.
std::atomic<bool> g_shown{false};
}  // namespace

AlertGenerator::AlertGenerator() : m_email(std::make_shared<EmailGenerator>()) {}

std::shared_ptr<AlertGenerator> AlertGenerator::current() {
    std::lock_guard lock(g_mutex);
    return g_current;
}

void AlertGenerator::resetForTesting() {
    std::lock_guard lock(g_mutex);
    g_current.reset();
    g_shown = false;
}

void AlertGenerator::showAlertWithOr(const std::optional<FallRecord>& record) {
    if (g_shown.exchange(true)) return;
    CacheManager::incrementCrashesCount();

    const platform::PlistValue* name = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleName");
    const std::string* appName = name ? name->asString() : nullptr;
    const bool offersCheckBox = CacheManager::sendCrashReportsDisabled();
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeTextInitBlock(
        FallManagerLocalizable::alertMessageWithAppName(appName ? *appName : std::string()),
        FallManagerLocalizable::continueButtonTitle(), FallManagerLocalizable::reportButtonTitle(),
        FallManagerLocalizable::ignoreButtonTitle(), FallManagerLocalizable::alertInformativeText(),
        [offersCheckBox](ColoredAlert& a) {
            a.alertStyle = AlertStyle::critical;
            a.showsSuppressionButton = offersCheckBox;
            a.suppressionButtonTitle = FallManagerLocalizable::sendReportsCheckboxTitle();
        });
    auto email = m_email;
    // runModal returns before the answer arrives; the lambda holds the alert and the email
    // generator until then.
    AlertPresenter::shared().runModal(alert, [alert, email, record, offersCheckBox](int64_t response) {
        // Reports end up disabled only when the check box was offered and left unchecked. Offered
        // and checked gives enabled, and not offered gives enabled too.
        CacheManager::setSendCrashReportsDisabled(offersCheckBox && !alert->suppressionButtonState);
        // The program is running again: only the report has something to do.
        if (response == kAlertAlternateReturn) email->generateEmailWithOr(record);
    });
}

void startCrashReporter() {
    QuorvelFallManager::start();
    auto generator = std::make_shared<AlertGenerator>();
    {
        std::lock_guard lock(g_mutex);
        g_current = generator;
    }
    if (auto record = QuorvelFallManager::takeFallRecord()) generator->showAlertWithOr(record);
}
