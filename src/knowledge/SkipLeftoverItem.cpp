/*
 * Converts a skip-list item to and from its stored compact JSON text. Reading refuses anything but
 * an object whose members are all strings and which has both "name" and "id". Writing returns
 * nothing if serialisation throws.
 */
#include "knowledge/SkipLeftoverItem.h"

#include <nlohmann/json.hpp>

std::optional<SkipLeftoverItem> SkipLeftoverItem::initWithStoredText(std::string_view text) {
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    for (const auto& member : value.items())
        if (!member.value().is_string()) return std::nullopt;
    auto name = value.find("name");
    auto identifier = value.find("id");
    if (name == value.end() || identifier == value.end()) return std::nullopt;
    return SkipLeftoverItem(name->get<std::string>(), identifier->get<std::string>());
}

std::optional<std::string> SkipLeftoverItem::storedText() const {
    try {
        return nlohmann::json{{"name", m_name}, {"id", m_identifier}}.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}
