#pragma once

#include <memory>
#include <string>

#include "foundation/JWriter.h"

class JArray;
class JObject;
class JTextValue;

// One writing run of WriterToJSON: keeps the command and the indentation of
// the line being written.
class EncapsulatedWriterToJSON {
public:
    EncapsulatedWriterToJSON() = default;

    void writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write);

    std::string indentation = "  ";

private:
    void writeValue(const std::shared_ptr<JValue>& value);
    void writeObject(const JObject& object);
    void writeArray(const JArray& array);
    void writeTextValue(const JTextValue& text);
    void writeText(const std::string& text);
    void writeNewLine();
    // Deepens the prefix by one indentation; answers the old one.
    std::string incrementLinePrefix();

    WriteCommand m_write;
    std::string m_linePrefix;
};

// Writes a value tree as JSON: one member or element per line, two spaces
// deeper per level, members in their sort order, no newline after the root.
// Texts without a value are left out together with their key.
class WriterToJSON : public JWriter {
public:
    void writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) override;

    std::string indentation = "  ";
};
