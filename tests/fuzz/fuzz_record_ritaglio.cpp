// A person pasted from the clipboard: each column's tag, and tags taken
// from the text itself.
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "masterdata/core/recordritaglio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    QStringList tag{QStringLiteral("CODICE"), QStringLiteral("RAGSOC"), QStringLiteral("CAP"), QStringLiteral("INFO1"),
                    QStringLiteral("INFO10"), QString()};
    // the names between the first angle brackets of the text
    const qsizetype aperta = testo.indexOf(u'<');
    const qsizetype chiusa = testo.indexOf(u'>', aperta + 1);
    if (aperta >= 0 && chiusa > aperta)
        tag << testo.mid(aperta + 1, chiusa - aperta - 1);
    for (const QString& nome : tag)
        (void)recordritaglio::valoreTag(testo, nome);
    return 0;
}
