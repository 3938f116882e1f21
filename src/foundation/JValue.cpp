#include "foundation/JValue.h"

#include "foundation/JArray.h"
#include "foundation/JObject.h"
#include "foundation/JTextValue.h"

std::shared_ptr<JArray> JValue::asArray() { return std::dynamic_pointer_cast<JArray>(shared_from_this()); }

std::shared_ptr<JObject> JValue::asObject() { return std::dynamic_pointer_cast<JObject>(shared_from_this()); }

std::shared_ptr<JTextValue> JValue::asTextValue() { return std::dynamic_pointer_cast<JTextValue>(shared_from_this()); }
