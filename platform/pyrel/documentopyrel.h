#pragma once

#include "print/rendererreport.h"

// A print document as the module writes it ("<StampaKZR>"), read back.
struct DocumentoPyrel {
    QString report;
    QString titolo;
    QString azione;
    QString tipoFile;
    QString nomeFile;
    DatiReport dati;
    QStringList campiNumerici;

    // Throws ErroreOperazione when the file cannot be read.
    static DocumentoPyrel leggi(const QString& percorso);
};
