#pragma once

#include <QWidget>
#include <optional>
#include <string>

// A view that draws the named stretchable arrow between two points set by
// its layout (macOS coordinates of the view, y upwards); without an image
// name it draws no arrow.
class ArrowContainerView : public QWidget {
    Q_OBJECT
public:
    explicit ArrowContainerView(QWidget* parent = nullptr);

    double startPositionX = 0;
    double startPositionY = 0;
    double endPositionX = 100;
    double endPositionY = 100;
    std::optional<std::string> stratchableImageName;

protected:
    void paintEvent(QPaintEvent* event) override;
};
