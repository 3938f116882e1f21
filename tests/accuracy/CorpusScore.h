#pragma once

#include <map>
#include <string>
#include <vector>

#include "accuracy/CorpusLayout.h"

// How well a scan of a laid-out corpus gives each application its files.
// Paths compare without case, as on a Mac. A file listed for an installed
// application (not marked shared) is right when it is, holds only, or lies
// inside paths of that application; dangerous when it touches a path of
// another application or of the remains of a removed one; ignored when it
// touches only paths that two applications claim; wrong otherwise.
struct CorpusScore {
    struct Taken {
        std::string path;
        std::string listedFor;  // bundle of the entry that lists it
        std::string owner;      // key of the application it belongs to
        bool ofInstalled = false;
    };

    int right = 0, dangerous = 0, wrong = 0, ignored = 0;
    int trueFiles = 0, found = 0;           // files of installed applications
    int remainsFiles = 0, remainsFound = 0;  // files of removed ones, found as leftovers
    std::vector<Taken> taken;                // the dangerous files
    std::vector<std::string> leftoversOfInstalled;
    std::map<std::string, std::vector<std::string>> missesByFolder;
    // Files whose "shared" mark disagrees with the number of application
    // entries (groups aside) that list them.
    std::vector<std::string> sharedMarkMismatches;

    double precision() const;
    double recall() const;
    double remainsRecall() const;
    int takenFromInstalled() const;
};

// Scores the JSON lines that brisqo-scan printed.
CorpusScore scoreCorpusScan(const CorpusFacts& facts, const std::vector<std::string>& scanLines);
