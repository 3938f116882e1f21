/*
 * Shows a looping picture, a spinner and a status line while the leftovers scan runs. view()
 * builds the widgets once. awakeFromNib then sets the first text, starts the spinner and the
 * animation, and viewDidLoad registers a Listener with the DependenciesTreeSeparator singleton.
 * Reports reach the Listener, go through the main queue to the controller and end in
 * setCurrentScanningDirectory, which rewrites the line and lays it out again. The destructor tells
 * the Listener to forget its owner, so any report still queued stops at the Listener and never
 * reaches a destroyed controller.
 */
#include "lists/DependenciesScanningStateViewController.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "foundation/PathsGenerator.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "lists/StateViewSupport.h"
#include "platform/Dispatch.h"
#include "strings/ScanningStateLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/SpinningProgressIndicator.h"

// The separator's listener: a shared object the separator holds weakly. The
// controller owns it and forgets it on destruction, so a report that
// arrives later finds no controller.
class DependenciesScanningStateViewController::Listener final
    : public ScanningDirectoryNameListener,
      public std::enable_shared_from_this<Listener> {
public:
    // Holds a plain pointer; forget() clears it, and forward() checks it before each use.
    explicit Listener(DependenciesScanningStateViewController* owner) : m_owner(owner) {}
    void onScanningDirectoryChangedWithDirectoryName(const std::string& directoryName) override {
        // The name is copied into the closure, so it survives the hop to another queue.
        forward([directoryName](auto* owner) { owner->onScanningDirectoryChangedWithDirectoryName(directoryName); });
    }
    void onStartSearchingForDependencies() override {
        forward([](auto* owner) { owner->onStartSearchingForDependencies(); });
    }
    void forget() { m_owner = nullptr; }
    DependenciesScanningStateViewController* owner() const { return m_owner; }

private:
    template <class F>
    void forward(F f) {
        // The line is set on the main queue anyway; the hop there keeps the
        // owner pointer from being read off the main thread.
        std::weak_ptr<Listener> weak = weak_from_this();
        platform::mainQueue().async([weak, f] {
            // Both checks run on the main queue: the lock fails once nothing holds the listener,
            // and the owner is null after forget().
            if (auto self = weak.lock(); self && self->m_owner) f(self->m_owner);
        });
    }
    DependenciesScanningStateViewController* m_owner;
};

namespace {

constexpr int kIndicatorSide = 16;
constexpr int kTextHeight = 22;

}  // namespace

DependenciesScanningStateViewController::DependenciesScanningStateViewController() = default;

DependenciesScanningStateViewController::~DependenciesScanningStateViewController() {
    // Clears the owner first, so a forward that is already queued, or any other holder of the
    // listener, reaches no controller.
    if (m_listener) m_listener->forget();
    delete m_view.data();
}

QWidget* DependenciesScanningStateViewController::view() {
    if (m_view) return m_view;
    auto* background = new ColoredView;
    background->setBackgoundColor(Color::white());
    m_view = background;
    m_view->setObjectName(QStringLiteral("DependenciesScanningStateViewController"));
    // A starting size; the event filter lays the children out again once the real size arrives.
    m_view->resize(620, 597);
    m_gifView = new AnimatedImageView(m_view);
    m_gifView->setObjectName(QStringLiteral("gifView"));
    m_textView = new QWidget(m_view);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_progressIndicator = new SpinningProgressIndicator(m_textView);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_textLabel = new QLabel(m_textView);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, 13));
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_textLabel->setPalette(palette);
    m_view->installEventFilter(this);
    awakeFromNib();
    viewDidLoad();
    return m_view;
}

void DependenciesScanningStateViewController::awakeFromNib() {
    // The constants are copied into fields, and layoutSubviews reads only those fields.
    m_gifViewHeight = kGifViewHeight;
    m_gifViewYPos = kGifViewYPos;
    // The line names the applications until the first report arrives.
    setPlainText(m_textLabel, ScanningStateLocalizable::scanningDirectoryDescriptionForScanningApplications());
    m_progressIndicator->startAnimation();
    loadAnimation();
    layoutSubviews();
}

void DependenciesScanningStateViewController::viewDidLoad() {
    m_listener = std::make_shared<Listener>(this);
    // Without a separator instance nothing is registered, and the line keeps its first text.
    if (auto separator = DependenciesTreeSeparator::GetInstance()) separator->setScanningDirectoryNameListener(m_listener);
}

void DependenciesScanningStateViewController::loadAnimation() {
    if (!m_gifView) return;
    const double scale = stateBackingScale(m_backingScale, m_view);
    m_gifView->setAnimation(GIFAnimation::createGIFAnimation(GIFAnimation::resourceData(kAnimationName, scale)));
}

void DependenciesScanningStateViewController::onScanningDirectoryChangedWithDirectoryName(const std::string& directoryName) {
    setCurrentScanningDirectory(directoryName);
}

void DependenciesScanningStateViewController::onStartSearchingForDependencies() {
    setCurrentScanningDirectory(ScanningStateLocalizable::scanningDirectoryDescriptionForScanningServiceFiles());
}

void DependenciesScanningStateViewController::setCurrentScanningDirectory(const std::string& text) {
    // The text is copied and the controller is held through a QPointer, so a queued update after
    // destruction does nothing.
    auto show = [self = QPointer<DependenciesScanningStateViewController>(this), text] {
        if (!self || !self->m_textLabel) return;
        // A report naming the Trash folder (the path from buildTrashDirectory) shows the
        // applications description instead of that path.
        const bool trash = text == PathsGenerator::GetInstance().buildTrashDirectory();
        setPlainText(self->m_textLabel,
                     trash ? ScanningStateLocalizable::scanningDirectoryDescriptionForScanningApplications() : text);
        self->layoutSubviews();
    };
    // On the main queue the line changes before the call returns; from any other queue the change
    // is queued.
    if (platform::mainQueue().isCurrent())
        show();
    else
        platform::mainQueue().async(show);
}

bool DependenciesScanningStateViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::Resize) layoutSubviews();
        // The window's screen changes reach the window, not this view.
        if (event->type() == QEvent::Show && m_view->window() != m_observedWindow) {
            followWindowScreenChanges(this, m_view, m_observedWindow);
            loadAnimation();
        }
    }
    // The window receives this event, so it is matched against the observed window, not against
    // m_view.
    if (event->type() == QEvent::ScreenChangeInternal && watched == m_observedWindow) backingPropertiesDidChange();
    return QObject::eventFilter(watched, event);
}

void DependenciesScanningStateViewController::layoutSubviews() {
    if (!m_view) return;
    const int width = m_view->width(), height = m_view->height();
    // The picture's centre sits gifViewYPos points off the view's centre
    // (above it for a negative value), the line just below the picture.
    const int side = int(m_gifViewHeight);
    // With height 597 and yPos -30: centreY = 298 - 30 = 268, so a 300-point picture spans y 118
    // to 418 and the line starts at 424.
    const int centreY = height / 2 + int(m_gifViewYPos);
    m_gifView->setGeometry((width - side) / 2, centreY - side / 2, side, side);
    // The measured text plus 4 points, at most the view width less 40. A 620-wide view and text
    // 200 points wide give 204.
    const int textWidth = std::min(width - 40, QFontMetrics(m_textLabel->font()).horizontalAdvance(m_textLabel->text()) + 4);
    // The indicator, an 8-point gap and the text: 16 + 8 + 204 = 228, centred at x (620 - 228) / 2
    // = 196.
    const int lineWidth = kIndicatorSide + 8 + std::max(0, textWidth);
    // The left edge is never under 20 and the width never over width - 40, which keeps the line at
    // least 20 points inside the left edge.
    m_textView->setGeometry(std::max(20, (width - lineWidth) / 2), centreY + side / 2 + 6, std::min(lineWidth, width - 40),
                            kTextHeight);
    // Centres the 16-point spinner vertically in the 22-point line: (22 - 16) / 2 = 3.
    m_progressIndicator->setGeometry(0, (kTextHeight - kIndicatorSide) / 2, kIndicatorSide, kIndicatorSide);
    // The label starts after the spinner and the gap and takes the rest of the line.
    m_textLabel->setGeometry(kIndicatorSide + 8, 0, std::max(0, m_textView->width() - kIndicatorSide - 8), kTextHeight);
}
