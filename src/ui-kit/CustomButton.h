#pragma once

#include <QAbstractButton>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui-kit/AttributedString.h"

class QPainter;
#include "ui-kit/CustomButtonStyle.h"
#include "ui-kit/TagoraBridge.h"

// A button that draws its title exactly as its style says: the plain title
// goes through two bridges (normal and alternate title), the images,
// opacity and cell background come from the style, and it reports a natural
// size from its title, the style's margins and its image. It keeps its own
// enabled flag, which the widget follows: while off it takes no press of any
// kind and shows the style's disabled opacity, but is never drawn greyed.
//
// Set-up: the owner sets what a layout would give it (font, alignment,
// images, image position, line breaking, title), then calls awakeFromNib(),
// which takes those into the style and applies the class's modifier.
class CustomButton : public QAbstractButton {
    Q_OBJECT
public:
    // The system's image positions.
    enum class ImagePosition : int {
        noImage = 0,
        imageOnly = 1,
        imageLeft = 2,
        imageRight = 3,
        imageBelow = 4,
        imageAbove = 5,
        imageOverlaps = 6,
        imageLeading = 7,
        imageTrailing = 8,
    };

    // Space the cell keeps around a title, on both sides together.
    static constexpr double kTitleMargin = 4;

    explicit CustomButton(QWidget* parent = nullptr);

    void awakeFromNib();
    bool isLoaded() const { return m_isLoaded; }

    // The modifier that gives the class its look.
    virtual std::shared_ptr<const CustomButtonStyleModifier> styleModifier() const;
    void applyStyleModifier(const CustomButtonStyleModifier& modifier);
    void updateAppearance();

    const std::string& title() const { return m_title; }
    void setTitle(std::string_view title);

    // The program's enabled state (the widget's own follows it, but also
    // reads false while a parent is disabled).
    bool isEnabled() const { return m_clickEnabled; }
    void setEnabled(bool enabled);

    // Layout-given settings, read by awakeFromNib.
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    void setImage(const QImage& image) { m_image = image; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    void setImagePosition(ImagePosition position);

    const CustomButtonStyle& style() const { return m_style; }
    CustomButtonStyle& style() { return m_style; }
    const TagoraBridge& normalTagora() const { return m_normalTagora; }
    const TagoraBridge& alternateTagora() const { return m_alternateTagora; }
    const AttributedString& attributedTitle() const { return m_attributedTitle; }
    const AttributedString& attributedAlternateTitle() const { return m_attributedAlternateTitle; }
    const QImage& image() const { return m_image; }
    const QImage& alternateImage() const { return m_alternateImage; }
    ImagePosition imagePosition() const { return m_imagePosition; }
    double alphaValue() const { return m_alphaValue; }
    int64_t cellBackgroundStyle() const { return m_cellBackgroundStyle; }

    // Natural size in points, cached until the next refresh.
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }
    QSize minimumSizeHint() const override { return intrinsicContentSize(); }

protected:
    // Measures a title; the costly step that the cache spares.
    virtual QSizeF measureTitle(const AttributedString& title) const;

    void paintEvent(QPaintEvent* event) override;
    // Room drawn before the title (a check box's box); the title starts after
    // it. Nothing by default.
    virtual int leadingIndicatorWidth() const { return 0; }
    virtual void paintLeadingIndicator(QPainter&, const QRect&) {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool m_isLoaded = false;
    CustomButtonStyle m_style;
    TagoraBridge m_normalTagora;
    TagoraBridge m_alternateTagora;
    bool m_clickEnabled = true;
    mutable std::optional<QSize> m_intrinsicContentSizeCached;

    std::string m_title;
    TextAlignment m_alignment = TextAlignment::natural;
    LineBreakMode m_lineBreakMode = LineBreakMode::byClipping;
    QImage m_image;
    QImage m_alternateImage;
    ImagePosition m_imagePosition = ImagePosition::noImage;
    AttributedString m_attributedTitle;
    AttributedString m_attributedAlternateTitle;
    double m_alphaValue = 1;
    int64_t m_cellBackgroundStyle = 0;
};
