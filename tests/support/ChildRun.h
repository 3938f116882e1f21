#pragma once

#include <string>
#include <vector>

// Runs a test program to its end with extra environment entries
// ("NAME=value"); its standard output and its errors are captured.
struct ChildRun {
    int status = 0;  // as waitpid gives it
    std::string output;
    std::string errors;
};
ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment);
