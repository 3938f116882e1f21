/*
 * Turns the application count and the termination flag into the two 0/1 numbers that the
 * close-alert entry formats.
 */
#include "strings/RemoveProcessAlertsLocalizable.h"

std::string RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(int64_t count,
                                                                                          bool suggestTermination) {
    return closeAlertBody(count != 1 ? 1 : 0, suggestTermination ? 1 : 0);
}
