#pragma once

#include <optional>
#include <string>

// The user database. Under a virtual root it is the passwd-format file
// /etc/passwd inside the root (the entry of the current real uid); without a
// root, the machine's own database.
namespace platform {

struct UserEntry {
    std::string name;
    std::string home;  // logical path
};

std::optional<UserEntry> currentUserEntry();
// The platform's user name when the database has no entry: $USER, else the uid.
std::string platformUserName();
// The user's home: the database entry, else "/Users/" + platformUserName().
std::string homeDirectory();

}  // namespace platform
