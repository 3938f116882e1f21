#pragma once

#include <filesystem>
#include <string>

#include "platform/Root.h"
#include "support/TempRoot.h"

// Names a test's root through a symbolic link beside its folder, as
// BRISQO_ROOT may name it (a home folder reached through a link): the
// program holds the link's spelling, the kernel answers with the folder's.
// Undone when it goes.
class RootThroughLink {
public:
    explicit RootThroughLink(const TempRoot& root) : m_root(root), m_link(root.physical() + "-link") {
        std::filesystem::create_directory_symlink(root.physical(), m_link);
        platform::setRootForTesting(m_link);
    }
    ~RootThroughLink() {
        platform::setRootForTesting(m_root.physical());
        std::error_code ec;
        std::filesystem::remove(m_link, ec);
    }
    RootThroughLink(const RootThroughLink&) = delete;
    RootThroughLink& operator=(const RootThroughLink&) = delete;

    const std::string& link() const { return m_link; }

private:
    const TempRoot& m_root;
    std::string m_link;
};
