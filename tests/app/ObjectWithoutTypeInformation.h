#pragma once

class QObject;

// An object of a library's own as the program's filters on the whole
// application are handed it: its class carries no type information, as the
// web engine's items do (ObjectWithoutTypeInformation.cpp is compiled
// without it). In the sanitizer build any member call on it through a
// QObject pointer made by the program's own code stops the test; Qt's own
// code (sending it events, deleting it with `parent`) does not. Goes with
// `parent`.
QObject* makeObjectWithoutTypeInformation(QObject* parent);
