#pragma once

#include <QWidget>

// The pane behind the applications list: white, with a separator line 88
// points below its top edge when asked. A Space key press that reaches the
// pane is posted as a key press for the list (Quick Look); every other key
// ends here.
class AppsListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDashOffsetFromTop = 88;
    explicit AppsListView(QWidget* parent = nullptr);

    bool shouldRenderDashInTop() const { return m_shouldRenderDashInTop; }
    void setShouldRenderDashInTop(bool render);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_shouldRenderDashInTop = false;
};
