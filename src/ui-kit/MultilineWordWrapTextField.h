#pragma once

#include <QLabel>
#include <optional>
#include <string_view>

// A plain-text label that wraps its words onto as many lines as its width
// needs; its height follows its width. On systems older than 10.11 (of the
// root's system version) it keeps the older behaviour: a minimum width of
// 100 points until a text is set, then the unwrapped text's width plus 4.
class MultilineWordWrapTextField : public QLabel {
    Q_OBJECT
public:
    explicit MultilineWordWrapTextField(QWidget* parent = nullptr);

    void setStringValue(std::string_view text);
    void setTextFont(const QFont& font);

    // The minimum width the field asks for (older systems only).
    std::optional<int> widthConstraint() const { return m_widthConstraint; }
    std::optional<int> myPreferredMaxLayoutWidth() const { return m_myPreferredMaxLayoutWidth; }
    QSize intrinsicContentSize() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateWidthConstraint();

    bool m_older = false;
    std::optional<int> m_widthConstraint;
    std::optional<int> m_myPreferredMaxLayoutWidth;
};
