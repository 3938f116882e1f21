#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/FileReference.h"

class FinderRemoverItem;

// One path handed to a privileged script, with a reference to the item itself
// that keeps finding it after the script has moved or renamed it.
class FinderRemoveDataInfo {
public:
    // Nothing when the item has no path or nothing exists at it.
    static std::shared_ptr<FinderRemoveDataInfo> buildUsing(const std::shared_ptr<FinderRemoverItem>& item);

    FinderRemoveDataInfo(std::shared_ptr<FinderRemoverItem> item, std::string path,
                         std::shared_ptr<platform::FileReference> referenceURL);

    std::shared_ptr<FinderRemoverItem> item() const;
    void setItem(std::shared_ptr<FinderRemoverItem> item);
    std::string path() const;
    void setPath(std::string path);
    std::shared_ptr<platform::FileReference> referenceURL() const;
    void setReferenceURL(std::shared_ptr<platform::FileReference> referenceURL);
    // Where the referenced item is now; nothing once it is gone.
    std::optional<std::string> currentPath() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<FinderRemoverItem> m_item;
    std::string m_path;
    std::shared_ptr<platform::FileReference> m_referenceURL;
};
