/*
 * After marking itself used, the remover collects the records and passes every recorded path, with
 * the current user id, to a delete script. On the result it reports a refusal if the task was not
 * performed, then finishes.
 */
#include "removal/FinderRemoverPermanent.h"

#include <unistd.h>

#include <string>

#include "platform/Dispatch.h"
#include "removal/BashTaskFactory.h"
#include "removal/FinderRemoveDataInfo.h"
#include "removal/RemovePermanentlyBashScript.h"

bool FinderRemoverPermanent::start() {
    if (!FinderRemover::start()) return false;
    collectRemoveDataInfos();

    // The script names a path given twice once.
    std::vector<std::string> paths;
    for (const auto& info : m_removeDataInfos) paths.push_back(info->path());
    if (paths.empty()) {
        finishWithoutScript();
        return true;
    }

    BashTaskFactory factory(std::make_shared<RemovePermanentlyBashScript>(std::move(paths), ::getuid()));
    factory.delegate = appleScriptsManagerDelegate();
    auto self = std::static_pointer_cast<FinderRemoverPermanent>(shared_from_this());
    // The result is handled on the main queue, as the listener expects, and the captured pointer
    // keeps the remover alive until then.
    factory.completion = [self](BashTaskExecutionResult result) {
        platform::mainQueue().async([self, result = std::move(result)] { self->onTaskResult(result); });
    };
    startTask(factory);
    return true;
}

void FinderRemoverPermanent::onTaskResult(const BashTaskExecutionResult& result) {
    // Only the first task error is passed on as the reason.
    if (auto listener = this->listener(); listener && !result.taskPerformed)
        listener->onUserWasnotAllowedExecuteRemover(
            shared_from_this(),
            result.errors && !result.errors->empty() ? std::optional(result.errors->front()) : std::nullopt);
    // Runs whether or not the task was performed, so items still at their paths become errors.
    finish();
}
