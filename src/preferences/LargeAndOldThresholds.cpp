#include "preferences/LargeAndOldThresholds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace LargeAndOldThresholds {

namespace {

int positionOf(const std::array<uint64_t, kPositionCount>& values, uint64_t value) {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? 0 : int(found - values.begin());
}

uint64_t valueFor(const std::array<uint64_t, kPositionCount>& values, double sliderValue) {
    const float single = float(sliderValue);
    if (!std::isfinite(single)) return 0;
    const double truncated = std::trunc(double(single));
    if (truncated < 1 || truncated > kPositionCount - 1) return 0;
    return values[size_t(truncated)];
}

}  // namespace

int sizePositionForValue(uint64_t value) { return positionOf(kSizeValues, value); }
int agePositionForValue(uint64_t value) { return positionOf(kAgeValues, value); }
uint64_t sizeValueForSliderValue(double sliderValue) { return valueFor(kSizeValues, sliderValue); }
uint64_t ageValueForSliderValue(double sliderValue) { return valueFor(kAgeValues, sliderValue); }

std::string binaryByteCount(uint64_t bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[48];
    if (unit == 0) std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes), units[0]);
    else if (value == std::floor(value)) std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    else std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string sizeLabel(int position) {
    if (position < 1 || position >= kPositionCount) return {};
    return binaryByteCount(kSizeLabelMegabytes[size_t(position)] * 1'048'576ull);
}

std::string ageLabel(int position) {
    static const char* const labels[kPositionCount] = {"",         "1 day",    "1 week", "2 weeks", "1 month",
                                                       "3 months", "6 months", "1 year", "2 years"};
    if (position < 1 || position >= kPositionCount) return {};
    return labels[position];
}

}  // namespace LargeAndOldThresholds
