/*
 * Parses lightly tagged text into plain text plus tag runs, then sweeps the run edges to cut the
 * text into stretches. Each stretch gets the whole-text attributes overlaid with those of every
 * styled run over it. Setters create a tag's style on first use through change, and convertString
 * only reads m_styles.
 */
#include "ui-kit/TagoraBridge.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

struct TaggedRun {
    QString name;
    qsizetype start = 0;
    qsizetype end = -1;  // -1 while open
};

struct Parsed {
    QString text;
    std::vector<TaggedRun> runs;  // in start-tag order
};

// A tag name must begin with a letter, underscore or colon; otherwise the "<" is kept as text, so
// "a < b" survives unchanged.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

bool endsName(QChar c) {
    return c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('>') || c == QLatin1Char('<');
}

// One pass over the text; every character is looked at a bounded number of
// times, so the time is linear in the length.
Parsed parse(const QString& in) {
    Parsed out;
    out.text.reserve(in.size());
    // For each tag name, the indices in out.runs of its still-open runs, innermost last, so an end
    // tag closes the most recent start tag of the same name.
    std::unordered_map<QString, std::vector<size_t>> open;
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = in[i];
        if (c == QLatin1Char('<')) {
            qsizetype j = i + 1;
            const bool closing = j < n && in[j] == QLatin1Char('/');
            if (closing) ++j;
            const qsizetype nameStart = j;
            if (j < n && isNameStart(in[j])) {
                while (j < n && !endsName(in[j])) ++j;
            }
            qsizetype gt = j;
            while (gt < n && in[gt] != QLatin1Char('>') && in[gt] != QLatin1Char('<')) ++gt;
            if (j == nameStart || gt >= n || in[gt] != QLatin1Char('>')) {
                out.text.append(c);  // no tag: the "<" stays as typed
                ++i;
                continue;
            }
            const QString name = in.mid(nameStart, j - nameStart);
            // A "/" just before ">" marks "<x/>", which opens no run; gt - 1 is at least nameStart
            // because a name was read.
            const bool selfClosing = in[gt - 1] == QLatin1Char('/');
            if (closing) {
                auto it = open.find(name);
                if (it != open.end() && !it->second.empty()) {
                    out.runs[it->second.back()].end = out.text.size();
                    it->second.pop_back();
                }
            } else if (name == QLatin1String("br")) {
                out.text.append(QLatin1Char('\n'));
            } else if (!selfClosing) {
                open[name].push_back(out.runs.size());
                // The start is the output length so far, so positions index the parsed text:
                // "x<b>y</b>" gives a b run from 1 to 2.
                out.runs.push_back({name, out.text.size(), -1});
            }
            i = gt + 1;
            continue;
        }
        if (c == QLatin1Char('&')) {
            static const std::pair<QLatin1String, QChar> entities[] = {
                {QLatin1String("&quot;"), QLatin1Char('"')}, {QLatin1String("&amp;"), QLatin1Char('&')},
                {QLatin1String("&apos;"), QLatin1Char('\'')}, {QLatin1String("&lt;"), QLatin1Char('<')},
                {QLatin1String("&gt;"), QLatin1Char('>')},
            };
            bool matched = false;
            for (const auto& [entity, character] : entities) {
                // Entities match case-sensitively at i; mid clips at the end, so a truncated "&am"
                // matches nothing and its "&" is kept.
                if (QStringView(in).mid(i, entity.size()) == entity) {
                    out.text.append(character);
                    i += entity.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out.text.append(c);
        ++i;
    }
    return out;
}

}  // namespace

template <class Set>
void TagoraBridge::change(std::string_view tag, Set set) {
    // The default tag updates the whole-text style and then also an entry under the empty name in
    // m_styles.
    if (tag == DefaultTag()) set(m_defaultStyle.attributes);
    auto it = m_styles.find(tag);
    if (it == m_styles.end()) it = m_styles.emplace(std::string(tag), Style{std::string(tag), {}}).first;
    set(it->second.attributes);
}

void TagoraBridge::setFontForTag(const QFont& font, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.font = font; });
}
void TagoraBridge::setForegroundColorForTag(const Color& color, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.foregroundColor = color; });
}
void TagoraBridge::setBackgroundColorForTag(const Color& color, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.backgroundColor = color; });
}
void TagoraBridge::setParagraphStyleForTag(const ParagraphStyle& style, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.paragraphStyle = style; });
}
void TagoraBridge::setDefaultParagraphStyleWithAlignmentForTag(uint64_t alignment, std::string_view tag) {
    ParagraphStyle style = ParagraphStyle::defaultParagraphStyle();
    // Values 0 to 4 are cast straight to TextAlignment, and any larger value becomes natural, so 7
    // gives natural.
    style.alignment = alignment <= 4 ? TextAlignment(int(alignment)) : TextAlignment::natural;
    setParagraphStyleForTag(style, tag);
}
void TagoraBridge::setLinkForTag(const std::string& url, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.link = url; });
}
void TagoraBridge::setCursorForTag(Qt::CursorShape cursor, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.cursor = cursor; });
}
void TagoraBridge::setBaselineOffsetForTag(float offset, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.baselineOffset = offset; });
}
void TagoraBridge::setUnderlineStyleForTag(int64_t style, std::string_view tag) {
    change(tag, [&](TextAttributes& a) { a.underlineStyle = style; });
}

AttributedString TagoraBridge::convertString(std::string_view taggedText) const {
    // The input is read as UTF-8, so run positions count QString code units, not bytes.
    Parsed parsed = parse(QString::fromUtf8(taggedText.data(), qsizetype(taggedText.size())));
    const qsizetype length = parsed.text.size();

    // The closed runs of styled tags, swept over the text: each stretch
    // between two run edges takes the whole-text attributes with the
    // attributes of every run over it laid on in start-tag order.
    struct Edge {
        qsizetype position;
        size_t order;
        bool opens;
    };
    std::vector<Edge> edges;
    std::vector<const TextAttributes*> styleOf(parsed.runs.size(), nullptr);
    for (size_t k = 0; k < parsed.runs.size(); ++k) {
        const TaggedRun& run = parsed.runs[k];
        // Runs never closed (end -1) or empty are skipped, as are runs whose tag has no style.
        if (run.end <= run.start) continue;
        auto it = m_styles.find(run.name.toStdString());
        if (it == m_styles.end()) continue;
        styleOf[k] = &it->second.attributes;
        edges.push_back({run.start, k, true});
        edges.push_back({run.end, k, false});
    }
    // Sorting by position alone is enough: all edges at one position are applied before the next
    // stretch, and a kept run never opens and closes at the same position.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.position < b.position; });

    std::vector<AttributedString::Run> runs;
    // A set visits run indices in ascending order, which is start-tag order, so later tags overlay
    // earlier ones.
    std::set<size_t> active;
    qsizetype at = 0;
    size_t e = 0;
    while (at < length) {
        while (e < edges.size() && edges[e].position == at) {
            if (edges[e].opens)
                active.insert(edges[e].order);
            else
                active.erase(edges[e].order);
            ++e;
        }
        // A stretch ends at the next edge: with "x<b>y</b>z" and b styled, the stretches are [0,1)
        // default, [1,2) with b, and [2,3) default.
        const qsizetype next = e < edges.size() ? std::min(edges[e].position, length) : length;
        TextAttributes attributes = m_defaultStyle.attributes;
        for (size_t order : active) attributes.overlay(*styleOf[order]);
        runs.push_back({at, next - at, std::move(attributes)});
        at = next;
    }
    return AttributedString::withRuns(std::move(parsed.text), std::move(runs));
}

// ">" is left alone because, once every "<" is escaped, no tag can begin and a lone ">" passes
// through the parser as text.
std::string TagoraBridge::prepareString(std::string_view plainText) {
    std::string escaped;
    escaped.reserve(plainText.size());
    for (char c : plainText) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else
            escaped += c;
    }
    return escaped;
}
