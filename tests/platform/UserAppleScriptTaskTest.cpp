// A script task runs the script as it was when the task was made: the
// installed file is shared with the program's other runs, and one of them
// removing or replacing it (after its own task) takes nothing from a task
// already made.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/FileManager.h"
#include "platform/UserAppleScriptTask.h"
#include "support/TempRoot.h"

using namespace platform;

TEST(UserAppleScriptTask, RunsTheScriptItLoadedWhateverBecameOfTheInstalledFile) {
    TempRoot root;
    const std::string installed = root.home() + "/Library/Application Scripts/com.example/task.scpt";
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"removed", [&] { ASSERT_TRUE(removeItem(installed)); }},
        {"replaced", [&] { ASSERT_TRUE(writeFileAtomically(installed, "echo other\n")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root.write(installed, "echo \"loaded $1 $2\"\n");
        auto task = UserAppleScriptTask::make(installed);
        ASSERT_TRUE(task) << task.error().message;
        c.meanwhile();
        std::promise<Result<std::string>> answered;
        (*task)->executeAction({"a", "b"}, [&](Result<std::string> answer) { answered.set_value(std::move(answer)); });
        auto answer = answered.get_future().get();
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_EQ(*answer, "loaded a b");
    }
    EXPECT_FALSE(UserAppleScriptTask::make(root.home() + "/Library/Application Scripts/com.example/missing.scpt"));
}
