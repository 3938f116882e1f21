#include "removal/UnlockSystemLockedFilesScript.h"

#include "removal/RootPathFunctions.h"
#include "removal/ShellPathUtil.h"

UnlockSystemLockedFilesScript::UnlockSystemLockedFilesScript(std::vector<std::string> paths, uid_t ownerUid)
    : m_paths(std::move(paths)), m_ownerUid(ownerUid) {}

BashScriptText UnlockSystemLockedFilesScript::buildScript() {
    BashScriptText script;
    script.text = std::string(argumentReaderFunction()) + std::string(rootFileOperationFunction()) +
                  "brisqo_read_arguments \"$@\"\n"
                  "brisqo_uid=${brisqo_args[0]}\n"
                  "brisqo_paths=(\"${brisqo_args[@]:1}\")\n"
                  "for brisqo_i in \"${!brisqo_paths[@]}\"; do brisqo_file_operation clear-flags schg \"${brisqo_paths[brisqo_i]}\"; done\n"
                  "for brisqo_i in \"${!brisqo_paths[@]}\"; do brisqo_file_operation clear-flags uchg \"${brisqo_paths[brisqo_i]}\"; done";
    script.arguments.push_back(std::to_string(m_ownerUid));
    for (const auto& p : m_paths) script.arguments.push_back(ShellPathUtil::hostPath(p));
    return script;
}
