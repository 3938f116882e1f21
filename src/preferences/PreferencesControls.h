#pragma once

#include <QLabel>
#include <string>

#include "ui-kit/CustomButtonClasses.h"

// The controls the panes share: plain-text labels in the palette's text
// colour and the check boxes of the preferences.
QLabel* makePreferencesLabel(QWidget* parent, const char* objectName, bool wordWrap = true);
void setCommonTextColor(QLabel* label);
void setPlainText(QLabel* label, const std::string& text);
PreferencesCheckboxButton* makePreferencesCheckbox(QWidget* parent, const char* objectName);
// A check box reads on (1) when it is ticked.
inline bool isOn(const QAbstractButton* box) { return box->isChecked(); }
