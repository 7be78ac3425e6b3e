#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of the suppliers' counter-account file: "xxCCCCCC;AAASSSSS;..."
// (supplier code in characters 3-8 of the first field; account and
// sub-account without its leading zero in the second).
struct RigaContropartita {
    QString fornitore;  // six characters
    QString campoConto; // the second field, as the messages show it
    QString conto;      // three characters
    QString sottoconto; // six, its leading zero put back
    // Why the supplier or the account cannot be read; empty when they can.
    QString erroreFornitore;
    QString erroreConto;

    // From the bytes of one line (UTF-8 or the older Windows code page,
    // its carriage return dropped).
    static RigaContropartita leggi(QByteArray riga);
    // The lines of a file: its last one dropped when blank.
    static QList<QByteArray> righe(const QByteArray& contenuto);
};
