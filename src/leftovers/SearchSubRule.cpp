/*
 * Creates rules nested in another rule and decides at which entries of the parent's walk they
 * start.
 */
#include "leftovers/SearchSubRule.h"

#include "foundation/FileItem.h"
#include "knowledge/KBXMLRules.h"
#include "leftovers/NamePreparedForSeparators.h"

std::shared_ptr<SearchSubRule> SearchSubRule::initWithKBXMLRule(const KBXMLRule& element) {
    const auto fname = element.fname();
    // Without fname, or with fdeep at 0 or below, no rule is created and the caller gets null.
    if (element.fdeep() <= 0 || !fname) return nullptr;
    auto rule = std::make_shared<SearchSubRule>(Private{});
    rule->m_fDeep = element.fdeep();
    rule->m_fName = *fname;
    rule->loadFromElement(element, false);
    return rule;
}

bool SearchSubRule::canStartSubSearchForFileItemAtDeep(const std::shared_ptr<FileItem>& fileItem, int64_t deep) const {
    if (!fileItem || deep != m_fDeep) return false;
    return NamePreparedForSeparators::composedLowercase(fileItem->getNameWithExt()) ==
           NamePreparedForSeparators::composedLowercase(m_fName);
}
