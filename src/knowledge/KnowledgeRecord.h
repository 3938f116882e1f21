#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "knowledge/KnowledgeRecordGroup.h"

// One file or folder path of a domain. Records sharing a last path component
// form a chain through nextRecord.
class KnowledgeRecord {
public:
    // A path written with "~/" at its start is stored with the user's home
    // folder in place of the tilde; any other path as written.
    KnowledgeRecord(std::shared_ptr<KnowledgeRecordGroup> group, std::string_view path, int32_t dependencyType);
    // A record of a "system" file group: dependency type -1.
    static std::shared_ptr<KnowledgeRecord> initWithGroupSystemItemAtPath(std::shared_ptr<KnowledgeRecordGroup> group,
                                                                          std::string_view path);
    ~KnowledgeRecord();
    KnowledgeRecord(const KnowledgeRecord&) = delete;
    KnowledgeRecord& operator=(const KnowledgeRecord&) = delete;

    const DomainIdentifierPtr& domainIdentifier() const;
    const std::string& path() const { return m_path; }
    int32_t dependecyType() const { return m_dependencyType; }
    bool isSystemItem() const { return m_isSystemItem; }

    bool used() const { return m_used.load(std::memory_order_relaxed); }
    void setUsed(bool used) { m_used.store(used, std::memory_order_relaxed); }
    const std::shared_ptr<KnowledgeRecord>& nextRecord() const { return m_nextRecord; }
    void setNextRecord(std::shared_ptr<KnowledgeRecord> next) { m_nextRecord = std::move(next); }
    const std::shared_ptr<KnowledgeRecordGroup>& group() const { return m_group; }
    void setGroup(std::shared_ptr<KnowledgeRecordGroup> group) { m_group = std::move(group); }

private:
    std::shared_ptr<KnowledgeRecordGroup> m_group;
    std::string m_path;
    int32_t m_dependencyType = -1;
    bool m_isSystemItem = false;
    std::atomic<bool> m_used{false};
    std::shared_ptr<KnowledgeRecord> m_nextRecord;
};
