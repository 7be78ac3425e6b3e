#pragma once

#include <QString>
#include <QStringList>

// A Windows-style INI file ("dati.ini") read and written as the suite does:
// keys may hold blanks, sections and keys compare without regard to case,
// lines it does not touch stay as they are. Writes are atomic.
class IniFile {
public:
    explicit IniFile(QString path);

    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the file; false when it cannot be written.
    bool save() const;

    const QString& path() const { return path_; }

private:
    QString path_;
    QStringList lines_;
};
