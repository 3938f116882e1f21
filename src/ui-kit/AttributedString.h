#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui-kit/Color.h"

// The system's text alignments and line-break modes, by their stored values.
enum class TextAlignment : int { left = 0, right = 1, center = 2, justified = 3, natural = 4 };
enum class LineBreakMode : int {
    byWordWrapping = 0,
    byCharWrapping = 1,
    byClipping = 2,
    byTruncatingHead = 3,
    byTruncatingTail = 4,
    byTruncatingMiddle = 5,
};

// How a paragraph is set. Indents are in points from the leading edge; a
// tail indent of zero or less is measured from the trailing edge.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    double tailIndent = 0;
    // Extra points between two lines of the text.
    double lineSpacing = 0;
    bool allowsDefaultTighteningForTruncation = false;

    // The system's default paragraph style: the values above.
    static ParagraphStyle defaultParagraphStyle() { return {}; }
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// Underline values as the system stores them.
inline constexpr int64_t kUnderlineStyleNone = 0;
inline constexpr int64_t kUnderlineStyleSingle = 1;

// The attributes of a stretch of text; an absent one is not set.
struct TextAttributes {
    std::optional<QFont> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<std::string> link;
    std::optional<Qt::CursorShape> cursor;
    std::optional<float> baselineOffset;
    std::optional<int64_t> underlineStyle;

    // Every attribute that `over` sets replaces this one's.
    void overlay(const TextAttributes& over);
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// A text with runs of attributes. The runs cover the text without gaps, in
// order; positions are UTF-16 units, as in QString.
class AttributedString {
public:
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(QString text, const TextAttributes& attributes = {});
    static AttributedString fromUtf8(std::string_view text, const TextAttributes& attributes = {});
    // A text with runs already cut: they must cover it in order; equal
    // neighbours are merged.
    static AttributedString withRuns(QString text, std::vector<Run> runs);

    const QString& string() const { return m_text; }
    std::string utf8() const { return m_text.toStdString(); }
    const std::vector<Run>& runs() const { return m_runs; }
    // Attributes of the character at `index`; none outside the text.
    TextAttributes attributesAt(qsizetype index) const;

    // Lays `attributes` over the range (clamped to the text).
    void addAttributes(qsizetype start, qsizetype length, const TextAttributes& attributes);

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    void splitAt(qsizetype position);
    void mergeNeighbours();

    QString m_text;
    std::vector<Run> m_runs;
};
