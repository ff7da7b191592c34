// State shared by the parts of the window-controls library.
#pragma once

#include "windows/windows.h"

namespace wp::detail {

// Set when WM_CLOSE reaches the default procedure of the parent window; the loop returns 0xff05.
void RequestClose();
bool TakeCloseRequest();
// Forgets posted messages (loop reset).
void ClearPosted();

}  // namespace wp::detail
