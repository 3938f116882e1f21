#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The state of knowledge-base updates in the user defaults: when the last
// automatic check succeeded, which downloaded version is stored, and where
// the stored files lie.
//
// The downloaded knowledge base is always the data folder's "auth.cer" with
// its signature "auth.cer.sig" beside it. "KEY_AuthPath" is still written for
// older versions of the program, but a path read from the user defaults is
// never loaded nor deleted: anything able to write the user's preferences
// could otherwise point the program at any file.

inline constexpr std::string_view kAuthLastUpdateKey = "KEY_AuthLastUpdate";  // seconds since 2001-01-01 UTC
inline constexpr std::string_view kAuthVersionKey = "KEY_AuthVersion";
inline constexpr std::string_view kAuthPathKey = "KEY_AuthPath";

// Seconds between automatic checks: seven days.
inline constexpr double kKnowledgeBaseUpdateInterval = 604800;

// Yes when "KEY_AuthLastUpdate" is absent or not a number, or when at least
// seven days have passed since it. A time in the future makes no check due
// until seven days after that time.
bool isNeedUpdateKnowledgeBase();
// Stores the current time as the last successful automatic check.
void notifyThatUpdateChecked();

// The data folder's "auth.cer", after creating the folder; nothing without a data folder.
std::optional<std::string> buildKnowledgeBasePath();
// The detached signature kept beside a stored knowledge-base file.
std::string knowledgeBaseSignaturePathForPath(std::string_view knowledgeBasePath);

// Stores a downloaded, verified file and its signature (each written
// atomically and checked), then its version and path; false, with the
// version untouched, when the data folder is missing or a write fails.
bool updateKnowledgeBaseWithVersion(std::string_view data, std::string_view signature, int64_t version);

// "KEY_AuthVersion" when it holds a number, otherwise the embedded version 49.
int64_t getKnowledgeBaseVersion();

// With yes: the data folder's "auth.cer" when an item exists there (links not
// followed), else the embedded file; with no, always the embedded file, the
// main bundle's resource "auth.cer" (nothing when the bundle has none).
std::optional<std::string> getKnowledgeBasePathDownloaded(bool downloaded);
std::optional<std::string> embeddedKnowledgeBasePath();
