#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PropertyList.h"

// A command from the program to the helper.
//
// The command file ("random_<n>-<seconds>.msgfortkhelp" in the message
// folder) is a binary property list whose top level is the body dictionary:
//   {"command": "exclude-paths", "paths": [<full path>, ...]}  the program is
//       about to move these paths to the Trash;
//   {"command": "clear-exclude-paths"}  the program's removal run is over.
class FileMessage {
public:
    static constexpr std::string_view kExtension = "msgfortkhelp";
    static constexpr int64_t kTypeForHelper = 1;
    static constexpr int64_t kTypeReceived = 0;

    explicit FileMessage(int64_t type) : m_type(type) {}
    static std::shared_ptr<FileMessage> initWithType(int64_t type) { return std::make_shared<FileMessage>(type); }

    // {"command": "exclude-paths", "paths": [...]}, keeping only the text entries.
    static std::shared_ptr<FileMessage> CreateMessageForHelperToExcludeRemovedPaths(const platform::PlistArray& paths);
    static std::shared_ptr<FileMessage> CreateMessageForHelperToExcludeRemovedPaths(
        const std::vector<std::string>& paths);
    static std::shared_ptr<FileMessage> CreateMessageForHelperToCancelExcludeRemovedPaths();

    int64_t type() const { return m_type; }
    const std::optional<platform::PlistDict>& data() const { return m_data; }
    void setData(platform::PlistDict data) { m_data = std::move(data); }

    // Hands the message to the helper that serves this user and root, over
    // its endpoint: nothing happens while no such helper runs or the file
    // cannot be written, and no helper is ever started for it. A file its
    // helper does not take at once (it is starting) waits in the message
    // folder, where the helper reads it at its start.
    void transmit() const;
    // Writes the command file; its full path, or nothing on any failure.
    std::optional<std::string> saveToFile() const;
    std::optional<std::string> receiverAppBundleId() const;
    std::optional<std::string> messageExtension() const;
    // The bundle of the running helper that serves this user and root, or
    // nothing.
    std::optional<std::string> getAppPathForMessage() const;
    // While at least one hold lasts, whether and where the helper runs is
    // looked up once and then reused: a removal run tells the helper of every
    // path it moves, and reading the process table for each would cost more
    // than the move itself. A run releases its hold before its last message.
    static void holdReceiverLookup();
    static void releaseReceiverLookup();

    // Reads a command file that passes the message-folder gate, deletes it,
    // and answers a received message with its body; nothing for a refused
    // file or one that does not decode to a dictionary (a refused file stays
    // untouched).
    static std::shared_ptr<FileMessage> loadFromFile(std::string_view path);

    static bool ReadExcludePathsFromMessage(std::vector<std::string>& paths, const std::shared_ptr<FileMessage>& message);
    static bool ReadCancelExcludeRemovedPathsFromMessage(const std::shared_ptr<FileMessage>& message);

    // Tests: replaces the delivery of a written file to the helper's
    // executable (nothing: the real one).
    static void setDeliveryForTesting(std::function<void(const std::string& file, const std::string& receiver)> delivery);

private:
    int64_t m_type = kTypeReceived;
    std::optional<platform::PlistDict> m_data;
};
