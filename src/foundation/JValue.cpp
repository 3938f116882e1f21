#include "foundation/JValue.h"

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JTextValue.h"

// A value not held by a shared pointer cannot be handed out as one: it
// answers nothing rather than throwing.
std::shared_ptr<JArray> JValue::asArray() { return std::dynamic_pointer_cast<JArray>(weak_from_this().lock()); }

std::shared_ptr<JObject> JValue::asObject() { return std::dynamic_pointer_cast<JObject>(weak_from_this().lock()); }

std::shared_ptr<JTextValue> JValue::asTextValue() {
    return std::dynamic_pointer_cast<JTextValue>(weak_from_this().lock());
}
