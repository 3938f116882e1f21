#pragma once

#include <string>
#include <vector>

// Runs a test program to its end with extra environment entries
// ("NAME=value"); its standard output and its errors are captured apart.
struct ChildRun {
    int status = 0;  // as waitpid gives it
    std::string output;
    std::string errors;
};
// How it ended and what it wrote, for failure messages.
std::string describe(const ChildRun& run);
ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment);
