#pragma once

#include <cstdint>
#include <string_view>

// The promotion manager's own user-defaults keys; each write is followed by
// a synchronisation.
inline constexpr std::string_view kPromoNewsLastReadedVersionKey = "PROMO_MANAGER:news-pro:last_readed_version";
inline constexpr std::string_view kPromoNewsAutoShowKey = "PROMO_MANAGER:news_ext-pro:autoshow";
inline constexpr std::string_view kPromoAdsShowNumberKey = "PROMO_MANAGER:ads:show_number";
inline constexpr std::string_view kPromoSendProfileReportKey = "PROMO_MANAGER:send_profile_report";

// The news waits to show itself until the home folder is accessible: YES
// only for a stored Boolean YES; setting NO removes the key.
bool isNeedAutoShowNews();
void setIsNeedAutoShowNews(bool value);
// Support requests attach the scan report: YES when absent or not a number.
bool isNeedToAttachProfileReport();
void setIsNeedToAttachProfileReport(bool value);
void setReadedNewsVersion(int64_t version);
// One more finished load of the advertisement page: stores and answers the
// new count (an absent counter becomes 1).
uint64_t getShowNumberOfAd();

// The catalogue's automatic showing.
inline constexpr std::string_view kPellomarCanShowKey = "PELLOMAR_DIALOG_DATA:is_can_show_dialog";
inline constexpr std::string_view kPellomarNextShowDateKey = "PELLOMAR_DIALOG_DATA:next_show_date";
inline constexpr std::string_view kPellomarShowedVersionKey = "PELLOMAR_DIALOG_DATA:showed_version";
inline constexpr double kPellomarShowIntervalSeconds = 1209600;  // 14 days

bool isCanShowPellomarDialogAutomatically();
void notifyAboutPellomarTryToShowAutomatically();
bool isTimeToShowPellomarDialogIsNow();
bool isNeedShowPellomarWithVersion(int64_t version);
bool isNeedShowPellomarDialogAutomaticallyWithVersion(int64_t version);
void notifyPellomarDialogDataThatShowedAutomaticallyVersion(int64_t version);
