#pragma once

#include <cstdint>
#include <optional>

// The macOS virtual key code of a Qt key (Qt::Key), as the key-pressed
// notifications carry it: 36 Return, 49 Space, 53 Escape, 123 to 126 the
// arrows, the letters and digits of the US layout... Nothing for a key
// without one.
std::optional<uint16_t> macKeyCodeForQtKey(int qtKey);
