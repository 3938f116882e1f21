/*
 * Sets the Qt application name and version independently from the main bundle's Info.plist; a key
 * that plistString does not return leaves that Qt value unchanged.
 */
#include "common/MainBundleIdentity.h"

#include <QCoreApplication>
#include <QString>

#include "platform/Bundle.h"

void adoptMainBundleIdentity() {
    const auto bundle = platform::Bundle::mainBundle();
    const auto& info = bundle->infoDictionary();
    if (auto name = platform::plistString(info, "CFBundleName"))
        QCoreApplication::setApplicationName(QString::fromStdString(*name));
    if (auto version = platform::plistString(info, "CFBundleShortVersionString"))
        QCoreApplication::setApplicationVersion(QString::fromStdString(*version));
}
