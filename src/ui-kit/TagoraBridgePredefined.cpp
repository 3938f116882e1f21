/*
 * Builds five shared text-style bridges and hands them out, one for each recurring text. Each is
 * described by a Recipe: alignment, line-break mode, a regular and a bold font maker, a point size
 * and optional colours. Each public getter goes through its own Shared holder, which turns the
 * recipe into a bridge through build() on the first get() and returns that same pointer
 * afterwards. A setter swaps in another bridge and marks the holder built, so a set() before any
 * get() means the recipe never runs. Every bridge starts from defaultParagraph().
 */
#include "ui-kit/TagoraBridgePredefined.h"

#include <functional>
#include <mutex>
#include <optional>

#include "foundation/MacOSVersion.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"

namespace {

// Both font makers take the point size in `size`. An empty colour means build() sets no foreground
// colour for that tag.
struct Recipe {
    TextAlignment alignment;
    LineBreakMode lineBreakMode;
    QFont (*font)(double);
    QFont (*boldFont)(double);
    double size;
    std::optional<Color> color;
    std::optional<Color> boldColor;
};

// Styles the default tag with the paragraph, colour and regular font, and the "b" tag with the
// bold font and bold colour. Both fonts get the same size: the bottom bar uses light 18 and medium
// 18.
std::shared_ptr<TagoraBridge> build(const Recipe& recipe) {
    ParagraphStyle paragraph = TagoraBridgePredefined::defaultParagraph();
    paragraph.alignment = recipe.alignment;
    paragraph.lineBreakMode = recipe.lineBreakMode;
    auto bridge = std::make_shared<TagoraBridge>();
    bridge->setParagraphStyleForTag(paragraph, TagoraBridge::DefaultTag());
    if (recipe.color) bridge->setForegroundColorForTag(*recipe.color, TagoraBridge::DefaultTag());
    bridge->setFontForTag(recipe.font(recipe.size), TagoraBridge::DefaultTag());
    bridge->setFontForTag(recipe.boldFont(recipe.size), "b");
    if (recipe.boldColor) bridge->setForegroundColorForTag(*recipe.boldColor, "b");
    return bridge;
}

// One shared bridge: built once on first access, replaceable by its setter.
class Shared {
public:
    explicit Shared(std::function<Recipe()> recipe) : m_recipe(std::move(recipe)) {}
    // The lock is held across build(), so two threads asking at once still run the recipe once.
    // The returned pointer keeps its bridge alive even if set() replaces it later.
    std::shared_ptr<TagoraBridge> get() {
        std::lock_guard lock(m_mutex);
        // The flag, not a null test, decides whether to build, so a bridge set to null stays null
        // and is not rebuilt.
        if (!m_built) {
            m_bridge = build(m_recipe());
            m_built = true;
        }
        return m_bridge;
    }
    void set(std::shared_ptr<TagoraBridge> bridge) {
        std::lock_guard lock(m_mutex);
        m_bridge = std::move(bridge);
        m_built = true;
    }

private:
    std::function<Recipe()> m_recipe;
    std::mutex m_mutex;
    bool m_built = false;
    std::shared_ptr<TagoraBridge> m_bridge;
};

Shared& bottomBar() {
    // The holder is allocated and never deleted, so it stays usable while other statics are being
    // torn down.
    static Shared* shared = new Shared([] {
        // Right-aligned and tail-truncated. Bold runs get a colour of their own, distinct from the
        // common text colour.
        return Recipe{TextAlignment::right, LineBreakMode::byTruncatingTail, helveticaNeueLightOfSize,
                      helveticaNeueMediumOfSize, 18, commonTextColor(), hexColor("#2A598B")};
    });
    return *shared;
}
// The home-folder access message and the line under the welcome title look alike.
Recipe welcomeMessage() {
    // No bold colour, so bold runs differ only by the semibold font.
    return Recipe{TextAlignment::center, LineBreakMode::byTruncatingTail, openSansWithSize, openSansSemiboldWithSize,
                  18, welcomeTextColor(), std::nullopt};
}
Shared& grandAccess() {
    // Shares the recipe with welcomeUnderTitle but has its own holder, so replacing one bridge
    // leaves the other untouched.
    static Shared* shared = new Shared(welcomeMessage);
    return *shared;
}
Shared& welcomeUnderTitle() {
    static Shared* shared = new Shared(welcomeMessage);
    return *shared;
}
Shared& welcomeClickConfirm() {
    // Wraps by word instead of truncating and sets no colour on either tag.
    static Shared* shared = new Shared([] {
        return Recipe{TextAlignment::center, LineBreakMode::byWordWrapping, openSansWithSize, openSansSemiboldWithSize,
                      14, std::nullopt, std::nullopt};
    });
    return *shared;
}
Shared& documentTypes() {
    static Shared* shared = new Shared([] {
        // Left-aligned at 13 points in the common text colour.
        return Recipe{TextAlignment::left, LineBreakMode::byTruncatingTail, openSansWithSize, openSansSemiboldWithSize,
                      13, commonTextColor(), std::nullopt};
    });
    return *shared;
}

}  // namespace

// Each call returns a new copy, so changing it does not affect bridges already built. Below macOS
// 10.11 the tightening setting keeps its default.
ParagraphStyle TagoraBridgePredefined::defaultParagraph() {
    ParagraphStyle style = ParagraphStyle::defaultParagraphStyle();
    if (MacOSVersion::GetInstance().is_10_11_orHigher()) style.allowsDefaultTighteningForTruncation = false;
    return style;
}

// Each getter builds its bridge on first call.
std::shared_ptr<TagoraBridge> TagoraBridgePredefined::bottomBarStatusLabel() { return bottomBar().get(); }
std::shared_ptr<TagoraBridge> TagoraBridgePredefined::grandAccessTagoraBridge() { return grandAccess().get(); }
std::shared_ptr<TagoraBridge> TagoraBridgePredefined::welcomeScreenLabelUnderTitleStyle() { return welcomeUnderTitle().get(); }
std::shared_ptr<TagoraBridge> TagoraBridgePredefined::welcomeScreenClickConfirmStyle() { return welcomeClickConfirm().get(); }
std::shared_ptr<TagoraBridge> TagoraBridgePredefined::supportedDocumentTypesNameStyle() { return documentTypes().get(); }

// Each setter takes effect on the next get(), whether or not the bridge was ever built.
void TagoraBridgePredefined::setBottomBarStatusLabel(std::shared_ptr<TagoraBridge> b) { bottomBar().set(std::move(b)); }
void TagoraBridgePredefined::setGrandAccessTagoraBridge(std::shared_ptr<TagoraBridge> b) { grandAccess().set(std::move(b)); }
void TagoraBridgePredefined::setWelcomeScreenLabelUnderTitleStyle(std::shared_ptr<TagoraBridge> b) { welcomeUnderTitle().set(std::move(b)); }
void TagoraBridgePredefined::setWelcomeScreenClickConfirmStyle(std::shared_ptr<TagoraBridge> b) { welcomeClickConfirm().set(std::move(b)); }
void TagoraBridgePredefined::setSupportedDocumentTypesNameStyle(std::shared_ptr<TagoraBridge> b) { documentTypes().set(std::move(b)); }
