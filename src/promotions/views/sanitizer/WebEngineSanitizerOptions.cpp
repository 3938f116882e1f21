// The web engine (Chromium inside libQt6WebEngineCore, built without
// AddressSanitizer) frees some of its own objects through a base type of a
// different size when a page is destroyed. AddressSanitizer's sized-delete
// check cannot be limited to one library, so it is off in the processes that
// load the web engine (every program and test linked with these views gets
// this file, see ../../CMakeLists.txt); everything else AddressSanitizer
// checks stays on, and the check stays on in every other process.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif
