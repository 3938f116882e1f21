/*
 * Keeps the program's appearance in one file-local variable, light until setApplicationAppearance
 * changes it.
 */
#include "ui-kit/ApplicationAppearance.h"

namespace {
ApplicationAppearance g_appearance = ApplicationAppearance::light;
}

ApplicationAppearance applicationAppearance() { return g_appearance; }

void setApplicationAppearance(ApplicationAppearance appearance) { g_appearance = appearance; }
