/*
 * Builds a filter from a knowledge-base element and decides whether it applies to an entry; every
 * condition it states must hold.
 */
#include "leftovers/SearchRuleFilter.h"

#include "knowledge/KBXMLRules.h"

SearchRuleFilter SearchRuleFilter::initWithKBXMLRuleFilter(const KBXMLRuleFilter* element) {
    SearchRuleFilter filter;
    if (!element) return filter;
    filter.m_deep = element->deep();
    const int32_t type = element->fileType();
    // A file type of 0 or below means any kind of entry.
    filter.m_type = type > 0 ? uint64_t(type) : kAnyEntry;
    filter.m_name = element->name();
    filter.m_namePrefix = element->namePrefix();
    filter.m_nameSuffix = element->nameSuffix();
    filter.m_separate = element->separate();
    filter.m_goDeeper = element->goDeeper();
    filter.m_domainIdentifier = element->domainIdentifier();
    filter.m_group = element->group();
    filter.m_isSystemItem = element->isSystem();
    return filter;
}

bool SearchRuleFilter::appliesTo(const std::string& name, bool isDir, bool isPackage, int64_t deep) const {
    // A negative filter depth matches any depth, otherwise only an equal one.
    if (m_deep >= 0 && m_deep != deep) return false;
    switch (m_type) {
        case kFileEntry:
            if (isDir) return false;
            break;
        case kFolderEntry:
            // Folder filters leave packages out, package filters take only directories that are
            // packages, and unknown type values do not restrict the kind.
            if (!isDir || isPackage) return false;
            break;
        case kPackageEntry:
            if (!isDir || !isPackage) return false;
            break;
        default:
            break;
    }
    if (m_name && name != *m_name) return false;
    if (m_namePrefix && name.compare(0, m_namePrefix->size(), *m_namePrefix) != 0) return false;
    // Checking the size first keeps the start offset from wrapping; a prefix longer than the name
    // simply fails the compare above.
    if (m_nameSuffix && (name.size() < m_nameSuffix->size() ||
                         name.compare(name.size() - m_nameSuffix->size(), m_nameSuffix->size(), *m_nameSuffix) != 0))
        return false;
    return true;
}
