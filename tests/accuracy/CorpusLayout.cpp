/*
 * Reads the corpus facts from JSON and builds from them a miniature Mac file tree under a root
 * folder: a user entry and a system version, the usual folders, a bundle for each installed
 * application, then each listed path as a folder or a file with the contents such a path holds,
 * and last one date on everything. Writer puts the root in front of every logical path and keeps
 * the first error. Every step is chained through `ok`, so the first failure stops all later writes
 * and its message is passed back.
 */
#include "accuracy/CorpusLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

constexpr time_t kLaidOutTime = 1704067200;  // 2024-01-01T00:00:00Z

const std::set<std::string> kBundleExtensions = {
    "bundle", "plugin", "kext", "framework", "driver", "prefpane", "qlgenerator", "mdimporter", "saver",
    "component", "vst", "vst3", "aaxplugin", "appex", "xpc", "systemextension", "wdgt", "colorpicker", "fs",
    "fsplugin", "clap", "mcdrv", "ppdplugin", "ioplugin", "dext", "fsbundle", "imageplugin", "safariextension",
    "xcplugin", "ideplugin"};

// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is answered.
std::string lastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }
std::string parentOf(const std::string& path) {
    const auto cut = path.rfind('/');
    // "/Users" and a name without any slash both have "/" as their parent.
    return cut == 0 || cut == std::string::npos ? "/" : path.substr(0, cut);
}
std::string lowered(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}
std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension: ".Trash" has none, "Foo.PLUGIN" gives
    // "plugin".
    return dot == std::string::npos || dot == 0 ? "" : lowered(name.substr(dot + 1));
}
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Only these three characters are escaped, which covers element text; the output is never used
// inside attributes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Objects become dicts with their keys in the sorted order nlohmann::json keeps, so the same facts
// always give the same bytes.
void plistValue(const nlohmann::json& value, std::string& out) {
    if (value.is_boolean()) {
        out += value.get<bool>() ? "<true/>" : "<false/>";
    } else if (value.is_number_integer()) {
        out += "<integer>" + std::to_string(value.get<int64_t>()) + "</integer>";
    } else if (value.is_string()) {
        out += "<string>" + escaped(value.get<std::string>()) + "</string>";
    } else if (value.is_array()) {
        out += "<array>";
        for (const auto& element : value) plistValue(element, out);
        out += "</array>";
    } else {
        out += "<dict>";
        for (auto it = value.begin(); it != value.end(); ++it) {  // keys sorted
            out += "<key>" + escaped(it.key()) + "</key>";
            plistValue(it.value(), out);
        }
        out += "</dict>";
    }
}

std::string plistText(const nlohmann::json& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
    plistValue(value, out);
    return out + "\n</plist>\n";
}

// Small deterministic content that differs from path to path.
std::string filler(const std::string& path) {
    // std::hash is the same only within one standard library, so the content repeats from run to
    // run but not across libraries.
    const size_t hash = std::hash<std::string>{}(path);
    std::string out;
    // The size runs from 48 to 399 bytes: the loop stops one short of it and the newline makes it
    // exact.
    const size_t size = 48 + hash % 352;
    // Each character takes four bits of the hash, starting at a shift that steps through 0 to 59.
    for (size_t i = 0; out.size() + 1 < size; ++i) out += "0123456789abcdef"[(hash >> (i % 60)) & 15];
    return out + "\n";
}

class Writer {
public:
    explicit Writer(std::string root) : m_root(std::move(root)) {}

    // A folder that already exists counts as made and keeps its mode; a failure to set the mode is
    // not reported.
    bool folder(const std::string& logical, fs::perms mode = fs::perms(0755)) {
        std::error_code ec;
        const fs::path physical = m_root + logical;
        if (fs::is_directory(physical, ec)) return true;
        fs::create_directories(physical, ec);
        if (ec) return fail("cannot make " + logical + ": " + ec.message());
        fs::permissions(physical, mode, ec);
        return true;
    }

    bool write(const std::string& logical, const std::string& contents, fs::perms mode = fs::perms(0644)) {
        if (!folder(parentOf(logical))) return false;
        std::error_code ec;
        const fs::path physical = m_root + logical;
        // When another path already made this path a folder, the file is left out and the write
        // still counts as done.
        if (fs::is_directory(physical, ec)) return true;  // a folder of another application's path
        std::ofstream out(physical, std::ios::binary | std::ios::trunc);
        out << contents;
        if (!out) return fail("cannot write " + logical);
        out.close();
        fs::permissions(physical, mode, ec);
        return true;
    }

    bool plist(const std::string& logical, const nlohmann::json& value) { return write(logical, plistText(value)); }

    // Everything dated alike, so that no age decides anything.
    bool stamp() {
        std::error_code ec;
        const struct timespec times[2] = {{kLaidOutTime, 0}, {kLaidOutTime, 0}};
        // AT_SYMLINK_NOFOLLOW dates a link itself rather than its target. Only a failing walk is
        // reported, not a single failed utimensat. The root is dated after the walk because the
        // iterator does not visit the root itself.
        for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            utimensat(AT_FDCWD, it->path().c_str(), times, AT_SYMLINK_NOFOLLOW);
        utimensat(AT_FDCWD, m_root.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return ec ? fail("cannot date the tree: " + ec.message()) : true;
    }

    std::string error;

private:
    bool fail(std::string text) {
        error = std::move(text);
        return false;
    }
    std::string m_root;
};

std::string pseudoUUID(const std::string& path) {
    char text[40];
    // Two hashes of the path give the 8-4-4-4-12 upper-case hex shape of a UUID, the same for the
    // same path.
    const size_t a = std::hash<std::string>{}(path), b = std::hash<std::string>{}(path + "#");
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(a >> 32), unsigned(a >> 16) & 0xFFFF,
                  unsigned(a) & 0xFFFF, unsigned(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

bool layOutFile(Writer& w, const CorpusPath& p, const CorpusApplication* app) {
    const std::string folder = parentOf(p.path);
    // The extension test ignores case, and ".plist" is six characters in any case:
    // "com.x.agent.plist" gives the label "com.x.agent".
    if (endsWith(lowered(p.path), ".plist")) {
        const std::string name = lastComponent(p.path);
        if (endsWith(folder, "/LaunchAgents") || endsWith(folder, "/LaunchDaemons"))
            return w.plist(p.path, {{"Label", name.substr(0, name.size() - 6)},
                                    {"ProgramArguments", nlohmann::json::array({p.program})},
                                    {"RunAtLoad", true}});
        if (contains(p.path, "/Preferences/")) {
            nlohmann::json value = {{"SUHasLaunchedBefore", true}, {"NSNavLastRootDirectory", "~/Documents"}};
            if (app) value["LastRunVersion"] = app->version;
            return w.plist(p.path, value);
        }
        return w.plist(p.path, {{"Version", 1}});
    }
    // A helper tool is written as an executable script, with mode 0755 rather than 0644.
    if (endsWith(folder, "/PrivilegedHelperTools")) return w.write(p.path, "#!/bin/sh\nexit 0\n", fs::perms(0755));
    return w.write(p.path, filler(p.path));
}

// A folder holds what such a folder holds on a Mac, in miniature.
bool layOutFolder(Writer& w, const CorpusPath& p, const CorpusApplication* app) {
    // The first matching case decides, so a ".bundle" under Caches gets an Info.plist and no
    // Cache.db.
    if (!w.folder(p.path)) return false;
    const std::string name = lastComponent(p.path);
    const std::string extension = extensionOf(name);
    const std::string folder = parentOf(p.path);
    // An application without a name, or a path without an owner, takes the folder's own name for
    // its window title and log name.
    const std::string title = app && !app->name.empty() ? app->name : name;
    if (extension == "savedstate")
        return w.plist(p.path + "/windows.plist", nlohmann::json::array({{{"NSWindowID", 1}, {"NSTitle", title}}}));
    if (endsWith(folder, "/Library/Containers") || endsWith(folder, "/Library/Group Containers")) {
        // Group containers get a different content class in their metadata than per-application
        // containers.
        const bool group = endsWith(folder, "/Group Containers");
        return w.plist(p.path + "/.com.apple.containermanagerd.metadata.plist",
                       {{"MCMMetadataIdentifier", name},
                        {"MCMMetadataContentClass", group ? 7 : 2},
                        {"MCMMetadataUUID", pseudoUUID(p.path)},
                        {"MCMMetadataInfo", nlohmann::json::object()}});
    }
    if (kBundleExtensions.count(extension)) {
        // "Foo.plugin" gives the stem "Foo"; only a kext is typed KEXT, every other bundle BNDL.
        const std::string stem = name.substr(0, name.rfind('.'));
        return w.plist(p.path + "/Contents/Info.plist", {{"CFBundleName", stem},
                                                         {"CFBundleExecutable", stem},
                                                         {"CFBundlePackageType", extension == "kext" ? "KEXT" : "BNDL"}});
    }
    if (contains(p.path, "/Library/Caches/")) return w.write(p.path + "/Cache.db", filler(p.path + "/Cache.db"));
    if (contains(p.path, "/Library/HTTPStorages/"))
        return w.write(p.path + "/httpstorages.sqlite", filler(p.path + "/httpstorages.sqlite"));
    if (contains(p.path, "/Library/Logs/")) return w.write(p.path + "/" + title + ".log", filler(p.path + "/log"));
    return w.write(p.path + "/data", filler(p.path + "/data"));
}

}  // namespace

// A linear search that answers the first application with the key, or nullptr when none has it.
const CorpusApplication* CorpusFacts::application(const std::string& key) const {
    for (const auto& app : applications)
        if (app.key == key) return &app;
    return nullptr;
}

// A missing key or a value of the wrong type throws a json exception, which is caught and turned
// into the error text; "program" may be absent and defaults to empty, and a null owner leaves the
// path without one.
std::optional<CorpusFacts> readCorpusFacts(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file;
        return std::nullopt;
    }
    try {
        const auto json = nlohmann::json::parse(in);
        CorpusFacts facts;
        facts.user = json.at("user").get<std::string>();
        facts.seed = json.at("seed").get<int>();
        for (const auto& a : json.at("applications"))
            facts.applications.push_back({a.at("key"), a.at("name"), a.at("id"), a.at("bundle"), a.at("version"),
                                          a.at("installed").get<bool>()});
        // Paths are the object's keys, so they are taken in nlohmann::json's sorted key order.
        for (auto it = json.at("paths").begin(); it != json.at("paths").end(); ++it) {
            const auto& p = it.value();
            CorpusPath path{it.key(), std::nullopt, p.at("folder").get<bool>(), p.at("listed").get<bool>(),
                            p.value("program", std::string())};
            if (!p.at("owner").is_null()) path.owner = p.at("owner").get<std::string>();
            facts.paths.push_back(std::move(path));
        }
        return facts;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = file + ": " + e.what();
        return std::nullopt;
    }
}

bool layOutCorpus(const CorpusFacts& facts, const std::string& root, std::string* error) {
    Writer w(root);
    const std::string home = "/Users/" + facts.user;
    // The user entry carries the running process's user and group ids and points at the home
    // folder laid out below.
    bool ok = w.write("/etc/passwd", facts.user + ":*:" + std::to_string(getuid()) + ":" + std::to_string(getgid()) +
                                         ":" + facts.user + ":" + home + ":/bin/zsh\n") &&
              w.plist("/System/Library/CoreServices/SystemVersion.plist",
                      {{"ProductBuildVersion", "22G313"},
                       {"ProductName", "macOS"},
                       {"ProductUserVisibleVersion", "13.6.1"},
                       {"ProductVersion", "13.6.1"}});
    for (const char* folder : {"/Applications/Utilities", "/Library/Application Support", "/Library/LaunchAgents",
                               "/Library/LaunchDaemons", "/Library/Preferences", "/Users/Shared",
                               "/private/var/db/receipts"})
        ok = ok && w.folder(folder);
    for (const char* folder : {"Desktop", "Documents", "Downloads", "Applications", "Library/Preferences",
                               "Library/Caches", "Library/Application Support", "Library/Containers",
                               "Library/Group Containers", "Library/LaunchAgents", "Library/Logs",
                               "Library/Saved Application State", "Library/HTTPStorages", "Library/WebKit",
                               "Library/Cookies"})
        ok = ok && w.folder(home + "/" + folder);
    ok = ok && w.folder(home + "/.Trash", fs::perms(0700));

    for (const auto& app : facts.applications) {
        // Applications that are not installed get no bundle, so only their listed paths are laid
        // out and stand as leftovers.
        if (!ok || !app.installed) continue;
        ok = w.plist(app.bundle + "/Contents/Info.plist", {{"CFBundleIdentifier", app.id},
                                                           {"CFBundleName", app.name},
                                                           {"CFBundleExecutable", app.name},
                                                           {"CFBundleShortVersionString", app.version},
                                                           {"CFBundleVersion", app.version},
                                                           {"CFBundlePackageType", "APPL"},
                                                           {"CFBundleInfoDictionaryVersion", "6.0"}}) &&
             w.write(app.bundle + "/Contents/MacOS/" + app.name, "#!/bin/sh\nexit 0\n", fs::perms(0755));
    }
    // Folders first, so that a file never stands where a folder belongs.
    for (const bool folders : {true, false})
        for (const auto& p : facts.paths) {
            // Two passes over all paths: the first lays out only folders, the second only files.
            if (!ok || p.folder != folders) continue;
            // An owner key that names no application is laid out as though the path had no owner.
            const CorpusApplication* app = p.owner ? facts.application(*p.owner) : nullptr;
            ok = folders ? layOutFolder(w, p, app) : layOutFile(w, p, app);
        }
    // Dating comes last, as any later write would set a new modification time.
    ok = ok && w.stamp();
    // The caller gets the Writer's first error only; nothing else in this function sets one.
    if (!ok && error) *error = w.error;
    return ok;
}
