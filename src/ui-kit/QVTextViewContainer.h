#pragma once

#include <QSize>
#include <QTextBrowser>
#include <QWidget>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "ui-kit/AttributedString.h"

class QTextDocument;

// Measures attributed text as a text view lays it out (no padding, no
// margin), reusing one document. One caller at a time.
class QVTextViewContainerSizeCalculator {
public:
    static constexpr double kUnbounded = std::numeric_limits<double>::max();

    QVTextViewContainerSizeCalculator();
    ~QVTextViewContainerSizeCalculator();
    // The used size at `width` (kUnbounded: every paragraph on one line),
    // each side rounded up to a whole number.
    QSize sizeOfTextForWidth(const AttributedString& text, double width = kUnbounded);
    // The rounding: 120.2 by 16.01 is 121 by 17.
    static QSize roundedUp(QSizeF size);

private:
    std::unique_ptr<QTextDocument> m_storage;
};

// A text view that shows links but never takes the keyboard focus and never
// shows a selection.
class UneditableTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit UneditableTextView(QWidget* parent = nullptr);
};

class QVTextViewContainer;
class QVTextViewContainerDelegate {
public:
    virtual ~QVTextViewContainerDelegate() = default;
    // True when the delegate took care of the click.
    virtual bool onQVTextViewContainerClickedOnLink(QVTextViewContainer& container, const std::string& link) = 0;
};

// A paragraph of styled text with working links, sized to its text. A text
// whose first paragraph wraps is measured on one line first and, once laid
// out, at the container's width. A link click goes to the delegate; one the
// delegate does not take opens through the workspace (https and mailto only),
// and the user is told on the container's window when nothing could open it.
class QVTextViewContainer : public QWidget {
    Q_OBJECT
public:
    explicit QVTextViewContainer(QWidget* parent = nullptr);

    const AttributedString& text() const { return m_text; }
    void setText(const AttributedString& text);

    std::weak_ptr<QVTextViewContainerDelegate> delegate;

    QSize sizeForWidth(double width = QVTextViewContainerSizeCalculator::kUnbounded);
    QSize intrinsicContentSize();
    // A layout pass at the current width.
    void layoutPass();

    bool usePreferredMaxLayoutWidth() const { return m_usePreferredMaxLayoutWidth; }
    std::optional<double> preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    UneditableTextView* textView() const { return m_textView; }
    // Counts how often the intrinsic size was invalidated (tests).
    int intrinsicInvalidations() const { return m_invalidations; }

    // What a click on a link does.
    bool textViewClickedOnLink(const std::string& link);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return m_usePreferredMaxLayoutWidth; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidateIntrinsicContentSize();
    void updateTextViewSize();

    mutable QVTextViewContainerSizeCalculator m_sizeCalculator;
    UneditableTextView* m_textView = nullptr;
    AttributedString m_text;
    bool m_usePreferredMaxLayoutWidth = false;
    std::optional<double> m_preferredMaxLayoutWidth;
    int m_invalidations = 0;
};
