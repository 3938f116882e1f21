/*
 * Copies the value with a backslash inserted before each single quote, double quote and backslash.
 */
#include "platform/PredicateQuoting.h"

namespace platform {

std::string quotedPredicateValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\'' || c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace platform
