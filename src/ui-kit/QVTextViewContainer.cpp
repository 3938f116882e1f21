/*
 * Shows attributed text in a read-only text browser that fills a container widget, and measures
 * that text for Qt's layout. A separate calculator rebuilds a scratch document from the attributed
 * string on every measurement and reports the widest line's natural width and the document height,
 * rounded up. On each resize, a text whose first paragraph wraps records the container's width as
 * its preferred maximum and invalidates its size, so later size hints measure at that width
 * instead of on one line. Link clicks ask the delegate first and otherwise go to the workspace
 * opener.
 */
#include "ui-kit/QVTextViewContainer.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "ui-kit/WorkspaceRequests.h"
#include "ui-kit/AttributedTextLayout.h"

namespace {

// Only the paragraph style at the first character decides. An empty string returns early, so
// attributesAt(0) is never asked of it.
bool wraps(const AttributedString& text) {
    if (text.string().isEmpty()) return false;
    const auto style = text.attributesAt(0).paragraphStyle;
    return style && (style->lineBreakMode == LineBreakMode::byWordWrapping ||
                     style->lineBreakMode == LineBreakMode::byCharWrapping);
}

// The measuring document and the shown document both use a zero margin; if only one did, measured
// and shown sizes would disagree.
void prepare(QTextDocument& document) {
    document.setDocumentMargin(0);
}

}  // namespace

QVTextViewContainerSizeCalculator::QVTextViewContainerSizeCalculator() : m_storage(std::make_unique<QTextDocument>()) {
    prepare(*m_storage);
}

QVTextViewContainerSizeCalculator::~QVTextViewContainerSizeCalculator() = default;

QSize QVTextViewContainerSizeCalculator::roundedUp(QSizeF size) {
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QSize QVTextViewContainerSizeCalculator::sizeOfTextForWidth(const AttributedString& text, double width) {
    std::unique_ptr<QTextDocument> built(textDocumentFromAttributedString(text));
    // After the swap, the previous document sits in `built` and is destroyed when the call
    // returns.
    m_storage.swap(built);
    prepare(*m_storage);
    // Any width of 1e9 or more, kUnbounded included, lays every paragraph on one line (text width
    // -1).
    const bool unbounded = !(width < 1e9);
    m_storage->setTextWidth(unbounded ? -1 : width);
    // The used rectangle: the widest line and the height of all lines.
    const qreal height = m_storage->documentLayout()->documentSize().height();
    // The natural width of the widest line is used, not the set width: wrapped at 300 with a
    // longest line of 212.4, the result is 213 wide.
    qreal used = 0;
    for (QTextBlock block = m_storage->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) used = std::max(used, layout->lineAt(i).naturalTextWidth());
    }
    // An empty document reports zero width, whatever its single empty block's layout gives.
    if (m_storage->isEmpty()) used = 0;
    return roundedUp(QSizeF(used, height));
}

UneditableTextView::UneditableTextView(QWidget* parent) : QTextBrowser(parent) {
    setFocusPolicy(Qt::NoFocus);
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Links react, text never selects.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent"));
    document()->setDocumentMargin(0);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QVTextViewContainer::QVTextViewContainer(QWidget* parent) : QWidget(parent) {
    m_textView = new UneditableTextView(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    // The view stays 1 by 1 only until updateTextViewSize below sizes it to the container's rect.
    m_textView->setGeometry(0, 0, 1, 1);
    connect(m_textView, &QTextBrowser::anchorClicked, this,
            // The address as the text gave it: decoding would turn "%20" into
            // a blank, which no opener takes.
            [this](const QUrl& url) { textViewClickedOnLink(url.toString(QUrl::FullyEncoded).toStdString()); });
    updateTextViewSize();
}

void QVTextViewContainer::setText(const AttributedString& text) {
    m_text = text;
    // This flag also drives hasHeightForWidth and whether layoutPass follows the width.
    m_usePreferredMaxLayoutWidth = wraps(text);
    std::unique_ptr<QTextDocument> document(textDocumentFromAttributedString(text, m_textView));
    document->setDocumentMargin(0);
    m_textView->setDocument(document.release());
    // New text is measured unbounded until the next layout pass records a width.
    m_preferredMaxLayoutWidth.reset();
    invalidateIntrinsicContentSize();
    update();
}

QSize QVTextViewContainer::sizeForWidth(double width) { return m_sizeCalculator.sizeOfTextForWidth(m_text, width); }

QSize QVTextViewContainer::intrinsicContentSize() {
    return m_sizeCalculator.sizeOfTextForWidth(
        m_text, m_preferredMaxLayoutWidth.value_or(QVTextViewContainerSizeCalculator::kUnbounded));
}

void QVTextViewContainer::layoutPass() {
    // Invalidating only on a changed width keeps updateGeometry from setting off endless resizes.
    // At 300 the first pass records 300 and invalidates; a later pass at 300 only resizes the
    // view.
    if (m_usePreferredMaxLayoutWidth &&
        (!m_preferredMaxLayoutWidth || *m_preferredMaxLayoutWidth != double(width()))) {
        m_preferredMaxLayoutWidth = double(width());
        updateTextViewSize();
        invalidateIntrinsicContentSize();
    } else {
        updateTextViewSize();
    }
}

bool QVTextViewContainer::textViewClickedOnLink(const std::string& link) {
    // The function returns true only when the delegate handled the click; after the workspace
    // opener it still returns false.
    if (auto d = delegate.lock(); d && d->onQVTextViewContainerClickedOnLink(*this, link)) return true;
    WorkspaceRequests::openURL(link, this);
    return false;
}

QSize QVTextViewContainer::sizeHint() const {
    return m_sizeCalculator.sizeOfTextForWidth(
        m_text, m_preferredMaxLayoutWidth.value_or(QVTextViewContainerSizeCalculator::kUnbounded));
}

int QVTextViewContainer::heightForWidth(int width) const {
    return m_sizeCalculator.sizeOfTextForWidth(m_text, width).height();
}

void QVTextViewContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPass();
}

void QVTextViewContainer::invalidateIntrinsicContentSize() {
    // The count only grows; tests read it through intrinsicInvalidations.
    ++m_invalidations;
    updateGeometry();
}

void QVTextViewContainer::updateTextViewSize() {
    m_textView->setGeometry(rect());
    m_textView->update();
}
