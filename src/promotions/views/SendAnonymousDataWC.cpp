/*
 * Builds and runs the consent dialog for sending anonymous usage data. One controller lives in a
 * function-local static slot: showIfNeeded creates it on first use and shows the same window again
 * on later calls, and releaseShared deletes it. The buttons set m_choice and then end the dialog.
 * The dialog's finished signal stores the choice, resets it and asks ServerCommunication to send
 * the collected data. Closing by the title-bar button or Escape never sets m_choice, so it counts
 * as declining.
 */
#include "promotions/views/SendAnonymousDataWC.h"

#include "promotions/views/WindowPlacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/PromoSettings.h"
#include "preferences/PreferencesGeneralView.h"
#include "promotions/ServerCommunication.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/SendAnonymousDataWCLocalizable.h"
#include "ui-kit/Color.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/QVTextViewContainer.h"

namespace {

// A reference to the static pointer lets showIfNeeded create into the slot and releaseShared null
// it through the same storage.
SendAnonymousDataWC*& sharedSlot() {
    static SendAnonymousDataWC* controller = nullptr;
    return controller;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The window's text colour.
Color textColor() { return Color::black(); }

}  // namespace

void SendAnonymousDataWC::showIfNeeded() {
    auto*& controller = sharedSlot();
    // The window is not deleted on close, so later calls reuse it. Only m_choice, which
    // windowWillClose resets, differs from the previous showing.
    if (!controller) controller = new SendAnonymousDataWC();
    QDialog* window = controller->window();
    showCenteredInFront(window);
}

SendAnonymousDataWC* SendAnonymousDataWC::existing() { return sharedSlot(); }

void SendAnonymousDataWC::releaseShared() {
    // Deleting a null pointer does nothing, so a second call, or a call before any showing,
    // changes nothing.
    delete sharedSlot();
    sharedSlot() = nullptr;
}

SendAnonymousDataWC::SendAnonymousDataWC() {
    // The dialog has no parent: it is a top-level window that the controller's destructor deletes,
    // not Qt's object tree.
    aWindow = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    aWindow->setObjectName(QStringLiteral("aWindow"));
    aWindow->setModal(false);
    aWindow->setFixedSize(460, 190);
    aWindow->setAutoFillBackground(true);
    QPalette palette = aWindow->palette();
    palette.setColor(QPalette::Window, Qt::white);
    aWindow->setPalette(palette);

    titleTextField = new QLabel(aWindow);
    titleTextField->setObjectName(QStringLiteral("titleTextField"));
    titleTextField->setTextFormat(Qt::PlainText);
    titleTextField->setWordWrap(true);
    titleTextField->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueBold, 14));
    descriptionTextViewContainer = new QVTextViewContainer(aWindow);
    descriptionTextViewContainer->setObjectName(QStringLiteral("descriptionTextViewContainer"));
    m_noButton = new QPushButton(aWindow);
    m_noButton->setObjectName(QStringLiteral("noButton"));
    m_yesButton = new QPushButton(aWindow);
    m_yesButton->setObjectName(QStringLiteral("yesButton"));
    // Return declines: consent is never given by a stray key press.
    m_yesButton->setAutoDefault(false);
    m_noButton->setAutoDefault(true);
    m_noButton->setDefault(true);

    auto* layout = new QVBoxLayout(aWindow);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->addWidget(titleTextField);
    layout->addWidget(descriptionTextViewContainer, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_noButton);
    buttons->addWidget(m_yesButton);
    layout->addLayout(buttons);

    connect(m_yesButton, &QPushButton::clicked, this, &SendAnonymousDataWC::yesButtonPressed);
    connect(m_noButton, &QPushButton::clicked, this, &SendAnonymousDataWC::noButtonPressed);
    // Every way of closing ends here: the buttons, the close button, Escape.
    connect(aWindow, &QDialog::finished, this, [this](int) { windowWillClose(); });
    // This runs last because it fills in the texts of the widgets created above.
    windowDidLoad();
}

SendAnonymousDataWC::~SendAnonymousDataWC() { delete aWindow; }

void SendAnonymousDataWC::windowDidLoad() {
    using L = SendAnonymousDataWCLocalizable;
    m_choice = false;
    configureSendAnonymousDataDescriptionTextField();
    aWindow->setWindowTitle(qs(L::windowTitle()));
    titleTextField->setText(qs(L::messageTitle()));
    QPalette palette = titleTextField->palette();
    palette.setColor(QPalette::WindowText, textColor().toQColor());
    titleTextField->setPalette(palette);
    m_yesButton->setText(qs(L::acceptButton()));
    m_noButton->setText(qs(L::declineButton()));
}

void SendAnonymousDataWC::configureSendAnonymousDataDescriptionTextField() {
    // The tag styles are built once and cached in tagora; later calls only convert the text again.
    // The link tag gets a target only when a terms address is configured.
    if (!tagora) {
        TagoraBridge bridge;
        const auto tag = TagoraBridge::DefaultTag();
        bridge.setDefaultParagraphStyleWithAlignmentForTag(0, tag);
        bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 12), tag);
        bridge.setForegroundColorForTag(textColor(), tag);
        bridge.setCursorForTag(Qt::ArrowCursor, tag);
        bridge.setForegroundColorForTag(Color::fromRgb255(46, 108, 182), "link");
        if (auto terms = PromoSettings::shared().getSendAnonymousDataTermsURL()) bridge.setLinkForTag(*terms, "link");
        tagora = std::move(bridge);
    }
    // The message goes through the preferences view's tagging helper and is then converted with
    // the cached styles.
    descriptionTextViewContainer->setText(tagora->convertString(
        PreferencesGeneralView::taggedUsageDataDescription(SendAnonymousDataWCLocalizable::messageDescription())));
}

// The choice must be set before accept, because accept emits finished, which at once runs
// windowWillClose and stores m_choice.
void SendAnonymousDataWC::yesButtonPressed() {
    m_choice = true;
    aWindow->accept();
}

void SendAnonymousDataWC::noButtonPressed() {
    m_choice = false;
    // reject also emits finished, so windowWillClose stores false.
    aWindow->reject();
}

void SendAnonymousDataWC::windowWillClose() {
    // The answer is stored before sendCollectedRemovedData runs, so that call happens with the
    // updated setting.
    UserDefaultsSettings::GetInstance().setSendAnonymousData(m_choice);
    m_choice = false;  // the next showing asks afresh
    ServerCommunication::shared().sendCollectedRemovedData();
}
