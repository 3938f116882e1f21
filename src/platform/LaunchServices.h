#pragma once

#include <string>
#include <string_view>
#include <vector>

// Our stand-in for Launch Services' application registry: it knows the
// application bundles the metadata index knows (see MetadataQuery.h), read
// once per root by a walk and kept until invalidated, and the login-item
// applications each of them carries in Contents/Library/LoginItems.
namespace platform {

// The application bundles whose CFBundleIdentifier equals the identifier,
// compared without regard to case, as logical paths in the index's order.
// Bundles that are gone, or no longer carry the identifier, are left out.
// Empty for an unknown or empty identifier.
std::vector<std::string> applicationURLsForBundleIdentifier(std::string_view bundleIdentifier);

// Starts learning the current root's applications in the background unless
// they are known already; a question asked meanwhile waits for that walk
// instead of starting its own.
void prepareLaunchServicesDatabase();

// Forgets what is known of the current root: the next question walks again
// (applications installed since then become known).
void invalidateLaunchServicesDatabase();

}  // namespace platform
