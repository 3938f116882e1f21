/*
 * Reads entries of a bundle's information dictionary and builds the program's name, version texts
 * and icon paths from them. Each helper narrows the one below it: the raw value, then a text
 * value, then a non-empty text, then a resource file that exists. A missing or wrongly typed entry
 * yields nothing at every level.
 */
#include "foundation/BundleProperties.h"

#include "foundation/FileManagerUtils.h"
#include "platform/Root.h"

const platform::PlistValue* bundlePropertyWithName(const platform::Bundle& bundle,
                                                   std::optional<std::string_view> key) {
    // A missing key answers nothing without asking the bundle.
    if (!key) return nullptr;
    return bundle.objectForInfoDictionaryKey(*key);
}

std::optional<std::string> bundleStringPropertyWithName(const platform::Bundle& bundle, std::string_view key) {
    const platform::PlistValue* v = bundlePropertyWithName(bundle, key);
    // A value of another type, such as a number, counts as absent.
    if (!v || !v->asString()) return std::nullopt;
    return *v->asString();
}

std::optional<std::string> appName(const platform::Bundle& bundle) {
    return bundleStringPropertyWithName(bundle, "CFBundleName");
}
std::optional<std::string> appReleaseVersion(const platform::Bundle& bundle) {
    return bundleStringPropertyWithName(bundle, "CFBundleShortVersionString");
}
std::optional<std::string> appBuildVersion(const platform::Bundle& bundle) {
    return bundleStringPropertyWithName(bundle, "CFBundleVersion");
}

std::optional<std::string> appReleaseVersionWithBuildNumber(const platform::Bundle& bundle) {
    auto release = appReleaseVersion(bundle);
    if (!release) return std::nullopt;
    auto build = appBuildVersion(bundle);
    // Example: release "2.1" and build "215" give "2.1 (215)". Build "2.1" gives "2.1" alone, and
    // no build gives the release alone.
    if (build && *build != *release) return *release + " (" + *build + ")";
    return release;
}

std::optional<std::string> appNameWithReleaseAndBuildNumber(const platform::Bundle& bundle) {
    auto name = appName(bundle);
    if (!name) return std::nullopt;
    auto version = appReleaseVersionWithBuildNumber(bundle);
    // A name without a release version is still answered, without the " v" suffix.
    if (!version) return name;
    return *name + " v" + *version;
}

std::optional<std::string> preferencesPaneIconPath(const platform::Bundle& bundle) {
    // The preference pane's own icon key wins; the general icon key is the fallback, and an
    // extensionless name there is also tried as ".icns".
    if (auto path = getResourcePathFromBundleKey(bundle, "NSPrefPaneIconFile", std::nullopt)) return path;
    return getResourcePathFromBundleKey(bundle, "CFBundleIconFile", "icns");
}

std::optional<std::string> stringObjectForInfoDictionaryKey(const platform::Bundle& bundle, std::string_view key) {
    auto value = bundleStringPropertyWithName(bundle, key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::string> getResourcePathFromBundleKey(const platform::Bundle& bundle, std::string_view key,
                                                        std::optional<std::string_view> defaultExtension) {
    auto value = stringObjectForInfoDictionaryKey(bundle, key);
    if (!value) return std::nullopt;
    // Example: "Icon.png" splits into "Icon" and "png", while "Icon" has an empty extension.
    std::string extension = platform::pathExtension(*value);
    std::string base = platform::deletingPathExtension(*value);
    // A path counts only when something exists there, checked without following a link.
    if (auto path = bundle.pathForResource(base, extension); path && fileExistsWithoutTraversingSymbolicLinkAtPath(*path))
        return path;
    // The default extension is tried only when the stored name has none, so "Icon.png" is never
    // looked up as "Icon.icns".
    if (defaultExtension && extension.empty()) {
        if (auto path = bundle.pathForResource(base, *defaultExtension);
            path && fileExistsWithoutTraversingSymbolicLinkAtPath(*path))
            return path;
    }
    return std::nullopt;
}

std::shared_ptr<platform::Bundle> applicationBundleAtPath(std::string_view path) {
    return platform::Bundle::bundleWithInformationAtPath(path);
}
