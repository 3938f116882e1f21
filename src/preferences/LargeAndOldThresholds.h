#pragma once

#include <array>
#include <cstdint>
#include <string>

// The two sliders of the large-and-old filter: positions 0 to 8, each with a
// stored threshold and a label. Position 0 stores 0 and is labelled by the
// pane ("All"); a stored value that is in no row shows position 0.
namespace LargeAndOldThresholds {

inline constexpr int kPositionCount = 9;

// Stored bytes: decimal thresholds.
inline constexpr std::array<uint64_t, kPositionCount> kSizeValues{
    0, 1'000'000, 2'000'000, 5'000'000, 10'000'000, 50'000'000, 100'000'000, 500'000'000, 1'000'000'000};
// Shown as whole units of 1,048,576 bytes.
inline constexpr std::array<uint64_t, kPositionCount> kSizeLabelMegabytes{0, 1, 2, 5, 10, 50, 100, 500, 1024};

// Stored seconds: 1 day, 1 and 2 weeks, 31, 93, 186, 372 and 744 days.
inline constexpr std::array<uint64_t, kPositionCount> kAgeValues{
    0, 86'400, 604'800, 1'209'600, 2'678'400, 8'035'200, 16'070'400, 32'140'800, 64'281'600};

// The position whose stored value equals `value` exactly; 0 when none does.
int sizePositionForValue(uint64_t value);
int agePositionForValue(uint64_t value);
// The value stored for a slider value: truncated toward zero, 1 to 8 give
// their row, anything else 0.
uint64_t sizeValueForSliderValue(double sliderValue);
uint64_t ageValueForSliderValue(double sliderValue);

// Labels of positions 1 to 8 in the user's locale ("1 MB" ... "1 GB";
// "1 day" ... "2 years"). The last age is labelled by the span of its stored
// value, 744 days.
std::string sizeLabel(int position);
std::string ageLabel(int position);

}  // namespace LargeAndOldThresholds
