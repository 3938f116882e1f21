/*
 * Finds the source tree through the BRISQO_SOURCE_DIR build definition and reads the knowledge
 * base there, returning the text between the '>' that closes the first "<base" tag and the last
 * "</base>".
 */
#include "support/SourceTree.h"

#include <fstream>
#include <sstream>

std::filesystem::path brisqoSourceDir()
{
    return std::filesystem::path(BRISQO_SOURCE_DIR);
}

std::string productKnowledgeBaseSections()
{
    std::ifstream in(brisqoSourceDir() / "resources/knowledge/knowledge.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const size_t open = xml.find("<base");
    const size_t start = xml.find('>', open);
    const size_t end = xml.rfind("</base>");
    // A missing file reads as empty text, so it also ends here.
    if (open == std::string::npos || start == std::string::npos || end == std::string::npos) return "";
    return xml.substr(start + 1, end - start - 1);
}
