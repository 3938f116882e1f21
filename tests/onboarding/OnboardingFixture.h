#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "UiKitFixture.h"
#include "platform/Dispatch.h"
#include "shell/OnboardingInterfaces.h"

// Records what an overlay tells its delegate.
struct RecordingOverlayDelegate : OverlayVCDelegate {
    std::vector<std::string> events;
    void overlayVCWillBeShown(OverlayVCInterface*) override { events.push_back("willBeShown"); }
    void overlayVCWasClosed(OverlayVCInterface*) override { events.push_back("wasClosed"); }
};

// A host of one known colour.
inline QWidget* makeHost(QSize size, QColor colour) {
    auto* host = new QWidget;
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, colour);
    host->setPalette(palette);
    host->resize(size);
    return host;
}

// The colour of the pixel at a point of device-independent coordinates.
inline QColor pixelAt(const QImage& image, int x, int y) {
    return QColor(image.pixel(QPoint(x, y) * image.devicePixelRatio()));
}

// Whether two colours agree within `tolerance` in each component.
inline bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline void sendKey(QWidget* target, int key, const QString& text = {}, bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &event);
}

// Images found by name, and grabs saved beside the test for a look.
class OnboardingTest : public ::testing::Test {
protected:
    OnboardingTest() { qtTestApp(); }
    ~OnboardingTest() override { platform::drainMainQueue(); }

    static QImage grabAt(QWidget& widget, QSize size, const char* name) {
        const QImage image = widget.grab().toImage();
        EXPECT_EQ(image.size() / image.devicePixelRatio(), size);
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + name + ".png");
        return image;
    }

    UiKitBundle m_bundle;
};
