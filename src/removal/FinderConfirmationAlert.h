#pragma once

#include <functional>

#include "platform/SheetPresenter.h"

// Asks the user to confirm that Finder removes the failed items (about
// applications only, or about items of any kind). Without a window, or once
// the user has suppressed the question, the answer is YES at once. From the
// second showing on the alert offers a suppression check box, which, ticked,
// suppresses every later question whichever button was pressed. The
// completion runs on the main queue: YES for the confirm button, NO otherwise.
void showConfirmationFinderAlertUsingWindowAboutApplications(const platform::WindowHandle& window,
                                                             bool aboutApplications,
                                                             std::function<void(bool)> completion);
