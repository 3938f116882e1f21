#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PropertyList.h"

// A bundle: a folder with an information property list and resources, on
// logical paths. The usual layout keeps everything under "Contents"
// (Contents/Info.plist, Contents/MacOS, Contents/Resources); a flat bundle
// has no "Contents" folder and keeps Info.plist and its resources at the top.
namespace platform {

// The user's languages from the environment, best first: the colon-separated
// list in LANGUAGE, else the first of LC_ALL, LC_MESSAGES and LANG that is
// set. Codesets and modifiers are dropped ("de_DE.UTF-8@euro" is "de_DE");
// "C" and "POSIX" name no language.
std::vector<std::string> preferredLanguages();

class Bundle {
public:
    // The bundle of an existing folder; nothing when the path is not a folder.
    static std::shared_ptr<Bundle> bundleWithPath(std::string_view logicalPath);

    // The bundle at the path when its information dictionary reads and has
    // entries (as bundleWithPath(path) with a non-empty infoDictionary()),
    // the dictionary already read: an ordinary bundle costs one read of
    // Contents/Info.plist, a folder that is no bundle two failed opens.
    static std::shared_ptr<Bundle> bundleWithInformationAtPath(std::string_view logicalPath);

    // The bundle around the running executable: <X>.app when the executable
    // lies at <X>.app/Contents/MacOS/<name> (that folder then stays visible
    // at its real path, see setMainBundleFolder), otherwise the executable's
    // folder. Never null.
    static std::shared_ptr<Bundle> mainBundle();
    // Tests: mainBundle() answers this bundle until called with nullptr.
    static void setMainBundleForTesting(std::shared_ptr<Bundle> bundle);

    const std::string& bundlePath() const { return m_path; }
    // No "Contents" folder: Info.plist and the resources lie at the top.
    bool isFlat() const { return m_flat; }

    // Info.plist, read on first use and kept; an unreadable or
    // non-dictionary file reads as an empty dictionary.
    const PlistDict& infoDictionary() const;
    // nullptr when the key is missing.
    const PlistValue* objectForInfoDictionaryKey(std::string_view key) const;
    // CFBundleIdentifier when it is a text.
    std::optional<std::string> bundleIdentifier() const;

    // Contents/MacOS/<CFBundleExecutable>; nothing without a usable name.
    std::optional<std::string> executablePath() const;
    // Contents/Resources (the top folder of a flat bundle).
    std::string resourcePath() const;
    // The localization folders ("<language>.lproj") to search, best first:
    // those of the user's languages (preferredLanguages()) that the bundle
    // carries, then "en", then "Base". A language with a region ("de_CH")
    // tries "de-CH", "de_CH", then "de".
    std::vector<std::string> preferredLocalizations() const;
    // <resources>/<name>.<extension> (just <name> when the extension is
    // empty) when it exists, else the same in each preferred localization
    // folder in turn. Names that would leave the resource folder find nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view extension) const;

private:
    explicit Bundle(std::string path, bool flat);
    Bundle(std::string path, bool flat, PlistDict info);
    static std::shared_ptr<Bundle> makeBundle(std::string path);
    static std::shared_ptr<Bundle> findRealMainBundle();

    std::string m_path;
    bool m_flat = false;
    // Read by the first thread that asks, before the flag is set: once set,
    // reading takes no lock.
    mutable std::mutex m_infoMutex;
    mutable std::atomic<bool> m_infoRead{false};
    mutable PlistDict m_info;
};

}  // namespace platform
