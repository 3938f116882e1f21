#pragma once

// A copy of the program's bundle, in `folder`, whose brisqo-remove and
// command shims are the tests' variants: the ones that take the privileged
// helper's launcher from BRISQO_PRIVILEGE_LAUNCHER and the interruption
// faults from BRISQO_TEST_* (the bundle's own never do). Answers the path of
// its brisqo-remove.
#include <filesystem>
#include <string>
#include <system_error>

inline std::string makeTestVariantOfRemoveTool(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path original = fs::path(BRISQO_REMOVE_TOOL).parent_path().parent_path();  // .../Contents
    const fs::path copy = fs::path(folder) / "StandIn.app" / "Contents";
    fs::create_directories(copy / "MacOS");
    for (const auto& entry : fs::directory_iterator(original)) {
        if (entry.path().filename() == "MacOS") continue;
        fs::copy(entry.path(), copy / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
    }
    auto place = [](const fs::path& variant, const fs::path& at) {
        fs::remove(at);
        std::error_code linkError;
        fs::create_hard_link(variant, at, linkError);
        if (linkError) fs::copy_file(variant, at);
    };
    place(BRISQO_STAND_IN_LAUNCHER_REMOVE_TOOL, copy / "MacOS" / "brisqo-remove");
    // Every shim is a link to this one program.
    place(BRISQO_TEST_SEAMS_SHIM, copy / "Helpers" / "shims" / "brisqo-shim");
    return (copy / "MacOS" / "brisqo-remove").string();
}
