#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// What the files panel shows under its warning about a hidden item: a link
// to help on showing hidden files and, for a folder, a check box that turns
// the warning off. Set showSuppressionButton before the window is first
// asked for.
class RevealInFinderHiddensAlertWC : public QObject {
    Q_OBJECT
public:
    // The check box's row; a window without it is this much shorter.
    static constexpr int kSuppressionRowHeight = 27;

    RevealInFinderHiddensAlertWC() = default;
    ~RevealInFinderHiddensAlertWC() override;

    bool showSuppressionButton() const { return m_showSuppressionButton; }
    void setShowSuppressionButton(bool value) { m_showSuppressionButton = value; }

    // Made on first use; the alert that shows it takes it over.
    QWidget* window();
    QPushButton* howToButton() const { return m_howToButton; }
    QCheckBox* suppressionButton() const { return m_suppressionButton; }
    int windowBottomSpacing() const { return m_windowBottomSpacing; }

    // Opens the help page in the browser (nothing without an address).
    void howToButtonPressed();
    // A tick stops the warning; unticking writes nothing.
    void suppressionButtonPressed();

private:
    void windowDidLoad();

    bool m_showSuppressionButton = false;
    QPointer<QWidget> m_window;
    QPointer<QPushButton> m_howToButton;
    QPointer<QCheckBox> m_suppressionButton;
    int m_windowBottomSpacing = 8 + kSuppressionRowHeight;
};
