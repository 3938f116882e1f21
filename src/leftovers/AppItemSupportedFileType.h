#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

// One document type that an application declares: its file-name extensions,
// its icon file and its name. Immutable after creation.
class AppItemSupportedFileType {
public:
    // Extensions already given to an earlier type of the same bundle; an
    // extension belongs to the first type that declares it. Exact,
    // case-sensitive texts.
    using UsedExtensions = std::set<std::string>;
    using Ptr = std::shared_ptr<const AppItemSupportedFileType>;

    // Every type the bundle declares: the entries of "CFBundleDocumentTypes",
    // then those of "UTExportedTypeDeclarations", in declared order. Empty
    // without bundle or information. Malformed entries drop only themselves.
    static std::vector<Ptr> CreateListOfAllSupportedFileTypesForBundleWithBundleInfo(
        const std::shared_ptr<platform::Bundle>& bundle, const platform::PlistDict* bundleInfo);
    // One entry of "CFBundleDocumentTypes".
    static Ptr CreateSupportedFileTypeWithInfoOfBundleUsedExtensions(const platform::PlistValue& info,
                                                                     const platform::Bundle& bundle,
                                                                     UsedExtensions& usedExtensions);
    // One entry of "UTExportedTypeDeclarations".
    static Ptr CreateSupportedFileTypeWithUTExportedTypeInfoOfBundleUsedExtensions(const platform::PlistValue& info,
                                                                                   const platform::Bundle& bundle,
                                                                                   UsedExtensions& usedExtensions);
    // A type of the extensions (the texts among them not used yet, in order);
    // nothing without a name, without extensions or when every extension was
    // used before. The new extensions are entered as used.
    static Ptr CreateWithExtensionsWithIconAtPathAndNameUsedExtensions(const platform::PlistArray& extensions,
                                                                       std::optional<std::string> iconPath,
                                                                       std::optional<std::string> name,
                                                                       UsedExtensions& usedExtensions);

    AppItemSupportedFileType(std::vector<std::string> extensions, std::optional<std::string> iconPath,
                             std::string name);

    // The interface loads the image from this file; without one it shows the
    // system's icon for the first extension (iconFileType).
    const std::optional<std::string>& getIconPath() const { return m_sIconPath; }
    std::optional<std::string> iconFileType() const;
    const std::vector<std::string>& getExtensions() const { return m_arrExtensions; }
    const std::string& getDescription() const { return m_sName; }

private:
    std::vector<std::string> m_arrExtensions;
    std::optional<std::string> m_sIconPath;
    std::string m_sName;
};
