/*
 * Maps the application bundle at a path to a domain identifier. A non-empty bundle identifier
 * wins. Otherwise the table keeps one custom identifier per path, taken from the knowledge base or
 * built from a random 32-digit hex value, so later calls for the same path get the same object.
 */
#include "leftovers/BundleDomainIdentifierFinder.h"

#include <random>

#include "foundation/BundleProperties.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/KnowledgeBase.h"

BundleDomainIdentifierFinder& BundleDomainIdentifierFinder::shared() {
    static auto* instance = new BundleDomainIdentifierFinder;  // lives for the process: background queues use it until the end
    return *instance;
}

// Each of the 32 characters comes from the low four bits of one draw. The engine is seeded once,
// and the lock stops concurrent callers from drawing from it at the same time.
std::string BundleDomainIdentifierFinder::randomHexValue() {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::lock_guard lock(mutex);
    std::string value(32, '0');
    for (char& c : value) c = kDigits[engine() & 0xF];
    return value;
}

DomainIdentifierPtr BundleDomainIdentifierFinder::findIdentifierForBundleAt(std::optional<std::string_view> path) {
    if (!path) return nullptr;
    auto bundle = applicationBundleAtPath(*path);
    return findIdentifierForOpenedBundleAt(*path, bundle.get());
}

DomainIdentifierPtr BundleDomainIdentifierFinder::findIdentifierForOpenedBundleAt(std::string_view path,
                                                                                 const platform::Bundle* bundle) {
    if (!bundle) return nullptr;
    if (auto bundleId = bundle->bundleIdentifier(); bundleId && !bundleId->empty())
        return DomainBundleIdentifier::initWithBundleId(*bundleId);

    // The lookup, the knowledge-base query and the insert all run under one lock, so two threads
    // asking for the same path never end up with two different random identifiers.
    std::lock_guard lock(m_mutex);
    if (auto it = customIdentifiersTable.find(path); it != customIdentifiersTable.end()) return it->second;
    DomainIdentifierPtr identifier = KnowledgeBase::sharedInstance().idForBundleWithoutIdAtPath(path);
    if (!identifier) identifier = DomainCustomIdentifier::initWithAppId(randomHexValue());
    customIdentifiersTable.emplace(std::string(path), identifier);
    return identifier;
}
