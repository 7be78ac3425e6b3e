#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDate>
#include <QTime>
#include <QString>
#include <QStringList>

#include "duedates/core/scadenze.h"
#include "duedates/core/tracciatoriba.h"

class TTabXForm;
namespace db {
class Query;
class Transaction;
}

// The settings of the bank-receipt file.
struct ImpostazioniRiba {
    QString cartella;               // "PercorsoExportRIBA"
    QString codiceTesta = QStringLiteral("IB");
    QString codiceCoda = QStringLiteral("EF");
    QString codiceSia;
    QString nomeSupporto;
    int posizioneCin = 1;           // 1 after the sign, 2 also shortening the debtor's account, 3 nowhere
    int separatoreDecimali = 0;     // 0 as formatted, 1 "." to ",", 2 none, 3 the specified one
    QString separatoreSpecificato;
    QString provinciaIntendenza;
    QString numeroAutorizzazione;
    QDate dataConcessione;
    bool provinciaSeparata = false;
    bool soloCaratteriBase = false; // accents to base letters, other characters outside the basic set to blanks

    static ImpostazioniRiba leggi(TTabXForm& sessione);

    // The settings a new archive starts with: the standard CBI flow
    // (amounts in cents, no CIN in record 14, basic characters only).
    static const std::vector<std::pair<QString, QString>>& perNuovoArchivio();
    // Amounts in cents without a separator, as the standard wants them.
    bool importiInCentesimi() const { return separatoreDecimali == 2; }
    // The own bank's CIN goes into record 14.
    bool cinNelRecord14(const TBanca& banca) const;
    // What the file written with these settings and that own bank will
    // carry off the standard layout, naming the setting and the field.
    QStringList avvisiTracciato(const TBanca& banca) const;
};

// The company presenting the receipts.
struct CedenteRiba {
    QString ragioneSociale;
    QString indirizzo;
    QString cap;
    QString citta;
    QString provincia;
    QString partitaIva;
    QString codiceFiscale;

    static CedenteRiba leggi(TTabXForm& sessione);
};

// One receipt of the file: the due date and its debtor.
struct RicevutaRiba {
    int32_t chiave = 0;
    double importo = 0;
    QDate scadenza;
    QDate dataDocumento;
    QString numeroDocumento;
    QString abi;
    QString cab;
    QString conto;
    QString descrizioneBanca;
    QString note;
    QString ragioneSociale;
    QString indirizzo;
    QString cap;
    QString citta;
    QString provincia;
    QString identificativoFiscale;
};

// The receipts of a session read one at a time: its rows not merged into a
// group (grouped instalments once), in the session's order.
class LetturaRicevute {
public:
    LetturaRicevute(TTabXForm& sessione, int codiceSessione);
    ~LetturaRicevute();
    LetturaRicevute(const LetturaRicevute&) = delete;
    LetturaRicevute& operator=(const LetturaRicevute&) = delete;

    // The next receipt, valid until the following call; null at the end.
    const RicevutaRiba* prossima();

    // The keys of the same receipts, in the same order, without reading them.
    static ArrayOfInteger chiavi(TTabXForm& sessione, int codiceSessione);

private:
    std::unique_ptr<db::Transaction> lettura_;
    std::unique_ptr<db::Query> righe_;
    RicevutaRiba corrente_;
};

// The Ri.Ba. presentation file in the CBI fixed-length format: a head, the
// seven records of each receipt, a tail; 120 characters each.
class FlussoRiba {
public:
    // The sender's SIA code is the settings' one, else the own bank's; the
    // medium name the settings' one, else the SIA code, the date and the
    // time of `ora` (unique for the sender and the day).
    FlussoRiba(ImpostazioniRiba impostazioni, CedenteRiba cedente, TBanca nsBanca, QDate data, QTime ora = QTime::currentTime());

    // The records as text (the preview) and as the file's bytes; the two
    // come from one layout.
    QStringList records(const std::vector<RicevutaRiba>& ricevute) const;
    QByteArray file(const std::vector<RicevutaRiba>& ricevute) const;
    // The file of the receipts as they are read, written whole or not at all
    // under that name while they arrive; the keys of the receipts written.
    ArrayOfInteger esporta(LetturaRicevute& lettura, const QString& percorso) const;

    // An amount of that width in the settings' decimal format.
    static QString importo(double valore, int larghezza, const ImpostazioniRiba& impostazioni);
    // ABI and CAB: right-aligned in five, blanks as zeros, cut to five.
    static QString cinqueCifre(const QString& codice);
    // The file's bytes: Windows-1252, 120 bytes and CR LF a record. Throws
    // ErroreOperazione when a record is not 120 bytes.
    static QByteArray contenuto(const QStringList& records, bool soloCaratteriBase);

    // The receipts of a session, all of them (see LetturaRicevute).
    static std::vector<RicevutaRiba> leggiRicevute(TTabXForm& sessione, int codiceSessione);
    static ArrayOfInteger chiavi(const std::vector<RicevutaRiba>& ricevute);
    // "AB240131.TXT" in the settings' folder (or the archive's).
    static QString nomeFilePredefinito(TTabXForm& sessione, const ImpostazioniRiba& impostazioni, const QDate& data);
    // Writes the whole file or nothing under that name.
    static void scrivi(const QString& percorso, const QByteArray& contenuto);
    // Marks the exported due dates of a session as issued, in one unit.
    static void segnaEmesse(TTabXForm& sessione, int codiceSessione, const ArrayOfInteger& chiavi);

private:
    // The head, the records of each receipt the source gives (a pointer,
    // null at the end), the tail.
    template <typename Sorgente, typename Uscita>
    void componi(Sorgente&& prossima, Uscita& uscita) const;
    template <typename Uscita>
    void testa(Uscita& uscita, bool coda, qint64 ricevute, double totale, qint64 record) const;

    // The file's records checked against the standard layout as they are
    // written; throws ErroreOperazione naming what it breaks.
    ControlloTracciatoRiba controllo() const;
    static void verifica(const ControlloTracciatoRiba& controllo);

    ImpostazioniRiba impostazioni_;
    CedenteRiba cedente_;
    TBanca nsBanca_;
    QDate data_;
    QString sia_;
    QString nomeSupporto_;
};
