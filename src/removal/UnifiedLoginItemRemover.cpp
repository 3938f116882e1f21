/*
 * Removes a login item first through its session record, on a serial queue of its own, and if that
 * fails for any reason other than the list being held by another process, by name on the main
 * queue. The name fallback tries each candidate from namesToTry in turn until one succeeds. A
 * shared NameAttempts object carries the item, listener, remaining names and first error across
 * these asynchronous attempts, and the completions it captures keep it alive. Each path that
 * starts with a non-null item and listener ends in exactly one call to report, which answers the
 * listener on the main queue.
 */
#include "removal/UnifiedLoginItemRemover.h"

#include "platform/Dispatch.h"
#include "platform/FileChangeLock.h"
#include "removal/CustomBashScript.h"
#include "removal/SessionLoginItems.h"

namespace {

// One item's removal across its chain of asynchronous attempts; it must be owned by a shared_ptr,
// since tryNext and report call shared_from_this.
struct NameAttempts : std::enable_shared_from_this<NameAttempts> {
    std::shared_ptr<UnifiedRemoveLoginItem> item;
    std::shared_ptr<UnifiedRemoveItemListener> listener;
    std::vector<std::string> names;
    size_t next = 0;
    // Filled by removeRecordErrorNumber; it becomes the code and message of the fallback error
    // when no attempt produced one.
    int32_t errorNumber = 0;
    // The first error any attempt returned (or the list-lock failure); it is reported in place of
    // the generic error.
    std::optional<platform::Error> firstError;

    // Tries names[next] and advances the index; a failure keeps only the first error and moves on.
    // When no names are left, including an empty list, the item fails. Example: {"Foo", "Foo.app",
    // "Foo"} failing twice and then succeeding reports success.
    void tryNext() {
        if (next >= names.size()) {
            report(false);
            return;
        }
        // The captured self keeps this object alive until the script's completion runs, because
        // nothing else holds it.
        auto self = shared_from_this();
        UnifiedLoginItemRemover::removeNonSandboxedLoginItemWithNameWithCompletion(
            names[next++], [self](bool ok, std::optional<platform::Error> error) {
                if (ok) return self->report(true);
                if (!self->firstError && error) self->firstError = std::move(error);
                self->tryNext();
            });
    }

    // Posts to the main queue from whatever thread calls it, so the listener always hears on the
    // main queue.
    void report(bool removed) {
        auto self = shared_from_this();
        platform::mainQueue().async([self, removed] {
            if (removed) {
                self->listener->onUnifiedItemRemoveCompletedWithError(self->item, true, std::nullopt);
                return;
            }
            auto error = self->firstError;
            if (!error)
                error = platform::Error{std::string(kLoginItemsRemoverErrorDomain), self->errorNumber,
                                        "Could not remove login item. Error: " + std::to_string(self->errorNumber),
                                        nullptr};
            self->listener->onUnifiedItemRemoveCompletedWithError(self->item, false, error);
        });
    }
};

}  // namespace

UnifiedLoginItemRemover& UnifiedLoginItemRemover::GetInstance() {
    static auto* instance = new UnifiedLoginItemRemover;  // lives for the process
    return *instance;
}

// Every ".app" is cut, not only a trailing one: "My.app Helper.app" gives "My Helper", then
// "My.app Helper.app", then "My.app Helper". A name without ".app" yields itself twice.
std::vector<std::string> UnifiedLoginItemRemover::namesToTry(const std::string& name) {
    static constexpr std::string_view kApp = ".app";
    std::string withoutApp;
    for (size_t i = 0; i < name.size();) {
        if (name.compare(i, kApp.size(), kApp) == 0) i += kApp.size();
        else withoutApp.push_back(name[i++]);
    }
    std::vector<std::string> names{withoutApp, name};
    // The size check keeps name.size() - kApp.size() from wrapping below zero for names shorter
    // than four characters.
    if (name.size() >= kApp.size() && name.compare(name.size() - kApp.size(), kApp.size(), kApp) == 0)
        names.push_back(name.substr(0, name.size() - kApp.size()));
    return names;
}

void UnifiedLoginItemRemover::removeNonSandboxedLoginItemWithNameWithCompletion(
    const std::optional<std::string>& name, std::function<void(bool, std::optional<platform::Error>)> completion) {
    // Even here the completion is posted rather than called inline, so callers never receive it
    // re-entrantly.
    if (!name || name->empty()) {
        platform::mainQueue().async([completion = std::move(completion)] {
            if (completion) completion(true, std::nullopt);
        });
        return;
    }
    CustomBashScript::removeUserLoginItemWithNameCompletion(*name, std::move(completion));
}

void UnifiedLoginItemRemover::removeItemWithListener(const std::shared_ptr<UnifiedRemoveLoginItem>& item,
                                                     const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // A null item or listener returns with no report at all.
    if (!item || !listener) return;
    // Lives for the process, as the remover does.
    static auto* queue = new std::shared_ptr<platform::DispatchQueue>(
        platform::DispatchQueue::createSerial("com.quorvel.remove.loginitems"));
    (*queue)->async([item, listener] {
        auto attempts = std::make_shared<NameAttempts>();
        attempts->item = item;
        attempts->listener = listener;
        std::optional<platform::Error> failure;
        // removeRecordErrorNumber fills errorNumber and may fill failure; both are used only if
        // this step fails.
        if (SessionLoginItems::sharedInstance().removeRecordErrorNumber(item->getSessionLoginItemRecord(),
                                                                        attempts->errorNumber, &failure))
            return attempts->report(true);
        // The list held too long by another process: removing by name would
        // wait for the same holder again. The item fails with that reason.
        if (failure && failure->domain == platform::kFileChangeLockErrorDomain) {
            attempts->firstError = std::move(failure);
            return attempts->report(false);
        }
        // By name through System Events: its tasks start on the main queue.
        platform::mainQueue().async([attempts] {
            std::string name = attempts->item->getUnifiedRemoveLoginItemName();
            // With an empty name the list stays empty, and tryNext fails at once with the record's
            // error.
            if (!name.empty()) attempts->names = namesToTry(name);
            attempts->tryNext();
        });
    });
}
