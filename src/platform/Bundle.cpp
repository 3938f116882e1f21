/*
 * Finds bundles on disk and answers questions about them. The factories choose between the usual
 * "Contents" layout and the flat one. The main bundle is found once from the running executable
 * and kept in process-wide state behind a mutex, which a test may override. Each bundle reads its
 * information dictionary lazily, at most once. Names for resources and executables are first
 * checked against leaving their folder; resources are then looked for at the top of the resource
 * folder and in each preferred localization folder in turn, an order that follows the
 * environment's language variables.
 */
#include "platform/Bundle.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

struct MainBundleState {
    std::mutex mutex;
    std::shared_ptr<Bundle> real;      // found once from /proc/self/exe
    std::shared_ptr<Bundle> override;  // tests
};

MainBundleState& mainState() {
    // The state is allocated and never freed, so no destructor runs for it at exit.
    static auto* s = new MainBundleState;  // lives for the process: background queues use it until the end
    return *s;
}

std::string stripTrailingSlashes(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return std::string(p);
}

// A resource or executable name read from a bundle is outside data: it may
// name a sub-folder, but never climb out of the folder it is looked up in.
bool isContainedRelativePath(std::string_view name) {
    // Every slash-separated segment is checked. "fr.lproj/x.png" passes, "a/../b" fails at its
    // ".." segment and "/etc" fails on the leading slash. A trailing slash ends with an empty
    // segment at i == size, which passes.
    if (name.empty() || name.front() == '/') return false;
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string_view::npos) j = name.size();
        if (name.substr(i, j - i) == "..") return false;
        i = j + 1;
    }
    return true;
}

std::optional<std::string> executableFile() {
    std::string buf(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink writes no terminating NUL, and a result that fills the whole buffer may be
    // truncated, so it is rejected.
    if (n <= 0 || size_t(n) >= buf.size()) return std::nullopt;
    buf.resize(size_t(n));
    return buf;
}

}  // namespace

Bundle::Bundle(std::string path, bool flat) : m_path(std::move(path)), m_flat(flat) {}

Bundle::Bundle(std::string path, bool flat, PlistDict info) : m_path(std::move(path)), m_flat(flat) {
    m_info = std::move(info);
    m_infoRead.store(true, std::memory_order_relaxed);  // no other thread knows the bundle yet
}

std::shared_ptr<Bundle> Bundle::makeBundle(std::string path) {
    // A bundle is flat exactly when it has no "Contents" folder.
    const bool flat = !isDirectory(appendPathComponent(path, "Contents"));
    return std::shared_ptr<Bundle>(new Bundle(std::move(path), flat));
}

std::shared_ptr<Bundle> Bundle::findRealMainBundle() {
    auto exe = executableFile();
    // When the executable's path cannot be read, the main bundle is the root folder.
    if (!exe) return makeBundle("/");
    const std::string macos = deletingLastPathComponent(*exe);
    const std::string contents = deletingLastPathComponent(macos);
    const std::string app = deletingLastPathComponent(contents);
    // Example: for /opt/X.app/Contents/MacOS/tool, macos is /opt/X.app/Contents/MacOS, contents is
    // /opt/X.app/Contents and app is /opt/X.app.
    if (lastPathComponent(macos) == "MacOS" && lastPathComponent(contents) == "Contents" &&
        pathExtension(app) == "app") {
        // The program's own bundle keeps its real path inside any root.
        setMainBundleFolder(app);
        return makeBundle(app);
    }
    // A tool outside a bundle: its resources lie beside it on this machine,
    // never at the same path in the tree.
    addHostFolder(macos);
    return makeBundle(macos);
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(std::string_view logicalPath) {
    std::string path = stripTrailingSlashes(logicalPath);
    // An empty path or a non-folder gives nullptr; "/" stays "/".
    if (path.empty() || !isDirectory(path)) return nullptr;
    return makeBundle(std::move(path));
}

std::shared_ptr<Bundle> Bundle::bundleWithInformationAtPath(std::string_view logicalPath) {
    std::string path = stripTrailingSlashes(logicalPath);
    if (path.empty()) return nullptr;
    const std::string contents = appendPathComponent(path, "Contents");
    // A file read through "Contents" proves it a folder: the usual layout.
    auto info = readPropertyListDictionary(appendPathComponent(contents, "Info.plist"));
    // The dictionary is handed in already read, so infoDictionary() never reads it again.
    if (info && !info->empty()) return std::shared_ptr<Bundle>(new Bundle(std::move(path), false, std::move(*info)));
    // Without entries there, the bundle is one only when it is flat and its
    // top Info.plist has entries; neither read succeeds at a path that is no
    // folder, so only a top Info.plist makes the layout worth asking.
    info = readPropertyListDictionary(appendPathComponent(path, "Info.plist"));
    // A flat bundle is accepted only when its top Info.plist has entries and no "Contents" folder
    // exists.
    if (!info || info->empty() || isDirectory(contents)) return nullptr;
    return std::shared_ptr<Bundle>(new Bundle(std::move(path), true, std::move(*info)));
}

std::shared_ptr<Bundle> Bundle::mainBundle() {
    auto& s = mainState();
    std::lock_guard lock(s.mutex);
    // The override wins even after the real bundle has been found, and the real one is kept for
    // when the override is cleared. The lock makes concurrent first calls run findRealMainBundle
    // only once.
    if (s.override) return s.override;
    if (!s.real) s.real = findRealMainBundle();
    return s.real;
}

void Bundle::setMainBundleForTesting(std::shared_ptr<Bundle> bundle) {
    auto& s = mainState();
    std::lock_guard lock(s.mutex);
    s.override = std::move(bundle);
}

const PlistDict& Bundle::infoDictionary() const {
    // The acquire load pairs with the release store below, so a thread that sees the flag also
    // sees the finished m_info.
    if (m_infoRead.load(std::memory_order_acquire)) return m_info;
    std::lock_guard lock(m_infoMutex);
    if (!m_infoRead.load(std::memory_order_relaxed)) {
        const std::string plist = m_flat ? appendPathComponent(m_path, "Info.plist")
                                         : appendPathComponent(appendPathComponent(m_path, "Contents"), "Info.plist");
        if (auto dict = readPropertyListDictionary(plist)) m_info = std::move(*dict);
        // The flag is set even when the read fails, so an unreadable file is not retried and
        // m_info stays empty.
        m_infoRead.store(true, std::memory_order_release);
    }
    return m_info;
}

const PlistValue* Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    return plistGet(infoDictionary(), key);
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    return plistString(infoDictionary(), "CFBundleIdentifier");
}

std::optional<std::string> Bundle::executablePath() const {
    auto name = plistString(infoDictionary(), "CFBundleExecutable");
    // An absolute name, or one with a ".." segment, gives nothing. A flat bundle looks for the
    // executable beside its Info.plist.
    if (!name || !isContainedRelativePath(*name)) return std::nullopt;
    const std::string folder =
        m_flat ? m_path : appendPathComponent(appendPathComponent(m_path, "Contents"), "MacOS");
    return appendPathComponent(folder, *name);
}

std::string Bundle::resourcePath() const {
    return m_flat ? m_path : appendPathComponent(appendPathComponent(m_path, "Contents"), "Resources");
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view extension) const {
    std::string file(name);
    if (!extension.empty()) {
        // Example: name "icon" with extension "png" gives "icon.png", and an empty extension gives
        // just "icon". A slash in the extension is refused outright, because the name check alone
        // would let it add a folder after the dot.
        if (extension.find('/') != std::string_view::npos) return std::nullopt;
        file += '.';
        file += extension;
    }
    if (!isContainedRelativePath(file)) return std::nullopt;
    const std::string resources = resourcePath();
    std::string candidate = appendPathComponent(resources, file);
    // The top resource folder wins over every localization folder.
    if (fileExists(candidate)) return candidate;
    for (const std::string& language : preferredLocalizations()) {
        candidate = appendPathComponent(appendPathComponent(resources, language + ".lproj"), file);
        if (fileExists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
    const std::string resources = resourcePath();
    std::vector<std::string> order;
    auto add = [&](const std::string& language, bool mustExist) {
        // Duplicates are dropped, keeping a language at its first, better place. mustExist
        // requires a "<language>.lproj" folder.
        if (std::find(order.begin(), order.end(), language) != order.end()) return;
        if (mustExist && !isDirectory(appendPathComponent(resources, language + ".lproj"))) return;
        order.push_back(language);
    };
    for (const std::string& language : preferredLanguages()) {
        // Example: "de_CH" tries "de-CH" and "de_CH" (each only when its folder exists), then
        // "de". With no separator, substr(0, npos) keeps the whole name, so "fr" is tried as "fr".
        const size_t separator = language.find_first_of("_-");
        if (separator != std::string::npos) {
            std::string dashed = language;
            dashed[separator] = '-';
            add(dashed, true);
            dashed[separator] = '_';
            add(dashed, true);
        }
        add(language.substr(0, separator), true);
    }
    // "en" and "Base" are added without checking for their folders, unless already listed.
    add("en", false);
    add("Base", false);
    return order;
}

std::vector<std::string> preferredLanguages() {
    auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
    // LANGUAGE takes precedence; otherwise the first non-empty one of LC_ALL, LC_MESSAGES and LANG
    // is used.
    std::string list = variable("LANGUAGE");
    if (list.empty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            list = variable(name);
            if (!list.empty()) break;
        }
    }
    std::vector<std::string> languages;
    size_t start = 0;
    // The `<=` bound also reads the last segment after a final colon. Example: "fr:de" yields "fr"
    // then "de". An empty list yields one empty segment, which is dropped, and the loop ends with
    // start 1.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string language = list.substr(start, end - start);
        language = language.substr(0, language.find_first_of(".@"));
        // Only names made of letters, digits, '_' and '-' can name a folder.
        const bool usable = !language.empty() && language != "C" && language != "POSIX" &&
                            language.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                                std::string::npos;
        if (usable) languages.push_back(language);
        start = end + 1;
    }
    return languages;
}

}  // namespace platform
