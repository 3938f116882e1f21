#!/bin/bash
# The task starter. Arguments: the path of a shell script file, "adm" or
# nothing, a prompt text, the path of an output file.
#
# Starts the script with /bin/bash as a separate process with the user's
# rights, its standard output and standard error in the output file, and
# answers the process id at once. When the script ends, its exit status is
# written beside the output file as "<output>.status". Administrator rights
# are not given here: root work goes through the program's privileged helper.
set -u
if [ $# -ne 4 ]; then
    echo "startSeparateTask3: four arguments expected" >&2
    exit 2
fi
script=$1
rights=$2
output=$4
if [ -n "$rights" ]; then
    echo "startSeparateTask3: administrator rights are not given by this starter" >&2
    exit 1
fi
if [ ! -f "$script" ]; then
    echo "startSeparateTask3: no script file" >&2
    exit 1
fi
: > "$output" || exit 1
(
    trap '' HUP
    /bin/bash -- "$script" < /dev/null > "$output" 2>&1
    status=$?
    printf '%d\n' "$status" > "$output.status.part" && mv -f -- "$output.status.part" "$output.status"
) < /dev/null > /dev/null 2>&1 &
echo $!
