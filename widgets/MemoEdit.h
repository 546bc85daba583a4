#pragma once

#include <QPlainTextEdit>

// A multi-line edit whose text is a list of entries separated by CR LF, as the settings files
// and the walk read it. Long lines wrap on screen and stay one entry.
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MemoEdit(QWidget *parent = nullptr);

    // Lines separated by CR LF, every character as typed (no-break spaces included).
    QString text() const;
    // Any line break of text becomes a line of the memo. Raises OperationError with
    // MemoCapacity's message for a text over its capacity.
    void setText(const QString &text);
};
