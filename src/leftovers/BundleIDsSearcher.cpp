/*
 * Collects bundle identifiers from entry names in three folders of the user's Library and from the
 * extension source, and hands each one to the delegate as a BundleIdItem. findIDsWithDelegate
 * stores the delegate and then works in a fixed order: containers, preferences, saved states,
 * extensions, then the done call. Each folder is read one level deep, and every child passes
 * through that folder's work block.
 */
#include "leftovers/BundleIDsSearcher.h"

#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/BundleIdItem.h"
#include "leftovers/ExtensionBundleIDsSource.h"
#include "platform/Root.h"

namespace {

bool hasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void BundleIDsSearcher::findIDsWithDelegate(const std::shared_ptr<BundleIDsSearcherDelegate>& delegate) {
    // Stored before the walk, because every identifier found is delivered through this weak
    // pointer.
    m_pDelegate = delegate;
    AppReport::shared().updateStatus("Start search bundle ids...");
    findBundleIDsUsingPreferencesAndContainers();
    findBundleIDsUsingExtensions();
    // Done is reported only if the delegate still exists at the end.
    if (auto d = m_pDelegate.lock()) d->onBundleIDsSearcherDone();
}

void BundleIDsSearcher::findBundleIDsUsingPreferencesAndContainers() {
    const std::string& home = PathsGenerator::GetInstance().getHomeDirectory();
    struct Folder {
        const char* path;
        const char* status;
        bool strong;
        WorkBlock block;
    };
    // Each entry pairs a folder below home with its status text, whether its identifiers count as
    // strong, and the function that extracts an identifier from a child.
    const Folder folders[] = {
        {"/Library/Containers", "Start search bundle ids in ~/Library/Containers ...", true, separateBundleID},
        {"/Library/Preferences", "Start search bundle ids in ~/Library/Preferences ...", false, separateBundleID},
        {"/Library/Saved Application State", "Start search bundle ids in ~/Library/Saved Application State ...", false,
         savedApplicationStateBundleIdFromFile},
    };
    for (const auto& folder : folders) {
        AppReport::shared().updateStatus(folder.status);
        findBundleIDsInPathWithStrongAppReferenceWithWorkBlock(home + folder.path, folder.strong, folder.block);
    }
}

void BundleIDsSearcher::findBundleIDsUsingExtensions() {
    AppReport::shared().updateStatus("Start search bundle ids using extensions ...");
    auto source = ExtensionBundleIDsSource::shared();
    if (!source) return;
    // Identifiers from extensions are always passed as weak.
    source->enumerateExtensionBundleIDs(
        [this](const std::string& bundleID) { addBundleIDWithStrongAppReference(bundleID, false); });
}

void BundleIDsSearcher::findBundleIDsInPathWithStrongAppReferenceWithWorkBlock(const std::string& path,
                                                                             bool strongAppReference,
                                                                             const WorkBlock& workBlock) {
    // Depth 1, so only direct children are inspected. A folder that yields no tree or no children
    // reports nothing.
    auto folder = FileItem::createTreeForPathWithDeep(path, 1);
    if (!folder || !folder->getChildren()) return;
    for (const auto& [name, child] : *folder->getChildren()) {
        if (auto bundleID = workBlock(child)) addBundleIDWithStrongAppReference(*bundleID, strongAppReference);
    }
}

void BundleIDsSearcher::addBundleIDWithStrongAppReference(const std::string& bundleID, bool strongAppReference) {
    // The delegate is locked again for each identifier, and the item is built only while the
    // delegate lives.
    auto delegate = m_pDelegate.lock();
    if (!delegate) return;
    if (auto item = BundleIdItem::bundleIdWithStrongAppReference(bundleID, strongAppReference))
        delegate->onBundleIDsSearcherFoundBundleIDItem(item);
}

std::optional<std::string> BundleIDsSearcher::separateBundleID(const std::shared_ptr<FileItem>& fileItem) {
    if (!fileItem) return std::nullopt;
    constexpr std::string_view kWidgetPrefix = "widget-";
    constexpr std::string_view kPlistSuffix = ".plist";
    constexpr std::string_view kSharedFileListSuffix = ".LSSharedFileList";

    std::string text = fileItem->getNameWithExt();
    // Example: a file named widget-com.example.app.plist loses the prefix, then its extension,
    // leaving com.example.app. A directory keeps its extension, which the loop below may strip.
    if (text.compare(0, kWidgetPrefix.size(), kWidgetPrefix) == 0) text.erase(0, kWidgetPrefix.size());
    if (!fileItem->isDir()) text = platform::deletingPathExtension(text);
    // Strips repeated suffixes in any order. Example: a directory named
    // com.example.app.LSSharedFileList.plist ends as com.example.app.
    while (true) {
        if (hasSuffix(text, kPlistSuffix)) {
            // A name that is nothing but the suffix yields nothing, never an empty identifier.
            if (text.size() <= kPlistSuffix.size()) return std::nullopt;
            text.resize(text.size() - kPlistSuffix.size());
        } else if (hasSuffix(text, kSharedFileListSuffix)) {
            if (text.size() <= kSharedFileListSuffix.size()) return std::nullopt;
            text.resize(text.size() - kSharedFileListSuffix.size());
        } else {
            break;
        }
    }
    const size_t first = text.find('.');
    // Requires at least two dots: com.example is rejected because its first and last dot coincide,
    // while com.example.app passes.
    if (first == std::string::npos || first == text.rfind('.')) return std::nullopt;
    return text;
}

std::optional<std::string> BundleIDsSearcher::savedApplicationStateBundleIdFromFile(
    const std::shared_ptr<FileItem>& fileItem) {
    if (!fileItem) return std::nullopt;
    const std::string& name = fileItem->getNameWithExt();
    // Example: com.example.app.savedState gives com.example.app. Unlike separateBundleID, no dot
    // count is checked here.
    if (!hasSuffix(name, ".savedState")) return std::nullopt;
    return platform::deletingPathExtension(name);
}
