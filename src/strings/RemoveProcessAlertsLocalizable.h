#pragma once

#include <cstdint>
#include <string>

#include "strings/RemoveProcessAlertsLocalizableEntries.h"

// Texts of the alert that asks to close running applications before a removal.
class RemoveProcessAlertsLocalizable : public RemoveProcessAlertsLocalizableEntries {
public:
    // The body formats two numbers that only a translation places: 1 when
    // the count differs from 1 (else 0), and 1 when terminating is offered.
    static std::string closeAlertBodyForCountOfAppsSuggestTermination(int64_t count, bool suggestTermination);
};
