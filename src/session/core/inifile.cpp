#include "session/core/inifile.h"

#include <QFile>
#include <QSaveFile>

#include "common/win1252.h"

namespace {

QString sectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QString& line, const QString& key, QString* value)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.trimmed().startsWith(u';'))
        return false;
    if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(equals + 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(QString path)
    : path_(std::move(path))
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QString text = win1252::decodeUtf8OrLegacy(bytes.constData(), bytes.size());
    text.remove(u'\r');
    lines_ = text.split(u'\n');
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

QString IniFile::value(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (const QString& line : lines_) {
        const QString name = sectionName(line);
        if (!name.isEmpty()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && isKeyLine(line, key, &value))
            return value;
    }
    return {};
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString entry = key + u'=' + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines_.size();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString name = sectionName(lines_[i]);
        if (name.isEmpty())
            continue;
        if (sectionStart >= 0) {
            sectionEnd = i;
            break;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            sectionStart = i;
    }
    if (sectionStart < 0) {
        lines_ << u'[' + section + u']' << entry;
        return;
    }
    for (qsizetype i = sectionStart + 1; i < sectionEnd; ++i) {
        if (isKeyLine(lines_[i], key, nullptr)) {
            lines_[i] = entry;
            return;
        }
    }
    // after the section's last non-empty line
    qsizetype insertAt = sectionEnd;
    while (insertAt > sectionStart + 1 && lines_[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, entry);
}

bool IniFile::save() const
{
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(win1252::encode(lines_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return file.commit();
}
