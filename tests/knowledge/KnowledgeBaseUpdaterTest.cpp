/*
 * Tests the knowledge-base updater against a local HTTPS server whose certificate is placed in the
 * bundle's resources and named by the trusted settings. Each test publishes an info document,
 * listing a version, a file address and a base64 signature, plus a packed base. It then triggers a
 * check either automatically, by creating an updater or knowledge base while the last-check time
 * is due, or through a user request whose completion is awaited on the main queue. Assertions look
 * at the returned result, the server's request counts, the stored file and signature, the
 * defaults, listener calls and which domains a newly created base knows.
 */
#include "knowledge/KnowledgeBaseUpdater.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/AppNotification.h"
#include "foundation/PromoSettings.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseSignature.h"
#include "knowledge/KnowledgeBaseTestSupport.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LocalHTTPSServer.h"

using platform::PlistValue;
using platform::UserDefaults;

namespace {

// Server paths for the info document and the packed base; the info path is also the update address
// the trusted settings give.
constexpr const char* kInfoPath = "/promo/authv.xml";
constexpr const char* kFilePath = "/kb/auth.cer";
// Seconds in a day, used to build last-check times relative to now.
constexpr double kDay = 86400;

// Keeps each source value the updater reports, in order, so a test can check both whether and how
// an update was announced.
class RecordingListener : public KnowledgeBaseUpdaterListener {
public:
    void onKnowledgeBaseUpdated(int64_t source) override { sources.push_back(source); }
    std::vector<int64_t> sources;
};

// Each part is optional so tests can drop the version, url or signature element; values are
// inserted as given without escaping, so text such as " 48" reaches the updater exactly as
// written.
std::string infoDocument(std::optional<std::string> version, std::optional<std::string> url,
                         std::optional<std::string> signature) {
    std::string xml = "<?xml version=\"1.0\"?><authv>";
    if (version) xml += "<version>" + *version + "</version>";
    if (url) xml += "<url>" + *url + "</url>";
    if (signature) xml += "<signature>" + *signature + "</signature>";
    return xml + "</authv>";
}

// A base naming the domain, signed as the given version.
std::string baseNaming(const std::string& domain, std::optional<int64_t> version) {
    // The domain appears both as the d element and in its caches path, so each published base is
    // recognised by a domain the embedded base does not name.
    return knowledgeBaseXML("<domains><d v=\"" + domain + "\"><g v=\"caches\"><f>/Library/Caches/" + domain +
                                "</f></g></d></domains>",
                            version);
}

bool knows(const KnowledgeBase& base, const std::string& bundleId) {
    // True when the base has a group for the bundle identifier, which is how tests tell which base
    // was loaded.
    return base.groupByDomainIdentifier(DomainBundleIdentifier::initWithBundleId(bundleId)) != nullptr;
}

class KnowledgeBaseUpdaterTest : public KnowledgeBaseFixture {
protected:
    void SetUp() override {
        // The fixture's trusted settings hold only the key; they are rewritten here to add the
        // local server's authority and address, after the certificate file they name has been
        // written.
        KnowledgeBaseFixture::SetUp();
        root.write(std::string(kAppPath) + "/Contents/Resources/test-ca.pem", server.certificatePEM());
        writeTrustedSettings(trustedSettings());
    }

    // The test key, the local server and its authority, as the bundle's resources give them.
    platform::PlistDict trustedSettings() const {
        // The CA file is named relative to the bundle's resources, and the update address is the
        // local server's info path.
        return {{std::string(KnowledgeBaseSignature::kPublicKeySettingKey), publisher.publicKeyBase64()},
                {std::string(KnowledgeBaseUpdater::kCAFileSettingKey), "test-ca.pem"},
                {std::string(PromoSettings::kAppsDataXMLWebURLKey), server.url(kInfoPath)}};
    }

    // Publishes `packed` as the given version, signed as given.
    void publish(const std::string& version, const std::string& packed, std::optional<std::string> signature) {
        // The info document always names this server's file path, and the signature is passed
        // through as given, so callers can send none or a malformed one.
        server.setResponse(kFilePath, {200, packed, {}});
        server.setResponse(kInfoPath, {200, infoDocument(version, server.url(kFilePath), signature), {}});
    }
    void publishSigned(const std::string& version, const std::string& packed) {
        // Signs the exact bytes served and base64-encodes the result, the form the info document
        // carries.
        publish(version, packed, toBase64(publisher.sign(packed)));
    }

    int64_t runUserUpdate(KnowledgeBaseUpdater& updater) {
        // The completion writes into a local optional; the main queue runs until it is set or the
        // limit of 30 passes, and -1 stands for no completion at all.
        std::optional<int64_t> result;
        updater.forceUpdateByUserWithCompletion([&](int64_t r) { result = r; });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return result.has_value(); }, 30));
        return result.value_or(-1);
    }

    // Each updater reports to the test's shared listener.
    std::shared_ptr<KnowledgeBaseUpdater> makeUpdater() { return KnowledgeBaseUpdater::initWithListener(listener); }

    void expectNothingStored() {
        // Checks there is no stored file and no recorded version, and that a newly created base is
        // still the embedded one at version 49.
        EXPECT_FALSE(platform::fileExists(storedPath()));
        EXPECT_FALSE(UserDefaults::standard().objectForKey(kAuthVersionKey).has_value());
        auto base = KnowledgeBase::create();
        EXPECT_TRUE(knows(*base, kEmbeddedDomain));
        EXPECT_EQ(base->versionDescription(), "49 [embedded]");
    }

    LocalHTTPSServer server;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

}  // namespace

TEST_F(KnowledgeBaseUpdaterTest, AnAutomaticCheckIsDueOnceSevenDaysHavePassed) {
    // Each case stores a last-check value, or removes it, and asks whether an automatic check is
    // due; numbers are seconds since the reference date.
    struct Case {
        const char* what;
        std::optional<PlistValue> stored;  // relative to now, in seconds, for numbers
        bool due;
    };
    const double now = nowSinceReferenceDate();
    // Text is not read as a time and counts as never checked; seven days minus one second is not
    // due while exactly seven days is, so the boundary counts as due; an integer is read like a
    // double.
    const Case cases[] = {
        {"never checked", std::nullopt, true},
        {"stored as text", PlistValue(std::to_string(now)), true},
        {"six days ago", PlistValue(now - 6 * kDay), false},
        {"just under seven days ago", PlistValue(now - 7 * kDay + 1), false},
        {"exactly seven days ago", PlistValue(now - 7 * kDay), true},
        {"eight days ago, as an integer", PlistValue(int64_t(now - 8 * kDay)), true},
        {"a day in the future", PlistValue(now + kDay), false},
        {"seven days in the future", PlistValue(now + 7 * kDay), false},
    };
    for (const auto& c : cases) {
        if (c.stored)
            UserDefaults::standard().setObject(kAuthLastUpdateKey, *c.stored);
        else
            UserDefaults::standard().removeObject(kAuthLastUpdateKey);
        EXPECT_EQ(isNeedUpdateKnowledgeBase(), c.due) << c.what;
    }

    // A time in the future counts from that time.
    UserDefaults::standard().setObject(kAuthLastUpdateKey, now + kDay);
    // The stored time is a day ahead: eight days minus one second later it is not due, at eight
    // days it is, so the seven days run from the stored time, not from the moment of the check.
    clock->advance(platform::Seconds(8 * kDay - 1));
    EXPECT_FALSE(isNeedUpdateKnowledgeBase());
    clock->advance(platform::Seconds(1));
    EXPECT_TRUE(isNeedUpdateKnowledgeBase());
}

TEST_F(KnowledgeBaseUpdaterTest, TheDueAutomaticCheckAsksTheServerOnceAndRecordsTheTime) {
    // Exactly seven days ago is due, so creating the updater starts the check.
    UserDefaults::standard().setObject(kAuthLastUpdateKey, nowSinceReferenceDate() - 7 * kDay);
    publishSigned("49", packKnowledgeBase(baseNaming("com.example.same", 49)));
    auto updater = makeUpdater();
    // With a manual clock, now is fixed, so the wait ends only when the updater itself records the
    // check time.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return UserDefaults::standard().doubleForKey(kAuthLastUpdateKey) == nowSinceReferenceDate(); }, 30));
    // The info document is fetched once; the listener hears nothing because nothing was stored.
    EXPECT_EQ(server.requestCount(kInfoPath), 1);
    EXPECT_EQ(server.requestCount(kFilePath), 0);  // 49 is the version in use
    EXPECT_TRUE(listener->sources.empty());

    // Now recorded: the next launch does not ask.
    EXPECT_FALSE(isNeedUpdateKnowledgeBase());
}

TEST_F(KnowledgeBaseUpdaterTest, NoAutomaticCheckRunsBeforeSevenDaysNorForATimeInTheFuture) {
    // The file is published as a newer 50, so any automatic check that ran would fetch it.
    publishSigned("50", packKnowledgeBase(baseNaming("com.example.downloaded", 50)));
    std::vector<std::shared_ptr<KnowledgeBaseUpdater>> launches;
    // Six days ago and a day ahead are both not due, so neither launch asks the server.
    for (double stored : {nowSinceReferenceDate() - 6 * kDay, nowSinceReferenceDate() + kDay}) {
        UserDefaults::standard().setObject(kAuthLastUpdateKey, stored);
        launches.push_back(makeUpdater());
    }
    // The user's request goes out after any request those launches made.
    server.setResponse(kInfoPath, {200, infoDocument("49", server.url(kFilePath), std::nullopt), {}});
    // With 49 announced and no signature, the user request finds nothing newer; one info request
    // in all shows neither launch asked, and the future time stays as stored.
    EXPECT_EQ(runUserUpdate(*launches.back()), KnowledgeBaseUpdater::kResultUpToDate);
    EXPECT_EQ(server.requestCount(kInfoPath), 1);
    EXPECT_EQ(server.requestCount(kFilePath), 0);
    EXPECT_EQ(UserDefaults::standard().doubleForKey(kAuthLastUpdateKey), nowSinceReferenceDate() + kDay);
    EXPECT_FALSE(platform::fileExists(storedPath()));
}

TEST_F(KnowledgeBaseUpdaterTest, ANewerSignedFileIsStoredAndLoadedAtTheNextLaunch) {
    const std::string packed = packKnowledgeBase(baseNaming("com.example.downloaded", 50));
    // The raw signature is kept to compare with the stored .sig file, while the info document gets
    // its base64 form.
    const std::string signature = publisher.sign(packed);
    publish("50", packed, toBase64(signature));

    auto base = KnowledgeBase::create();
    // A user update through the base's own updater stores version 50, the file, its raw signature
    // and the stored path in the defaults.
    EXPECT_EQ(runUserUpdate(base->updater()), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_EQ(getKnowledgeBaseVersion(), 50);
    EXPECT_EQ(*platform::readFile(storedPath()), packed);
    EXPECT_EQ(*platform::readFile(storedSignaturePath()), signature);
    EXPECT_EQ(UserDefaults::standard().stringForKey(kAuthPathKey), storedPath());
    // The user asked: no time recorded, no notice of a silent update.
    EXPECT_EQ(UserDefaults::standard().doubleForKey(kAuthLastUpdateKey), nowSinceReferenceDate());
    // The base in use changes only when it is next prepared.
    EXPECT_TRUE(knows(*base, kEmbeddedDomain));

    // A newly created base loads the stored download in place of the embedded base and reports it
    // as downloaded version 50.
    auto nextLaunch = KnowledgeBase::create();
    EXPECT_TRUE(knows(*nextLaunch, "com.example.downloaded"));
    EXPECT_FALSE(knows(*nextLaunch, kEmbeddedDomain));
    EXPECT_EQ(nextLaunch->versionDescription(), "50 [downloaded]");

    // Published again: up to date now.
    EXPECT_EQ(runUserUpdate(nextLaunch->updater()), KnowledgeBaseUpdater::kResultUpToDate);
}

TEST_F(KnowledgeBaseUpdaterTest, AnAutomaticUpdateIsAnnouncedAndUsedFromTheNextPreparation) {
    // Thirty days ago is due, so KnowledgeBase::create starts the automatic check.
    UserDefaults::standard().setObject(kAuthLastUpdateKey, nowSinceReferenceDate() - 30 * kDay);
    publishSigned("52", packKnowledgeBase(baseNaming("com.example.downloaded", 52)));
    int notices = 0;
    // The token keeps the observer registered for the test, and notices counts each announcement
    // of the update.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kKnowledgeBaseUpdatedNotificationName), [&](const platform::Notification&) { ++notices; });

    auto base = KnowledgeBase::create();  // starts the due check
    // A snapshot taken before the update stays bound to the embedded data.
    auto held = base->currentSnapshot();
    // The wait ends at the first notice, and by then the check time is recorded as now.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return notices == 1; }, 30));
    EXPECT_EQ(UserDefaults::standard().doubleForKey(kAuthLastUpdateKey), nowSinceReferenceDate());

    EXPECT_TRUE(knows(*base, kEmbeddedDomain));
    // Until prepareForUse the base keeps answering from the embedded data; preparing switches it
    // to the stored download.
    base->prepareForUse();
    EXPECT_TRUE(knows(*base, "com.example.downloaded"));
    EXPECT_EQ(base->versionDescription(), "52 [downloaded]");
    // A run that held the earlier snapshot keeps reading it.
    EXPECT_NE(held->groupByDomainIdentifier(DomainBundleIdentifier::initWithBundleId(kEmbeddedDomain)), nullptr);
    EXPECT_EQ(held->groupByDomainIdentifier(DomainBundleIdentifier::initWithBundleId("com.example.downloaded")), nullptr);
}

TEST_F(KnowledgeBaseUpdaterTest, FilesWithoutAValidSignatureOrThatDoNotLoadAreRefused) {
    const std::string packed = packKnowledgeBase(baseNaming("com.example.downloaded", 50));
    TestSigningKey stranger;
    const std::string garbage = "not a packed knowledge base";
    // A valid document whose root element is not base, so it unpacks but is no knowledge base.
    const std::string notBase = packKnowledgeBase("<other/>");
    const std::string unversioned = packKnowledgeBase(baseNaming("com.example.downloaded", std::nullopt));
    struct Case {
        const char* what;
        std::string file;
        std::optional<std::string> signature;
    };
    // Each case breaks one step: no signature, a wrong key, other bytes, a non-base64 prefix, 63
    // of 64 bytes, bytes that do not unpack, a root that is not base, or a base with no version;
    // each must fail, call no listener and store nothing.
    const Case cases[] = {
        {"unsigned", packed, std::nullopt},
        {"signed by another key", packed, toBase64(stranger.sign(packed))},
        {"a signature of other bytes", packed, toBase64(publisher.sign(packed + "x"))},
        {"a signature that is not base64", packed, "!!" + toBase64(publisher.sign(packed))},
        {"a truncated signature", packed, toBase64(publisher.sign(packed).substr(0, 63))},
        {"signed bytes that do not unpack", garbage, toBase64(publisher.sign(garbage))},
        {"a signed document that is no knowledge base", notBase, toBase64(publisher.sign(notBase))},
        {"a signed base that names no version", unversioned, toBase64(publisher.sign(unversioned))},
    };
    // One updater serves every case, so each case also shows that the refusals before it left
    // nothing that changes its outcome.
    auto updater = makeUpdater();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        publish("50", c.file, c.signature);
        EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultFailed);
        EXPECT_TRUE(listener->sources.empty());
        expectNothingStored();
    }
}

TEST_F(KnowledgeBaseUpdaterTest, InfoDocumentsThatAnnounceNoUsableNewerVersionDownloadNothing) {
    const std::string packed = packKnowledgeBase(baseNaming("com.example.downloaded", 50));
    const std::string signature = toBase64(publisher.sign(packed));
    const std::string fileURL = server.url(kFilePath);
    server.setResponse(kFilePath, {200, packed, {}});
    struct Case {
        const char* what;
        LocalHTTPSServer::Response info;
        int64_t result;
    };
    // Cases with result 1 parse to no newer version, matching the up-to-date answer that version
    // 49 gets in another test; cases with 0 yield no usable version, address or document.
    const Case cases[] = {
        {"a version that is not a number", {200, infoDocument("abc", fileURL, signature), {}}, 1},
        {"the version in use", {200, infoDocument("49", fileURL, signature), {}}, 1},
        {"an older version", {200, infoDocument(" 48", fileURL, signature), {}}, 1},
        {"no version", {200, infoDocument(std::nullopt, fileURL, signature), {}}, 0},
        {"no url", {200, infoDocument("50", std::nullopt, signature), {}}, 0},
        {"a url that is no address", {200, infoDocument("50", "not an address", signature), {}}, 0},
        {"a plain http url", {200, infoDocument("50", "http://127.0.0.1:1/kb/auth.cer", signature), {}}, 0},
        {"no XML", {200, "version 50", {}}, 0},
        {"no info document", {404, "gone", {}}, 0},
        {"an info document over the size cap", {200, infoDocument("50", fileURL, signature) +
                                                         std::string(KnowledgeBaseUpdater::kMaximumInfoDocumentSize, ' '),
                                                 {}},
         0},
    };
    auto updater = makeUpdater();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.setResponse(kInfoPath, c.info);
        EXPECT_EQ(runUserUpdate(*updater), c.result);
        // No case may request the file, whatever its result.
        EXPECT_EQ(server.requestCount(kFilePath), 0);
        EXPECT_FALSE(platform::fileExists(storedPath()));
    }
}

TEST_F(KnowledgeBaseUpdaterTest, RedirectsAreFollowedOnlyToHttpsAddresses) {
    const std::string packed = packKnowledgeBase(baseNaming("com.example.downloaded", 50));
    const std::string info = infoDocument("50", server.url(kFilePath), toBase64(publisher.sign(packed)));
    server.setResponse(kFilePath, {200, packed, {}});
    server.setResponse("/moved/authv.xml", {200, info, {}});
    auto updater = makeUpdater();

    // A redirect to a plain http address on the same server fails without the moved path being
    // requested.
    server.setResponse(kInfoPath, {302, "", "http://127.0.0.1:" + std::to_string(server.port()) + "/moved/authv.xml"});
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultFailed);
    EXPECT_EQ(server.requestCount("/moved/authv.xml"), 0);

    // The same redirect to the https address is followed, the file is stored, and the listener
    // gets exactly one call marked as coming from the user.
    server.setResponse(kInfoPath, {302, "", server.url("/moved/authv.xml")});
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_EQ(listener->sources, std::vector<int64_t>{KnowledgeBaseUpdater::kSourceUser});
}

TEST_F(KnowledgeBaseUpdaterTest, AFailedDownloadLeavesTheStoredBaseAsItWasAndCanBeRetried) {
    const std::string first = packKnowledgeBase(baseNaming("com.example.first", 50));
    publishSigned("50", first);
    auto updater = makeUpdater();
    // The first update stores version 50 so the failing second one has a stored base to leave as
    // it was.
    ASSERT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultUpdated);

    const std::string second = packKnowledgeBase(baseNaming("com.example.second", 51));
    publishSigned("51", second);
    // The info now announces a validly signed 51, but the file path answers 404.
    server.setResponse(kFilePath, {404, "gone", {}});
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultFailed);
    // The stored file, the recorded version and what a new base loads all stay those of the first
    // download.
    EXPECT_EQ(*platform::readFile(storedPath()), first);
    EXPECT_EQ(getKnowledgeBaseVersion(), 50);
    EXPECT_TRUE(knows(*KnowledgeBase::create(), "com.example.first"));

    // Restoring the file response lets the same updater retry and get 51.
    server.setResponse(kFilePath, {200, second, {}});
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_EQ(getKnowledgeBaseVersion(), 51);
    EXPECT_TRUE(knows(*KnowledgeBase::create(), "com.example.second"));
}

TEST_F(KnowledgeBaseUpdaterTest, APathFromTheUserDefaultsIsNeitherLoadedNorDeleted) {
    // A signed knowledge base elsewhere, named by the defaults.
    const std::string elsewhere = "/Users/tester/Documents/auth.cer";
    // The file and its raw signature are valid, version 50 is recorded and kAuthPathKey names
    // them, yet a new base does not load them: only the data folder's file is loaded.
    const std::string packed = packKnowledgeBase(baseNaming("com.example.elsewhere", 50));
    root.write(elsewhere, packed);
    root.write(elsewhere + ".sig", publisher.sign(packed));
    UserDefaults::standard().setObject(kAuthPathKey, elsewhere);
    UserDefaults::standard().setObject(kAuthVersionKey, int64_t(50));
    EXPECT_FALSE(knows(*KnowledgeBase::create(), "com.example.elsewhere"));

    publishSigned("51", packKnowledgeBase(baseNaming("com.example.downloaded", 51)));
    // After the update the file elsewhere still exists, and kAuthPathKey now names the data
    // folder's file.
    EXPECT_EQ(runUserUpdate(*makeUpdater()), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_TRUE(platform::fileExists(elsewhere));
    EXPECT_EQ(UserDefaults::standard().stringForKey(kAuthPathKey), storedPath());
}

TEST_F(KnowledgeBaseUpdaterTest, StoredFilesThatAreLinksAreReplacedNotWrittenThrough) {
    // Links where the stored file and its signature go must not lead the
    // download into the user's own files.
    const std::string thesis = "/Users/tester/Documents/thesis.txt";
    const std::string notes = "/Users/tester/Documents/notes.txt";
    // Two user files with known contents, reached through links placed where the update writes the
    // file and its signature.
    root.write(thesis, "chapter one");
    root.write(notes, "remember");
    root.symlink(storedPath(), thesis);
    root.symlink(storedSignaturePath(), notes);

    const std::string packed = packKnowledgeBase(baseNaming("com.example.downloaded", 50));
    publishSigned("50", packed);
    // After the update the user files keep their contents, the links are gone, and the stored path
    // is a regular file holding the downloaded bytes.
    ASSERT_EQ(runUserUpdate(*makeUpdater()), KnowledgeBaseUpdater::kResultUpdated);

    EXPECT_EQ(*platform::readFile(thesis), "chapter one");
    EXPECT_EQ(*platform::readFile(notes), "remember");
    EXPECT_FALSE(platform::isSymbolicLink(storedPath()));
    EXPECT_FALSE(platform::isSymbolicLink(storedSignaturePath()));
    EXPECT_EQ(*platform::readFile(storedPath()), packed);
    EXPECT_TRUE(knows(*KnowledgeBase::create(), "com.example.downloaded"));
}

TEST_F(KnowledgeBaseUpdaterTest, TheRecordedVersionIsTheSignedOneSoAReplayedOldFileStopsNothing) {
    const std::string v51 = packKnowledgeBase(baseNaming("com.example.fiftyone", 51));
    const std::string v50 = packKnowledgeBase(baseNaming("com.example.old", 50));
    auto updater = makeUpdater();

    // Announced as 50, signed as 51: the signed version counts.
    publishSigned("50", v51);
    ASSERT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_EQ(getKnowledgeBaseVersion(), 51);

    // An older signed file announced with the largest version is refused and recorded as nothing.
    publishSigned("2147483647", v50);
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultFailed);
    EXPECT_EQ(getKnowledgeBaseVersion(), 51);
    EXPECT_EQ(*platform::readFile(storedPath()), v51);

    // So a real newer file still arrives.
    const std::string v52 = packKnowledgeBase(baseNaming("com.example.fiftytwo", 52));
    // Because the refused announcement recorded nothing, 52 is still newer than the recorded 51
    // and is taken.
    publishSigned("52", v52);
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_EQ(getKnowledgeBaseVersion(), 52);
    EXPECT_TRUE(knows(*KnowledgeBase::create(), "com.example.fiftytwo"));
}

TEST_F(KnowledgeBaseUpdaterTest, TheUpdateAddressAndAuthoritiesComeFromTheBundleNotThePreferences) {
    publishSigned("50", packKnowledgeBase(baseNaming("com.example.downloaded", 50)));
    auto updater = makeUpdater();

    // The authorities file named only in the preferences: the local server is not trusted.
    platform::PlistDict settings = trustedSettings();
    // Dropping the CA entry from the bundle and naming a CA only in the preferences leaves the
    // local server untrusted, so the check fails before any info request is counted.
    settings.erase(std::string(KnowledgeBaseUpdater::kCAFileSettingKey));
    writeTrustedSettings(settings);
    root.write("/Users/tester/ca.pem", server.certificatePEM());
    UserDefaults::standard().setObject(KnowledgeBaseUpdater::kCAFileSettingKey, "/Users/tester/ca.pem");
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultFailed);
    EXPECT_EQ(server.requestCount(kInfoPath), 0);

    // An address in the preferences does not replace the bundle's.
    writeTrustedSettings(trustedSettings());
    // An address in the preferences is ignored: the setting still resolves to the bundle's
    // address, and nothing requests the elsewhere path.
    UserDefaults::standard().setObject(PromoSettings::kAppsDataXMLWebURLKey, server.url("/elsewhere/authv.xml"));
    EXPECT_EQ(PromoSettings::shared().getAppsDataXMLWebURL(), server.url(kInfoPath));
    EXPECT_EQ(runUserUpdate(*updater), KnowledgeBaseUpdater::kResultUpdated);
    EXPECT_EQ(server.requestCount("/elsewhere/authv.xml"), 0);

    // Without a bundle setting the built-in address counts.
    writeTrustedSettings({});
    // With empty trusted settings the address falls back to the built-in default.
    EXPECT_EQ(PromoSettings::shared().getAppsDataXMLWebURL(), PromoSettings::kDefaultAppsDataXMLWebURL);
}
