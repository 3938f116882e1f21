#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class DependenciesTreeSeparator;
class FileItem;

// The small process-wide record of the current separation run: the engine it
// works for, and a cache of folder trees by path that nothing fills today.
class DepSourceSupport {
public:
    // Spelled as the program always has. A shared reference, since the
    // record is replaced at every full scan.
    static std::shared_ptr<DepSourceSupport> GetIntance();
    // Drops the record; the engine does so at every full scan.
    static void RecreateInstance();

    std::shared_ptr<DependenciesTreeSeparator> separator() const { return m_separator.lock(); }
    void setSeparator(const std::shared_ptr<DependenciesTreeSeparator>& separator) { m_separator = separator; }
    int32_t groupType() const { return m_groupType; }
    void setGroupType(int32_t groupType) { m_groupType = groupType; }

    // The cached tree of the path, else the tree loaded to that depth (kept
    // when it exists).
    std::shared_ptr<FileItem> createOrGetCachedFileItemWithPathWithDeep(std::string_view path, int32_t deep);

private:
    std::map<std::string, std::shared_ptr<FileItem>, std::less<>> m_arrCachedFileItems;
    std::weak_ptr<DependenciesTreeSeparator> m_separator;
    int32_t m_groupType = -1;
};
