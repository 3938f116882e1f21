#include "support/SourceTree.h"

std::filesystem::path brisqoSourceDir()
{
    return std::filesystem::path(BRISQO_SOURCE_DIR);
}
