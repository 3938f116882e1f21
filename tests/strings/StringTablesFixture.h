#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

// A main bundle that carries no strings files, so every table answers its
// English default until a test adds a translation, and an environment that
// names no language or locale until a test sets one.
class StringTablesFixture : public ::testing::Test {
protected:
    static constexpr const char* kBundle = "/Applications/Brisqo Pro.app";

    void SetUp() override {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(name);
            if (value) m_savedEnvironment[name] = value;
            ::unsetenv(name);
        }
        root.mkdir(std::string(kBundle) + "/Contents/Resources");
        root.write(std::string(kBundle) + "/Contents/Info.plist",
                   platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.example.brisqo"}}));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kBundle));
    }

    void TearDown() override {
        platform::Bundle::setMainBundleForTesting(nullptr);
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"}) ::unsetenv(name);
        for (const auto& [name, value] : m_savedEnvironment) ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Writes <language>.lproj/<table>.strings into the bundle.
    void translate(const std::string& language, const std::string& table, const platform::PlistDict& entries) {
        writeStrings(language, table, platform::toBinaryPropertyList(entries));
    }
    void writeStrings(const std::string& language, const std::string& table, const std::string& bytes) {
        root.write(std::string(kBundle) + "/Contents/Resources/" + language + ".lproj/" + table + ".strings", bytes);
    }

    TempRoot root;

private:
    std::map<std::string, std::string> m_savedEnvironment;
};
