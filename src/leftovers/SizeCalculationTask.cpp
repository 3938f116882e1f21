#include "leftovers/SizeCalculationTask.h"

#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "foundation/SimpleFileTree.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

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
    m_pThread->async([self, depItem, data, path, isDir, isPackage, isSymLink] {
        uint64_t size;
        if (isDir) {
            std::shared_ptr<SimpleFileTree> tree = isPackage ? nullptr : std::make_shared<SimpleFileTree>();
            size = self->fastFolderSizeOfItemWithPathAndBuildFileTree(path, tree.get());
            if (tree && !self->isCanceled()) data->setSubItems(tree);
        } else {
            size = sizeOfFileIsSymbolicLink(path, isSymLink);
        }
        platform::mainQueue().async([self, depItem, size] {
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

uint64_t SizeCalculationTask::sizeOfFileIsSymbolicLink(std::string_view path, bool) {
    auto info = platform::fileInfoWithoutFlags(path, false);
    return info ? info->allocatedSize : 0;
}
