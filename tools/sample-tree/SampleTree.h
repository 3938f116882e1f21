#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A deterministic sample Mac laid out in an ordinary folder, to be used as
// BRISQO_ROOT by tests, benchmarks and manual runs: a user, installed
// applications of several kinds with the service files they leave in the
// Library folders, the remains of two removed applications and a few Apple
// files. The same options always give a byte-identical tree (contents, modes,
// link targets and modification dates).

struct SampleTreeOptions {
    std::string userName = "appleseed";
};

// Lays the sample Mac out under physicalFolder (created when missing; what is
// already there is left alone unless the sample overwrites it). The user's
// passwd entry carries the current real uid and gid so that the platform
// layer finds it. Answers false with a message on the first failure.
bool generateSampleMac(const std::string& physicalFolder, const SampleTreeOptions& options = {},
                       std::string* error = nullptr);

// What the sample holds. Paths are logical (absolute, the user's home spelled
// out as /Users/<userName>).
struct SampleApp {
    std::string path;              // the bundle, e.g. "/Applications/Editor.app"
    std::string bundleIdentifier;  // empty for the bundle without one
    std::string name;              // the bundle's file name without ".app"
    // Top-level service files and folders the application left outside its
    // bundle (preferences, caches, containers, launch agents, aliases ...).
    // A folder shared by several applications is listed under each of them.
    std::vector<std::string> serviceFiles;
};

struct SampleRemains {
    std::string identifier;          // the bundle identifier of the removed application
    std::vector<std::string> paths;  // what it left behind
};

// A web browser's extension the sample holds, as the browsers' scanners
// should list it.
struct SampleBrowserExtension {
    std::string browser;     // "Chrome", "Opera", "Firefox" or "Safari"
    std::string identifier;  // the browser's identifier of the extension
    std::string name;
    std::string profile;     // Chrome's profile name; empty for the others
    // The extension's files, first the one it is shown by.
    std::vector<std::string> files;
};

std::vector<SampleApp> sampleApplications(const SampleTreeOptions& options = {});
std::vector<SampleRemains> sampleRemains(const SampleTreeOptions& options = {});
std::vector<SampleBrowserExtension> sampleBrowserExtensions(const SampleTreeOptions& options = {});

// A large sample Mac for benchmarks: `applications` bundles (about 14 files
// each) in /Applications, in suite folders one level down and in
// ~/Applications, with about 190 small service files each spread over the
// user's Library (preferences, caches in nested folders, application
// support, containers, saved state, logs, web data), plus the remains of one
// removed application for every 20 installed ones, a Dock list and a few
// login items. 500 applications give about 100,000 files in the Library.
// Deterministic (names, contents, modes and dates); written with plain
// writes so that it is quick to lay out.
struct LargeTreeSummary {
    int applications = 0;
    int remains = 0;
    uint64_t bundleFiles = 0;   // files inside the application bundles
    uint64_t libraryFiles = 0;  // service files in the Library folders
    uint64_t folders = 0;       // folders created
};

bool generateLargeMac(const std::string& physicalFolder, int applications = 500,
                      const SampleTreeOptions& options = {}, std::string* error = nullptr,
                      LargeTreeSummary* summary = nullptr);

// The bundle path and identifier of application `index` of the large sample
// (logical, the home spelled out).
SampleApp largeSampleApplication(int index, const SampleTreeOptions& options = {});
