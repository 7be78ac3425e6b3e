// A page's layout script: its sections, and every number of its placement
// items against a current position.
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "masterdata/core/letturascriptlayout.h"

// Decodes the bytes, splits them into lines for the script parser, then evaluates the numbers
// found in three of the script's lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    try {
        const scriptlayout::Script script = scriptlayout::leggi(testo.split(u'\n'));
        for (const auto* sezione : {&script.oggettiNew, &script.oggettiStandard, &script.proprieta})
            for (const scriptlayout::Voce& voce : *sezione)
                for (const QString& voceDiPosizione : voce.argomenti.split(u';'))
                    if (voceDiPosizione.size() > 1) {
                        // The first character is dropped as the item's letter, so "W+20" is
                        // evaluated as "+20". The inner catch keeps one bad number from ending the
                        // walk over the remaining items.
                        try {
                            (void)scriptlayout::valore(voceDiPosizione.mid(1), 100);
                            (void)scriptlayout::valore(voceDiPosizione.mid(1), -100);
                        } catch (const scriptlayout::ErroreScript&) {
                        }
                    }
    } catch (const scriptlayout::ErroreScript&) {
    }
    return 0;
}
