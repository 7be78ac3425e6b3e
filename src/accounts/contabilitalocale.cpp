#include "accounts/contabilitalocale.h"

#include <QDir>
#include <QSet>

#include "accounts/tabellaparadox.h"
#include "session/core/tabxform.h"

namespace contabilita_locale {

namespace {

QString percorso(const QString& cartellaLavoro, const QString& relativo)
{
    return QDir(cartellaLavoro).filePath(relativo);
}

} // namespace

bool contabilitaNellArchivio(TTabXForm& sessione)
{
    return sessione.ValoreTabX(QStringLiteral("ModoContabScad"), false).trimmed() == QLatin1String("1");
}

// The code must match exactly; it is neither trimmed nor padded before the comparison.
bool contoNelPiano(const QString& cartellaLavoro, const QString& conto)
{
    TabellaParadox piano(percorso(cartellaLavoro, QStringLiteral("PCONTI/PCONTI.DB")));
    const int codice = piano.campo(QStringLiteral("Codice"));
    for (int i = 0; i < piano.righe(); ++i)
        if (piano.leggi(i) && piano.testo(codice) == conto)
            return true;
    return false;
}

QStringList contiDelPiano(const QString& cartellaLavoro)
{
    TabellaParadox piano(percorso(cartellaLavoro, QStringLiteral("PCONTI/PCONTI.DB")));
    const int codice = piano.campo(QStringLiteral("Codice"));
    QStringList conti;
    for (int i = 0; i < piano.righe(); ++i)
        if (piano.leggi(i))
            conti << piano.testo(codice).trimmed();
    return conti;
}

Saldo saldoEsercizioCorrente(const QString& cartellaLavoro, const QString& conto)
{
    // The year is held on the registration, not on its lines, so the codes are gathered first and
    // used as a filter below.
    QSet<QString> registrazioni;
    {
        TabellaParadox testate(percorso(cartellaLavoro, QStringLiteral("PNOTA/PNOTA.DB")));
        const int codice = testate.campo(QStringLiteral("CodiceInterno"));
        const int esercizio = testate.campo(QStringLiteral("Esercizio"));
        for (int i = 0; i < testate.righe(); ++i)
            if (testate.leggi(i) && testate.testo(esercizio) == QLatin1String("C"))
                registrazioni.insert(testate.testo(codice));
    }
    TabellaParadox righe(percorso(cartellaLavoro, QStringLiteral("PNOTA/PNOTAMOV/PNOTAMOV.DB")));
    const int registrazione = righe.campo(QStringLiteral("CodiceRegistrazione"));
    const int contoRiga = righe.campo(QStringLiteral("Conto"));
    const int dareAvere = righe.campo(QStringLiteral("DareAvere"));
    const int importoTotale = righe.campo(QStringLiteral("ImportoTotale"));
    const int imposta = righe.campo(QStringLiteral("Imposta"));
    const int codiceIva = righe.campo(QStringLiteral("CodiceIva"));
    double dare = 0;
    double avere = 0;
    for (int i = 0; i < righe.righe(); ++i) {
        if (!righe.leggi(i) || righe.testo(contoRiga) != conto || !registrazioni.contains(righe.testo(registrazione)))
            continue;
        // A line with a CodiceIva above 0 counts for its tax alone, any other for its full amount:
        // with ImportoTotale 122 and Imposta 22, code 3 adds 22 and a missing code adds 122.
        // Missing numbers count as 0. The sum goes to dare on "D" and to avere on anything else.
        const double importo = righe.numero(codiceIva).value_or(0) > 0 ? righe.numero(imposta).value_or(0)
                                                                        : righe.numero(importoTotale).value_or(0);
        (righe.testo(dareAvere) == QLatin1String("D") ? dare : avere) += importo;
    }
    if (dare > avere)
        return {dare - avere, QStringLiteral("Dare")};
    if (avere > dare)
        return {avere - dare, QStringLiteral("Avere")};
    return {};
}

} // namespace contabilita_locale
