#include "ui-kit/AlertPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <string_view>
#include <mutex>

#include "leftovers/PreremovalCloseAlertAccessory.h"
#include "platform/Root.h"
#include "ui-kit/MacFileDialog.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/PreremovalCloseAlertAccessoryViewController.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/WindowPlacement.h"

namespace {

std::mutex g_presenterMutex;
std::shared_ptr<AlertPresenter> g_testPresenter;

constexpr const char* kSheetOffsetProperty = "brisqoSheetOffset";
constexpr std::string_view kCancelTitle = "Cancel";

class AlertWindow final : public QDialog {
public:
    AlertWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* parent, std::function<void(int64_t)> onAnswer)
        : QDialog(parent), m_alert(alert), m_onAnswer(std::move(onAnswer)) {
        setObjectName(alert->identifier.empty() ? QStringLiteral("ColoredAlert")
                                                : QString::fromStdString(alert->identifier));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(20, 15, 20, 15);
        outer->setSpacing(16);

        auto* icon = new QLabel(this);
        const auto which = alert->alertStyle == AlertStyle::critical ? QStyle::SP_MessageBoxCritical
                           : alert->alertStyle == AlertStyle::informational ? QStyle::SP_MessageBoxInformation
                                                                           : QStyle::SP_MessageBoxWarning;
        icon->setPixmap(style()->standardIcon(which).pixmap(64, 64));
        icon->setAlignment(Qt::AlignTop);
        outer->addWidget(icon, 0, Qt::AlignTop);

        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        outer->addLayout(column, 1);

        auto* message = new QLabel(this);
        message->setObjectName(QStringLiteral("messageText"));
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        message->setWordWrap(true);
        setPlainText(message, alert->messageText);
        column->addWidget(message);

        if (!alert->informativeText.empty()) {
            auto* informative = new QLabel(this);
            informative->setObjectName(QStringLiteral("informativeText"));
            informative->setWordWrap(true);
            setPlainText(informative, alert->informativeText);
            column->addWidget(informative);
        }
        if (alert->accessoryView) column->addWidget(alert->accessoryView.data());
        if (alert->showsSuppressionButton) {
            m_checkBox = new QCheckBox(mnemonicSafeText(alert->suppressionButtonTitle), this);
            m_checkBox->setObjectName(QStringLiteral("suppressionButton"));
            m_checkBox->setChecked(alert->suppressionButtonState);
            column->addWidget(m_checkBox);
        }

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // The first button is the default and sits rightmost; the others
        // follow it leftwards.
        const auto& list = alert->buttons();
        // The button its maker marked as Cancel (titled from a string table
        // in the user's language); where none is, one titled "Cancel", as the
        // standard alert gives Escape to.
        const bool cancelMarked =
            std::any_of(list.begin(), list.end(), [](const auto& button) { return button.isCancel; });
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            auto* button = new QPushButton(mnemonicSafeText(it->title), this);
            const bool first = it == std::prev(list.rend());
            button->setObjectName(first && !alert->firstButtonIdentifier.empty()
                                      ? QString::fromStdString(alert->firstButtonIdentifier)
                                      : QStringLiteral("alertButton%1").arg(it->returnCode));
            const int64_t code = it->returnCode;
            if (it == std::prev(list.rend())) button->setDefault(true);
            if (it->isCancel) m_cancelButton = button;
            else if (it->title == kCancelTitle && !cancelMarked) m_cancelButton = button;
            connect(button, &QPushButton::clicked, this, [this, code] { answer(code); });
            buttons->addWidget(button);
        }
        column->addSpacing(6);
        column->addLayout(buttons);
        setMinimumWidth(420);
    }

    // An alert is answered by its buttons: Escape presses its Cancel button,
    // as on the standard alert, and does nothing on an alert without one.
    // The close box (and anything else that would reject the window) does
    // nothing: the standard alert has none.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (m_cancelButton && event->matches(QKeySequence::Cancel)) {
            m_cancelButton->click();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    void answer(int64_t code) {
        if (m_answered) return;
        m_answered = true;
        if (m_checkBox) m_alert->suppressionButtonState = m_checkBox->isChecked();
        auto onAnswer = std::move(m_onAnswer);
        done(QDialog::Accepted);
        if (onAnswer) onAnswer(code);
    }

    std::shared_ptr<ColoredAlert> m_alert;
    std::function<void(int64_t)> m_onAnswer;
    QCheckBox* m_checkBox = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_answered = false;
};

class QtSheetWindow final : public platform::Window {
public:
    explicit QtSheetWindow(QWidget* widget) : widget(widget) {}
    QPointer<QWidget> widget;
};

std::map<QWidget*, std::shared_ptr<QtSheetWindow>>& sheetWindows() {
    static std::map<QWidget*, std::shared_ptr<QtSheetWindow>> windows;
    return windows;
}

QWidget* widgetOf(const std::shared_ptr<platform::Window>& window) {
    auto qtWindow = std::dynamic_pointer_cast<QtSheetWindow>(window);
    return qtWindow ? qtWindow->widget.data() : nullptr;
}

}  // namespace

std::shared_ptr<platform::Window> sheetWindowForWidget(QWidget* widget) {
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top) return nullptr;
    auto& windows = sheetWindows();
    auto found = windows.find(top);
    if (found != windows.end()) return found->second;
    auto handle = std::make_shared<QtSheetWindow>(top);
    windows.emplace(top, handle);
    QObject::connect(top, &QObject::destroyed, [top] { sheetWindows().erase(top); });
    return handle;
}

const std::shared_ptr<QtAlertPresenter>& QtAlertPresenter::shared() {
    static const auto presenter = std::make_shared<QtAlertPresenter>();
    return presenter;
}

namespace {

// The program's quit asks every window to close first: an alert, answered
// only by its buttons, refuses, and the quit would end in nothing, with the
// alert perhaps hidden behind another window; a panel would be cancelled
// unseen, and the work that asked for it with it. The quit brings what
// waits for an answer forward instead, each time it is asked, and ends the
// program only once nothing waits.
class QuitWaitsForAlerts final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && bringAlertAwaitingAnswerForward())
            return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void QtAlertPresenter::install() {
    platform::setSheetPresenter(shared());
    // Modal windows followed from the start, whoever opens them.
    keepAboveWindowsItBlocks(nullptr);
    static QPointer<QuitWaitsForAlerts> quitFilter;
    if (!quitFilter && QCoreApplication::instance()) {
        quitFilter = new QuitWaitsForAlerts(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(quitFilter);
    }
}

QWidget* alertAwaitingAnswer() {
    // Every sheet, alert and panel of the program that waits for an answer
    // is modal, to its window or to the program: Qt keeps them in the order
    // they were shown, the last one first.
    return QApplication::activeModalWidget();
}

bool bringAlertAwaitingAnswerForward() {
    // Every one that waits, each above the window it hangs from, the newest
    // in front: answered, each leaves the next one in sight.
    return bringModalWindowsForward();
}

AlertPresenter& AlertPresenter::shared() {
    std::lock_guard lock(g_presenterMutex);
    return g_testPresenter ? *g_testPresenter : static_cast<AlertPresenter&>(*QtAlertPresenter::shared());
}

void AlertPresenter::setSharedForTesting(std::shared_ptr<AlertPresenter> presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_testPresenter = std::move(presenter);
}

QWidget* makeAlertWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* parent,
                         std::function<void(int64_t)> onAnswer) {
    return new AlertWindow(alert, parent, std::move(onAnswer));
}

void QtAlertPresenter::beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* window,
                                                Completion completion) {
    // A popup closes as soon as the alert takes the focus: the alert goes
    // on the window the popup belongs to, while that window is on the
    // screen (not minimised: a sheet there would hang out of sight).
    QWidget* top = windowThatStays(window);
    if (top && window && top != window->window() && !isWindowOnScreen(top)) top = nullptr;
    if (!top) {
        runModal(alert, std::move(completion));
        return;
    }
    auto* dialog = static_cast<QDialog*>(makeAlertWindow(alert, top, std::move(completion)));
    dialog->setWindowFlag(Qt::Sheet);
    dialog->setWindowModality(Qt::WindowModal);
    // Hangs from the top of its window (less its sheet offset), centred,
    // wholly on the screen.
    placeSheetOverWindow(dialog, top, sheetOffset(top));
    keepAboveWindowsItBlocks(dialog);
    dialog->open();
}

void QtAlertPresenter::runModal(const std::shared_ptr<ColoredAlert>& alert, Completion completion) {
    auto* dialog = static_cast<QDialog*>(makeAlertWindow(alert, nullptr, std::move(completion)));
    // open() would make it modal to a parent it does not have; shown
    // application-modal, it still returns at once.
    dialog->setWindowModality(Qt::ApplicationModal);
    placeSheetOverWindow(dialog, nullptr);
    keepAboveWindowsItBlocks(dialog);
    dialog->show();
}

QWidget* makeAlertAccessoryView(const platform::AlertAccessory* accessory) {
    if (const auto* close = dynamic_cast<const PreremovalCloseAlertAccessory*>(accessory)) {
        auto* view = new PreremovalCloseAlertAccessoryViewController;
        view->configureWithApplicationsSuggestTermination(close->apps, close->suggestTermination);
        return view;
    }
    if (const auto* own = dynamic_cast<const WidgetAlertAccessory*>(accessory))
        return own->makeView ? own->makeView() : nullptr;
    return nullptr;
}

void setSheetOffset(QWidget* window, int offset) {
    if (window) window->window()->setProperty(kSheetOffsetProperty, offset);
}

int sheetOffset(const QWidget* window) {
    return window ? window->window()->property(kSheetOffsetProperty).toInt() : 0;
}

bool QtAlertPresenter::beginAlertSheet(const std::shared_ptr<platform::Window>& window, const platform::Alert& alert,
                                       std::function<void(platform::AlertResponse)> completion) {
    QWidget* widget = widgetOf(window);
    if (!widget) return false;
    auto colored = std::make_shared<ColoredAlert>();
    colored->messageText = alert.messageText;
    colored->informativeText = alert.informativeText;
    for (const auto& button : alert.buttons) {
        colored->addButtonWithTitleAndReturnCode(button.title, button.returnCode);
        if (button.isCancel) colored->markCancelButton(button.returnCode);
    }
    if (alert.suppressionTitle) {
        colored->showsSuppressionButton = true;
        colored->suppressionButtonTitle = *alert.suppressionTitle;
    }
    colored->accessoryView = makeAlertAccessoryView(alert.accessory.get());
    colored->applyDarkColorCustomizationIfNeeded();
    beginSheetModalForWindow(colored, widget, [colored, completion = std::move(completion)](int64_t code) {
        if (completion) completion(platform::AlertResponse{code, colored->suppressionButtonState});
    });
    return true;
}

bool QtAlertPresenter::beginFolderOpenPanelSheet(const std::shared_ptr<platform::Window>& window,
                                                 const platform::FolderOpenPanel& panel,
                                                 std::function<void(std::optional<std::string>)> completion) {
    QWidget* top = windowThatStays(widgetOf(window));
    if (!top) return false;
    // A folder outside the virtual Mac is refused on the panel, which stays
    // open: the Mac's folder of the same path is another folder.
    auto* dialog = new MacFileDialog(top);
    dialog->setObjectName(QStringLiteral("FolderOpenPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(QString::fromStdString(panel.message));
    if (!panel.prompt.empty()) dialog->setLabelText(QFileDialog::Accept, mnemonicSafeText(panel.prompt));
    if (panel.directory) dialog->setDirectory(QString::fromStdString(platform::toPhysical(*panel.directory)));
    dialog->setWindowFlag(Qt::Sheet);
    auto answer = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(completion));
    // Once the panel has gone from the screen: the answer finds its window
    // no longer showing it.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        auto once = std::move(*answer);
        *answer = nullptr;
        if (!once) return;
        once(result == QDialog::Accepted ? dialog->chosenLogicalPath() : std::nullopt);
    });
    placeSheetOverWindow(dialog, top, sheetOffset(top));
    keepAboveWindowsItBlocks(dialog);
    dialog->open();
    return true;
}

bool QtAlertPresenter::windowShowsSheet(const QWidget* window) const {
    const QWidget* top = window ? window->window() : nullptr;
    if (!top) return false;
    // Counted from the windows themselves, whoever opened them: a sheet is a
    // shown modal window hanging from this one, until it is answered (hidden)
    // or gone; with two at once, the window shows one until both are.
    for (const QObject* child : top->children()) {
        if (!child->isWidgetType()) continue;
        const auto* widget = static_cast<const QWidget*>(child);
        if (widget->isWindow() && widget->isVisible() && widget->windowModality() != Qt::NonModal) return true;
    }
    return false;
}
