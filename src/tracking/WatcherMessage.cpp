/*
 * Writes and reads the helper's message files. encode renders the records as the header line plus
 * a JSON body, and saveForTransmit puts that text into a new file in the message folder.
 * loadFromPath goes the other way and keeps only the records that parse and are acceptable from
 * the helper.
 */
#include "tracking/WatcherMessage.h"

#include <atomic>

#include "foundation/MessageFolder.h"

namespace {

// One counter is shared by every saveForTransmit call of the process and handed to the message
// folder's writer.
std::atomic<uint64_t> g_counter{0};

}  // namespace

std::optional<std::string> WatcherMessage::encode() const {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& record : m_paths)
        if (record) items.push_back(record->toDictionary());
    nlohmann::json body = nlohmann::json::object();
    body["items"] = std::move(items);
    try {
        return std::string(getProtocolName2()) + "\n" + body.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> WatcherMessage::saveForTransmit() const {
    auto text = encode();
    if (!text) return std::nullopt;
    return message_folder::writeNewFile(g_counter, kExtension, *text);
}

bool WatcherMessage::loadFromPath(std::string_view path, std::string* reason) {
    auto setReason = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    auto file = message_folder::readGated(path, kExtension);
    if (!file.ok()) return setReason(file.error().message);
    const std::string header = std::string(getProtocolName2()) + "\n";
    // A file shorter than the header also compares unequal, so it is refused here.
    if (file->bytes.compare(0, header.size(), header) != 0) return setReason("no helper message header");
    // Parsing without exceptions marks bad JSON as discarded instead of throwing.
    const auto json = nlohmann::json::parse(file->bytes.begin() + header.size(), file->bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return setReason("not a JSON object");
    std::vector<std::shared_ptr<PathForRemove>> records;
    if (auto items = json.find("items"); items != json.end() && items->is_array()) {
        for (const auto& item : *items) {
            auto record = PathForRemove::initFromDictionary(item);
            if (record && record->isAcceptableFromHelper()) records.push_back(std::move(record));
        }
    }
    // An object without an "items" array, or with no acceptable record, is refused, the file stays
    // in place and m_paths keeps its earlier records.
    if (records.empty()) return setReason("no valid record");
    m_paths = std::move(records);
    // The file is removed only once its records have been taken.
    message_folder::removeGated(path, *file);
    return true;
}
