/*
 * Bounds-checked access to a vector of shared values: a null value is never appended, and
 * out-of-range indexes answer null or do nothing.
 */
#include "foundation/JArray.h"

void JArray::addValue(std::shared_ptr<JValue> value) {
    if (value) m_content.push_back(std::move(value));
}

std::shared_ptr<JValue> JArray::valueAtIndex(int64_t index) const {
    if (index < 0 || static_cast<uint64_t>(index) >= m_content.size()) return nullptr;
    return m_content[static_cast<size_t>(index)];
}

void JArray::removeValueAtIndex(int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= m_content.size()) return;
    m_content.erase(m_content.begin() + index);
}
