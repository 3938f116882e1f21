#pragma once

#include <string>
#include <string_view>

namespace platform {

// A value made safe to stand between quotes in a metadata query's format
// text: a backslash before every "'", '"' and "\", which the query's parser
// reads as escapes, so the value can never end its quotes early.
std::string quotedPredicateValue(std::string_view value);

}  // namespace platform
