#pragma once

#include <optional>
#include <string>
#include <string_view>

// One remains entry the user put on the skip list: the name it was shown
// under and the unique identifier of its domain. Stored as a compact JSON
// object {"name": ..., "id": ...}.
class SkipLeftoverItem {
public:
    SkipLeftoverItem(std::string name, std::string identifier)
        : m_name(std::move(name)), m_identifier(std::move(identifier)) {}

    // An item from its stored text: UTF-8 JSON whose top level is an object
    // whose every member is a string, with "name" and "id" present; other
    // string members are ignored. Anything else: nothing.
    static std::optional<SkipLeftoverItem> initWithStoredText(std::string_view text);
    // The stored text, or nothing when it cannot be written (text that is not UTF-8).
    std::optional<std::string> storedText() const;

    const std::string& name() const { return m_name; }
    const std::string& identifier() const { return m_identifier; }

private:
    std::string m_name;
    std::string m_identifier;
};
