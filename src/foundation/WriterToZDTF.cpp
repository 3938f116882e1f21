/*
 * Renders a log of removed files as tab-separated lines. Each object member of the root becomes a
 * group: a "*" header, then lines from its "kept", "removed" and "moved to trash" arrays, then an
 * empty line. Members that are not objects are skipped without a header.
 */
#include "foundation/WriterToZDTF.h"

#include <string>

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JTextValue.h"
#include "platform/Text.h"

namespace {

std::string textOf(const std::shared_ptr<JValue>& value) {
    if (!value) return {};
    // Entries that carry file data hold their path under "path".
    if (auto object = value->asObject()) return textOf(object->valueForKey("path"));
    auto text = value->asTextValue();
    // Log lines are UTF-8 text even when a path is not.
    return text && text->text ? platform::replacingInvalidUtf8(*text->text) : std::string();
}

}  // namespace

void WriterToZDTF::writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) {
    EncapsulatedWriterToZDTF run;
    run.writeValueUsingCommand(value, write);
}

void EncapsulatedWriterToZDTF::writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) {
    if (!value || !write) return;
    auto root = value->asObject();
    if (!root) return;
    // Groups come in allKeys order, not sorted. Example: group A holding only kept ["/x"] writes
    // "*", tab, "A"; then "!", tab, "/x"; then an empty line.
    for (const auto& key : root->allKeys()) {
        auto group = root->valueForKey(key);
        auto object = group ? group->asObject() : nullptr;
        if (!object) continue;
        write("*\t" + platform::replacingInvalidUtf8(key) + "\n");
        auto lines = [&](const char* member, const char* mark) {
            auto entries = object->valueForKey(member);
            auto array = entries ? entries->asArray() : nullptr;
            // A missing or non-array member simply adds no lines.
            if (!array) return;
            for (const auto& entry : array->content()) write(std::string(mark) + "\t" + textOf(entry) + "\n");
        };
        lines("kept", "!");
        lines("removed", "x");
        auto moved = object->valueForKey("moved to trash");
        if (auto array = moved ? moved->asArray() : nullptr) {
            for (const auto& entry : array->content()) {
                auto item = entry ? entry->asObject() : nullptr;
                // A trash entry that is not an object is skipped. A missing member inside one
                // gives an empty field, but its line is still written.
                if (!item) continue;
                write("-\t" + textOf(item->valueForKey("original path")) + "\t" +
                      textOf(item->valueForKey("path in trash")) + "\n");
            }
        }
        write("\n");
    }
}
