#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

// The plain section title cell of the extensions pane: one text field,
// which its owner fills (as plain text).
class ExtGroupLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    // The space before the title, level with the rows' check boxes.
    static constexpr int kInset = 14;
    explicit ExtGroupLabel(QWidget* parent = nullptr);
    // The look of a section title's text, shared with the browsers' titles.
    static void styleTitle(QLabel* label);
    QLabel* textField() const { return m_textField; }
    QSize sizeHint() const override { return {200, kHeight}; }

private:
    QPointer<QLabel> m_textField;
};
