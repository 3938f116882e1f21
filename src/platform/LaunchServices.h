#pragma once

#include <string>
#include <string_view>
#include <vector>

// Our stand-in for Launch Services' application registry: it knows the
// application bundles the metadata index knows (see MetadataQuery.h), read
// once per root by a walk and kept until invalidated, and the bundles each of
// them carries (nestedBundlesOf: applications, app extensions, XPC services
// and login items inside it).
namespace platform {

// The application bundles whose CFBundleIdentifier equals the identifier,
// compared without regard to case, as logical paths in the index's order (an
// application's nested bundles right after it). A bundle nested in an
// application is answered with its path inside it. Bundles that are gone, or
// no longer carry the identifier, are left out. Empty for an unknown or empty
// identifier.
std::vector<std::string> applicationURLsForBundleIdentifier(std::string_view bundleIdentifier);

// The bundles nested in the application at that path, as registered with it,
// in walk order; those gone since are left out. Empty for a path the registry
// does not know as an application. While the registry is not read (or is
// being read), the application's own bundle is walked instead: asking never
// waits for a walk of the whole root.
std::vector<std::string> bundlesNestedInApplication(std::string_view applicationPath);

// Starts learning the current root's applications in the background unless
// they are known already; a question asked meanwhile waits for that walk
// instead of starting its own.
void prepareLaunchServicesDatabase();

// Forgets what is known of the current root: the next question walks again
// (applications installed since then become known).
void invalidateLaunchServicesDatabase();

}  // namespace platform
