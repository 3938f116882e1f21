// Brisqo_Pro as it will run once its applications list exists: the list
// starts the first scan on the first turn of the event loop. The quit tests
// end it at chosen moments of that scan.
#include "catalogue/AppsListManager.h"
#include "pro/ProProgram.h"

#if defined(__SANITIZE_THREAD__)
// OpenSSL is not built with ThreadSanitizer: its own locks are invisible to it.
extern "C" const char* __tsan_default_suppressions() { return "race:libcrypto.so\nrace:libssl.so\n"; }
#endif

int main(int argc, char** argv) {
    return runBrisqoPro(argc, argv, [] { AppsListManager::GetInstance().rescan(); });
}
