/*
 * Tests how supported file types are read from an app's Info.plist. Document types come before
 * exported type declarations. An exported type loses extensions already declared and is dropped
 * when none remain. Entries with a missing or non-text name, no extensions or a non-dictionary
 * shape give nothing. Icons resolve to a Resources file, either the name with .icns added or the
 * plain name when only that exists. Each result is reduced to a TypeView, so a whole list compares
 * with one EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/SupportedFileTypesGroup.h"
#include "leftovers/AppItemSupportedFileType.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

const std::string kApp = "/Applications/Viewer.app";

// Plain copy of one type, so expected lists can be written as literals. The defaulted operator==
// compares extensions, icon path and name together.
struct TypeView {
    std::vector<std::string> extensions;
    std::optional<std::string> icon;
    std::string name;
    bool operator==(const TypeView&) const = default;
};

std::vector<TypeView> view(const std::vector<AppItemSupportedFileType::Ptr>& types) {
    std::vector<TypeView> out;
    for (const auto& t : types) out.push_back({t->getExtensions(), t->getIconPath(), t->getDescription()});
    return out;
}

PlistArray texts(std::initializer_list<const char*> items) {
    PlistArray a;
    for (const char* i : items) a.emplace_back(i);
    return a;
}

class SupportedFileTypesTest : public ::testing::Test {
protected:
    // Serializes the dictionary as the app's Info.plist and reads it back through Bundle, so
    // parsing follows the same path as a real bundle. The root needs no other bundle files for
    // this.
    std::vector<TypeView> typesOf(const PlistDict& info) {
        root.write(kApp + "/Contents/Info.plist", platform::toXmlPropertyList(info));
        auto bundle = platform::Bundle::bundleWithPath(kApp);
        return view(AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundleWithBundleInfo(
            bundle, &bundle->infoDictionary()));
    }
    TempRoot root;
};

TEST_F(SupportedFileTypesTest, DocumentTypesThenExportedTypesEachExtensionOnce) {
    // Picture and Abc exist only as .icns files and Raw only without an extension; these files
    // decide the expected icon paths.
    root.write(kApp + "/Contents/Resources/Picture.icns", "icns");
    root.write(kApp + "/Contents/Resources/Raw", "plain");
    root.write(kApp + "/Contents/Resources/Abc.icns", "icns");
    const PlistDict info{
        {"CFBundleDocumentTypes",
         PlistArray{
             PlistDict{{"CFBundleTypeExtensions", texts({"jpg", "jpeg", "jpg"})},
                       {"CFBundleTypeIconFile", "Picture"},
                       {"CFBundleTypeName", "JPEG image"}},
             // Only the icon file's plain name exists.
             PlistDict{{"CFBundleTypeExtensions", texts({"JPG", "raw"})},
                       {"CFBundleTypeIconFile", "Raw"},
                       {"CFBundleTypeName", "Raw image"}},
             // No name, a name of the wrong kind, no extensions, not a dictionary: left out.
             PlistDict{{"CFBundleTypeExtensions", texts({"nn"})}},
             PlistDict{{"CFBundleTypeExtensions", texts({"nt"})}, {"CFBundleTypeName", int64_t(3)}},
             PlistDict{{"CFBundleTypeExtensions", PlistArray{}}, {"CFBundleTypeName", "Empty"}},
             PlistValue("not a dictionary"),
         }},
        {"UTExportedTypeDeclarations",
         PlistArray{
             // Every extension declared before: left out.
             PlistDict{{"UTTypeTagSpecification", PlistDict{{"public.filename-extension", texts({"jpg"})}}},
                       {"UTTypeDescription", "Again JPEG"}},
             // A single text; the icon name wins over the icon file.
             PlistDict{{"UTTypeTagSpecification", PlistDict{{"public.filename-extension", "abc"}}},
                       {"UTTypeIconName", "Abc"},
                       {"UTTypeIconFile", "Picture"},
                       {"UTTypeDescription", "Abc document"}},
             // An icon name that is no text gives no icon, the icon file is not consulted.
             PlistDict{{"UTTypeTagSpecification", PlistDict{{"public.filename-extension", texts({"xyz", "jpeg"})}}},
                       {"UTTypeIconName", int64_t(1)},
                       {"UTTypeIconFile", "Picture"},
                       {"UTTypeDescription", "Xyz document"}},
             PlistDict{{"UTTypeTagSpecification", PlistDict{{"public.filename-extension", PlistArray{}}}},
                       {"UTTypeDescription", "Empty"}},
             PlistDict{{"UTTypeTagSpecification", "public.data"}, {"UTTypeDescription", "Bad tags"}},
         }},
    };
    // Trace: the first document type keeps its repeated jpg and gets Picture.icns. Raw.icns is
    // absent, so the plain Raw file is used. The jpg-only exported type vanishes. abc takes its
    // icon from UTTypeIconName Abc, giving Abc.icns. xyz loses jpeg, declared earlier, and has no
    // icon. The empty and bad-tag declarations give nothing.
    const std::vector<TypeView> expected{
        {{"jpg", "jpeg", "jpg"}, kApp + "/Contents/Resources/Picture.icns", "JPEG image"},
        {{"JPG", "raw"}, kApp + "/Contents/Resources/Raw", "Raw image"},
        {{"abc"}, kApp + "/Contents/Resources/Abc.icns", "Abc document"},
        {{"xyz"}, std::nullopt, "Xyz document"},
    };
    EXPECT_EQ(typesOf(info), expected);
}

TEST_F(SupportedFileTypesTest, MissingOrMalformedListsGiveNoTypes) {
    // A plist without either key, keys of the wrong kind, a null info dictionary and a null bundle
    // each give an empty list rather than failing.
    EXPECT_TRUE(typesOf(PlistDict{{"CFBundleIdentifier", "com.example.viewer"}}).empty());
    EXPECT_TRUE(typesOf(PlistDict{{"CFBundleDocumentTypes", "jpg"}, {"UTExportedTypeDeclarations", int64_t(0)}})
                    .empty());
    auto bundle = platform::Bundle::bundleWithPath(kApp);
    EXPECT_TRUE(AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundleWithBundleInfo(bundle, nullptr)
                    .empty());
    PlistDict info;
    EXPECT_TRUE(AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundleWithBundleInfo(nullptr, &info)
                    .empty());
}

TEST(SupportedFileTypesGroupTest, NamesAndExpansion) {
    // A group built from an empty list still starts expanded, and its localized name equals its
    // plain name.
    SupportedFileTypesGroup group({});
    EXPECT_TRUE(group.isOutlineViewItemExpanded());
    EXPECT_EQ(SupportedFileTypesGroup::groupName(), "Supported Document Types");
    EXPECT_EQ(SupportedFileTypesGroup::localizedGroupName(), "Supported Document Types");
}

}  // namespace
