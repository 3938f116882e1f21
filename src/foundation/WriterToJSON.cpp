/*
 * Renders a value tree as indented JSON through a write command. Each WriterToJSON call runs a
 * fresh EncapsulatedWriterToJSON, which writes objects, arrays and texts recursively and carries
 * the current line prefix. Every member or element after the first is preceded by a comma and a
 * new line. Members that would write nothing are skipped.
 */
#include "foundation/WriterToJSON.h"

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JSONEscape.h"
#include "foundation/JTextValue.h"

namespace {

// A member or element that would write nothing: a text without a value, or
// a value of no kind the writer knows.
bool writesNothing(const std::shared_ptr<JValue>& value) {
    // A null entry, a text without a value, or an unknown kind writes nothing. Objects and arrays
    // always write something, even when empty.
    if (!value) return true;
    if (auto text = value->asTextValue()) return !text->text.has_value();
    return !value->asObject() && !value->asArray();
}

}  // namespace

void WriterToJSON::writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) {
    // A fresh run per call keeps one document's line prefix from leaking into the next.
    EncapsulatedWriterToJSON run;
    run.indentation = indentation;
    run.writeValueUsingCommand(value, write);
}

void EncapsulatedWriterToJSON::writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) {
    m_write = write;
    m_linePrefix.clear();
    // Resetting the prefix makes a reused run start at column zero. An empty command writes
    // nothing.
    if (m_write) writeValue(value);
}

void EncapsulatedWriterToJSON::writeValue(const std::shared_ptr<JValue>& value) {
    if (!value) return;
    if (auto object = value->asObject()) writeObject(*object);
    else if (auto array = value->asArray()) writeArray(*array);
    else if (auto text = value->asTextValue()) writeTextValue(*text);
}

void EncapsulatedWriterToJSON::writeObject(const JObject& object) {
    m_write("{");
    std::string outer = incrementLinePrefix();
    writeNewLine();
    bool first = true;
    for (const auto& key : object.sortedKeys()) {
        auto value = object.valueForKey(key);
        // A member whose value writes nothing would leave a dangling key.
        if (writesNothing(value)) continue;
        if (!first) {
            m_write(",");
            writeNewLine();
        }
        first = false;
        writeText(key);
        m_write(": ");
        writeValue(value);
    }
    // The prefix goes back before the closing line, so the brace sits at the parent's depth.
    m_linePrefix = outer;
    // Trace of the root object a:"x": "{", a new line and two spaces, "a": "x", a new line, "}".
    // With no members, the opening new line and the deeper prefix are still written before "}".
    if (!first) writeNewLine();
    m_write("}");
}

void EncapsulatedWriterToJSON::writeArray(const JArray& array) {
    m_write("[");
    std::string outer = incrementLinePrefix();
    writeNewLine();
    bool first = true;
    for (const auto& element : array.content()) {
        if (writesNothing(element)) continue;
        if (!first) {
            m_write(",");
            writeNewLine();
        }
        first = false;
        writeValue(element);
    }
    m_linePrefix = outer;
    if (!first) writeNewLine();
    m_write("]");
}

void EncapsulatedWriterToJSON::writeTextValue(const JTextValue& text) {
    if (text.text) writeText(*text.text);
}

void EncapsulatedWriterToJSON::writeText(const std::string& text) {
    m_write("\"");
    m_write(escapeForJSON(text));
    m_write("\"");
}

void EncapsulatedWriterToJSON::writeNewLine() {
    m_write("\n");
    m_write(m_linePrefix);
}

std::string EncapsulatedWriterToJSON::incrementLinePrefix() {
    std::string old = m_linePrefix;
    m_linePrefix += indentation;
    return old;
}
