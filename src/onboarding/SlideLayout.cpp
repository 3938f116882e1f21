#include "onboarding/SlideLayout.h"

#include "ui-kit/FontsFactory.h"

namespace slide_layout {
QFont titleFont() { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueMedium, 22); }
QFont textFont() { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 15); }
}  // namespace slide_layout
