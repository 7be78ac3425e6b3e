#pragma once

#include <QColor>
#include <QString>

namespace db { class Transaction; }

// A user's settings for every grid of a project (table "SETGRID"); a
// missing row or a value 0 keeps the default.
struct ImpostazioniGriglia {
    QColor coloreRecordSelez;                 // invalid: the desktop's colour
    QColor coloreCampiIndic = QColor(Qt::yellow);
    QColor coloreCampoOrd = QColor(Qt::red);
    bool abilitaTimerRic = true;
    bool abilitaRicF5Sempre = false;

    static ImpostazioniGriglia leggi(db::Transaction& transaction, const QString& tabella, int utente, int progetto);
};

// Colours as the suite stores them: 0x00BBGGRR.
QColor coloreDaCodice(int codice);
int codiceDaColore(const QColor& colore);
