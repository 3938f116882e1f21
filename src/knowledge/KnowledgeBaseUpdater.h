#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Told on the main queue after a newer knowledge base was stored.
class KnowledgeBaseUpdaterListener {
public:
    virtual ~KnowledgeBaseUpdaterListener() = default;
    // source: kSourceUser or kSourceAutomatic.
    virtual void onKnowledgeBaseUpdated(int64_t source) = 0;
};

// Checks the published knowledge-base version against the one in use and
// downloads a newer file into the data folder: automatically once seven days
// have passed since the last successful automatic check, and whenever the
// user asks.
//
// The info document (an XML document whose root, of any name, has the
// children `version`, `url` and `signature`, the first of each counting) is
// read from PromoSettings' address. Nothing in it is signed, so its version
// only decides whether to download. The file at `url` is accepted only when
// `signature`, base64 of a detached Ed25519 signature of the file, verifies
// with the publisher's key, the file then decodes and parses as a knowledge
// base, and its `base` element carries a `version` attribute newer than the
// version in use: the version recorded is that signed one, so an old signed
// file announced with a huge version cannot stop every later update. Only
// after the file and its signature are written and checked are its version
// and path recorded and result 2 given. Every address,
// redirects included, must be https; transfers are bounded in time and size.
//
// Network loads run on a background queue; parsing the info document,
// storing, telling the listener and calling the completion on the main queue.
class KnowledgeBaseUpdater : public std::enable_shared_from_this<KnowledgeBaseUpdater> {
public:
    using Completion = std::function<void(int64_t result)>;

    // Results handed to every completion.
    static constexpr int64_t kResultFailed = 0;
    static constexpr int64_t kResultUpToDate = 1;
    static constexpr int64_t kResultUpdated = 2;
    // Sources handed to the listener.
    static constexpr int64_t kSourceUser = 0;
    static constexpr int64_t kSourceAutomatic = 1;

    static constexpr uint64_t kMaximumInfoDocumentSize = 64 * 1024;
    static constexpr uint64_t kMaximumKnowledgeBaseSize = 32 * 1024 * 1024;
    // Trusted setting (foundation/TrustedSettings.h; text, the name of a PEM
    // file among the bundle's resources): the authorities trusted for the
    // update's connections in place of the system's.
    static constexpr std::string_view kCAFileSettingKey = "KnowledgeBase:CAFile";

    // The version of the knowledge base that ships inside the application.
    static int64_t EmbededKnowledgeBaseVersion() { return 49; }

    // Keeps the listener weakly and runs checkForUpdates at once.
    static std::shared_ptr<KnowledgeBaseUpdater> initWithListener(std::weak_ptr<KnowledgeBaseUpdaterListener> listener);

    // When an automatic check is due, starts an update with source 1 whose
    // results 1 and 2 record the check.
    void checkForUpdates();
    // An update with source 0, whatever the time; the time of the last check stays.
    void forceUpdateByUserWithCompletion(Completion completion);

    // The steps of an update.
    void forceUpdateWithCompletionSource(Completion completion, int64_t source);
    void parseKnowledgeBaseInfoDataWithCompletionSource(std::optional<std::string> data, Completion completion,
                                                        int64_t source);
    void downloadNewKnowledDataBaseFromUrlWithVersionWithCompletionSource(std::string url, int64_t version,
                                                                          std::string signature, Completion completion,
                                                                          int64_t source);
    void updateKnowledgeBaseWithVersionWithCompletionSource(std::optional<std::string> data, std::string signature,
                                                            int64_t version, Completion completion, int64_t source);

    // The signed version of bytes that are a knowledge base this program can
    // load: the signature verifies with the publisher's key, the bytes decode
    // and parse and name their version; nothing otherwise. Runs off the main
    // queue (decoding is slow).
    static std::optional<int64_t> acceptableKnowledgeBaseVersion(std::string_view data, std::string_view signature);

    KnowledgeBaseUpdater(const KnowledgeBaseUpdater&) = delete;
    KnowledgeBaseUpdater& operator=(const KnowledgeBaseUpdater&) = delete;

private:
    struct Private {};

public:
    KnowledgeBaseUpdater(Private, std::weak_ptr<KnowledgeBaseUpdaterListener> listener)
        : m_listener(std::move(listener)) {}

private:
    void finish(const Completion& completion, int64_t result);

    std::weak_ptr<KnowledgeBaseUpdaterListener> m_listener;
};
