/*
 * Loads the knowledge base, decodes and parses it, and turns it into an immutable
 * KnowledgeBaseSnapshot of lookup tables; every query is then answered from whichever snapshot is
 * current. The flow runs sharedInstance, create, parseDataBase, then parseDataFromFileDownloaded,
 * which tries the downloaded file and falls back to the embedded one. From there it goes through
 * readStoredFile, decompression and KBXMLDocument to applyDocument, which fills the tables, and
 * loadSystemBundleIds, which marks system domains. Only parseDataBase swaps the published
 * snapshot, under m_snapshotMutex, and parses are serialized by m_parseMutex. The updater's
 * callback only sets isNeedRecreate, so the re-parse waits for the next prepareForUse on the
 * caller's thread.
 */
#include "knowledge/KnowledgeBase.h"

#include "foundation/AppNotification.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SystemSkipList.h"
#include "knowledge/CDValidator.h"
#include "knowledge/DataChangeCommon.h"
#include "knowledge/DataDecompressor.h"
#include "knowledge/KBXMLDocument.h"
#include "knowledge/KnowledgeBaseSignature.h"
#include "knowledge/KnowledgeBaseSystemDomains.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "platform/SystemLog.h"

namespace {

// A stored knowledge base is far smaller; a larger file is not read at all.
constexpr uint64_t kMaximumStoredFileSize = KnowledgeBaseUpdater::kMaximumKnowledgeBaseSize;

// Parsed as KBXMLDocument parses, so that the copied rules read the same.
constexpr unsigned kDocumentParseOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata;

// Guards every read, creation and reset of g_shared, so concurrent first calls to sharedInstance
// build only one knowledge base.
std::mutex g_sharedMutex;
std::shared_ptr<KnowledgeBase>& g_shared = *new std::shared_ptr<KnowledgeBase>;  // lives for the process: background queues use it until the end

// The stored bytes of a knowledge-base file: the embedded file as it is, a
// downloaded one only when its detached signature verifies.
std::optional<std::string> readStoredFile(const std::string& path, bool needsSignature) {
    // Any read failure, including a file over the size cap, gives nothing, so the caller handles
    // it the same way as an absent file.
    auto bytes = platform::readFile(path, kMaximumStoredFileSize);
    if (!bytes.ok()) return std::nullopt;
    if (needsSignature) {
        // The signature sits in its own file, whose path is derived from the data file's path and
        // which is capped at 1024 bytes. It is checked against the stored bytes before any
        // decoding is tried.
        auto signature = platform::readFile(knowledgeBaseSignaturePathForPath(path), 1024);
        if (!signature.ok() || !KnowledgeBaseSignature::verifyDataWithPublisherKey(*bytes, *signature))
            return std::nullopt;
    }
    // Moved out of the result so the whole file is not copied.
    return std::move(bytes.value());
}

// The first `rules` child of the root, alone in a document of its own.
std::shared_ptr<pugi::xml_document> copyRulesSection(std::string_view plainBytes) {
    // An empty document, not null, comes back when the bytes do not parse or there is no rules
    // section, so the caller always gets a document to store.
    auto copy = std::make_shared<pugi::xml_document>();
    pugi::xml_document whole;
    // Encoding is detected from the buffer itself; the bytes are parsed a second time here, apart
    // from KBXMLDocument.
    if (!whole.load_buffer(plainBytes.data(), plainBytes.size(), kDocumentParseOptions, pugi::encoding_auto))
        return copy;
    // Only the first rules child is copied; any later rules section is ignored.
    if (pugi::xml_node rules = whole.document_element().child("rules")) copy->append_copy(rules);
    return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Snapshot queries

std::shared_ptr<const KnowledgeRecordGroup> KnowledgeBaseSnapshot::groupByDomainIdentifier(
    const DomainIdentifierPtr& domain) const {
    // A null domain answers nothing without a lookup; the other domain queries do the same.
    if (!domain) return nullptr;
    // Keyed by the domain's unique identifier string; the transparent comparator lets the lookup
    // avoid building a new key.
    auto it = m_recordGroups.find(domain->uniqueIdentifier());
    return it == m_recordGroups.end() ? nullptr : it->second;
}

std::shared_ptr<const KnowledgeRecordDomainGroup> KnowledgeBaseSnapshot::groupBySubdomainIdentifier(
    const DomainIdentifierPtr& domain) const {
    if (!domain) return nullptr;
    // A separate table from m_recordGroups, filled from the member lists of application groups
    // rather than from domain elements.
    auto it = m_domainGroupRecordByAppUniqueIdentifier.find(domain->uniqueIdentifier());
    return it == m_domainGroupRecordByAppUniqueIdentifier.end() ? nullptr : it->second;
}

bool KnowledgeBaseSnapshot::isSystemDomainIdentifier(const DomainIdentifierPtr& domain) const {
    auto group = groupByDomainIdentifier(domain);
    // Having a group is not enough; a group with any other system type, or no group at all,
    // answers no.
    return group && group->systemType() == 1;
}

bool KnowledgeBaseSnapshot::isSystemDomainIdentifierIfParentSystemBundle(const DomainIdentifierPtr& domain,
                                                                         bool parentIsSystem) const {
    auto group = groupByDomainIdentifier(domain);
    return group ? group->isSystemBundleIfParentBundleSystem(parentIsSystem) : parentIsSystem;
}

DomainIdentifierPtr KnowledgeBaseSnapshot::idForBundleWithoutIdAtPath(std::string_view bundlePath) const {
    // The bundle's Info.plist; the lower-case spelling is what a
    // case-insensitive volume would also answer to.
    const std::string contents = platform::appendPathComponent(bundlePath, "Contents");
    // Info.plist is tried first and info.plist only when that gives no dictionary; with neither,
    // there is no answer.
    auto plist = platform::readPropertyListDictionary(platform::appendPathComponent(contents, "Info.plist"));
    if (!plist) plist = platform::readPropertyListDictionary(platform::appendPathComponent(contents, "info.plist"));
    if (!plist) return nullptr;
    // Definitions are tested in document order and the first match wins, so reordering them in the
    // base changes the answer.
    for (const auto& definition : m_customDomainDefinitions)
        if (CDValidator::testPlistForRule(*plist, definition->test())) return definition->domainIdentifier();
    return nullptr;
}

KnowledgeBaseSnapshot::RemovalScriptsList KnowledgeBaseSnapshot::scriptsForId(const RemovalScripts& scripts,
                                                                              const DomainIdentifierPtr& domain,
                                                                              bool leftover) const {
    RemovalScriptsList list;
    if (!domain) return list;
    const std::string& key = domain->uniqueIdentifier();
    if (!leftover) {
        // Without leftover mode this is an exact lookup, so the list holds at most one entry.
        if (auto it = scripts.find(key); it != scripts.end()) list.push_back(it->second);
        return list;
    }
    // The identifier itself and the identifiers that extend it by a component:
    // in key order they follow it directly, mixed with keys that merely share
    // its first letters ("...app" before "...apple"), which are skipped.
    for (auto it = scripts.lower_bound(key); it != scripts.end(); ++it) {
        const std::string& candidate = it->first;
        // Keys are sorted, so once one stops sharing the prefix, no later key can share it again.
        if (candidate.compare(0, key.size(), key) != 0) break;
        if (candidate.size() == key.size() || candidate[key.size()] == '.') list.push_back(it->second);
    }
    return list;
}

KnowledgeBaseSnapshot::RemovalScriptsList KnowledgeBaseSnapshot::preremovalScriptsForIdForLeftover(
    const DomainIdentifierPtr& domain, bool leftover) const {
    return scriptsForId(m_preremovalScriptsByDomainId, domain, leftover);
}

KnowledgeBaseSnapshot::RemovalScriptsList KnowledgeBaseSnapshot::postremovalScriptsForIdForLeftover(
    const DomainIdentifierPtr& domain, bool leftover) const {
    return scriptsForId(m_postremovalScriptsByDomainId, domain, leftover);
}

std::shared_ptr<const KnowledgeRecordDomainGroup> KnowledgeBaseSnapshot::groupByPath(std::string_view path) const {
    // Looked up by string_view through the transparent comparator, so no temporary string is
    // built.
    auto it = m_domainGroupRecordByPath.find(path);
    return it == m_domainGroupRecordByPath.end() ? nullptr : it->second;
}

void KnowledgeBaseSnapshot::iterateOverAppsGroupRecordsWithBlock(
    const std::function<void(const std::string&, const KnowledgeRecordDomainGroup&)>& block) const {
    if (!block) return;
    // The visit follows the order of member identifiers; a group listed for several members is
    // visited once for each of them.
    for (const auto& [uniqueIdentifier, group] : m_domainGroupRecordByAppUniqueIdentifier) block(uniqueIdentifier, *group);
}

void KnowledgeBaseSnapshot::iterateSearchRules(const std::function<void(const KBXMLRule&)>& block) const {
    if (!block || !m_rulesDocument) return;
    // The copied document's first child is the rules element that copyRulesSection appended.
    if (auto rules = KBXMLRules::initWithElement(m_rulesDocument->first_child())) rules->iterateRules(block);
}

void KnowledgeBaseSnapshot::enumerateRecordsForFileItemUsingBlock(
    const FileItem& item, const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const {
    // The file name picks the chain of candidate records and the full path then confirms each one.
    enumerateRecordsForPathUsingBlock(item.getNameWithExt(), item.buildFullPath(), block);
}

void KnowledgeBaseSnapshot::enumerateRecordsForPathUsingBlock(
    std::string_view name, std::string_view fullPath,
    const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const {
    // Records are indexed by their last path component; all records with that file name are linked
    // through nextRecord.
    auto it = m_recordsByFileNames.find(name);
    if (it == m_recordsByFileNames.end()) return;
    for (auto record = it->second; record; record = record->nextRecord()) {
        // A record with the same file name in another directory is passed over and keeps its used
        // flag.
        if (record->path() != fullPath) continue;
        // The record is marked used even when no block is given, so addNotUsedRecordsToSeparator
        // later leaves it out.
        record->setUsed(true);
        if (block) block(record);
    }
}

void KnowledgeBaseSnapshot::iterateRecords(const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const {
    // Walks each file-name chain from head to tail and calls the block for every record.
    for (const auto& [name, head] : m_recordsByFileNames)
        for (auto record = head; record; record = record->nextRecord()) block(record);
}

void KnowledgeBaseSnapshot::clearUsedFlags() const {
    // Every record counts as unmatched again, so a new separation run starts from a clean slate.
    iterateRecords([](const std::shared_ptr<KnowledgeRecord>& record) { record->setUsed(false); });
}

// ---------------------------------------------------------------------------
// Life

KnowledgeBase& KnowledgeBase::sharedInstance() {
    std::lock_guard lock(g_sharedMutex);
    // create parses synchronously while the lock is held, so other first callers wait until the
    // first snapshot exists.
    if (!g_shared) g_shared = create();
    return *g_shared;
}

std::shared_ptr<KnowledgeBase> KnowledgeBase::existingSharedInstance() {
    std::lock_guard lock(g_sharedMutex);
    // A copy of the pointer, which is empty until sharedInstance has run or after a reset.
    return g_shared;
}

void KnowledgeBase::resetSharedInstanceForTesting() {
    std::lock_guard lock(g_sharedMutex);
    g_shared.reset();
}

std::shared_ptr<KnowledgeBase> KnowledgeBase::create() {
    // The Private tag keeps construction inside the class while still letting make_shared call the
    // public constructor.
    auto base = std::make_shared<KnowledgeBase>(Private{});
    // The parse runs before the updater exists, so a snapshot is published before any update
    // callback can arrive.
    base->parseDataBase();
    base->m_updater = KnowledgeBaseUpdater::initWithListener(base);
    return base;
}

void KnowledgeBase::onKnowledgeBaseUpdated(int64_t source) {
    // This only records that the base is stale; the parse itself waits for prepareForUse.
    isNeedRecreate.store(true);
    if (source == KnowledgeBaseUpdater::kSourceAutomatic) AppNotification::CreateKnowledgeBaseUpdatedNotification();
}

void KnowledgeBase::prepareForUse() {
    // The flag is read without the parse lock; parseDataBase clears it again under that lock.
    if (isNeedRecreate.load()) parseDataBase();
}

void KnowledgeBase::prepareForNewSeparation() {
    prepareForUse();
    // The flags cleared are those of the snapshot that is current after any re-parse, not of an
    // older one.
    currentSnapshot()->clearUsedFlags();
}

std::shared_ptr<const KnowledgeBaseSnapshot> KnowledgeBase::currentSnapshot() const {
    // A copy is returned, so the holder keeps that snapshot alive after a later parse replaces it.
    std::lock_guard lock(m_snapshotMutex);
    return m_snapshot;
}

// ---------------------------------------------------------------------------
// Parsing

std::unique_ptr<KBXMLDocument> KnowledgeBase::documentFromStoredData(std::string_view stored) {
    auto plain = DataDecompressor::decompressData(stored);
    if (!plain) return nullptr;
    auto document = KBXMLDocument::initWithData(*plain);
    // The decoded bytes are wiped once parsing is done, whether or not a document was produced.
    DataChangeCommon::wipe(*plain);
    return document;
}

void KnowledgeBase::parseDataBase() {
    // Parses run one at a time; a caller that waits here parses again after the first one
    // finishes.
    std::lock_guard parseLock(m_parseMutex);
    // The flag is cleared before reading, so an update stored during this parse sets it again and
    // causes another parse at the next prepareForUse.
    isNeedRecreate.store(false);
    // This is null on the very first parse, which is why each use of it below is checked.
    auto previous = currentSnapshot();
    auto snapshot = std::make_shared<KnowledgeBaseSnapshot>();
    // Without any readable document the separators and the custom
    // definitions stay as an earlier parse left them.
    snapshot->m_separators = previous ? previous->m_separators : std::make_shared<KBSeparators>(nullptr);
    if (previous) snapshot->m_customDomainDefinitions = previous->m_customDomainDefinitions;
    // True makes the downloaded file the first candidate, with the embedded one as the fallback.
    if (!parseDataFromFileDownloaded(true, *snapshot)) {
        const auto embedded = embeddedKnowledgeBasePath();
        snapshot->m_unreadable = "The knowledge base embedded in the program (" + embedded.value_or("missing") +
                                 ") cannot be read; without it the files of most applications are not found.";
        // The same text is logged and kept in the snapshot for unreadableReason.
        platform::systemLog(*snapshot->m_unreadable);
    }
    // System domains are added whether or not a document was read, so the system answers do not
    // depend on the file.
    loadSystemBundleIds(*snapshot);
    std::lock_guard lock(m_snapshotMutex);
    // This is the only place the current snapshot is replaced; readers that hold the old one keep
    // it unchanged.
    m_snapshot = std::move(snapshot);
}

bool KnowledgeBase::parseDataFromFileDownloaded(bool downloaded, KnowledgeBaseSnapshot& snapshot) {
    const auto path = getKnowledgeBasePathDownloaded(downloaded);
    const auto embedded = embeddedKnowledgeBasePath();
    bool parsed = false;
    if (path) {
        // A path equal to the embedded path counts as the embedded file even in downloaded mode,
        // so no signature is required for it.
        const bool isDownloadedFile = path != embedded;
        const char* failure = nullptr;
        if (auto stored = readStoredFile(*path, isDownloadedFile)) {
            if (auto plain = DataDecompressor::decompressData(*stored)) {
                if (auto document = KBXMLDocument::initWithData(*plain)) {
                    applyDocument(*document, *plain, snapshot);
                    snapshot.m_fromDownloadedFile = isDownloadedFile;
                    snapshot.m_sourceFile = *path;
                    parsed = true;
                } else {
                    failure = "is not a knowledge base document";
                }
                // Wiped both when the document parses and when it does not.
                DataChangeCommon::wipe(*plain);
            } else {
                failure = "cannot be unscrambled";
            }
        } else {
            failure = isDownloadedFile ? "cannot be read or its signature does not match" : "cannot be read";
        }
        // A base that is there but unusable is never passed over silently.
        if (failure)
            platform::systemLog("Knowledge base " + *path + " " + failure +
                                (isDownloadedFile ? "; using the built-in one" : ""));
    }
    // The fallback passes false, so the recursion goes at most one level deep. If the first path
    // already was the embedded one, that same file is simply tried again.
    if (!parsed && downloaded) {
        if (path && *path != embedded)
            platform::systemLog("The downloaded knowledge base " + *path +
                                " cannot be used (signature or contents); the embedded one is used instead");
        return parseDataFromFileDownloaded(false, snapshot);
    }
    return parsed;
}

void KnowledgeBase::applyDocument(const KBXMLDocument& document, std::string_view plainBytes,
                                  KnowledgeBaseSnapshot& snapshot) {
    // Rules.
    snapshot.m_rulesDocument = copyRulesSection(plainBytes);

    // Separators: four empty ones when the section is absent.
    snapshot.m_separators = std::make_shared<KBSeparators>(document.separators());

    // Domains and their file records.
    if (const KBXMLDomains* domains = document.domains()) {
        // Domains are visited in document order. A later element with the same unique identifier
        // replaces the group in the table, while records made earlier still point to the earlier
        // group.
        domains->iterateDomains([&](const KBXMLDomain& element) {
            DomainIdentifierPtr domain = element.domain();
            if (!domain) return;
            auto group = std::make_shared<KnowledgeRecordGroup>(domain, element.isSystem(), element.isSeparateApp(),
                                                                element.isCommonDomain(), element.parentDomain());
            snapshot.m_recordGroups[domain->uniqueIdentifier()] = group;
            element.iterateGroups([&](const KBXMLFileGroup& fileGroup) {
                const bool system = fileGroup.isSystem();
                const int32_t type = fileGroup.dependencyType();
                // A non-system file group with dependency type -1 contributes no records at all.
                if (!system && type == -1) return;
                fileGroup.iterateFiles([&](const KBXMLFile& file) {
                    auto path = file.path();
                    if (!path) return;
                    // System groups build system items; other groups carry the group's dependency
                    // type into each record.
                    auto record = system ? KnowledgeRecord::initWithGroupSystemItemAtPath(group, *path)
                                         : std::make_shared<KnowledgeRecord>(group, *path, type);
                    // A path that is not absolute after "~" names nothing on the Mac.
                    if (record->path().empty() || record->path()[0] != '/') return;
                    // Each record is pushed at the head of its file-name chain, so a chain lists
                    // records in reverse document order. For example, ".../A/Prefs.plist" and then
                    // ".../B/Prefs.plist" both go under "Prefs.plist", with B first.
                    auto& head = snapshot.m_recordsByFileNames[platform::lastPathComponent(record->path())];
                    record->setNextRecord(head);
                    head = record;
                });
            });
        });
    }

    // Application groups.
    if (const KBXMLDomainGroups* groups = document.domainGroups()) {
        groups->iterateDomainGroups([&](const KBXMLDomainGroup& element) {
            // One group object is shared by the entries for each of its members and for its path.
            auto group = std::make_shared<const KnowledgeRecordDomainGroup>(element);
            for (const auto& member : group->subdomains())
                if (member) snapshot.m_domainGroupRecordByAppUniqueIdentifier[member->uniqueIdentifier()] = group;
            if (group->path()) snapshot.m_domainGroupRecordByPath[*group->path()] = group;
        });
    }

    // Custom domains, in document order; a definition that cannot be made is skipped.
    snapshot.m_customDomainDefinitions.clear();
    if (const KBXMLCustomDomains* custom = document.customDomains()) {
        custom->iterateOverCustomDomains([&](const KBXMLCustomDomainDefinition& element) {
            // Definitions the factory refuses leave no trace, and the ones after them are still
            // read.
            if (auto definition = KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(
                    element.domainId(), element.rawJSON()))
                snapshot.m_customDomainDefinitions.push_back(std::move(definition));
        });
    }

    // Removal scripts; a later `scripts` of a domain replaces an earlier one.
    if (const KBXMLCustomScripts* scripts = document.customScripts()) {
        scripts->iterateBundleScripts([&](const KBXMLBundleScripts& element) {
            const std::string& key = element.domainIdentifier()->uniqueIdentifier();
            if (const auto& before = element.preremovalScripts())
                snapshot.m_preremovalScriptsByDomainId[key] = std::make_shared<const KnowledgeRecordRemovalScripts>(*before, key);
            if (const auto& after = element.postremovalScripts())
                snapshot.m_postremovalScriptsByDomainId[key] = std::make_shared<const KnowledgeRecordRemovalScripts>(*after, key);
        });
    }

    // The system skip list, refilled whether or not the section is present.
    std::vector<std::string> skipPaths;
    // Each skip path has its tilde expanded and is turned into a logical path; a path that cannot
    // be converted is dropped.
    if (const KBXMLSystemSkipList* skipList = document.systemSkipList())
        for (const auto& item : skipList->items())
            if (auto path = platform::logicalPathFromOutside(PathsGenerator::GetInstance().expandTildeInPath(item.path())))
                skipPaths.push_back(std::move(*path));
    // This updates a process-wide list as soon as the document is applied, before the snapshot is
    // published, and an empty list clears the earlier content.
    SystemSkipList::shared().replaceContent(skipPaths);
}

void KnowledgeBase::loadSystemBundleIds(KnowledgeBaseSnapshot& snapshot) {
    KnowledgeBaseSystemDomains::EnumerateDomains([&](const DomainIdentifierPtr& domain) {
        if (!domain) return;
        // A missing entry is created empty by operator[] and filled on the next line.
        auto& group = snapshot.m_recordGroups[domain->uniqueIdentifier()];
        if (!group) group = KnowledgeRecordGroup::GroupWithDomainIdentifier(domain);
        // Groups that came from the document are marked system as well; records share the group
        // object, so they see the change.
        if (group->systemType() != 1) group->markAsSystem();
    });
}

// ---------------------------------------------------------------------------
// Queries of the current snapshot

std::shared_ptr<const KBSeparators> KnowledgeBase::separators() const { return currentSnapshot()->separators(); }

// Each forwarding call fetches the current snapshot on its own, so two calls made across a
// re-parse can answer from different snapshots.
std::shared_ptr<const KnowledgeRecordGroup> KnowledgeBase::groupByDomainIdentifier(const DomainIdentifierPtr& domain) const {
    return currentSnapshot()->groupByDomainIdentifier(domain);
}

std::shared_ptr<const KnowledgeRecordDomainGroup> KnowledgeBase::groupBySubdomainIdentifier(
    const DomainIdentifierPtr& domain) const {
    return currentSnapshot()->groupBySubdomainIdentifier(domain);
}

bool KnowledgeBase::isSystemDomainIdentifier(const DomainIdentifierPtr& domain) const {
    return currentSnapshot()->isSystemDomainIdentifier(domain);
}

bool KnowledgeBase::isSystemDomainIdentifierIfParentSystemBundle(const DomainIdentifierPtr& domain,
                                                                 bool parentIsSystem) const {
    return currentSnapshot()->isSystemDomainIdentifierIfParentSystemBundle(domain, parentIsSystem);
}

DomainIdentifierPtr KnowledgeBase::idForBundleWithoutIdAtPath(std::string_view bundlePath) const {
    return currentSnapshot()->idForBundleWithoutIdAtPath(bundlePath);
}

KnowledgeBaseSnapshot::RemovalScriptsList KnowledgeBase::preremovalScriptsForIdForLeftover(
    const DomainIdentifierPtr& domain, bool leftover) const {
    return currentSnapshot()->preremovalScriptsForIdForLeftover(domain, leftover);
}

KnowledgeBaseSnapshot::RemovalScriptsList KnowledgeBase::postremovalScriptsForIdForLeftover(
    const DomainIdentifierPtr& domain, bool leftover) const {
    return currentSnapshot()->postremovalScriptsForIdForLeftover(domain, leftover);
}

std::shared_ptr<const KnowledgeRecordDomainGroup> KnowledgeBase::groupByPath(std::string_view path) const {
    return currentSnapshot()->groupByPath(path);
}

void KnowledgeBase::iterateOverAppsGroupRecordsWithBlock(
    const std::function<void(const std::string&, const KnowledgeRecordDomainGroup&)>& block) const {
    currentSnapshot()->iterateOverAppsGroupRecordsWithBlock(block);
}

void KnowledgeBase::enumerateRecordsForFileItemUsingBlock(
    const FileItem& item, const std::function<void(const std::shared_ptr<KnowledgeRecord>&)>& block) const {
    currentSnapshot()->enumerateRecordsForFileItemUsingBlock(item, block);
}

std::optional<std::string> KnowledgeBase::unreadableReason() const {
    auto snapshot = currentSnapshot();
    // The snapshot is null only before the first parse has published one.
    return snapshot ? snapshot->m_unreadable : std::nullopt;
}

std::string KnowledgeBase::versionDescription() const {
    auto snapshot = currentSnapshot();
    // Otherwise the embedded version is reported, including when no file could be read at all.
    if (snapshot && snapshot->m_fromDownloadedFile) return std::to_string(getKnowledgeBaseVersion()) + " [downloaded]";
    return std::to_string(KnowledgeBaseUpdater::EmbededKnowledgeBaseVersion()) + " [embedded]";
}
