#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Sums the sizes of the files of a run so that a path listed by several
// display items counts once, and a path inside another recorded path (a
// file inside a folder whose size already holds it) does not count again.
class RemoveDisplayInfoRemoveTree {
public:
    // Records the size of the path; a later size for the same path replaces it.
    void addURLWithSize(std::string_view path, int64_t size);
    // Every recorded path that lies in no other recorded path, once.
    int64_t calculateTotalSizeSuitableForDisplay() const;

private:
    struct Node {
        std::string name;
        std::optional<int64_t> size;
        std::map<std::string, std::unique_ptr<Node>, std::less<>> children;
    };
    Node root;
};
