/*
 * Classifies the requests of one drop batch as system paths, found applications or paths without
 * an entry, and turns the found ones into the review panel's removal description.
 */
#include "shell/DragAndDropRemoveDialogInfo.h"

#include <algorithm>

#include "review/SpecificRemoveInfo.h"
#include "review/SpecificRemoveInfoCustomSelectionDefinition.h"
#include "shell/DragAndDropLists.h"

DragAndDropRemoveDialogInfo::DragAndDropRemoveDialogInfo(DragAndDropLists* lists)
    : m_lists(lists ? lists : &DragAndDropLists::shared()) {}

void DragAndDropRemoveDialogInfo::clearNewApps() {
    m_hasNewApp = false;
    m_newApps.clear();
}

void DragAndDropRemoveDialogInfo::addRequestWithURLType(const std::string& url, AppRemoveRequestType type) {
    // Deduplication is by URL only, so a second request for the same path with another type is
    // ignored too.
    if (std::any_of(m_requests.begin(), m_requests.end(), [&](const AppRemoveRequest& r) { return r.url == url; }))
        return;
    m_requests.push_back({url, type});
    // The entry is looked up before the system check, but a system path discards it.
    auto entry = m_lists->findAppItemByAppPath(url);
    // A system application is never offered, even when the lists show it.
    if (m_lists->isSystemApplicationAtPath(url)) {
        m_systemPaths.push_back(url);
        return;
    }
    if (entry) {
        m_hasNewApp = true;
        m_apps.emplace_back(entry, type);
        m_newApps.emplace_back(entry, type);
        m_requestsWithAppItem.push_back({url, type});
    } else {
        m_hasPathWithoutAppItem = true;
    }
}

std::vector<std::shared_ptr<SpecificRemoveInfoCustomSelectionDefinition>>
DragAndDropRemoveDialogInfo::customSelectionDefinitions(bool onlyNewApps) const {
    // Indexes pair each application with its request from the end of m_requestsWithAppItem. For
    // example, 3 requests with entries and 1 new application give first = 2, so the new one uses
    // request 2.
    const auto& pairs = onlyNewApps ? m_newApps : m_apps;
    // The new ones are the last of all, each with its request.
    const size_t first = m_requestsWithAppItem.size() - pairs.size();
    std::vector<std::shared_ptr<SpecificRemoveInfoCustomSelectionDefinition>> definitions;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [entry, type] = pairs[i];
        auto definition = SpecificRemoveInfoCustomSelectionDefinition::initWithItem(entry);
        // A reset selects the item for reset; an uninstall instead chooses the exact dropped
        // bundle path.
        if (type == AppRemoveRequestType::reset) definition->setSelectForReset(true);
        // The dropped bundle, of several copies of one application.
        else definition->setChosenBundle(m_requestsWithAppItem[first + i].url);
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

std::shared_ptr<SpecificRemoveInfo> DragAndDropRemoveDialogInfo::buildSpecificRemoveInfoWithOnlyNewApps(bool onlyNewApps) {
    const auto definitions = customSelectionDefinitions(onlyNewApps);
    auto info = std::make_shared<SpecificRemoveInfo>();
    info->addCustomSelectionsThatRepresentDefinitions(definitions);
    // Marking the description as a drop is what lets the manager recognise the panel as its own
    // when it merges.
    info->setDragAndDrop(true);
    info->setIgnoringSelection(true);
    return info;
}
