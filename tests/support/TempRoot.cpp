/*
 * Builds a throwaway root directory under the system temp folder and registers it with
 * platform::setRootForTesting. The root holds a one-line /etc/passwd for the current uid and gid,
 * plus the user's home under /Users. Logical paths map to physical ones by putting the root's path
 * in front. The destructor unregisters the root, then removes the tree.
 */
#include "support/TempRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Root.h"

namespace fs = std::filesystem;

TempRoot::TempRoot(std::string userName) : m_user(std::move(userName)) {
    std::string tmpl = (fs::temp_directory_path() / "brisqo-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_physical = fs::canonical(tmpl).string();
    m_home = "/Users/" + m_user;
    write("/etc/passwd", m_user + ":*:" + std::to_string(getuid()) + ":" + std::to_string(getgid()) + ":Test User:" +
                             m_home + ":/bin/zsh\n");
    mkdir(m_home);
    platform::setRootForTesting(m_physical);
}

TempRoot::~TempRoot() {
    platform::setRootForTesting("");
    std::error_code ec;
    // Owner permissions are added back on the top folder so remove_all can enter it, and errors
    // are ignored here.
    fs::permissions(m_physical, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_physical, ec);
}

std::string TempRoot::phys(std::string_view logical) const {
    std::string l(logical);
    // For example, "~/a" becomes "/Users/tester/a" under the root, and other logical paths need a
    // leading "/" because they are joined without a separator.
    if (l.rfind("~/", 0) == 0) l = m_home + l.substr(1);
    return m_physical + l;
}

void TempRoot::write(std::string_view logical, std::string_view contents) const {
    fs::path p = phys(logical);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
}

void TempRoot::mkdir(std::string_view logical) const { fs::create_directories(phys(logical)); }

void TempRoot::symlink(std::string_view logical, std::string_view target) const {
    fs::path p = phys(logical);
    fs::create_directories(p.parent_path());
    fs::create_symlink(std::string(target), p);
}
