#include "MemoEdit.h"

#include "core/ListEntries.h"
#include "core/MemoCapacity.h"
#include "core/OperationError.h"

#include <QTextDocument>

MemoEdit::MemoEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

QString MemoEdit::text() const
{
    // toPlainText() would turn no-break spaces into plain ones.
    QString raw = document()->toRawText();
    // Blocks end with a paragraph separator, Shift+Enter puts a line separator: both are line
    // breaks of the list.
    raw.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return ListEntries::withCrLf(raw);
}

void MemoEdit::setText(const QString &text)
{
    if (text.size() > MemoCapacity::characters) {
        throw OperationError(MemoCapacity::overCapacityMessage);
    }
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    setPlainText(plain);
}

#include "moc_MemoEdit.cpp"
