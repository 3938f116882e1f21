// Which application each file goes to, seen through brisqo-scan on small
// Macs laid out in temporary folders: no name rule, vendor folder or suite
// gives one application another application's files, while the classes of
// files the scan finds keep going to their applications.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// The fixed home folder that every "~" path stands for; the passwd file written by scan gives the
// one user this folder as home, and files are laid out under the root's copy of it.
constexpr const char* kHome = "/Users/appleseed";

// One application bundle to lay out: scan writes an Info.plist from these fields and an executable
// file under path/Contents/MacOS.
struct MacApp {
    std::string path;        // /Applications/Name.app
    std::string identifier;  // empty for none
    std::string name;        // CFBundleName
    std::string executable;  // empty: the name
};

// A small Mac: applications, files ("~" for the home folder; a folder when
// the path ends in "/"), broken aliases and the user's skip list.
struct MiniMac {
    std::vector<MacApp> apps;
    // Each entry becomes a real file under the scan root; a trailing "/" makes a folder, which is
    // created by writing a single "data" file inside it, so such a folder is never empty.
    std::vector<std::string> files;
    // Each becomes a symbolic link whose target does not exist.
    std::vector<std::string> brokenAliases;
    std::vector<std::string> skipList;  // paths as stored
};

// Turns a case path into the form the scan's output is compared in: a leading "~" becomes kHome
// and trailing slashes are dropped, so "~/Library/Caches/X/" becomes kHome + "/Library/Caches/X".
// A lone "/" is kept because the loop stops at one character. Expectations and lookups all go
// through this so they match the scan's keys.
std::string logical(const std::string& path) {
    std::string full = path.rfind("~", 0) == 0 ? kHome + path.substr(1) : path;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

// Escapes only the three characters that matter inside element text; quotes are left as they are,
// which is enough because values never go into attributes.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Builds an XML property list whose dict holds only string values, in the order given; each key
// and value is escaped, so names with "&" or "<" survive. Used for Info.plist files, the system
// version file, plain .plist leftovers and the skip list.
std::string plist(const std::vector<std::pair<std::string, std::string>>& strings) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto& [key, value] : strings)
        text += "<key>" + xmlEscaped(key) + "</key><string>" + xmlEscaped(value) + "</string>";
    return text + "</dict></plist>\n";
}

// One scanned entry: its list, identifier, bundle and files (path -> shared).
struct ScannedEntry {
    // list is the output list the entry came in, such as "applications" or "skipped"; id is its
    // identifier and path its bundle, empty when the JSON path is not a string.
    std::string list, id, path;
    // Keyed by the path as the scan prints it; the flag is the file's "shared" value, false when
    // the scan leaves it out.
    std::map<std::string, bool> files;
};

// Owns one temporary folder for the life of the object; each scan call rebuilds a fresh Mac under
// folder/root, runs the scan tool on it and keeps the parsed entries for owners and application to
// query.
class MiniMacScan {
public:
    MiniMacScan() {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-ownership-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place; on failure folder stays empty.
        if (mkdtemp(tmpl.data())) folder = tmpl;
    }
    ~MiniMacScan() {
        std::error_code ec;
        // Errors land in ec, so a failed removal cannot throw out of the destructor.
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    // Lays the Mac out afresh and scans it.
    bool scan(const MiniMac& mac, std::string* error) {
        // Everything the scan sees lives under this root; paths in a MiniMac are logical and get
        // this prefix only when written.
        const std::string root = folder + "/root";
        std::error_code ec;
        // Removing the previous root first means a second scan on the same object sees none of the
        // earlier Mac's files.
        fs::remove_all(root, ec);
        // A passwd line for one user with the test process's own uid and gid, kHome as home folder
        // and zsh as shell.
        write(root, "/etc/passwd",
              "appleseed:*:" + std::to_string(getuid()) + ":" + std::to_string(getgid()) + ":appleseed:" + kHome +
                  ":/bin/zsh\n");
        // A minimal system version file with fixed values, written as a plist like every other
        // property file here.
        write(root, "/System/Library/CoreServices/SystemVersion.plist",
              plist({{"ProductName", "macOS"}, {"ProductVersion", "13.6.1"}, {"ProductBuildVersion", "22G313"}}));
        // The usual per-user Library folders exist even when a case puts nothing in them.
        for (const char* place : {"Preferences", "Caches", "Application Support", "Containers", "Group Containers", "Logs",
                                  "Saved Application State"})
            fs::create_directories(root + kHome + "/Library/" + place);
        fs::create_directories(root + kHome + "/.Trash");
        fs::create_directories(root + "/Library/Application Support");
        for (const auto& app : mac.apps) {
            // An empty executable falls back to the bundle name; the cases that set one get that
            // file name instead.
            const std::string executable = app.executable.empty() ? app.name : app.executable;
            std::vector<std::pair<std::string, std::string>> info{
                {"CFBundleName", app.name}, {"CFBundleExecutable", executable}, {"CFBundlePackageType", "APPL"}};
            // Without an identifier the Info.plist has no CFBundleIdentifier key at all, which is
            // how syncWithoutId is laid out.
            if (!app.identifier.empty()) info.emplace_back("CFBundleIdentifier", app.identifier);
            write(root, app.path + "/Contents/Info.plist", plist(info));
            // Writes a shell script at the path CFBundleExecutable names, so the bundle's declared
            // executable exists.
            write(root, app.path + "/Contents/MacOS/" + executable, "#!/bin/sh\n");
        }
        for (const auto& file : mac.files) {
            // A folder path gets a "data" file inside it; a file ending in ".plist" gets a valid
            // one-entry plist, any other file the single byte "x".
            if (file.back() == '/') write(root, logical(file) + "/data", "x");
            else write(root, logical(file), file.ends_with(".plist") ? plist({{"a", "b"}}) : std::string("x"));
        }
        for (const auto& alias : mac.brokenAliases) {
            fs::create_directories(fs::path(root + logical(alias)).parent_path());
            // ec takes the error when the link cannot be made, such as when a file already sits at
            // that path.
            fs::create_symlink("/nowhere/gone", root + logical(alias), ec);
        }
        // An empty skipList leaves the tool's preference plist unwritten altogether.
        if (!mac.skipList.empty()) {
            nlohmann::json items = nlohmann::json::array();
            for (const auto& path : mac.skipList)
                items.push_back({{"path", path}, {"isDirectory", !path.ends_with(".app")}});
            // The whole array goes into the plist as one JSON string under its key.
            write(root, std::string(kHome) + "/Library/Preferences/com.quorvel.Brisqo-Pro.plist",
                  plist({{"KEY_skip_applications_JSON", items.dump()}}));
        }
        // The root is passed in the BRISQO_ROOT environment variable; both paths are single-quoted
        // so spaces survive the shell, and stderr is discarded so only the tool's stdout is
        // parsed.
        const std::string command = "BRISQO_ROOT='" + root + "' '" + BRISQO_SCAN_TOOL + "' --no-sizes 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            *error = "cannot start brisqo-scan";
            return false;
        }
        std::string output;
        char buffer[1 << 16];
        // Reads until fread returns 0, in 64 KiB chunks, so output of any length is kept whole.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        // Any non-zero status from pclose fails the scan; the entries of an earlier scan are then
        // left untouched, since they are cleared only below.
        if (pclose(pipe) != 0) {
            *error = "brisqo-scan failed";
            return false;
        }
        // Cleared only once the tool has succeeded; from here on, pointers returned by
        // application() for the previous scan are invalid.
        entries.clear();
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            // One JSON object per line; parse is told not to throw, so a line that is not JSON
            // comes back discarded and is skipped, like any object without a "list" key.
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_discarded() || !json.contains("list")) continue;
            // An entry whose path is not a string, such as null, gets an empty path and so is
            // never matched by application().
            ScannedEntry entry{json["list"], json["id"], json["path"].is_string() ? json["path"].get<std::string>() : "", {}};
            // Each file object needs a string "path"; shared defaults to false when absent.
            for (const auto& file : json["files"])
                entry.files[file["path"].get<std::string>()] = file.value("shared", false);
            entries.push_back(std::move(entry));
        }
        return true;
    }

    // The identifiers of the application (not group) and remains entries that
    // list the path, sorted.
    std::vector<std::string> owners(const std::string& path) const {
        // Entries in the "skipped" list and group entries, whose ids start with "g:", are left
        // out; ids of any other shape, such as one beginning "ch:", still count.
        std::vector<std::string> ids;
        for (const auto& entry : entries)
            if (entry.list != "skipped" && entry.id.rfind("g:", 0) != 0 && entry.files.count(logical(path)))
                ids.push_back(entry.id);
        // Sorted so each expected list can be written in one fixed order, whatever order the tool
        // prints entries in; an empty result means nobody's.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The entry of the installed application with that bundle.
    const ScannedEntry* application(const std::string& bundle) const {
        // The first match wins; the returned pointer stays valid only until the next scan clears
        // entries.
        for (const auto& entry : entries)
            if (entry.list == "applications" && entry.path == bundle && entry.id.rfind("g:", 0) != 0) return &entry;
        return nullptr;
    }

    // Public so a test can walk every entry, as the check on identifier seams does.
    std::vector<ScannedEntry> entries;

private:
    // Parent folders are created first, so a path of any depth can be written.
    static void write(const std::string& root, const std::string& logicalPath, const std::string& contents) {
        fs::create_directories(fs::path(root + logicalPath).parent_path());
        std::ofstream(root + logicalPath, std::ios::binary) << contents;
    }
    // Empty when mkdtemp failed.
    std::string folder;
};

struct PlacementCase {
    // Printed with each failure, and also searched for "trailing slash" to pick the one case with
    // an extra check.
    const char* what;
    MiniMac mac;
    // path -> the identifiers of the entries that list it (none: nobody's)
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
};

// Each case gets its own MiniMacScan and temporary folder; each expected path is compared with
// owners, so its sorted ids must match exactly, and an empty list requires that no application or
// remains entry list it.
TEST(FileOwnershipScanTest, EachFileOfTheExamplesGoesToTheApplicationItBelongsTo) {
    const MacApp arc{"/Applications/Arc.app", "company.thebrowser.Browser", "Arc", ""};
    const MacApp bear{"/Applications/Bear.app", "net.shinyfrog.bear", "Bear", ""};
    const MacApp notion{"/Applications/Notion.app", "notion.id", "Notion", ""};
    const MacApp rel{"/Applications/Rel.app", "com.example.rel", "Rel", ""};
    const MacApp viber{"/Applications/Viber.app", "com.viber.osx", "Viber", ""};
    const MacApp azure{"/Applications/Azure Data Studio - Insiders.app", "com.azuredatastudio.oss.insiders",
                       "Azure Data Studio - Insiders", "Electron"};
    const MacApp code{"/Applications/Visual Studio Code - Insiders.app", "com.microsoft.VSCodeInsiders",
                      "Visual Studio Code - Insiders", "Electron"};
    const MacApp calibre{"/Applications/calibre.app", "net.kovidgoyal.calibre", "calibre", ""};
    const MacApp alfred{"/Applications/Alfred 2.app", "com.runningwithcrayons.Alfred-2", "Alfred 2", ""};
    const MacApp edit{"/Applications/Acme Labs Suite/Edit.app", "com.acme.labs.Edit", "Edit", ""};
    const MacApp mail{"/Applications/Acme Labs Suite/Mail.app", "com.acme.labs.Mail", "Mail", ""};
    const MacApp lite{"/Applications/Sync Helper Lite.app", "com.acme.labs.SyncHelper.Lite", "Sync Helper Lite", ""};
    const MacApp sync{"/Applications/Sync Helper.app", "com.acme.labs.SyncHelper", "Sync Helper", ""};
    const MacApp syncWithoutId{"/Applications/Sync Helper.app", "", "Sync Helper", ""};
    const MacApp tool{"/Applications/SkipDir/Tool.app", "com.example.tool", "Tool", ""};
    const MacApp zqv1{"/Applications/App.app", "com.zqv1.app", "App", ""};
    const MacApp onePassword{"/Applications/1Password.app", "com.1password.1password", "1Password", ""};
    const MacApp golang{"/Applications/Go.app", "com.acme.go", "Go", ""};
    const MacApp goPlus{"/Applications/Go Plus.app", "com.acme.goplus", "Go Plus", ""};

    // Expected ids are "bi:" followed by the lower-cased bundle identifier, so
    // "com.acme.labs.SyncHelper" becomes "bi:com.acme.labs.synchelper".
    const std::string azureId = "bi:com.azuredatastudio.oss.insiders", codeId = "bi:com.microsoft.vscodeinsiders";
    const std::string liteId = "bi:com.acme.labs.synchelper.lite", syncId = "bi:com.acme.labs.synchelper";
    // The Lite identifier followed by the full identifier in one file name, which can be split at
    // many dots; the last check in this test looks for the seam "lite.com." in every entry id.
    const std::string joined = "~/Library/Preferences/com.acme.labs.SyncHelper.Lite.com.acme.labs.SyncHelper.plist";
    const std::vector<std::string> acmeFolders{"~/Library/Application Support/Acme Labs/Sync Helper/x.db",
                                               "~/Library/Application Support/Acme Labs/Lite.db",
                                               "/Library/Application Support/Acme Labs/Sync Helper/y.db"};

    // Each case gives apps, files, broken aliases and skip list in MiniMac order, then paths with
    // their expected owners; those paths go through logical inside owners, so they may start with
    // "~" and need no trailing slash.
    const std::vector<PlacementCase> cases = {
        {"a glued word is no suffix; a known suffix is",
         {{arc, bear, notion, rel, viber},
          {"~/Library/Application Support/ArcGIS/", "~/Library/Application Support/BearSSL/",
           "~/Library/Application Support/NotionEnhancer/", "~/Library/Application Support/ViberPC/",
           "~/Library/Logs/Viber_debug.log", "~/Library/Application Support/Bear/"},
          {"/Applications/RelEscape"},
          {}},
         {{"~/Library/Application Support/ArcGIS", {}},
          {"~/Library/Application Support/BearSSL", {}},
          {"~/Library/Application Support/NotionEnhancer", {}},
          {"/Applications/RelEscape", {}},
          {"~/Library/Application Support/ViberPC", {"bi:com.viber.osx"}},
          {"~/Library/Logs/Viber_debug.log", {"bi:com.viber.osx"}},
          {"~/Library/Application Support/Bear", {"bi:net.shinyfrog.bear"}}}},
        {"an edition word alone decides nothing",
         {{azure},
          {"~/Library/Application Support/Foo - Insiders/", "~/Library/Application Support/Insiders/",
           "~/Library/Application Support/Code - Insiders/", "~/Library/Caches/Code - Insiders/",
           "~/Library/Application Support/azuredatastudio/"},
          {},
          {}},
         {{"~/Library/Application Support/Foo - Insiders", {}},
          {"~/Library/Application Support/Insiders", {}},
          {"~/Library/Application Support/Code - Insiders", {}},
          {"~/Library/Caches/Code - Insiders", {}},
          {"~/Library/Application Support/azuredatastudio", {azureId}}}},
        {"the end of an installed application's name goes to it",
         {{azure, code},
          {"~/Library/Application Support/Foo - Insiders/", "~/Library/Application Support/Insiders/",
           "~/Library/Application Support/Code - Insiders/", "~/Library/Caches/Code - Insiders/",
           "~/Library/Application Support/Data Studio - Insiders/"},
          {},
          {}},
         {{"~/Library/Application Support/Foo - Insiders", {}},
          {"~/Library/Application Support/Insiders", {}},
          {"~/Library/Application Support/Code - Insiders", {codeId}},
          {"~/Library/Caches/Code - Insiders", {codeId}},
          {"~/Library/Application Support/Data Studio - Insiders", {azureId}}}},
        {"the end of the only installed edition's name",
         {{code}, {"~/Library/Application Support/Code - Insiders/", "~/Library/Caches/Code - Insiders/"}, {}, {}},
         {{"~/Library/Application Support/Code - Insiders", {codeId}}, {"~/Library/Caches/Code - Insiders", {codeId}}}},
        {"a vendor's products that are gone go to its one installed application",
         {{calibre, alfred, zqv1, onePassword},
          {"~/Library/Preferences/net.kovidgoyal.kitty.plist", "~/Library/Caches/net.kovidgoyal.kitty/",
           "~/Library/Saved Application State/net.kovidgoyal.kitty.savedState/",
           "~/Library/Preferences/com.runningwithcrayons.Alfred-3.plist",
           "~/Library/Caches/com.runningwithcrayons.Alfred-3/", "~/Library/Preferences/net.kovidgoyal.calibre.plist",
           "~/Library/Preferences/com.runningwithcrayons.Alfred-2.plist", "~/Library/Containers/com.zqv1.other.thing/",
           "~/Library/Containers/com.1password.safari/"},
          {},
          {}},
         {{"~/Library/Preferences/net.kovidgoyal.kitty.plist", {"bi:net.kovidgoyal.calibre"}},
          {"~/Library/Caches/net.kovidgoyal.kitty", {"bi:net.kovidgoyal.calibre"}},
          {"~/Library/Saved Application State/net.kovidgoyal.kitty.savedState", {"bi:net.kovidgoyal.calibre"}},
          {"~/Library/Preferences/com.runningwithcrayons.Alfred-3.plist", {"bi:com.runningwithcrayons.alfred-2"}},
          {"~/Library/Caches/com.runningwithcrayons.Alfred-3", {"bi:com.runningwithcrayons.alfred-2"}},
          {"~/Library/Preferences/net.kovidgoyal.calibre.plist", {"bi:net.kovidgoyal.calibre"}},
          {"~/Library/Preferences/com.runningwithcrayons.Alfred-2.plist", {"bi:com.runningwithcrayons.alfred-2"}},
          {"~/Library/Containers/com.zqv1.other.thing", {"bi:com.zqv1.app"}},
          {"~/Library/Containers/com.1password.safari", {"bi:com.1password.1password"}}}},
        {"a skip-listed sibling keeps its files and its vendor's folder",
         {{golang, goPlus},
          {"/Library/Application Support/Acme/license.dat", "~/Library/Preferences/com.acme.goplus.plist",
           "~/Library/Preferences/com.acme.go.plist", "~/Library/Preferences/com.acme.old.plist"},
          {},
          {"/Applications/Go Plus.app"}},
         {{"/Library/Application Support/Acme", {}},
          {"/Library/Application Support/Acme/license.dat", {}},
          {"~/Library/Preferences/com.acme.goplus.plist", {}},
          {"~/Library/Preferences/com.acme.go.plist", {"bi:com.acme.go"}},
          {"~/Library/Preferences/com.acme.old.plist", {"bi:com.acme.go"}}}},
        {"a skip-listed application's data stays with it",
         {{edit, mail},
          {"~/Library/Application Support/Acme Labs/Mail/state.plist", "~/Library/Application Support/Acme Labs/shared.db",
           "~/Library/Preferences/com.acme.labs.Mail.plist", "~/Library/Preferences/com.acme.labs.Edit.plist"},
          {},
          {"/Applications/Acme Labs Suite/Mail.app"}},
         {{"~/Library/Application Support/Acme Labs", {}},
          {"~/Library/Preferences/com.acme.labs.Mail.plist", {}},
          {"~/Library/Preferences/com.acme.labs.Edit.plist", {"ch:bi:com.acme.labs.edit<<<g:/Applications/Acme Labs Suite"}}}},
        {"a stored skip entry with a trailing slash still skips",
         {{tool, {"/Applications/Other.app", "com.example.other", "Other", ""}},
          {"~/Library/Preferences/com.example.tool.plist"},
          {},
          {"/Applications//SkipDir/./"}},
         {{"~/Library/Preferences/com.example.tool.plist", {}}}},
    };
    // ASSERT_TRUE returns from the whole test, so a failed scan skips the remaining cases and the
    // joined-identifier checks below.
    for (const auto& c : cases) {
        // A fresh object per case gives each case its own temporary folder, removed when the
        // iteration ends.
        MiniMacScan scan;
        std::string error;
        ASSERT_TRUE(scan.scan(c.mac, &error)) << c.what << ": " << error;
        for (const auto& [path, owners] : c.expected) EXPECT_EQ(scan.owners(path), owners) << c.what << ": " << path;
        // This check is chosen by the case's text, so renaming that case drops it; with the skip
        // entry stored as "/Applications//SkipDir/./", Tool.app inside that folder must have no
        // applications entry.
        if (std::string(c.what).find("trailing slash") != std::string::npos) {
            EXPECT_EQ(scan.application("/Applications/SkipDir/Tool.app"), nullptr);
        }
    }

    // Two applications' identifiers joined in one name, and a vendor folder
    // holding a folder named after one of them: never the other's alone.
    for (const MacApp& second : {sync, syncWithoutId}) {
        // Both runs lay out the joined plist and three files under "Acme Labs" folders, one inside
        // a folder named "Sync Helper"; the second app keeps the same bundle path in both runs,
        // once with an identifier and once without.
        MiniMac mac{{lite, second}, {joined}, {}, {}};
        mac.files.insert(mac.files.end(), acmeFolders.begin(), acmeFolders.end());
        MiniMacScan scan;
        std::string error;
        ASSERT_TRUE(scan.scan(mac, &error)) << error;
        const auto* liteEntry = scan.application(lite.path);
        const auto* secondEntry = scan.application(second.path);
        // Checked before either pointer is dereferenced below.
        ASSERT_TRUE(liteEntry && secondEntry);
        for (const std::string folder : {"~/Library/Application Support/Acme Labs", "/Library/Application Support/Acme Labs"}) {
            // Nothing is required when the scan leaves a folder off Lite's list; when Lite lists
            // it, the second app must list it too and Lite's copy must be marked shared, so the
            // folder is never Lite's alone.
            const bool listedForLite = liteEntry->files.count(logical(folder)) != 0;
            if (listedForLite) {
                EXPECT_TRUE(secondEntry->files.count(logical(folder))) << folder;
                EXPECT_TRUE(liteEntry->files.at(logical(folder))) << folder << " is not marked shared";
            }
        }
        // Only with an identifier can the joined name be matched to both; the sorted pair puts
        // syncId first because it is a prefix of liteId.
        if (!second.identifier.empty()) {
            EXPECT_EQ(scan.owners(joined), (std::vector<std::string>{syncId, liteId}));
        }
        // No domain is cut across the two identifiers.
        for (const auto& entry : scan.entries) EXPECT_EQ(entry.id.find("lite.com."), std::string::npos) << entry.id;
    }
}

// ---------------------------------------------------------------------------
// Generated Macs

// Made-up words that name nothing: syllables of a fixed alphabet.
std::string madeUpWord(std::mt19937& random, bool capital = true) {
    // Twenty two-letter syllables, each starting with a lowercase letter; three are drawn per
    // word, giving 8000 possible six-letter words such as "kaloru".
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ru", "ze", "ta", "vo", "ni", "pe", "su", "do", "fa",
                                             "gu", "be", "xo", "wi", "ja", "qe", "hu", "yo"};
    // The engine's sequence is fixed by the seed, but uniform_int_distribution's mapping may
    // differ between standard libraries, so a seed names the same Mac only with the same library.
    std::uniform_int_distribution<size_t> pick(0, std::size(kSyllables) - 1);
    std::string word;
    for (int i = 0; i < 3; ++i) word += kSyllables[pick(random)];
    // Valid because every syllable starts with a lowercase letter: "kaloru" becomes "Kaloru".
    if (capital) word[0] = char(word[0] - 'a' + 'A');
    return word;
}

std::string lower(std::string text) {
    // Casting to unsigned char first keeps tolower defined for bytes above 127.
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Each expectation pairs a logical path with the bundle path of the application it concerns.
struct GeneratedMac {
    MiniMac mac;
    // file -> bundle of the application that must list it
    std::vector<std::pair<std::string, std::string>> belongs;
    // file -> bundle of an application that must never list it alone
    std::vector<std::pair<std::string, std::string>> notAlone;
    // file -> bundle of an application that must never list it
    std::vector<std::pair<std::string, std::string>> never;
};

// One Mac around four installed applications: near misses of each one's
// names, its vendor's products that are gone, a skip-listed suite sibling, a vendor
// folder holding another application's folder and identifiers joined in one
// name, beside the files the scan finds for each today.
GeneratedMac generateMac(unsigned seed) {
    // Every madeUpWord call advances this engine, so adding or moving a call changes every later
    // word drawn for the same seed.
    std::mt19937 random(seed);
    GeneratedMac out;
    auto& mac = out.mac;
    // vendor and product are lower-case words; the bundle identifier is "com." + vendor + "." +
    // product.
    struct App {
        MacApp bundle;
        std::string vendor, product;
    };
    std::vector<App> apps;
    const std::string suite = madeUpWord(random) + " Suite";
    // apps[1] gets a four-part name ending " - Insiders", such as "Kaloru Mizeta Pesuvo -
    // Insiders", and apps[2] sits in the suite folder; apps[0] and apps[3] have one-word names
    // directly in /Applications.
    for (int i = 0; i < 4; ++i) {
        App app;
        app.vendor = lower(madeUpWord(random));
        std::string name = madeUpWord(random);
        // One with a name of three words and an edition, one in a suite.
        if (i == 1) name += " " + madeUpWord(random) + " " + madeUpWord(random) + " - Insiders";
        app.product = lower(madeUpWord(random));
        const std::string folder = i == 2 ? "/Applications/" + suite + "/" : "/Applications/";
        // Example: vendor "kalomi" and product "zetavo" give identifier "com.kalomi.zetavo".
        app.bundle = {folder + name + ".app", "com." + app.vendor + "." + app.product, name, ""};
        apps.push_back(app);
        mac.apps.push_back(app.bundle);
    }
    // The suite's skip-listed sibling, of the same vendor as its member.
    const std::string skippedName = madeUpWord(random);
    // Uses apps[2]'s vendor, so the two identifiers share one vendor prefix.
    const std::string skippedId = "com." + apps[2].vendor + "." + lower(madeUpWord(random));
    mac.apps.push_back({"/Applications/" + suite + "/" + skippedName + ".app", skippedId, skippedName, ""});
    // Stored with a trailing slash, while the bundle itself is laid out at the path without it.
    mac.skipList.push_back("/Applications/" + suite + "/" + skippedName + ".app/");

    // Every call lays the file out; only with a non-null list is its logical path recorded against
    // bundle, so nullptr places a file with no expectation.
    auto add = [&](const std::string& file, std::vector<std::pair<std::string, std::string>>* list,
                   const std::string& bundle) {
        mac.files.push_back(file);
        if (list) list->emplace_back(logical(file), bundle);
    };
    for (size_t i = 0; i < apps.size(); ++i) {
        const auto& app = apps[i];
        const std::string& id = app.bundle.identifier;
        const std::string& bundle = app.bundle.path;
        const std::string name = app.bundle.name;
        // What the scan finds today.
        add("~/Library/Preferences/" + id + ".plist", &out.belongs, bundle);
        add("~/Library/Caches/" + id + "/", &out.belongs, bundle);
        add("~/Library/Saved Application State/" + id + ".savedState/", &out.belongs, bundle);
        add("~/Library/Application Support/" + name + "/", &out.belongs, bundle);
        // Only one-word names, here apps 0, 2 and 3, also get a folder with "Helper" glued on,
        // such as "KaloruHelper".
        if (name.find(' ') == std::string::npos) add("~/Library/Application Support/" + name + "Helper/", &out.belongs, bundle);
        // Its name glued to a made-up word, a made-up word with an edition
        // word.
        add("~/Library/Application Support/" + name.substr(0, name.find(' ')) + madeUpWord(random) + "/", &out.never, bundle);
        // The glued folder above uses the name's first word, or the whole one-word name: "Kaloru"
        // plus "Mizeta" gives "KaloruMizeta". This folder and the next pair a fresh word with an
        // edition word, so they share nothing with the app but that word.
        add("~/Library/Application Support/" + madeUpWord(random) + " - Insiders/", &out.never, bundle);
        add("~/Library/Caches/" + madeUpWord(random) + " Beta/", &out.never, bundle);
        // A product of its vendor that is gone: its leftovers go with the
        // vendor's installed application.
        const std::string sibling = "com." + app.vendor + "." + madeUpWord(random);
        // sibling is "com." + vendor + "." + a capitalised made-up word, so it shares only the
        // vendor part with the installed identifier.
        add("~/Library/Preferences/" + sibling + ".plist", &out.belongs, bundle);
        add("~/Library/Caches/" + sibling + "/", &out.belongs, bundle);
        add("~/Library/Saved Application State/" + sibling + ".savedState/", &out.belongs, bundle);
        // The end of another installed application's name.
        const std::string& longName = apps[1].bundle.name;
        // For apps[1] named "Kaloru Mizeta Pesuvo - Insiders" this is "Mizeta Pesuvo - Insiders";
        // the same folder is added once for each of the other three apps, each time as never
        // theirs, and it is not checked for apps[1].
        if (i != 1) add("~/Library/Application Support/" + longName.substr(longName.find(' ') + 1) + "/", &out.never, bundle);
    }
    // The skip-listed sibling's data, in its vendor's folder and its own.
    const std::string vendorFolder = "~/Library/Application Support/" + apps[2].vendor + "/";
    // Laid out with no expectation: only the folder that holds these two files and the skipped
    // sibling's preferences are checked.
    add(vendorFolder + skippedName + "/state.plist", nullptr, "");
    add(vendorFolder + "shared.db", nullptr, "");
    // Recorded by hand, since the folder is created by the files add writes inside it.
    out.never.emplace_back(logical(vendorFolder), apps[2].bundle.path);
    add("~/Library/Preferences/" + skippedId + ".plist", &out.never, apps[2].bundle.path);
    // A vendor folder holding another installed application's folder.
    const std::string holder = "~/Library/Application Support/" + apps[0].vendor + "/";
    // The holder is apps[0]'s vendor folder, containing a folder named exactly after apps[3].
    add(holder + apps[3].bundle.name + "/data.db", nullptr, "");
    // apps[0] may list the holder, but only marked shared.
    out.notAlone.emplace_back(logical(holder), apps[0].bundle.path);
    // Two installed applications' identifiers joined in one name.
    const std::string joined =
        "~/Library/Preferences/" + apps[0].bundle.identifier + "." + apps[3].bundle.identifier + ".plist";
    // For example "com.kalomi.zetavo.com.ruze.tavoni.plist"; placed with no list here and recorded
    // under both bundles below.
    add(joined, nullptr, "");
    out.notAlone.emplace_back(logical(joined), apps[0].bundle.path);
    out.notAlone.emplace_back(logical(joined), apps[3].bundle.path);
    return out;
}

TEST(FileOwnershipScanTest, NearMissesAroundGeneratedApplicationsAreNeverGivenToThem) {
    // Five fixed seeds, so each run builds the same five Macs, and a failure message names the
    // seed that reproduces it.
    for (unsigned seed : {11u, 23u, 37u, 41u, 59u}) {
        const GeneratedMac generated = generateMac(seed);
        MiniMacScan scan;
        std::string error;
        ASSERT_TRUE(scan.scan(generated.mac, &error)) << "seed " << seed << ": " << error;
        // True only when bundle has an applications entry and that entry lists path; a missing
        // entry makes every belongs check fail and every never check pass.
        auto lists = [&](const std::string& bundle, const std::string& path) {
            const auto* entry = scan.application(bundle);
            return entry && entry->files.count(path);
        };
        for (const auto& [path, bundle] : generated.belongs)
            EXPECT_TRUE(lists(bundle, path)) << "seed " << seed << ": " << path << " not listed for " << bundle;
        for (const auto& [path, bundle] : generated.never)
            EXPECT_FALSE(lists(bundle, path)) << "seed " << seed << ": " << path << " listed for " << bundle;
        for (const auto& [path, bundle] : generated.notAlone) {
            // A file the application does not list passes; one it lists must carry the shared
            // flag.
            if (!lists(bundle, path)) continue;
            // at cannot throw here, since lists has just found the path.
            EXPECT_TRUE(scan.application(bundle)->files.at(path))
                << "seed " << seed << ": " << path << " is " << bundle << "'s alone";
        }
    }
}

}  // namespace
