#pragma once

#include <string>

#include <nlohmann/json.hpp>

// A record of the anonymous usage reports: its JSON object, and the key that
// tells apart the objects it was made from (two records with one key are one
// record to the collector).
class JSONCollectableData {
public:
    virtual ~JSONCollectableData() = default;
    virtual nlohmann::json toJSON() const = 0;
    virtual const std::string& sourceKey() const = 0;
};
