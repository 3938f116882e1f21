#include "leftovers/SizeCalculationTask.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <mutex>
#include <vector>

#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "foundation/SimpleFileTree.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/ListedFolders.h"
#include "platform/Root.h"

namespace {

// Results finished on the work queues, in the order they finished, waiting
// for the main queue: one hop carries every result ready by the time it
// runs, rather than one hop (and one wake-up of the main thread) per file.
struct Finished {
    std::mutex mutex;
    std::vector<std::function<void()>> ready;
    bool hopQueued = false;
};

Finished& finished() {
    static auto* f = new Finished;  // lives for the process: work queues deliver until the end
    return *f;
}

void deliverOnMainQueue(std::function<void()> result) {
    auto& f = finished();
    {
        std::lock_guard lock(f.mutex);
        f.ready.push_back(std::move(result));
        if (f.hopQueued) return;
        f.hopQueued = true;
    }
    platform::mainQueue().async([] {
        auto& f = finished();
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(f.mutex);
            ready.swap(f.ready);
            f.hopQueued = false;
        }
        for (auto& result : ready) result();
    });
}

size_t entriesIn(const platform::ListedFolders::Listings& listings) {
    size_t entries = 0;
    for (const auto& [folder, listing] : listings) entries += listing.size();
    return entries;
}

}  // namespace

std::shared_ptr<SizeCalculationTask> SizeCalculationTask::initWithWorkThread(std::shared_ptr<platform::DispatchQueue> queue) {
    return std::make_shared<SizeCalculationTask>(Private{}, std::move(queue));
}

void SizeCalculationTask::cancel() {
    std::lock_guard lock(m_mutex);
    m_bIsTaskCanceled = true;
}

bool SizeCalculationTask::isCanceled() const {
    std::lock_guard lock(m_mutex);
    return m_bIsTaskCanceled;
}

void SizeCalculationTask::notifyAboutFinishCalculateDataWithSize(const std::shared_ptr<DepFileItem>& depItem,
                                                                  uint64_t size) {
    if (auto delegate = m_pDelegate.lock())
        delegate->onSizeCalculationTaskCompleteForDepFileItemWithSize(shared_from_this(), depItem, size);
}

void SizeCalculationTask::calculateSizeOfItemWithDelegate(const std::shared_ptr<DepFileItem>& depItem,
                                                          const std::shared_ptr<SizeCalculationTaskDelegate>& delegate) {
    m_pDelegate = delegate;
    auto fileItem = depItem ? depItem->getFileItem() : nullptr;
    auto data = fileItem ? fileItem->getData() : nullptr;
    if (!fileItem || !data->isNeedCalculateSize()) {
        notifyAboutFinishCalculateDataWithSize(depItem, data ? data->getSize() : 0);
        return;
    }
    const std::string path = fileItem->buildFullPath();
    if (auto cached = SizeCalculation::GetInstance().getCachedSizeForPath(path)) {
        notifyAboutFinishCalculateDataWithSize(depItem, *cached);
        return;
    }
    auto self = shared_from_this();
    const bool isDir = fileItem->isDir();
    const bool isPackage = fileItem->isPackage();
    const bool isSymLink = fileItem->isSymLink();
    // Listings the scan kept need no reading: a small folder is measured here
    // and now, without the two queue hops that would cost more than it does.
    if (!isDir) {
        // A file's own facts are in its folder's listing.
        if (auto entry = platform::ListedFolders::keptEntry(path);
            entry && entry->type != platform::FileType::Directory) {
            m_entriesMeasuredAtOnce = 1;
            notifyAboutFinishCalculateDataWithSize(depItem, entry->allocatedSize);
            return;
        }
    }
    std::optional<platform::ListedFolders::Listings> listings;
    if (isDir) listings = platform::ListedFolders::takeWithFoldersBelow(path, [] { return true; });
    if (listings && entriesIn(*listings) <= kMaxEntriesMeasuredAtOnce) {
        m_entriesMeasuredAtOnce = std::max<size_t>(1, entriesIn(*listings));
        std::shared_ptr<SimpleFileTree> tree = isPackage ? nullptr : std::make_shared<SimpleFileTree>();
        uint64_t size = 0;
        sizeFromListings(std::move(*listings), path, tree.get(), size);
        if (tree) {
            tree->shrinkToFit();
            data->setSubItems(tree);
        }
        notifyAboutFinishCalculateDataWithSize(depItem, size);
        return;
    }
    m_pThread->async([self, depItem, data, path, isDir, isPackage, isSymLink, listings = std::move(listings)]() mutable {
        uint64_t size;
        if (isDir) {
            std::shared_ptr<SimpleFileTree> tree = isPackage ? nullptr : std::make_shared<SimpleFileTree>();
            if (listings) self->sizeFromListings(std::move(*listings), path, tree.get(), size);
            else if (!self->folderSizeFromKeptListings(path, tree.get(), size)) {
                // Some folder below was not kept: walked whole, into a fresh tree.
                if (tree) tree = std::make_shared<SimpleFileTree>();
                size = self->fastFolderSizeOfItemWithPathAndBuildFileTree(path, tree.get());
            }
            if (tree && !self->isCanceled()) {
                tree->shrinkToFit();
                data->setSubItems(tree);
            }
        } else {
            size = sizeOfFileIsSymbolicLink(path, isSymLink);
        }
        deliverOnMainQueue([self, depItem, size] {
            if (self->isCanceled()) self->notifyAboutFinishCalculateDataWithSize(nullptr, 0);
            else self->notifyAboutFinishCalculateDataWithSize(depItem, size);
        });
    });
}

uint64_t SizeCalculationTask::fastFolderSizeOfItemWithPathAndBuildFileTree(std::string_view path,
                                                                            SimpleFileTree* tree) const {
    uint64_t total = 0;
    int packageLevel = 0;  // level of the last package entry met; 0: none
    // A folder adds nothing of its own: the listing's kind is enough for it.
    platform::DirectoryEnumerator::Options options;
    options.foldersByKind = true;
    platform::DirectoryEnumerator enumerator(path, options);
    while (auto entry = enumerator.next()) {
        if (isCanceled() || platform::isQuitting()) return 0;
        const bool isDir = entry->info.isDirectory();
        if (isDir) {
            if (entry->info.linkCount >= 2) enumerator.skipDescendants();
        } else {
            total += entry->info.allocatedSize;
        }
        if (!tree) continue;
        if (packageLevel > 0 && entry->level > packageLevel) continue;  // inside the last package
        packageLevel = 0;
        tree->addItemWithURLIsDirIsAlias(entry->path, isDir, entry->info.isSymlink());
        // A folder itself, not a link: a package by its extension alone.
        if (isDir && platform::isPackageExtension(platform::pathExtension(entry->name))) packageLevel = entry->level;
    }
    return total;
}

bool SizeCalculationTask::folderSizeFromKeptListings(std::string_view path, SimpleFileTree* tree, uint64_t& total) const {
    // A package is never entered by the file search: kept by the measuring
    // of the applications found, or not at all, never worth a wait.
    auto listings = platform::ListedFolders::takeWithFoldersBelow(path, [this, waits = tree != nullptr] {
        return !waits || isCanceled() || platform::isQuitting();
    });
    if (!listings) return false;
    sizeFromListings(std::move(*listings), path, tree, total);
    return true;
}

void SizeCalculationTask::sizeFromListings(platform::ListedFolders::Listings listings, std::string_view path,
                                           SimpleFileTree* tree, uint64_t& total) const {
    auto listing = [&listings](const std::string& folder) {
        auto node = listings.extract(folder);
        return node ? std::move(node.mapped()) : platform::ListedFolder{};
    };
    struct Folder {
        std::string path;
        platform::ListedFolder entries;
        size_t next = 0;
    };
    // The same entries in the same order as the walk below: each folder's
    // entries by name, a sub-folder's contents right after the sub-folder.
    std::vector<Folder> stack;
    // Every entry goes into the tree but what lies inside packages.
    if (tree) tree->reserve(entriesIn(listings));
    std::string top = platform::normalizePath(path);
    stack.push_back(Folder{top, listing(top)});
    total = 0;
    int packageLevel = 0;  // level of the last package entry met; 0: none
    while (!stack.empty()) {
        if (isCanceled() || platform::isQuitting()) {
            total = 0;
            return;
        }
        Folder& folder = stack.back();
        if (folder.next >= folder.entries.size()) {
            stack.pop_back();
            continue;
        }
        const size_t entry = folder.next++;
        const int level = int(stack.size());
        const platform::FileType type = folder.entries.type(entry);
        const bool isDir = type == platform::FileType::Directory;
        std::string entryPath = platform::appendPathComponent(folder.path, folder.entries.name(entry));
        if (!isDir) total += folder.entries.allocatedSize(entry);
        if (tree && !(packageLevel > 0 && level > packageLevel)) {
            packageLevel = 0;
            tree->addItemWithURLIsDirIsAlias(entryPath, isDir, type == platform::FileType::Symlink);
            if (isDir && platform::isPackageExtension(platform::pathExtension(folder.entries.name(entry))))
                packageLevel = level;
        }
        if (isDir && !folder.entries.multiplyLinked(entry)) {
            platform::ListedFolder below = listing(entryPath);
            stack.push_back(Folder{std::move(entryPath), std::move(below)});  // `folder` ends here
        }
    }
}

uint64_t SizeCalculationTask::sizeOfFileIsSymbolicLink(std::string_view path, bool) {
    auto info = platform::fileInfoWithoutFlags(path, false);
    return info ? info->allocatedSize : 0;
}
