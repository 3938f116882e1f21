#include "knowledge/KnowledgeRecord.h"

#include "foundation/PathsGenerator.h"
#include "platform/Root.h"

namespace {
// Absolute paths normalised; anything else stays as it is, and the loader
// does not keep a record that is not absolute.
std::string expandedPath(std::string_view path) {
    std::string expanded = PathsGenerator::GetInstance().expandTildeInPath(path);
    if (auto logical = platform::logicalPathFromOutside(expanded)) return std::move(*logical);
    return expanded;
}
}  // namespace

KnowledgeRecord::KnowledgeRecord(std::shared_ptr<KnowledgeRecordGroup> group, std::string_view path,
                                 int32_t dependencyType)
    : m_group(std::move(group)), m_path(expandedPath(path)), m_dependencyType(dependencyType) {}

std::shared_ptr<KnowledgeRecord> KnowledgeRecord::initWithGroupSystemItemAtPath(std::shared_ptr<KnowledgeRecordGroup> group,
                                                                               std::string_view path) {
    auto record = std::make_shared<KnowledgeRecord>(std::move(group), path, -1);
    record->m_isSystemItem = true;
    return record;
}

KnowledgeRecord::~KnowledgeRecord() {
    // Unlink the chain one record at a time, so that a long chain is not
    // released by recursion.
    std::shared_ptr<KnowledgeRecord> next = std::move(m_nextRecord);
    while (next && next.use_count() == 1) next = std::move(next->m_nextRecord);
}

const DomainIdentifierPtr& KnowledgeRecord::domainIdentifier() const {
    static const DomainIdentifierPtr kNone;
    return m_group ? m_group->domainIdentifier() : kNone;
}
