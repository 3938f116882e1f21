/*
 * Tests a converter from a small tag markup to attributed strings, and the document built from the
 * result. windowBridge sets the whole-text colour, alignment and font, plus a font for tag "b".
 * wholeText and bold build the attributes that runs are expected to carry, and expectSpans
 * compares a result run by run, by text slice and by attributes. Further tests cover how setters
 * merge, how prepareString escapes, the shared predefined bridges, and conversion to a
 * QTextDocument.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

#include "QtTestApp.h"
#include "ui-kit/AttributedTextLayout.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/TagoraBridge.h"
#include "ui-kit/TagoraBridgePredefined.h"

namespace {

// The families need not be installed: the checks compare the requested QFont values and family
// names.
const QFont kBold("Bold Face", 13);
const QFont kBase("Base Face", 12);
const Color kGrey = Color::fromRgb255(76, 78, 84);
const Color kBlue = Color::fromRgb255(42, 89, 139);

// A bridge as windows set one up: whole-text colour and paragraph, "b" font.
TagoraBridge windowBridge() {
    TagoraBridge bridge;
    bridge.setForegroundColorForTag(kGrey, TagoraBridge::DefaultTag());
    // Alignment code 2 here is what wholeText expects as TextAlignment::center, and it ends up as
    // Qt::AlignHCenter in the document test.
    bridge.setDefaultParagraphStyleWithAlignmentForTag(2, TagoraBridge::DefaultTag());
    bridge.setFontForTag(kBase, TagoraBridge::DefaultTag());
    bridge.setFontForTag(kBold, "b");
    return bridge;
}

TextAttributes wholeText() {
    TextAttributes a;
    a.font = kBase;
    a.foregroundColor = kGrey;
    ParagraphStyle p;
    p.alignment = TextAlignment::center;
    a.paragraphStyle = p;
    return a;
}

TextAttributes bold() {
    // A tagged run keeps the whole-text colour and paragraph and replaces only the font.
    TextAttributes a = wholeText();
    a.font = kBold;
    return a;
}

struct Span {
    const char* text;
    TextAttributes attributes;
};

void expectSpans(const AttributedString& s, const std::vector<Span>& spans, const std::string& label) {
    // Asserting the run count first keeps the loop from indexing past the runs when the counts
    // differ.
    ASSERT_EQ(s.runs().size(), spans.size()) << label;
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto& run = s.runs()[i];
        // start and length index the QString, and the slice is compared as UTF-8.
        EXPECT_EQ(s.string().mid(run.start, run.length).toStdString(), spans[i].text) << label << " run " << i;
        EXPECT_TRUE(run.attributes == spans[i].attributes) << label << " run " << i;
    }
}

}  // namespace

TEST(TagoraBridge, ConvertsTaggedText) {
    qtTestApp();
    const TagoraBridge bridge = windowBridge();
    struct Case {
        const char* tagged;
        std::vector<Span> spans;
    };
    // Both <br> and <br/> become a newline, the five named entities decode, and unknown or bare
    // entities stay as written. Tag names match case-sensitively, and unstyled, unclosed or stray
    // tags disappear without styling anything. In "<b>a<i>b</b>c</i>" the </b> ends the bold, so
    // "c" is plain. Nested <b> stays bold until the outer close. Empty input gives no runs.
    const Case cases[] = {
        {"plain words", {{"plain words", wholeText()}}},
        {"Remove <b>Safari</b> now", {{"Remove ", wholeText()}, {"Safari", bold()}, {" now", wholeText()}}},
        {"one<br>two", {{"one\ntwo", wholeText()}}},
        {"one<br/>two", {{"one\ntwo", wholeText()}}},
        {"&quot;&amp;&apos;&lt;&gt;", {{"\"&'<>", wholeText()}}},
        // Names match exactly; an unstyled tag vanishes and keeps the base.
        {"<B>x</B> <i>y</i>", {{"x y", wholeText()}}},
        // Malformed text: stays readable, styles nothing it cannot pair.
        {"a <b>open", {{"a open", wholeText()}}},
        {"stray</b> end", {{"stray end", wholeText()}}},
        {"&nbsp;&unknown &", {{"&nbsp;&unknown &", wholeText()}}},
        {"1 < 2 and 3 <> 4", {{"1 < 2 and 3 <> 4", wholeText()}}},
        {"x <b", {{"x <b", wholeText()}}},
        {"<b>a<i>b</b>c</i>", {{"ab", bold()}, {"c", wholeText()}}},
        {"<b>a<b>b</b>c</b>", {{"abc", bold()}}},
        {"", {}},
    };
    // The tagged input serves as the label, so a failing case is named by its input.
    for (const Case& c : cases) expectSpans(bridge.convertString(c.tagged), c.spans, c.tagged);
}

TEST(TagoraBridge, RunAttributesLieOverTheWholeTextOnesInStartOrder) {
    TagoraBridge bridge = windowBridge();
    bridge.setForegroundColorForTag(kBlue, "a");
    // Colour and link on "a" are added on top of the attributes already in force. Nested inside
    // <b>, "y" gets the bold font plus blue and the link, while "z" gets only blue and the link
    // over the whole-text attributes.
    bridge.setLinkForTag("https://example.com/help", "a");
    TextAttributes link = bold();
    link.foregroundColor = kBlue;
    link.link = "https://example.com/help";
    TextAttributes linkOnly = wholeText();
    linkOnly.foregroundColor = kBlue;
    linkOnly.link = "https://example.com/help";
    expectSpans(bridge.convertString("<b>x<a>y</a></b><a>z</a>"), {{"x", bold()}, {"y", link}, {"z", linkOnly}}, "nested");
}

TEST(TagoraBridge, SettersKeepTheLastValueOfAKindAndAddOtherKinds) {
    TagoraBridge bridge;
    bridge.setFontForTag(kBase, "b");
    // Setting the same kind twice keeps the later font, and other kinds build up on the same
    // entry.
    bridge.setFontForTag(kBold, "b");
    bridge.setForegroundColorForTag(kBlue, "b");
    bridge.setCursorForTag(Qt::ArrowCursor, "b");
    const TextAttributes& b = bridge.styles().at("b").attributes;
    EXPECT_EQ(b.font, kBold);
    EXPECT_EQ(b.foregroundColor, kBlue);
    EXPECT_EQ(b.cursor, Qt::ArrowCursor);
    EXPECT_EQ(bridge.styles().at("b").name, "b");
    // Setting styles on "b" leaves the whole-text style without a font.
    EXPECT_FALSE(bridge.defaultStyle().attributes.font);

    // The whole-text tag sets both the whole-text style and its map entry.
    bridge.setBaselineOffsetForTag(2, TagoraBridge::DefaultTag());
    bridge.setUnderlineStyleForTag(1, TagoraBridge::DefaultTag());
    EXPECT_EQ(bridge.defaultStyle().attributes.baselineOffset, 2.0f);
    EXPECT_EQ(bridge.styles().at("").attributes.underlineStyle, 1);
}

TEST(TagoraBridge, PrepareStringEscapesAmpersandThenLessThan) {
    struct Case {
        const char* plain;
        const char* prepared;
    };
    // "&" is escaped before "<", so "&lt;" becomes "&amp;lt;" rather than being decoded back. ">"
    // and quotes are left as they are.
    const Case cases[] = {
        {"", ""},
        {"Large & Old <tmp> \"x\"", "Large &amp; Old &lt;tmp> \"x\""},
        {"&lt;", "&amp;lt;"},
        {"<b>x</b>", "&lt;b>x&lt;/b>"},
    };
    // A bridge with no styles is enough for the round trip, which must give back the plain text
    // unchanged.
    const TagoraBridge bridge;
    for (const Case& c : cases) {
        EXPECT_EQ(TagoraBridge::prepareString(c.plain), c.prepared);
        EXPECT_EQ(bridge.convertString(TagoraBridge::prepareString(c.plain)).utf8(), c.plain);
    }
}

TEST(TagoraBridge, LongMalformedTextConverts) {
    std::string text;
    // 20000 pieces cycle through three malformed fragments: an unclosed tag, a stray close with a
    // cut entity and a lone "<", and a stray close. The only check is that a non-empty string
    // comes back.
    for (int i = 0; i < 20000; ++i) text += (i % 3 == 0) ? "<b>x" : (i % 3 == 1 ? "</i>&am<" : "y</b>");
    const AttributedString s = windowBridge().convertString(text);
    EXPECT_FALSE(s.string().isEmpty());
}

TEST(TagoraBridgePredefined, SharedBridgesAreBuiltOnce) {
    qtTestApp();
    auto first = TagoraBridgePredefined::bottomBarStatusLabel();
    // The same pointer on both calls shows the bridge is built once and then shared.
    EXPECT_EQ(first, TagoraBridgePredefined::bottomBarStatusLabel());
    ASSERT_TRUE(first);
    const TextAttributes& whole = first->defaultStyle().attributes;
    EXPECT_EQ(whole.foregroundColor, commonTextColor());
    EXPECT_EQ(whole.paragraphStyle->alignment, TextAlignment::right);
    EXPECT_EQ(whole.paragraphStyle->lineBreakMode, LineBreakMode::byTruncatingTail);
    EXPECT_EQ(whole.font, helveticaNeueLightOfSize(18));
    EXPECT_EQ(first->styles().at("b").attributes.foregroundColor, hexColor("#2A598B"));
    EXPECT_EQ(first->styles().at("b").attributes.font, helveticaNeueMediumOfSize(18));

    auto confirm = TagoraBridgePredefined::welcomeScreenClickConfirmStyle();
    EXPECT_FALSE(confirm->defaultStyle().attributes.foregroundColor);
    EXPECT_EQ(confirm->defaultStyle().attributes.paragraphStyle->lineBreakMode, LineBreakMode::byWordWrapping);
    EXPECT_EQ(TagoraBridgePredefined::supportedDocumentTypesNameStyle()->defaultStyle().attributes.paragraphStyle->alignment,
              TextAlignment::left);

    auto replacement = std::make_shared<TagoraBridge>();
    // The replacement set here stays in place for the rest of the process.
    TagoraBridgePredefined::setGrandAccessTagoraBridge(replacement);
    EXPECT_EQ(TagoraBridgePredefined::grandAccessTagoraBridge(), replacement);
}

TEST(AttributedText, DocumentCarriesTheRunsAsPlainText) {
    qtTestApp();
    TagoraBridge bridge = windowBridge();
    bridge.setLinkForTag("https://example.com", "a");
    // Entities decode before layout, so "<i>" shows as text in bold; <br> splits the text into two
    // blocks.
    const AttributedString s = bridge.convertString("<b>&lt;i&gt;</b> and <a>help</a><br>next");
    std::unique_ptr<QTextDocument> doc(textDocumentFromAttributedString(s));
    EXPECT_EQ(doc->toPlainText(), "<i> and help\nnext");
    EXPECT_EQ(doc->blockCount(), 2);
    EXPECT_EQ(doc->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
    bool sawLink = false, sawBold = false;
    for (auto it = doc->firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // Each fragment text appears once, so plain assignment records the only match.
        if (f.text() == "help") sawLink = f.charFormat().anchorHref() == "https://example.com";
        if (f.text() == "<i>") sawBold = f.charFormat().font().family() == kBold.family();
    }
    EXPECT_TRUE(sawLink);
    EXPECT_TRUE(sawBold);
}
