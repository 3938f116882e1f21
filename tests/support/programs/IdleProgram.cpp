// A small program that does nothing until a signal ends it: the executable
// of the test bundles whose processes the tests list and terminate.
#include <unistd.h>

int main() {
    for (;;) pause();
}
