/*
 * Keeps attribute runs sorted by start and meeting end to start. An edit splits runs at the
 * range's two ends, overlays the new attributes on the runs inside, then merges equal neighbours.
 * Lookups binary-search the runs by their start.
 */
#include "ui-kit/AttributedString.h"

#include <algorithm>

void TextAttributes::overlay(const TextAttributes& over) {
    if (over.font) font = over.font;
    if (over.foregroundColor) foregroundColor = over.foregroundColor;
    if (over.backgroundColor) backgroundColor = over.backgroundColor;
    if (over.paragraphStyle) paragraphStyle = over.paragraphStyle;
    if (over.link) link = over.link;
    if (over.cursor) cursor = over.cursor;
    if (over.baselineOffset) baselineOffset = over.baselineOffset;
    if (over.underlineStyle) underlineStyle = over.underlineStyle;
}

AttributedString::AttributedString(QString text, const TextAttributes& attributes) : m_text(std::move(text)) {
    // An empty text gets no run, so attributesAt on it returns empty attributes.
    if (!m_text.isEmpty()) m_runs.push_back({0, m_text.size(), attributes});
}

AttributedString AttributedString::fromUtf8(std::string_view text, const TextAttributes& attributes) {
    return AttributedString(QString::fromUtf8(text.data(), qsizetype(text.size())), attributes);
}

AttributedString AttributedString::withRuns(QString text, std::vector<Run> runs) {
    AttributedString result;
    result.m_text = std::move(text);
    result.m_runs = std::move(runs);
    result.mergeNeighbours();
    return result;
}

TextAttributes AttributedString::attributesAt(qsizetype index) const {
    // upper_bound finds the first run starting after index, and the run before it holds index if
    // index is within its length. With runs [0,5) and [5,9), index 6 finds the end, steps back to
    // the run at 5, and 6 < 9 returns its attributes.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](qsizetype i, const Run& run) { return i < run.start; });
    if (it == m_runs.begin()) return {};
    --it;
    return index < it->start + it->length ? it->attributes : TextAttributes{};
}

void AttributedString::splitAt(qsizetype position) {
    for (size_t i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        // Only a run that strictly contains the position is cut. A position already on a run
        // boundary, or outside every run, leaves the runs unchanged.
        if (position > run.start && position < run.start + run.length) {
            Run tail{position, run.start + run.length - position, run.attributes};
            run.length = position - run.start;
            m_runs.insert(m_runs.begin() + qsizetype(i) + 1, std::move(tail));
            return;
        }
    }
}

void AttributedString::addAttributes(qsizetype start, qsizetype length, const TextAttributes& attributes) {
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    // A negative length counts as zero, and end is clamped to [start, size]. For example, start 3
    // with length 10 on a 5-unit text gives end 5.
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), start, m_text.size());
    if (start == end) return;
    splitAt(start);
    splitAt(end);
    for (Run& run : m_runs)
        if (run.start >= start && run.start + run.length <= end) run.attributes.overlay(attributes);
    mergeNeighbours();
}

void AttributedString::mergeNeighbours() {
    std::vector<Run> merged;
    for (Run& run : m_runs) {
        // Zero-length runs are dropped. Each run is compared with the last kept run, so a chain of
        // equal runs collapses into one.
        if (run.length <= 0) continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}
