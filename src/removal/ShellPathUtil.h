#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"

// Quoting of paths and names for the few places where a value must stand in
// text. Values from outside reach scripts as arguments; these helpers serve
// the texts that must name a value (launchctl command lines, AppleScript
// literals of the system's own constants).
class ShellPathUtil {
public:
    // Every backslash doubled, then every double quote preceded by a
    // backslash: the escaping of an AppleScript string literal. Never used to
    // carry an outside value into shell text.
    static std::string escapedPath(std::string_view path);
    // One single-quoted bash word ('\'' for each single quote); "" gives ''.
    static std::string shelledPath(std::string_view path);
    // The text between double quotes, unchanged (the program's own private paths).
    static std::string quotedPath(std::string_view text);

    // The host path of a logical one, as scripts receive it.
    static std::string hostPath(std::string_view logicalPath);

    // Labels and bundle identifiers that go into scripts: [A-Za-z0-9._-]+.
    static bool isValidIdentifier(std::string_view value);
    // The value, or an error naming what was refused.
    static platform::Result<std::string> checkedIdentifier(std::string_view value, std::string_view kind);
};
