#pragma once

#include <memory>

#include "ui-kit/AttributedString.h"
#include "ui-kit/TagoraBridge.h"

// Shared, ready-made bridges for texts that recur, each built on first use
// (once, even when first asked for on two threads at the same time) and
// kept for the process.
class TagoraBridgePredefined {
public:
    // A fresh copy of the default paragraph style with tightening switched
    // off, for callers to change further.
    static ParagraphStyle defaultParagraph();

    static std::shared_ptr<TagoraBridge> bottomBarStatusLabel();
    static std::shared_ptr<TagoraBridge> grandAccessTagoraBridge();
    static std::shared_ptr<TagoraBridge> welcomeScreenLabelUnderTitleStyle();
    static std::shared_ptr<TagoraBridge> welcomeScreenClickConfirmStyle();
    static std::shared_ptr<TagoraBridge> supportedDocumentTypesNameStyle();

    static void setBottomBarStatusLabel(std::shared_ptr<TagoraBridge> bridge);
    static void setGrandAccessTagoraBridge(std::shared_ptr<TagoraBridge> bridge);
    static void setWelcomeScreenLabelUnderTitleStyle(std::shared_ptr<TagoraBridge> bridge);
    static void setWelcomeScreenClickConfirmStyle(std::shared_ptr<TagoraBridge> bridge);
    static void setSupportedDocumentTypesNameStyle(std::shared_ptr<TagoraBridge> bridge);
};
