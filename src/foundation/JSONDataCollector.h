#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// A record of the usage reports: its JSON object and the key of the object
// that made it.
template <class T>
concept JSONCollectable = requires(const T& record) {
    { record.toJSON() } -> std::convertible_to<nlohmann::json>;
    { record.sourceKey() } -> std::convertible_to<std::string>;
};

// Gathers records between two reports, one per source key (a later record of
// one key replaces the earlier), and builds the report's document from them.
template <JSONCollectable T>
class JSONDataCollector {
public:
    // Receives the array of the records' objects and answers the document to
    // send, or nothing.
    using BuildDelegate = std::function<std::optional<nlohmann::json>(nlohmann::json records)>;

    explicit JSONDataCollector(BuildDelegate delegate) : m_delegate(std::move(delegate)) {}

    void addData(T record) {
        std::string key = record.sourceKey();
        content.insert_or_assign(std::move(key), std::move(record));
    }
    bool hasData() const { return !content.empty(); }
    void clearData() { content.clear(); }

    // The document as compact JSON bytes; nothing when the delegate makes no
    // document or it cannot be written (text that is not UTF-8).
    std::optional<std::string> buildJSON() const {
        nlohmann::json records = nlohmann::json::array();
        for (const auto& [key, record] : content) records.push_back(record.toJSON());
        if (!m_delegate) return std::nullopt;
        auto document = m_delegate(std::move(records));
        if (!document) return std::nullopt;
        try {
            return document->dump();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }

    std::map<std::string, T> content;

private:
    BuildDelegate m_delegate;
};
