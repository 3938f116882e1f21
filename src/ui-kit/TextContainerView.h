#pragma once

#include <QColor>
#include <QWidget>

// A rounded, filled and outlined box behind text; the outline keeps its
// colour whatever the fill.
class TextContainerView : public QWidget {
    Q_OBJECT
public:
    explicit TextContainerView(QWidget* parent = nullptr);
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    static QColor outlineColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};
