#pragma once

#include <QLabel>

class QTextLayout;

// A plain-text label whose lines never run wider than a limit: it wraps at
// word boundaries and, inside a word longer than a line (a long path), at
// any character. Its preferred width is the text's natural width up to the
// limit, its height what the wrapped lines take. "\n" starts a new line.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    // The widest a line may be, in pixels (at least 1).
    void setLineWidthLimit(int width);
    int lineWidthLimit() const { return m_limit; }
    // How many lines the text takes when set `width` wide.
    int lineCountForWidth(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets the text in lines at most `width` wide; answers the height.
    qreal layOut(QTextLayout& layout, qreal width) const;
    int naturalWidth() const;

    int m_limit = 380;
};
