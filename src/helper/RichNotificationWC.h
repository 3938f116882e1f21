#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "helper/SimpleRemainsInfo.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/DraggableWindow.h"
#include "ui-kit/TagoraBridge.h"

class RichNotificationWC;

// The notification's content: filled with its light grey.
class RichNotificationView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor backgroundColor() { return QColor::fromRgb(234, 235, 240); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The notification window: a frameless window above others that can always
// become key and main, and tells its controller when it stops being the
// active window.
class RichNotificationWindow : public NSWindowKeyMainAcceptable {
    Q_OBJECT
public:
    static constexpr QSize kSize{380, 116};
    explicit RichNotificationWindow(RichNotificationWC* controller);
    // Its place on a screen (Qt coordinates, the whole screen): the right
    // edge 20 points inside the screen's right edge, the top 40 points below
    // the screen's top.
    static QPoint originOnScreen(const QRect& screen, QSize size = kSize);
    // At least the fixed size, more where its content needs it.
    void fitToContent();

protected:
    void changeEvent(QEvent* event) override;

private:
    RichNotificationWC* m_controller;
};

// The helper's only window: offers to remove the remains of applications
// the user moved to the Trash.
class RichNotificationWC : public QObject,
                           public SimpleRemainsInfoListener,
                           public std::enable_shared_from_this<RichNotificationWC> {
    Q_OBJECT
public:
    static constexpr double kKeepAfterShowSeconds = 2.0;

    static std::shared_ptr<RichNotificationWC> create();
    ~RichNotificationWC() override;

    void showNotificationForApp(const std::shared_ptr<platform::Bundle>& bundle);
    // The accepting half of showNotificationForApp, once the other-copy test allowed it.
    void addApp(const std::shared_ptr<platform::Bundle>& bundle);
    void showNotification();
    void hideNotification();
    void updateText();
    AttributedString generateAttributedString() const;
    std::string subtitleTaggedText() const;
    // The size of all applications and remains measured so far.
    uint64_t totalSize() const;
    void onShowHelp();
    void onNotificationClose();
    void onSelectCompleteUninstall();
    void onSimpleRemainsInfoChanged(const std::shared_ptr<SimpleRemainsInfo>& info) override;
    void windowDidResignKey();
    static TagoraBridge generateDefaultTextStyles();

    bool isActive() const { return m_active; }
    int64_t numberOfOtherApps() const { return m_numberOfOtherApps; }
    const std::string& mainAppName() const { return m_mainAppName; }
    RichNotificationWindow* window() const { return m_window; }
    CustomFirstButtonInHelperMessage* completeUninstallButton() const { return m_completeButton; }
    QPushButton* helpButton() const { return m_helpButton; }
    CustomSecondButtonInHelperMessage* closeButton() const { return m_closeButton; }

    // Tests: the other-copy test.
    using CopyTest = std::function<void(const std::string& bundleId, std::function<void()> ok)>;
    static void setCopyTestForTesting(CopyTest test);

private:
    RichNotificationWC();
    void windowDidLoad();

    bool m_active = false;
    std::map<std::string, std::shared_ptr<SimpleRemainsInfo>> m_infos;
    std::map<std::string, std::shared_ptr<platform::Bundle>> m_apps;
    platform::TimePoint m_showDate{};
    std::string m_mainAppName;
    int64_t m_numberOfOtherApps = 0;
    TagoraBridge m_styles;
    RichNotificationWindow* m_window = nullptr;
    QLabel* m_titleLabel = nullptr;
    AttributedLabel* m_subtitleLabel = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPointer<CustomFirstButtonInHelperMessage> m_completeButton;
    QPointer<CustomSecondButtonInHelperMessage> m_closeButton;
};
