/*
 * changeButton passes this modifier to the button's applyStyleModifier, and modifyStyle overwrites
 * only textColor.
 */
#include "ui-kit/CustomButtonColorChanger.h"

#include "ui-kit/CustomButton.h"

void CustomButtonColorChanger::modifyStyle(CustomButtonStyle& style) const {
    style.textColor = color;
}

void CustomButtonColorChanger::changeButton(CustomButton* button) const {
    if (button) button->applyStyleModifier(*this);
}
