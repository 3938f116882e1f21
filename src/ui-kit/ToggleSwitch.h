#pragma once

#include <QAbstractButton>

// An on/off switch of 32 by 16 points: a rounded track, blue while on and
// grey while off, with a white knob on the side of the state. A click flips
// the state and then reports it through clicked(); a disabled switch is drawn
// faded and takes no clicks.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 16;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    static QColor onTrackColor() { return QColor(52, 120, 246); }
    static QColor offTrackColor() { return QColor(204, 204, 208); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
