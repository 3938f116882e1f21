#pragma once

// Header only: packing needs the knowledge-base packer, which only the tests
// that include this link.

#include <string>

#include "DataCompressor.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/ProgramImages.h"
#include "support/TempRoot.h"

// The knowledge base text packed as the program carries it, stored as the
// embedded copy in the program's bundle inside the root, with the last
// update check made now so that making the knowledge base starts none.
// False when the text cannot be packed.
inline bool embedKnowledgeBase(const TempRoot& root, const std::string& xml) {
    auto packed = DataCompressor::compressData(xml);
    if (!packed) return false;
    root.write(std::string(kProgramBundlePath) + "/Contents/Resources/auth.cer", *packed);
    // The setting counts seconds from 2001-01-01.
    platform::UserDefaults::standard().setObject(kAuthLastUpdateKey,
                                                 platform::toUnixSeconds(platform::clock().now()) - 978307200);
    return true;
}
