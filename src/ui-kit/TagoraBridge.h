#pragma once

#include <QFont>
#include <map>
#include <string>
#include <string_view>

#include "ui-kit/AttributedString.h"
#include "ui-kit/Color.h"

// Turns text with simple tags ("<b>", "<a>", "<link>", "<br>") into an
// attributed string: one style over the whole text and one style per tag
// name, the tag's attributes laid over the whole-text ones inside its run.
//
// The text is parsed in one pass: tag names match exactly, the five XML
// entities become their characters (any other "&" stays as typed) and
// "<br>" becomes a line feed. Malformed text renders consistently: an end
// tag without a start tag and a start tag never closed are dropped and
// style nothing, overlapping runs each style their own range (later start
// tags over earlier ones), and a "<" that begins no tag stays as typed.
class TagoraBridge {
public:
    struct Style {
        std::string name;
        TextAttributes attributes;
    };

    // The tag name that addresses the whole-text style.
    static std::string_view DefaultTag() { return ""; }

    TagoraBridge() = default;

    // Each sets one attribute of the style of `tag`; DefaultTag sets it
    // on the whole-text style as well.
    void setFontForTag(const QFont& font, std::string_view tag);
    void setForegroundColorForTag(const Color& color, std::string_view tag);
    void setBackgroundColorForTag(const Color& color, std::string_view tag);
    void setParagraphStyleForTag(const ParagraphStyle& style, std::string_view tag);
    // The default paragraph style with an alignment of the system's values
    // (0 left, 1 right, 2 centre, 3 justified, 4 natural; others natural).
    void setDefaultParagraphStyleWithAlignmentForTag(uint64_t alignment, std::string_view tag);
    void setLinkForTag(const std::string& url, std::string_view tag);
    void setCursorForTag(Qt::CursorShape cursor, std::string_view tag);
    void setBaselineOffsetForTag(float offset, std::string_view tag);
    void setUnderlineStyleForTag(int64_t style, std::string_view tag);

    AttributedString convertString(std::string_view taggedText) const;

    // Plain text made safe for insertion into tagged text: "&" becomes
    // "&amp;", then "<" becomes "&lt;"; nothing else changes.
    static std::string prepareString(std::string_view plainText);

    const Style& defaultStyle() const { return m_defaultStyle; }
    const std::map<std::string, Style, std::less<>>& styles() const { return m_styles; }

private:
    template <class Set>
    void change(std::string_view tag, Set set);

    Style m_defaultStyle;
    std::map<std::string, Style, std::less<>> m_styles;
};
