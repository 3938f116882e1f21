#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/JValue.h"

// A text of a log document; a value without text is written as nothing.
class JTextValue : public JValue {
public:
    explicit JTextValue(std::optional<std::string> text) : text(std::move(text)) {}
    static std::shared_ptr<JTextValue> withText(std::optional<std::string> text) {
        return std::make_shared<JTextValue>(std::move(text));
    }

    std::optional<std::string> text;
};
