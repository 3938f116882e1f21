/*
 * Runs the hint strip under the scan results, which shows one of two state views. The propose view
 * shows an arrow and asks for an application to be selected or dropped. The processing view names
 * the applications being searched. DragAndDropHintViewController builds its view lazily, creates
 * both state controllers and subscribes to drag-and-drop changes. Each change, and each
 * setScanningState call, runs update(). update() reads the selected names from the shared
 * coordinator, feeds both controllers, then shows the processing view when names exist and the
 * propose view otherwise. Event filters keep the children sized to the strip.
 */
#include "shell/DragAndDropHintViewController.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "settings/BouncingArrow.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/DragAndDropInterfaces.h"
#include "shell/ShellServices.h"
#include "strings/ScanResultsBottomHintLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/LeftArrowView.h"
#include "ui-kit/MultilineWordWrapTextField.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/UIAccessibilityID.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

constexpr int kArrowWidth = 34;
constexpr int kArrowHeight = 22;
constexpr int kArrowLeft = 24;

// Builds a centred, word-wrapping label owned by parent. bold switches both the font and the text
// colour.
QLabel* makeLabel(QWidget* parent, const char* name, double size, bool bold = false) {
    auto* label = new MultilineWordWrapTextField(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(FontsFactory::fontWithNameSize(bold ? FontsFactory::FontName::openSansSemibold : FontsFactory::FontName::openSans, size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hexColor(bold ? "3B3F4C" : "6B7086").toQColor());
    label->setPalette(palette);
    return label;
}

// Bounces the arrow leftward from 0 to -kBounceDistance under BouncingAnimationKey;
// removeAnimation with that key stops it.
void addBounce(QWidget* arrow) {
    WidgetAnimations::addAnimation(
        arrow,
        AnimationManager::bouncingAlongXAxisFromToWithouDelay(0, -ProposeDragAndDropStateViewController::kBounceDistance,
                                                             false),
        ProposeDragAndDropStateViewController::BouncingAnimationKey);
}

}  // namespace

// --- Propose state

ProposeDragAndDropStateViewController::ProposeDragAndDropStateViewController() = default;
// m_view is a QPointer: if the hint view already deleted this view as its child, data() is null
// and the delete does nothing.
ProposeDragAndDropStateViewController::~ProposeDragAndDropStateViewController() { delete m_view.data(); }

// Built once, at a starting width of 600, and resized afterwards by whoever holds it.
QWidget* ProposeDragAndDropStateViewController::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ProposeDragAndDropStateViewController"));
    m_view->resize(600, DragAndDropHintViewController::kStripHeight);
    m_hintArrow = new LeftArrowView(m_view);
    m_hintArrow->resize(kArrowWidth, kArrowHeight);
    m_hintArrow->setObjectName(QStringLiteral("hintArrow"));
    m_selectApplicationLabel = makeLabel(m_view, "selectApplicationLabel", 13);
    m_conjunctionLabel = makeLabel(m_view, "conjunctionLabel", 12);
    m_dragAndDropLabel = makeLabel(m_view, "dragAndDropLabel", 13, true);
    // The filter relays the view's resizes to layoutSubviews and its hiding to viewDidDisappear.
    m_view->installEventFilter(this);
    layoutSubviews();
    awakeFromNib();
    return m_view;
}

void ProposeDragAndDropStateViewController::awakeFromNib() {
    setPlainText(m_conjunctionLabel, ScanResultsBottomHintLocalizable::hintsConjunction());
    // The first bounce on waking does not ask the setting.
    addBounce(m_hintArrow);
}

void ProposeDragAndDropStateViewController::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width(), height = m_view->height();
    // The text sits clear of the arrow on both sides: 24+34+16 = 74, so a 600-wide view gives
    // labels 600-148 = 452 wide, and anything under 148 wide gives 0.
    const int textLeft = kArrowLeft + kArrowWidth + 16;
    const int textWidth = std::max(0, width - 2 * textLeft);
    m_hintArrow->move(kArrowLeft, (height - kArrowHeight) / 2);
    m_selectApplicationLabel->setGeometry(textLeft, 10, textWidth, 36);
    m_conjunctionLabel->setGeometry(textLeft, 46, textWidth, 16);
    m_dragAndDropLabel->setGeometry(textLeft, 62, textWidth, 32);
}

bool ProposeDragAndDropStateViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::Resize) layoutSubviews();
        // Hiding drops the arrow and its bounce, so the next non-scanning update sees a hidden
        // arrow and may bounce again.
        if (event->type() == QEvent::Hide) viewDidDisappear();
    }
    // Returns the base result, so the view still receives every event.
    return QObject::eventFilter(watched, event);
}

void ProposeDragAndDropStateViewController::viewDidDisappear() {
    if (!m_hintArrow) return;
    m_hintArrow->hide();
    WidgetAnimations::removeAnimation(m_hintArrow, BouncingAnimationKey);
}

void ProposeDragAndDropStateViewController::updateFromHint(const DragAndDropHintViewController& hint) {
    // Makes sure the labels exist before any text is set.
    view();
    m_isScanning = hint.scanningState() == DragAndDropHintViewController::ScanningState::InProgress;
    setPlainText(m_selectApplicationLabel, m_isScanning ? ScanResultsBottomHintLocalizable::waitForSelectApplication()
                                                        : ScanResultsBottomHintLocalizable::selectApplication());
    setPlainText(m_dragAndDropLabel, ScanResultsBottomHintLocalizable::dragAndDropApplication());
    setSafeAccessibilityIdentifier(m_dragAndDropLabel, m_isScanning ? UIAccessibilityID::labelScanning
                                                                    : UIAccessibilityID::labelScanCompleted);
    // The arrow is shown only when not scanning. The first change from hidden to shown may bounce
    // once, and only if the setting allows. The setting is then switched off. Starting a scan
    // stops the bounce.
    const bool wasHidden = m_hintArrow->isHidden();
    m_hintArrow->setHidden(m_isScanning);
    if (wasHidden && !m_isScanning) {
        auto& settings = UserDefaultsSettings::GetInstance();
        if (settings.shouldApplyBouncingAnimationForArrow(BouncingArrow::ScanResults())) {
            addBounce(m_hintArrow);
            settings.setArrowTypeEnabled(BouncingArrow::ScanResults(), false);
        }
    } else if (!wasHidden && m_isScanning) {
        WidgetAnimations::removeAnimation(m_hintArrow, BouncingAnimationKey);
    }
}

// --- Processing state

ProcessingDragAndDropStateViewController::ProcessingDragAndDropStateViewController() = default;
ProcessingDragAndDropStateViewController::~ProcessingDragAndDropStateViewController() { delete m_view.data(); }

QWidget* ProcessingDragAndDropStateViewController::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ProcessingDragAndDropStateViewController"));
    m_firstRowLabel = makeLabel(m_view, "firstRowLabel", 13);
    m_secondRowLabel = makeLabel(m_view, "secondRowLabel", 13, true);
    // Places the rows around mid-height with 16 on each side: at height 100 the first row spans y
    // 20–46 and the second y 50–80.
    auto layoutRows = [this] {
        const int width = m_view->width(), height = m_view->height();
        m_firstRowLabel->setGeometry(16, height / 2 - 30, std::max(0, width - 32), 26);
        m_secondRowLabel->setGeometry(16, height / 2, std::max(0, width - 32), 30);
    };
    m_view->resize(600, DragAndDropHintViewController::kStripHeight);
    layoutRows();
    // A small filter object parented to the view, so it dies with it. It returns false so the
    // resize still reaches the view.
    struct Relayout : QObject {
        std::function<void()> run;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) run();
            return false;
        }
    };
    auto* relayout = new Relayout;
    relayout->setParent(m_view);
    relayout->run = layoutRows;
    m_view->installEventFilter(relayout);
    return m_view;
}

void ProcessingDragAndDropStateViewController::updateFromHint(const DragAndDropHintViewController& hint) {
    view();
    const auto& names = hint.droppedAppNames();
    // With no names the labels keep their previous text; update() then shows the propose view
    // instead.
    if (names.empty()) return;
    setPlainText(m_firstRowLabel,
                 ScanResultsBottomHintLocalizable::searchingServiceFilesAfterDragAndDropWithCountOfApps(
                     static_cast<int64_t>(names.size())));
    // Joins names with ", ": {"A","B"} becomes "A, B".
    std::string joined;
    for (const auto& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    setPlainText(m_secondRowLabel, joined);
}

// --- The hint

DragAndDropHintViewController::DragAndDropHintViewController() = default;

DragAndDropHintViewController::~DragAndDropHintViewController() {
    // Cleared first: the callback's QPointer stays non-null until QObject's own destructor runs,
    // so that check alone would not block a call during teardown.
    m_observer = {};
    // The state views shown are the hint view's children: they go with it.
    if (m_view) m_view->removeEventFilter(this);
    // Deletes the children too. The state controllers' QPointers then read null, so their
    // destructors delete nothing twice.
    delete m_view.data();
}

QWidget* DragAndDropHintViewController::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DragAndDropHintViewController"));
    m_view->resize(600, kStripHeight);
    m_backgroundView = new ColoredView(m_view);
    m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
    m_backgroundView->setGeometry(m_view->rect());
    m_view->installEventFilter(this);
    awakeFromNib();
    return m_view;
}

void DragAndDropHintViewController::awakeFromNib() {
    m_backgroundView->setBackgoundColor(dragAndDropHintBackgroundColor());
    m_proposeStateVC = std::make_unique<ProposeDragAndDropStateViewController>();
    m_processingStateVC = std::make_unique<ProcessingDragAndDropStateViewController>();
    // The callback checks this QPointer and does nothing once the hint object is destroyed.
    QPointer<DragAndDropHintViewController> self = this;
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kOnDragAndDropManagerChangedNotificationName), [self](const platform::Notification&) {
            if (self) self->update();
        });
    // Fills the labels and picks a state right away, without waiting for a notification.
    update();
}

void DragAndDropHintViewController::setScanningState(ScanningState state) {
    m_scanningState = state;
    update();
}

void DragAndDropHintViewController::update() {
    // Nothing before the view is loaded.
    if (!m_proposeStateVC) return;
    auto coordinator = ShellServices::shared().dragAndDrop;
    // Without a coordinator the list is empty and the propose view is shown.
    m_droppedAppNames = coordinator ? coordinator->selectedAppNames() : std::vector<std::string>{};
    // Both controllers are refreshed every time, which also builds both views, even though only
    // one is shown.
    m_proposeStateVC->updateFromHint(*this);
    m_processingStateVC->updateFromHint(*this);
    if (m_droppedAppNames.empty()) {
        hideStateView(m_processingStateVC->view());
        showStateView(m_proposeStateVC->view());
    } else {
        hideStateView(m_proposeStateVC->view());
        showStateView(m_processingStateVC->view());
    }
}

void DragAndDropHintViewController::showStateView(QWidget* stateView) {
    if (!stateView) return;
    // Already shown here: nothing to do.
    if (stateView->parentWidget() == m_view && !stateView->isHidden()) return;
    // Qt's setParent leaves the widget hidden, so show() must follow, after sizing it to fill the
    // strip.
    stateView->setParent(m_view);
    stateView->setGeometry(m_view->rect());
    stateView->show();
}

void DragAndDropHintViewController::hideStateView(QWidget* stateView) {
    // A state view never parented here is left untouched; only a visible child is hidden.
    if (stateView && stateView->parentWidget() && !stateView->isHidden()) stateView->hide();
}

bool DragAndDropHintViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize) {
        if (m_backgroundView) m_backgroundView->setGeometry(m_view->rect());
        // Only state views that are children of the strip follow its size; the others keep theirs.
        for (QWidget* stateView : {m_proposeStateVC ? m_proposeStateVC->view() : nullptr,
                                   m_processingStateVC ? m_processingStateVC->view() : nullptr})
            if (stateView && stateView->parentWidget() == m_view) stateView->setGeometry(m_view->rect());
    }
    return QObject::eventFilter(watched, event);
}
