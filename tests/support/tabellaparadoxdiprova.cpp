/*
 * Writes a Paradox table through pxlib in two passes over the same field list. The first turns it
 * into pxlib field definitions and creates the file; the second packs each row into a fixed-size
 * record buffer and appends it. Both passes must agree on the width of each field.
 */
#include "support/tabellaparadoxdiprova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

extern "C" {
#include <paradox.h>
}

namespace testing_support {

void scriviTabellaParadox(const QString& file, const std::vector<CampoParadox>& campi,
                          const std::vector<std::vector<QVariant>>& righe)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A table left at this path by an earlier call is dropped, so the result holds just these
    // rows.
    QFile::remove(file);
    pxdoc_t* doc = PX_new();
    auto* definizioni = static_cast<pxfield_t*>(doc->malloc(doc, campi.size() * sizeof(pxfield_t), "campi"));
    for (size_t i = 0; i < campi.size(); ++i) {
        const CampoParadox& c = campi[i];
        definizioni[i].px_fname = static_cast<char*>(doc->malloc(doc, std::strlen(c.nome) + 1, "nome"));
        std::strcpy(definizioni[i].px_fname, c.nome);
        definizioni[i].px_ftype = c.tipo == 'A' ? pxfAlpha : c.tipo == 'N' ? pxfNumber : pxfLong;
        definizioni[i].px_flen = c.tipo == 'A' ? c.lunghezza : c.tipo == 'N' ? 8 : 4;
        definizioni[i].px_fdc = 0;
    }
    if (PX_create_file(doc, definizioni, static_cast<int>(campi.size()), QFile::encodeName(file).constData(), pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("tabella Paradox non creata");
    const int dimensione = PX_get_recordsize(doc);
    for (const auto& riga : righe) {
        std::vector<char> dati(static_cast<size_t>(dimensione), 0);
        int posizione = 0;
        for (size_t i = 0; i < campi.size(); ++i) {
            const CampoParadox& c = campi[i];
            char* campo = dati.data() + posizione;
            // Same widths as px_flen above, since offsets add up from them: 'A' of 10, 'N' and 'I'
            // start at 0, 10 and 18, in 22 bytes of data.
            const int lunghezza = c.tipo == 'A' ? c.lunghezza : c.tipo == 'N' ? 8 : 4;
            // A row shorter than campi counts as null in its missing last fields; values beyond
            // campi are ignored.
            const QVariant& valore = i < riga.size() ? riga[i] : QVariant();
            // A null writes nothing, so the field keeps the zero bytes the buffer was filled with.
            if (!valore.isNull()) {
                if (c.tipo == 'A') {
                    QByteArray testo = valore.toString().toLatin1();
                    PX_put_data_alpha(doc, campo, lunghezza, testo.data());
                } else if (c.tipo == 'N') {
                    PX_put_data_double(doc, campo, lunghezza, valore.toDouble());
                } else {
                    PX_put_data_long(doc, campo, lunghezza, valore.toInt());
                }
            }
            posizione += lunghezza;
        }
        PX_put_record(doc, dati.data());
    }
    PX_close(doc);
    PX_delete(doc);
}

} // namespace testing_support
