/*
 * Turns GIF bytes into a FrameAnimation (frames, per-frame delays, cumulative key times and a
 * total duration) and plays it in AnimatedImageView. Qt's image reader decodes the pictures, and
 * declaredFrameDelays reads each frame's delay from the raw GIF blocks. The view does not count
 * frames. It keeps a start time, works out the current frame from the elapsed time with
 * frameIndexAt, and uses secondsToNextFrame to keep one main-queue timer that repaints and
 * schedules the next one.
 */
#include "lists/GIFAnimation.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Bundle.h"
#include "platform/FileManager.h"

namespace {

// Used for a frame with no usable delay, and in place of any delay shorter than the next constant.
constexpr double kDefaultFrameDelay = 0.1;
constexpr double kShortestFrameDelay = 0.011;

// The delay each frame of a GIF declares in its graphic control block, in
// seconds; none for a frame without one. The walk stops quietly at data
// that does not follow the format.
std::vector<std::optional<double>> declaredFrameDelays(const QByteArray& data) {
    std::vector<std::optional<double>> delays;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const size_t size = size_t(data.size());
    // Sub-blocks are length-prefixed and end at a zero byte. The return value is the index after
    // that byte, or size + 1 when the data runs out, which ends the walk.
    auto skipSubBlocks = [&](size_t at) -> size_t {
        while (at < size && bytes[at] != 0) at += size_t(bytes[at]) + 1;
        return at < size ? at + 1 : size + 1;
    };
    // 13 bytes: the six-byte GIF header and the seven-byte logical screen descriptor.
    if (size < 13 || data.left(3) != "GIF") return delays;
    size_t at = 13;
    // Skips the global colour table when its flag is set: size bits of 7 give 3 × 256 = 768 bytes.
    if (bytes[10] & 0x80) at += 3 * (size_t(1) << ((bytes[10] & 0x07) + 1));
    std::optional<double> pending;
    while (at < size) {
        const unsigned char kind = bytes[at];
        if (kind == 0x3B) break;
        if (kind == 0x21 && at + 1 < size) {
            // The graphic control block must have at least 4 bytes before its delay is read.
            if (bytes[at + 1] == 0xF9 && at + 6 < size && bytes[at + 2] >= 4)
                pending = (bytes[at + 4] | (bytes[at + 5] << 8)) / 100.0;
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2C && at + 10 < size) {
            // The delay belongs to the next image. Resetting it means an image with no control
            // block of its own gets no delay.
            delays.push_back(pending);
            pending.reset();
            const unsigned char flags = bytes[at + 9];
            at += 10;
            if (flags & 0x80) at += 3 * (size_t(1) << ((flags & 0x07) + 1));
            // Skips the local colour table if there is one, then the LZW code size byte and the
            // image sub-blocks.
            at = skipSubBlocks(at + 1);  // past the code size, then the data
        } else {
            // Any unknown block stops the walk; frames after it get no declared delay.
            break;
        }
    }
    return delays;
}

}  // namespace

// --- Frame animation

size_t FrameAnimation::frameIndexAt(double elapsed) const {
    if (isEmpty()) return 0;
    // Delays 0.1, 0.1 and 0.2 give key times 0.25, 0.5 and 1.0. At elapsed 0.5 the phase is 0.1 /
    // 0.4 = 0.25, which is not below 0.25, so the frame is 1.
    const double phase = std::fmod(std::max(0.0, elapsed), duration) / duration;
    for (size_t i = 0; i < keyTimes.size() && i < values.size(); ++i)
        if (phase < keyTimes[i]) return i;
    return values.size() - 1;
}

double FrameAnimation::secondsToNextFrame(double elapsed) const {
    if (isEmpty()) return 0;
    const double loops = std::floor(std::max(0.0, elapsed) / duration);
    const double inLoop = std::max(0.0, elapsed) - loops * duration;
    const size_t index = frameIndexAt(elapsed);
    const double end = (index < keyTimes.size() ? keyTimes[index] : 1.0) * duration;
    // In that example frame 1 ends at 0.5 × 0.4 = 0.2, and 0.1 has passed in the loop, so the
    // result is 0.1. The 1 ms floor keeps the timer from getting zero or a negative value.
    return std::max(end - inLoop, 1e-3);
}

// --- Reading GIFs

double GIFAnimation::frameDelay(std::optional<double> unclampedDelay, std::optional<double> delay) {
    const double declared = unclampedDelay ? *unclampedDelay : delay ? *delay : kDefaultFrameDelay;
    // A declared 0 or 0.01 s becomes 0.1 s.
    return declared < kShortestFrameDelay ? kDefaultFrameDelay : declared;
}

FrameAnimation GIFAnimation::createGIFAnimation(const QByteArray& data, bool showOnlyFirstFrame) {
    FrameAnimation animation;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return animation;
    QImageReader reader(&buffer, "gif");
    if (!reader.canRead()) return animation;
    const int frameCount = reader.imageCount();
    if (frameCount < 1) return animation;

    const auto declared = declaredFrameDelays(data);
    QImage firstFrame;
    QImage lastGood;
    double total = 0;
    for (int index = 0; index < frameCount; ++index) {
        QImage frame;
        double delay = kDefaultFrameDelay;
        // A frame that does not read keeps the last good picture and counts
        // the default delay.
        if (reader.read(&frame)) {
            // The delay is matched to the frame by its position in declaredFrameDelays.
            delay = frameDelay(std::nullopt, size_t(index) < declared.size() ? declared[size_t(index)] : std::nullopt);
            lastGood = frame;
        } else {
            frame = lastGood;
        }
        if (index == 0) firstFrame = frame;
        animation.delays.push_back(delay);
        total += delay;
        // When only the first frame is shown, every entry repeats it but keeps its own delay, so
        // the timing is unchanged and the picture stays still.
        animation.values.push_back(showOnlyFirstFrame ? firstFrame : frame);
    }
    animation.duration = total;
    double sum = 0;
    for (double delay : animation.delays) {
        sum += delay;
        animation.keyTimes.push_back(sum / total);
    }
    // Pins the last key time to exactly 1.0 against rounding in sum / total.
    animation.keyTimes.back() = 1.0;
    return animation;
}

QByteArray GIFAnimation::resourceData(std::string_view name, double backingScaleFactor) {
    const auto bundle = platform::Bundle::mainBundle();
    if (!bundle) return {};
    std::string resource(name);
    // A scale of 1.5 truncates to 1 and loads the plain file; 2.0 loads the "@2x" file.
    if (int(backingScaleFactor) > 1) resource += "@2x";
    const auto path = bundle->pathForResource(resource, "gif");
    if (!path) return {};
    const auto bytes = platform::readFile(*path);
    if (!bytes.ok()) return {};
    // Every failure above returns empty data. That data gives an empty animation, and setAnimation
    // then just clears the view.
    return QByteArray(bytes.value().data(), qsizetype(bytes.value().size()));
}

// --- View

AnimatedImageView::AnimatedImageView(QWidget* parent) : QWidget(parent) {
    // Clicks pass through the picture to the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AnimatedImageView::~AnimatedImageView() {
    // Cancels the queued repaint so it does not fire after the view is gone.
    if (m_pending) m_pending->cancel();
}

void AnimatedImageView::setAnimation(FrameAnimation animation) {
    removeAllAnimations();
    // The old animation has already been cleared, so empty input leaves the view blank.
    if (animation.values.empty()) return;
    m_animation = std::move(animation);
    m_start = platform::now();
    scheduleNextFrame();
    update();
}

void AnimatedImageView::removeAllAnimations() {
    if (m_pending) m_pending->cancel();
    m_pending.reset();
    m_animation.reset();
    update();
}

std::optional<size_t> AnimatedImageView::currentFrameIndex() const {
    if (!m_animation) return std::nullopt;
    const double elapsed = std::chrono::duration<double>(platform::now() - m_start).count();
    return m_animation->frameIndexAt(elapsed);
}

void AnimatedImageView::scheduleNextFrame() {
    // A single frame needs no timer; it is painted once and stays.
    if (!m_animation || m_animation->isEmpty() || m_animation->values.size() < 2) return;
    const double elapsed = std::chrono::duration<double>(platform::now() - m_start).count();
    QPointer<AnimatedImageView> self = this;
    // The timer only asks for a repaint; paintEvent works the frame out from the clock, so a late
    // timer causes no drift.
    m_pending = platform::mainQueue().after(m_animation->secondsToNextFrame(elapsed), [self] {
        if (!self) return;
        self->update();
        self->scheduleNextFrame();
    });
}

void AnimatedImageView::paintEvent(QPaintEvent*) {
    const auto index = currentFrameIndex();
    if (!index || *index >= m_animation->values.size()) return;
    const QImage& frame = m_animation->values[*index];
    if (frame.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Converts the frame to its size in device-independent pixels, then fits it into the view
    // keeping its aspect ratio, centred.
    QSizeF size = frame.size() / std::max(1.0, frame.devicePixelRatio());
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, frame);
}
