#include "review/views/UnremovedFileHintWC.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/Consts.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/PromoSettings.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "removal/FinderRemoverItem.h"
#include "strings/SelectedFilesLocalizable.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/TagoraBridge.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

const TagoraBridge& tagoraBridge() {
    static const TagoraBridge bridge = [] {
        TagoraBridge b;
        b.setDefaultParagraphStyleWithAlignmentForTag(0, TagoraBridge::DefaultTag());
        b.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 13), TagoraBridge::DefaultTag());
        b.setForegroundColorForTag(Color::fromRgb255(94, 97, 103), TagoraBridge::DefaultTag());
        // The name is shown in blue, not in a bold face.
        b.setForegroundColorForTag(Color::fromRgb255(53, 141, 210), "b");
        return b;
    }();
    return bridge;
}

}  // namespace

UnremovedFileHintWC& UnremovedFileHintWC::sharedController() {
    static UnremovedFileHintWC* controller = new UnremovedFileHintWC();
    return *controller;
}

UnremovedFileHintWC::UnremovedFileHintWC()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      m_title(new QLabel(this)),
      m_subtitle(new AttributedLabel(this)),
      m_howToButton(new UnremovedHintButton(this)),
      m_showInFinderButton(new UnremovedHintButton(this)),
      m_closeButton(new QPushButton(QString::fromUtf8("\u2715"), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(320);
    QFont titleFont = FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueBold, 14);
    m_title->setFont(titleFont);
    m_closeButton->setFlat(true);
    m_closeButton->setFixedSize(18, 18);
    setObjectName(QStringLiteral("UnremovedFileHintWC"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_howToButton->setObjectName(QStringLiteral("howToButton"));
    m_showInFinderButton->setObjectName(QStringLiteral("showInFinderButton"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_howToButton->setTitle(SelectedFilesLocalizable::unremovedFileHintButtonReadMore());
    m_showInFinderButton->setTitle(SelectedFilesLocalizable::unremovedFileHintButtonShowInFinder());
    for (auto* button : {m_howToButton, m_showInFinderButton}) {
        button->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 13));
        button->awakeFromNib();
        button->setCursor(Qt::PointingHandCursor);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10 + kArrowHeight);
    auto* top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_closeButton);
    layout->addLayout(top);
    layout->addWidget(m_subtitle);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_howToButton);
    buttons->addStretch(1);
    buttons->addWidget(m_showInFinderButton);
    layout->addLayout(buttons);

    connect(m_closeButton, &QPushButton::clicked, this, &UnremovedFileHintWC::hideItself);
    connect(m_howToButton, &QAbstractButton::clicked, this, &UnremovedFileHintWC::showHelpVideoPressed);
    connect(m_showInFinderButton, &QAbstractButton::clicked, this, &UnremovedFileHintWC::showInFindrPressed);
}

UnremovedFileHintWC::Kind UnremovedFileHintWC::kindOfPath(const std::string& path) {
    if (ApplicationDirectoryUtils::isApplicationAtPath(path)) return Kind::Application;
    bool directory = false;
    if (platform::fileExists(path, &directory) && directory) return Kind::Folder;
    return Kind::File;
}

QPoint UnremovedFileHintWC::originForPosition(QPoint position, QSize size) {
    // The arrow at the bottom middle points at the button from 25 points
    // above its lower-left corner, about at the button's middle. The hint is
    // never moved elsewhere: the arrow must stay on the button. The floor is
    // taken in single precision.
    const int x =
        static_cast<int>(std::floor(static_cast<float>(position.x()) - static_cast<float>(size.width()) * 0.5f)) + 9;
    return QPoint(x, position.y() - 25 - size.height());
}

void UnremovedFileHintWC::placeAt(QPoint position) {
    const QPoint origin = originForPosition(position, size());
    if (origin == pos()) return;
    move(origin);
    update();
}

void UnremovedFileHintWC::showControllerAtPosition(QPoint position) {
    if (isVisible()) return;
    setWindowOpacity(0);
    placeAt(position);
    show();
}

std::optional<std::string> UnremovedFileHintWC::reasonMessageForPath(const std::string& path,
                                                                     const std::optional<platform::Error>& error) {
    const std::string name = TagoraBridge::prepareString(platform::lastPathComponent(path));
    // A lock answers "not permitted" like a missing privilege, but only the
    // lock's owner can lift it: say so, as the item's state shows it now.
    const FinderRemoverItem state{path};
    if (state.hasAnyErrorType({RemoveErrorType::FileLocked}))
        return SelectedFilesLocalizable::unremovedFileHintMessageLockedWithName(name);
    if (state.hasAnyErrorType({RemoveErrorType::ParentFolderLocked}))
        return SelectedFilesLocalizable::unremovedFileHintMessageInLockedFolderWithName(name);
    if (error && !error->message.empty() && !isPermissionError(*error))
        return SelectedFilesLocalizable::unremovedFileHintMessageWithNameReason(name,
                                                                               TagoraBridge::prepareString(error->message));
    return std::nullopt;
}

void UnremovedFileHintWC::showControllerAtMarkWithFilePath(QWidget* view, MarkPosition markPosition,
                                                           const std::string& path,
                                                           const std::optional<platform::Error>& error) {
    if (path.empty() || !view || !markPosition) return;
    const MarkPlace place = markPosition();
    if (place.gone) return;
    // A mark out of sight as the hint opens (the list has not scrolled to it
    // yet): the hint gets its texts now and shows once the mark is in sight.
    showControllerAtPositionWithFilePath(path, place.position.value_or(pos()), error);
    m_markView = view;
    m_markPosition = std::move(markPosition);
    view->installEventFilter(this);
    m_markViewGone = connect(view, &QObject::destroyed, this, [this] {
        stopFollowingMark();
        close();
    });
    if (!place.position) followMark();
}

void UnremovedFileHintWC::stopFollowingMark() {
    if (m_markView) m_markView->removeEventFilter(this);
    disconnect(m_markViewGone);
    m_markView = nullptr;
    m_markPosition = nullptr;
    m_awayFromMark = false;
}

void UnremovedFileHintWC::followMark() {
    if (!m_markPosition || (!isVisible() && !m_awayFromMark)) return;
    // A list that is not shown shows no mark.
    const MarkPlace place = m_markView && m_markView->isVisible() ? m_markPosition() : MarkPlace{};
    if (place.gone) {
        stopFollowingMark();
        close();
        return;
    }
    if (!place.position) {
        if (!isVisible()) return;
        m_awayFromMark = true;
        hide();
        return;
    }
    placeAt(*place.position);
    if (!m_awayFromMark) return;
    m_awayFromMark = false;
    show();
    raise();
    // Active again, so that a click elsewhere closes it as before.
    activateWindow();
}

bool UnremovedFileHintWC::eventFilter(QObject* watched, QEvent* event) {
    // The view paints what it has laid out: the mark is where it is drawn
    // now. A view that hides takes its mark out of sight.
    if ((event->type() == QEvent::Paint || event->type() == QEvent::Hide) && watched == m_markView) followMark();
    return QWidget::eventFilter(watched, event);
}

void UnremovedFileHintWC::hideEvent(QHideEvent* event) {
    if (!m_awayFromMark) stopFollowingMark();
    QWidget::hideEvent(event);
}

void UnremovedFileHintWC::showControllerAtPositionWithFilePath(const std::string& path, QPoint position,
                                                               const std::optional<platform::Error>& error) {
    if (path.empty()) return;
    stopFollowingMark();
    showControllerAtPosition(position);
    m_filePath = path;
    const std::string name = TagoraBridge::prepareString(platform::lastPathComponent(path));
    std::string title, message;
    switch (kindOfPath(path)) {
        case Kind::Application:
            title = SelectedFilesLocalizable::unremovedFileHintTitleAboutApp();
            message = SelectedFilesLocalizable::unremovedFileHintMessageAboutAppWithName(name);
            break;
        case Kind::Folder:
            title = SelectedFilesLocalizable::unremovedFileHintTitleAboutFolder();
            message = SelectedFilesLocalizable::unremovedFileHintMessageAboutFolderWithName(name);
            break;
        case Kind::File:
            title = SelectedFilesLocalizable::unremovedFileHintTitleAboutFile();
            message = SelectedFilesLocalizable::unremovedFileHintMessageAboutFileWithName(name);
            break;
    }
    if (auto reason = reasonMessageForPath(path, error)) message = *reason;
    m_title->setText(QString::fromStdString(title));
    m_subtitle->setAttributedStringValue(tagoraBridge().convertString(message));
    // Laid out now, so the placement below uses the height of the new texts.
    layout()->activate();
    resize(width(), layout()->totalHeightForWidth(width()));
    placeAt(position);

    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(300);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] { update(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    raise();
    activateWindow();
}

void UnremovedFileHintWC::hideItself() {
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(200);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] { close(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void UnremovedFileHintWC::showHelpVideoPressed() {
    if (auto url = URLWithUTMmarksFromString(makerURLWithPath("/how-to/remove-apps-protected-by-sip")))
        WorkspaceRequests::openURL(*url, this);
}

void UnremovedFileHintWC::showInFindrPressed() {
    if (!m_filePath.empty()) WorkspaceRequests::revealFile(m_filePath, this);
}

void UnremovedFileHintWC::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A click anywhere else closes the hint at once.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) close();
}

void UnremovedFileHintWC::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, h - kArrowHeight), 4, 4);
    QPainterPath arrow;
    const qreal tip = w / 2;
    arrow.moveTo(tip, h);
    arrow.lineTo(tip - 4, h - kArrowHeight);
    arrow.lineTo(tip + 4, h - kArrowHeight);
    arrow.closeSubpath();
    const QPainterPath callout = shape.united(arrow);
    painter.fillPath(callout, Qt::white);
    // A hairline edge keeps the callout apart from a white panel where the
    // window system draws no shadow.
    painter.setClipPath(callout);
    painter.strokePath(callout, QPen(QColor(0, 0, 0, 48), 2));
}
