#include "removal/MoveToTrashUsingShellBashScript.h"

#include <unistd.h>

#include <set>

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "removal/RootPathFunctions.h"
#include "removal/ShellPathUtil.h"

namespace {

// One path at a time: the helper picks the Trash (the volume's own
// .Trashes/UID or the user's Trash), checks it on a descriptor and moves the
// item there under a free name.
constexpr std::string_view kMoveToTrash = R"BASH(movetotrash() {
  brisqo_file_operation trash "$brisqo_uid" "$brisqo_trash" "$1"
})BASH";

}  // namespace

MoveToTrashUsingShellBashScript::MoveToTrashUsingShellBashScript(std::vector<std::string> paths, User user)
    : m_paths(std::move(paths)), m_user(std::move(user)) {
    m_contents = std::string(argumentReaderFunction()) + std::string(rootFileOperationFunction()) +
                 "brisqo_read_arguments \"$@\"\n"
                 "brisqo_user=${brisqo_args[0]}\n"
                 "brisqo_uid=${brisqo_args[1]}\n"
                 "brisqo_gid=${brisqo_args[2]}\n"
                 "brisqo_trash=${brisqo_args[3]}\n"
                 "brisqo_paths=(\"${brisqo_args[@]:4}\")\n" +
                 std::string(kMoveToTrash);
}

MoveToTrashUsingShellBashScript::User MoveToTrashUsingShellBashScript::currentUser() {
    const auto& paths = PathsGenerator::GetInstance();
    return {paths.userName(), ::getuid(), ::getgid(), paths.buildTrashDirectory()};
}

BashScriptText MoveToTrashUsingShellBashScript::buildScript() {
    // Root only checks the Trash folders, it never makes them: the user makes
    // any that is missing (mode 0700) before the rights are asked for.
    if (m_user.uid == ::getuid()) {
        std::set<std::string> trashes{m_user.trashFolder};
        for (const auto& p : m_paths) {
            const std::vector<std::string> parts = platform::pathComponents(platform::normalizePath(p));
            if (parts.size() > 3 && parts[1] == "Volumes" && !platform::isSymbolicLink("/Volumes/" + parts[2]) &&
                platform::isDirectory("/Volumes/" + parts[2] + "/.Trashes"))
                trashes.insert("/Volumes/" + parts[2] + "/.Trashes/" + std::to_string(m_user.uid));
        }
        for (const auto& trash : trashes)
            if (!platform::fileInfoWithoutFlags(trash)) (void)platform::createDirectory(trash, false, 0700);
    }
    BashScriptText script;
    script.text = m_contents + "\n\nfor brisqo_path in \"${brisqo_paths[@]}\"; do movetotrash \"$brisqo_path\"; done";
    script.arguments = {m_user.name, std::to_string(m_user.uid), std::to_string(m_user.gid),
                        ShellPathUtil::hostPath(m_user.trashFolder)};
    for (const auto& p : m_paths) script.arguments.push_back(ShellPathUtil::hostPath(p));
    return script;
}
