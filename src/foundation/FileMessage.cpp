/*
 * Builds helper commands as property-list bodies, writes them as files in the message folder and
 * hands them to a running helper. On the helper side it reads, deletes and decodes such files. A
 * send goes through transmit, getAppPathForMessage, the receiver lookup and saveToFile, then
 * delivery. The counter, the test delivery hook and the receiver cache are process-wide. Between
 * holdReceiverLookup and the matching releaseReceiverLookup, receiver scans are cached per bundle
 * identifier.
 */
#include "foundation/FileMessage.h"

#include <atomic>
#include <map>
#include <mutex>

#include "foundation/MessageDelivery.h"
#include "foundation/MessageFolder.h"
#include "foundation/WatcherSettings.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"

namespace {

// Shared by every saveToFile call and handed to the message-folder writer for each file it writes.
std::atomic<uint64_t> g_counter{0};
std::mutex g_deliveryMutex;
std::function<void(const std::string&, const std::string&)> g_delivery;

constexpr std::string_view kCommand = "command";
constexpr std::string_view kPaths = "paths";
constexpr std::string_view kExcludePaths = "exclude-paths";
constexpr std::string_view kClearExcludePaths = "clear-exclude-paths";

// Only a helper serving this user and root receives commands: one of the
// same bundle running for another root has another endpoint.
std::optional<platform::RunningApplication> scanForReceiver(std::string_view bundleId) {
    return message_delivery::runningProgram(bundleId);
}

// The receiver lookup reused while holds last, per bundle identifier.
struct ReceiverLookup {
    std::mutex mutex;
    int holds = 0;
    // std::less<> lets the cache be searched with a string_view without building a string. An
    // absent helper is cached too, as an empty optional.
    std::map<std::string, std::optional<platform::RunningApplication>, std::less<>> found;
};

ReceiverLookup& receiverLookup() {
    static ReceiverLookup lookup;
    return lookup;
}

std::optional<platform::RunningApplication> runningReceiver(std::string_view bundleId) {
    auto& lookup = receiverLookup();
    {
        std::lock_guard lock(lookup.mutex);
        if (lookup.holds == 0) return scanForReceiver(bundleId);
        if (auto it = lookup.found.find(bundleId); it != lookup.found.end()) return it->second;
    }
    // The scan runs outside the lock so other senders are not held up. Its result is stored only
    // if a hold still lasts, because a release in the meantime clears the cache and a late entry
    // would outlive the run. emplace keeps the first result when two threads scan the same
    // identifier.
    auto app = scanForReceiver(bundleId);
    std::lock_guard lock(lookup.mutex);
    if (lookup.holds > 0) lookup.found.emplace(std::string(bundleId), app);
    return app;
}

}  // namespace

std::shared_ptr<FileMessage> FileMessage::CreateMessageForHelperToExcludeRemovedPaths(
    const platform::PlistArray& paths) {
    // Entries that are not text are dropped, so the paths array holds only strings.
    platform::PlistArray texts;
    for (const auto& entry : paths)
        if (entry.asString()) texts.push_back(entry);
    auto message = initWithType(kTypeForHelper);
    message->setData({{std::string(kCommand), std::string(kExcludePaths)}, {std::string(kPaths), std::move(texts)}});
    return message;
}

std::shared_ptr<FileMessage> FileMessage::CreateMessageForHelperToExcludeRemovedPaths(
    const std::vector<std::string>& paths) {
    return CreateMessageForHelperToExcludeRemovedPaths(platform::PlistArray(paths.begin(), paths.end()));
}

std::shared_ptr<FileMessage> FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths() {
    auto message = initWithType(kTypeForHelper);
    message->setData({{std::string(kCommand), std::string(kClearExcludePaths)}});
    return message;
}

std::optional<std::string> FileMessage::receiverAppBundleId() const {
    // Received messages name no receiver, which makes getAppPathForMessage answer nothing for
    // them.
    if (m_type != kTypeForHelper) return std::nullopt;
    return std::string(WatcherSettings::GetInstance().getHelperAppBundleID());
}

std::optional<std::string> FileMessage::messageExtension() const {
    if (m_type != kTypeForHelper) return std::nullopt;
    return std::string(kExtension);
}

void FileMessage::holdReceiverLookup() {
    auto& lookup = receiverLookup();
    std::lock_guard lock(lookup.mutex);
    ++lookup.holds;
}

void FileMessage::releaseReceiverLookup() {
    auto& lookup = receiverLookup();
    std::lock_guard lock(lookup.mutex);
    // A release without a hold does nothing, so the count never goes below zero. The last release
    // empties the cache, so the next run scans afresh.
    if (lookup.holds > 0 && --lookup.holds == 0) lookup.found.clear();
}

std::optional<std::string> FileMessage::getAppPathForMessage() const {
    auto receiver = receiverAppBundleId();
    if (!receiver) return std::nullopt;
    auto app = runningReceiver(*receiver);
    if (!app) return std::nullopt;
    return app->bundlePath;
}

std::optional<std::string> FileMessage::saveToFile() const {
    auto extension = messageExtension();
    // A received message has no extension, so only helper commands that have a body are written.
    if (!extension || !m_data) return std::nullopt;
    return message_folder::writeNewFile(g_counter, *extension, platform::toBinaryPropertyList(*m_data));
}

void FileMessage::setDeliveryForTesting(std::function<void(const std::string&, const std::string&)> delivery) {
    std::lock_guard lock(g_deliveryMutex);
    g_delivery = std::move(delivery);
}

void FileMessage::transmit() const {
    if (!m_data || m_type != kTypeForHelper) return;
    // Commands only matter to a helper that runs now; none is started.
    auto receiver = getAppPathForMessage();
    if (!receiver) return;
    auto file = saveToFile();
    if (!file) return;
    {
        std::lock_guard lock(g_deliveryMutex);
        // The test hook runs while its mutex is held, so it must not call setDeliveryForTesting.
        if (g_delivery) return g_delivery(*file, *receiver);
    }
    // Handed to the running helper over its endpoint, never by starting one.
    // A helper that does not listen at this moment (it is starting, or
    // ending) finds the file in the message folder at its next start.
    message_delivery::deliverToRunningProgram(*file, WatcherSettings::GetInstance().getHelperAppBundleID());
}

std::shared_ptr<FileMessage> FileMessage::loadFromFile(std::string_view path) {
    auto file = message_folder::readGated(path, kExtension);
    if (!file.ok()) return nullptr;
    // Deleted before it is decoded, so that no command is ever read twice.
    message_folder::removeGated(path, *file);
    auto value = platform::parsePropertyList(file->bytes);
    // By this point the file is already deleted, so a body that does not decode to a dictionary is
    // gone for good.
    if (!value.ok() || !value->asDict()) return nullptr;
    auto message = initWithType(kTypeReceived);
    message->setData(*value->asDict());
    return message;
}

bool FileMessage::ReadExcludePathsFromMessage(std::vector<std::string>& paths,
                                              const std::shared_ptr<FileMessage>& message) {
    // paths is replaced only on success. Non-text entries are skipped, and an empty array still
    // succeeds with an empty list.
    if (!message || !message->data()) return false;
    const auto& body = *message->data();
    if (platform::plistString(body, kCommand) != kExcludePaths) return false;
    const auto* array = platform::plistArray(body, kPaths);
    if (!array) return false;
    std::vector<std::string> texts;
    for (const auto& entry : *array)
        if (const auto* text = entry.asString()) texts.push_back(*text);
    paths = std::move(texts);
    return true;
}

bool FileMessage::ReadCancelExcludeRemovedPathsFromMessage(const std::shared_ptr<FileMessage>& message) {
    if (!message || !message->data()) return false;
    return platform::plistString(*message->data(), kCommand) == kClearExcludePaths;
}
