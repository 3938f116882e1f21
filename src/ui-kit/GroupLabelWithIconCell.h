#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

// The group cell of the extension lists: an icon and a title, which its
// owner fills.
class GroupLabelWithIconCell : public QWidget {
    Q_OBJECT
public:
    explicit GroupLabelWithIconCell(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* titleImage() const { return m_titleImage; }

private:
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_titleImage;
};
