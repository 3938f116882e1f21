#include "removal/RootConfinement.h"

std::string_view rootConfinementScript() {
    return R"BASH(set -u
root=$1
shift
fail() { printf 'brisqo: no private mount namespace for the root: %s\n' "$1" >&2; exit 125; }
case "$root" in /?*) ;; *) fail "no virtual root" ;; esac
[ -d "$root" ] || fail "the root is not a folder"
mount --make-rprivate / || fail "mount propagation"
mount --rbind -- "$root" "$root" || fail "binding the root"
mapfile -t brisqo_mounts < /proc/self/mountinfo || fail "the mount table"
for brisqo_line in "${brisqo_mounts[@]}"; do
    read -r -a brisqo_fields <<< "$brisqo_line"
    brisqo_point=$(printf '%b' "${brisqo_fields[4]//\\/\\0}")
    case "$brisqo_point" in "$root"|"$root"/*) continue ;; esac
    case ",${brisqo_fields[5]}," in *,ro,*) continue ;; esac
    brisqo_type=
    for ((i = 6; i + 1 < ${#brisqo_fields[@]}; ++i)); do
        if [ "${brisqo_fields[i]}" = - ]; then brisqo_type=${brisqo_fields[i + 1]}; break; fi
    done
    mount -o remount,bind,ro -- "$brisqo_point" 2> /dev/null && continue
    case "$brisqo_type" in
        proc|sysfs|cgroup|cgroup2|devpts|mqueue|securityfs|debugfs|tracefs|pstore|bpf|configfs|fusectl|hugetlbfs|autofs|binfmt_misc|efivarfs|nsfs) continue ;;
    esac
    fail "$brisqo_point stays writable"
done
unset brisqo_mounts brisqo_line brisqo_fields brisqo_point brisqo_type i
script=$1
shift
exec /bin/bash -- "$script" "$@"
)BASH";
}

std::vector<std::string> confinementCommand(bool asRoot) {
    if (asRoot) return {"/usr/bin/unshare", "--mount", "--"};
    return {"/usr/bin/unshare", "--user", "--map-current-user", "--mount", "--"};
}
