#pragma once

#include <gtest/gtest.h>

#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"
#include "support/TempRoot.h"

// A test on a fresh user defaults in its own root, with nothing of the
// settings read yet.
class FreshSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    static void forget() {
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    // Another process (or a later launch) reading the stored file.
    static platform::UserDefaults stored() { return platform::UserDefaults(platform::UserDefaults::standard().domain()); }

    TempRoot m_root;
};
