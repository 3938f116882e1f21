/*
 * Builds one scan-summary block on the first view() call: a bordered, clickable view holding an
 * icon, two key/value rows, a dashed separator and a size column with a spinning indicator. The
 * owner edits displayData() in place and calls updateView(), which copies it into the labels and
 * lays them out again; resizes reach the same layout through an event filter on the view. Every
 * layout pass is reported to the weakly held delegate, and the view's clicked signal reaches the
 * delegate through categoryClick(). The left edge of the values column only moves right, shared
 * between setValuesMinX and the layout, so a caller can push one edge to several blocks.
 */
#include "lists/SummaryScanInfoForGroupVC.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/SpinningProgressIndicator.h"

namespace {

constexpr int kBlockWidth = 480;
constexpr int kIconLeft = 14;
constexpr int kIconSide = 60;
constexpr int kKeysLeft = 90;
constexpr int kKeyValueGap = 12;
constexpr int kFirstRowTop = 15;
constexpr int kSecondRowTop = 45;
constexpr int kRowHeight = 26;
constexpr int kSizeColumnLeft = 320;
constexpr int kRightMargin = 16;
constexpr int kIndicatorSide = 16;
constexpr int kIndicatorGap = 8;

// Black at 20% opacity, used for both the outer border and the dashed separator.
QColor borderColor() { return QColor::fromRgbF(0, 0, 0, 0.2f); }

// The labels let mouse events through to the block view underneath, so a press anywhere on the
// block counts toward a click.
QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColor(QLabel* label, std::string_view hex) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hexColor(hex).toQColor());
    label->setPalette(palette);
}

// Width of the label's current text in its font, independent of the label's geometry; the layout
// uses it for the key column and for placing the indicator.
int textWidth(const QLabel* label) { return QFontMetrics(label->font()).horizontalAdvance(label->text()); }

}  // namespace

// --- Views

SummaryScanInfoForGroupView::SummaryScanInfoForGroupView(QWidget* parent) : CursorAssociatedColorView(parent) {
    // The base asked for its cursor before this class's answer existed.
    cursorUpdate();
}

void SummaryScanInfoForGroupView::paintEvent(QPaintEvent* event) {
    CursorAssociatedColorView::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point offset, together with width-1 and height-1, puts the 1-pixel pen on pixel
    // centres, so the whole border lies inside the widget.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void SummaryScanInfoForGroupView::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a press with any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SummaryScanInfoForGroupView::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs an armed left press and a left release inside the view; releasing outside the
    // view cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click) emit clicked();
}

void DashedLeftBorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(borderColor(), 1);
    // Dashes of 6 and gaps of 2, in units of the pen width, so 6 and 2 pixels at width 1.
    pen.setDashPattern({6, 2});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Qt measures y downwards; the segment keeps 1 point clear at both ends.
    // The line is centred on the left edge, so half of it falls outside.
    painter.drawLine(QPointF(0, height() - 1), QPointF(0, 1));
}

// --- Block

SummaryScanInfoForGroupVC::SummaryScanInfoForGroupVC() = default;
// The view is created without a parent, so the block deletes it; data() is null if Qt has already
// destroyed it, and deleting null does nothing.
SummaryScanInfoForGroupVC::~SummaryScanInfoForGroupVC() { delete m_view.data(); }

QWidget* SummaryScanInfoForGroupVC::view() {
    // Later calls return the same view, so everything below runs once.
    if (m_view) return m_view;
    m_view = new SummaryScanInfoForGroupView;
    m_view->setObjectName(QStringLiteral("SummaryScanInfoForGroupVC"));
    m_view->resize(kBlockWidth, int(kViewHeight));
    m_icon = makeLabel(m_view, "icon");
    m_icon->setAlignment(Qt::AlignCenter);
    m_firstKeyLabel = makeLabel(m_view, "firstKeyLabel");
    m_firstValueLabel = makeLabel(m_view, "firstValueLabel");
    m_secondKeyLabel = makeLabel(m_view, "secondKeyLabel");
    m_secondValueLabel = makeLabel(m_view, "secondValueLabel");
    m_sizeLabel = makeLabel(m_view, "sizeLabel");
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The texts the layout starts with, until the owner fills them.
    m_firstKeyLabel->setText(QStringLiteral("Label"));
    m_firstValueLabel->setText(QStringLiteral("0"));
    m_secondKeyLabel->setText(QStringLiteral("Label:"));
    m_secondValueLabel->setText(QStringLiteral("0"));
    m_sizeSeparator = new DashedLeftBorderView(m_view);
    m_sizeSeparator->setObjectName(QStringLiteral("sizeSeparator"));
    m_sizeProgressIndicator = new SpinningProgressIndicator(m_view);
    m_sizeProgressIndicator->setObjectName(QStringLiteral("sizeProgressIndicator"));
    // The block watches its own view so that every resize lays the subviews out again.
    m_view->installEventFilter(this);
    connect(m_view, &SummaryScanInfoForGroupView::clicked, this, &SummaryScanInfoForGroupVC::categoryClick);
    // Styling comes last because it ends in updateView and layout, which need every subview to
    // exist.
    awakeFromNib();
    return m_view;
}

void SummaryScanInfoForGroupVC::awakeFromNib() {
    m_sizeProgressIndicator->setAlphaValue(0.5);
    m_sizeProgressIndicator->startAnimation();
    m_view->setBackgoundColor(Color::white());
    using Face = FontsFactory::FontName;
    m_firstKeyLabel->setFont(FontsFactory::fontWithNameSize(Face::openSansSemibold, 16));
    m_secondKeyLabel->setFont(FontsFactory::fontWithNameSize(Face::openSans, 16));
    m_firstValueLabel->setFont(FontsFactory::fontWithNameSize(Face::openSansSemibold, 16));
    m_secondValueLabel->setFont(FontsFactory::fontWithNameSize(Face::openSansSemibold, 16));
    m_sizeLabel->setFont(FontsFactory::fontWithNameSize(Face::openSansSemibold, 20));
    setTextColor(m_firstKeyLabel, "5e73a3");
    setTextColor(m_secondKeyLabel, "626262");
    setTextColor(m_firstValueLabel, "626262");
    setTextColor(m_secondValueLabel, "626262");
    setTextColor(m_sizeLabel, "5e73a3");
    updateView();
}

void SummaryScanInfoForGroupVC::updateView() {
    if (!m_view) return;
    // An unset pair leaves the labels' current text, including the placeholder texts set when the
    // view was built.
    if (const auto& pair = m_displayData.firstKeyValuePair) {
        setPlainText(m_firstKeyLabel, pair->first);
        setPlainText(m_firstValueLabel, pair->second);
    }
    if (const auto& pair = m_displayData.secondKeyValuePair) {
        // The colon is added here, so the second key in the display data carries none.
        setPlainText(m_secondKeyLabel, pair->first + ":");
        setPlainText(m_secondValueLabel, pair->second);
    }
    if (m_displayData.image.isNull())
        m_icon->clear();
    else
        m_icon->setPixmap(QPixmap::fromImage(m_displayData.image.scaled(
            kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    setPlainText(m_sizeLabel, m_displayData.size);
    m_sizeProgressIndicator->setHidden(m_displayData.progressIndicatorHidden);
    // Laid out again because the key widths and the size text's width depend on the new texts.
    layoutSubviews();
}

bool SummaryScanInfoForGroupVC::pointingHandCursorEnabled() const {
    // view() is non-const because it may build the view, so even reading this flag creates the
    // block's widgets on first use.
    auto* self = const_cast<SummaryScanInfoForGroupVC*>(this);
    auto* view = qobject_cast<SummaryScanInfoForGroupView*>(self->view());
    return view && view->pointingHandCursorEnabled();
}

void SummaryScanInfoForGroupVC::setPointingHandCursorEnabled(bool enabled) {
    if (auto* view = qobject_cast<SummaryScanInfoForGroupView*>(this->view())) view->setPointingHandCursorEnabled(enabled);
}

double SummaryScanInfoForGroupVC::valuesMinX() const { return m_firstValueLabel ? m_firstValueLabel->x() : 0; }

void SummaryScanInfoForGroupVC::setValuesMinX(double x) {
    // Does nothing before the view exists, or for any x not strictly greater than the current
    // constant; a NaN also fails this comparison.
    if (!m_view || !(x > m_valuesMinXConstant)) return;
    m_valuesMinXConstant = x;
    layoutSubviews();
}

void SummaryScanInfoForGroupVC::categoryClick() {
    // When the weak delegate gives null, the click goes unreported.
    if (auto* delegate = m_delegate.get()) delegate->summaryScanInfoForGroupVCDidClick(this);
}

bool SummaryScanInfoForGroupVC::eventFilter(QObject* watched, QEvent* event) {
    // Returns the base result, so the event still reaches the view.
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void SummaryScanInfoForGroupVC::layoutSubviews() {
    if (!m_view) return;
    const int height = m_view->height(), width = m_view->width();
    m_icon->setGeometry(kIconLeft, (height - kIconSide) / 2, kIconSide, kIconSide);
    // Both key labels get the longer key's width plus 2, so the two rows share one key column.
    const int keysWidth = std::max(textWidth(m_firstKeyLabel), textWidth(m_secondKeyLabel));
    m_firstKeyLabel->setGeometry(kKeysLeft, kFirstRowTop, keysWidth + 2, kRowHeight);
    m_secondKeyLabel->setGeometry(kKeysLeft, kSecondRowTop, keysWidth + 2, kRowHeight);
    // The column of values stands right of the longest key, and only ever
    // moves right: the constant keeps the farthest place it was given.
    m_valuesMinXConstant = std::max(m_valuesMinXConstant, double(kKeysLeft + keysWidth + kKeyValueGap));
    // Rounded up to whole pixels. Keys 60 wide give 90+60+12 = 162; a pushed edge of 170.3 becomes
    // 171.
    const int valuesLeft = int(std::ceil(m_valuesMinXConstant));
    // Values end 8 points before the separator at 320: an edge at 162 leaves 320-8-162 = 150, and
    // any edge past 312 leaves 0.
    const int valuesWidth = std::max(0, kSizeColumnLeft - 8 - valuesLeft);
    m_firstValueLabel->setGeometry(valuesLeft, kFirstRowTop, valuesWidth, kRowHeight);
    m_secondValueLabel->setGeometry(valuesLeft, kSecondRowTop, valuesWidth, kRowHeight);
    // Stored back rounded, so the constant, valuesMinX() and the value labels' x agree.
    m_valuesMinXConstant = valuesLeft;
    // A 1-wide separator, inset 10 from the top and from the bottom.
    m_sizeSeparator->setGeometry(kSizeColumnLeft, 10, 1, std::max(0, height - 20));
    const int sizeRight = width - kRightMargin;
    // The size label spans the full height right of the separator, with its right-aligned text
    // ending 16 points from the view's right edge.
    m_sizeLabel->setGeometry(kSizeColumnLeft + 8, 0, std::max(0, sizeRight - kSizeColumnLeft - 8), height);
    const int sizeTextLeft = sizeRight - textWidth(m_sizeLabel);
    // The indicator sits 8 points left of where the size text begins. A width of 480 and text 50
    // wide give 464-50-8-16 = 390.
    m_sizeProgressIndicator->setGeometry(sizeTextLeft - kIndicatorGap - kIndicatorSide, (height - kIndicatorSide) / 2,
                                         kIndicatorSide, kIndicatorSide);
    // The delegate hears of every layout: each resize, each updateView and each accepted
    // setValuesMinX.
    viewDidLayout();
}

void SummaryScanInfoForGroupVC::viewDidLayout() {
    if (auto* delegate = m_delegate.get()) delegate->summaryScanInfoForGroupVCDidLayout(this);
}
