/*
 * Shows the title strip of the review dialog: the purpose text with bold parts, the selected size,
 * and a spinner while sizes are still being worked out. `refresh` turns the markup of the data
 * given to `setDisplayInfo` into a styled string through a tag bridge that has a regular font and
 * a bold one. It then hands that string to `PurposeTitleView` and fills the size label.
 * `PurposeTitleView` keeps the whole string and, on each paint, cuts it in the middle to its
 * current width. The cut comes from a binary search over how many middle characters to drop, each
 * try measured with every run's own font. Nothing shows until data has been set.
 */
#include "review/views/SelectedFilesDialogPurposeViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "foundation/StringUtils.h"
#include "ui-kit/AttributedTextLayout.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/SpinningProgressIndicator.h"
#include "ui-kit/TagoraBridge.h"

namespace {

constexpr double kTitleFontSize = 16;

// The text with the characters [cut, cut + count) replaced by an ellipsis
// in the style of the character before the cut.
AttributedString withMiddleCut(const AttributedString& text, qsizetype cut, qsizetype count) {
    const QString& all = text.string();
    std::vector<AttributedString::Run> runs;
    // Runs are laid end to end: each new run starts where the last one ended, so the run offsets
    // match the rebuilt string. Zero or negative lengths are dropped, which discards runs that
    // fall wholly outside a copied range.
    auto append = [&](qsizetype length, const TextAttributes& attributes) {
        if (length <= 0) return;
        const qsizetype start = runs.empty() ? 0 : runs.back().start + runs.back().length;
        runs.push_back({start, length, attributes});
    };
    auto copy = [&](qsizetype from, qsizetype to) {
        for (const auto& run : text.runs()) {
            // Clips each run to [from, to); a run lying outside that range gives e <= s and is
            // skipped by `append`.
            const qsizetype s = std::max(run.start, from), e = std::min(run.start + run.length, to);
            append(e - s, run.attributes);
        }
    };
    copy(0, cut);
    // When the cut is at 0 there is no character before it, so the ellipsis takes the style of the
    // first character kept after the removed span.
    append(1, text.attributesAt(cut > 0 ? cut - 1 : cut + count));
    copy(cut + count, all.size());
    // The new string is cut + 1 + (size − cut − count) characters long, which is exactly the total
    // length of the runs built above.
    return AttributedString::withRuns(all.left(cut) + QChar(0x2026) + all.mid(cut + count), std::move(runs));
}

// Never splits a surrogate pair.
qsizetype alignedCut(const QString& text, qsizetype position) {
    // A position on a low surrogate steps back one, so the whole pair stays on the right of the
    // cut.
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate() ? position - 1 : position;
}

}  // namespace

AttributedString elideAttributedStringInMiddle(const AttributedString& text, qreal width) {
    const qsizetype size = text.string().size();
    // An empty text, or one that already fits, comes back unchanged and unmeasured a second time.
    if (measureAttributedString(text).width() <= width || size == 0) return text;
    // The fewest characters removed from the middle that make it fit.
    auto cutOf = [&](qsizetype removed) {
        // Centres the removed span; the left side keeps the odd character. For size 10 and removed
        // 4, cut = 3 and [3, 7) goes, keeping 3 on each side. For removed 3, cut = 4, keeping 4 on
        // the left and 3 on the right.
        const qsizetype cut = alignedCut(text.string(), (size - removed + 1) / 2);
        qsizetype end = std::min(size, cut + removed);
        // If the span would end between the halves of a surrogate pair, one more character is
        // removed so the pair goes whole.
        if (end < size && text.string().at(end).isLowSurrogate()) ++end;
        return withMiddleCut(text, cut, end - cut);
    };
    // Searches for the smallest removed count in [1, size] whose result fits. It relies on the
    // width shrinking as more is removed. The upper bound, which leaves only the ellipsis, is
    // returned even if that does not fit.
    qsizetype low = 1, high = size;
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        // Each probe rebuilds and measures a whole styled string, so one elision costs about
        // log2(size) measurements.
        if (measureAttributedString(cutOf(mid)).width() <= width) high = mid;
        else low = mid + 1;
    }
    return cutOf(low);
}

void PurposeTitleView::setAttributedStringValue(const AttributedString& text) {
    m_text = text;
    // Only schedules a repaint; the elision is worked out again at paint time.
    update();
}

// Worked out fresh from the current width on each call and not cached, so a resize needs no extra
// step.
AttributedString PurposeTitleView::displayedText() const { return elideAttributedStringInMiddle(m_text, width()); }

void PurposeTitleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawAttributedStringCentred(painter, QRectF(rect()), displayedText());
}

SelectedFilesDialogPurposeViewController::SelectedFilesDialogPurposeViewController(QWidget* parent)
    : QWidget(parent),
      m_purposeTitle(new PurposeTitleView(this)),
      m_selectedSizeLabel(new QLabel(this)),
      m_progress(new SpinningProgressIndicator(this)) {
    setFixedHeight(kHeight);
    setObjectName(QStringLiteral("SelectedFilesDialogPurposeViewController"));
    m_purposeTitle->setObjectName(QStringLiteral("purposeTitle"));
    m_selectedSizeLabel->setObjectName(QStringLiteral("selectedSizeLabel"));
    m_progress->setObjectName(QStringLiteral("selectedSizeProgressCalculation"));
    // Plain text, so a size string is never read as rich text.
    m_selectedSizeLabel->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 1, 20, 0);
    layout->setSpacing(10);
    // Stretch 1 gives the title all the width the spinner and size label leave, and that width is
    // what the title elides to.
    layout->addWidget(m_purposeTitle, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_selectedSizeLabel);
    m_progress->setFixedSize(16, 16);
    QFont sizeFont = FontsFactory::fontWithNameSize(FontsFactory::FontName::system, 13);
    m_selectedSizeLabel->setFont(sizeFont);
    QPalette palette = m_selectedSizeLabel->palette();
    palette.setColor(QPalette::WindowText, selectedFilesCellTextColor().toQColor());
    m_selectedSizeLabel->setPalette(palette);
    m_progress->hide();
    // `m_displayInfo` is still empty here, so this returns at once and the spinner stays hidden.
    refresh();
}

void SelectedFilesDialogPurposeViewController::setDisplayInfo(std::shared_ptr<PurposeViewData> info) {
    m_displayInfo = std::move(info);
    refresh();
}

void SelectedFilesDialogPurposeViewController::refresh() {
    if (!m_displayInfo) return;
    TagoraBridge bridge;
    ParagraphStyle paragraph = ParagraphStyle::defaultParagraphStyle();
    paragraph.alignment = TextAlignment::left;
    paragraph.lineBreakMode = LineBreakMode::byTruncatingMiddle;
    // The default tag carries the regular font, colour and left alignment; the "b" tag below
    // changes only the font to bold at the same size.
    bridge.setParagraphStyleForTag(paragraph, TagoraBridge::DefaultTag());
    bridge.setForegroundColorForTag(selectedFilesCellTextColor(), TagoraBridge::DefaultTag());
    bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::system, kTitleFontSize),
                         TagoraBridge::DefaultTag());
    bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::systemBold, kTitleFontSize), "b");
    m_purposeTitle->setAttributedStringValue(bridge.convertString(m_displayInfo->purposeText()));

    const auto size = m_displayInfo->selectedSize();
    // No size yet leaves the label empty.
    m_selectedSizeLabel->setText(size ? QString::fromStdString(convertToStringFromFileSize(*size)) : QString());

    const bool calculated = m_displayInfo->isSizeCalculated();
    // Shows or hides the spinner only on a change of state, so repeated refreshes do not restart
    // its animation.
    if (m_progress->isHidden() && !calculated) {
        m_progress->show();
        m_progress->startAnimation();
    } else if (!m_progress->isHidden() && calculated) {
        m_progress->hide();
        m_progress->stopAnimation();
    }
}

void SelectedFilesDialogPurposeViewController::paintEvent(QPaintEvent*) {
    // A light band framed by a one-point line on the left, right and top.
    QPainter painter(this);
    painter.fillRect(rect(), selectedFilesSeparatorColor().toQColor());
    // The inner rectangle reaches the bottom edge (y 1 to height), so no line is drawn there.
    painter.fillRect(QRect(1, 1, width() - 2, height() - 1), appsListGroupColor().toQColor());
}
