#pragma once

class QWidget;

// Shows the program's errors in a modal message box: the message, the error icon, an OK button.
namespace ErrorBox {

void install();

} // namespace ErrorBox
