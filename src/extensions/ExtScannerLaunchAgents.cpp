/*
 * Turns launchd job files into launch agent items. The scanner first reads the labels of the jobs
 * launchd has loaded. Then, on a background queue, it parses each plist of four folders and marks
 * an item enabled when its Label is among those labels. Items go to the delegate as they are made,
 * and the completion is posted to the main queue after the last folder, or at once when the group
 * has no content path.
 */
#include "extensions/ExtScannerLaunchAgents.h"

#include <algorithm>

#include "extensions/GenericExtGroup.h"
#include "extensions/LaunchAgentExtItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/Root.h"
#include "platform/Text.h"

// The content path is taken once here; a later change of the group's path does not reach this
// scanner unless setContentPath is called.
ExtScannerLaunchAgents::ExtScannerLaunchAgents(const std::shared_ptr<GenericExtGroup>& group)
    : m_group(group), m_contentPath(group ? group->contentPath() : std::nullopt) {}

void ExtScannerLaunchAgents::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                                 std::function<void()> completion) {
    m_delegate = delegate;
    scanWithCompletion(std::move(completion));
}

void ExtScannerLaunchAgents::iterateOverJobsAndAddLabelsToArray(const std::vector<platform::PlistDict>& jobs,
                                                               std::vector<std::string>& labels) {
    // Every loaded job counts, the system's own ones too: an agent that is
    // running must not show as off, where a click would load it a second time.
    for (const auto& job : jobs) {
        auto label = platform::plistString(job, "Label");
        if (label) labels.push_back(*label);
    }
}

// Clearing first means a second scan on the same scanner keeps no labels from the last one; the
// user domain is read before the system domain.
void ExtScannerLaunchAgents::loadLaunchdJobs() {
    m_launchdJobs.clear();
    iterateOverJobsAndAddLabelsToArray(platform::launchdJobDictionaries(platform::LaunchdDomain::User), m_launchdJobs);
    iterateOverJobsAndAddLabelsToArray(platform::launchdJobDictionaries(platform::LaunchdDomain::System), m_launchdJobs);
}

void ExtScannerLaunchAgents::scanWithCompletion(std::function<void()> completion) {
    auto post = [completion = std::move(completion)] {
        platform::mainQueue().async([completion] {
            if (completion) completion();
        });
    };
    if (!m_contentPath || m_contentPath->empty()) {
        post();
        return;
    }
    // Labels are read on the calling thread before the background walk, which only reads them.
    loadLaunchdJobs();
    auto self = std::static_pointer_cast<ExtScannerLaunchAgents>(shared_from_this());
    // With ~/Library/LaunchAgents, this walks that folder, /Library/LaunchAgents (system),
    // ~/Library/LaunchDaemons (neither system nor daemon) and /Library/LaunchDaemons (system and
    // daemon).
    platform::globalBackgroundQueue()->async([self, folder = *m_contentPath, post] {
        self->scanFolder(folder, false, false);
        // The system's folders are always searched.
        self->scanFolder("/Library/" + platform::lastPathComponent(folder), true, false);
        self->scanFolder(platform::appendPathComponent(platform::deletingLastPathComponent(folder), "LaunchDaemons"),
                         false, false);
        self->scanFolder("/Library/LaunchDaemons", true, true);
        post();
    });
}

void ExtScannerLaunchAgents::scanFolder(const std::string& folder, bool isSystem, bool isDaemon) {
    auto group = m_group.lock();
    auto names = platform::contentsOfDirectory(folder);
    if (!group || !names) return;
    for (const auto& name : *names) {
        // Only names ending in plist that parse as a dictionary become items; a file without a
        // Label is still made, but as not loaded.
        if (name == ".DS_Store" || !name.ends_with("plist")) continue;
        const std::string path = platform::appendPathComponent(folder, name);
        auto job = platform::readPropertyListDictionary(path);
        if (!job) continue;
        // The enabled state is known before the item is made, so that no
        // listener hears of it off the main thread.
        auto label = platform::plistString(*job, "Label");
        const bool loaded = label && std::find(m_launchdJobs.begin(), m_launchdJobs.end(), *label) != m_launchdJobs.end();
        auto item = GenericExtItem::initWithGroupEnableStateAndContentPath<LaunchAgentExtItem>(group, loaded, path);
        item->setCanBeDisabled(true);
        item->setIsSystem(isSystem);
        item->setIsDaemon(isDaemon);
        addItem(item);
    }
}

void ExtScannerLaunchAgents::addItem(const std::shared_ptr<GenericExtItem>& item) {
    if (auto delegate = m_delegate.lock()) delegate->addItemFromScanner(item, shared_from_this());
}
