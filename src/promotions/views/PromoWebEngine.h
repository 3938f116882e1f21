#pragma once

#include <optional>
#include <string>

// The graphics side of the web engine, made with the first promotion page
// instead of at start-up.
//
// The web engine shares its textures with the views through one global
// OpenGL context. Left alone, the engine (as soon as its library is loaded)
// and the application object make that context while the application object
// is made, which loads the OpenGL driver (on a machine without a graphics
// card, a software renderer with its own compiler and a thread per core):
// tens of MiB resident for a program that may never show a page. The program
// defers it: nothing of it exists until a page is made.
class PromoWebEngine {
public:
    // First thing in a program, before any other thread runs (it may set
    // environment variables): switches the sandbox off where the engine would
    // refuse to start (see sandboxToSwitchOff). Where the engine will run without its sandbox
    // anyway, each page's process is started directly instead of through the
    // engine's zygote processes. Those outlive every page until the program
    // ends; the sandbox needs them, so with the sandbox on they stay.
    static void chooseProcessModel();
    // The engine's flags (its environment variable) that do so, given the
    // current ones and whether the sandbox was switched off by its own
    // variable; nothing when they stay as they are.
    static std::optional<std::string> flagsForProcessModel(const std::optional<std::string>& flags,
                                                           bool sandboxVariableSet);
    // Whether the sandbox is to be switched off by its variable before the
    // engine starts: as root the engine refuses to start with it on and ends
    // the program from inside its library. So, as root and with the sandbox
    // still on, the program runs its pages (its own embedded ones) without
    // it, as scripts/run does.
    static bool sandboxToSwitchOff(bool runningAsRoot, const std::optional<std::string>& flags, bool sandboxVariableSet);

    // Whether the pages may run their scripts: not as root, where the
    // engine runs the pages without its sandbox (which it refuses as root),
    // so that a script would run with root's rights. The pages then show
    // with scripts off; the embedded ones have none.
    static bool pageScriptsAllowed();
    // Tests: answer as if running as root (true) or not (false); nothing:
    // as the process runs.
    static void setRunningAsRootForTesting(std::optional<bool> asRoot);

    // Before the application object is made: it and the web engine find a
    // context already set and make none. The shared-contexts attribute is
    // set now, as it has to be before the application object exists.
    static void deferSharedGraphicsContext();
    // Right after the application object is made: the stand-in goes again.
    static void applicationCreated();
    // Before a page's profile is made: makes the shared context when it was
    // deferred and not made yet (nothing otherwise). Main thread only.
    static void prepareForPage();
};
