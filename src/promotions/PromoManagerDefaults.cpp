/*
 * Reads and writes the promotion manager's user-defaults entries: the news auto-show wish, the
 * report-attachment choice, the read news version, the advertisement load counter and the
 * catalogue's automatic-showing state. Writes go through store, which synchronises after each set.
 * The catalogue is due only when three checks pass in turn: an earlier attempt armed it, the
 * next-show date is absent or reached, and the stored shown version is lower than the given one.
 * Recording a showing sets both the next date and the version.
 */
#include "promotions/PromoManagerDefaults.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

void store(std::string_view key, platform::PlistValue value) {
    defaults().setObject(key, std::move(value));
    defaults().synchronize();
}

}  // namespace

bool isNeedAutoShowNews() {
    const auto value = defaults().objectForKey(kPromoNewsAutoShowKey);
    // Only a value that reads as a Boolean true counts; an absent key or a value with no Boolean
    // reading gives NO.
    return value && value->asBool() && *value->asBool();
}

void setIsNeedAutoShowNews(bool value) {
    if (value) {
        store(kPromoNewsAutoShowKey, platform::PlistValue(true));
    } else {
        defaults().removeObject(kPromoNewsAutoShowKey);
        defaults().synchronize();
    }
}

bool isNeedToAttachProfileReport() {
    const auto value = defaults().objectForKey(kPromoSendProfileReportKey);
    // An absent key means attach, so the report goes along until the user turns it off.
    if (!value) return true;
    const auto number = value->asNumber();
    // Only a stored numeric zero turns attaching off.
    return !number || *number != 0;
}

void setIsNeedToAttachProfileReport(bool value) { store(kPromoSendProfileReportKey, platform::PlistValue(value)); }

void setReadedNewsVersion(int64_t version) { store(kPromoNewsLastReadedVersionKey, platform::PlistValue(version)); }

uint64_t getShowNumberOfAd() {
    uint64_t count = 0;
    if (const auto value = defaults().objectForKey(kPromoAdsShowNumberKey)) {
        // An integer is taken as it is; another number counts only when positive and is truncated,
        // so a stored 2.7 gives 2 and then 3 below.
        if (const auto* integer = value->asInteger()) count = uint64_t(*integer);
        else if (const auto number = value->asNumber(); number && *number > 0) count = uint64_t(*number);
    }
    // An absent counter starts from 0, so the first load stores and answers 1.
    ++count;
    store(kPromoAdsShowNumberKey, platform::PlistValue(count));
    return count;
}

// The key's presence alone arms the showing, whatever value it holds.
bool isCanShowPellomarDialogAutomatically() { return defaults().objectForKey(kPellomarCanShowKey).has_value(); }

void notifyAboutPellomarTryToShowAutomatically() {
    if (!isCanShowPellomarDialogAutomatically()) store(kPellomarCanShowKey, platform::PlistValue(true));
}

bool isTimeToShowPellomarDialogIsNow() {
    const auto value = defaults().objectForKey(kPellomarNextShowDateKey);
    // No date, or a value that is not a date, makes the showing due now.
    if (!value || !value->asDate()) return true;
    return value->asDate()->time <= platform::now();
}

bool isNeedShowPellomarWithVersion(int64_t version) {
    const auto showed = defaults().integerForKey(kPellomarShowedVersionKey);
    // With no stored version any version is due; a shown 3 makes version 4 due but not 3.
    return !showed || *showed < version;
}

bool isNeedShowPellomarDialogAutomaticallyWithVersion(int64_t version) {
    return isCanShowPellomarDialogAutomatically() && isTimeToShowPellomarDialogIsNow() &&
           isNeedShowPellomarWithVersion(version);
}

void notifyPellomarDialogDataThatShowedAutomaticallyVersion(int64_t version) {
    const auto next = platform::now() + std::chrono::duration_cast<platform::TimePoint::duration>(
                                            std::chrono::duration<double>(kPellomarShowIntervalSeconds));
    // Set without its own synchronisation; the store on the next line synchronises both entries.
    defaults().setObject(kPellomarNextShowDateKey, platform::PlistValue(platform::PlistDate{next}));
    store(kPellomarShowedVersionKey, platform::PlistValue(version));
}
