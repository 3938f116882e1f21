/*
 * Defines the shared constants object as a function-local static, built once on first call, and
 * builds help addresses by plain concatenation.
 */
#include "shell/Consts.h"

Consts& Consts::GetInstance() {
    static Consts instance;
    return instance;
}

std::string Consts::getMainAppName() const { return ShellPromo::getAppShortName(); }

std::string Consts::getCustomNotificationHelpURL() const { return makerURLWithPath("/help/brisqo/check-removed-apps"); }

std::string makerURLWithPath(std::string_view path) { return std::string(kMakerWebSiteURL) + std::string(path); }
