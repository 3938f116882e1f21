#pragma once

#include <string_view>

// Regular-expression search with a bounded cost, for patterns that come from
// downloaded data. The dialect is ICU's (the one NSRegularExpression speaks):
// case-sensitive unless the pattern says otherwise, not anchored.
//
// A pattern that backtracks catastrophically is stopped after a fixed number
// of match steps (a few milliseconds of work) and its backtracking uses a
// bounded heap stack, never the thread's stack; either limit answers "no
// match". An invalid pattern matches nothing.
class RegexSearch {
public:
    static bool matchesSomewhere(std::string_view pattern, std::string_view text);
};
