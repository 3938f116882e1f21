/*
 * Drives one separation run through a fixed series of steps and posts a status line before each
 * one. The run also adds aliases as found files. The support record is pointed at the separator
 * first, so code reached later in the run can find the engine through it. Each knowledge-base step
 * is skipped when the separator has no knowledge snapshot; the alias steps and the final second
 * pass still run. Aliases come from two places: the symbolic links directly on the Desktop, and
 * the paths the separator collected through addAliasPathType. Both go through
 * addAliasWithPathSeparator.
 */
#include "leftovers/DepSource.h"

#include <functional>

#include "foundation/FileItem.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/AppReport.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DepSourceSupport.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/SearchRule.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

void DepSource::FindAllDependenciesForSeparator(DependenciesTreeSeparator& separator) {
    // Set before any step, so that anything reached during the run can get the engine from the
    // support record. The record holds it only weakly, so it does not keep the engine alive.
    DepSourceSupport::GetIntance()->setSeparator(separator.shared_from_this());
    auto& report = AppReport::shared();
    // The base of the run was re-parsed, when an update was stored, as the
    // run was prepared; here its records only start unmatched again.
    const auto knowledge = separator.knowledgeSnapshot();

    report.updateStatus("Prepare info for new separation...");
    if (knowledge) knowledge->clearUsedFlags();

    report.updateStatus("Create domains for new separation...");
    if (knowledge) knowledge->createDomainsForSeparator(separator);

    report.updateStatus("Prepare separators for new separation...");
    // Runs after the knowledge base has made its domains and before the first file is placed by
    // the search rules.
    separator.prepareForStartFindAllDependenciesFiles();

    report.updateStatus("Start separation...");
    // The condition accepts every rule, so each search rule of the base walks its folders.
    if (knowledge)
        knowledge->findDependenciesForSeparatorWithCondition<SearchRule>(
            separator, std::function<bool(const SearchRule&)>([](const SearchRule&) { return true; }));

    report.updateStatus("Start add desktop aliases...");
    addDesktopAliasesForSeparator(separator);

    report.updateStatus("Start add aliases...");
    addAliasesForSeparator(separator);

    report.updateStatus("Add unused records to domains...");
    // Comes after the walks and both alias steps, so a record counts as not used only if none of
    // them matched it.
    if (knowledge) knowledge->addNotUsedRecordsToSeparator<DepFileItem>(separator);

    report.updateStatus("Try reseparate some items...");
    // Last: files that found no node and had no parent are offered once more, now that every
    // domain of this run exists.
    separator.tryReseparateUnusedItems();
}

void DepSource::addDesktopAliasesForSeparator(DependenciesTreeSeparator& separator) {
    // The Desktop is read fresh for each run. A missing or unreadable folder gives no names, and
    // nothing is added.
    const std::string desktop = platform::appendPathComponent(PathsGenerator::GetInstance().getHomeDirectory(), "Desktop");
    auto names = platform::contentsOfDirectory(desktop);
    if (!names) return;
    for (const auto& name : *names) {
        const std::string path = platform::appendPathComponent(desktop, name);
        // Symbolic links stand for Finder aliases.
        if (platform::isSymbolicLink(path)) addAliasWithPathSeparator(path, separator);
    }
}

void DepSource::addAliasesForSeparator(DependenciesTreeSeparator& separator) {
    // The integer stored with each path is ignored here, so every collected path is handled
    // exactly like a Desktop alias.
    separator.enumerateAliasesWithBlock(
        [&separator](const std::string& path, int32_t) { addAliasWithPathSeparator(path, separator); });
}

void DepSource::addAliasWithPathSeparator(const std::string& path, DependenciesTreeSeparator& separator) {
    // One step of resolution; a target that is gone leaves the alias broken.
    std::optional<std::string> target = platform::resolveAlias(path);
    // A target that resolves but no longer exists counts as unresolved. The alias then lands in
    // the broken-alias group.
    if (target && !fileExistsWithoutTraversingSymbolicLinkAtPath(*target)) target.reset();

    // A bundle opens only at a folder; an alias to an alias is a file, so the
    // chain is followed no further.
    DomainIdentifierPtr identifier;
    // Uses the bundle this run has already opened at the target, if there is one, to find the
    // identifier.
    if (target && !platform::isSymbolicLink(*target))
        identifier = BundleDomainIdentifierFinder::shared().findIdentifierForOpenedBundleAt(
            *target, separator.openedBundles().bundleAtPath(*target).get());

    // The group depends only on whether a live target was found, not on whether an identifier was
    // found.
    const APP_DEPENDENCY_GROUP_TYPE group = target ? APP_DEP_GROUP_ALIASES : APP_DEP_GROUP_BROKEN_ALIAS;
    auto alias = DepFileItem::initWithFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0), group);
    // With an identifier, the alias and a fresh depth-0 node of its target both go to the bundle's
    // domain.
    if (identifier) {
        separator.addDepItemToDomainIdentifier(alias, identifier);
        auto targetItem = DepFileItem::initWithFileItemWithGroup(FileItem::createTreeForPathWithDeep(*target, 0), group);
        separator.addDepItemToDomainIdentifier(targetItem, identifier);
    } else {
        // Without an identifier, only the alias itself is placed; its target is not added.
        separator.addDepItem(alias);
    }
}
