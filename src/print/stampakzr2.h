#pragma once

#include <vector>

#include <QPointer>
#include <QString>

#include "print/stampakzr.h"

class QWidget;
struct DatiReport;

// A report printed inside the module's own process: an in-memory header
// data set and a line data set linked by IDTestata, typed constants, and a
// print, preview, PDF export or design of the report file.
class TStKZRStampa2 {
public:
    enum Tipo { Lista = 1, Schede = 2 };

    explicit TStKZRStampa2(QWidget* proprietario = nullptr);

    TStKZRSommatorie sommatorie;
    TStKZRCostanti costanti;
    QString fileReport;
    int tipo = Lista;
    QString cartellaTemporanea;
    bool dialogoStampa = false;
    bool finestraMessaggi = true;
    QString titolo = QStringLiteral("Stampa");

    void aggiungiCostanteTesto(const QString& nome, int larghezza, const QString& valore);
    void aggiungiCostanteIntera(const QString& nome, qint64 valore);

    // Adds IDTestata (integer, required) in front of both data sets' fields.
    void preparaCampiCollegamento();
    void aggiungiCampoTestata(const TStKZRTipoDato& definizione);
    void aggiungiCampoRiga(const TStKZRTipoDato& definizione);
    void creaDataset();

    // A header row numbered after the ones before it.
    TStKZRRiga& aggiungiTestata();
    // A line of the current header (of header 1 when there is none).
    TStKZRRiga& aggiungiRiga();
    static void imposta(TStKZRRiga& riga, const QString& campo, const QVariant& valore);

    // Each answers true when the job ran to its end; a missing report file
    // throws ErroreOperazione "Report "path" non trovato".
    bool stampa();
    bool anteprima();
    bool esportaPdf(const QString& fileDestinazione, bool mostraRisultato);
    bool progetta();

    // What the renderer prints: headers with constants and variables and,
    // for lists, the header's lines.
    DatiReport dati() const;
    const std::vector<TStKZRRiga>& testate() const { return testate_; }
    const std::vector<TStKZRRiga>& righe() const { return righe_; }

private:
    enum class Modo { Stampa, Anteprima, Export };
    bool esegui(Modo modo, const QString& fileDestinazione = {}, bool mostraRisultato = false);
    TStKZRRiga nuovaRiga(const TStKZRListaTipiDati& definizioni, int idTestata) const;

    QPointer<QWidget> proprietario_;
    TStKZRListaTipiDati campiTestata_;
    TStKZRListaTipiDati campiRiga_;
    std::vector<TStKZRRiga> testate_;
    std::vector<TStKZRRiga> righe_;
    bool creato_ = false;
};
