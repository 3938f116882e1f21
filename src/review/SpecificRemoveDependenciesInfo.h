#pragma once

#include <cstdint>

// Count and size of the items a removal request chose.
class SpecificRemoveDependenciesInfo {
public:
    int64_t count() const { return m_count; }
    void setCount(int64_t value) { m_count = value; }
    // Bytes of the items whose size is known.
    int64_t size() const { return m_size; }
    void setSize(int64_t value) { m_size = value; }
    // NO while at least one item's size is still to be calculated.
    bool isSizeCalculated() const { return m_isSizeCalculated; }
    void setIsSizeCalculated(bool value) { m_isSizeCalculated = value; }

private:
    int64_t m_count = 0;
    int64_t m_size = 0;
    bool m_isSizeCalculated = true;
};
