/*
 * Reads a launchd job property list into an item. The item is named after the application that
 * holds one of its program arguments, else after the job's label. The label also becomes the
 * bundle identifier.
 */
#include "extensions/LaunchAgentExtItem.h"

#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"

void LaunchAgentExtItem::createItemWithPath(const std::string& path) {
    auto job = platform::readPropertyListDictionary(path);
    if (!job) return;
    // Name and main app are cleared first, so that when no argument lies inside an application the
    // label fallback at the end applies.
    setName("");
    setMainAppPath(std::nullopt);
    // "ProgramArguments" as an array, or a single text as an array of one;
    // the last element inside an application names the item.
    platform::PlistArray arguments;
    if (const platform::PlistValue* value = platform::plistGet(*job, "ProgramArguments")) {
        if (const auto* array = value->asArray()) arguments = *array;
        else if (value->asString()) arguments.push_back(*value);
    }
    // Each argument inside an application overwrites the previous one. For arguments in A.app and
    // then B.app, the name becomes "B Agent".
    for (const auto& argument : arguments) {
        const std::string* text = argument.asString();
        if (!text) continue;
        if (auto app = ApplicationDirectoryUtils::parentAppPathForPath(*text)) {
            setMainAppPath(*app);
            setName(platform::deletingPathExtension(platform::lastPathComponent(*app)) + " Agent");
        }
    }
    m_label = platform::plistString(*job, "Label");
    setBundleID(m_label);
    setExecutablePath(path);
    // With no application and no label, the name stays empty.
    if (name().empty() && bundleID()) setName(*bundleID());
}
