#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The content of the message popover: it takes the keyboard while shown;
// Escape closes the popover, every other key is consumed.
class PopoverWithMessageView : public QWidget {
    Q_OBJECT
public:
    explicit PopoverWithMessageView(QWidget* parent = nullptr);
    QPointer<QWidget> popover;
    // Told when the popover shows (true) and when it closes (false).
    std::function<void(bool shown)> shownChanged;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// A short explanation next to an information button. Well-known keys (the
// names of the file groups, the document-types group, one login-item case)
// show their description; any other text is shown as written. The popover
// closes when the user clicks elsewhere.
class PopoverWithMessage {
public:
    static constexpr int kWidth = 404;
    static constexpr int kHeight = 75;

    static std::shared_ptr<PopoverWithMessage> CreateWithMessage(std::string_view message);
    static std::string_view itemIsPartOfApplicationMessageKey() { return "Item is part of application"; }
    // The 20 descriptions by key, built once per process.
    static const std::map<std::string, std::string>& descriptionTable();

    ~PopoverWithMessage();
    void setMessage(std::string_view message);
    // Shows the popover below the widget (an information button).
    void showRelativeToView(QWidget* view);
    // The owner's watch of whether the popover is shown. It is told nothing
    // once the popover goes: a popover closed by its own destruction (its
    // owner going, at the program's end) reports to no one.
    void setShownHandler(std::function<void(bool shown)> handler);

    QWidget* popover() const { return m_popover; }
    QLabel* messageField() const { return m_messageField; }
    int messageWidth() const { return m_messageWidth; }

private:
    PopoverWithMessage();
    QPointer<PopoverWithMessageView> m_popover;
    QLabel* m_messageField = nullptr;
    int m_messageWidth = kWidth - 24;
};
