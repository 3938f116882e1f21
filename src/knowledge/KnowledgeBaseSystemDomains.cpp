/*
 * Holds a fixed list of system bundle identifiers and hands each one to a caller's block as a
 * bundle domain identifier. CreateDomains builds the list once as a function-local static, which
 * C++ initialises exactly once even under concurrent first calls, and returns a reference to it.
 * EnumerateDomains walks that list in order and wraps each string anew on every call, so no
 * identifier object is shared between two enumerations.
 */
#include "knowledge/KnowledgeBaseSystemDomains.h"

#include "knowledge/DomainBundleIdentifier.h"

const std::vector<std::string>& KnowledgeBaseSystemDomains::CreateDomains() {
    static const std::vector<std::string> kDomains = {
        "com.apple.ActivityMonitor", "com.apple.AddressBook", "com.apple.airport.airportutility",
        "com.apple.appstore", "com.apple.audio.AudioMIDISetup", "com.apple.Automator",
        "com.apple.backup.launcher", "com.apple.BluetoothFileExchange", "com.apple.bootcampassistant",
        "com.apple.calculator", "com.apple.Chess", "com.apple.ColorSyncUtility",
        "com.apple.Console", "com.apple.dashboardlauncher", "com.apple.Dictionary",
        "com.apple.DigitalColorMeter", "com.apple.Disk-Utility", "com.apple.DiskUtility",
        "com.apple.exposelauncher", "com.apple.FaceTime", "com.apple.FontBook",
        "com.apple.gamecenter", "com.apple.Grab", "com.apple.grapher",
        "com.apple.iBooksX", "com.apple.iCal", "com.apple.iChat",
        "com.apple.Image_Capture", "com.apple.iTunes", "com.apple.keychainaccess",
        "com.apple.launchpad.launcher", "com.apple.mail", "com.apple.Maps",
        "com.apple.MigrateAssistant", "com.apple.Notes", "com.apple.PhotoBooth",
        "com.apple.Photos", "com.apple.Preview", "com.apple.QuickTimePlayerX",
        "com.apple.reminders", "com.apple.Safari", "com.apple.ScriptEditor2",
        "com.apple.siri.launcher", "com.apple.Siri", "com.apple.Stickies",
        "com.apple.systempreferences", "com.apple.SystemProfiler", "com.apple.Terminal",
        "com.apple.TextEdit", "com.apple.VoiceOverUtility", "com.apple.X11redirect",
        "com.apple", "net.java.openjdk", "org.cups",
    };
    return kDomains;
}

void KnowledgeBaseSystemDomains::EnumerateDomains(const std::function<void(const DomainIdentifierPtr&)>& block) {
    if (!block) return;
    // The empty-block check above matters because calling an empty std::function throws
    // std::bad_function_call.
    for (const auto& bundleId : CreateDomains()) block(DomainBundleIdentifier::initWithBundleId(bundleId));
}
