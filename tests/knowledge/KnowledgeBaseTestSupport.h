#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

typedef struct evp_pkey_st EVP_PKEY;

// An Ed25519 key pair made for one test, standing in for the publisher's.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string sign(std::string_view data) const;  // 64 raw bytes
    std::string publicKeyBase64() const;

private:
    EVP_PKEY* m_key = nullptr;
};

std::string toBase64(std::string_view bytes);

// A knowledge-base document with the given sections inside `base`, which
// carries the signed version when one is given.
std::string knowledgeBaseXML(std::string_view sections, std::optional<int64_t> version = std::nullopt);
// The document packed as "auth.cer" is stored.
std::string packKnowledgeBase(std::string_view xml);

// A fresh virtual root with the program's bundle (identifier
// "com.quorvel.Brisqo-Pro") as the main bundle, its embedded knowledge base
// made from `embeddedXML`, fresh user defaults and settings, a manual clock,
// and a test key pair installed as the publisher's key in the bundle's
// trusted settings. The last automatic
// update check is recorded as just made, so that making a knowledge base
// starts no network check unless a test asks for one.
class KnowledgeBaseFixture : public ::testing::Test {
protected:
    static constexpr const char* kAppPath = "/Applications/Brisqo Pro.app";
    static constexpr const char* kDataFolder = "/Users/tester/Library/Application Support/com.quorvel.Brisqo-Pro";
    // The embedded test base names this domain; downloaded test bases name others.
    static constexpr const char* kEmbeddedDomain = "com.example.embedded";

    void SetUp() override;
    void TearDown() override;

    void writeEmbeddedKnowledgeBase(std::string_view xml) const;
    // Replaces the program bundle's trusted settings (publisher key, update
    // address, authorities file); SetUp writes the test key alone.
    void writeTrustedSettings(const platform::PlistDict& settings) const;
    // Seconds since 2001-01-01 of the manual clock's time.
    double nowSinceReferenceDate() const;
    std::string storedPath() const { return std::string(kDataFolder) + "/auth.cer"; }
    std::string storedSignaturePath() const { return storedPath() + ".sig"; }
    // Stores a file and its signature in the data folder as an update would.
    void storeDownloaded(std::string_view packed, std::string_view signature) const;

    TempRoot root;
    std::shared_ptr<platform::ManualClock> clock;
    TestSigningKey publisher;
};
