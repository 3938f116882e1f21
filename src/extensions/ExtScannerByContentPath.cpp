/*
 * Scans a group's content folder for bundle items. The scanner holds its group and delegate only
 * weakly. It runs three folder walks one after another on a background queue and asks the group to
 * build an item for each entry. Items that pass go to the delegate, and the completion is always
 * posted to the main queue, even when there is no folder.
 */
#include "extensions/ExtScannerByContentPath.h"

#include "extensions/ExtGroupWithContentPath.h"
#include "extensions/GenericExtItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

ExtScannerByContentPath::ExtScannerByContentPath(const std::shared_ptr<ExtGroupWithContentPath>& group)
    : m_searchByContentPathDelegate(group) {}

void ExtScannerByContentPath::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                                  std::function<void()> completion) {
    m_delegate = delegate;
    scanWithCompletion(std::move(completion));
}

// With a content path of ~/Library/Internet Plug-Ins, the walks cover that folder,
// ~/Library/Internet Plug-Ins Disabled and /Library/Internet Plug-Ins; a missing or empty path
// skips all three.
void ExtScannerByContentPath::scanWithCompletion(std::function<void()> completion) {
    auto post = [completion = std::move(completion)] {
        platform::mainQueue().async([completion] {
            if (completion) completion();
        });
    };
    auto group = m_searchByContentPathDelegate.lock();
    auto folder = group ? group->contentPath() : std::nullopt;
    if (!folder || folder->empty()) {
        post();
        return;
    }
    auto self = std::static_pointer_cast<ExtScannerByContentPath>(shared_from_this());
    platform::globalBackgroundQueue()->async([self, folder = *folder, post] {
        self->searchItemsInPathWithEnableState(folder, true, false);
        self->searchItemsInPathWithEnableState(folder + " Disabled", false, false);
        // The system's folders are always searched.
        self->searchItemsInPathWithEnableState("/Library/" + platform::lastPathComponent(folder), true, true);
        post();
    });
}

void ExtScannerByContentPath::searchItemsInPathWithEnableState(const std::string& folder, bool enabled, bool isSystem) {
    auto group = m_searchByContentPathDelegate.lock();
    if (!group) return;
    platform::DirectoryEnumerator::Options options;
    options.skipPackageDescendants = true;
    platform::DirectoryEnumerator walk(folder, options);
    while (auto entry = walk.next()) {
        if (entry->name == ".DS_Store") continue;
        // A null result means the group does not take this entry. Every built item is marked as
        // not switchable, and only the /Library walk marks it as system.
        auto item = group->buildItemForGroupWithEnableStateWithContentPath(enabled, entry->path);
        if (!item) continue;
        item->setCanBeDisabled(false);
        if (isSystem) item->setIsSystem(true);
        // Entries that are not bundles with an identifier are dropped.
        if (item->name().empty() || !item->bundleID() || item->bundleID()->empty()) continue;
        addItem(item);
    }
}

void ExtScannerByContentPath::addItem(const std::shared_ptr<GenericExtItem>& item) {
    if (auto delegate = m_delegate.lock()) delegate->addItemFromScanner(item, shared_from_this());
}
