#include "foundation/Consts.h"

Consts& Consts::GetInstance() {
    static Consts instance;
    return instance;
}

std::string Consts::getMainAppName() const { return "Brisqo"; }

std::string Consts::getCustomNotificationHelpURL() const { return makerURLWithPath("/help/brisqo/check-removed-apps"); }

std::string makerURLWithPath(std::string_view path) { return std::string(kMakerWebSiteURL) + std::string(path); }
