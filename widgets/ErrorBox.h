#pragma once

#include <chrono>

// Shows the program's errors in a modal message box: the message, the error icon, an OK button.
// The message is plain text whatever it holds, since it often quotes what the user typed or what
// a file held. The box belongs to the dialog in front, else to the main window, even while that
// is still being shown, and is raised over its owner whenever the owner comes onto the screen
// while the box is open: a box hidden under the main window makes the program look frozen.
namespace ErrorBox {

void install();
// For a screen that nobody attends: the box holds nothing up (the program goes on at once, as if
// OK had been pressed), closes by itself after closeAfter, and while one is open the messages
// that follow are only logged.
void installUnattended(std::chrono::milliseconds closeAfter);

} // namespace ErrorBox
