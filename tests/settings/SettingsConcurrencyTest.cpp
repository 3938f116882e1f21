/*
 * Stresses the settings singleton from several threads, mainly for the ThreadSanitizer build. The
 * first test has three reader threads poll accessors while the main thread alternates saves, and
 * counts any read that matches neither written value. The second test resets the singleton each
 * round and has four threads make their first reads at the same moment through `together`. It
 * checks that every thread sees the stored values and receives the same shared holder objects.
 * FreshSettingsTest supplies an empty store for each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"
#include "settings/FreshSettingsTest.h"

// The scan and removal queues read settings while the main thread saves them.
// These tests are meant for the ThreadSanitizer build as much as for their checks.

namespace {

class SettingsConcurrencyTest : public FreshSettingsTest {};

// Runs `body` on `count` threads that all start together.
void together(int count, const std::function<void(int)>& body) {
    // Each thread adds itself here and then spins until all `count` have arrived, so the `body`
    // calls start as close together as the scheduler allows.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < count) std::this_thread::yield();
            body(i);
        });
    // Joining before returning is required, because every thread captures `ready`, `count` and
    // `body` by reference.
    for (auto& t : threads) t.join();
}

}  // namespace

TEST_F(SettingsConcurrencyTest, ReadsDuringSavesSeeTheOldOrTheNewValueWhole) {
    auto& settings = UserDefaultsSettings::GetInstance();
    const platform::PlistArray shortList{"bi:a"};
    const platform::PlistArray longList{"bi:b", "bi:c", "bi:d", "bi:e"};
    // The starting values equal the even-round values, so a reader that runs before the first save
    // still sees a legal pair.
    settings.setSkipLeftoversData(shortList);
    settings.setLargeAndOldMinSize(1);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            // The do-while makes every reader finish at least one full pass, even when the writer
            // is done before the reader starts.
            do {
                const uint64_t size = settings.largeAndOldMinSize();
                // Only 1 and UINT32_MAX are ever written, so any other size means a read saw a
                // partly written value.
                if (size != 1 && size != UINT32_MAX) ++torn;
                const auto list = settings.skipLeftoversData();
                if (list != shortList && list != longList) ++torn;
                (void)settings.unsafeUninstallMode();
                (void)settings.removeFilesPermanently();
                (void)settings.fileRemoveMode();
            } while (!done.load());
        });
    // The rounds alternate between the two value sets. Round 15 is odd and comes last, so the
    // final values checked below are UINT32_MAX and the long list.
    for (int round = 0; round < 16; ++round) {
        const bool odd = round % 2;
        settings.setLargeAndOldMinSize(odd ? UINT32_MAX : 1);
        settings.setSkipLeftoversData(odd ? longList : shortList);
        settings.setUnsafeUninstallMode(odd);
        settings.setRemoveFilesPermanently(!odd);
    }
    // This is set only after every save, so each reader leaves after its current pass.
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(settings.largeAndOldMinSize(), UINT32_MAX);
    EXPECT_EQ(settings.skipLeftoversData(), longList);
}

// Threads that ask for a setting for the first time together all get the one
// holder or item, loaded once, with the stored value.
TEST_F(SettingsConcurrencyTest, FirstReadsByManyThreadsAtOnceLoadOneValue) {
    auto& defaults = platform::UserDefaults::standard();
    // These values are stored before the reset below, so every new instance finds them on its
    // first read.
    defaults.setObject("Remove:RemoveMode", int64_t(0));
    defaults.setObject("KEY_unsafeUninstallMode", true);
    defaults.setObject("View:BouncingArrowSettings", int64_t(8));
    for (int round = 0; round < 20; ++round) {
        // A reset in every round makes the reads inside `together` the first reads of a new
        // instance. That is the race under test.
        UserDefaultsSettings::resetForTesting();
        auto& settings = UserDefaultsSettings::GetInstance();
        constexpr int kThreads = 4;
        // Each thread writes only its own slot, so the vectors need no lock.
        std::vector<std::shared_ptr<PreferenceItem<int64_t>>> items(kThreads);
        std::vector<std::shared_ptr<BoolObjCPreferenceItem>> wrappers(kThreads);
        std::atomic<int> wrong{0};
        together(kThreads, [&](int i) {
            if (settings.fileRemoveMode() != RemoveMode::finder) ++wrong;
            if (!settings.unsafeUninstallMode()) ++wrong;
            if (settings.shouldApplyBouncingAnimationForArrow(8)) ++wrong;
            items[i] = settings.removeMode();
            wrappers[i] = settings.extensionSelectionConfirmIsSuppressed_objC();
        });
        EXPECT_EQ(wrong.load(), 0);
        // A set of shared_ptr compares pointers, so a size of 1 means every thread received the
        // same object.
        EXPECT_EQ(std::set(items.begin(), items.end()).size(), 1u);
        EXPECT_EQ(std::set(wrappers.begin(), wrappers.end()).size(), 1u);
    }
}
