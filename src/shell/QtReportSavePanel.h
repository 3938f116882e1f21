#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "leftovers/SeparationReport.h"

class QWidget;

// The save panel of the separation report: a file dialog opened with open()
// in the user's home folder of the virtual Mac, and the saved report opened
// with its default program. A file chosen outside the virtual Mac is refused
// on the panel, which stays open (the program writes only inside it).
class QtReportSavePanel final : public ReportSavePanel {
public:
    void chooseReportPath(std::string_view suggestedName, std::string_view fileType,
                          std::function<void(std::optional<std::string>)> completion) override;
    void openWithDefaultApplication(const std::string& path) override;
};
