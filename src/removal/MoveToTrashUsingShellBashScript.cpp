#include "removal/MoveToTrashUsingShellBashScript.h"

#include <unistd.h>

#include <set>

#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

MoveToTrashUsingShellBashScript::MoveToTrashUsingShellBashScript(std::vector<std::string> paths, User user)
    : m_paths(std::move(paths)), m_user(std::move(user)) {}

MoveToTrashUsingShellBashScript::User MoveToTrashUsingShellBashScript::currentUser() {
    const auto& paths = PathsGenerator::GetInstance();
    return {paths.userName(), ::getuid(), ::getgid(), paths.buildTrashDirectory()};
}

std::vector<RootStep> MoveToTrashUsingShellBashScript::buildRootSteps() {
    std::vector<RootStep> steps;
    // Root only checks the user's Trash, it never makes it: the user makes
    // it (mode 0700) before the rights are asked for, and his own folder in
    // a volume's .Trashes too; where .Trashes lets only root make it, root
    // makes it for him (one level, as mkdir would).
    std::set<std::string> volumes;
    for (const auto& p : m_paths) {
        const std::vector<std::string> parts = platform::pathComponents(platform::normalizePath(p));
        if (parts.size() > 3 && parts[1] == "Volumes" && !platform::isSymbolicLink("/Volumes/" + parts[2]))
            volumes.insert(parts[2]);
    }
    // Only the user himself makes his folders (never a program with rights of another).
    if (m_user.uid == ::geteuid()) {
        if (!platform::fileInfoWithoutFlags(m_user.trashFolder))
            (void)platform::createDirectory(m_user.trashFolder, false, 0700);
        for (const auto& volume : volumes) {
            const std::string trashes = "/Volumes/" + volume + "/.Trashes";
            const std::string own = trashes + "/" + std::to_string(m_user.uid);
            if (!platform::isDirectory(trashes)) continue;
            if (!platform::fileInfoWithoutFlags(own)) (void)platform::createDirectory(own, false, 0700);
            if (platform::fileInfoWithoutFlags(own)) continue;
            RootHelperProtocol::Request make;
            make.operation = RootHelperProtocol::Operation::MakeVolumeTrash;
            make.name = volume;
            steps.push_back({std::move(make), nullptr});
        }
    }
    RootHelperProtocol::Request move;
    move.operation = RootHelperProtocol::Operation::MoveToTrash;
    move.trashFolder = platform::normalizePath(m_user.trashFolder);
    for (const auto& p : m_paths) {
        const std::string path = platform::normalizePath(p);
        if (!path.empty() && path != "/") move.paths.push_back(path);
    }
    if (!move.paths.empty()) steps.push_back({std::move(move), nullptr});
    return steps;
}
