#include "OneLineEdit.h"

#include <QValidator>

namespace {

qsizetype lineBreakFrom(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\r' || text.at(i) == u'\n') {
            return i;
        }
    }
    return -1;
}

// Cuts the lines after the first from the text that was just put in. The edit held no line
// break before the change, and an insertion leaves the cursor right behind what it inserted, so
// those lines run from the first line break to the cursor; text set in full leaves the cursor at
// its end. Never rejects anything.
class FirstLineValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &text, int &cursor) const override
    {
        const qsizetype firstLineEnd = lineBreakFrom(text, 0);
        if (firstLineEnd < 0) {
            return Acceptable;
        }
        const qsizetype insertedEnd = cursor > firstLineEnd ? cursor : text.size();
        text.remove(firstLineEnd, insertedEnd - firstLineEnd);
        // An input method may leave its cursor elsewhere: any break still there ends the text.
        const qsizetype laterBreak = lineBreakFrom(text, firstLineEnd);
        if (laterBreak >= 0) {
            text.truncate(laterBreak);
        }
        cursor = int(firstLineEnd);
        return Acceptable;
    }
};

} // namespace

OneLineEdit::OneLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new FirstLineValidator(this));
}

#include "moc_OneLineEdit.cpp"
