#pragma once

#include <QPointer>
#include <functional>
#include <string_view>

class QLabel;
class QObject;
class QWidget;

// The pieces the right-hand panel's state views share: a white background,
// a centred picture and wrapped centred texts under it.

QWidget* makeStateBackground(const char* name);
QLabel* makeStatePicture(QWidget* parent, const char* name);
QLabel* makeStateText(QWidget* parent, const char* name, double size);
// The image of that name from the resources; a missing one shows nothing.
void showStatePicture(QLabel* picture, std::string_view imageName);
// The picture centred a little above the middle, the text under it and the
// second text (may be null) under that.
void layoutStatePictureAndText(QWidget* view, QLabel* picture, QLabel* text, QLabel* secondText);

// The backing scale that picks a picture's resolution: the provider's when
// there is one, else that of the view's window.
double stateBackingScale(const std::function<double()>& provider, const QWidget* view);
// Moves `filter`'s watch to the view's current window, whose screen changes
// tell that the backing scale may have changed.
void followWindowScreenChanges(QObject* filter, QWidget* view, QPointer<QWidget>& observedWindow);
