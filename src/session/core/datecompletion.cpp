#include "session/core/datecompletion.h"

#include <Qt>

bool DateCompletion::isEditingKey(int key)
{
    return key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Left || key == Qt::Key_Right
        || key == Qt::Key_Cancel;
}

DateCompletion DateCompletion::apply(const QString& text)
{
    DateCompletion result{text};
    bool ok = false;
    if (text.size() == 2) {
        const int day = text.toInt(&ok);
        if (!ok || day < 1 || day > 31) {
            result.selectionStart = 0;
            result.selectionLength = static_cast<int>(text.size());
            return result;
        }
        result.text = QStringLiteral("%1/").arg(day, 2, 10, QChar(u'0'));
    } else if (text.size() == 5) {
        // characters 4-5 hold the month, possibly with its closing "/"
        QString monthText = text.mid(3, 2);
        if (monthText.endsWith(u'/'))
            monthText.chop(1);
        const int month = monthText.toInt(&ok);
        if (!ok || month < 1 || month > 12) {
            result.selectionStart = 3;
            result.selectionLength = 3;
            return result;
        }
        result.text = text.left(3) + QStringLiteral("%1/").arg(month, 2, 10, QChar(u'0'));
    } else if (text.size() == 8) {
        const QString yearText = text.mid(6, 2);
        const int year = yearText.toInt(&ok);
        if (!ok) {
            result.selectionStart = 6;
            result.selectionLength = 3;
            return result;
        }
        if (yearText == QLatin1String("19") || yearText == QLatin1String("20"))
            return result; // the start of a four-digit year
        result.text = text.left(6) + QString::number(year >= 50 ? 1900 + year : 2000 + year);
    } else {
        return result;
    }
    result.changed = result.text != text;
    return result;
}
