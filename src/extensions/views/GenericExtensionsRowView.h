#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class QPainter;

// The row look of the extension lists: the row in the list's cell colour, a
// selected row in the selection colour, and a 1-point line along the bottom
// whose colour follows the row's and the next row's selection and whether
// the row is the last of its section. Lists paint their rows through
// drawRow(); the widget draws one row with its own state.
class GenericExtensionsRowView : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool selected = false;
        // The list has the keyboard focus in the active window.
        bool emphasized = true;
        bool nextRowSelected = false;
        bool isLastInSection = false;
    };

    explicit GenericExtensionsRowView(QWidget* parent = nullptr);

    bool isLastInSection() const { return m_state.isLastInSection; }
    void setIsLastInSection(bool value);
    void setNextRowSelected(bool value);
    void setSelected(bool value);
    void setEmphasized(bool value);
    const State& state() const { return m_state; }

    static void drawBackgroundInRect(QPainter& painter, const QRect& rect);
    static void drawSelectionInRect(QPainter& painter, const QRect& rect, bool emphasized);
    static void drawSeparatorInRect(QPainter& painter, const QRect& rect, const State& state);
    // Background, then the selection of a selected row, then the separator.
    static void drawRow(QPainter& painter, const QRect& rect, const State& state);
    static QColor separatorColor(const State& state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
};

// The row of an item of the extensions pane.
class AppDepExtensionsRowView : public GenericExtensionsRowView {
    Q_OBJECT
public:
    using GenericExtensionsRowView::GenericExtensionsRowView;
};
