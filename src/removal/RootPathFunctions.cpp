#include "removal/RootPathFunctions.h"

std::string_view rootPathFunctions() {
    return R"BASH(brisqo_enter_parent() {
  local path=$1 uid=$2 comp entry owner CDPATH=
  local -a comps
  case $path in /?*) ;; *) printf 'brisqo: refused, not an absolute path: %s\n' "$path" >&2; return 1 ;; esac
  cd / || return 1
  mapfile -d / -t comps < <(printf '%s' "${path%/*}")
  for comp in "${comps[@]}"; do
    case $comp in
      ''|.) continue ;;
      ..) printf 'brisqo: refused, a parent step in: %s\n' "$path" >&2; return 1 ;;
    esac
    owner=$(stat -c %u -- .) || return 1
    entry=$(stat -c %d:%i -- "./$comp") || return 1
    if [ "$owner" = "$uid" ] && [ -L "./$comp" ]; then
      printf 'brisqo: refused, a linked folder on the way to: %s\n' "$path" >&2
      return 1
    fi
    cd -P -- "./$comp" || return 1
    if [ "$owner" = "$uid" ] && [ "$(stat -c %d:%i -- .)" != "$entry" ]; then
      printf 'brisqo: refused, a folder changed on the way to: %s\n' "$path" >&2
      return 1
    fi
  done
}
brisqo_in_place() {
  local uid=$1 path=${brisqo_paths[$2]}
  shift 2
  ( brisqo_enter_parent "$path" "$uid" && "$@" "./${path##*/}" )
}
)BASH";
}
