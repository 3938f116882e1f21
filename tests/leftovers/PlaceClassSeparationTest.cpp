// Classes of places whose names carry an application's name or identifier in
// a fixed form, seen through whole separation runs: which entry each file
// goes to, and that a generic word or a part of another application's name
// never gives a file to the wrong installed application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeparationTestSupport.h"

namespace {

const char* const kSections = R"(
<rules>
  <rule path="~/Library" deep="1">
    <f deep="1" group="library"/>
    <f deep="1" name="Fonts" separate="no" goDeeper="no"/>
  </rule>
  <rule path="~/Library/Application Support" deep="1"><f deep="1" group="application-support"/></rule>
  <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/></rule>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" group="preferences"/></rule>
  <rule path="~/Library/Group Containers" deep="1"><f deep="1" type="folder" group="containers"/></rule>
  <rule path="~/Library/Logs" deep="1"><f deep="1" group="logs"/></rule>
  <rule path="~/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments" deep="1">
    <f deep="1" type="file" group="preferences"/>
  </rule>
  <rule path="/Users/Shared" deep="1"><f deep="1" type="folder" group="application-support"/></rule>
</rules>
<separators>
  <d><s type="nameComponent"><v>studio</v><v>pro</v><v>creative</v><v>cloud</v></s></d>
</separators>
)";

std::string home(const std::string& rest) { return "/Users/tester" + rest; }

class PlaceClassSeparationTest : public SeparationRunFixture {
protected:
    std::string knowledgeBaseSections() const override { return kSections; }

    // A bundle whose shown name and executable differ.
    void writeNamedApp(const std::string& path, const std::string& identifier, const std::string& name,
                       const std::string& executable) const {
        writeBundle(path, {{"CFBundleIdentifier", identifier}, {"CFBundleName", name}, {"CFBundleExecutable", executable}});
    }
    // The identifiers of the entries that list the path.
    static std::vector<std::string> listedFor(const RecordingSeparatorDelegate& delegate, const std::string& path) {
        std::vector<std::string> identifiers;
        for (const auto& entry : delegate.entries)
            if (entry.files.count(path)) identifiers.push_back(entry.identifier);
        std::sort(identifiers.begin(), identifiers.end());
        return identifiers;
    }
};

struct PlaceCase {
    const char* path;                     // below the home folder unless in /Users; a folder when it ends in "/"
    std::vector<std::string> listedFor;   // entries that list it, sorted; none for a file left unplaced
};

TEST_F(PlaceClassSeparationTest, EachClassOfPlacesGoesToTheApplicationItNames) {
    writeNamedApp("/Applications/Preview.app", "com.tiny.preview", "Preview", "Preview");
    writeNamedApp("/Applications/Studio Pro - Preview.app", "com.vendor.studio", "Studio Pro - Preview", "SPP");
    writeNamedApp("/Applications/Creative.app", "com.maker.creative", "Creative", "Creative");
    writeNamedApp("/Applications/MakeMKV.app", "com.makemkv.makemkv", "MakeMKV", "MakeMKV");
    writeNamedApp("/Applications/Fonts.app", "com.typeshop.fonts", "Fonts", "Fonts");
    writeNamedApp("/Applications/Ferdium.app", "org.ferdium.app", "Ferdium", "Ferdium");
    writeNamedApp("/Applications/QQ.app", "com.tencent.qq", "QQ", "QQ");
    writeNamedApp("/Applications/WeChat.app", "com.tencent.xinwechat", "WeChat", "WeChat");
    writeNamedApp("/Applications/Solo.app", "com.solovendor.solo", "Solo", "Solo");
    writeNamedApp("/Applications/Viber.app", "com.viber.osx", "Viber", "Viber");
    writeNamedApp("/Applications/MenuMeters.app", "com.yujitach.MenuMeters", "MenuMeters", "MenuMeters");

    const std::vector<PlaceCase> cases = {
        // A full product name wins over an installed application named by one of its words.
        {"/Library/Application Support/Studio Pro - Preview/", {"bi:com.vendor.studio"}},
        {"/Library/Caches/Studio Pro - Preview Logs/", {"bi:com.vendor.studio"}},
        {"/Library/Application Support/Preview/", {"bi:com.tiny.preview"}},
        // A generic word alone names no application.
        {"/Library/Application Support/Creative Cloud Libraries/", {}},
        // Directly in ~/Library only an exact name or identifier decides, and
        // Apple's own folders are never handed over.
        {"/Library/MakeMKV/", {"bi:com.makemkv.makemkv"}},
        {"/Library/.MakeMKV/", {"bi:com.makemkv.makemkv"}},
        {"/Library/com.makemkv.makemkv.plist", {"bi:com.makemkv.makemkv"}},
        {"/Library/MakeMKV Backups/", {}},
        // Recent-document lists of every generation.
        {"/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments/"
         "com.makemkv.makemkv.sfl",
         {"bi:com.makemkv.makemkv"}},
        {"/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments/"
         "com.makemkv.makemkv.sfl1",
         {"bi:com.makemkv.makemkv"}},
        {"/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments/"
         "com.makemkv.makemkv.sfl3",
         {"bi:com.makemkv.makemkv"}},
        {"/Library/Fonts/", {}},
        {"/Users/Shared/Viber/", {"bi:com.viber.osx"}},
        {"/Users/Shared/Viber Downloads/", {}},
        // The name with a suffix: written apart, or glued on.
        {"/Library/Logs/Viber_debug.log", {"bi:com.viber.osx"}},
        {"/Library/Application Support/ViberPC/", {"bi:com.viber.osx"}},
        // An identifier no application has, whose last level is an installed
        // application's name.
        {"/Library/Preferences/com.ragingmenace.MenuMeters.plist", {"bi:com.yujitach.menumeters"}},
        // A web runtime's identifier with the product name.
        {"/Library/Preferences/com.electron.ferdium.plist", {"bi:org.ferdium.app"}},
        {"/Library/Preferences/com.electron.ferdium.helper.plist", {"bi:org.ferdium.app"}},
        // A team-prefixed vendor container: the vendor's one installed
        // application, or shared by several.
        {"/Library/Group Containers/ABCDE12345.com.solovendor/", {"bi:com.solovendor.solo"}},
        {"/Library/Group Containers/FN2V63AD2J.com.tencent/", {"bi:com.tencent.qq", "bi:com.tencent.xinwechat"}},
        // One that names another product of the vendor is that product's.
        {"/Library/Group Containers/FN2V63AD2J.com.tencent.localserver2/", {"bi:com.tencent.localserver2"}},
    };
    for (const auto& c : cases) {
        const std::string path = c.path;
        const std::string physical = path.rfind("/Users/", 0) == 0 ? path : "~" + path;
        root.write(path.back() == '/' ? physical + "data" : physical);
    }
    auto delegate = runFullScan({"/Applications/Preview.app", "/Applications/Studio Pro - Preview.app",
                                 "/Applications/Creative.app", "/Applications/MakeMKV.app", "/Applications/Fonts.app",
                                 "/Applications/Ferdium.app", "/Applications/QQ.app", "/Applications/WeChat.app",
                                 "/Applications/Solo.app", "/Applications/Viber.app", "/Applications/MenuMeters.app"});
    for (const auto& c : cases) {
        std::string path = std::string(c.path).rfind("/Users/", 0) == 0 ? std::string(c.path) : home(c.path);
        if (path.back() == '/') path.pop_back();
        EXPECT_EQ(listedFor(*delegate, path), c.listedFor) << c.path;
    }
}

}  // namespace
