#pragma once

#include <QString>

// Completion of a partly typed date in a date field, applied after each key
// release: "05" -> "05/", "05/3/" -> "05/03/", "05/03/24" -> "05/03/2024".
struct DateCompletion {
    QString text;
    int selectionStart = -1;   // -1: no selection, caret at the end
    int selectionLength = 0;
    bool changed = false;

    // Keys after which nothing is completed: Delete, Backspace, Left,
    // Right and Cancel (a Qt::Key).
    static bool isEditingKey(int key);

    static DateCompletion apply(const QString& text);
};
