#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "foundation/FileItem.h"
#include "knowledge/DomainIdentifier.h"
#include "knowledge/KBSeparators.h"
#include "knowledge/KBXMLRules.h"
#include "knowledge/KnowledgeBaseUpdater.h"
#include "knowledge/KnowledgeRecord.h"
#include "knowledge/KnowledgeRecordCustomDomainDefinition.h"
#include "knowledge/KnowledgeRecordDomainGroup.h"
#include "knowledge/KnowledgeRecordGroup.h"
#include "knowledge/KnowledgeRecordRemovalScripts.h"
#include "platform/Dispatch.h"

class KBXMLDocument;

// What one parse of the knowledge base produced. Immutable once published:
// the knowledge base hands out snapshots and replaces its current one at
// once after a re-parse, so a scan that holds a snapshot never sees a
// half-built base. The only state that changes afterwards is the records'
// `used` flags, which only the separation run touches.
class KnowledgeBaseSnapshot {
public:
    using RecordGroups = std::map<std::string, std::shared_ptr<KnowledgeRecordGroup>, std::less<>>;
    using DomainGroups = std::map<std::string, std::shared_ptr<const KnowledgeRecordDomainGroup>, std::less<>>;
    using RemovalScripts = std::map<std::string, std::shared_ptr<const KnowledgeRecordRemovalScripts>, std::less<>>;
    using RemovalScriptsList = std::vector<std::shared_ptr<const KnowledgeRecordRemovalScripts>>;
    using Records = std::map<std::string, std::shared_ptr<KnowledgeRecord>, std::less<>>;

    const std::shared_ptr<const KBSeparators>& separators() const { return m_separators; }
    // The group the base keeps for the domain, or nothing.
    std::shared_ptr<const KnowledgeRecordGroup> groupByDomainIdentifier(const DomainIdentifierPtr& domain) const;
    // The application group that lists the domain among its members, or nothing.
    std::shared_ptr<const KnowledgeRecordDomainGroup> groupBySubdomainIdentifier(const DomainIdentifierPtr& domain) const;
    // Yes only when the domain has a group with system type 1.
    bool isSystemDomainIdentifier(const DomainIdentifierPtr& domain) const;
    // The group's answer given the parent's; without a group, the parent's.
    bool isSystemDomainIdentifierIfParentSystemBundle(const DomainIdentifierPtr& domain, bool parentIsSystem) const;
    // The domain of the first custom definition the bundle's Info.plist satisfies, or nothing.
    DomainIdentifierPtr idForBundleWithoutIdAtPath(std::string_view bundlePath) const;
    // For an application, the scripts stored under its unique identifier; for
    // a leftover, also those of identifiers that extend it by further
    // components ("bi:com.example.app" takes "bi:com.example.app.helper", not
    // "bi:com.example.apple"). Nothing for no domain.
    RemovalScriptsList preremovalScriptsForIdForLeftover(const DomainIdentifierPtr& domain, bool leftover) const;
    RemovalScriptsList postremovalScriptsForIdForLeftover(const DomainIdentifierPtr& domain, bool leftover) const;
    std::shared_ptr<const KnowledgeRecordDomainGroup> groupByPath(std::string_view path) const;
    void iterateOverAppsGroupRecordsWithBlock(
        const std::function<void(const std::string& uniqueIdentifier, const KnowledgeRecordDomainGroup& group)>& block)
        const;

    const RecordGroups& recordGroups() const { return m_recordGroups; }
    const std::vector<std::shared_ptr<const KnowledgeRecordCustomDomainDefinition>>& customDomainDefinitions() const {
        return m_customDomainDefinitions;
    }
    // Each top-level search rule of the base, in document order.
    void iterateSearchRules(const std::function<void(const KBXMLRule&)>& block) const;

    // Calls the block for every record whose path is exactly the item's full
    // path, marking each used.
    void enumerateRecordsForFileItemUsingBlock(const FileItem& item,
                                               const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const;
    void enumerateRecordsForPathUsingBlock(std::string_view name, std::string_view fullPath,
                                           const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const;
    // Every record of every chain.
    void iterateRecords(const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const;
    void clearUsedFlags() const;

    // The work of a separation run, written against the engine's own
    // operations (Separator: createDomainWithIdentifier, addSystemDepItem,
    // addDepItemToDomainIdentifier; its domain trees: markAsTreeWithStrongAppReference,
    // markAsCommonDomain, addParentDomainIdentifierWithReportMark).

    // One domain tree per record group, marked as the group says.
    template <class Separator>
    void createDomainsForSeparator(Separator& separator) const {
        for (const auto& [uniqueIdentifier, group] : m_recordGroups) {
            auto tree = separator.createDomainWithIdentifier(group->domainIdentifier());
            if (!tree) continue;
            if (group->isSeparateApp() == 1) tree->markAsTreeWithStrongAppReference();
            if (group->isCommonDomain()) tree->markAsCommonDomain();
            if (const auto& parent = group->parentDomainIdentifier())
                tree->addParentDomainIdentifierWithReportMark(parent, "KB parent domain = " + parent->uniqueIdentifier());
        }
    }

    // Runs every search rule the condition accepts, in document order. The
    // rules are made from the base for each run, so no rule state outlives a run.
    template <class SearchRule, class Separator>
    void findDependenciesForSeparatorWithCondition(Separator& separator,
                                                   const std::function<bool(const SearchRule&)>& condition) const {
        if (!condition) return;
        std::vector<std::shared_ptr<SearchRule>> rules;
        iterateSearchRules([&](const KBXMLRule& element) {
            if (auto rule = SearchRule::initWithKBXMLRule(element)) rules.push_back(std::move(rule));
        });
        for (const auto& rule : rules) {
            if (platform::isQuitting()) return;  // a run the program quits during ends early
            if (condition(*rule)) rule->findDependenciesForSeparator(separator);
        }
    }

    // Adds the path of every record no found file matched: a system record's
    // file as a system item, any other to the record's domain, with the
    // record's group type. A path that does not exist adds nothing.
    template <class DepFileItem, class Separator>
    void addNotUsedRecordsToSeparator(Separator& separator) const {
        iterateRecords([&](const std::shared_ptr<KnowledgeRecord>& record) {
            if (record->used()) return;
            record->setUsed(true);
            auto node = FileItem::createTreeForPathWithDeep(record->path(), 0);
            if (!node) return;
            auto item = DepFileItem::initWithFileItemWithGroup(node, record->dependecyType());
            if (!item) return;
            if (record->isSystemItem())
                separator.addSystemDepItem(item);
            else
                separator.addDepItemToDomainIdentifier(item, record->domainIdentifier());
        });
    }

    // Which file the tables came from: the downloaded one (at sourceFile(),
    // a logical path) or the embedded one.
    bool fromDownloadedFile() const { return m_fromDownloadedFile; }
    const std::string& sourceFile() const { return m_sourceFile; }

private:
    friend class KnowledgeBase;
    RemovalScriptsList scriptsForId(const RemovalScripts& scripts, const DomainIdentifierPtr& domain,
                                    bool leftover) const;

    std::shared_ptr<const KBSeparators> m_separators;
    // The tables came from the downloaded file (not the embedded one).
    bool m_fromDownloadedFile = false;
    std::string m_sourceFile;
    // Neither file could be read: the tables are empty (or an earlier
    // parse's), and what a scan finds is incomplete.
    std::optional<std::string> m_unreadable;
    std::map<std::string, std::shared_ptr<const KnowledgeRecordDomainGroup>, std::less<>>
        m_domainGroupRecordByAppUniqueIdentifier;
    std::vector<std::shared_ptr<const KnowledgeRecordCustomDomainDefinition>> m_customDomainDefinitions;
    DomainGroups m_domainGroupRecordByPath;
    Records m_recordsByFileNames;
    // The `rules` section, copied out of the document (which is dropped after
    // parsing) so that search rules can be made from it.
    std::shared_ptr<pugi::xml_document> m_rulesDocument;
    RemovalScripts m_preremovalScriptsByDomainId;
    RemovalScripts m_postremovalScriptsByDomainId;
    RecordGroups m_recordGroups;
};

// The process-wide knowledge base. It loads the downloaded knowledge base
// (data folder "auth.cer", used only while its detached signature verifies)
// or else the embedded one (the main bundle's "auth.cer", trusted as
// shipped), answers the scan's and the removal's questions from the current
// snapshot, and owns the updater. After an update is stored it re-parses at
// the next prepareForUse, on the caller's thread; readers keep whichever
// snapshot they hold.
class KnowledgeBase : public KnowledgeBaseUpdaterListener, public std::enable_shared_from_this<KnowledgeBase> {
public:
    // The one knowledge base, made (parsed, and its update check started) on first use.
    static KnowledgeBase& sharedInstance();
    // The shared knowledge base when it has been made, else nothing: the
    // helper program never makes one.
    static std::shared_ptr<KnowledgeBase> existingSharedInstance();
    // Tests: forgets the shared knowledge base.
    static void resetSharedInstanceForTesting();

    // init: parses the base, then makes the updater (which checks for updates).
    static std::shared_ptr<KnowledgeBase> create();

    // From the updater: the base is stale; an automatic update also posts
    // "KnowledgeBaseUpdatedNotification".
    void onKnowledgeBaseUpdated(int64_t source) override;
    // Re-parses when an update was stored since the last parse.
    void prepareForUse();
    // prepareForUse, then every record counts as not matched.
    void prepareForNewSeparation();
    KnowledgeBaseUpdater& updater() const { return *m_updater; }

    // The tables of the last parse. Hold it for a whole run to read one base throughout.
    std::shared_ptr<const KnowledgeBaseSnapshot> currentSnapshot() const;

    // Queries of the current snapshot.
    std::shared_ptr<const KBSeparators> separators() const;
    std::shared_ptr<const KnowledgeRecordGroup> groupByDomainIdentifier(const DomainIdentifierPtr& domain) const;
    std::shared_ptr<const KnowledgeRecordDomainGroup> groupBySubdomainIdentifier(const DomainIdentifierPtr& domain) const;
    bool isSystemDomainIdentifier(const DomainIdentifierPtr& domain) const;
    bool isSystemDomainIdentifierIfParentSystemBundle(const DomainIdentifierPtr& domain, bool parentIsSystem) const;
    DomainIdentifierPtr idForBundleWithoutIdAtPath(std::string_view bundlePath) const;
    KnowledgeBaseSnapshot::RemovalScriptsList preremovalScriptsForIdForLeftover(const DomainIdentifierPtr& domain,
                                                                                bool leftover) const;
    KnowledgeBaseSnapshot::RemovalScriptsList postremovalScriptsForIdForLeftover(const DomainIdentifierPtr& domain,
                                                                                 bool leftover) const;
    std::shared_ptr<const KnowledgeRecordDomainGroup> groupByPath(std::string_view path) const;
    void iterateOverAppsGroupRecordsWithBlock(
        const std::function<void(const std::string& uniqueIdentifier, const KnowledgeRecordDomainGroup& group)>& block)
        const;
    void enumerateRecordsForFileItemUsingBlock(const FileItem& item,
                                               const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const;
    // "<version> [embedded]" or "<version> [downloaded]" of the base the last
    // parse read: a downloaded file that was refused (its signature did not
    // verify, it did not decode) is not the one in use.
    std::string versionDescription() const;
    // Why the last parse read no knowledge base at all (the embedded one is
    // missing or broken), or nothing when one was read. Without it scans find
    // far fewer files: callers say so rather than remove silently less.
    std::optional<std::string> unreadableReason() const;

    template <class Separator>
    void createDomainsForSeparator(Separator& separator) const {
        currentSnapshot()->createDomainsForSeparator(separator);
    }
    template <class SearchRule, class Separator>
    void findDependenciesForSeparatorWithCondition(Separator& separator,
                                                   const std::function<bool(const SearchRule&)>& condition) const {
        currentSnapshot()->template findDependenciesForSeparatorWithCondition<SearchRule>(separator, condition);
    }
    template <class DepFileItem, class Separator>
    void addNotUsedRecordsToSeparator(Separator& separator) const {
        currentSnapshot()->template addNotUsedRecordsToSeparator<DepFileItem>(separator);
    }

    // The plain document of stored knowledge-base bytes (decoded, then parsed;
    // the plain bytes are wiped), or nothing.
    static std::unique_ptr<KBXMLDocument> documentFromStoredData(std::string_view stored);

    KnowledgeBase(const KnowledgeBase&) = delete;
    KnowledgeBase& operator=(const KnowledgeBase&) = delete;

private:
    struct Private {};

public:
    explicit KnowledgeBase(Private) {}

private:
    void parseDataBase();
    // Fills the snapshot from the file the flag names; with yes and no
    // usable downloaded document, from the embedded file. True when a document was read.
    bool parseDataFromFileDownloaded(bool downloaded, KnowledgeBaseSnapshot& snapshot);
    void applyDocument(const KBXMLDocument& document, std::string_view plainBytes, KnowledgeBaseSnapshot& snapshot);
    static void loadSystemBundleIds(KnowledgeBaseSnapshot& snapshot);

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const KnowledgeBaseSnapshot> m_snapshot;
    std::mutex m_parseMutex;  // one parse at a time
    std::atomic<bool> isNeedRecreate{false};
    std::shared_ptr<KnowledgeBaseUpdater> m_updater;
};
