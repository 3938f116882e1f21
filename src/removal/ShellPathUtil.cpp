/*
 * Builds the quoted forms of values that must stand in script text, maps logical paths to host
 * paths, and checks labels and identifiers against a fixed character set, refusing others with an
 * EINVAL error that names the value.
 */
#include "removal/ShellPathUtil.h"

#include <cerrno>

#include "platform/Root.h"

std::string ShellPathUtil::escapedPath(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 8);
    for (char c : path) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out;
}

std::string ShellPathUtil::shelledPath(std::string_view path) {
    std::string out = "'";
    for (char c : path) {
        // Closes the quote, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string ShellPathUtil::quotedPath(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string ShellPathUtil::hostPath(std::string_view logicalPath) {
    return platform::toPhysical(platform::normalizePath(logicalPath));
}

bool ShellPathUtil::isValidIdentifier(std::string_view value) {
    // An empty value is refused, so no script receives an empty label.
    if (value.empty()) return false;
    for (char c : value) {
        // Bytes outside ASCII fail every range test, whether char is signed or not.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

platform::Result<std::string> ShellPathUtil::checkedIdentifier(std::string_view value, std::string_view kind) {
    if (isValidIdentifier(value)) return std::string(value);
    // For example, kind "label" and value "a b" give the message: The label "a b" holds characters
    // a script cannot take.
    return platform::Error{"com.quorvel.bashscript", EINVAL,
                           "The " + std::string(kind) + " \"" + std::string(value) +
                               "\" holds characters a script cannot take (only letters, digits, \".\", \"_\" and \"-\").",
                           nullptr};
}
