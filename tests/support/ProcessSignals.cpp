/*
 * Reads a process's caught-signal mask from /proc to tell whether it has a SIGTERM handler.
 */
#include "support/ProcessSignals.h"

#include <signal.h>

#include <fstream>
#include <string>

bool catchesSigterm(long pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        // Bit n-1 stands for signal n, so SIGTERM (15) is bit 14.
        return (mask >> (SIGTERM - 1)) & 1;
    }
    return false;
}
