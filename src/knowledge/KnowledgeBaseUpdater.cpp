/*
 * Runs a knowledge-base update as a chain of steps that alternate between a two-thread background
 * queue and the main queue. The info document is fetched off the main thread and parsed on the
 * main queue, which decides whether to download. The file is fetched and verified in the
 * background, then stored and announced on the main queue. Each hop captures a shared pointer to
 * the updater, so it lives until its completion runs. Every path ends in finish with one result
 * code.
 */
#include "knowledge/KnowledgeBaseUpdater.h"

#include <pugixml.hpp>

#include "foundation/PromoSettings.h"
#include "foundation/TrustedSettings.h"
#include "knowledge/KBXMLCommon.h"
#include "knowledge/KBXMLDocument.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseSignature.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "platform/Dispatch.h"
#include "platform/SecureDownloader.h"

using platform::SecureDownloader;

namespace {

// Network loads and decoding; two updates (automatic and the user's) may overlap.
// Lives for the process: its threads have used OpenSSL, and ending them while
// the process exits would run OpenSSL's per-thread clean-up at the same time
// as its clean-up at exit.
platform::DispatchQueue& backgroundQueue() {
    // The shared pointer is allocated with new and never deleted, so its destructor never runs at
    // exit.
    static auto* queue = new std::shared_ptr<platform::DispatchQueue>(
        platform::DispatchQueue::createConcurrent("com.quorvel.knowledgebase.update", 2));
    return **queue;
}

SecureDownloader::Options downloadOptions(uint64_t maximumBytes, long timeoutSeconds) {
    SecureDownloader::Options options;
    options.maximumBytes = maximumBytes;
    options.timeoutSeconds = timeoutSeconds;
    // Connections trust the authorities in the PEM resource named by the trusted setting. Its path
    // is resolved here, when the options are built on the calling thread.
    options.caFile = trustedSettingResourcePath(KnowledgeBaseUpdater::kCAFileSettingKey);
    return options;
}

std::optional<std::string> load(const std::string& url, const SecureDownloader::Options& options) {
    // An empty address fails without any network access. Any fetch error also gives nothing, so
    // the caller cannot tell the causes apart.
    if (url.empty()) return std::nullopt;
    auto result = SecureDownloader::fetch(url, options);
    if (!result.ok()) return std::nullopt;
    return std::move(result.value());
}

}  // namespace

std::shared_ptr<KnowledgeBaseUpdater> KnowledgeBaseUpdater::initWithListener(
    std::weak_ptr<KnowledgeBaseUpdaterListener> listener) {
    auto updater = std::make_shared<KnowledgeBaseUpdater>(Private{}, std::move(listener));
    // The check runs before the pointer is returned. This is why the updater is made with
    // make_shared: shared_from_this inside needs an owner to exist already.
    updater->checkForUpdates();
    return updater;
}

void KnowledgeBaseUpdater::checkForUpdates() {
    if (!isNeedUpdateKnowledgeBase()) return;
    forceUpdateWithCompletionSource(
        [](int64_t result) {
            // Only up-to-date or updated results record the check. After a failure the next
            // checkForUpdates tries again instead of waiting seven days.
            if (result == kResultUpToDate || result == kResultUpdated) notifyThatUpdateChecked();
        },
        kSourceAutomatic);
}

void KnowledgeBaseUpdater::forceUpdateByUserWithCompletion(Completion completion) {
    forceUpdateWithCompletionSource(std::move(completion), kSourceUser);
}

void KnowledgeBaseUpdater::forceUpdateWithCompletionSource(Completion completion, int64_t source) {
    auto self = shared_from_this();
    const std::string url = PromoSettings::shared().getAppsDataXMLWebURL();
    const auto options = downloadOptions(kMaximumInfoDocumentSize, 60);
    backgroundQueue().async([self, url, options, completion = std::move(completion), source]() mutable {
        auto data = load(url, options);
        platform::mainQueue().async([self, data = std::move(data), completion = std::move(completion), source]() mutable {
            self->parseKnowledgeBaseInfoDataWithCompletionSource(std::move(data), std::move(completion), source);
        });
    });
}

void KnowledgeBaseUpdater::parseKnowledgeBaseInfoDataWithCompletionSource(std::optional<std::string> data,
                                                                          Completion completion, int64_t source) {
    if (!data) return finish(completion, kResultFailed);
    pugi::xml_document document;
    if (!document.load_buffer(data->data(), data->size())) return finish(completion, kResultFailed);
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node versionNode = root.child("version");
    const pugi::xml_node urlNode = root.child("url");
    const pugi::xml_node signatureNode = root.child("signature");
    // Calling child on an empty root yields empty nodes, so testing root here, after the lookups,
    // still refuses a document with no element.
    if (!root || !versionNode || !urlNode) return finish(completion, kResultFailed);

    const int64_t version = KBXMLCommon::integerValue(versionNode.text().get());
    const std::string url = urlNode.text().get();
    // The address is checked before the versions are compared, so a bad address fails even when
    // nothing newer is offered.
    if (!SecureDownloader::isHTTPSURL(url)) return finish(completion, kResultFailed);
    // With version 49 in use, an announced 49 gives up-to-date and an announced 50 starts a
    // download. The version stored later comes from the signed file, not from this number.
    if (getKnowledgeBaseVersion() >= version) return finish(completion, kResultUpToDate);

    // A newer file is announced: without a signature it could not be trusted.
    auto signature = KnowledgeBaseSignature::decodeBase64(signatureNode.text().get());
    // An absent node gives empty text, which decodes to zero bytes and fails the 64-byte test as
    // well.
    if (!signatureNode || !signature || signature->size() != KnowledgeBaseSignature::kSignatureSize)
        return finish(completion, kResultFailed);
    downloadNewKnowledDataBaseFromUrlWithVersionWithCompletionSource(url, version, std::move(*signature),
                                                                     std::move(completion), source);
}

void KnowledgeBaseUpdater::downloadNewKnowledDataBaseFromUrlWithVersionWithCompletionSource(
    std::string url, int64_t version, std::string signature, Completion completion, int64_t source) {
    auto self = shared_from_this();
    const auto options = downloadOptions(kMaximumKnowledgeBaseSize, 300);
    backgroundQueue().async([self, url = std::move(url), options, version, signature = std::move(signature),
                             completion = std::move(completion), source]() mutable {
        auto data = load(url, options);
        // From here on the version is the one signed inside the file.
        if (data) {
            // Signature checking and decoding run here on the background queue. A file that fails
            // either is dropped, so the main-queue step sees no data and reports failure.
            const auto signedVersion = acceptableKnowledgeBaseVersion(*data, signature);
            if (signedVersion) version = *signedVersion;
            else data.reset();
        }
        platform::mainQueue().async([self, data = std::move(data), signature = std::move(signature), version,
                                     completion = std::move(completion), source]() mutable {
            self->updateKnowledgeBaseWithVersionWithCompletionSource(std::move(data), std::move(signature), version,
                                                                     std::move(completion), source);
        });
    });
}

void KnowledgeBaseUpdater::updateKnowledgeBaseWithVersionWithCompletionSource(std::optional<std::string> data,
                                                                              std::string signature, int64_t version,
                                                                              Completion completion, int64_t source) {
    if (!data || data->empty()) return finish(completion, kResultFailed);
    // An older (or the same) signed file, replayed under a newer announcement.
    if (version <= getKnowledgeBaseVersion()) return finish(completion, kResultFailed);
    if (!updateKnowledgeBaseWithVersion(*data, signature, version)) return finish(completion, kResultFailed);
    // The listener is held weakly. If it is gone, the update still counts as done and the
    // completion still gets result 2.
    if (auto listener = m_listener.lock()) listener->onKnowledgeBaseUpdated(source);
    finish(completion, kResultUpdated);
}

std::optional<int64_t> KnowledgeBaseUpdater::acceptableKnowledgeBaseVersion(std::string_view data,
                                                                            std::string_view signature) {
    if (!KnowledgeBaseSignature::verifyDataWithPublisherKey(data, signature)) return std::nullopt;
    auto document = KnowledgeBase::documentFromStoredData(data);
    if (!document) return std::nullopt;
    return document->version();
}

void KnowledgeBaseUpdater::finish(const Completion& completion, int64_t result) {
    // An empty completion is skipped, and the result then goes nowhere.
    if (completion) completion(result);
}
