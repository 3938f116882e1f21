#include "knowledge/RegexSearch.h"

#include <memory>
#include <string>

#include <unicode/uregex.h>

#include "knowledge/UnicodeText.h"

namespace {
// ICU counts match work in units of about ten thousand steps. 200 units (two
// million steps) is far beyond what any pattern needs on a version text or a
// property-list value, and stops a runaway pattern in milliseconds.
constexpr int32_t kMatchStepUnits = 200;
// Backtracking state lives on a heap stack of at most this size.
constexpr int32_t kBacktrackStackBytes = 1 << 20;

struct RegexCloser {
    void operator()(URegularExpression* re) const { uregex_close(re); }
};
}  // namespace

bool RegexSearch::matchesSomewhere(std::string_view pattern, std::string_view text) {
    const std::u16string pattern16 = UnicodeText::toUTF16(pattern);
    const std::u16string text16 = UnicodeText::toUTF16(text);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<URegularExpression, RegexCloser> re(
        uregex_open(pattern16.data(), int32_t(pattern16.size()), 0, &parseError, &status));
    if (U_FAILURE(status) || !re) return false;
    uregex_setTimeLimit(re.get(), kMatchStepUnits, &status);
    uregex_setStackLimit(re.get(), kBacktrackStackBytes, &status);
    uregex_setText(re.get(), text16.data(), int32_t(text16.size()), &status);
    if (U_FAILURE(status)) return false;
    const UBool found = uregex_find(re.get(), 0, &status);
    // U_REGEX_TIME_OUT and U_REGEX_STACK_OVERFLOW end here as "no match".
    return U_SUCCESS(status) && found;
}
