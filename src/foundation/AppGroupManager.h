#pragma once

#include <string>
#include <string_view>

// The application group shared by the program and its helper: message files
// travel through its container.
class AppGroupManager {
public:
    static inline constexpr std::string_view kGroupIdentifier = "K7QX2M9RTA.quorvel.BrisqoPro";

    static AppGroupManager& GetInstance();
    // The group container's "Temp" folder; the process's temporary folder when
    // there is no container. Not created here.
    std::string getTemporaryDirectory() const;

private:
    AppGroupManager() = default;
};
