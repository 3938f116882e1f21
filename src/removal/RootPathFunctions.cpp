#include "removal/RootPathFunctions.h"

std::string_view rootPathFunctions() {
    return R"BASH(brisqo_enter_parent() {
  local path=$1 uid=$2 comp prefix="" i=0 CDPATH=
  local -a comps prefixes owners
  case $path in /?*) ;; *) printf 'brisqo: refused, not an absolute path: %s\n' "$path" >&2; return 1 ;; esac
  mapfile -d / -t comps < <(printf '%s' "${path%/*}")
  for comp in "${comps[@]}"; do
    case $comp in
      ''|.) continue ;;
      ..) printf 'brisqo: refused, a parent step in: %s\n' "$path" >&2; return 1 ;;
    esac
    prefixes+=("$prefix")
    prefix+="/$comp"
  done
  [ ${#prefixes[@]} -eq 0 ] || mapfile -t owners < <(stat -L -c %u -- / "${prefixes[@]:1}") || return 1
  cd / || return 1
  for comp in "${comps[@]}"; do
    case $comp in ''|.) continue ;; esac
    if [ "${owners[i]}" = "$uid" ]; then
      if [ -L "./$comp" ]; then
        printf 'brisqo: refused, a linked folder on the way to: %s\n' "$path" >&2
        return 1
      fi
      local before=${PWD%/}
      cd -P -- "./$comp" || return 1
      if [ "$PWD" != "$before/$comp" ]; then
        printf 'brisqo: refused, a folder changed on the way to: %s\n' "$path" >&2
        return 1
      fi
    else
      cd -P -- "./$comp" || return 1
    fi
    i=$((i + 1))
  done
}
brisqo_in_place() {
  local uid=$1 path=${brisqo_paths[$2]}
  shift 2
  ( brisqo_enter_parent "$path" "$uid" && "$@" "./${path##*/}" )
}
)BASH";
}
