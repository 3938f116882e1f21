#pragma once

#include <string>
#include <vector>

// Runs a test program to its end with extra environment entries
// ("NAME=value"); its standard output and its errors are captured apart.
struct ChildRun {
    int status = 0;  // as waitpid gives it
    std::string output;
    std::string errors;
    // Through a pipe: whether the output's end was seen, as a reader such as
    // `| cat` needs it (nothing else still holds the pipe).
    bool outputEnded = true;
};
// How it ended and what it wrote, for failure messages.
std::string describe(const ChildRun& run);
ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment);
// The same with its standard output on a pipe read to its end. A program it
// left holding the pipe keeps the end from coming: that is given up a minute
// after the program itself ended (outputEnded false).
ChildRun runChildProgramIntoPipe(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraEnvironment);
