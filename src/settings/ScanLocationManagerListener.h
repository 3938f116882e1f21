#pragma once

#include <string>
#include <vector>

// Told the folders of running applications that no scan location covers
// (ScanLocationManager::requestRescan). The manager is the one shared
// manager, so it is not passed along.
class ScanLocationManagerListener {
public:
    virtual ~ScanLocationManagerListener() = default;
    virtual void locationManagerFoundLocations(const std::vector<std::string>& locations) = 0;
};
