/*
 * Builds and lays out the widgets the state panels share: a white background view, a centred
 * picture label and word-wrapped text labels. Callers create the pieces, fill the picture from a
 * named resource, then call the layout whenever the background's size or a text changes, since
 * each text's height is measured from its current text at that moment. The backing-scale helpers
 * let a view take its picture resolution from an injected provider or from its window, and keep an
 * event filter attached to whichever window currently holds the view.
 */
#include "lists/StateViewSupport.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <string>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MultilineWordWrapTextField.h"

namespace {

constexpr int kPictureSide = 128;
constexpr int kTextMargin = 40;

// Height a label needs at this width: 0 for a missing or empty label, so the layout leaves no room
// for it; otherwise the larger of heightForWidth and the size hint, which also covers a
// heightForWidth of -1.
int wrappedHeight(const QLabel* label, int width) {
    if (!label || label->text().isEmpty()) return 0;
    return std::max(label->heightForWidth(width), label->sizeHint().height());
}

}  // namespace

QWidget* makeStateBackground(const char* name) {
    auto* view = new ColoredView;
    view->setBackgoundColor(Color::white());
    view->setObjectName(QString::fromLatin1(name));
    view->resize(620, 597);
    return view;
}

QLabel* makeStatePicture(QWidget* parent, const char* name) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

QLabel* makeStateText(QWidget* parent, const char* name, double size) {
    // The state texts run over several lines at the panel's width.
    auto* label = new MultilineWordWrapTextField(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    label->setPalette(palette);
    return label;
}

void showStatePicture(QLabel* picture, std::string_view imageName) {
    if (!picture) return;
    const QImage image = imageNamed(imageName);
    if (image.isNull())
        picture->clear();
    else
        picture->setPixmap(QPixmap::fromImage(image));
}

void layoutStatePictureAndText(QWidget* view, QLabel* picture, QLabel* text, QLabel* secondText) {
    if (!view || !picture || !text) return;
    const int width = view->width(), height = view->height();
    const int textWidth = std::max(0, width - 2 * kTextMargin);
    const int textHeight = wrappedHeight(text, textWidth);
    const int secondHeight = secondText ? wrappedHeight(secondText, textWidth) : 0;
    // Height of the whole stack: picture, a 20-point gap, the text, and an 8-point gap plus the
    // second text only when the second text has height. Text 40 and second text 20 give
    // 128+20+40+8+20 = 216.
    const int block = kPictureSide + 20 + textHeight + (secondHeight ? 8 + secondHeight : 0);
    // Centres the stack 30 points above the middle, but never above the top edge: a 597-high view
    // and a 216-high stack give (597-216)/2-30 = 160.
    const int top = std::max(0, (height - block) / 2 - 30);
    picture->setGeometry((width - kPictureSide) / 2, top, kPictureSide, kPictureSide);
    text->setGeometry(kTextMargin, top + kPictureSide + 20, textWidth, textHeight);
    // QRect::bottom() is top+height-1, so starting 9 below it leaves the same 8-point gap that the
    // stack height counted.
    if (secondText) secondText->setGeometry(kTextMargin, text->geometry().bottom() + 9, textWidth, secondHeight);
}

double stateBackingScale(const std::function<double()>& provider, const QWidget* view) {
    // An injected provider always wins; without one, the scale is the window's device pixel ratio,
    // or 1.0 when there is no view.
    if (provider) return provider();
    return view && view->window() ? view->window()->devicePixelRatioF() : 1.0;
}

void followWindowScreenChanges(QObject* filter, QWidget* view, QPointer<QWidget>& observedWindow) {
    // A null view, or a window that is already the observed one, leaves the watch as it is.
    if (!view || view->window() == observedWindow) return;
    if (observedWindow) observedWindow->removeEventFilter(filter);
    observedWindow = view->window();
    // A view that is its own top-level window is remembered but gets no filter.
    if (observedWindow && observedWindow != view) observedWindow->installEventFilter(filter);
}
