#include "removal/RemovePermanentlyBashScript.h"

#include <map>

#include "foundation/FileManagerUtils.h"
#include "platform/FileFlags.h"
#include "platform/Root.h"
#include "removal/RootPathFunctions.h"
#include "removal/ShellPathUtil.h"

ShellURLInfo::ShellURLInfo(std::string path)
    : url(std::move(path)), flags(platform::fileFlags(url, false)),
      isExist(fileExistsWithoutTraversingSymbolicLinkAtPath(url)) {}

RemovePermanentlyBashScript::RemovePermanentlyBashScript(std::vector<std::string> paths, uid_t ownerUid)
    : m_paths(std::move(paths)), m_ownerUid(ownerUid) {}

BashScriptText RemovePermanentlyBashScript::buildScript() {
    std::vector<ShellURLInfo> files, parents;
    std::map<std::string, bool> seenFiles, seenParents;
    for (const auto& p : m_paths) {
        std::string path = platform::normalizePath(p);
        if (path.empty() || path == "/") continue;
        if (!seenFiles[path]) {
            seenFiles[path] = true;
            files.emplace_back(path);
        }
        std::string parent = platform::deletingLastPathComponent(path);
        if (!seenParents[parent]) {
            seenParents[parent] = true;
            parents.emplace_back(parent);
        }
    }

    BashScriptText script;
    script.arguments.push_back(std::to_string(m_ownerUid));
    std::string lines;
    auto line = [&](size_t index, const char* operation) {
        lines += std::string("brisqo_file_operation ") + operation + " \"${brisqo_paths[" + std::to_string(index) + "]}\"\n";
    };
    auto unlockLines = [&](const ShellURLInfo& info, size_t index) {
        if (!info.flags) return;
        if (*info.flags & platform::kSystemImmutableFlag) line(index, "clear-flags schg");
        if (*info.flags & platform::kUserImmutableFlag) line(index, "clear-flags uchg");
    };
    auto add = [&](const ShellURLInfo& info) {
        script.arguments.push_back(ShellPathUtil::hostPath(info.url));
        return script.arguments.size() - 2;  // index in brisqo_paths
    };
    for (const auto& parent : parents) {
        if (!parent.isExist || !parent.flags || !(*parent.flags & platform::kImmutableFlags)) continue;
        unlockLines(parent, add(parent));
    }
    for (const auto& file : files) {
        if (!file.isExist) continue;
        size_t index = add(file);
        unlockLines(file, index);
        line(index, "remove");
    }
    if (lines.empty()) return {};
    script.text = std::string(argumentReaderFunction()) + std::string(rootFileOperationFunction()) +
                  "brisqo_read_arguments \"$@\"\n"
                  "brisqo_uid=${brisqo_args[0]}\n"
                  "brisqo_paths=(\"${brisqo_args[@]:1}\")\n" +
                  lines;
    return script;
}
