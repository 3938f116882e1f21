#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// One path of a helper message: the path, its file group (0 the application
// bundle itself, up to 17), its owner's bundle identifier (lower-cased) and,
// once measured, its size.
class PathForRemove {
public:
    static constexpr int kMaxGroupType = 17;

    // Nothing without a path or a bundle identifier.
    static std::shared_ptr<PathForRemove> initWithPathTypeForBundleId(std::optional<std::string> path, int32_t type,
                                                                      std::optional<std::string> bundleId);
    // One element of a message's "items", or nothing when it is not a valid one.
    static std::shared_ptr<PathForRemove> initFromDictionary(const nlohmann::json& item);
    // The element of "items" for this record (all values as texts; "size"
    // only when the size was calculated).
    nlohmann::json toDictionary() const;

    const std::string& path() const { return m_path; }
    int32_t type() const { return m_type; }
    const std::string& bundleId() const { return m_bundleId; }
    uint64_t getSize() const { return m_size; }
    void setSize(uint64_t size) {
        m_size = size;
        m_sizeCalculated = true;
    }
    bool isSizeCalculated() const { return m_sizeCalculated; }

    // Whether the path no longer needs removing: nothing is there any more,
    // or (unless files are removed permanently) it lies in the user's Trash.
    bool checkIsRemovedByUser() const;

    // Whether the program takes this record from a helper message: an
    // application bundle inside the user's Trash for group 0, otherwise one
    // entry directly inside one of the remains places (see RemainsPlaces.h)
    // under the user's home with that place's group. The path must be
    // absolute without "." or ".." components.
    bool isAcceptableFromHelper() const;

private:
    PathForRemove(std::string path, int32_t type, std::string bundleId);
    std::string m_path;
    int32_t m_type = 0;
    std::string m_bundleId;
    uint64_t m_size = 0;
    bool m_sizeCalculated = false;
};
