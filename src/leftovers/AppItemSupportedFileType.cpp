/*
 * Builds the list of document types a bundle declares, from its information dictionary. The list
 * builder walks "CFBundleDocumentTypes" and then "UTExportedTypeDeclarations". One set of used
 * extensions passes through every entry, so an extension claimed by an earlier type is dropped
 * from later ones. A type left with no extensions is dropped entirely. Both entry readers reduce
 * their dictionary to an extension array, an optional icon path among the bundle's resources and
 * an optional name. They hand these to one shared factory that applies the name and extension
 * rules.
 */
#include "leftovers/AppItemSupportedFileType.h"

namespace {

// The bundle's resource of the name with the type ".icns", else under the plain name.
std::optional<std::string> iconResource(const platform::Bundle& bundle, const std::string& name) {
    // The ".icns" lookup is tried first; the second lookup uses an empty type.
    if (auto path = bundle.pathForResource(name, "icns")) return path;
    return bundle.pathForResource(name, "");
}

std::optional<std::string> textValue(const platform::PlistValue* value) {
    // A value that is not text (a number, an array) yields nothing instead of failing.
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

}  // namespace

AppItemSupportedFileType::AppItemSupportedFileType(std::vector<std::string> extensions,
                                                   std::optional<std::string> iconPath, std::string name)
    : m_arrExtensions(std::move(extensions)), m_sIconPath(std::move(iconPath)), m_sName(std::move(name)) {}

std::optional<std::string> AppItemSupportedFileType::iconFileType() const {
    // This is the first extension left after filtering: declared ["jpg","jpeg"] with jpg already
    // used gives "jpeg".
    if (m_arrExtensions.empty()) return std::nullopt;
    return m_arrExtensions.front();
}

std::vector<AppItemSupportedFileType::Ptr> AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundleWithBundleInfo(
    const std::shared_ptr<platform::Bundle>& bundle, const platform::PlistDict* bundleInfo) {
    std::vector<Ptr> types;
    if (!bundle || !bundleInfo) return types;
    // One set serves both arrays, so a document type listing "txt" keeps it from an exported type
    // that also lists "txt".
    UsedExtensions used;
    if (const auto* documentTypes = platform::plistArray(*bundleInfo, "CFBundleDocumentTypes")) {
        // Entries that give nullptr are skipped; the rest keep their declared order.
        for (const auto& entry : *documentTypes)
            if (auto type = CreateSupportedFileTypeWithInfoOfBundleUsedExtensions(entry, *bundle, used))
                types.push_back(std::move(type));
    }
    if (const auto* exportedTypes = platform::plistArray(*bundleInfo, "UTExportedTypeDeclarations")) {
        for (const auto& entry : *exportedTypes)
            if (auto type = CreateSupportedFileTypeWithUTExportedTypeInfoOfBundleUsedExtensions(entry, *bundle, used))
                types.push_back(std::move(type));
    }
    return types;
}

AppItemSupportedFileType::Ptr AppItemSupportedFileType::CreateSupportedFileTypeWithInfoOfBundleUsedExtensions(
    const platform::PlistValue& info, const platform::Bundle& bundle, UsedExtensions& usedExtensions) {
    const auto* dict = info.asDict();
    if (!dict) return nullptr;
    const auto* extensions = platform::plistArray(*dict, "CFBundleTypeExtensions");
    // An entry that is not a dictionary, or whose extension list is missing or empty, yields
    // nothing.
    if (!extensions || extensions->empty()) return nullptr;
    std::optional<std::string> iconPath;
    // A missing icon key, or an icon file not found among the resources, leaves the path empty.
    if (auto iconFile = platform::plistString(*dict, "CFBundleTypeIconFile")) iconPath = iconResource(bundle, *iconFile);
    return CreateWithExtensionsWithIconAtPathAndNameUsedExtensions(
        *extensions, std::move(iconPath), platform::plistString(*dict, "CFBundleTypeName"), usedExtensions);
}

AppItemSupportedFileType::Ptr AppItemSupportedFileType::CreateSupportedFileTypeWithUTExportedTypeInfoOfBundleUsedExtensions(
    const platform::PlistValue& info, const platform::Bundle& bundle, UsedExtensions& usedExtensions) {
    const auto* dict = info.asDict();
    if (!dict) return nullptr;
    const auto* tags = platform::plistDict(*dict, "UTTypeTagSpecification");
    if (!tags) return nullptr;
    const auto* extensionValue = platform::plistGet(*tags, "public.filename-extension");
    if (!extensionValue) return nullptr;
    platform::PlistArray extensions;
    // A single string becomes a one-element array; an empty array or any other form drops the
    // entry.
    if (const auto* single = extensionValue->asString()) {
        extensions.emplace_back(*single);
    } else if (const auto* list = extensionValue->asArray(); list && !list->empty()) {
        extensions = *list;
    } else {
        return nullptr;
    }
    // The icon name wins over the icon file even when it is no text.
    const platform::PlistValue* iconValue = platform::plistGet(*dict, "UTTypeIconName");
    // The icon file is read only when the icon name key is absent.
    if (!iconValue) iconValue = platform::plistGet(*dict, "UTTypeIconFile");
    std::optional<std::string> iconPath;
    // A non-text icon name gives no icon, even when "UTTypeIconFile" exists.
    if (auto iconName = textValue(iconValue)) iconPath = iconResource(bundle, *iconName);
    return CreateWithExtensionsWithIconAtPathAndNameUsedExtensions(
        extensions, std::move(iconPath), platform::plistString(*dict, "UTTypeDescription"), usedExtensions);
}

AppItemSupportedFileType::Ptr AppItemSupportedFileType::CreateWithExtensionsWithIconAtPathAndNameUsedExtensions(
    const platform::PlistArray& extensions, std::optional<std::string> iconPath, std::optional<std::string> name,
    UsedExtensions& usedExtensions) {
    // Without a name nothing is made, however many extensions there are.
    if (extensions.empty() || !name) return nullptr;
    std::vector<std::string> fresh;
    for (const auto& value : extensions) {
        const auto* extension = value.asString();
        // Elements that are not text are skipped without failing the type.
        if (extension && !usedExtensions.count(*extension)) fresh.push_back(*extension);
    }
    if (fresh.empty()) return nullptr;
    // Extensions are marked used only once the type is made: with txt used, ["txt","md"] gives
    // ["md"], and the set gains md.
    usedExtensions.insert(fresh.begin(), fresh.end());
    return std::make_shared<const AppItemSupportedFileType>(std::move(fresh), std::move(iconPath), std::move(*name));
}
