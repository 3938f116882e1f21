#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "ui-kit/AnimationManager.h"

// Plays animation descriptions on a widget, each under a key, on the process
// clock (a tick every 1/60 s on the main queue). Opacity and scale go through
// the widget's LayerEffect; a translation moves the widget from its resting
// place, where it returns when no translation plays. Adding under a key in
// use replaces that animation. A finished animation that is removed on
// completion goes; one that is not stays, showing nothing, until removed.
class WidgetAnimations {
public:
    static void addAnimation(QWidget* widget, const Animation& animation, std::string_view key);
    static void removeAnimation(QWidget* widget, std::string_view key);
    static void removeAllAnimations(QWidget* widget);
    static std::vector<std::string> animationKeys(const QWidget* widget);

    // The widget's own opacity and scale, shown whenever no animation
    // overrides them.
    static void setOpacity(QWidget* widget, double opacity);
    static double opacity(const QWidget* widget);
    static void setScale(QWidget* widget, double scale);
    static double scale(const QWidget* widget);

    // What is shown now: the effect's values and the offset from rest.
    static double presentedOpacity(const QWidget* widget);
    static double presentedScale(const QWidget* widget);
    static QPointF presentedTranslation(const QWidget* widget);

    // Where the widget rests: its place without the translation playing now.
    static QPoint restingPosition(const QWidget* widget);
    // Moves the widget's resting place. A translation playing goes on from
    // the new place, so a slide ends where its goal has moved meanwhile.
    static void setRestingPosition(QWidget* widget, QPoint position);
};
