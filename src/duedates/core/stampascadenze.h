#pragma once

#include <QString>

#include "duedates/core/interrogazioniscadenze.h"
#include "print/stampakzr.h"

class TTabXForm;

// The print of a due-date query from a filled session: the print document
// of its report kind (totals per due date, or the detailed rows paged by
// the module with each page's total), handed to the print host.
class StampaScadenze {
public:
    StampaScadenze(TTabXForm& sessione, int tipo, int codiceSessione);

    // "Report/Scadenze.LST" and its siblings under the program folder.
    static QString fileReport(const QString& binDir, int tipoReport);
    // Writes the four report files where they are missing.
    static void installaReport(const QString& binDir);
    // The program folder of the session ("BinDir"; the host's folder when
    // the user has none).
    static QString cartellaProgramma(const TTabXForm& sessione);

    // The document of the query's report kind (action Anteprima).
    TStKZRStampa componi(const InterrogazioneScadenze& interrogazione) const;

    // Name wrapped at `larghezza` columns, first two lines (tab, space,
    // "-" or "." break a line).
    static std::pair<QString, QString> spezzaRagioneSociale(const QString& testo, int larghezza = 32);

private:
    void componiTotali(TStKZRStampa& stampa, bool noteDetratte) const;
    void componiDettaglio(TStKZRStampa& stampa, const InterrogazioneScadenze& interrogazione) const;

    TTabXForm& sessione_;
    int tipo_;
    int codiceSessione_;
};
