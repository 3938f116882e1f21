#include "removal/DELog.h"

#include <algorithm>

#include "foundation/JObject.h"
#include "foundation/LogManager.h"
#include "foundation/WritableLog.h"
#include "removal/DELogFactory.h"
#include "removal/DELogGroup.h"
#include "removal/DELogItem.h"
#include "settings/UserDefaultsSettings.h"

DELog& DELog::shared() {
    static DELog* instance = new DELog;  // lives for the process
    return *instance;
}

DELog::DELog() : m_factory(std::make_shared<DELogFactory>()) { LogManager::shared().setLogFactory(m_factory); }

void DELog::beginLogForSourceItems(const std::vector<std::shared_ptr<const DELogSourceItem>>& items) {
    std::vector<std::shared_ptr<DELogGroup>> groups;
    std::map<std::string, size_t> indexById;
    for (const auto& item : items) {
        if (!item) continue;
        auto info = item->removedFilesLogInfo();
        // Dock-icon and login items have no path of their own to follow.
        if (!info || info->path.empty()) continue;
        auto [it, inserted] = indexById.emplace(info->groupIdentifier, groups.size());
        if (inserted) groups.push_back(std::make_shared<DELogGroup>(info->groupIdentifier));
        groups[it->second]->cacheItem(std::make_shared<DELogItem>(info->path));
    }
    shared().beginLogOfGroups(groups);
}

void DELog::beginLogOfGroups(const std::vector<std::shared_ptr<DELogGroup>>& groups) {
    endLog();
    std::lock_guard lock(m_mutex);
    m_passLog.reset();
    m_isLoggingTurnOn = UserDefaultsSettings::GetInstance().logRemovedFiles();
    if (!m_isLoggingTurnOn) return;
    for (const auto& group : groups) addGroup(group);
}

void DELog::endLog() {
    std::lock_guard lock(m_mutex);
    if (!m_isLoggingTurnOn) return;
    // Each path's state is read now, at the end of the pass.
    clearCache();
    if (hasRemovedItems()) writePass();
    if (m_passLog) {
        auto& manager = LogManager::shared();
        if (manager.currentLog() == m_passLog) manager.deleteLog();  // saved already
        m_passLog.reset();
    }
    m_groups.clear();
}

void DELog::writeProgress() {
    std::lock_guard lock(m_mutex);
    if (!m_isLoggingTurnOn || m_groups.empty()) return;
    clearCache();
    if (!hasRemovedItems()) return;
    writePass();
    if (m_passLog) m_passLog->waitUntilWritten();
}

void DELog::writePass() {
    if (!m_passLog) {
        auto& manager = LogManager::shared();
        manager.beginLog();
        m_passLog = manager.currentLog();
    }
    if (!m_passLog) return;
    // The entries anew: each write holds the state of every path now.
    m_passLog->modify([](const std::shared_ptr<JObject>& root) {
        if (root && root->valueForKey("changes")) root->setValueForKey(std::make_shared<JObject>(), std::string("changes"));
    });
    for (auto& group : m_groups) group->writeToLog(*m_passLog);
    m_passLog->save();
}

std::optional<std::string> DELog::logFolderPath() const { return m_factory->logFolderPath(); }

bool DELog::hasRemovedItems() {
    std::lock_guard lock(m_mutex);
    bool any = false;
    for (auto& group : m_groups)
        if (group->hasRemovedItems()) any = true;
    return any;
}

void DELog::clearCache() {
    std::lock_guard lock(m_mutex);
    for (auto& group : m_groups) group->clearCache();
}

void DELog::addGroup(const std::shared_ptr<DELogGroup>& group) {
    if (!group) return;
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&](const auto& held) { return held->identifier() == group->identifier(); });
    if (it != m_groups.end()) *it = group;
    else m_groups.push_back(group);
}

std::shared_ptr<DELogGroup> DELog::groupWithIdentifier(const std::optional<std::string>& identifier) const {
    if (!identifier) return nullptr;
    std::lock_guard lock(m_mutex);
    for (const auto& group : m_groups)
        if (group->identifier() == *identifier) return group;
    return nullptr;
}

bool DELog::isLoggingTurnOn() const {
    std::lock_guard lock(m_mutex);
    return m_isLoggingTurnOn;
}
