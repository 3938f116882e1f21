#include "review/views/UnremovedFileHintWC.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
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
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/ScreenArea.h"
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
    // It closes when it loses the focus: until it knows the window it was
    // opened from, what its buttons have to say is the whole program's.
    setPopupOwnerWindow(this, nullptr);
    setFixedWidth(kWidth);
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
    layout->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin + kArrowHeight);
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
    // above its lower-left corner, about at the button's middle. The floor
    // is taken in single precision.
    const int x =
        static_cast<int>(std::floor(static_cast<float>(position.x()) - static_cast<float>(size.width()) * 0.5f)) + 9;
    return QPoint(x, position.y() - kTipAboveMark - size.height());
}

UnremovedFileHintWC::Placement UnremovedFileHintWC::placementForPosition(QPoint position, QSize size,
                                                                         const QRect& area) {
    const QPoint centred = originForPosition(position, size);
    const int w = size.width(), h = size.height();
    const int tipX = centred.x() + w / 2;
    Placement placement{centred, w / 2, false};
    if (area.isEmpty()) return placement;

    // Above the button where the area has room for it, else below it; where
    // neither side has, on the side with more room, as far as the area goes.
    const auto fits = [&](int top) { return top >= area.top() && top + h - 1 <= area.bottom(); };
    const int below = position.y() + kTipBelowMark;
    int top = centred.y();
    if (!fits(top)) {
        if (fits(below) || (!fits(below) && position.y() - area.top() < area.bottom() - position.y())) {
            top = below;
            placement.arrowOnTop = true;
        }
        top = std::max(area.top(), std::min(top, area.bottom() + 1 - h));
    }
    const int left = std::max(area.left(), std::min(centred.x(), area.right() + 1 - w));
    placement.origin = QPoint(left, top);
    // The arrow follows the button along the edge, short of the corners.
    constexpr int kArrowInset = kArrowHalfBase + kCornerRadius;
    if (w > 2 * kArrowInset) placement.arrowX = std::clamp(tipX - left, kArrowInset, w - kArrowInset);
    return placement;
}

QPoint UnremovedFileHintWC::arrowTip() const {
    return QPoint(x() + m_placement.arrowX, m_placement.arrowOnTop ? y() : y() + height());
}

void UnremovedFileHintWC::placeAt(QPoint position) {
    m_position = position;
    const Placement placement = placementForPosition(position, size(), availableScreenAreaAt(position));
    const bool arrowMoved = placement.arrowX != m_placement.arrowX || placement.arrowOnTop != m_placement.arrowOnTop;
    if (placement.arrowOnTop != m_placement.arrowOnTop) {
        // The arrow's room moves to the edge that carries it.
        const int above = placement.arrowOnTop ? kArrowHeight : 0;
        layout()->setContentsMargins(kSideMargin, kEndMargin + above, kSideMargin, kEndMargin + kArrowHeight - above);
    }
    m_placement = placement;
    if (arrowMoved) updateShape();
    if (!arrowMoved && placement.origin == pos()) return;
    move(placement.origin);
    update();
}

void UnremovedFileHintWC::fitToMessage() {
    // Measured anew: before the first showing the labels do not tell the
    // layout that their texts changed, and it would answer from the last
    // measure.
    layout()->invalidate();
    m_sizeCorrections = 0;
    takeMessageHeight();
}

void UnremovedFileHintWC::takeMessageHeight() {
    const int height = std::max(layout()->totalHeightForWidth(kWidth), layout()->totalMinimumSize().height());
    if (height <= 0) return;
    const QSize fitted(kWidth, height);
    m_fittedHeight = height;
    // Fixed, so that the window system is told the one size it may give.
    if (minimumSize() != fitted || maximumSize() != fitted) setFixedSize(fitted);
    if (size() != fitted) resize(fitted);
    layout()->activate();
    if (m_position) placeAt(*m_position);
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
    if (place.position) {
        showControllerAtPositionWithFilePath(path, *place.position, error);
    } else {
        // The mark is out of sight as the hint opens (the list has not
        // scrolled to it yet): the hint takes its texts now and shows, fading
        // in, once the mark is in sight.
        stopFollowingMark();
        setTextsForPath(path, error);
        m_awayFromMark = true;
        if (isVisible()) hide();
        setWindowOpacity(0);
    }
    setPopupOwnerWindow(this, view);
    m_markView = view;
    m_markPosition = std::move(markPosition);
    view->installEventFilter(this);
    m_markViewGone = connect(view, &QObject::destroyed, this, [this] {
        stopFollowingMark();
        close();
    });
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
    // A list that is not shown shows no mark, nor one in a minimised window.
    const MarkPlace place = m_markView && m_markView->isVisible() && isWindowOnScreen(m_markView) ? m_markPosition() : MarkPlace{};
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
    if (windowOpacity() < 1.0) fadeTo(1.0, 300, false);
    // Active again, so that a click elsewhere closes it as before.
    activateWindow();
}

bool UnremovedFileHintWC::eventFilter(QObject* watched, QEvent* event) {
    // The view paints what it has laid out: the mark is where it is drawn
    // now. A view that hides takes its mark out of sight.
    if ((event->type() == QEvent::Paint || event->type() == QEvent::Hide) && watched == m_markView) followMark();
    return QWidget::eventFilter(watched, event);
}

bool UnremovedFileHintWC::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::LayoutRequest:
            // A font, a style or a text of its labels changed after the
            // hint was sized: it takes the height the message needs now.
            if (layout()->totalHeightForWidth(kWidth) != m_fittedHeight) takeMessageHeight();
            break;
        case QEvent::Resize:
            updateShape();
            // The window system may report a size from before the message
            // was set (an older request answered late): the hint takes its
            // own height back once that report has been handled.
            // A few times in a row at most, should a window system insist.
            if (m_fittedHeight > 0 && height() != m_fittedHeight && !m_refitPosted && m_sizeCorrections < 3) {
                m_refitPosted = true;
                ++m_sizeCorrections;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_refitPosted = false;
                        if (height() != m_fittedHeight) takeMessageHeight();
                    },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
    }
    return handled;
}

void UnremovedFileHintWC::showEvent(QShowEvent* event) {
    // Sent before the window system shows the window: it shows at the
    // height of its whole message, whatever was made before it.
    fitToMessage();
    // The display may have gained or lost its compositor since.
    updateShape();
    QWidget::showEvent(event);
}

void UnremovedFileHintWC::hideEvent(QHideEvent* event) {
    if (!m_awayFromMark) stopFollowingMark();
    QWidget::hideEvent(event);
}

void UnremovedFileHintWC::setTextsForPath(const std::string& path, const std::optional<platform::Error>& error) {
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
    fitToMessage();
}

void UnremovedFileHintWC::showControllerAtPositionWithFilePath(const std::string& path, QPoint position,
                                                               const std::optional<platform::Error>& error) {
    if (path.empty()) return;
    stopFollowingMark();
    // It belongs to the window the user pressed the button in, which stays
    // when the hint closes: what the hint's buttons have to say goes there.
    if (QWidget* active = QApplication::activeWindow(); active && active != this) setPopupOwnerWindow(this, active);
    // The texts and the height they need come first, so the window never
    // shows (nor is first made) at another message's size.
    setTextsForPath(path, error);
    showControllerAtPosition(position);
    placeAt(position);
    fadeTo(1.0, 300, false);
    raise();
    activateWindow();
}

void UnremovedFileHintWC::fadeTo(double opacity, int milliseconds, bool thenClose) {
    // One fade at a time: a hint shown again while it fades out stays.
    if (m_fade) m_fade->stop();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(milliseconds);
    fade->setEndValue(opacity);
    connect(fade, &QPropertyAnimation::finished, this, [this, thenClose] {
        if (thenClose)
            close();
        else
            update();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void UnremovedFileHintWC::hideItself() { fadeTo(0.0, 200, true); }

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

QPainterPath UnremovedFileHintWC::calloutShape() const {
    const qreal w = width(), h = height();
    const bool up = m_placement.arrowOnTop;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, up ? kArrowHeight : 0, w, h - kArrowHeight), kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    const qreal tip = m_placement.arrowX;
    const qreal tipY = up ? 0 : h, baseY = up ? kArrowHeight : h - kArrowHeight;
    arrow.moveTo(tip, tipY);
    arrow.lineTo(tip - kArrowHalfBase, baseY);
    arrow.lineTo(tip + kArrowHalfBase, baseY);
    arrow.closeSubpath();
    return body.united(arrow);
}

void UnremovedFileHintWC::updateShape() {
    // Beside the arrow and at the corners the window is transparent, which
    // a display without a compositor shows black: there the window takes
    // the callout's shape.
    shapeWindowForDisplay(this, calloutShape());
}

void UnremovedFileHintWC::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPainterPath callout = calloutShape();
    // Shaped, the window shows every pixel of its shape whole: the edge
    // pixels are filled too, not blended with a background it does not have.
    if (const QRegion shape = mask(); !shape.isEmpty()) {
        painter.setClipRegion(shape);
        painter.fillRect(rect(), Qt::white);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(callout, Qt::white);
    // A hairline edge keeps the callout apart from a white panel where the
    // window system draws no shadow.
    painter.setClipPath(callout, mask().isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
    painter.strokePath(callout, QPen(QColor(0, 0, 0, 48), 2));
}
