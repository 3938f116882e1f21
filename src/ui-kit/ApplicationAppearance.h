#pragma once

// The look that custom-drawn views consult: light unless set otherwise.
// Main thread only.
enum class ApplicationAppearance { light, dark };

ApplicationAppearance applicationAppearance();
void setApplicationAppearance(ApplicationAppearance appearance);
inline bool isDarkAppearance() { return applicationAppearance() == ApplicationAppearance::dark; }
