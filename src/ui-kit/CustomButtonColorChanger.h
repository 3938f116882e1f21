#pragma once

#include "ui-kit/Color.h"
#include "ui-kit/CustomButtonStyle.h"

class CustomButton;

// Recolours one button's title at run time; everything else of its style
// stays as it was.
class CustomButtonColorChanger : public CustomButtonStyleModifier {
public:
    Color color = Color::white();

    void modifyStyle(CustomButtonStyle& style) const override;
    // Nothing for no button.
    void changeButton(CustomButton* button) const;
};
