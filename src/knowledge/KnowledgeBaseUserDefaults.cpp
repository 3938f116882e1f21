#include "knowledge/KnowledgeBaseUserDefaults.h"

#include <cmath>

#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/KnowledgeBaseUpdater.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"

namespace {

// 2001-01-01 00:00 UTC, the reference date of stored times, in Unix seconds.
constexpr double kReferenceDateUnixSeconds = 978307200;

double nowSinceReferenceDate() { return platform::toUnixSeconds(platform::now()) - kReferenceDateUnixSeconds; }

std::optional<double> storedNumber(std::string_view key) {
    auto value = platform::UserDefaults::standard().objectForKey(key);
    if (!value) return std::nullopt;
    if (const int64_t* i = value->asInteger()) return double(*i);
    if (const double* d = value->asReal()) return *d;
    if (const bool* b = value->asBool()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

// Replaces the file at `path` atomically. A folder or a symbolic link in the
// way is removed first: the file is written in place of a link, never into
// whatever the link points at.
bool writeReplacing(const std::string& path, std::string_view data) {
    if (auto info = platform::fileInfoWithoutFlags(path, false); info && (info->isDirectory() || info->isSymlink()))
        (void)platform::removeItem(path);
    return platform::writeFileAtomically(path, data).ok();
}

}  // namespace

bool isNeedUpdateKnowledgeBase() {
    auto last = storedNumber(kAuthLastUpdateKey);
    if (!last) return true;
    return nowSinceReferenceDate() - *last >= kKnowledgeBaseUpdateInterval;
}

void notifyThatUpdateChecked() {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(kAuthLastUpdateKey, platform::PlistValue(nowSinceReferenceDate()));
    defaults.synchronize();
}

std::optional<std::string> buildKnowledgeBasePath() {
    auto folder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    if (!folder) return std::nullopt;
    if (!platform::createDirectory(*folder, true).ok()) return std::nullopt;
    return platform::appendPathComponent(*folder, "auth.cer");
}

std::string knowledgeBaseSignaturePathForPath(std::string_view knowledgeBasePath) {
    return std::string(knowledgeBasePath) + ".sig";
}

bool updateKnowledgeBaseWithVersion(std::string_view data, std::string_view signature, int64_t version) {
    auto path = buildKnowledgeBasePath();
    if (!path || data.empty() || signature.empty()) return false;
    // The file first, then its signature: until both are written the pair does
    // not verify, so an interrupted store falls back to the embedded base and
    // is downloaded again (the version is not recorded yet).
    if (!writeReplacing(*path, data)) return false;
    if (!writeReplacing(knowledgeBaseSignaturePathForPath(*path), signature)) return false;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(kAuthVersionKey, platform::PlistValue(version));
    defaults.setObject(kAuthPathKey, platform::PlistValue(*path));
    return defaults.synchronize();
}

int64_t getKnowledgeBaseVersion() {
    auto value = platform::UserDefaults::standard().objectForKey(kAuthVersionKey);
    if (value) {
        if (const int64_t* i = value->asInteger()) return *i;
        // A real outside the integer range (or NaN) says nothing: converting it would be undefined.
        if (const double* d = value->asReal(); d && std::isfinite(*d) && std::fabs(*d) < 9.0e18) return int64_t(*d);
        if (const bool* b = value->asBool()) return *b ? 1 : 0;
    }
    return KnowledgeBaseUpdater::EmbededKnowledgeBaseVersion();
}

std::optional<std::string> embeddedKnowledgeBasePath() {
    auto bundle = platform::Bundle::mainBundle();
    if (!bundle) return std::nullopt;
    return bundle->pathForResource("auth", "cer");
}

std::optional<std::string> getKnowledgeBasePathDownloaded(bool downloaded) {
    if (downloaded) {
        if (auto path = buildKnowledgeBasePath(); path && fileExistsWithoutTraversingSymbolicLinkAtPath(*path))
            return path;
    }
    return embeddedKnowledgeBasePath();
}
