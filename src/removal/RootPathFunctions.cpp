/*
 * Returns the bash text of brisqo_file_operation: it fails unless BRISQO_FILE_OPERATIONS is
 * non-empty, otherwise it runs that program with --file-operation and its arguments.
 */
#include "removal/RootPathFunctions.h"

std::string_view rootFileOperationFunction() {
    return R"BASH(brisqo_file_operation() {
  if [ -z "${BRISQO_FILE_OPERATIONS-}" ]; then
    printf 'brisqo: refused, the file operations run only in the privileged helper\n' >&2
    return 1
  fi
  "$BRISQO_FILE_OPERATIONS" --file-operation "$@"
}
)BASH";
}
