#include "shell/Consts.h"

#include <QUrl>

Consts& Consts::GetInstance() {
    static Consts instance;
    return instance;
}

std::string Consts::getMainAppName() const { return ShellPromo::getAppShortName(); }

std::string Consts::getCustomNotificationHelpURL() const { return makerURLWithPath("/help/brisqo/check-removed-apps"); }

std::string makerURLWithPath(std::string_view path) { return std::string(kMakerWebSiteURL) + std::string(path); }

std::optional<std::string> URLWithUTMmarksFromString(std::string_view url) {
    const std::string marked = std::string(url) + "?utm_source=Brisqo%20Pro&utm_medium=from%20app";
    const QUrl parsed(QString::fromStdString(marked), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty()) return std::nullopt;
    return marked;
}
