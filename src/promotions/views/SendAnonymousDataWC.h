#pragma once

#include <QDialog>
#include <QObject>
#include <optional>

#include "ui-kit/TagoraBridge.h"

class QLabel;
class QPushButton;
class QVTextViewContainer;

// The question whether the user shares anonymous usage information, asked
// the first time a removal has something to report. Any way of closing is an
// answer: only "Agree" turns the reports on, and "No" is the default button,
// so Return declines. On closing, the answer is stored and the waiting
// records are sent or dropped at once. One controller, kept for the run.
class SendAnonymousDataWC : public QObject {
    Q_OBJECT
public:
    // Creates the controller on first use, then shows its window centred on
    // the screen, in front and key. Every call shows it again.
    static void showIfNeeded();
    // The controller, when one was made.
    static SendAnonymousDataWC* existing();
    // Drops the controller and its window (at the end, and for tests).
    static void releaseShared();

    SendAnonymousDataWC();
    ~SendAnonymousDataWC() override;

    QDialog* window() const { return aWindow; }
    QPushButton* yesButton() const { return m_yesButton; }
    QPushButton* noButton() const { return m_noButton; }
    bool sendAnonymousDataChoice() const { return m_choice; }

    void yesButtonPressed();
    void noButtonPressed();

private:
    void windowDidLoad();
    void configureSendAnonymousDataDescriptionTextField();
    void windowWillClose();

    QDialog* aWindow;
    QPushButton* m_yesButton;
    QPushButton* m_noButton;
    QLabel* titleTextField;
    QVTextViewContainer* descriptionTextViewContainer;
    std::optional<TagoraBridge> tagora;
    bool m_choice = false;
};
