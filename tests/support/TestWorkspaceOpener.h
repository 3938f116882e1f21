#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Workspace.h"

// A workspace opener for tests: it records every request ("url ADDRESS",
// "open PATH", "reveal PATH", "info PATH", "login items") and, while `fails`
// is set, answers each one as the desktop does when nothing could open it.
// Installed for the life of a TestWorkspaceOpenerScope.
class TestWorkspaceOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override { return answer("url " + url); }
    platform::Result<void> openFile(const std::string& path) override { return answer("open " + path); }
    platform::Result<void> revealFile(const std::string& path) override { return answer("reveal " + path); }
    platform::Result<void> showInfo(const std::string& path) override { return answer("info " + path); }
    platform::Result<void> openLoginItemsSettings() override { return answer("login items"); }

    bool fails = false;
    std::vector<std::string> calls;

private:
    platform::Result<void> answer(std::string call) {
        calls.push_back(std::move(call));
        if (fails)
            return platform::Error{"Workspace", platform::kWorkspaceOpenerFailedCode, "nothing could open it", nullptr};
        return {};
    }
};

struct TestWorkspaceOpenerScope {
    TestWorkspaceOpenerScope() { platform::Workspace::sharedWorkspace().setOpenerForTesting(opener); }
    ~TestWorkspaceOpenerScope() { platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr); }
    std::shared_ptr<TestWorkspaceOpener> opener = std::make_shared<TestWorkspaceOpener>();
};
