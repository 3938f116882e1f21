#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The user's real folders (from the user database, never the environment or
// a container) and the program's data folder. Fixed for the run's root
// (made again when the root changes).
class PathsGenerator {
public:
    static PathsGenerator& GetInstance();
    // Forgets the instance so that the next GetInstance() looks again (tests).
    static void resetForTesting();

    const std::string& userName() const { return m_userName; }
    const std::string& getHomeDirectory() const { return m_sHomeDirectory; }
    const std::string& buildTrashDirectory() const { return m_sUserTrashDirectory; }
    const std::string& buildUserApplicationsDirectory() const { return m_sUserApplicationDirectory; }
    const std::string& buildUserDownloadsDirectory() const { return m_sUserDownloadsDirectory; }
    const std::string& buildUserLibraryDirectory() const { return m_sUserLibraryDirectory; }
    const std::string& buildUserApplicationSupportDirectory() const { return m_sUserApplicationSupportDirectory; }
    const std::string& buildUserPreferencePanesDirectory() const { return m_sUserPreferencePanesDirectory; }

    // Inside the Trash folder (the Trash itself is not inside itself).
    bool pathInTrash(std::optional<std::string_view> path) const;
    // The data folder: user Application Support + the main bundle's identifier.
    // Not created. Nothing when either part is unknown.
    std::optional<std::string> buildApplicationFolderPathInApplicationSupport() const;
    // The data folder plus `name`, created with intermediates (failure ignored).
    std::optional<std::string> buildFolderInApplicationSupportWithName(std::string_view name) const;
    // "~/x" -> home + "/x"; anything else unchanged.
    std::string expandTildeInPath(std::string_view path) const;

private:
    PathsGenerator();
    static std::string findUserName();
    static std::string findHomeDirectory();

    uint64_t m_rootGeneration = 0;  // the root it was made for
    std::string m_userName;
    std::string m_sHomeDirectory;
    std::string m_sUserApplicationDirectory;
    std::string m_sUserTrashDirectory;
    std::string m_sUserDownloadsDirectory;
    std::string m_sUserLibraryDirectory;
    std::string m_sUserApplicationSupportDirectory;
    std::string m_sUserPreferencePanesDirectory;
};
