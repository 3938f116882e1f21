#!/bin/bash
# Stands in for pkexec in tests: records each start as one password prompt
# (the prompt text, one line, in the file named by its first argument), and
# refuses, after a moment's thought, while the file named by its second
# argument exists. Otherwise it becomes the helper, unprivileged.
prompts=$1
refuse=$2
shift 2
printf '%s\n' "${BRISQO_LAUNCHER_PROMPT-}" >> "$prompts"
if [ -e "$refuse" ]; then
    sleep 0.3
    exit 126
fi
exec "$@"
