#include "removal/MoveToTrashUsingShellBashScript.h"

#include <unistd.h>

#include "foundation/PathsGenerator.h"
#include "removal/RootPathFunctions.h"
#include "removal/ShellPathUtil.h"

namespace {

constexpr std::string_view kMoveToTrash = R"BASH(movetotrash() {
  local path=$1 target=$brisqo_trash volume
  case $path in
    "${BRISQO_ROOT}/Volumes/"?*)
      volume=${path#"${BRISQO_ROOT}/Volumes/"}
      volume=${volume%%/*}
      if [ -n "$volume" ] && ! { [ -L "${BRISQO_ROOT}/Volumes/$volume" ] &&
          [ "$(readlink -- "${BRISQO_ROOT}/Volumes/$volume")" = / ]; }; then
        target="${BRISQO_ROOT}/Volumes/$volume/.Trashes/$brisqo_uid"
      fi ;;
  esac
  if [ ! -e "$target" ] && [ ! -L "$target" ]; then
    mkdir -m 0700 -- "$target" || return 1
    chown -- "$brisqo_uid:$brisqo_gid" "$target" || return 1
  fi
  if [ -L "$target" ] || [ ! -d "$target" ] || [ "$(stat -c %u -- "$target")" != "$brisqo_uid" ]; then
    printf 'brisqo: refused, the Trash folder is not the user'"'"'s own: %s\n' "$target" >&2
    return 1
  fi
  (
    brisqo_enter_parent "$path" "$brisqo_uid" || exit 1
    name=${path##*/}
    [ -e "./$name" ] || [ -L "./$name" ] || exit 0
    candidate=$name
    n=0
    while :; do
      if ! mv -n -T -- "./$name" "$target/$candidate" 2>/dev/null; then
        [ -e "$target/$candidate" ] || [ -L "$target/$candidate" ] || exit 1
      fi
      [ -e "./$name" ] || [ -L "./$name" ] || exit 0
      n=$((n + 1))
      [ "$n" -le 100000 ] || exit 1
      if { [ -d "./$name" ] && [ ! -L "./$name" ]; } || [[ $name != *.* ]]; then
        candidate="$name $n"
      else
        candidate="${name%.*} $n.${name##*.}"
      fi
    done
  )
})BASH";

}  // namespace

MoveToTrashUsingShellBashScript::MoveToTrashUsingShellBashScript(std::vector<std::string> paths, User user)
    : m_paths(std::move(paths)), m_user(std::move(user)) {
    m_contents = std::string(argumentReaderFunction()) + std::string(rootPathFunctions()) +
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
    BashScriptText script;
    script.text = m_contents + "\n\nfor brisqo_path in \"${brisqo_paths[@]}\"; do movetotrash \"$brisqo_path\"; done";
    script.arguments = {m_user.name, std::to_string(m_user.uid), std::to_string(m_user.gid),
                        ShellPathUtil::hostPath(m_user.trashFolder)};
    for (const auto& p : m_paths) script.arguments.push_back(ShellPathUtil::hostPath(p));
    return script;
}
