/*
 * Tests the settings' preference items. It covers the defaults a fresh store answers and the order
 * in which a delegate is asked and listeners are told of a change or a veto. It also covers how
 * stored objects of other kinds convert, and the bit mask of shown bouncing arrows. Recorder acts
 * as both listener and delegate and appends every call to a shared log, so the order of calls
 * across several recorders can be compared. Each test starts from the fresh store of
 * FreshSettingsTest, whose stored() rereads what reached the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UserDefaults.h"
#include "settings/BouncingArrow.h"
#include "settings/UserDefaultsSettings.h"
#include "settings/FreshSettingsTest.h"

namespace {

using platform::PlistValue;

class PreferenceItemTest : public FreshSettingsTest {};

// Keeps what it is told, in order, in a shared log.
struct Recorder : PreferenceItemListener<bool>, PreferenceItemDelegate<bool> {
    // The log is held by reference, so the vector must outlive every recorder that writes to it.
    Recorder(std::string name, std::vector<std::string>& log, bool allow = true) : name(std::move(name)), log(log), allow(allow) {}
    bool preferenceItemShouldChange(PreferenceItem<bool>& item) override {
        log.push_back(name + " asked while " + (item.value() ? "YES" : "NO"));
        // Returning false vetoes the change, and allow may be flipped between calls.
        return allow;
    }
    void preferenceItemDidChange(PreferenceItem<bool>& item) override {
        log.push_back(name + " changed to " + (item.value() ? "YES" : "NO"));
    }
    void preferenceItemDidRejectChange(PreferenceItem<bool>&) override { log.push_back(name + " rejected"); }
    std::string name;
    std::vector<std::string>& log;
    bool allow;
};

}  // namespace

TEST_F(PreferenceItemTest, AFreshStoreAnswersTheDefaultsAndWritingThemStoresNothing) {
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_FALSE(settings.extensionSelectionConfirmIsSuppressed()->value());
    EXPECT_FALSE(settings.browserExtensionSelectionConfirmIsSuppressed()->value());
    EXPECT_TRUE(settings.showSuggestionToAddRunningAppFolderIntoLocations()->value());
    EXPECT_EQ(settings.fileRemoveMode(), RemoveMode::shell);
    // An arrow bounces while any of its bits is not yet marked shown. With nothing stored, 31 and
    // every single arrow bounce, while 0 has no bits and never does.
    for (uint64_t arrow : {BouncingArrow::ScanResults(), BouncingArrow::NoAppsForSearchQuery(),
                           BouncingArrow::NoRemainsFotSearchQuery(), BouncingArrow::SelectApplication(),
                           BouncingArrow::SelectRemains(), uint64_t(31)})
        EXPECT_TRUE(settings.shouldApplyBouncingAnimationForArrow(arrow));
    EXPECT_FALSE(settings.shouldApplyBouncingAnimationForArrow(0));

    std::vector<std::string> log;
    auto listener = std::make_shared<Recorder>("listener", log);
    auto item = settings.showSuggestionToAddRunningAppFolderIntoLocations();
    item->listeners().add(listener);
    // Each of these writes equals the current value, so no listener hears of it and nothing is
    // stored.
    item->setValue(true);
    settings.extensionSelectionConfirmIsSuppressed()->setValue(false);
    settings.removeMode()->setValue(1);
    settings.setArrowTypeEnabled(BouncingArrow::SelectRemains(), true);  // bits not set: nothing to clear
    EXPECT_TRUE(log.empty());
    for (const char* key : {"showSuggestionToAddRunningAppFolderIntoLocations", "extensionSelectionConfirmIsSuppressed",
                            "Remove:RemoveMode", "View:BouncingArrowSettings"})
        EXPECT_FALSE(stored().objectForKey(key)) << key;
}

TEST_F(PreferenceItemTest, AVetoKeepsTheValueAndTellsOnlyTheRejection) {
    std::vector<std::string> log;
    auto item = UserDefaultsSettings::GetInstance().extensionSelectionConfirmIsSuppressed();
    auto first = std::make_shared<Recorder>("first", log);
    auto second = std::make_shared<Recorder>("second", log);
    auto refusing = std::make_shared<Recorder>("delegate", log, false);
    item->listeners().add(first);
    item->listeners().add(second);
    item->setDelegate(refusing);

    item->setValue(true);
    // The delegate is asked first, while the old value is still in place. On a veto the listeners
    // hear of it in reverse order of adding.
    EXPECT_EQ(log, (std::vector<std::string>{"delegate asked while NO", "second rejected", "first rejected"}));
    EXPECT_FALSE(item->value());
    EXPECT_FALSE(stored().objectForKey("extensionSelectionConfirmIsSuppressed"));

    log.clear();
    refusing->allow = true;
    second.reset();  // a listener that is gone is passed over
    item->setValue(true);
    EXPECT_EQ(log, (std::vector<std::string>{"delegate asked while NO", "first changed to YES"}));
    // An accepted change is written through to the stored file at once.
    EXPECT_EQ(stored().boolForKey("extensionSelectionConfirmIsSuppressed"), true);

    log.clear();
    refusing.reset();  // without a delegate every change is stored
    item->setValue(false);
    EXPECT_EQ(log, (std::vector<std::string>{"first changed to NO"}));
    EXPECT_EQ(stored().boolForKey("extensionSelectionConfirmIsSuppressed"), false);
}

// A stored object counts only when it converts exactly to the item's type.
TEST_F(PreferenceItemTest, StoredObjectsConvertOnlyExactly) {
    // Only integer 0 or 1, a bool, or a double equal to 0 or 1 converts. The values 2, -1, 0.5,
    // text and an array all fall back to the default YES.
    struct BoolCase {
        PlistValue stored;
        bool expected;  // the default is YES
    } bools[] = {{int64_t(0), false}, {int64_t(1), true}, {false, false}, {0.0, false}, {int64_t(2), true},
                 {int64_t(-1), true}, {0.5, true},       {"NO", true},     {platform::PlistArray{}, true}};
    for (const auto& c : bools) {
        SCOPED_TRACE(platform::toXmlPropertyList(c.stored));
        platform::UserDefaults::standard().setObject("showSuggestionToAddRunningAppFolderIntoLocations", c.stored);
        // Settings read each key once, so the cache is dropped before every read.
        UserDefaultsSettings::resetForTesting();
        EXPECT_EQ(UserDefaultsSettings::GetInstance().showSuggestionToAddRunningAppFolderIntoLocations()->value(),
                  c.expected);
    }
    // Integer 0, 0.0 and false convert to finder. The values 5, text, 0.5 and 1e30 all fall back
    // to the default shell.
    struct RemoveModeCase {
        PlistValue stored;
        RemoveMode expected;
    } modes[] = {{int64_t(0), RemoveMode::finder}, {int64_t(5), RemoveMode::shell}, {"0", RemoveMode::shell},
                 {0.0, RemoveMode::finder},         {0.5, RemoveMode::shell},       {false, RemoveMode::finder},
                 {1e30, RemoveMode::shell}};
    for (const auto& c : modes) {
        SCOPED_TRACE(platform::toXmlPropertyList(c.stored));
        platform::UserDefaults::standard().setObject("Remove:RemoveMode", c.stored);
        UserDefaultsSettings::resetForTesting();
        EXPECT_EQ(UserDefaultsSettings::GetInstance().fileRemoveMode(), c.expected);
    }
    // The mask takes a non-negative integer or a whole double. The values -1 and text give 0.
    struct ArrowsCase {
        PlistValue stored;
        uint64_t expected;
    } arrows[] = {{int64_t(24), 24}, {int64_t(-1), 0}, {"8", 0}, {8.0, 8}};
    for (const auto& c : arrows) {
        SCOPED_TRACE(platform::toXmlPropertyList(c.stored));
        platform::UserDefaults::standard().setObject("View:BouncingArrowSettings", c.stored);
        UserDefaultsSettings::resetForTesting();
        EXPECT_EQ(UserDefaultsSettings::GetInstance().bouncingArrowSettings()->value(), c.expected);
    }
}

TEST_F(PreferenceItemTest, TheValueIsReadOnceAndAStoredValueOfAnotherKindIsReplacedByTheNextWrite) {
    auto& defaults = platform::UserDefaults::standard();
    // Text does not convert, so the item answers the default value 1.
    defaults.setObject("Remove:RemoveMode", "shell");
    auto item = UserDefaultsSettings::GetInstance().removeMode();
    EXPECT_EQ(item->value(), 1);
    defaults.setObject("Remove:RemoveMode", int64_t(0));  // from outside: not seen
    EXPECT_EQ(UserDefaultsSettings::GetInstance().fileRemoveMode(), RemoveMode::shell);
    item->setValue(1);  // the current value: nothing stored
    // What is stored is still the 0 written from outside.
    EXPECT_EQ(stored().integerForKey("Remove:RemoveMode"), 0);
    item->setValue(7);
    // A different value replaces whatever was stored.
    EXPECT_EQ(stored().integerForKey("Remove:RemoveMode"), 7);
}

TEST_F(PreferenceItemTest, EachArrowBouncesUntilItHasBeenShown) {
    auto& settings = UserDefaultsSettings::GetInstance();
    // Disabling SelectApplication marks its bit, 8, as shown in the stored mask.
    settings.setArrowTypeEnabled(BouncingArrow::SelectApplication(), false);
    EXPECT_EQ(stored().integerForKey("View:BouncingArrowSettings"), 8);
    EXPECT_FALSE(settings.shouldApplyBouncingAnimationForArrow(8));
    EXPECT_TRUE(settings.shouldApplyBouncingAnimationForArrow(8 | 16));  // 16 not shown yet

    settings.setArrowTypeEnabled(BouncingArrow::SelectRemains(), false);
    // Both 8 and 16 are now shown, so their union 24 no longer bounces.
    EXPECT_FALSE(settings.shouldApplyBouncingAnimationForArrow(24));
    settings.setArrowTypeEnabled(BouncingArrow::SelectApplication(), true);  // bounces again
    // Enabling clears bit 8 again, leaving 24 minus 8, which is 16.
    EXPECT_EQ(stored().integerForKey("View:BouncingArrowSettings"), 16);
    EXPECT_TRUE(settings.shouldApplyBouncingAnimationForArrow(8));
}

TEST_F(PreferenceItemTest, WrappersWriteThroughTheirItemAndReadNoOnceItIsGone) {
    auto& settings = UserDefaultsSettings::GetInstance();
    // The _objC accessors hand out one wrapper per item, so asking twice gives the same object.
    auto wrapper = settings.browserExtensionSelectionConfirmIsSuppressed_objC();
    EXPECT_EQ(wrapper, settings.browserExtensionSelectionConfirmIsSuppressed_objC());
    auto suggestion = settings.showSuggestionToAddRunningAppFolderIntoLocations_objC();
    EXPECT_TRUE(suggestion->value());
    EXPECT_FALSE(settings.extensionSelectionConfirmIsSuppressed_objC()->value());

    std::vector<std::string> log;
    auto refusing = std::make_shared<Recorder>("delegate", log, false);
    settings.browserExtensionSelectionConfirmIsSuppressed()->setDelegate(refusing);
    wrapper->setValue(true);  // goes through the item's veto
    EXPECT_FALSE(wrapper->value());
    refusing->allow = true;
    wrapper->setValue(true);
    EXPECT_TRUE(wrapper->value());
    EXPECT_TRUE(settings.browserExtensionSelectionConfirmIsSuppressed()->value());
    EXPECT_EQ(stored().boolForKey("browserExtensionSelectionConfirmIsSuppressed"), true);

    UserDefaultsSettings::resetForTesting();  // the items go
    // A wrapper whose item is gone reads NO, even for an item whose default is YES. Its writes
    // reach nothing.
    EXPECT_FALSE(wrapper->value());
    EXPECT_FALSE(suggestion->value());
    suggestion->setValue(false);
    EXPECT_FALSE(stored().objectForKey("showSuggestionToAddRunningAppFolderIntoLocations"));
}
