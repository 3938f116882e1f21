/*
 * Checks AutomationHook::isPrivateFolder against a fresh temporary folder, which alone qualifies,
 * and against empty, relative and missing paths, a folder open to others, a symlink to the private
 * folder and a private-mode file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <fstream>
#include <filesystem>
#include <string>

#include "common/AutomationHook.h"

namespace fs = std::filesystem;

// The end-to-end tests' hook acts only on a private folder of the user's.
TEST(AutomationHookTest, OnlyAPrivateFolderOfTheUserQualifies) {
    std::string tmpl = (fs::temp_directory_path() / "brisqo-hook-XXXXXX").string();
    // mkdtemp fills in XXXXXX in place and creates the folder with mode 0700.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path base = tmpl;
    const fs::path open = base / "open";
    const fs::path link = base / "link";
    const fs::path file = base / "file";
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    fs::create_directory_symlink(base, link);
    std::ofstream(file.string()) << "x";
    ::chmod(file.c_str(), 0700);
    struct Case {
        std::string path;
        bool qualifies;
    } const cases[] = {
        {base.string(), true},         {"", false},           {"relative/folder", false},
        {(base / "missing").string(), false}, {open.string(), false}, {link.string(), false},
        {file.string(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomationHook::isPrivateFolder(QString::fromStdString(c.path)), c.qualifies) << c.path;
    fs::remove_all(base);
}
