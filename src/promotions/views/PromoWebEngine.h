#pragma once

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
