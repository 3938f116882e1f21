#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "removal/BashScript.h"

// Moves items to the real user's Trash as root: the user's ~/.Trash, or
// .Trashes/<uid> on another volume. The program, as the user, makes a missing
// Trash folder (mode 0700) when the request is built, before the rights are
// asked for; where a volume's .Trashes lets only root make the user's
// folder in it, root makes it (a typed request of its own). Root only checks the Trash (the user's own folder, not a link)
// and refuses otherwise. Nothing in the Trash is ever overwritten: every move
// is no-clobber, and on a clash the item takes Finder's copy name
// ("report 1.txt", "data.old 1" for a folder), moving on while a name is
// taken. The moves are one typed file operation of the privileged helper on
// the items' paths in the tree.
class MoveToTrashUsingShellBashScript : public BashScript {
public:
    struct User {
        std::string name;
        uid_t uid = 0;
        gid_t gid = 0;
        std::string trashFolder;  // logical, e.g. "/Users/ann/.Trash"
    };

    MoveToTrashUsingShellBashScript(std::vector<std::string> paths, User user);

    // The user this process runs for (real uid and gid) with their Trash.
    static User currentUser();

    const std::vector<std::string>& paths() const { return m_paths; }
    bool requireAdminPrivileges() const override { return true; }
    bool allowBackgroundBuild() const override { return m_allowBackgroundBuild; }
    void setAllowBackgroundBuild(bool allow) { m_allowBackgroundBuild = allow; }
    // Root's work has no text form.
    BashScriptText buildScript() override { return {}; }
    std::vector<RootStep> buildRootSteps() override;

private:
    std::vector<std::string> m_paths;
    User m_user;
    bool m_allowBackgroundBuild = true;
};
