#include "removal/RootConfinement.h"

std::string_view rootConfinementScript() {
    return R"BASH(set -u
shopt -s execfail
unset CDPATH
root=$1
shift
fail() { printf 'brisqo: no confinement to the root for the script: %s\n' "$1" >&2; exit 125; }
case "$root" in /?*) ;; *) fail "no virtual root" ;; esac
[ $# -ge 1 ] || fail "no script"
script=$1
shift
case "$script" in /?*) ;; *) fail "the script is not named by an absolute path" ;; esac
[ "$$" -eq 1 ] || fail "no process namespace of its own"
script_path=${PATH:-}
PATH=/usr/sbin:/usr/bin:/sbin:/bin
# The folder's path without links, in "real" (a process less per folder:
# each one counts on a busy machine).
real_folder() { cd -P -- "$1" 2> /dev/null && real=$PWD; }
real_folder "$root" || fail "the root is not a folder"
real_root=$real
[ "$real_root" != / ] || fail "the root is the machine's own"
# The system's programs, libraries and settings are shown read-only at their
# places; so are the other folders on the script's PATH (the command shims)
# and the script's own folder (what it was handed beside it).
system_places=(/usr /bin /sbin /lib /lib32 /lib64 /libx32 /etc)
system_folders=()
system_links=()
for place in "${system_places[@]}"; do
    if [ -L "$place" ]; then system_links+=("$place")
    elif [ -d "$place" ]; then system_folders+=("${place#/}")
    fi
done
extras=()
extra_places=()
IFS=: read -r -a path_folders <<< "$script_path"
for place in "${path_folders[@]}" "${script%/*}"; do
    case "$place" in /?*) ;; *) continue ;; esac
    real_folder "$place" && [ "$real" != / ] || continue
    for system_place in "${system_places[@]}"; do
        case "$real" in "$system_place" | "$system_place"/*) continue 2 ;; esac
    done
    extras+=("$place" "$real")
    extra_places+=("$place")
done
# Run by root, or by a user whom a user namespace of its own maps to root
# here ("0 <uid> 1"): the script then runs as that user again.
read -r inner_uid outer_uid uid_count < /proc/self/uid_map || fail "the user map"
read -r _ outer_gid _ < /proc/self/gid_map || fail "the group map"
as_user=0
[ "$inner_uid" = 0 ] && [ "$uid_count" = 1 ] && [ "$outer_uid" != 0 ] && as_user=1
mount --make-rprivate / || fail "mount propagation"
# The new root is an empty file system of its own, read-only in the end.
mount -t tmpfs -o mode=0755,nosuid,nodev brisqo-root /tmp && cd /tmp && mkdir -- .old dev proc "${system_folders[@]}" ||
    fail "a root file system"
if [ ${#system_links[@]} -gt 0 ]; then cp -P -- "${system_links[@]}" . || fail "the system's links"; fi
for place in "${system_folders[@]}"; do
    mount --bind -o ro -- "/$place" "$place" || fail "showing /$place"
done
for device in null zero full random urandom; do
    : > "dev/$device" && mount --bind -- "/dev/$device" "dev/$device" || fail "/dev/$device"
done
ln -s /proc/self/fd dev/fd && ln -s /proc/self/fd/0 dev/stdin && ln -s /proc/self/fd/1 dev/stdout &&
    ln -s /proc/self/fd/2 dev/stderr || fail "/dev"
pivot_root . .old && cd / || fail "pivot_root"
mkdir -p -- "${extra_places[@]}" "$root" || fail "the places of the folders shown"
for ((i = 0; i < ${#extras[@]}; i += 2)); do
    mount --bind -o ro -- "/.old${extras[i + 1]}" "${extras[i]}" || fail "showing ${extras[i]}"
done
# The tree, writable, at the place its paths name.
mount --rbind -- "/.old$real_root" "$root" || fail "binding the root"
# A process table of the namespace's own processes only. The kernel's
# settings there obey root's uid, not its capabilities: read-only for root.
proc_options=nosuid,nodev,noexec
[ "$as_user" = 1 ] || proc_options=ro,$proc_options
mount -t proc -o "$proc_options" proc /proc || fail "a process table of its own"
umount -l /.old && rmdir /.old || fail "leaving the machine's root"
mount -o remount,bind,ro / || fail "a read-only root"
# No capabilities, none to be had again (no new privileges).
drop=(/usr/bin/setpriv --no-new-privs --inh-caps=-all --bounding-set=-all --)
PATH=$script_path
if [ "$as_user" = 1 ]; then
    exec /usr/bin/unshare --user --map-user="$outer_uid" --map-group="$outer_gid" --keep-caps -- \
        "${drop[@]}" /bin/bash -- "$script" "$@"
fi
exec "${drop[@]}" /bin/bash -- "$script" "$@"
fail "dropping the rights"
)BASH";
}

std::vector<std::string> confinementCommand(bool asRoot) {
    if (asRoot) return {"/usr/bin/unshare", "--mount", "--pid", "--fork", "--kill-child", "--"};
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "--pid", "--fork", "--kill-child", "--"};
}
