#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "leftovers/AppItemSupportedFileType.h"
#include "platform/Clock.h"

class AppDependencyItem;

// Folds the executables (or preference panes and kernel extensions) of an
// entry, one by one, into the facts the entry shows: the main bundle, the
// icon, the names, the earliest creation and latest last-access dates and the
// declared document types. A value once set is never replaced, so the first
// bundle that has one wins. Main thread only.
class AppItemInfoCollector {
public:
    using FileTypes = std::vector<AppItemSupportedFileType::Ptr>;

    // A none item changes nothing.
    void updateUsingAppDepItem(const std::shared_ptr<AppDependencyItem>& item);

    bool bHasPath() const { return m_bHasPath; }
    const std::optional<std::string>& sPathToIcon() const { return m_sPathToIcon; }
    const std::optional<std::string>& sDisplayName() const { return m_sDisplayName; }
    const std::optional<std::string>& sBinaryName() const { return m_sBinaryName; }
    // The name of the first file's path without extension ("app" when the path gives none).
    const std::optional<std::string>& sRealBinaryName() const { return m_sRealBinaryName; }
    const std::optional<platform::TimePoint>& pCreationDate() const { return m_pCreationDate; }
    const std::optional<platform::TimePoint>& pLastAcessDate() const { return m_pLastAcessDate; }
    const std::optional<FileTypes>& arrSupportedFileTypes() const { return m_arrSupportedFileTypes; }
    // The first file under "/Applications/", else the first file.
    std::shared_ptr<AppDependencyItem> mainBundleDepItem() const;

private:
    std::shared_ptr<AppDependencyItem> _bundleItemInApplicationsFolder;
    std::shared_ptr<AppDependencyItem> _anyBundleItem;
    bool m_bHasPath = false;
    std::optional<std::string> m_sPathToIcon;
    std::optional<std::string> m_sDisplayName;
    std::optional<std::string> m_sBinaryName;
    std::optional<std::string> m_sRealBinaryName;
    std::optional<platform::TimePoint> m_pCreationDate;
    std::optional<platform::TimePoint> m_pLastAcessDate;
    std::optional<FileTypes> m_arrSupportedFileTypes;
};
