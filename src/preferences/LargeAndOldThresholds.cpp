/*
 * Maps slider positions to stored thresholds and back using the header's rows, and builds
 * localized labels for them. Stored values are matched exactly, slider values are truncated to a
 * row index, and labels come from StringTable, with sizes shown in gigabytes at whole multiples of
 * 1024 megabytes.
 */
#include "preferences/LargeAndOldThresholds.h"

#include <algorithm>
#include <cmath>

#include "strings/StringTable.h"

namespace LargeAndOldThresholds {

namespace {

int positionOf(const std::array<uint64_t, kPositionCount>& values, uint64_t value) {
    const auto found = std::find(values.begin(), values.end(), value);
    // An unlisted value and 0 both give position 0, the one row that stores 0.
    return found == values.end() ? 0 : int(found - values.begin());
}

uint64_t valueFor(const std::array<uint64_t, kPositionCount>& values, double sliderValue) {
    // Narrowed to float first, so 0.99999999999 rounds to 1 and picks row 1 rather than 0.
    const float single = float(sliderValue);
    if (!std::isfinite(single)) return 0;
    const double truncated = std::trunc(double(single));
    // NaN and infinities are caught above; anything truncating below 1 or above 8 stores 0.
    if (truncated < 1 || truncated > kPositionCount - 1) return 0;
    return values[size_t(truncated)];
}

}  // namespace

int sizePositionForValue(uint64_t value) { return positionOf(kSizeValues, value); }
int agePositionForValue(uint64_t value) { return positionOf(kAgeValues, value); }
uint64_t sizeValueForSliderValue(double sliderValue) { return valueFor(kSizeValues, sliderValue); }
uint64_t ageValueForSliderValue(double sliderValue) { return valueFor(kAgeValues, sliderValue); }

std::string sizeLabel(int position) {
    if (position < 1 || position >= kPositionCount) return {};
    // Whole megabytes of 1,048,576 bytes, 1,024 of them one gigabyte, in the
    // user's locale.
    const uint64_t megabytes = kSizeLabelMegabytes[size_t(position)];
    // Only row 8 (1024 megabytes) divides evenly and is labelled as 1 gigabyte; the other rows
    // stay in megabytes.
    if (megabytes % 1024 == 0) return StringTable::localizedMeasure(int64_t(megabytes / 1024), "gigabyte", false);
    return StringTable::localizedMeasure(int64_t(megabytes), "megabyte", false);
}

std::string ageLabel(int position) {
    struct Span {
        int64_t count;
        const char* unit;
    };
    // Row 0 only keeps indexes equal to positions; the range check below means it is never
    // labelled.
    static constexpr Span kSpans[kPositionCount] = {{0, ""},      {1, "day"},   {1, "week"}, {2, "week"}, {1, "month"},
                                                    {3, "month"}, {6, "month"}, {1, "year"}, {2, "year"}};
    if (position < 1 || position >= kPositionCount) return {};
    return StringTable::localizedMeasure(kSpans[position].count, kSpans[position].unit, true);
}

}  // namespace LargeAndOldThresholds
