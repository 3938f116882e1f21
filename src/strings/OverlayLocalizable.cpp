/*
 * Gives the tutorial slide the scan summary's title by asking ScanResultsLocalizable for it.
 */
#include "strings/OverlayLocalizable.h"

#include "strings/ScanResultsLocalizable.h"

std::string OverlayLocalizable::scanResultsTitle() { return ScanResultsLocalizable::title(); }
