/*
 * Keeps, for each widget, a hidden child object that holds its keyed animations, its own opacity
 * and scale, and what is shown now. The static WidgetAnimations calls look that host up, creating
 * it only where an animation is added or a value is set, and each change calls present, as does
 * every timer tick while entries remain. present starts from the model values and a zero
 * translation, lets each animation write into them at its elapsed time, and drops finished ones
 * that are removed on completion. It then applies opacity and scale through the widget's
 * LayerEffect and the translation by moving the widget from a remembered resting position.
 */
#include "ui-kit/WidgetAnimations.h"

#include <QObject>
#include <chrono>
#include <map>
#include <optional>

#include "platform/Clock.h"
#include "ui-kit/ClockTimer.h"
#include "ui-kit/LayerEffect.h"

namespace {

// Tick period in seconds, handed to the ClockTimer while any entry is held.
constexpr double kFrameInterval = 1.0 / 60;
const char* const kHostName = "brisqo.animations";

// The animations of one widget; a child of it, so it goes with it.
class AnimationHost : public QObject {
public:
    // Parented to the widget, so the host is deleted with it.
    explicit AnimationHost(QWidget* widget) : QObject(widget), m_widget(widget) { setObjectName(kHostName); }

    // Searches only the widget's direct children; a null widget or no host gives null, and nothing
    // is created.
    static AnimationHost* find(const QWidget* widget) {
        if (!widget) return nullptr;
        for (QObject* child : widget->children())
            if (auto* host = dynamic_cast<AnimationHost*>(child)) return host;
        return nullptr;
    }
    // Like find, but creates the host on first use; the widget must not be null.
    static AnimationHost* of(QWidget* widget) {
        auto* host = find(widget);
        return host ? host : new AnimationHost(widget);
    }

    // Removing first, without presenting, keeps a single entry per key; the new entry's clock
    // starts now, the timer starts only if stopped, and the first frame is shown at once.
    void add(const Animation& animation, std::string_view key) {
        remove(key, false);
        m_entries.push_back({std::string(key), animation, platform::now()});
        if (!m_timer.isActive()) m_timer.start(kFrameInterval, [this] { present(); });
        present();
    }

    // add passes show as false so that replacing an entry does not present an extra frame in
    // between.
    void remove(std::string_view key, bool show = true) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.key == key; });
        if (show) present();
    }

    void removeAll() {
        m_entries.clear();
        present();
    }

    // In the order the entries were added, so a replaced key counts as the newest.
    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const auto& e : m_entries) keys.push_back(e.key);
        return keys;
    }

    // The model values come from setOpacity and setScale; the shown ones are what present last
    // computed.
    double modelOpacity = 1;
    double modelScale = 1;
    double shownOpacity = 1;
    double shownScale = 1;
    QPointF shownTranslation;

    void present() {
        std::map<std::string, double> values = {
            {std::string(kAnimationKeyPathOpacity), modelOpacity},
            {std::string(kAnimationKeyPathScale), modelScale},
            {std::string(kAnimationKeyPathTranslationX), 0.0},
            {std::string(kAnimationKeyPathTranslationY), 0.0},
        };
        const auto now = platform::now();
        // Each entry gets the map in insertion order, with the seconds since it was added.
        for (const auto& e : m_entries) e.animation.contributeAt(elapsed(e, now), values);
        // Finished entries go only after contributing to this frame, so their last values are
        // still shown once.
        std::erase_if(m_entries, [&](const Entry& e) {
            return e.animation.removedOnCompletion && e.animation.isFinishedAt(elapsed(e, now));
        });
        // With no entries left the ticks stop; add starts them again.
        if (m_entries.empty()) m_timer.stop();

        shownOpacity = values[std::string(kAnimationKeyPathOpacity)];
        shownScale = values[std::string(kAnimationKeyPathScale)];
        // The effect is created only for a value other than 1, but once it exists it is always
        // updated, so a return to 1 and 1 is applied too.
        if (shownOpacity != 1 || shownScale != 1 || qobject_cast<LayerEffect*>(m_widget->graphicsEffect())) {
            auto* effect = LayerEffect::of(m_widget);
            effect->setOpacity(shownOpacity);
            effect->setScale(shownScale);
        }
        shownTranslation = QPointF(values[std::string(kAnimationKeyPathTranslationX)],
                                   values[std::string(kAnimationKeyPathTranslationY)]);
        // On the first non-zero offset the current position becomes the rest; offsets are rounded
        // and added to it, and when the offset is zero again the widget returns to rest and rest
        // is cleared.
        if (!shownTranslation.isNull()) {
            if (!m_rest) m_rest = m_widget->pos();
            m_widget->move(*m_rest + shownTranslation.toPoint());
        } else if (m_rest) {
            m_widget->move(*m_rest);
            m_rest.reset();
        }
    }

    // With no translation playing, the widget's current position is its rest.
    QPoint rest() const { return m_rest.value_or(m_widget->pos()); }
    // No translation playing: a plain move suffices and no rest is stored; otherwise the offset
    // shown now stays on top of the new rest.
    void setRest(QPoint position) {
        if (!m_rest) {
            m_widget->move(position);
            return;
        }
        m_rest = position;
        m_widget->move(position + shownTranslation.toPoint());
    }

private:
    struct Entry {
        std::string key;
        Animation animation;
        platform::TimePoint added;
    };
    // Seconds since the entry was added, as a double.
    static double elapsed(const Entry& e, platform::TimePoint now) {
        return std::chrono::duration<double>(now - e.added).count();
    }

    QWidget* m_widget;
    std::vector<Entry> m_entries;
    std::optional<QPoint> m_rest;
    ClockTimer m_timer;
};

}  // namespace

// A null widget is ignored; otherwise the host is created when needed.
void WidgetAnimations::addAnimation(QWidget* widget, const Animation& animation, std::string_view key) {
    if (widget) AnimationHost::of(widget)->add(animation, key);
}

// Only an existing host is touched, so removing from a widget never animated creates nothing.
void WidgetAnimations::removeAnimation(QWidget* widget, std::string_view key) {
    if (auto* host = AnimationHost::find(widget)) host->remove(key);
}

void WidgetAnimations::removeAllAnimations(QWidget* widget) {
    if (auto* host = AnimationHost::find(widget)) host->removeAll();
}

std::vector<std::string> WidgetAnimations::animationKeys(const QWidget* widget) {
    auto* host = AnimationHost::find(widget);
    return host ? host->keys() : std::vector<std::string>{};
}

void WidgetAnimations::setOpacity(QWidget* widget, double opacity) {
    if (!widget) return;
    auto* host = AnimationHost::of(widget);
    host->modelOpacity = opacity;
    host->present();
}

double WidgetAnimations::opacity(const QWidget* widget) {
    auto* host = AnimationHost::find(widget);
    // Without a host, 1 is reported, the value a new host starts with.
    return host ? host->modelOpacity : 1.0;
}

void WidgetAnimations::setScale(QWidget* widget, double scale) {
    if (!widget) return;
    auto* host = AnimationHost::of(widget);
    host->modelScale = scale;
    host->present();
}

double WidgetAnimations::scale(const QWidget* widget) {
    auto* host = AnimationHost::find(widget);
    return host ? host->modelScale : 1.0;
}

double WidgetAnimations::presentedOpacity(const QWidget* widget) {
    auto* host = AnimationHost::find(widget);
    return host ? host->shownOpacity : 1.0;
}

double WidgetAnimations::presentedScale(const QWidget* widget) {
    auto* host = AnimationHost::find(widget);
    return host ? host->shownScale : 1.0;
}

QPointF WidgetAnimations::presentedTranslation(const QWidget* widget) {
    auto* host = AnimationHost::find(widget);
    return host ? host->shownTranslation : QPointF();
}

QPoint WidgetAnimations::restingPosition(const QWidget* widget) {
    // A null widget gives a default point.
    if (!widget) return {};
    auto* host = AnimationHost::find(widget);
    return host ? host->rest() : widget->pos();
}

void WidgetAnimations::setRestingPosition(QWidget* widget, QPoint position) {
    if (!widget) return;
    // Without a host no translation plays, so the widget is simply moved.
    if (auto* host = AnimationHost::find(widget))
        host->setRest(position);
    else
        widget->move(position);
}
