#pragma once

#include <QString>

class TTabXForm;

// A new customer (or supplier) from its VAT number: the checks, the
// importer program that fetches the company's data and stores it under
// the chosen code, and the test of what it left in the archive.
class NuovoDaPartitaIva {
public:
    enum class Gravita { Nessuna, Avviso, Errore };
    struct Esito {
        Gravita gravita = Gravita::Nessuna;
        QString testo;
        bool riuscito() const { return gravita == Gravita::Nessuna; }
    };

    // The services the importer can ask, chosen by "NuovoDaPI_Servizio".
    static constexpr const char* kServizioVies = "VIES";
    static constexpr const char* kServizioOpenApi = "OPENAPI";

    NuovoDaPartitaIva(TTabXForm& sessione, bool fornitore);

    // Eleven digits; the text of what is wrong, empty when right.
    static QString verificaNumero(const QString& partitaIva);
    // The customer (supplier) that already has the number; empty when none.
    QString verificaEsistenza(const QString& partitaIva);
    // "Verifica esistenza P.I.": both tests, then the information.
    Esito verifica(const QString& partitaIva);
    // The whole creation under that code, from the checks to the result test.
    Esito crea(const QString& partitaIva, const QString& codice, bool forza);

    // The importer program: "sentor" in the folder "Sentor".
    static QString cartellaImportatore();
    static QString importatore();

private:
    Esito avvia(const QString& partitaIva, const QString& codice, const QString& servizio, const QString& token);

    TTabXForm& sessione_;
    bool fornitore_;
};
