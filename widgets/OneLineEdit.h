#pragma once

#include <QLineEdit>

// A one-line edit that never holds a line break, whichever way text comes in: pasted from the
// clipboard or the selection, dropped, inserted or set. Of a text with line breaks (CR LF, LF or
// CR alone) it keeps the first line, as a classic one-line edit does; QLineEdit on its own keeps
// them all and only shows them as blanks. What may be typed is unchanged.
//
// The rule lives in the edit's validator, the one hook every change of the text goes through:
// do not replace it with setValidator().
class OneLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit OneLineEdit(QWidget *parent = nullptr);
};
