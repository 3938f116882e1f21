#pragma once

// True once the process has a handler for SIGTERM (its SigCgt mask in /proc),
// so that a signal sent now reaches its handler and not the default action.
bool catchesSigterm(long pid);
