/*
 * Sets up and tears down the shared state that domain-tree tests rely on, and provides helpers for
 * building bundles and items under a temporary root. setUpWithKnowledgeBase installs a manual
 * clock and the program's bundle as the main bundle, resets the shared singletons, embeds a
 * knowledge base built from the given sections, and then loads it. TearDown drains the main queue
 * before resetting the same singletons. RecordingTreeListener turns tree events into strings and
 * forwards them to a name separator when one is set.
 */
#include "BundleTreeTestSupport.h"

#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SystemSkipList.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/SeparatorByName.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "settings/ScanLocationManager.h"
#include "settings/UserDefaultsSettings.h"
#include "support/EmbeddedKnowledgeBase.h"

void BundleTreeFixture::setUpWithKnowledgeBase(std::string_view sections) {
    clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    writeBundle(kProgramPath, {{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}, {"CFBundleName", "Brisqo Pro"}});
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgramPath));
    platform::UserDefaults::resetStandardForTesting();
    UserDefaultsSettings::resetForTesting();
    ScanLocationManager::resetForTesting();
    PathsGenerator::resetForTesting();
    SystemSkipList::resetSharedForTesting();
    // The shared knowledge base is reset before the file is embedded, so the sharedInstance call
    // below builds a fresh instance after the new document exists.
    KnowledgeBase::resetSharedInstanceForTesting();
    // The sections are placed verbatim inside the base element, so SetUp's default argument
    // produces a base element with no sections.
    ASSERT_TRUE(embedKnowledgeBase(
        root, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base>" + std::string(sections) + "</base>\n"));
    KnowledgeBase::sharedInstance();
}

void BundleTreeFixture::TearDown() {
    // Main-queue work queued by the test is run first, while the singletons it may touch still
    // hold the test's state.
    platform::drainMainQueue();
    KnowledgeBase::resetSharedInstanceForTesting();
    SystemSkipList::resetSharedForTesting();
    ScanLocationManager::resetForTesting();
    UserDefaultsSettings::resetForTesting();
    platform::Bundle::setMainBundleForTesting(nullptr);
    platform::UserDefaults::resetStandardForTesting();
    PathsGenerator::resetForTesting();
    // The clock is cleared last, so every reset above still runs under the manual clock.
    platform::setClock(nullptr);
}

void BundleTreeFixture::writeBundle(const std::string& path, const platform::PlistDict& info) const {
    root.write(path + "/Contents/Info.plist", platform::toXmlPropertyList(info));
    // The executable file is written only when the dictionary names one. For example,
    // {"CFBundleExecutable", "Idle"} writes Contents/MacOS/Idle with the text "binary".
    if (auto executable = platform::plistString(info, "CFBundleExecutable"))
        root.write(path + "/Contents/MacOS/" + *executable, "binary");
}

std::shared_ptr<BundleDepFileItem> BundleTreeFixture::bundleItem(const std::string& path, int32_t group) const {
    return BundleDepFileItem::CreateFromFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0), group);
}

std::shared_ptr<DepFileItem> BundleTreeFixture::fileItem(const std::string& path, int32_t group) const {
    auto node = FileItem::createTreeForPathWithDeep(path, 0);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A missing path is reported with the path, and the null node is still passed on.
    EXPECT_TRUE(node) << path;
    return DepFileItem::initWithFileItemWithGroup(node, group);
}

void RecordingTreeListener::onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) {
    // Nodes are recorded in the order the tree reports them, which lets tests compare the full
    // sequence.
    addedNodes.push_back(node->getFullName());
    if (separator) separator->registerRelationWithBundleTree(node);
}

void RecordingTreeListener::onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                                            const std::shared_ptr<BundleTreeNode>& tree) {
    // Entries have the form "/Applications/Editor.app -> " followed by the tree's full name.
    addedApps.push_back(item->getPath() + " -> " + tree->getFullName());
    if (separator) separator->registerRelationBetweenBundleTreeAndAppName(tree, item->getBinaryName());
}
