/*
 * Checks how isBundleSandboxed and bundleEntitlements read a bundle's entitlements. Each bundle is
 * built in a TempRoot with an Info.plist that names its executable. Entitlements files sit under
 * Contents/Resources or Contents/_CodeSignature, in XML or binary form. Only a readable file whose
 * app-sandbox key is true counts as sandboxed. A false key, no file, an unparsable file or a
 * bundle that does not exist all answer false.
 */
#include "platform/CodeSignature.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/PropertyList.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// The second key lets the end of the test check that bundleEntitlements returns the whole
// dictionary, not just the sandbox flag.
const PlistDict kSandboxed{{"com.apple.security.app-sandbox", true}, {"com.apple.security.network.client", true}};
const PlistDict kNotSandboxed{{"com.apple.security.app-sandbox", false}};

// Every bundle names its executable "Tool", so the files named Tool.entitlements are the ones
// matched to it.
void writeApp(const TempRoot& root, const std::string& path) {
    root.write(path + "/Contents/Info.plist", toXmlPropertyList(PlistDict{{"CFBundleExecutable", "Tool"}}));
}

TEST(CodeSignatureTest, SandboxFromTheEntitlements) {
    TempRoot root;
    writeApp(root, "/Applications/Resources.app");
    root.write("/Applications/Resources.app/Contents/Resources/Tool.entitlements", toXmlPropertyList(kSandboxed));
    writeApp(root, "/Applications/Signature.app");
    // This covers both the other folder and the binary format in one bundle.
    root.write("/Applications/Signature.app/Contents/_CodeSignature/Tool.entitlements", toBinaryPropertyList(kSandboxed));
    writeApp(root, "/Applications/Off.app");
    root.write("/Applications/Off.app/Contents/Resources/Tool.entitlements", toXmlPropertyList(kNotSandboxed));
    writeApp(root, "/Applications/Plain.app");
    writeApp(root, "/Applications/Broken.app");
    // A file that exists but does not parse must answer false rather than fail.
    root.write("/Applications/Broken.app/Contents/Resources/Tool.entitlements", "not a plist");
    // The executable's own file comes before others.
    writeApp(root, "/Applications/Two.app");
    root.write("/Applications/Two.app/Contents/Resources/Another.entitlements", toXmlPropertyList(kNotSandboxed));
    root.write("/Applications/Two.app/Contents/Resources/Tool.entitlements", toXmlPropertyList(kSandboxed));

    EXPECT_TRUE(isBundleSandboxed("/Applications/Resources.app"));
    EXPECT_TRUE(isBundleSandboxed("/Applications/Signature.app"));
    EXPECT_TRUE(isBundleSandboxed("/Applications/Two.app"));
    EXPECT_FALSE(isBundleSandboxed("/Applications/Off.app"));
    EXPECT_FALSE(isBundleSandboxed("/Applications/Plain.app"));
    EXPECT_FALSE(isBundleSandboxed("/Applications/Broken.app"));
    EXPECT_FALSE(isBundleSandboxed("/Applications/Missing.app"));
    // A bundle with an Info.plist but no entitlements file yields no dictionary at all.
    EXPECT_FALSE(bundleEntitlements("/Applications/Plain.app").has_value());
    auto entitlements = bundleEntitlements("/Applications/Resources.app");
    ASSERT_TRUE(entitlements);
    EXPECT_EQ(plistBool(*entitlements, "com.apple.security.network.client"), true);
}

}  // namespace
