#pragma once

#include <optional>
#include <string>
#include <vector>

// The facts of a corpus of real application layouts (tests/accuracy/
// corpus-facts.json): which applications there are, which are installed, and
// which paths each one leaves on a Mac.
struct CorpusApplication {
    std::string key;      // unique name of the application in the facts
    std::string name;     // its name, the bundle's executable too
    std::string id;       // its bundle identifier ("" when unknown)
    std::string bundle;   // where its bundle is or was ("" when unknown)
    std::string version;
    bool installed = false;
};

struct CorpusPath {
    std::string path;                  // logical path
    std::optional<std::string> owner;  // key of its application; none where two claim it
    bool folder = false;
    bool listed = false;               // scored: false for a path inside another of its owner
    std::string program;               // for a launchd job: the program it runs
};

struct CorpusFacts {
    std::string user;
    int seed = 0;
    std::vector<CorpusApplication> applications;
    std::vector<CorpusPath> paths;

    const CorpusApplication* application(const std::string& key) const;
};

std::optional<CorpusFacts> readCorpusFacts(const std::string& file, std::string* error);

// Lays out the Mac of the facts under the physical folder root (missing or
// empty): the user, the system version, the standard folders, a bundle for
// each installed application and a small file or a folder with content for
// every path, everything dated 2024-01-01.
bool layOutCorpus(const CorpusFacts& facts, const std::string& root, std::string* error);
