#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "removal/BashScript.h"

// Moves items to the real user's Trash as root: the user's ~/.Trash, or
// .Trashes/<uid> on another volume. The program, as the user, makes a missing
// Trash folder (mode 0700) when the text is built, before the rights are
// asked for; root only checks it (the user's own folder, not a link) and
// refuses otherwise. Nothing in the Trash is ever overwritten: every move is
// no-clobber, and on a clash the item takes Finder's copy name
// ("report 1.txt", "data.old 1" for a folder), moving on while a name is
// taken. The moves are the privileged helper's native file operations.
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

    // The function text, made at creation.
    const std::string& contents() const { return m_contents; }
    const std::vector<std::string>& paths() const { return m_paths; }
    bool requireAdminPrivileges() const override { return true; }
    bool allowBackgroundBuild() const override { return m_allowBackgroundBuild; }
    void setAllowBackgroundBuild(bool allow) { m_allowBackgroundBuild = allow; }
    // Arguments: user name, uid, gid, Trash folder, then the paths (host paths).
    BashScriptText buildScript() override;

private:
    std::string m_contents;
    std::vector<std::string> m_paths;
    User m_user;
    bool m_allowBackgroundBuild = true;
};
