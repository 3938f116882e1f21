#pragma once

#include <QAbstractButton>
#include <QImage>
#include <string>
#include <string_view>

#include "ui-kit/AttributedString.h"

// The plain button that the small button classes build on: an attributed
// title over an image, and an opacity of its own. It is a push button until
// it is given a state (0 off, 1 on), which makes it a switch whose on state
// shows the alternate image when there is one. A title set as plain text
// takes the button's font and the system's control text colour (no colour
// of its own); subclasses restyle it in titleDidChange().
class ClassicButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ClassicButton(QWidget* parent = nullptr);

    std::string title() const { return m_attributedTitle.utf8(); }
    void setTitle(std::string_view title);
    const AttributedString& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(const AttributedString& title);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    const QImage& alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image);

    int state() const { return isChecked() ? 1 : 0; }
    void setState(int state);

    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha);

    QSize sizeHint() const override;

protected:
    // Runs after every plain title change.
    virtual void titleDidChange() {}
    // The title as drawn.
    virtual AttributedString titleToDraw() const { return m_attributedTitle; }
    // The opacity drawn now (animations may show another than alphaValue()).
    virtual double presentedAlpha() const { return m_alphaValue; }
    void paintEvent(QPaintEvent* event) override;

private:
    AttributedString m_attributedTitle;
    QImage m_image;
    QImage m_alternateImage;
    double m_alphaValue = 1;
};
