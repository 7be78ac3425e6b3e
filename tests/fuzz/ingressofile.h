#pragma once

#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QTemporaryDir>

// The fuzzer's input as a file, for the parsers that read one; empty when
// it cannot be written.
inline QString ingressoSuFile(const uint8_t* dati, size_t quanti)
{
    static QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("ingresso"));
    QFile scritto(file);
    if (!scritto.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    scritto.write(reinterpret_cast<const char*>(dati), static_cast<qint64>(quanti));
    return file;
}
