#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge/DomainIdentifier.h"
#include "platform/Bundle.h"

// The identifier of the application bundle at a path (the bundle side of the
// domain identifier builder): its bundle identity when it has a non-empty
// bundle identifier; otherwise one custom identity per path for the run,
// taken from the knowledge base's custom domains or made from a fresh random
// value. Safe from any thread: look-up, creation and insertion of a path's
// custom identity are one step.
class BundleDomainIdentifierFinder {
public:
    static BundleDomainIdentifierFinder& shared();

    // Nothing without a path, or when no bundle with a non-empty information
    // dictionary is at it.
    DomainIdentifierPtr findIdentifierForBundleAt(std::optional<std::string_view> path);
    // The same for the bundle already opened at the path (as
    // applicationBundleAtPath opens it); nothing without one.
    DomainIdentifierPtr findIdentifierForOpenedBundleAt(std::string_view path, const platform::Bundle* bundle);

private:
    BundleDomainIdentifierFinder() = default;
    static std::string randomHexValue();

    std::mutex m_mutex;
    // Keyed by the path exactly as given; only grows.
    std::map<std::string, DomainIdentifierPtr, std::less<>> customIdentifiersTable;
};
