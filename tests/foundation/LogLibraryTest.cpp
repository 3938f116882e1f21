/*
 * Tests WritableLog, LogManager and RemoveLog through MemoryDelegate, which is both a log delegate
 * and a log factory. For each log it hands out a Provider, which collects the writer's pieces into
 * one string and stores it under a mutex. Saves finish on log queues, so each test waits on
 * Log::waitForAllLogQueuesForTesting before reading the saved texts. When writeOnlyChanges is set,
 * prepareForWriteRootObjectOfLog returns null for a root without changes, and the tests then
 * expect nothing saved. FactoryGuard restores the shared manager's factory and deletes its current
 * log, so one test leaves nothing behind for the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JTextValue.h"
#include "foundation/LogConfigurator.h"
#include "foundation/LogManager.h"
#include "foundation/RemoveLog.h"
#include "foundation/WriteProvider.h"
#include "foundation/WriterToJSON.h"

namespace {

// Keeps what each save wrote, in memory.
class MemoryDelegate : public WritableLogDelegate, public WritableLogFactory,
                       public std::enable_shared_from_this<MemoryDelegate> {
public:
    // Runs the completion at once with a command that appends to a local string, then stores the
    // full text as one saved entry.
    class Provider : public WriteProvider {
    public:
        explicit Provider(MemoryDelegate* owner) : m_owner(owner) {}
        void provideWriteCommandForObjectOfLogWithCompletion(const std::shared_ptr<JValue>&, const std::shared_ptr<Log>&,
                                                             const std::function<void(const WriteCommand&)>& completion) override {
            std::string text;
            completion([&](std::string_view piece) { text.append(piece); });
            // The lock is needed because saves may arrive from log queues while the test thread
            // reads.
            std::lock_guard lock(m_owner->mutex);
            m_owner->saved.push_back(text);
        }

    private:
        // This is a raw pointer, so the delegate must outlive every provider it hands out.
        MemoryDelegate* m_owner;
    };

    std::shared_ptr<WriteProvider> generateWriteProviderForLog(const std::shared_ptr<WritableLog>&) override {
        return std::make_shared<Provider>(this);
    }
    std::shared_ptr<JWriter> generateWriterForLog(const std::shared_ptr<WritableLog>&) override {
        return std::make_shared<WriterToJSON>();
    }
    std::shared_ptr<JValue> prepareForWriteRootObjectOfLog(const std::shared_ptr<JObject>& root,
                                                           const std::shared_ptr<WritableLog>&) override {
        // The root is passed on as is unless writeOnlyChanges is set and RemoveLog finds no
        // changes in it.
        return writeOnlyChanges && !RemoveLog::isHasChangesRootObject(root) ? nullptr : root;
    }
    // shared_from_this requires the delegate to be owned by a shared_ptr already, as every test
    // arranges with make_shared.
    std::shared_ptr<WritableLog> createEmptyLog() override { return RemoveLog::create(shared_from_this()); }

    // Returns a copy taken under the lock, so the caller can read it while saves continue.
    std::vector<std::string> savedTexts() {
        std::lock_guard lock(mutex);
        return saved;
    }

    bool writeOnlyChanges = false;
    std::mutex mutex;
    std::vector<std::string> saved;
};

// saveOnlyPathData makes the entry a bare path string, as in "kept": ["/k"], rather than an
// object.
std::shared_ptr<LogConfigurator> pathOnly(std::string path) {
    auto c = std::make_shared<LogConfigurator>();
    c->path = std::move(path);
    c->saveOnlyPathData = true;
    return c;
}

// Restores the manager's factory after a test replaced it.
struct FactoryGuard {
    // The factory is captured at construction. The destructor deletes any current log before
    // putting the old factory back.
    std::shared_ptr<WritableLogFactory> saved = LogManager::shared().factory();
    ~FactoryGuard() {
        LogManager::shared().deleteLog();
        LogManager::shared().setLogFactory(saved);
    }
};

}  // namespace

// The root gets a "changes" object first, because entries are only recorded under it, as the next
// test shows.
TEST(Log, EntriesOfEveryKindInTheirLayout) {
    auto delegate = std::make_shared<MemoryDelegate>();
    auto log = std::make_shared<WritableLog>(delegate);
    log->modify([](const std::shared_ptr<JObject>& root) {
        root->setValueForKey(std::make_shared<JObject>(), std::string("changes"));
    });
    auto full = std::make_shared<LogConfigurator>();
    full->path = "/f";
    full->size = 4096;
    full->isDirectory = true;
    // With no trash path, the entry holds only "original path".
    log->inGroupWithIdFileMovedToTrashWithPathWithConfigurator("g", std::nullopt, pathOnly("/m"));
    // The size and the directory flag are written as texts, "4096" and "1".
    log->inGroupWithIdFileRemovedWithConfigurator("g", full);
    log->inGroupWithIdFileNotRemovedWithConfigurator("g", pathOnly("/k"));
    // An entry with no group id is dropped.
    log->inGroupWithIdFileRemovedWithConfigurator(std::nullopt, pathOnly("/dropped"));
    log->save();
    // This entry is not in the saved text, and only one save happens. So the save captured the
    // root as it stood at that point.
    log->inGroupWithIdFileRemovedWithConfigurator("g", pathOnly("/after-save"));
    ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());

    auto saved = delegate->savedTexts();
    ASSERT_EQ(saved.size(), 1u);
    // "kept", "removed", "moved to trash" in that order whatever came first;
    // a full entry's modification date is unknown and left out.
    EXPECT_EQ(saved[0],
              "{\n"
              "  \"changes\": {\n"
              "    \"g\": {\n"
              "      \"kept\": [\n"
              "        \"\\/k\"\n"
              "      ],\n"
              "      \"removed\": [\n"
              "        {\n"
              "          \"path\": \"\\/f\",\n"
              "          \"size\": \"4096\",\n"
              "          \"isDirectory\": \"1\"\n"
              "        }\n"
              "      ],\n"
              "      \"moved to trash\": [\n"
              "        {\n"
              "          \"original path\": \"\\/m\"\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  }\n"
              "}");
}

// There is no "changes" member, so the entry is dropped. writeOnlyChanges is off, so the empty
// root is still saved as "{\n  }".
TEST(Log, EntryWithoutChangesMemberIsDropped) {
    auto delegate = std::make_shared<MemoryDelegate>();
    auto log = std::make_shared<WritableLog>(delegate);
    log->inGroupWithIdFileRemovedWithConfigurator("g", pathOnly("/x"));
    log->save();
    ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());
    ASSERT_EQ(delegate->savedTexts().size(), 1u);
    EXPECT_EQ(delegate->savedTexts()[0], "{\n  }");
}

TEST(LogManager, BeginSavesTheEarlierLogAndEndWithoutLogDoesNothing) {
    FactoryGuard guard;
    auto delegate = std::make_shared<MemoryDelegate>();
    delegate->writeOnlyChanges = true;
    auto& manager = LogManager::shared();
    manager.setLogFactory(delegate);
    // Clears any log left by an earlier test before the "nothing current" check.
    manager.deleteLog();
    manager.endLog();  // nothing current: nothing happens

    manager.beginLog();
    auto first = manager.currentLog();
    ASSERT_TRUE(first);
    first->inGroupWithIdFileRemovedWithConfigurator("bi:one", pathOnly("/one"));
    manager.beginLog();  // saves the first
    EXPECT_NE(manager.currentLog(), first);
    manager.endLog();  // the second has no changes: written as nothing
    EXPECT_FALSE(manager.currentLog());
    ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());

    auto saved = delegate->savedTexts();
    ASSERT_EQ(saved.size(), 1u);
    // The one saved text is the first log's, found by its group id.
    EXPECT_NE(saved[0].find("\"bi:one\""), std::string::npos);
}

// isHasChangesRootObject is false with no "changes" member and with an empty one, and true once
// groups exist. The converted copy renames group keys to "1", "2" in their sorted order.
TEST(RemoveLog, ChangesTestAndIndexedCopy) {
    auto root = std::make_shared<JObject>();
    EXPECT_FALSE(RemoveLog::isHasChangesRootObject(root));
    auto changes = std::make_shared<JObject>();
    root->setValueForKey(changes, std::string("changes"));
    EXPECT_FALSE(RemoveLog::isHasChangesRootObject(root));
    changes->setValueForKey(std::make_shared<JObject>(), std::string("bi:a"));
    changes->setValueForKey(std::make_shared<JObject>(), std::string("bi:b"));
    EXPECT_TRUE(RemoveLog::isHasChangesRootObject(root));

    auto indexed = RemoveLog::convertChangesKeysToOrderedIndexesInObject(root);
    auto indexedChanges = indexed->valueForKey("changes")->asObject();
    ASSERT_TRUE(indexedChanges);
    EXPECT_EQ(indexedChanges->sortedKeys(), (std::vector<std::string>{"1", "2"}));
    // shared_ptr equality compares pointers, so the copy shares the group objects rather than
    // cloning them.
    EXPECT_EQ(indexedChanges->valueForKey("1"), changes->valueForKey("bi:a"));
}
