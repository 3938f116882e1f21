#pragma once

#include <functional>
#include <memory>
#include <string_view>

class JValue;

// Receives the text of a document piece by piece; the provider that hands it
// out decides where the pieces go.
using WriteCommand = std::function<void(std::string_view piece)>;

// Turns a value tree into text through a write command.
class JWriter {
public:
    virtual ~JWriter() = default;
    virtual void writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) = 0;
};
