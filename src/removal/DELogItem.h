#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/FileItemStateFootPrint.h"

namespace platform {
class FileReference;
}

// One path of a removal pass. A reference to the item is taken when the
// entry is made, so that at the end of the pass a moved item is told apart
// from a removed one.
class DELogItem {
public:
    explicit DELogItem(std::string sourcePath);

    const std::string& sourcePath() const { return m_sourcePath; }
    const std::shared_ptr<platform::FileReference>& sourceReferenceUrl() const { return m_sourceReferenceUrl; }
    const std::optional<FileItemStateFootPrint>& fileItemStateFootPrint() const { return m_fileItemStateFootPrint; }

    // Removed or moved by this pass; takes the footprint first when there
    // is none.
    bool isRemoved();
    // The pass found the item already gone when it came to it: whatever
    // became of it (another run's move to the Trash, which that run's log
    // names) was not this pass's doing, and its log leaves it out.
    void markFoundGone() { m_foundGone = true; }
    bool wasFoundGone() const { return m_foundGone; }
    // The pass has come to the item and finished with it. Until then what
    // became of it is not the pass's doing yet (another run may have moved
    // it meanwhile), and the writes of the log during the pass leave it out.
    void markFinished() { m_finished = true; }
    bool wasFinished() const { return m_finished; }
    // Where a moved item is now.
    std::optional<std::string> pathInTrash();

    void saveFootPrintIfDoesntHaveIt();
    void clearCache() { m_fileItemStateFootPrint.reset(); }

private:
    std::string m_sourcePath;
    std::shared_ptr<platform::FileReference> m_sourceReferenceUrl;
    std::optional<FileItemStateFootPrint> m_fileItemStateFootPrint;
    bool m_foundGone = false;
    bool m_finished = false;
};
