#pragma once

#include <string>
#include <vector>

// Runs a test program to its end with extra environment entries
// ("NAME=value"); its standard output is captured, its errors dropped.
struct ChildRun {
    int status = 0;  // as waitpid gives it
    std::string output;
};
ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment);
