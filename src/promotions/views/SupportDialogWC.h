#pragma once

#include <QObject>
#include <QWidget>

class SupportDialogCheckbox;
class QPlainTextEdit;
class QVTextViewContainer;
class SupportDialogCustomButton;

// The support request: the user's message becomes a new draft in the mail
// program, addressed to the maker's support, optionally with the scan report
// attached (the check box's state is kept across runs). An open dialog is
// reused; one that was closed reopens empty.
class SupportDialogWC : public QObject {
    Q_OBJECT
public:
    static void pleaseShowWindow();
    // The controller, when one was made.
    static SupportDialogWC* existing();
    // Drops the controller and its window (at the end, and for tests).
    static void releaseShared();

    SupportDialogWC();
    ~SupportDialogWC() override;

    QWidget* window() const { return m_window; }
    QPlainTextEdit* textView() const { return m_textView; }
    SupportDialogCheckbox* attachmentCheckbox() const { return m_attachmentCheckbox; }
    SupportDialogCustomButton* sendButton() const { return m_sendButton; }
    SupportDialogCustomButton* closeDialogButton() const { return m_closeDialogButton; }

    // Hands the message to the mail program; the dialog goes only when the
    // draft was handed over.
    void sendButtonPressed();
    // No mail program took the draft: the dialog shows (again) with the
    // user's text and an alert says why.
    void mailNotHandedOver();
    void checkboxClick();
    void closeByShortcut();

private:
    void windowDidLoad();

    QWidget* m_window;
    QPlainTextEdit* m_textView;
    QVTextViewContainer* message;
    SupportDialogCheckbox* m_attachmentCheckbox;
    SupportDialogCustomButton* m_sendButton;
    SupportDialogCustomButton* m_closeDialogButton;
};
