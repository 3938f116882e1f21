#pragma once

#include <memory>
#include <string>

#include "leftovers/AppDependencyItem.h"

// An application's tile in the Dock, listed in the application's "Dock Icon"
// group. It has no file: its registry key is "#:DocIcon:" followed by the
// application's path, which never equals a file path.
class AppDependencyDocIconItem : public AppDependencyItem, public UnifiedRemoveDocIconItem {
public:
    static constexpr const char* kPathPrefix = "#:DocIcon:";

    // initWithPath: — registers itself with the program-wide registry.
    static std::shared_ptr<AppDependencyDocIconItem> initWithPath(std::string appPath);

    APP_DEPENDENCY_ITEM_TYPE getType() const override { return 1; }
    std::string getPath() const override { return kPathPrefix + m_sAppPath; }
    // The application's name as the file manager shows it.
    std::string getName() const override;
    platform::WorkspaceIcon getIcon() const override;
    // Without an application path, or once the Dock has no tile for it.
    bool checkIsRemovedByUser() const override;
    std::string getUnifiedRemoveDocIconItemAppPath() const override { return m_sAppPath; }
    // Hands itself to the Dock-icon remover.
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;

    AppDependencyDocIconItem(Private, std::string appPath);

private:
    std::string m_sAppPath;
};
