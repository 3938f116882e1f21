/*
 * Tells whether a pass removed or moved one path, and where a moved item went, from a footprint
 * built lazily out of the path and the reference taken at construction.
 */
#include "removal/DELogItem.h"

#include "platform/FileReference.h"

DELogItem::DELogItem(std::string sourcePath)
    : m_sourcePath(std::move(sourcePath)), m_sourceReferenceUrl(platform::FileReference::referenceForPath(m_sourcePath)) {}

bool DELogItem::isRemoved() {
    // An item found gone answers false without taking a footprint.
    if (m_foundGone) return false;
    saveFootPrintIfDoesntHaveIt();
    return m_fileItemStateFootPrint->isRemoved || m_fileItemStateFootPrint->isMoved;
}

std::optional<std::string> DELogItem::pathInTrash() {
    saveFootPrintIfDoesntHaveIt();
    return m_fileItemStateFootPrint->changedFilePath;
}

void DELogItem::saveFootPrintIfDoesntHaveIt() {
    if (!m_fileItemStateFootPrint) m_fileItemStateFootPrint.emplace(m_sourcePath, m_sourceReferenceUrl);
}
