#pragma once
// Closing a program's window from outside, as a window manager's close button does.
#include <string>

namespace window_close {

/// Asks every shown top-level window on `display` to close (WM_DELETE_WINDOW). False when
/// none was found.
bool CloseWindows(const std::string& display);

}  // namespace window_close
