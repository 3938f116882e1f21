#pragma once

#include <any>
#include <memory>

class JArray;
class JObject;
class JTextValue;

// A value of a log document's tree: an object, an array or a text.
class JValue : public std::enable_shared_from_this<JValue> {
public:
    virtual ~JValue() = default;

    // The value itself when it is of the named kind, else nothing.
    std::shared_ptr<JArray> asArray();
    std::shared_ptr<JObject> asObject();
    std::shared_ptr<JTextValue> asTextValue();

    // A free slot for the owner of the tree; nothing here reads it.
    std::any userData;
};
