/*
 * Builds the labels and check boxes the preference panes share. Each control becomes a child of
 * the given parent and takes the given object name, and each label gets the common text colour.
 */
#include "preferences/PreferencesControls.h"

#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"

void setCommonTextColor(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    label->setPalette(palette);
}

void setPlainText(QLabel* label, const std::string& text) { label->setText(QString::fromStdString(text)); }

QLabel* makePreferencesLabel(QWidget* parent, const char* objectName, bool wordWrap) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // Plain text, so no character in a localized string is read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    setCommonTextColor(label);
    return label;
}

PreferencesCheckboxButton* makePreferencesCheckbox(QWidget* parent, const char* objectName) {
    auto* box = new PreferencesCheckboxButton(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setCheckable(true);
    box->setImage(imageNamed("checkbox0"));
    box->setAlternateImage(imageNamed("checkbox1"));
    box->setImagePosition(CustomButton::ImagePosition::imageLeft);
    // Called only after the images and their position have been set.
    box->awakeFromNib();
    return box;
}
