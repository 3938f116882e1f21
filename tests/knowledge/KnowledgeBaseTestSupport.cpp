/*
 * Builds the test environment for knowledge-base tests: an Ed25519 key that signs data and exports
 * its public key as base64, helpers that wrap sections in a knowledge-base XML document and pack
 * it with DataCompressor, and a fixture that lays out a program bundle in a TempRoot. SetUp
 * installs a manual clock, writes the bundle's Info.plist and packed embedded base, and points the
 * main bundle at it. It then resets the shared singletons, writes trusted settings holding the
 * test public key and records the last update check as now. TearDown drains the main queue first,
 * then resets the same shared state and removes the clock last.
 */
#include "knowledge/KnowledgeBaseTestSupport.h"

#include <openssl/evp.h>

#include "DataCompressor.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SystemSkipList.h"
#include "foundation/TrustedSettings.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseSignature.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"

// Each construction generates a fresh key pair, so two instances sign with different keys, as the
// signed-by-another-key case relies on; m_key is owned here and freed in the destructor.
TestSigningKey::TestSigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &m_key);
    EVP_PKEY_CTX_free(context);
}

TestSigningKey::~TestSigningKey() { EVP_PKEY_free(m_key); }

std::string TestSigningKey::sign(std::string_view data) const {
    // Ed25519 signatures are 64 bytes, so the buffer is sized up front; Ed25519 signs in one pass
    // with no separate digest, hence the null digest in EVP_DigestSignInit and the single
    // EVP_DigestSign call.
    std::string signature(64, '\0');
    size_t length = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    return signature;
}

std::string TestSigningKey::publicKeyBase64() const {
    // A raw Ed25519 public key is 32 bytes; it is base64-encoded so it can sit as a string in the
    // trusted settings plist.
    std::string raw(32, '\0');
    size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &length);
    return toBase64(raw);
}

std::string toBase64(std::string_view bytes) {
    // Base64 yields 4 characters per 3 input bytes, rounded up, and EVP_EncodeBlock also writes a
    // terminating NUL, hence the extra byte; e.g. 64 signature bytes give 4*22+1 = 89 bytes, cut
    // back to the 88 characters it reports.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(length));
    return out;
}

std::string knowledgeBaseXML(std::string_view sections, std::optional<int64_t> version) {
    // With no version the root element gets no version attribute, which lets tests build a signed
    // base that names no version.
    const std::string open = version ? "<base version=\"" + std::to_string(*version) + "\">" : "<base>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + open + std::string(sections) + "</base>\n";
}

std::string packKnowledgeBase(std::string_view xml) {
    // A compression failure fails the current test through EXPECT_TRUE but still returns an empty
    // string so the caller can carry on.
    auto packed = DataCompressor::compressData(xml);
    EXPECT_TRUE(packed.has_value());
    return packed.value_or("");
}

void KnowledgeBaseFixture::SetUp() {
    // The manual clock is installed before anything reads the time, so nowSinceReferenceDate and
    // the recorded update time agree exactly until a test advances it.
    clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    root.write(std::string(kAppPath) + "/Contents/Info.plist",
               platform::toXmlPropertyList(platform::PlistDict{
                   {"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"},
                   {"CFBundleName", "Brisqo Pro"},
                   {"CFBundleShortVersionString", "1.0"},
                   {"CFBundleVersion", "7"},
               }));
    // The embedded base names only kEmbeddedDomain, so tests can tell the embedded base from
    // downloaded ones by which domain a base knows.
    writeEmbeddedKnowledgeBase(knowledgeBaseXML(std::string("<domains><d v=\"") + kEmbeddedDomain +
                                                "\"><g v=\"caches\"><f>/Library/Caches/embedded</f></g></d></domains>"));
    // The main bundle is switched only after its files exist; the resets that follow drop cached
    // singletons so they are rebuilt from this bundle and fresh defaults.
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kAppPath));
    platform::UserDefaults::resetStandardForTesting();
    UserDefaultsSettings::resetForTesting();
    PathsGenerator::resetForTesting();
    SystemSkipList::resetSharedForTesting();
    KnowledgeBase::resetSharedInstanceForTesting();
    auto& defaults = platform::UserDefaults::standard();
    // Trusted settings are written after the resets, with the test public key as the only entry;
    // subclasses may overwrite this file with more settings.
    writeTrustedSettings({{std::string(KnowledgeBaseSignature::kPublicKeySettingKey), publisher.publicKeyBase64()}});
    // Recording the last check as now makes the automatic check not due, so creating a knowledge
    // base sends no request unless a test moves this value back.
    defaults.setObject(kAuthLastUpdateKey, nowSinceReferenceDate());
}

void KnowledgeBaseFixture::TearDown() {
    // Let work the test started end before the root goes away.
    platform::drainMainQueue();
    KnowledgeBase::resetSharedInstanceForTesting();
    SystemSkipList::resetSharedForTesting();
    UserDefaultsSettings::resetForTesting();
    platform::Bundle::setMainBundleForTesting(nullptr);
    platform::UserDefaults::resetStandardForTesting();
    PathsGenerator::resetForTesting();
    platform::setClock(nullptr);
}

void KnowledgeBaseFixture::writeTrustedSettings(const platform::PlistDict& settings) const {
    root.write(std::string(kAppPath) + "/Contents/Resources/" + std::string(kTrustedSettingsResourceName) + ".plist",
               platform::toXmlPropertyList(settings));
}

void KnowledgeBaseFixture::writeEmbeddedKnowledgeBase(std::string_view xml) const {
    root.write(std::string(kAppPath) + "/Contents/Resources/auth.cer", packKnowledgeBase(xml));
}

double KnowledgeBaseFixture::nowSinceReferenceDate() const {
    // Converts the clock's Unix seconds to the reference-date epoch that kAuthLastUpdateKey values
    // use, by subtracting the fixed offset between the two epochs.
    return platform::toUnixSeconds(clock->now()) - 978307200;
}

void KnowledgeBaseFixture::storeDownloaded(std::string_view packed, std::string_view signature) const {
    // The packed file and its raw signature bytes go to the data-folder paths an update writes;
    // the signature here is raw, unlike the base64 form an info document carries.
    root.write(storedPath(), packed);
    root.write(storedSignaturePath(), signature);
}
