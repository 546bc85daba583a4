#pragma once

class QDialog;
class QWidget;

// The "About" box: the system's own, naming the program and its copyright.
namespace AboutBox {

// Modal over owner; returns once the box is closed.
void show(QWidget *owner);

// Our own box, for systems without one: the system's name and version, the program, the
// copyright, the system's information icon and an OK button. The caller owns the dialog. Its
// lines carry the object names titleLine, productLine, kernelLine, programLine, copyrightLine
// and iconLabel.
QDialog *create(QWidget *owner);

} // namespace AboutBox
