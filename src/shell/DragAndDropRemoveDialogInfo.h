#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/AppRemoveRequest.h"
#include "shell/DragAndDropInterfaces.h"

class AppsContainer;
class DragAndDropLists;
class SpecificRemoveInfoCustomSelectionDefinition;

// What a batch of dropped or opened applications amounts to once the lists
// have looked them up. Each distinct request lands in exactly one place: the
// system paths (never removed), the found applications, or only the flag
// that some path has no entry yet.
class DragAndDropRemoveDialogInfo : public DragAndDropRemoveDialogInfoInterface {
public:
    using AppAndType = std::pair<std::shared_ptr<AppsContainer>, AppRemoveRequestType>;

    // The lists default to DragAndDropLists::shared().
    explicit DragAndDropRemoveDialogInfo(DragAndDropLists* lists = nullptr);

    const std::vector<AppRemoveRequest>& requests() const { return m_requests; }
    const std::vector<AppAndType>& apps() const { return m_apps; }
    const std::vector<AppAndType>& newApps() const { return m_newApps; }
    const std::vector<AppRemoveRequest>& requestsWithAppItem() const { return m_requestsWithAppItem; }
    bool hasNewApp() const { return m_hasNewApp; }
    bool hasPathWithoutAppItem() const { return m_hasPathWithoutAppItem; }
    const std::vector<std::string>& systemPaths() const { return m_systemPaths; }

    // Forgets which applications are new; everything else stays.
    void clearNewApps();
    // Adds and classifies one request; a path already added changes nothing.
    void addRequestWithURLType(const std::string& url, AppRemoveRequestType type);
    // A removal description of the found applications (all, or only the new
    // ones), marked as a drop and ignoring the ticks of the lists.
    std::shared_ptr<SpecificRemoveInfo> buildSpecificRemoveInfoWithOnlyNewApps(bool onlyNewApps) override;
    // The definitions the description is built from, in request order.
    std::vector<std::shared_ptr<SpecificRemoveInfoCustomSelectionDefinition>> customSelectionDefinitions(
        bool onlyNewApps) const;

private:
    DragAndDropLists* m_lists;
    std::vector<AppRemoveRequest> m_requests;
    std::vector<AppAndType> m_apps;
    std::vector<AppAndType> m_newApps;
    std::vector<AppRemoveRequest> m_requestsWithAppItem;
    bool m_hasNewApp = false;
    bool m_hasPathWithoutAppItem = false;
    std::vector<std::string> m_systemPaths;
};
