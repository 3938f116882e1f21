/*
 * Builds a sample macOS tree inside an ordinary folder and describes what it put there.
 * generateSampleMac writes a small hand-made sample, and generateLargeMac writes a generated one
 * of any size for benchmarks. The tables appTable, remainsTable and otherFiles, and the index
 * formulas of largeApp and largeServices, drive both the writing and the description functions, so
 * sampleApplications, sampleRemains, sampleBrowserExtensions and largeSampleApplication return the
 * same paths the writers create. Writes go through Builder or LargeWriter, which map each logical
 * path (with "~" for /Users/<name>) under the physical root and stop at the first failure. Folder
 * dates are set only after all creation, because adding an entry to a folder changes its date.
 * Contents are built in memory: property lists from PNode trees, icons as solid-colour PNG inside
 * .icns, and filler bytes seeded from each path, so one user name gives the same bytes on every
 * run.
 */
#include "SampleTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The sample. Every path is logical; "~" stands for the user's home. The
// generator and the description both read these tables, so they cannot
// disagree.
// ---------------------------------------------------------------------------

enum class Kind {
    Preferences,        // a preferences plist
    GlobalPreferences,  // ~/Library/Preferences/.GlobalPreferences.plist
    DockPreferences,    // com.apple.dock.plist with Dock tiles of installed applications
    Caches,             // a folder of cache files, the largest sizeKB
    AppSupport,         // an Application Support folder, with a data file of sizeKB
    Container,          // a sandbox container, named after the bundle identifier
    GroupContainer,     // an application-group container
    SavedState,         // a Saved Application State folder
    Logs,               // a folder with a log file
    Cookies,            // a .binarycookies file
    LaunchAgent,        // a launchd plist whose program lies in the owner's bundle
    LaunchDaemon,       // the same in /Library/LaunchDaemons
    HTTPStorage,        // an HTTPStorages folder
    WebKit,             // a WebKit data folder
    EmptyFolder,        // e.g. Application Scripts
    Alias,              // a symbolic link standing for a Finder alias
};

// A service path and how to fill it. writeService switches on kind; only Caches, AppSupport and
// Container read sizeKB, and only Alias reads target.
struct ServiceSpec {
    Kind kind;
    const char* path;
    int sizeKB = 0;                // for caches, application support and containers
    const char* target = nullptr;  // for aliases; none: the owning bundle
};

// infoPlist declares this twice in the main bundle's Info.plist: once as a document type naming
// extension and uti, and once as an exported type. Helpers never get it.
struct DocumentType {
    const char* name;
    const char* extension;
    const char* uti;
};

// Bits of AppSpec::flags, combined with |. writeBundle writes entitlements only for Sandboxed and
// a code-signature resource list only for Signed, so an application with 0 gets neither.
enum : unsigned { Signed = 1u, Sandboxed = 2u };

// One installed application. writeBundle makes its bundle from the fields, and generateSampleMac
// writes its services dated from usedDaysAgo, or from installedDaysAgo when that is -1. appTable
// fills this by positional aggregate initialisation, so every entry there must follow this field
// order exactly.
struct AppSpec {
    const char* path;
    const char* identifier;   // "" for none
    const char* bundleName;   // CFBundleName
    const char* displayName;  // CFBundleDisplayName, or none
    const char* executable;
    const char* iconFile;  // CFBundleIconFile as written (with or without ".icns")
    const char* version;
    const char* build;
    const char* minimumSystem;
    uint32_t colour;  // 0xRRGGBB of the icon
    int executableKB;
    int installedDaysAgo;  // modification date of the bundle
    int usedDaysAgo;       // last-used date; -1 never used
    unsigned flags;
    const char* applicationGroup;  // for the entitlements, or none
    // Set only for applications that own a file type; the main bundle's Info.plist then gets
    // CFBundleDocumentTypes and UTExportedTypeDeclarations.
    std::optional<DocumentType> documentType;
    const char* helperName;  // a login-item helper inside the bundle, or none
    // Becomes the helper's CFBundleIdentifier; it is read only when helperName is set.
    const char* helperIdentifier;
    // Paths the application leaves outside its bundle. A path named by two applications is written
    // only by the first in table order, but both still list it in their descriptions.
    std::vector<ServiceSpec> services;
};

// An application no longer installed. Only its service paths are written, all dated
// daysAgo(daysAgo), and there is no bundle for aliases or launch jobs to point at.
struct RemainsSpec {
    const char* identifier;
    int daysAgo;
    std::vector<ServiceSpec> paths;
};

// Spliced into ByHost preference names through adjacent string literals, as in
// "com.example.Editor." HOST_UUID ".plist".
#define HOST_UUID "564D2B3A-1C0E-4F7A-9B8C-2D4E6F801A3B"

// Built once on the first call as a function-local static, so the vector and its strings live for
// the whole program. Table order matters because a shared service path is written by the earliest
// application that names it.
const std::vector<AppSpec>& appTable() {
    // Studio Draw and Studio Paint name the same Application Support and group-container paths,
    // and Alpha and Beta name the same shared plist. Legacy Tool has an empty identifier, no flags
    // and usedDaysAgo -1, so it gets no CFBundleIdentifier, no signature or entitlement files and
    // no last-used attribute.
    static const std::vector<AppSpec> table = {
        {"/Applications/Editor.app", "com.example.Editor", "Editor", nullptr, "Editor", "Editor.icns", "3.2.1",
         "3210", "11.0", 0x2E86DE, 240, 200, 2, Signed, nullptr,
         DocumentType{"Editor Document", "edoc", "com.example.editor.document"}, nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/com.example.Editor.plist"},
             {Kind::Preferences, "~/Library/Preferences/ByHost/com.example.Editor." HOST_UUID ".plist"},
             {Kind::Caches, "~/Library/Caches/com.example.Editor", 700},
             {Kind::AppSupport, "~/Library/Application Support/Editor", 120},
             {Kind::SavedState, "~/Library/Saved Application State/com.example.Editor.savedState"},
             {Kind::Logs, "~/Library/Logs/Editor"},
             {Kind::Cookies, "~/Library/Cookies/com.example.Editor.binarycookies"},
             {Kind::LaunchAgent, "~/Library/LaunchAgents/com.example.Editor.helper.plist"},
             {Kind::HTTPStorage, "~/Library/HTTPStorages/com.example.Editor"},
             {Kind::WebKit, "~/Library/WebKit/com.example.Editor"},
             {Kind::AppSupport, "/Library/Application Support/Example", 40},
             {Kind::LaunchDaemon, "/Library/LaunchDaemons/com.example.Editor.helper.plist"},
             {Kind::Alias, "~/Desktop/Editor"},
         }},
        {"/Applications/Player.app", "org.sample.Player", "Player", "Player", "Player", "AppIcon", "1.8", "180",
         "10.15", 0xE74C3C, 380, 400, 30, Signed | Sandboxed, "ABCDE12345.org.sample",
         DocumentType{"Playlist", "splist", "org.sample.player.playlist"}, nullptr, nullptr,
         {
             {Kind::Container, "~/Library/Containers/org.sample.Player", 300},
             {Kind::GroupContainer, "~/Library/Group Containers/ABCDE12345.org.sample"},
             {Kind::EmptyFolder, "~/Library/Application Scripts/org.sample.Player"},
         }},
        {"/Applications/Acme Notes.app", "net.acme.Notes", "AcmeNotes", "Acme Notes", "AcmeNotes", "AppIcon",
         "5.0.2", "5021", "12.0", 0xF1C40F, 160, 90, 1, Signed | Sandboxed, "7XKQ2M9P4L.net.acme", std::nullopt,
         nullptr, nullptr,
         {
             {Kind::Container, "~/Library/Containers/net.acme.Notes", 150},
             {Kind::GroupContainer, "~/Library/Group Containers/7XKQ2M9P4L.net.acme"},
             {Kind::EmptyFolder, "~/Library/Application Scripts/net.acme.Notes"},
         }},
        {"/Applications/Fox Browser.app", "org.foxweb.Browser", "Fox Browser", nullptr, "foxbrowser",
         "foxbrowser.icns", "118.0.2", "11802", "10.15", 0xE67E22, 520, 30, 0, Signed, nullptr, std::nullopt,
         nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/org.foxweb.Browser.plist"},
             {Kind::Caches, "~/Library/Caches/org.foxweb.Browser", 1000},
             {Kind::AppSupport, "~/Library/Application Support/Fox Browser", 400},
             {Kind::Cookies, "~/Library/Cookies/org.foxweb.Browser.binarycookies"},
             {Kind::HTTPStorage, "~/Library/HTTPStorages/org.foxweb.Browser"},
             {Kind::WebKit, "~/Library/WebKit/org.foxweb.Browser"},
             {Kind::SavedState, "~/Library/Saved Application State/org.foxweb.Browser.savedState"},
             {Kind::Logs, "~/Library/Logs/Fox Browser"},
         }},
        {"/Applications/Sync.app", "com.cloudco.Sync", "Sync", nullptr, "Sync", "Sync.icns", "2.4", "240", "11.0",
         0x3498DB, 200, 150, 5, Signed, nullptr, std::nullopt, "SyncHelper", "com.cloudco.SyncHelper",
         {
             {Kind::Preferences, "~/Library/Preferences/com.cloudco.Sync.plist"},
             {Kind::Preferences, "~/Library/Preferences/com.cloudco.SyncHelper.plist"},
             {Kind::AppSupport, "~/Library/Application Support/Sync", 250},
             {Kind::Caches, "~/Library/Caches/com.cloudco.Sync", 60},
             {Kind::Logs, "~/Library/Logs/Sync"},
             {Kind::GroupContainer, "~/Library/Group Containers/QW12ER34TY.com.cloudco"},
         }},
        {"/Applications/Studio Suite/Studio Draw.app", "com.studio.Draw", "Studio Draw", nullptr, "StudioDraw",
         "AppIcon", "7.1", "710", "12.0", 0x9B59B6, 300, 300, 45, Signed, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/com.studio.Draw.plist"},
             {Kind::Caches, "~/Library/Caches/com.studio.Draw", 200},
             {Kind::SavedState, "~/Library/Saved Application State/com.studio.Draw.savedState"},
             {Kind::AppSupport, "~/Library/Application Support/Studio Suite", 100},
             {Kind::GroupContainer, "~/Library/Group Containers/K3Y9Q7W2ZP.com.studio"},
         }},
        {"/Applications/Studio Suite/Studio Paint.app", "com.studio.Paint", "Studio Paint", nullptr, "StudioPaint",
         "AppIcon", "7.1", "712", "12.0", 0x1ABC9C, 280, 300, 120, Signed, nullptr, std::nullopt, nullptr,
         nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/com.studio.Paint.plist"},
             {Kind::Caches, "~/Library/Caches/com.studio.Paint", 90},
             {Kind::AppSupport, "~/Library/Application Support/Studio Suite", 100},
             {Kind::GroupContainer, "~/Library/Group Containers/K3Y9Q7W2ZP.com.studio"},
         }},
        {"~/Applications/Tiny Timer.app", "io.tiny.Timer", "Tiny Timer", nullptr, "TinyTimer", "AppIcon", "1.0.3",
         "12", "10.13", 0x95A5A6, 24, 60, 10, Signed | Sandboxed, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Container, "~/Library/Containers/io.tiny.Timer", 8},
             {Kind::EmptyFolder, "~/Library/Application Scripts/io.tiny.Timer"},
         }},
        {"/Applications/Legacy Tool.app", "", "Legacy Tool", nullptr, "LegacyTool", "LegacyTool.icns", "0.9", "90",
         "10.6", 0x7F8C8D, 40, 1500, -1, 0, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/LegacyTool.plist"},
             {Kind::AppSupport, "~/Library/Application Support/Legacy Tool", 20},
             {Kind::Logs, "~/Library/Logs/Legacy Tool"},
         }},
        {"/Applications/Utilities/Disk Checker.app", "net.toolsmith.DiskChecker", "Disk Checker", nullptr,
         "DiskChecker", "AppIcon", "4.2", "420", "10.14", 0x34495E, 90, 700, 200, Signed, nullptr, std::nullopt,
         nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/net.toolsmith.DiskChecker.plist"},
             {Kind::Caches, "~/Library/Caches/net.toolsmith.DiskChecker", 30},
             {Kind::Logs, "~/Library/Logs/Disk Checker"},
         }},
        {"/Applications/Photo Lab.app", "de.pixelwerk.PhotoLab", "PhotoLab", "Photo Lab", "PhotoLab",
         "PhotoLab.icns", "2.0", "2000", "11.0", 0x27AE60, 420, 500, 365, Signed, nullptr, std::nullopt, nullptr,
         nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/de.pixelwerk.PhotoLab.plist"},
             {Kind::Preferences, "~/Library/Preferences/ByHost/de.pixelwerk.PhotoLab." HOST_UUID ".plist"},
             {Kind::Caches, "~/Library/Caches/de.pixelwerk.PhotoLab", 500},
             {Kind::AppSupport, "~/Library/Application Support/Photo Lab", 300},
             {Kind::SavedState, "~/Library/Saved Application State/de.pixelwerk.PhotoLab.savedState"},
             {Kind::Logs, "~/Library/Logs/Photo Lab"},
         }},
        // Two companion applications that share one preferences file; Alpha's
        // service menu lies in a folder the user locked.
        {"/Applications/Alpha.app", "net.alphaware.Alpha", "Alpha", nullptr, "Alpha", "AppIcon", "1.4", "140", "11.0",
         0xF39C12, 64, 90, 3, Signed, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/net.alphaware.Alpha.plist"},
             {Kind::Caches, "~/Library/Caches/net.alphaware.Alpha", 40},
             {Kind::Preferences, "~/Library/Preferences/io.betaworks.Beta.net.alphaware.Alpha.plist"},
             {Kind::EmptyFolder, "~/Library/Services/net.alphaware.Alpha.workflow"},
         }},
        {"/Applications/Beta.app", "io.betaworks.Beta", "Beta", nullptr, "Beta", "AppIcon", "2.0", "200", "11.0",
         0x8E44AD, 48, 90, 6, Signed, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/io.betaworks.Beta.plist"},
             {Kind::Preferences, "~/Library/Preferences/io.betaworks.Beta.net.alphaware.Alpha.plist"},
         }},
        // Two web browsers with extensions (written with the browsers' files
        // further down); Opera's profile stays without its browser.
        {"/Applications/Google Chrome.app", "com.google.Chrome", "Chrome", "Google Chrome", "Google Chrome",
         "app.icns", "119.0.6045.105", "6045.105", "10.15", 0x4285F4, 210, 60, 1, Signed, nullptr, std::nullopt,
         nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/com.google.Chrome.plist"},
             {Kind::Caches, "~/Library/Caches/Google/Chrome", 90},
         }},
        {"/Applications/Firefox.app", "org.mozilla.firefox", "Firefox", "Firefox", "firefox", "firefox.icns",
         "119.0.1", "11923.11.1", "10.15", 0xFF7139, 190, 90, 4, Signed, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/org.mozilla.firefox.plist"},
             {Kind::Caches, "~/Library/Caches/Firefox", 40},
         }},
        {"/Applications/Safari.app", "com.apple.Safari", "Safari", "Safari", "Safari", "AppIcon", "17.1",
         "18616.2.9.11.9", "13.5", 0x0A84FF, 60, 800, 0, Signed, nullptr, std::nullopt, nullptr, nullptr,
         {
             {Kind::Caches, "~/Library/Caches/com.apple.Safari", 80},
         }},
        {"/System/Applications/Calculator.app", "com.apple.calculator", "Calculator", "Calculator", "Calculator",
         "AppIcon", "10.16", "200", "13.6", 0x636366, 36, 800, 20, Signed, nullptr, std::nullopt, nullptr,
         nullptr,
         {
             {Kind::Preferences, "~/Library/Preferences/com.apple.calculator.plist"},
         }},
    };
    return table;
}

// Removed applications. Their services are written after the installed ones, each with scope
// daysAgo(daysAgo) and an owner with no bundle, executable or version of its own. Their
// saved-state window title is the identifier.
const std::vector<RemainsSpec>& remainsTable() {
    static const std::vector<RemainsSpec> table = {
        {"com.oldvendor.PhotoTool", 900,
         {
             {Kind::Preferences, "~/Library/Preferences/com.oldvendor.PhotoTool.plist"},
             {Kind::Caches, "~/Library/Caches/com.oldvendor.PhotoTool", 250},
             {Kind::AppSupport, "~/Library/Application Support/PhotoTool", 80},
             {Kind::SavedState, "~/Library/Saved Application State/com.oldvendor.PhotoTool.savedState"},
         }},
        {"io.gone.Chat", 250,
         {
             {Kind::Preferences, "~/Library/Preferences/io.gone.Chat.plist"},
             {Kind::Caches, "~/Library/Caches/io.gone.Chat", 40},
             {Kind::Container, "~/Library/Containers/io.gone.Chat", 120},
             {Kind::GroupContainer, "~/Library/Group Containers/ZX98CV76BN.io.gone.Chat"},
             {Kind::EmptyFolder, "~/Library/Application Scripts/io.gone.Chat"},
         }},
    };
    return table;
}

// Files that belong to the system or to nobody.
const std::vector<ServiceSpec>& otherFiles() {
    // These are written after the applications, the remains and the browser extensions, each dated
    // daysAgo(15) with empty owner strings. Across the three tables, the Chat alias is the only
    // ServiceSpec that sets its own target.
    static const std::vector<ServiceSpec> table = {
        {Kind::Preferences, "~/Library/Preferences/com.apple.finder.plist"},
        {Kind::GlobalPreferences, "~/Library/Preferences/.GlobalPreferences.plist"},
        {Kind::DockPreferences, "~/Library/Preferences/com.apple.dock.plist"},
        {Kind::Container, "~/Library/Containers/com.apple.Notes", 20},
        {Kind::Alias, "~/Desktop/Chat", 0, "/Applications/Chat.app"},  // the application is gone
    };
    return table;
}

// Applications the Dock shows.
const char* const kDockApps[] = {"/Applications/Safari.app", "/Applications/Editor.app",
                                 "/Applications/Acme Notes.app", "/System/Applications/Calculator.app"};

// All dates count back from one fixed moment: 2023-11-01 12:00:00 UTC.
constexpr int64_t kReference = 1698840000;
constexpr int64_t kDay = 86400;
// The date of anything created outside a scope: 600 days before kReference, that is kReference -
// 51,840,000 seconds.
constexpr int64_t kDefaultTime = kReference - 600 * kDay;

// Widens days to 64 bits before multiplying, so large day counts cannot overflow int. For example,
// daysAgo(2) is kReference - 172,800. A negative count would give a date after kReference.
int64_t daysAgo(int days) { return kReference - int64_t(days) * kDay; }

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

std::string expandHome(std::string_view logical, const std::string& home) {
    // Only "~" alone or a leading "~/" is replaced. With home "/Users/u", "~/Desktop" becomes
    // "/Users/u/Desktop", while "~user/x" and absolute paths come back unchanged.
    if (logical == "~") return home;
    if (logical.substr(0, 2) == "~/") return home + std::string(logical.substr(1));
    return std::string(logical);
}

// Returns the text after the last slash, or the whole text when there is none.
// "/Applications/Editor.app" gives "Editor.app", and a trailing slash gives an empty result.
std::string lastComponent(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Drops only the last extension: "Editor.app" gives "Editor" and "a.b.plist" gives "a.b". A name
// whose only dot is its first character, like ".GlobalPreferences", is kept whole so it does not
// become empty.
std::string withoutExtension(std::string_view name) {
    auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// 64-bit FNV-1a: starting from the offset basis, each byte is XORed in and the hash is then
// multiplied by the FNV prime. Every seed, size and name derived from it below depends only on the
// text, so repeated runs agree.
uint64_t fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Deterministic filler bytes for a file, seeded by its (logical) path.
std::string pseudoBytes(std::string_view seedText, size_t size) {
    // OR-ing in 1 keeps the state non-zero; an xorshift state of zero would stay zero and yield
    // only zero bytes.
    uint64_t x = fnv1a(seedText) | 1;
    std::string out(size, '\0');
    // Each round advances the state with three xorshift steps, multiplies it into v, and stores
    // v's eight bytes low byte first. The inner bound stops at size, so a size of 10 uses two
    // rounds and only two bytes of the second.
    for (size_t i = 0; i < size; i += 8) {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        uint64_t v = x * 2685821657736338717ull;
        for (size_t k = 0; k < 8 && i + k < size; ++k) out[i + k] = char(v >> (8 * k));
    }
    return out;
}

// A UTC date in the given strftime format.
std::string utcDate(int64_t seconds, const char* format) {
    // gmtime_r converts in UTC, so the dates written do not depend on the machine's time-zone
    // setting. The 32-byte buffer fits both formats used here, 20 and 19 characters plus the NUL.
    time_t t = time_t(seconds);
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// The form that XML property lists use inside <date>, with a literal Z for UTC.
std::string isoDate(int64_t seconds) { return utcDate(seconds, "%Y-%m-%dT%H:%M:%SZ"); }
// The prefix of each sample log line; writeService appends ".123" to it.
std::string logDate(int64_t seconds) { return utcDate(seconds, "%Y-%m-%d %H:%M:%S"); }

// Appends v most significant byte first, as PNG and .icns lengths require: 13 is written as 00 00
// 00 0D.
void putBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

// file:// URL of a folder path, as the Dock stores it.
std::string fileURL(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url.push_back(char(c));
        } else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    if (url.back() != '/') url.push_back('/');
    return url;
}

// ---------------------------------------------------------------------------
// XML property lists, written as text so that key order and layout are fixed.
// ---------------------------------------------------------------------------

struct PNode {
    // One property-list value. Which fields count depends on type: text for String; number for
    // Integer, for Bool (0 or 1) and for Date (seconds); items for Array; and keys with items in
    // parallel for Dict, where keys[i] names items[i].
    enum Type { String, Integer, Bool, Date, Array, Dict } type = String;
    std::string text;
    int64_t number = 0;
    std::vector<std::string> keys;  // Dict
    std::vector<PNode> items;       // Array values, Dict values
};

PNode str(std::string s) {
    PNode n;
    n.type = PNode::String;
    n.text = std::move(s);
    return n;
}
PNode integer(int64_t v) {
    PNode n;
    n.type = PNode::Integer;
    n.number = v;
    return n;
}
PNode boolean(bool v) {
    PNode n;
    n.type = PNode::Bool;
    n.number = v;
    return n;
}
PNode date(int64_t seconds) {
    PNode n;
    n.type = PNode::Date;
    n.number = seconds;
    return n;
}
PNode array(std::vector<PNode> items = {}) {
    PNode n;
    n.type = PNode::Array;
    n.items = std::move(items);
    return n;
}
// Entries are copied out of the initializer list, whose elements are const, so nested trees are
// copied too. Keys keep the order written, which is the order writeNode prints, and duplicate keys
// are not merged.
PNode dict(std::initializer_list<std::pair<const char*, PNode>> entries = {}) {
    PNode n;
    n.type = PNode::Dict;
    for (const auto& [k, v] : entries) {
        n.keys.emplace_back(k);
        n.items.push_back(v);
    }
    return n;
}
// Appends at the end with no check for an existing key, so callers add keys in the order they
// should appear; infoPlist calls it in alphabetical key order.
void set(PNode& d, std::string key, PNode value) {
    d.keys.push_back(std::move(key));
    d.items.push_back(std::move(value));
}

// Escapes only &, < and >, which is enough for element text. Quotes pass through because nothing
// is written inside attribute values.
std::string xmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Writes one value indented by depth tabs, recursing one level deeper for array items and dict
// values; a dict's keys sit at the same depth as its values. Empty arrays and dicts become
// self-closing <array/> and <dict/>. Bool and Date both read the number field, and Date goes
// through isoDate.
void writeNode(std::string& out, const PNode& n, int depth) {
    std::string indent(size_t(depth), '\t');
    switch (n.type) {
        case PNode::String: out += indent + "<string>" + xmlEscape(n.text) + "</string>\n"; break;
        case PNode::Integer: out += indent + "<integer>" + std::to_string(n.number) + "</integer>\n"; break;
        case PNode::Bool: out += indent + (n.number ? "<true/>\n" : "<false/>\n"); break;
        case PNode::Date: out += indent + "<date>" + isoDate(n.number) + "</date>\n"; break;
        case PNode::Array:
            if (n.items.empty()) {
                out += indent + "<array/>\n";
                break;
            }
            out += indent + "<array>\n";
            for (const auto& item : n.items) writeNode(out, item, depth + 1);
            out += indent + "</array>\n";
            break;
        case PNode::Dict:
            if (n.items.empty()) {
                out += indent + "<dict/>\n";
                break;
            }
            out += indent + "<dict>\n";
            for (size_t i = 0; i < n.items.size(); ++i) {
                out += indent + "\t<key>" + xmlEscape(n.keys[i]) + "</key>\n";
                writeNode(out, n.items[i], depth + 1);
            }
            out += indent + "</dict>\n";
            break;
    }
}

// Wraps the tree in the standard XML property-list declaration and doctype. Since the text is
// built by hand, two runs give byte-identical files.
std::string plistText(const PNode& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeNode(out, root, 0);
    out += "</plist>\n";
    return out;
}

// ---------------------------------------------------------------------------
// Icons: a one-element .icns holding a solid-colour 128x128 PNG.
// ---------------------------------------------------------------------------

void pngChunk(std::string& out, const char* type, const std::string& data) {
    // A PNG chunk is the data length, the four-byte type, the data, and a CRC over type plus data.
    // The length counts only the data, so the empty IEND chunk takes 12 bytes.
    putBE32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    // crc32(0, Z_NULL, 0) yields zlib's initial CRC value, which is then run over type and data
    // together as one buffer.
    putBE32(out, uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string solidPng(uint32_t rgb, uint32_t size) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    putBE32(ihdr, size);
    putBE32(ihdr, size);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    pngChunk(png, "IHDR", ihdr);

    // Each of the size rows is a filter byte followed by three bytes per pixel. With 128 pixels
    // that is 128 × 385 = 49,280 raw bytes, reserved up front.
    std::string raw;
    raw.reserve(size * (1 + 3 * size));
    for (uint32_t y = 0; y < size; ++y) {
        raw.push_back('\0');  // filter: none
        for (uint32_t x = 0; x < size; ++x) {
            raw.push_back(char((rgb >> 16) & 0xFF));
            raw.push_back(char((rgb >> 8) & 0xFF));
            raw.push_back(char(rgb & 0xFF));
        }
    }
    // compressBound gives room for the worst case. compress2 at level 9 writes a zlib stream, the
    // form IDAT expects, and sets packedSize to the bytes it used; the buffer is then cut to that
    // size.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(packedSize);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", "");
    return png;
}

// The file header holds the magic and the whole length, and the element header holds its type and
// its own length; each length counts its own 8 header bytes. A 500-byte PNG gives a file length of
// 516 and an element length of 508.
std::string icnsWithColour(uint32_t rgb) {
    std::string png = solidPng(rgb, 128);
    std::string icns = "icns";
    putBE32(icns, uint32_t(8 + 8 + png.size()));
    icns += "ic07";
    putBE32(icns, uint32_t(8 + png.size()));
    icns += png;
    return icns;
}

// ---------------------------------------------------------------------------
// The writer: creates folders, files and links under the physical root,
// remembers the date each one gets, and stops at the first failure.
// ---------------------------------------------------------------------------

class Builder {
public:
    // root is the physical folder with no trailing slash, and empty for "/", so root plus an
    // absolute logical path is the physical path. home replaces "~" in every path passed in.
    Builder(std::string root, std::string home) : m_root(std::move(root)), m_home(std::move(home)) {}

    // True until the first failure. Each writer returns at once after that, so a run does no more
    // work after its first error, and error() keeps that first message.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& home() const { return m_home; }
    // Expands "~" only; the result is still a path inside the sample, not yet under m_root.
    std::string logical(std::string_view path) const { return expandHome(path, m_home); }

    // Everything created below `top` from now on gets `time`.
    void scope(std::string_view top, int64_t time) {
        // Stored expanded, because timeFor compares expanded paths. Only one scope is active at a
        // time, and a new call replaces the last.
        m_scope = logical(top);
        m_time = time;
    }
    // Everything created from here on gets kDefaultTime; dates already recorded keep their values.
    void noScope() {
        m_scope.clear();
        m_time = kDefaultTime;
    }

    // Creates each missing folder from the top down under m_root and records a date for it from
    // timeFor of its own logical path. A parent made while a deeper scope is active therefore
    // keeps kDefaultTime: with scope "/Applications/Studio Suite/Studio Draw.app",
    // "/Applications/Studio Suite" is dated kDefaultTime. Folders that already exist keep whatever
    // date they have.
    void dir(std::string_view path, fs::perms mode = fs::perms(0755)) {
        if (!ok()) return;
        std::string l = logical(path);
        std::string current = m_root;
        // pos starts at 1 to skip the leading slash. The next > pos test skips empty components
        // from doubled slashes, and "/" itself creates no folder.
        size_t pos = 1;
        while (ok() && pos <= l.size()) {
            size_t next = l.find('/', pos);
            if (next == std::string::npos) next = l.size();
            if (next > pos) {
                current += "/" + l.substr(pos, next - pos);
                std::error_code ec;
                // symlink_status does not follow links, so a symbolic link in the way counts as
                // "not a folder" and fails instead of being walked through.
                auto st = fs::symlink_status(current, ec);
                if (!fs::exists(st)) {
                    // create_directory returns false when something already appeared at the path;
                    // either way that is treated as a failure here.
                    if (!fs::create_directory(current, ec) || ec) {
                        fail("cannot create folder " + current, ec);
                        return;
                    }
                    // New folders get 0755 whatever the process umask is; a different requested
                    // mode is applied below, and only to the last folder.
                    fs::permissions(current, fs::perms(0755), ec);
                    // emplace keeps the first date recorded for a folder, and dir records one only
                    // on creation. A folder is therefore dated once, by the scope that was current
                    // when it was made.
                    m_times.emplace(current, timeFor(l.substr(0, next)));
                } else if (!fs::is_directory(st)) {
                    fail("not a folder: " + current, ec);
                    return;
                }
            }
            pos = next + 1;
        }
        // Only the target folder gets a non-default mode, as ~/.Trash gets 0700. The mode is
        // applied even when the folder already existed.
        if (mode != fs::perms(0755)) {
            std::error_code ec;
            fs::permissions(m_root + l, mode, ec);
            if (ec) fail("cannot set the mode of " + m_root + l, ec);
        }
    }

    // Makes the parent folders, then writes the bytes with truncation, so writing over an existing
    // file replaces it. The mode is set explicitly because the stream creates the file through the
    // umask. operator[] replaces any earlier date, so when one path is written twice, the later
    // scope's date wins.
    void file(std::string_view path, std::string_view contents, fs::perms mode = fs::perms(0644)) {
        if (!ok()) return;
        std::string l = logical(path);
        dir(parentOf(l));
        if (!ok()) return;
        std::string p = m_root + l;
        {
            // The stream closes at the end of this block, before the mode and date are touched; a
            // failed write shows in the stream state.
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            out.write(contents.data(), std::streamsize(contents.size()));
            if (!out) {
                fail("cannot write " + p, {});
                return;
            }
        }
        std::error_code ec;
        fs::permissions(p, mode, ec);
        if (ec) {
            fail("cannot set the mode of " + p, ec);
            return;
        }
        m_times[p] = timeFor(l);
    }

    void plist(std::string_view path, const PNode& root) { file(path, plistText(root)); }

    // The target is stored as given, not mapped under m_root: relative targets resolve inside the
    // sample, while absolute ones such as "/Applications/Chat.app" name host paths. An existing
    // symbolic link at the path is removed first, so a run into a folder that already holds the
    // sample can make the link again.
    void link(std::string_view path, std::string_view target) {
        if (!ok()) return;
        std::string l = logical(path);
        dir(parentOf(l));
        if (!ok()) return;
        std::string p = m_root + l;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(p, ec))) fs::remove(p, ec);
        fs::create_symlink(std::string(target), p, ec);
        if (ec) {
            fail("cannot create link " + p, ec);
            return;
        }
        m_times[p] = timeFor(l);
    }

    // Only queued here; the attribute is written by finish, after the dates. The path is mapped to
    // its physical form right away.
    void lastUsed(std::string_view path, int64_t seconds) {
        m_lastUsed.emplace_back(m_root + logical(path), seconds);
    }

    // Dates last, so that nothing created afterwards moves a folder's date.
    void finish() {
        if (!ok()) return;
        // Both access and modification dates get the recorded second. AT_SYMLINK_NOFOLLOW dates a
        // symbolic link itself rather than its target, which may not exist, as with the Chat
        // alias.
        for (const auto& [p, seconds] : m_times) {
            struct timespec ts[2];
            ts[0].tv_sec = time_t(seconds);
            ts[0].tv_nsec = 0;
            ts[1] = ts[0];
            if (utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0) {
                fail("cannot set the date of " + p, std::error_code(errno, std::generic_category()));
                return;
            }
        }
        // The Finder's last-used date: seconds and nanoseconds, little-endian.
        // Not every file system keeps user attributes; the sample is complete
        // without them.
        for (const auto& [p, seconds] : m_lastUsed) {
            // For a bundle last used daysAgo(5) + 9 h, bytes 0 to 7 hold that 64-bit second count
            // and bytes 8 to 15 stay zero as the nanoseconds.
            unsigned char value[16] = {};
            uint64_t s = uint64_t(seconds);
            for (int i = 0; i < 8; ++i) value[i] = (unsigned char)(s >> (8 * i));
            (void)setxattr(p.c_str(), "user.com.apple.lastuseddate#PS", value, sizeof value, 0);
        }
    }

private:
    // Examples: "/etc/passwd" gives "/etc", "/x" gives "/", and a path with no slash also gives
    // "/".
    static std::string parentOf(const std::string& l) {
        auto slash = l.rfind('/');
        return slash == 0 || slash == std::string::npos ? "/" : l.substr(0, slash);
    }

    // A path is inside the scope when it equals the scope or continues it after a slash. With
    // scope ".../com.example.Editor", ".../com.example.Editor/Cache.db" gets m_time, but
    // ".../com.example.EditorOld" gets kDefaultTime.
    int64_t timeFor(std::string_view l) const {
        if (!m_scope.empty() &&
            (l == m_scope || (l.size() > m_scope.size() && l.substr(0, m_scope.size()) == m_scope &&
                              l[m_scope.size()] == '/')))
            return m_time;
        return kDefaultTime;
    }

    // Keeps the first message only and adds the error text when ec holds one. An empty error_code
    // adds nothing, as after a failed stream write.
    void fail(std::string message, std::error_code ec) {
        if (!m_error.empty()) return;
        m_error = std::move(message);
        if (ec) m_error += ": " + ec.message();
    }

    std::string m_root;
    std::string m_home;
    // The expanded scope prefix; empty means no scope is active.
    std::string m_scope;
    int64_t m_time = kDefaultTime;
    std::map<std::string, int64_t> m_times;  // physical path -> modification date
    // Physical bundle paths with their last-used seconds, written as attributes by finish.
    std::vector<std::pair<std::string, int64_t>> m_lastUsed;
    // Empty while all is well; otherwise the first failure's message.
    std::string m_error;
};

// ---------------------------------------------------------------------------
// Contents of the service files
// ---------------------------------------------------------------------------

PNode preferencesFor(std::string_view path, int64_t when) {
    // The values come from the path's hash, so each plist differs from the others but repeats
    // across runs. SUEnableAutomaticChecks is the hash's lowest bit, and launchCount is 1 + (h >>
    // 16) % 250, between 1 and 250. Because the path passed in is expanded, a different user name
    // gives different values.
    uint64_t h = fnv1a(path);
    return dict({
        {"NSNavLastRootDirectory", str("~/Documents")},
        {"SUEnableAutomaticChecks", boolean(h & 1)},
        {"SULastCheckTime", date(when)},
        {"launchCount", integer(int64_t(1 + (h >> 16) % 250))},
    });
}

// Cache.db is sizeKB KiB, and the write-ahead file is an eighth of that but at least 4 KiB: 700
// gives 87 KiB, and 30 gives 4 KiB. The fsCachedData entry is named by the low 32 bits of the
// folder's hash in eight hex digits and is (3 + h % 5) KiB plus h % 997 bytes, so it holds 3072 to
// 8164 bytes.
void writeCaches(Builder& b, const std::string& top, int sizeKB) {
    b.dir(top);
    b.file(top + "/Cache.db", pseudoBytes(top + "/Cache.db", size_t(sizeKB) * 1024));
    int walKB = std::max(4, sizeKB / 8);
    b.file(top + "/Cache.db-wal", pseudoBytes(top + "/Cache.db-wal", size_t(walKB) * 1024));
    uint64_t h = fnv1a(top);
    char name[16];
    snprintf(name, sizeof name, "%08llX", (unsigned long long)(h & 0xFFFFFFFFull));
    std::string entry = top + "/fsCachedData/" + name;
    b.file(entry, pseudoBytes(entry, size_t(3 + h % 5) * 1024 + size_t(h % 997)));
}

// Fills one service path according to its kind. The owner's bundle path, executable, name and
// version feed launch jobs, aliases, window titles and log lines, and when supplies every date
// inside the contents. The caller sets the scope beforehand, so this only chooses contents.
// Remains and otherFiles pass empty owner strings.
void writeService(Builder& b, const ServiceSpec& s, const std::string& ownerPath, const std::string& ownerExecutable,
                  const std::string& ownerName, const std::string& ownerVersion, int64_t when) {
    const std::string path = b.logical(s.path);
    const std::string leaf = lastComponent(path);
    switch (s.kind) {
        case Kind::Preferences: b.plist(path, preferencesFor(path, when)); break;
        case Kind::GlobalPreferences:
            b.plist(path, dict({
                              {"AppleLanguages", array({str("en-GB"), str("de-DE")})},
                              {"AppleLocale", str("en_GB")},
                              {"AppleMeasurementUnits", str("Centimeters")},
                              {"AppleMiniaturizeOnDoubleClick", boolean(false)},
                              {"NSNavPanelExpandedStateForSaveMode", boolean(true)},
                          }));
            break;
        case Kind::DockPreferences: {
            PNode tiles = array();
            int64_t guid = 1000;
            // Tiles follow kDockApps order, not table order, and GUIDs count up from 1000 only for
            // paths found in appTable; all four listed applications are there, so they get 1000 to
            // 1003.
            for (const char* dockPath : kDockApps) {
                for (const auto& app : appTable()) {
                    if (std::string_view(app.path) != dockPath) continue;
                    PNode tile = dict({
                        {"GUID", integer(guid++)},
                        {"tile-data", dict({
                                          {"bundle-identifier", str(app.identifier)},
                                          {"dock-extra", boolean(false)},
                                          {"file-data", dict({
                                                            {"_CFURLString", str(fileURL(dockPath))},
                                                            {"_CFURLStringType", integer(15)},
                                                        })},
                                          {"file-label", str(withoutExtension(lastComponent(dockPath)))},
                                          {"file-mod-date", integer(daysAgo(app.installedDaysAgo))},
                                          {"file-type", integer(41)},
                                          {"parent-mod-date", integer(kDefaultTime)},
                                      })},
                        {"tile-type", str("file-tile")},
                    });
                    tiles.items.push_back(tile);
                }
            }
            b.plist(path, dict({
                              {"autohide", boolean(false)},
                              {"mod-count", integer(42)},
                              {"persistent-apps", tiles},
                              {"persistent-others", array()},
                              {"recent-apps", array()},
                              {"show-recents", boolean(false)},
                              {"tilesize", integer(48)},
                              {"version", integer(1)},
                          }));
            break;
        }
        case Kind::Caches: writeCaches(b, path, s.sizeKB); break;
        case Kind::AppSupport: {
            b.dir(path);
            b.plist(path + "/Settings.plist", preferencesFor(path + "/Settings.plist", when));
            if (s.sizeKB > 0)
                b.file(path + "/Data/store.db", pseudoBytes(path + "/Data/store.db", size_t(s.sizeKB) * 1024));
            break;
        }
        case Kind::Container: {
            // The container's identifier is its folder name, for example "org.sample.Player" for
            // ~/Library/Containers/org.sample.Player.
            const std::string& id = leaf;
            b.dir(path);
            // The metadata UUID inserts a four-digit decimal number from 1000 to 9999, taken from
            // the identifier's hash, after its first group.
            b.plist(path + "/.com.apple.containermanagerd.metadata.plist",
                    dict({
                        {"MCMMetadataContentClass", integer(2)},
                        {"MCMMetadataIdentifier", str(id)},
                        {"MCMMetadataSchemaVersion", integer(1)},
                        {"MCMMetadataUUID", str("C0FFEE00-" + std::to_string(1000 + fnv1a(id) % 9000) +
                                                "-4000-8000-000000000000")},
                    }));
            const std::string data = path + "/Data";
            // The preferences inside a container are seeded with Data/<id> rather than the file's
            // own path, so their values differ from those of a top-level preferences file of the
            // same name.
            b.plist(data + "/Library/Preferences/" + id + ".plist", preferencesFor(data + "/" + id, when));
            if (s.sizeKB > 0) writeCaches(b, data + "/Library/Caches/" + id, s.sizeKB);
            b.dir(data + "/Documents");
            b.dir(data + "/tmp");
            // Containers link back to the user's folders, relative to Data.
            b.link(data + "/Desktop", "../../../../Desktop");
            b.link(data + "/Downloads", "../../../../Downloads");
            break;
        }
        case Kind::GroupContainer:
            b.dir(path);
            b.plist(path + "/.com.apple.containermanagerd.metadata.plist",
                    dict({
                        {"MCMMetadataContentClass", integer(7)},
                        {"MCMMetadataIdentifier", str(leaf)},
                        {"MCMMetadataSchemaVersion", integer(1)},
                    }));
            // The group's identifier is its folder name. The shared database's filler is seeded
            // with path + "/shared.db", not with its real location under Library/Application
            // Support.
            b.plist(path + "/Library/Preferences/" + leaf + ".plist", preferencesFor(path + "/" + leaf, when));
            b.file(path + "/Library/Application Support/shared.db", pseudoBytes(path + "/shared.db", 12 * 1024));
            break;
        case Kind::SavedState:
            b.dir(path);
            // The window title is the owner's name: the bundle folder without .app for
            // applications, and the identifier for remains.
            b.plist(path + "/windows.plist",
                    array({dict({{"NSWindowID", integer(1)}, {"NSTitle", str(ownerName)}})}));
            // The two data files are 6272 and 2088 bytes.
            b.file(path + "/data.data", pseudoBytes(path + "/data.data", 6 * 1024 + 128));
            b.file(path + "/window_1.data", pseudoBytes(path + "/window_1.data", 2 * 1024 + 40));
            break;
        case Kind::Logs: {
            b.dir(path);
            std::string text;
            for (int i = 0; i < 40; ++i) {
                text += logDate(when - int64_t(40 - i) * 3600) + ".123 " +
                        (ownerExecutable.empty() ? leaf : ownerExecutable) + "[" + std::to_string(400 + i) +
                        "] " + (i % 7 == 0 ? "Started version " + ownerVersion : "Heartbeat " + std::to_string(i)) +
                        "\n";
            }
            // The log is named after its folder: ~/Library/Logs/Editor gets Editor.log.
            b.file(path + "/" + leaf + ".log", text);
            break;
        }
        case Kind::Cookies: {
            // A four-byte magic, a big-endian page count of 0 and a fixed eight-byte trailer: 16
            // bytes in all.
            std::string cookies = "cook";
            putBE32(cookies, 0);  // no pages
            cookies += std::string("\x07\x17\x20\x05\x00\x00\x00\x4b", 8);
            b.file(path, cookies);
            break;
        }
        case Kind::LaunchAgent:
        case Kind::LaunchDaemon:
            // The label is the file name less ".plist", for example com.example.Editor.helper.
            // Only daemons get KeepAlive true, and the program is the owner's main executable with
            // --agent or --daemon.
            b.plist(path, dict({
                              {"KeepAlive", boolean(s.kind == Kind::LaunchDaemon)},
                              {"Label", str(withoutExtension(leaf))},
                              {"ProgramArguments",
                               array({str(ownerPath + "/Contents/MacOS/" + ownerExecutable),
                                      str(s.kind == Kind::LaunchAgent ? "--agent" : "--daemon")})},
                              {"RunAtLoad", boolean(true)},
                          }));
            break;
        case Kind::HTTPStorage:
            b.dir(path);
            // The string constructor with length 16 keeps the NUL that ends the SQLite header, so
            // this file is 16 header bytes plus 4080 filler bytes, 4096 in all; the WebKit one
            // below is 8192.
            b.file(path + "/httpstorages.sqlite",
                   std::string("SQLite format 3\0", 16) + pseudoBytes(path, 4 * 1024 - 16));
            break;
        case Kind::WebKit:
            b.dir(path);
            b.file(path + "/WebsiteData/LocalStorage/file__0.localstorage",
                   std::string("SQLite format 3\0", 16) + pseudoBytes(path + "/ls", 8 * 1024 - 16));
            break;
        case Kind::EmptyFolder: b.dir(path); break;
        // An alias without a target of its own points at the owning bundle's expanded path.
        case Kind::Alias: b.link(path, s.target ? std::string(s.target) : ownerPath); break;
    }
}

// ---------------------------------------------------------------------------
// Web browsers' extensions: Chrome (two profiles of "Local State", an
// application shim), Opera, Firefox (two profiles, the first "Path=" line
// naming the one that is not the default) and Safari. The browsers' own files
// are written as the browsers write them; only Safari is installed.
// ---------------------------------------------------------------------------

constexpr const char* kChromeNotesId = "faknodmlpjbgchieaeoboknpflmdhjgc";
constexpr const char* kChromeSorterId = "ljcnhabkgepifodmbcknjfhadlgpeiom";
constexpr const char* kChromeClipperId = "bmedlpkhofcjgnaibhgkmdcjepolnfae";
constexpr const char* kChromeShimId = "cegiknpbdfhjlmoaaceglnpbdfhjkmoi";
constexpr const char* kChromeBuiltInId = "hfkmcbnpeoiadgjlhfkmcbnpeoiadgjl";  // in Preferences only
constexpr const char* kOperaTranslateId = "oplmkjihgfedcbaponmlkjihgfedcbap";

// Logical folders shared by the writer and by sampleBrowserExtensions, which expands them with the
// same home.
const char* const kChromeFolder = "~/Library/Application Support/Google/Chrome";
const char* const kOperaFolder = "~/Library/Application Support/com.operasoftware.Opera";
const char* const kFirefoxFolder = "~/Library/Application Support/Firefox";
// Relative to kFirefoxFolder. Profiles.ini lists the first one first although it is not the
// default, and only its add-ons are described.
const char* const kFirefoxFirstProfile = "Profiles/7wq3n5rt.default";
const char* const kFirefoxDefaultProfile = "Profiles/x8k2p0qm.default-release";

// Wraps text in double quotes with no escaping; every argument here is an identifier made only of
// lower-case letters.
std::string jsonText(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A Chromium extension's version folder: its manifest, icons and locales.
void writeChromiumExtension(Builder& b, const std::string& profile, const char* id, const char* version,
                            const std::string& manifest, const std::vector<std::pair<std::string, uint32_t>>& icons,
                            const char* messages = nullptr) {
    // Each extension sits under Extensions/<id>/<version>_0, for example 2.4.1_0. Icons are
    // 16-pixel PNGs whatever size the manifest names, and each extension gets the same one-line
    // background.js.
    const std::string folder = profile + "/Extensions/" + id + "/" + version + "_0";
    b.file(folder + "/manifest.json", manifest);
    for (const auto& [name, colour] : icons) b.file(folder + "/" + name, solidPng(colour, 16));
    // messages.json is written only for extensions named through their locale.
    if (messages) b.file(folder + "/_locales/en/messages.json", messages);
    b.file(folder + "/background.js", "chrome.runtime.onInstalled.addListener(() => {});\n");
}

void writeBrowserExtensions(Builder& b) {
    const std::string chrome = kChromeFolder;
    // Each browser's files get their own scope, closed with noScope before the next, so everything
    // created under that folder shares its date.
    b.scope(chrome, daysAgo(2));
    b.file(chrome + "/Local State",
           R"({"browser":{"enabled_labs_experiments":[]},"profile":{"info_cache":{"Default":{"name":"Person 1",)"
           R"("active_time":1698700000.0},"Profile 1":{"name":"Work","active_time":1698600000.0}},)"
           R"("last_used":"Default","profiles_order":["Default","Profile 1"]}})");

    // Default: a named extension whose name comes from its locale (the
    // manifest's key in another case than the messages'), icons 16, 48, 128;
    // one named in the manifest with icons 16, 128, 48; their settings and
    // databases.
    const std::string defaultProfile = chrome + "/Default";
    writeChromiumExtension(
        b, defaultProfile, kChromeNotesId, "2.4.1",
        R"({"manifest_version":3,"name":"__MSG_extName__","default_locale":"en","version":"2.4.1",)"
        R"("description":"__MSG_extDescription__","icons":{"16":"images/icon16.png","48":"images/icon48.png",)"
        R"("128":"images/icon128.png"},"background":{"service_worker":"background.js"}})",
        {{"images/icon16.png", 0xF2C94C}, {"images/icon48.png", 0xF2C94C}, {"images/icon128.png", 0xF2C94C}},
        R"({"extname":{"message":"Page Notes"},"extdescription":{"message":"Notes beside any page."}})");
    // Only the notes extension gets local settings, a lock file and an IndexedDB folder, and only
    // the sorter gets sync settings; sampleBrowserExtensions lists exactly these as the
    // extensions' data.
    b.file(defaultProfile + "/Local Extension Settings/" + kChromeNotesId + "/000003.log",
           pseudoBytes("notes-settings", 3072));
    b.file(defaultProfile + "/Local Extension Settings/" + kChromeNotesId + "/LOCK", "");
    b.file(defaultProfile + "/IndexedDB/chrome-extension_" + kChromeNotesId + "_0.indexeddb.leveldb/CURRENT",
           "MANIFEST-000001\n");
    writeChromiumExtension(b, defaultProfile, kChromeSorterId, "1.9",
                           R"({"manifest_version":3,"name":"Tab Sorter","version":"1.9","icons":{"16":"icon-16.png",)"
                           R"("128":"icon-128.png","48":"icon-48.png"}})",
                           {{"icon-16.png", 0x56CCF2}, {"icon-48.png", 0x56CCF2}, {"icon-128.png", 0x2D9CDB}});
    b.file(defaultProfile + "/Sync Extension Settings/" + kChromeSorterId + "/000001.log", pseudoBytes("sorter", 1024));
    // Preferences names the notes, sorter and built-in identifiers under settings. The built-in
    // one has location 5 and no files, and it is not among the described extensions.
    const std::string notes = kChromeNotesId, sorter = kChromeSorterId, builtIn = kChromeBuiltInId;
    b.file(defaultProfile + "/Preferences",
           R"({"browser":{"window_placement":{"bottom":900,"left":40,"right":1400,"top":40}},"extensions":{)"
           R"("alerts":{"initialized":true},"commands":{"mac:Command+Shift+Y":{"command_name":"_execute_action",)"
           R"("extension":)" + jsonText(notes) + R"(,"global":false}},"last_chrome_version":"119.0.6045.105",)"
           R"("settings":{)" + jsonText(notes) + R"(:{"active_permissions":{"api":["storage"]},"location":1,)"
           R"("state":1},)" + jsonText(sorter) + R"(:{"location":1,"state":1},)" + jsonText(builtIn) +
               R"(:{"location":5}},"toolbar":[)" + jsonText(notes) + "," + jsonText(sorter) +
               R"(]},"profile":{"content_settings":{"exceptions":{"media_engagement":{"chrome-extension://)" + notes +
               R"(/,*":{"last_modified":"13340000000000000","setting":{"visits":3}},"https://www.example.com:443,*":)"
               R"({"last_modified":"13340000000000000","setting":{"visits":9}}}}},"name":"Person 1"}})");
    // Secure Preferences carries fixed MAC strings for the two extensions; they are constants and
    // are not computed from the settings.
    b.file(defaultProfile + "/Secure Preferences",
           R"({"extensions":{"settings":{)" + jsonText(notes) + R"(:{"location":1,"state":1},)" + jsonText(sorter) +
               R"(:{"location":1,"state":1}}},"protection":{"macs":{"extensions":{"settings":{)" + jsonText(notes) +
               R"(:"6A1F0C2D9E8B7A6F5E4D3C2B1A0F9E8D7C6B5A4F3E2D1C0B9A8F7E6D5C4B3A2F",)" + jsonText(sorter) +
               R"(:"0F1E2D3C4B5A69788796A5B4C3D2E1F00F1E2D3C4B5A69788796A5B4C3D2E1F0"}}},)"
               R"("super_mac":"3C2B1A0F9E8D7C6B5A4F3E2D1C0B9A8F7E6D5C4B3A2F1E0D9C8B7A6F5E4D3C2B"}})");

    // Profile 1: one extension, and an application of the profile whose
    // shim is its only file.
    const std::string workProfile = chrome + "/Profile 1";
    // A manifest-version-2 extension whose single icon entry is 19 pixels, again written as a
    // 16-pixel PNG.
    writeChromiumExtension(b, workProfile, kChromeClipperId, "5.0.2",
                           R"({"manifest_version":2,"name":"Web Clipper","version":"5.0.2","icons":{"19":"clip.png"}})",
                           {{"clip.png", 0xEB5757}});
    const std::string clipper = kChromeClipperId, shim = kChromeShimId;
    // The shim's identifier has settings here but no Extensions folder.
    b.file(workProfile + "/Preferences",
           R"({"extensions":{"settings":{)" + jsonText(clipper) + R"(:{"location":1,"state":1},)" + jsonText(shim) +
               R"(:{"location":1,"state":1}},"toolbar":[)" + jsonText(clipper) + R"(]},"profile":{"name":"Work"}})");
    b.file(workProfile + "/Secure Preferences",
           R"({"extensions":{"settings":{}},"protection":{"macs":{},"super_mac":"00"}})");
    b.noScope();

    // The shim bundle lives outside the browser folder, in a .localized folder under
    // ~/Applications, named "Profile 1 <id>.app", and gets its own scope 40 days back.
    const std::string shimBundle = std::string("~/Applications/Chrome Apps.localized/Profile 1 ") + shim + ".app";
    b.scope("~/Applications/Chrome Apps.localized", daysAgo(40));
    b.file("~/Applications/Chrome Apps.localized/.localized", "");
    b.plist(shimBundle + "/Contents/Info.plist",
            dict({{"CFBundleExecutable", str("app_mode_loader")},
                  {"CFBundleIdentifier", str("com.google.Chrome.app." + shim)},
                  {"CFBundleName", str("Team Board")},
                  {"CFBundlePackageType", str("APPL")},
                  {"CFBundleShortVersionString", str("1.2")},
                  {"CrAppModeShortcutID", str(shim)},
                  {"CrAppModeProfileDir", str("Profile 1")}}));
    // An executable whose first four bytes equal the start of executableBytes' header, plus 4092
    // filler bytes, 4096 in all.
    b.file(shimBundle + "/Contents/MacOS/app_mode_loader", std::string("\xcf\xfa\xed\xfe", 4) + pseudoBytes(shim, 4092),
           fs::perms(0755));
    b.noScope();

    // Opera: one profile, its settings under "opsettings", and a backup.
    const std::string opera = kOperaFolder, translate = kOperaTranslateId;
    b.scope(opera, daysAgo(9));
    writeChromiumExtension(b, opera, kOperaTranslateId, "1.3.0",
                           R"({"manifest_version":3,"name":"Quick Translate","version":"1.3.0",)"
                           R"("icons":{"32":"icons/32.png","64":"icons/64.png"}})",
                           {{"icons/32.png", 0x9B51E0}, {"icons/64.png", 0x9B51E0}});
    b.file(opera + "/Local Extension Settings/" + translate + "/000002.log", pseudoBytes("translate", 2048));
    const std::string operaPreferences = R"({"extensions":{"opsettings":{)" + jsonText(translate) +
                                         R"(:{"location":1,"state":1}},"toolbar":[)" + jsonText(translate) +
                                         R"(]},"browser":{"show_home_button":true}})";
    b.file(opera + "/Preferences", operaPreferences);
    b.file(opera + "/Preferences.backup", operaPreferences);
    b.file(opera + "/Secure Preferences", R"({"extensions":{"settings":{}},"protection":{"macs":{}}})");
    b.noScope();

    // Firefox: two profiles; the first "Path=" line names the one that is
    // not the default, and its add-ons are the ones listed: a packaged one
    // with its data and a local icon, one with a remote icon, a built-in
    // theme without files and one without a name.
    const std::string firefox = kFirefoxFolder;
    b.scope(firefox, daysAgo(5));
    // installs.ini and Profiles.ini both name the default-release profile as the default.
    b.file(firefox + "/installs.ini", "[4F96D1932A9F858E]\nDefault=" + std::string(kFirefoxDefaultProfile) +
                                          "\nLocked=1\n\n");
    b.file(firefox + "/Profiles.ini", "[Install4F96D1932A9F858E]\nDefault=" + std::string(kFirefoxDefaultProfile) +
                                          "\nLocked=1\n\n[Profile1]\nName=default\nIsRelative=1\nPath=" +
                                          kFirefoxFirstProfile +
                                          "\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=" +
                                          kFirefoxDefaultProfile + "\nDefault=1\n\n[General]\nStartWithLastProfile=1\n"
                                          "Version=2\n\n");
    const std::string first = firefox + "/" + kFirefoxFirstProfile;
    const std::string firstLogical = b.logical(first);
    std::string spaced;  // the profile folder as a file: URL spells it
    // Only spaces are encoded: ".../Application Support/..." becomes
    // ".../Application%20Support/...". The path is the logical one the sample stands for, not the
    // physical one under the root.
    for (char c : firstLogical) spaced += c == ' ' ? std::string("%20") : std::string(1, c);
    // Each .xpi is a four-byte zip local-header signature plus filler: 4 + 20476 = 20,480 bytes
    // here, and 12,288 and 4096 for the next two.
    b.file(first + "/extensions/reader@sampleco.net.xpi", std::string("PK\x03\x04", 4) + pseudoBytes("reader-xpi", 20476));
    b.file(first + "/extensions/{5f2c8e1a-93b4-4d7e-a0c6-1b8f3e9d2a47}.xpi",
           std::string("PK\x03\x04", 4) + pseudoBytes("stash-xpi", 12284));
    b.file(first + "/extensions/nameless@sampleco.net.xpi", std::string("PK\x03\x04", 4) + pseudoBytes("nameless", 4092));
    b.file(first + "/browser-extension-data/reader@sampleco.net/storage.js", R"({"theme":"sepia"})");
    b.file(first + "/addon-icons/reader-48.png", solidPng(0x27AE60, 48));
    b.file(first + "/addons.json",
           R"({"schema":6,"addons":[{"id":"reader@sampleco.net","name":"Quiet Reader","version":"3.1.0",)"
           R"("type":"extension","icons":{"48":"file://)" + spaced + R"(/addon-icons/reader-48.png"}},)"
           R"({"id":"{5f2c8e1a-93b4-4d7e-a0c6-1b8f3e9d2a47}","name":"Tab Stash","version":"1.9.4",)"
           R"("type":"extension","icons":{"32":"https://addons.sampleco.net/stash-32.png"}},)"
           R"({"id":"default-theme@mozilla.org","name":"System theme \u2014 auto","version":"1.3",)"
           R"("type":"theme","icons":{"32":"resource://default-theme/icon.svg"}},)"
           R"({"id":"nameless@sampleco.net","version":"0.1","type":"extension"}]})");
    // The default profile's single add-on is written but not described, because
    // sampleBrowserExtensions lists only the first profile.
    const std::string other = firefox + "/" + kFirefoxDefaultProfile;
    b.file(other + "/extensions/uBlock0@sampleco.org.xpi", std::string("PK\x03\x04", 4) + pseudoBytes("block", 8188));
    b.file(other + "/addons.json",
           R"({"schema":6,"addons":[{"id":"uBlock0@sampleco.org","name":"Block Origin","version":"1.52.2",)"
           R"("type":"extension"}]})");
    b.noScope();

    // Safari: two listed archives, one with its unpacked folder in Safari's
    // cache (icons 64 and 128 only), and an archive the list does not name.
    b.scope("~/Library/Safari", daysAgo(20));
    // Each archive is "xar!" plus filler, giving 16,384, 8192 and 4096 bytes. Extensions.plist
    // names only the first two, and the second sits in an Old sub-folder.
    b.file("~/Library/Safari/Extensions/Page Reader.safariextz", "xar!" + pseudoBytes("page-reader", 16380));
    b.file("~/Library/Safari/Extensions/Old/Clip Saver.safariextz", "xar!" + pseudoBytes("clip-saver", 8188));
    b.file("~/Library/Safari/Extensions/Unlisted.safariextz", "xar!" + pseudoBytes("unlisted", 4092));
    b.plist("~/Library/Safari/Extensions/Extensions.plist",
            dict({{"Available Updates", dict({{"Last Update Check Time", date(daysAgo(20))}})},
                  {"Installed Extensions",
                   array({dict({{"Added Non-Secure Domains", array()},
                                {"Archive File Name", str("Page Reader.safariextz")},
                                {"Bundle Directory Name", str("Page Reader.safariextension")},
                                {"Bundle Identifier", str("net.sampleco.pagereader-7QK2M4TX9B")},
                                {"Enabled", boolean(true)}}),
                          dict({{"Archive File Name", str("Clip Saver.safariextz")},
                                {"Bundle Directory Name", str("Clip Saver.safariextension")},
                                {"Bundle Identifier", str("net.sampleco.clipsaver-7QK2M4TX9B")},
                                {"Enabled", boolean(false)}})})},
                  {"Version", integer(1)}}));
    b.noScope();
    // The unpacked copy of Page Reader lives in Safari's cache, with icons at 64 and 128 pixels
    // only, and is dated like the archives.
    const std::string cache = "~/Library/Caches/com.apple.Safari/Extensions/Page Reader.safariextension";
    b.scope(cache, daysAgo(20));
    b.plist(cache + "/Info.plist", dict({{"CFBundleIdentifier", str("net.sampleco.pagereader")},
                                         {"CFBundleShortVersionString", str("4.0")}}));
    b.file(cache + "/Icon-64.png", solidPng(0x2F80ED, 64));
    b.file(cache + "/Icon-128.png", solidPng(0x2F80ED, 128));
    b.file(cache + "/reader.js", "safari.self.addEventListener('message', () => {});\n");
    b.noScope();
}

// ---------------------------------------------------------------------------
// Bundles
// ---------------------------------------------------------------------------

std::string executableBytes(std::string_view seed, size_t size) {
    // A 64-bit arm64 Mach-O header followed by filler.
    std::string bytes("\xcf\xfa\xed\xfe\x0c\x00\x00\x01\x00\x00\x00\x00\x02\x00\x00\x00", 16);
    // Sixteen header bytes and sixteen zero bytes, then filler up to size. A size of 32 or less
    // still returns the 32 header bytes, which is longer than asked.
    bytes += std::string(16, '\0');
    if (size > bytes.size()) bytes += pseudoBytes(seed, size - bytes.size());
    return bytes;
}

// Keys are added in alphabetical order, since set only appends and nothing sorts. For a helper
// (agent true), the document and exported types are left out and LSUIElement is added. An empty
// identifier leaves out CFBundleIdentifier, and a null displayName or iconFile leaves out its key.
// The document type's icon file is app.iconFile exactly as written.
PNode infoPlist(const AppSpec& app, const std::string& identifier, const std::string& bundleName,
                const char* displayName, const std::string& executable, const char* iconFile, bool agent) {
    PNode info = dict({{"CFBundleDevelopmentRegion", str("en")}});
    if (displayName) set(info, "CFBundleDisplayName", str(displayName));
    if (app.documentType && !agent) {
        const DocumentType& t = *app.documentType;
        set(info, "CFBundleDocumentTypes",
            array({dict({
                {"CFBundleTypeExtensions", array({str(t.extension)})},
                {"CFBundleTypeIconFile", str(app.iconFile)},
                {"CFBundleTypeName", str(t.name)},
                {"CFBundleTypeRole", str("Editor")},
                {"LSHandlerRank", str("Owner")},
                {"LSItemContentTypes", array({str(t.uti)})},
            })}));
    }
    set(info, "CFBundleExecutable", str(executable));
    if (iconFile) set(info, "CFBundleIconFile", str(iconFile));
    if (!identifier.empty()) set(info, "CFBundleIdentifier", str(identifier));
    set(info, "CFBundleInfoDictionaryVersion", str("6.0"));
    set(info, "CFBundleName", str(bundleName));
    set(info, "CFBundlePackageType", str("APPL"));
    set(info, "CFBundleShortVersionString", str(app.version));
    set(info, "CFBundleSignature", str("????"));
    set(info, "CFBundleVersion", str(app.build));
    set(info, "LSMinimumSystemVersion", str(app.minimumSystem));
    if (agent) set(info, "LSUIElement", boolean(true));
    set(info, "NSHumanReadableCopyright", str("Copyright \xC2\xA9 2023. All rights reserved."));
    set(info, "NSPrincipalClass", str("NSApplication"));
    if (app.documentType && !agent) {
        const DocumentType& t = *app.documentType;
        set(info, "UTExportedTypeDeclarations",
            array({dict({
                {"UTTypeConformsTo", array({str("public.data"), str("public.content")})},
                {"UTTypeDescription", str(t.name)},
                {"UTTypeIdentifier", str(t.uti)},
                {"UTTypeTagSpecification", dict({{"public.filename-extension", array({str(t.extension)})}})},
            })}));
    }
    return info;
}

// Writes one bundle inside a scope on the bundle path dated installedDaysAgo, so the bundle and
// everything in it, helper included, share that date.
void writeBundle(Builder& b, const AppSpec& app) {
    const std::string bundle = b.logical(app.path);
    const std::string contents = bundle + "/Contents";
    b.scope(bundle, daysAgo(app.installedDaysAgo));
    b.dir(bundle);
    b.plist(contents + "/Info.plist",
            infoPlist(app, app.identifier, app.bundleName, app.displayName, app.executable, app.iconFile, false));
    b.file(contents + "/PkgInfo", "APPL????");
    // The executable is executableKB KiB plus the bundle path's hash modulo 4096: 240 gives
    // 245,760 bytes plus at most 4095.
    b.file(contents + "/MacOS/" + app.executable,
           executableBytes(bundle, size_t(app.executableKB) * 1024 + fnv1a(bundle) % 4096), fs::perms(0755));
    // The icon file always ends in .icns, whether iconFile has the extension or not: "AppIcon"
    // gives AppIcon.icns, and "Editor.icns" gives Editor.icns.
    const std::string iconName = withoutExtension(app.iconFile) + ".icns";
    b.file(contents + "/Resources/" + iconName, icnsWithColour(app.colour));
    b.file(contents + "/Resources/en.lproj/InfoPlist.strings",
           "/* Localized versions of Info.plist keys */\n\"CFBundleName\" = \"" + std::string(app.bundleName) +
               "\";\n");

    // Entitlements only for sandboxed applications, with the group only when one is set: Player
    // gets all three keys, while Tiny Timer gets no group.
    if (app.flags & Sandboxed) {
        PNode ent = dict({{"com.apple.security.app-sandbox", boolean(true)}});
        if (app.applicationGroup)
            set(ent, "com.apple.security.application-groups", array({str(app.applicationGroup)}));
        set(ent, "com.apple.security.network.client", boolean(true));
        b.plist(contents + "/Resources/" + std::string(app.executable) + ".entitlements", ent);
    }
    // The resource list names the icon as required and the strings file as optional; no file
    // hashes are written.
    if (app.flags & Signed) {
        PNode files = dict();
        set(files, "Resources/" + iconName, dict({{"optional", boolean(false)}}));
        set(files, "Resources/en.lproj/InfoPlist.strings", dict({{"optional", boolean(true)}}));
        b.plist(contents + "/_CodeSignature/CodeResources",
                dict({
                    {"files", files},
                    {"rules", dict({{"^Resources/", boolean(true)}, {"^version.plist$", boolean(true)}})},
                }));
    }
    // Only Sync has a helper. It lands under Contents/Library/LoginItems with its own Info.plist,
    // PkgInfo and a 49,152-byte executable.
    if (app.helperName) {
        const std::string helper = contents + "/Library/LoginItems/" + app.helperName + ".app";
        b.plist(helper + "/Contents/Info.plist",
                infoPlist(app, app.helperIdentifier, app.helperName, nullptr, app.helperName, nullptr, true));
        b.file(helper + "/Contents/PkgInfo", "APPL????");
        b.file(helper + "/Contents/MacOS/" + app.helperName, executableBytes(helper, 48 * 1024), fs::perms(0755));
    }
    // usedDaysAgo -1 means never used and records nothing; otherwise the date is
    // daysAgo(usedDaysAgo) + 32,400 seconds.
    if (app.usedDaysAgo >= 0) b.lastUsed(bundle, daysAgo(app.usedDaysAgo) + 9 * 3600);
    b.noScope();
}

// The system extensions: job files in the four launchd folders (with a
// loaded job, a loaded "com.apple." job, a file that is not a dictionary, a
// .DS_Store and a sub-folder), launchd's job lists, the user's login items
// (one whose target is gone), bundles of the content folders with their
// " Disabled" and /Library twins, and installation files.
void writeSystemExtensions(Builder& b) {
    // Builds a minimal job dictionary for the well-formed job files in the four launchd folders.
    auto job = [](const char* label, std::vector<PNode> arguments) {
        return dict({{"Label", str(label)}, {"ProgramArguments", array(std::move(arguments))}, {"RunAtLoad", boolean(true)}});
    };
    b.plist("~/Library/LaunchAgents/net.sampleco.reminder.plist",
            job("net.sampleco.reminder", {str("/usr/local/bin/reminder"), str("--quiet")}));
    b.plist("~/Library/LaunchAgents/com.apple.sample.indexer.plist", job("com.apple.sample.indexer", {str("/usr/libexec/indexer")}));
    // A plist whose root is an array rather than a job dictionary.
    b.plist("~/Library/LaunchAgents/net.sampleco.list.plist", array({str("not a job")}));
    // Eight bytes beginning "Bud1"; the explicit length keeps the NUL bytes after it.
    b.file("~/Library/LaunchAgents/.DS_Store", std::string("Bud1\0\0\0\1", 8));
    // A job inside a sub-folder of LaunchAgents rather than at its top level.
    b.plist("~/Library/LaunchAgents/Disabled/net.sampleco.old.plist", job("net.sampleco.old", {str("/usr/bin/true")}));
    b.plist("~/Library/LaunchDaemons/net.sampleco.userdaemon.plist", job("net.sampleco.userdaemon", {str("/usr/bin/true")}));
    b.plist("/Library/LaunchAgents/net.sampleco.updater.plist",
            job("net.sampleco.updater", {str("/Library/Application Support/Sampleco/updater")}));
    b.plist("/Library/LaunchDaemons/net.sampleco.daemon.plist", job("net.sampleco.daemon", {str("/usr/local/sbin/sampled")}));
    // The user's list names two running jobs with PIDs and the Sync helper without one, pointing
    // into Sync's bundle; the system's list names one running daemon.
    b.plist("/private/var/db/com.quorvel.brisqo.launchd/user.plist",
            array({dict({{"Label", str("net.sampleco.reminder")}, {"PID", integer(812)},
                         {"ProgramArguments", array({str("/usr/local/bin/reminder"), str("--quiet")})}}),
                   dict({{"Label", str("com.apple.sample.indexer")}, {"PID", integer(640)}}),
                   dict({{"Label", str("com.cloudco.SyncHelper")}, {"OnDemand", boolean(false)},
                         {"ProgramArguments", array({str("/Applications/Sync.app/Contents/Library/LoginItems/"
                                                         "SyncHelper.app/Contents/MacOS/SyncHelper")})}})}));
    b.plist("/private/var/db/com.quorvel.brisqo.launchd/system.plist",
            array({dict({{"Label", str("net.sampleco.daemon")}, {"PID", integer(120)}})}));
    // Two login items: Editor, which is in the sample, and Retired Tool, whose bundle is never
    // written.
    b.plist("~/Library/Preferences/com.apple.loginitems.plist",
            dict({{"SessionItems",
                   dict({{"CustomListItems",
                          array({dict({{"Name", str("Editor")}, {"Path", str("/Applications/Editor.app")}, {"ID", integer(1)}}),
                                 dict({{"Name", str("Retired Tool")}, {"Path", str("/Applications/Retired Tool.app")},
                                       {"ID", integer(2)}})})}})}}));

    // Writes only Contents/Info.plist, which is enough to give the folder a bundle identifier and
    // name.
    auto bundle = [&](const std::string& path, const char* identifier, const char* name) {
        b.plist(path + "/Contents/Info.plist",
                dict({{"CFBundleIdentifier", str(identifier)}, {"CFBundleName", str(name)},
                      {"CFBundleShortVersionString", str("1.0")}}));
    };
    // Each kind appears three times: in the user's folder, in its " Disabled" twin and under
    // /Library.
    bundle("~/Library/Internet Plug-Ins/Sample Viewer.plugin", "net.sampleco.viewer", "Sample Viewer");
    bundle("~/Library/Internet Plug-Ins Disabled/Old Viewer.plugin", "net.sampleco.oldviewer", "Old Viewer");
    bundle("/Library/Internet Plug-Ins/System Viewer.plugin", "net.sampleco.systemviewer", "System Viewer");
    bundle("~/Library/Widgets/Weather.wdgt", "net.sampleco.widget.weather", "Weather");
    bundle("~/Library/Widgets Disabled/Stocks.wdgt", "net.sampleco.widget.stocks", "Stocks");
    bundle("/Library/Widgets/World Clock.wdgt", "net.sampleco.widget.clock", "World Clock");
    bundle("~/Library/Screen Savers/Aurora.saver", "net.sampleco.saver.aurora", "Aurora");
    bundle("~/Library/Screen Savers Disabled/Mist.saver", "net.sampleco.saver.mist", "Mist");
    bundle("/Library/Screen Savers/Drift.saver", "net.sampleco.saver.drift", "Drift");
    bundle("~/Library/PreferencePanes/Tuner.prefpane", "net.sampleco.pane.tuner", "Tuner");
    bundle("~/Library/PreferencePanes Disabled/Old Tuner.prefpane", "net.sampleco.pane.oldtuner", "Old Tuner");
    bundle("/Library/PreferencePanes/Fan Control.prefpane", "net.sampleco.pane.fans", "Fan Control");

    // Installation files filled with one repeated letter, each a whole number of KiB.
    b.file("~/Downloads/Editor-3.2.1.dmg", std::string(96 * 1024, 'd'));
    b.file("~/Downloads/Sample Tools.pkg", std::string(48 * 1024, 'p'));
    b.file("~/Desktop/Player Installer.pkg", std::string(32 * 1024, 'p'));
    b.file("~/Music/iTunes/iTunes Media/Mobile Applications/Puzzle 2.4.ipa", std::string(24 * 1024, 'i'));
    b.file("~/Music/iTunes/iTunes Media/Downloads/Radio.ipa", std::string(16 * 1024, 'i'));
    b.file("~/Library/Caches/Sample Updates/update.dmg", std::string(8 * 1024, 'd'));
}

// The name becomes a path component and a field of /etc/passwd. Empty names, "." and "..", names
// over 255 bytes, and names containing slashes, colons, control characters or DEL are refused;
// spaces and bytes above 0x7F pass.
bool validUserName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Expands each service path in table order and keeps duplicates; this describes what one
// application or remains entry owns.
std::vector<std::string> expandedPaths(const std::vector<ServiceSpec>& specs, const std::string& home) {
    std::vector<std::string> out;
    for (const auto& s : specs) out.push_back(expandHome(s.path, home));
    return out;
}

}  // namespace

// Writes the small sample in a fixed order: system files, user folders, applications with their
// services, remains, browser extensions, other files and system extensions, then the dates and the
// lock. Returns false with a message at the first failure; error may be null.
bool generateSampleMac(const std::string& physicalFolder, const SampleTreeOptions& options, std::string* error) {
    auto failWith = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!validUserName(options.userName)) return failWith("unusable user name \"" + options.userName + "\"");
    if (physicalFolder.empty()) return failWith("no folder given");

    std::error_code ec;
    // create_directories also succeeds when the folder already exists, so the sample can be
    // written over an earlier one.
    fs::create_directories(physicalFolder, ec);
    if (ec) return failWith("cannot create " + physicalFolder + ": " + ec.message());
    // The root is made absolute and normalised, trailing slashes are dropped, and "/" becomes
    // empty, so root + "/Users/u" never doubles a slash: "out/" run from /tmp gives "/tmp/out".
    std::string root = fs::absolute(physicalFolder, ec).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root == "/") root.clear();

    const std::string home = "/Users/" + options.userName;
    Builder b(root, home);

    // The system.
    const std::string fullName = options.userName == "appleseed" ? "Johnny Appleseed" : options.userName;
    // The entry carries the running process's uid and gid.
    b.file("/etc/passwd", options.userName + ":*:" + std::to_string(getuid()) + ":" + std::to_string(getgid()) +
                              ":" + fullName + ":" + home + ":/bin/zsh\n");
    b.plist("/System/Library/CoreServices/SystemVersion.plist",
            dict({
                {"ProductBuildVersion", str("22G313")},
                {"ProductCopyright", str("1983-2023 Apple Inc.")},
                {"ProductName", str("macOS")},
                {"ProductUserVisibleVersion", str("13.6.1")},
                {"ProductVersion", str("13.6.1")},
                {"iOSSupportVersion", str("16.6")},
            }));
    // Made with no scope, so these folders get kDefaultTime; bundles created inside them later
    // leave that date alone.
    b.dir("/Applications/Utilities");
    b.dir("/Library/Application Support");
    b.dir("/Library/LaunchDaemons");

    // The user's folders.
    for (const char* folder : {"~/Desktop", "~/Documents", "~/Downloads", "~/Applications", "~/Library/Preferences",
                               "~/Library/Caches", "~/Library/Application Support", "~/Library/Containers",
                               "~/Library/LaunchAgents", "~/Library/Logs"})
        b.dir(folder);
    // ~/.Trash is the only folder given mode 0700.
    b.dir("~/.Trash", fs::perms(0700));

    // Applications and what they left in the Library folders.
    std::set<std::string> written;
    for (const auto& app : appTable()) {
        writeBundle(b, app);
        const std::string bundle = b.logical(app.path);
        // Service dates follow the last use, or the installation when the application was never
        // used: Legacy Tool's services get daysAgo(1500).
        const int64_t when = app.usedDaysAgo >= 0 ? daysAgo(app.usedDaysAgo) : daysAgo(app.installedDaysAgo);
        for (const auto& s : app.services) {
            if (!written.insert(s.path).second) continue;  // shared with an earlier application
            // Each service gets its own scope, so its folders and files carry the owner's date,
            // while parents such as ~/Library/Caches keep theirs.
            b.scope(s.path, when);
            writeService(b, s, bundle, app.executable, withoutExtension(lastComponent(bundle)), app.version, when);
        }
        b.noScope();
    }
    for (const auto& remains : remainsTable()) {
        const int64_t when = daysAgo(remains.daysAgo);
        for (const auto& s : remains.paths) {
            b.scope(s.path, when);
            writeService(b, s, "", "", remains.identifier, "1.0", when);
        }
        b.noScope();
    }
    writeBrowserExtensions(b);
    for (const auto& s : otherFiles()) {
        b.scope(s.path, daysAgo(15));
        writeService(b, s, "", "", "", "", daysAgo(15));
    }
    b.noScope();
    writeSystemExtensions(b);

    // Dates go on only now, after every write.
    b.finish();
    if (!b.ok()) return failWith(b.error());
    // The user locked the folder of service menus (uchg, kept where the
    // platform layer simulates it), so nothing leaves it.
    const std::string services = root + b.logical("~/Library/Services");
    const char uchg[] = "2";
    if (::setxattr(services.c_str(), "user.brisqo.flags", uchg, sizeof uchg - 1, 0) != 0)
        return failWith("cannot lock " + services + ": " + std::strerror(errno));
    return true;
}

// Describes appTable without touching the disk. Each path is expanded for the user, the name is
// the bundle folder without .app, and shared service paths appear under every application that
// names them.
std::vector<SampleApp> sampleApplications(const SampleTreeOptions& options) {
    const std::string home = "/Users/" + options.userName;
    std::vector<SampleApp> out;
    for (const auto& app : appTable()) {
        std::string path = expandHome(app.path, home);
        std::string name = withoutExtension(lastComponent(path));
        out.push_back({path, app.identifier, name, expandedPaths(app.services, home)});
    }
    return out;
}

// Describes the remains the same way: identifier and expanded paths, in table order.
std::vector<SampleRemains> sampleRemains(const SampleTreeOptions& options) {
    const std::string home = "/Users/" + options.userName;
    std::vector<SampleRemains> out;
    for (const auto& r : remainsTable()) out.push_back({r.identifier, expandedPaths(r.paths, home)});
    return out;
}

// Describes nine extensions by browser, identifier, name, profile and owned paths; only the
// entries in Default and Profile 1 carry a profile. Left out are the built-in identifier, the
// unlisted Safari archive, the theme, the nameless add-on and the default profile's add-on. The
// shim's name is its bundle folder without .app.
std::vector<SampleBrowserExtension> sampleBrowserExtensions(const SampleTreeOptions& options) {
    const std::string home = "/Users/" + options.userName;
    const std::string chrome = expandHome(kChromeFolder, home), opera = expandHome(kOperaFolder, home);
    const std::string firefox = expandHome(kFirefoxFolder, home) + "/" + kFirefoxFirstProfile;
    const std::string notes = kChromeNotesId, sorter = kChromeSorterId, clipper = kChromeClipperId,
                      shim = kChromeShimId, translate = kOperaTranslateId;
    return {
        {"Safari", "net.sampleco.pagereader-7QK2M4TX9B", "Page Reader", "",
         {home + "/Library/Safari/Extensions/Page Reader.safariextz",
          home + "/Library/Caches/com.apple.Safari/Extensions/Page Reader.safariextension"}},
        {"Safari", "net.sampleco.clipsaver-7QK2M4TX9B", "Clip Saver", "",
         {home + "/Library/Safari/Extensions/Old/Clip Saver.safariextz"}},
        {"Chrome", shim, "Profile 1 " + shim, "Profile 1",
         {home + "/Applications/Chrome Apps.localized/Profile 1 " + shim + ".app"}},
        {"Chrome", notes, "Page Notes", "Default",
         {chrome + "/Default/Extensions/" + notes, chrome + "/Default/Local Extension Settings/" + notes,
          chrome + "/Default/IndexedDB/chrome-extension_" + notes + "_0.indexeddb.leveldb"}},
        {"Chrome", sorter, "Tab Sorter", "Default",
         {chrome + "/Default/Extensions/" + sorter, chrome + "/Default/Sync Extension Settings/" + sorter}},
        {"Chrome", clipper, "Web Clipper", "Profile 1", {chrome + "/Profile 1/Extensions/" + clipper}},
        {"Firefox", "reader@sampleco.net", "Quiet Reader", "",
         {firefox + "/extensions/reader@sampleco.net.xpi", firefox + "/browser-extension-data/reader@sampleco.net"}},
        {"Firefox", "{5f2c8e1a-93b4-4d7e-a0c6-1b8f3e9d2a47}", "Tab Stash", "",
         {firefox + "/extensions/{5f2c8e1a-93b4-4d7e-a0c6-1b8f3e9d2a47}.xpi"}},
        {"Opera", translate, "Quick Translate", "",
         {opera + "/Extensions/" + translate, opera + "/Local Extension Settings/" + translate}},
    };
}

// ---------------------------------------------------------------------------
// The large sample for benchmarks
// ---------------------------------------------------------------------------

namespace {

// Plain writes: folders made once each (remembered), files written with one
// open, write and close, every date fixed.
class LargeWriter {
public:
    // Unlike Builder, it dates each file at once with futimens to the single m_time, and it
    // remembers folders in m_known so each one is checked only once; there are no scopes or links.
    // dir takes an already expanded path, while file and plist expand "~" themselves.
    LargeWriter(std::string root, std::string home, int64_t time)
        : m_root(std::move(root)), m_home(std::move(home)), m_time(time) {
        // The root counts as known, which ends the parent recursion in dir.
        m_known.insert("/");
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    std::string logical(std::string_view path) const { return expandHome(path, m_home); }

    // Makes parents first by recursion, then this folder. A folder that already exists is accepted
    // after a stat, but only folders made here are dated by finish.
    void dir(const std::string& l, mode_t mode = 0755) {
        if (!ok() || m_known.count(l)) return;
        auto slash = l.rfind('/');
        dir(slash == 0 ? std::string("/") : l.substr(0, slash));
        if (!ok()) return;
        const std::string p = m_root + l;
        if (::mkdir(p.c_str(), mode) == 0) {
            ::chmod(p.c_str(), mode);
            m_created.push_back(p);
            ++folders;
        } else {
            struct stat st {};
            // EEXIST from something that is not a folder, or any other error, is a failure. stat
            // follows links, so a link to a folder counts as a folder.
            if (errno != EEXIST || ::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                fail("cannot create folder " + p);
                return;
            }
        }
        m_known.insert(l);
    }

    // One open, a write loop and a close per file. open's mode passes through the umask, so fchmod
    // sets it exactly, and futimens dates the file before close because nothing touches it later.
    void file(std::string_view path, std::string_view contents, mode_t mode = 0644) {
        if (!ok()) return;
        const std::string l = logical(path);
        auto slash = l.rfind('/');
        dir(slash == 0 ? std::string("/") : l.substr(0, slash));
        if (!ok()) return;
        const std::string p = m_root + l;
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        if (fd < 0) {
            fail("cannot write " + p);
            return;
        }
        size_t done = 0;
        // write may take fewer bytes than offered, so the loop continues from where it stopped and
        // retries on EINTR. A return of 0 or another error ends the loop, and the size check below
        // then reports the failure.
        while (done < contents.size()) {
            ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        bool good = done == contents.size() && ::fchmod(fd, mode) == 0;
        struct timespec ts[2] = {{time_t(m_time), 0}, {time_t(m_time), 0}};
        good = good && ::futimens(fd, ts) == 0;
        if (::close(fd) != 0) good = false;
        if (!good) {
            fail("cannot write " + p);
            return;
        }
        // Counted only after a successful close, so files is the number of files fully written.
        ++files;
    }

    void plist(std::string_view path, const PNode& root) { file(path, plistText(root)); }

    // Dates of the folders last, once nothing more is created in them.
    void finish() {
        if (!ok()) return;
        // The same m_time as every file; folders already there before the run are not in m_created
        // and keep their dates.
        struct timespec ts[2] = {{time_t(m_time), 0}, {time_t(m_time), 0}};
        for (const auto& p : m_created)
            if (::utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0) {
                fail("cannot set the date of " + p);
                return;
            }
    }

    // Running totals that generateLargeMac reads to fill its summary.
    uint64_t files = 0;
    uint64_t folders = 0;

private:
    // Appends strerror(errno) from the failing call; only the first message is kept.
    void fail(std::string message) {
        if (m_error.empty()) m_error = std::move(message) + ": " + std::strerror(errno);
    }

    std::string m_root;
    std::string m_home;
    int64_t m_time;
    std::unordered_set<std::string> m_known;  // logical folders known to exist
    std::vector<std::string> m_created;       // physical folders made here
    std::string m_error;
};

constexpr int kLargeRemainsEvery = 20;    // one removed application per 20 installed
constexpr int kLargeHelperEvery = 25;     // a login-item helper inside every 25th bundle
constexpr int kLargeAgentEvery = 10;      // a launch agent for every 10th application
constexpr int kLargeDockTiles = 12;       // the first applications sit in the Dock
// Indices of applications listed as login items; any index not below the requested count is
// skipped.
constexpr int kLargeLoginItems[] = {3, 7, 11};

// Zero-pads to at least four digits: 7 gives "0007", while 12345 keeps all five.
std::string fourDigits(int n) {
    char buf[16];
    snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

struct LargeApp {
    std::string path;  // with "~" for the home
    std::string identifier;
    std::string name;
    bool sandboxed = false;
};

// Everything follows from the index. 0 gives App0000, com.vendor00.App0000 and
// /Applications/Suite0/App0000.app, sandboxed; 21 gives ~/Applications/App0021.app and
// com.vendor21.App0021, not sandboxed. Vendors repeat every 37 indices, suite folders run from 0
// to 6, and even indices are sandboxed.
LargeApp largeApp(int index) {
    LargeApp app;
    app.name = "App" + fourDigits(index);
    char vendor[16];
    snprintf(vendor, sizeof vendor, "vendor%02d", index % 37);
    app.identifier = std::string("com.") + vendor + "." + app.name;
    if (index % 10 == 0) app.path = "/Applications/Suite" + std::to_string(index % 7) + "/" + app.name + ".app";
    else if (index % 10 == 1) app.path = "~/Applications/" + app.name + ".app";
    else app.path = "/Applications/" + app.name + ".app";
    app.sandboxed = index % 2 == 0;
    return app;
}

// 3 gives GoneTool003 with identifier org.gone3.GoneTool003, sandboxed because 3 is odd. The path
// stays empty, which keeps launch agents away from remains.
LargeApp largeRemains(int index) {
    LargeApp app;
    char name[32];
    snprintf(name, sizeof name, "GoneTool%03d", index);
    app.name = name;
    app.identifier = "org.gone" + std::to_string(index) + "." + app.name;
    app.sandboxed = index % 2 == 1;
    return app;
}

// Between 200 and 1999 bytes, fixed by the seed.
size_t smallSize(std::string_view seed) { return 200 + size_t(fnv1a(seed) % 1800); }

// The service files of one application (installed or removed). With a
// writer they are written; the answer is the top-level paths either way.
std::vector<std::string> largeServices(LargeWriter* w, const LargeApp& app, int index, int64_t when) {
    // Writing and listing share one code path, so the description cannot drift from the tree; with
    // a null writer, only the top-level paths are computed. Per application it writes one or two
    // preferences, 98 cache files and 60 support files, then 52 files in a container when
    // sandboxed or 17 in other folders otherwise, plus a launch agent for index 0, 10, 20 and so
    // on.
    std::vector<std::string> top;
    const std::string& id = app.identifier;
    // Seeds filler and size with the expanded path, so contents change with the user name; does
    // nothing without a writer.
    auto small = [&](const std::string& path) {
        if (w) w->file(path, pseudoBytes(w->logical(path), smallSize(w->logical(path))));
    };

    const std::string prefs = "~/Library/Preferences/" + id + ".plist";
    top.push_back(prefs);
    if (w) w->plist(prefs, preferencesFor(w->logical(prefs), when));
    if (index % 3 == 0) {
        const std::string byHost = "~/Library/Preferences/ByHost/" + id + "." HOST_UUID ".plist";
        top.push_back(byHost);
        if (w) w->plist(byHost, preferencesFor(w->logical(byHost), when));
    }

    const std::string caches = "~/Library/Caches/" + id;
    top.push_back(caches);
    small(caches + "/Cache.db");
    small(caches + "/Cache.db-wal");
    // The loops make 4 × 4 × 6 = 96 entries spread over 16 two-level folders: a=0, b=0 gives
    // /fsCachedData/04/08/. Each name adds a·100 + b·10 + c to the identifier's hash, giving 96
    // different offsets from 0 to 335.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 6; ++c) {
                char entry[64];
                snprintf(entry, sizeof entry, "/fsCachedData/%X%X/%X%X/%08X", a, b + 4, b, a + 8,
                         unsigned(fnv1a(id) + unsigned(a * 100 + b * 10 + c)));
                small(caches + entry);
            }

    const std::string support = "~/Library/Application Support/" + app.name;
    top.push_back(support);
    for (int k = 0; k < 30; ++k) {
        char part[32];
        snprintf(part, sizeof part, "/Data/part%02d.bin", k);
        small(support + part);
    }
    for (char letter = 'a'; letter <= 'e'; ++letter)
        for (int k = 0; k < 6; ++k) {
            char entry[32];
            snprintf(entry, sizeof entry, "/Index/%c/entry%02d", letter, k);
            small(support + entry);
        }

    if (app.sandboxed) {
        const std::string container = "~/Library/Containers/" + id;
        top.push_back(container);
        if (w) {
            w->plist(container + "/.com.apple.containermanagerd.metadata.plist",
                     dict({{"MCMMetadataContentClass", integer(2)},
                           {"MCMMetadataIdentifier", str(id)},
                           {"MCMMetadataSchemaVersion", integer(1)}}));
            const std::string data = container + "/Data/Library";
            w->plist(data + "/Preferences/" + id + ".plist", preferencesFor(w->logical(data) + "/" + id, when));
        }
        // Forty cache blobs in four folders named from a × 37 in hex: 00, 25, 4A and 6F.
        for (int a = 0; a < 4; ++a)
            for (int c = 0; c < 10; ++c) {
                char entry[48];
                snprintf(entry, sizeof entry, "/%02X/blob%02d", a * 37, c);
                small(container + "/Data/Library/Caches/" + id + entry);
            }
        for (int k = 0; k < 10; ++k) small(container + "/Data/Library/Application Support/" + app.name + "/f" +
                                           std::to_string(k));
    } else {
        const std::string saved = "~/Library/Saved Application State/" + id + ".savedState";
        const std::string logs = "~/Library/Logs/" + app.name;
        const std::string http = "~/Library/HTTPStorages/" + id;
        const std::string webkit = "~/Library/WebKit/" + id;
        const std::string cookies = "~/Library/Cookies/" + id + ".binarycookies";
        // Non-sandboxed applications own five more top-level paths, in this order: saved state,
        // logs, HTTP storage, WebKit data and cookies.
        top.insert(top.end(), {saved, logs, http, webkit, cookies});
        if (w)
            w->plist(saved + "/windows.plist",
                     array({dict({{"NSWindowID", integer(1)}, {"NSTitle", str(app.name)}})}));
        small(saved + "/data.data");
        small(saved + "/window_1.data");
        for (int k = 0; k < 8; ++k) small(logs + "/" + app.name + "." + std::to_string(k) + ".log");
        small(http + "/httpstorages.sqlite");
        small(http + "/httpstorages.sqlite-wal");
        small(webkit + "/WebsiteData/LocalStorage/file__0.localstorage");
        small(webkit + "/WebsiteData/IndexedDB/v1/db.sqlite3");
        small(webkit + "/WebsiteData/IndexedDB/v1/db.sqlite3-wal");
        small(cookies);
    }

    // Only installed applications have a path, so remains never get an agent; the agent runs the
    // bundle's expanded executable path.
    if (index % kLargeAgentEvery == 0 && !app.path.empty()) {
        const std::string agent = "~/Library/LaunchAgents/" + id + ".agent.plist";
        top.push_back(agent);
        if (w) {
            const std::string program = w->logical(app.path) + "/Contents/MacOS/" + app.name;
            w->plist(agent, dict({{"Label", str(id + ".agent")},
                                  {"ProgramArguments", array({str(program)})},
                                  {"RunAtLoad", boolean(true)}}));
        }
    }
    return top;
}

// The keys are already alphabetical, and LSUIElement for helpers still sorts after
// LSMinimumSystemVersion.
PNode largeInfoPlist(const std::string& identifier, const std::string& name, const std::string& version, bool agent) {
    PNode info = dict({{"CFBundleDevelopmentRegion", str("en")},
                       {"CFBundleExecutable", str(name)},
                       {"CFBundleIconFile", str("AppIcon")},
                       {"CFBundleIdentifier", str(identifier)},
                       {"CFBundleInfoDictionaryVersion", str("6.0")},
                       {"CFBundleName", str(name)},
                       {"CFBundlePackageType", str("APPL")},
                       {"CFBundleShortVersionString", str(version)},
                       {"CFBundleVersion", str(version)},
                       {"LSMinimumSystemVersion", str("11.0")}});
    if (agent) set(info, "LSUIElement", boolean(true));
    return info;
}

// Writes 14 files per bundle, or 16 with a helper. The version is (1 + index % 9).(index % 13), so
// index 24 gives 7.11, and the icon colour is the low 24 bits of the identifier's hash.
void writeLargeBundle(LargeWriter& w, const LargeApp& app, int index) {
    const std::string bundle = w.logical(app.path);
    const std::string contents = bundle + "/Contents";
    const std::string version = std::to_string(1 + index % 9) + "." + std::to_string(index % 13);
    w.plist(contents + "/Info.plist", largeInfoPlist(app.identifier, app.name, version, false));
    w.file(contents + "/PkgInfo", "APPL????");
    w.file(contents + "/MacOS/" + app.name,
           executableBytes(bundle, size_t(8 + index % 16) * 1024 + fnv1a(bundle) % 4096), 0755);
    w.file(contents + "/Resources/AppIcon.icns", icnsWithColour(uint32_t(fnv1a(app.identifier) & 0xFFFFFF)));
    w.file(contents + "/Resources/en.lproj/InfoPlist.strings",
           "/* Localized versions of Info.plist keys */\n\"CFBundleName\" = \"" + app.name + "\";\n");
    for (int k = 0; k < 8; ++k) {
        const std::string res = contents + "/Resources/res" + std::to_string(k) + ".dat";
        // Eight resources of twice smallSize each, 400 to 3998 bytes.
        w.file(res, pseudoBytes(res, smallSize(res) * 2));
    }
    PNode files = dict();
    set(files, "Resources/AppIcon.icns", dict({{"optional", boolean(false)}}));
    w.plist(contents + "/_CodeSignature/CodeResources", dict({{"files", files}}));
    // Indices 24, 49, 74 and so on get a helper, one in every 25.
    if (index % kLargeHelperEvery == kLargeHelperEvery - 1) {
        const std::string helperName = app.name + "Helper";
        const std::string helper = contents + "/Library/LoginItems/" + helperName + ".app/Contents";
        w.plist(helper + "/Info.plist", largeInfoPlist(app.identifier + "Helper", helperName, version, true));
        w.file(helper + "/MacOS/" + helperName, executableBytes(helper, 12 * 1024), 0755);
    }
}

}  // namespace

// Describes application index exactly as generateLargeMac writes it, by running largeServices
// without a writer; the date 0 goes unused in that case.
SampleApp largeSampleApplication(int index, const SampleTreeOptions& options) {
    const std::string home = "/Users/" + options.userName;
    LargeApp app = largeApp(index);
    SampleApp out{expandHome(app.path, home), app.identifier, app.name, {}};
    for (const auto& p : largeServices(nullptr, app, index, 0)) out.serviceFiles.push_back(expandHome(p, home));
    return out;
}

// Writes the given number of bundles with their services, applications / 20 remains, a Dock
// holding the first 12, and login items for indices 3, 7 and 11 when present, then dates the
// folders. Every date is daysAgo(30). On success, summary receives the counts when it is not null.
bool generateLargeMac(const std::string& physicalFolder, int applications, const SampleTreeOptions& options,
                      std::string* error, LargeTreeSummary* summary) {
    auto failWith = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!validUserName(options.userName)) return failWith("unusable user name \"" + options.userName + "\"");
    if (physicalFolder.empty()) return failWith("no folder given");
    // Zero is allowed and gives only the base files plus the Dock and login-item lists.
    if (applications < 0) return failWith("a negative number of applications");

    std::error_code ec;
    fs::create_directories(physicalFolder, ec);
    if (ec) return failWith("cannot create " + physicalFolder + ": " + ec.message());
    std::string root = fs::absolute(physicalFolder, ec).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root == "/") root.clear();

    const std::string home = "/Users/" + options.userName;
    const int64_t when = daysAgo(30);
    LargeWriter w(root, home, when);
    LargeTreeSummary counts;

    w.file("/etc/passwd", options.userName + ":*:" + std::to_string(getuid()) + ":" + std::to_string(getgid()) + ":" +
                              options.userName + ":" + home + ":/bin/zsh\n");
    w.plist("/System/Library/CoreServices/SystemVersion.plist",
            dict({{"ProductBuildVersion", str("22G313")},
                  {"ProductName", str("macOS")},
                  {"ProductUserVisibleVersion", str("13.6.1")},
                  {"ProductVersion", str("13.6.1")}}));
    for (const char* folder : {"/Applications/Utilities", "/Library/Application Support", "/Library/LaunchDaemons",
                               "~/Desktop", "~/Documents", "~/Downloads", "~/Applications", "~/Library/LaunchAgents"})
        w.dir(w.logical(folder));
    w.dir(w.logical("~/.Trash"), 0700);
    // Two files so far, /etc/passwd and SystemVersion.plist; baseFiles lets the summary subtract
    // them.
    const uint64_t baseFiles = w.files;

    // The loop stops at the first failure. bundleFiles counts only what writeLargeBundle adds, as
    // the change in w.files.
    for (int i = 0; i < applications && w.ok(); ++i) {
        LargeApp app = largeApp(i);
        const uint64_t before = w.files;
        writeLargeBundle(w, app, i);
        counts.bundleFiles += w.files - before;
        ++counts.applications;
        largeServices(&w, app, i, when);
    }
    // One remains per 20 applications, rounded down: 99 give 4, and 100 give 5.
    for (int r = 0; r < applications / kLargeRemainsEvery && w.ok(); ++r) {
        largeServices(&w, largeRemains(r), r, when);
        ++counts.remains;
    }

    // The Dock and the login items name the first applications.
    PNode tiles = array();
    // At most 12 tiles, with GUIDs 5000 upward in index order.
    for (int i = 0; i < std::min(applications, kLargeDockTiles); ++i) {
        LargeApp app = largeApp(i);
        tiles.items.push_back(dict({
            {"GUID", integer(5000 + i)},
            {"tile-data", dict({{"bundle-identifier", str(app.identifier)},
                                {"file-data", dict({{"_CFURLString", str(fileURL(w.logical(app.path)))},
                                                    {"_CFURLStringType", integer(15)}})},
                                {"file-label", str(app.name)}})},
            {"tile-type", str("file-tile")},
        }));
    }
    w.plist("~/Library/Preferences/com.apple.dock.plist",
            dict({{"persistent-apps", tiles}, {"persistent-others", array()}, {"version", integer(1)}}));
    PNode loginItems = array();
    int64_t loginId = 1;
    // IDs count only the items actually written: with 8 applications, indices 3 and 7 get IDs 1
    // and 2, and 11 is skipped.
    for (int i : kLargeLoginItems) {
        if (i >= applications) continue;
        LargeApp app = largeApp(i);
        loginItems.items.push_back(
            dict({{"ID", integer(loginId++)}, {"Name", str(app.name)}, {"Path", str(w.logical(app.path))}}));
    }
    w.plist("~/Library/Preferences/com.apple.loginitems.plist",
            dict({{"SessionItems", dict({{"CustomListItems", loginItems}})}}));

    w.finish();
    if (!w.ok()) return failWith(w.error());
    // For 100 applications, this is the service files of the 100 applications and their 5 remains.
    counts.libraryFiles = w.files - baseFiles - counts.bundleFiles - 2;  // less the Dock and login-item lists
    counts.folders = w.folders;
    if (summary) *summary = counts;
    return true;
}
