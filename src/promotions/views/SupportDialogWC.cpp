#include "promotions/views/SupportDialogWC.h"

#include "promotions/views/WindowPlacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "promotions/PromoManager.h"
#include "promotions/PromoManagerDefaults.h"
#include "strings/EmailLocalizable.h"
#include "strings/OpenFailureLocalizable.h"
#include "strings/SupportDialogLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/Color.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/QVTextViewContainer.h"
#include "ui-kit/TagoraBridge.h"

namespace {

SupportDialogWC*& sharedSlot() {
    static SupportDialogWC* controller = nullptr;
    return controller;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void SupportDialogWC::pleaseShowWindow() {
    auto*& controller = sharedSlot();
    if (!controller || !controller->window()->isVisible()) {
        delete controller;
        controller = new SupportDialogWC();
    }
    QWidget* window = controller->window();
    showCenteredInFront(window);
}

SupportDialogWC* SupportDialogWC::existing() { return sharedSlot(); }

void SupportDialogWC::releaseShared() {
    delete sharedSlot();
    sharedSlot() = nullptr;
}

SupportDialogWC::SupportDialogWC() {
    m_window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->setObjectName(QStringLiteral("SupportDialogWC"));
    m_window->setFixedSize(520, 400);
    message = new QVTextViewContainer(m_window);
    message->setObjectName(QStringLiteral("message"));
    message->setFixedHeight(66);  // three lines of the 14-point text
    m_textView = new QPlainTextEdit(m_window);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_attachmentCheckbox = new SupportDialogCheckbox(m_window);
    m_attachmentCheckbox->setObjectName(QStringLiteral("attachmentCheckbox"));
    m_attachmentCheckbox->setCheckable(true);
    m_closeDialogButton = new SupportDialogCustomButton(m_window);
    m_closeDialogButton->setObjectName(QStringLiteral("closeDialogButton"));
    m_sendButton = new SupportDialogCustomButton(m_window);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    for (auto* button : {m_closeDialogButton, m_sendButton}) button->setFixedSize(130, 32);

    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(message);
    layout->addWidget(m_textView, 1);
    layout->addWidget(m_attachmentCheckbox);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_closeDialogButton);
    buttons->addWidget(m_sendButton);
    layout->addLayout(buttons);

    connect(m_sendButton, &QAbstractButton::clicked, this, &SupportDialogWC::sendButtonPressed);
    connect(m_closeDialogButton, &QAbstractButton::clicked, this, &SupportDialogWC::closeByShortcut);
    connect(m_attachmentCheckbox, &QAbstractButton::clicked, this, &SupportDialogWC::checkboxClick);
    // No shortcut of its own: the menu's Close serves every window of the
    // program, this one as the key window; a second one would make the
    // key ambiguous and neither would act.
    windowDidLoad();
}

SupportDialogWC::~SupportDialogWC() { delete m_window; }

void SupportDialogWC::windowDidLoad() {
    using L = SupportDialogLocalizable;
    m_window->setWindowTitle(qs(L::windowTitleWith(PromoManager::getAppName())));
    TagoraBridge bridge;
    const auto tag = TagoraBridge::DefaultTag();
    bridge.setDefaultParagraphStyleWithAlignmentForTag(0, tag);
    bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 14), tag);
    bridge.setForegroundColorForTag(Color::black(), tag);
    message->setText(bridge.convertString(TagoraBridge::prepareString(L::message())));
    m_attachmentCheckbox->setTitle(L::checkboxTitle());
    m_sendButton->setTitle(L::sendButtonTitle());
    m_closeDialogButton->setTitle(L::closeButtonTitle());
    m_sendButton->awakeFromNib();
    m_closeDialogButton->awakeFromNib();
    m_attachmentCheckbox->awakeFromNib();
    m_attachmentCheckbox->setChecked(isNeedToAttachProfileReport());
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_window->setPalette(palette);
}

void SupportDialogWC::checkboxClick() { setIsNeedToAttachProfileReport(m_attachmentCheckbox->isChecked()); }

void SupportDialogWC::sendButtonPressed() {
    const std::string body = m_textView->toPlainText().toStdString();
    QPointer<SupportDialogWC> self = this;
    const auto handedOver = PromoManager::createEmailOfTypeWithBodyWithReportAttachment(
        EmailLocalizable::subjectSupport(), body, isNeedToAttachProfileReport(),
        [self](const platform::Error&) {
            if (self) self->mailNotHandedOver();
        });
    // A draft no mail program took keeps the dialog with the user's text.
    if (handedOver) closeByShortcut();
}

void SupportDialogWC::mailNotHandedOver() {
    // The starter may report only after the dialog went: it comes back as it
    // was, text and all, and says why.
    // Its alert hangs from it: a dialog minimised meanwhile comes back
    // where it was, since the alert would wait out of sight.
    if (!m_window->isVisible()) showCenteredInFront(m_window);
    else if (!isWindowOnScreen(m_window)) bringWindowForward(m_window);
    // The dialog's own table holds just the dialog's texts; the failure to
    // hand something over is told with the other opening failures.
    using L = OpenFailureLocalizable;
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText(
        L::mailNotHandedOverTitle(), L::okButtonTitle(), L::mailNotHandedOverMessage());
    AlertPresenter::shared().beginSheetModalForWindow(alert, m_window, nullptr);
}

void SupportDialogWC::closeByShortcut() { m_window->close(); }
