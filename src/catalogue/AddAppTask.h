#pragma once

#include <functional>
#include <optional>
#include <string>

// A request that one application bundle have an entry in the lists, with
// what to do once it has one and whom to tell whether it was found.
class AddAppTask {
public:
    using CompletionHandler = std::function<void(bool found)>;

    const std::optional<std::string>& path() const { return m_path; }
    void setPath(std::optional<std::string> path) { m_path = std::move(path); }
    bool isFromTrash() const { return m_isFromTrash; }
    void setIsFromTrash(bool value) { m_isFromTrash = value; }
    bool isNeedUninstall() const { return m_isNeedUninstall; }
    void setIsNeedUninstall(bool value) { m_isNeedUninstall = value; }
    bool isNeedReset() const { return m_isNeedReset; }
    void setIsNeedReset(bool value) { m_isNeedReset = value; }
    bool isNeedTurnOnSelectedFilter() const { return m_isNeedTurnOnSelectedFilter; }
    void setIsNeedTurnOnSelectedFilter(bool value) { m_isNeedTurnOnSelectedFilter = value; }
    const CompletionHandler& completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

private:
    std::optional<std::string> m_path;
    bool m_isFromTrash = false;
    bool m_isNeedUninstall = false;
    bool m_isNeedReset = false;
    bool m_isNeedTurnOnSelectedFilter = false;
    CompletionHandler m_completionHandler;
};
