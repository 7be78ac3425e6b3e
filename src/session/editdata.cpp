#include "session/editdata.h"

#include <QKeyEvent>

#include "session/datecompletion.h"

TEditData::TEditData(QWidget* parent)
    : QLineEdit(parent)
{
}

void TEditData::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (DateCompletion::isEditingKey(event->key()))
        return;
    const DateCompletion completion = DateCompletion::apply(text());
    if (completion.selectionStart >= 0) {
        setSelection(completion.selectionStart, completion.selectionLength);
        return;
    }
    if (completion.changed) {
        setText(completion.text);
        setCursorPosition(static_cast<int>(completion.text.size()));
    }
}
