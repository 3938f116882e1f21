#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Bundle.h"

class FileItem;

// The application bundles one separation run opened, by path: the steps of a
// run ask for the same bundle again and again (to make its bundle item, to
// find its domain, for each application inside it), and each is read from
// the disk once. What a run learnt is forgotten when it ends, so every run
// sees the disk as it is then. Any thread.
class OpenedBundles {
public:
    // As applicationBundleAtPath: nothing when no bundle with a non-empty
    // information dictionary is at the path.
    std::shared_ptr<platform::Bundle> bundleAtPath(std::string_view path);
    // The same for the node's path; a node that is no folder (nor a link to
    // one) is no bundle, and the disk is not asked.
    std::shared_ptr<platform::Bundle> bundleOfFileItem(const FileItem& item);
    void clear();

private:
    std::shared_ptr<platform::Bundle> open(std::string_view path);

    std::mutex m_mutex;
    // Nothing stored for a path means no bundle is there.
    std::unordered_map<std::string, std::shared_ptr<platform::Bundle>> m_bundles;
};
