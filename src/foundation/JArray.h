#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/JValue.h"

// An ordered list of values.
class JArray : public JValue {
public:
    JArray() = default;

    // Appends the value; nothing is ignored.
    void addValue(std::shared_ptr<JValue> value);
    // The value, or nothing for a negative index or one past the end.
    std::shared_ptr<JValue> valueAtIndex(int64_t index) const;
    size_t count() const { return m_content.size(); }
    // Out-of-range indexes are ignored.
    void removeValueAtIndex(int64_t index);
    void removeAllValues() { m_content.clear(); }

    const std::vector<std::shared_ptr<JValue>>& content() const { return m_content; }

private:
    std::vector<std::shared_ptr<JValue>> m_content;
};
