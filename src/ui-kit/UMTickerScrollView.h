#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/Dispatch.h"
#include "ui-kit/AttributedString.h"
#include "ui-kit/ClockTimer.h"

// The label inside a ticker: its text on one line, cut by the ticker's line
// break mode when narrower than the text.
class TickerTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit TickerTextLabel(QWidget* parent = nullptr);
    void setText(QString text);
    const QString& text() const { return m_text; }
    void setLineBreakMode(LineBreakMode mode);
    LineBreakMode lineBreakMode() const { return m_mode; }
    // The width of the whole text, rounded up.
    int fittedWidth() const;
    // What is drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    LineBreakMode m_mode = LineBreakMode::byTruncatingHead;
};

// A one-line label for file paths: cut while idle; half a second after the
// pointer enters, a text wider than the view scrolls slowly back and forth
// (1 point every 25 ms) until the pointer leaves. The wheel goes to the list
// beneath.
class UMTickerScrollView : public QWidget {
    Q_OBJECT
public:
    explicit UMTickerScrollView(QWidget* parent = nullptr);
    ~UMTickerScrollView() override;

    void setStringValue(std::string_view text);
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }

    void mouseEntered();
    void mouseExited();
    void startAnimationWithText(const QString& text);
    void beginAnimation();
    void tick();
    void stopAnimation();
    void setInitialPosition();
    void updateTextLabelSize();
    void prepareForReuse();

    TickerTextLabel* textLabel() const { return m_textLabel; }
    bool isScrolling() const { return m_scrollTimer.isActive(); }
    float currentX() const { return m_currentX; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scrollTo(float x);
    void cancelDelayedStart();

    TickerTextLabel* m_textLabel = nullptr;
    float m_currentX = 0;
    float m_shiftForX = -1;
    ClockTimer m_scrollTimer;
    platform::CancelToken m_delayedStart;
    LineBreakMode m_lineBreakMode = LineBreakMode::byTruncatingHead;
};
