#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>

#include "accounting/core/causalepagamento.h"
#include "accounting/core/registrazione.h"
#include "accounting/core/registrazioniscritte.h"

namespace db {
class Query;
} // namespace db
class TDataModuleContabF;
class TTabXForm;

// One due date of the session posting preview.
struct RigaAnteprimaPagamento {
    QDate DataDoc;
    QString NumeroDoc;
    QString LineaDoc;
    QString Soggetto;
    double ImportoRata = 0;
    QDate DataScad;
    QDate DataContabilizzazione;
    QString TipoPag;
    int CodicePagamento = 0;
    int NumeroRata = 0;
    QString CodiceSoggetto;
    QString Conto;
    QString Note;
    bool ContoCodificato = false;
    bool SoggettoCodificato = false;
    int32_t CodiceInterno = 0;
};

// Posts the paid (or payment-requested) due dates of an editing session:
// one registration per due date, or one for all of a date. Each
// registration is written together with the posted mark of its due dates,
// so that a run stopped anywhere leaves the journal and the marks in
// agreement; a due date already marked is never posted twice.
class ContabilizzazionePagamenti {
public:
    enum class Esito { Effettuata, Rifiutata, Interrotta };
    // Progress of a run: rows done and rows in all; false stops the run
    // between two registrations.
    using Avanzamento = std::function<bool(qint64 fatte, qint64 totale)>;

    ContabilizzazionePagamenti(TTabXForm& sessione, TDataModuleContabF& contabilita, TipoSoggetto tipo, int codiceSessione);

    bool Storico = false;
    bool Emissione = false;
    int StdContabScad = 0;

    // Issued rather than paid due dates are the ones to post.
    bool criterioRichiestaPagamento() const;
    std::vector<RigaAnteprimaPagamento> caricaAnteprima() const;

    // The session's rows (the instalments merged into another left out)
    // by what a run would make of them.
    struct StatoRighe {
        int righe = 0;
        int pagateDaContabilizzare = 0;
        int emesseDaContabilizzare = 0;
        int contabilizzate = 0;
    };
    StatoRighe statoRighe() const;
    // Which due dates a run posts and why, in the operator's words.
    QString criterioSpiegato() const;
    // Why a run would find nothing: the criterion and the session's rows.
    QString motivoNessunaScadenza() const;
    static bool stessaDataContabilizzazione(const std::vector<RigaAnteprimaPagamento>& righe);

    // Checks, then writes. Every refusal and failure is shown to the
    // operator; Effettuata when every row was posted.
    Esito contabilizza(const std::vector<RigaAnteprimaPagamento>& righe, const QString& causalePagamento, bool unica,
                       const Avanzamento& avanzamento = {});

    // "EF.FT. n.12+15-17 sc.31/01/2024" for a session row and the documents
    // merged into it.
    QString ComponiDescrSupplStd2(int32_t chiave) const;
    // The same of an instalment of a session, or of the live due dates of
    // that table (session 0).
    static QString descrizioneEffetti(TTabXForm& sessione, int codiceSessione, const QString& tabellaScadenze, int32_t chiave);
    // "StdContabScad" as a number, 0 when it is not one.
    static int stdContabScad(TTabXForm& sessione);

    // Registrations written by the last run.
    int registrazioniScritte() const { return numeri_.quante(); }

private:
    QString tabellaScadenze() const;
    QString tabellaSoggetti() const;
    QString prefissoStato() const;
    QString giunzioneStorico() const;
    static QString righeDellaSessione();
    std::optional<QString> controllaRighe(const std::vector<RigaAnteprimaPagamento>& righe) const;
    TRegistrazione registrazioneUnica(const std::vector<RigaAnteprimaPagamento>& righe, const TCausalePagamento& causale) const;
    TRegistrazione registrazioneRiga(const RigaAnteprimaPagamento& riga, const TCausalePagamento& causale) const;
    // The posted mark of one due date in the same unit of work as the
    // registration that posts it.
    std::unique_ptr<db::Query> preparaMarcatura() const;
    static void segnaContabilizzata(db::Query& marcatura, const RigaAnteprimaPagamento& riga, int32_t registrazione);
    static QString descrizioneFattura(const RigaAnteprimaPagamento& riga);
    static QString nomeScadenza(const RigaAnteprimaPagamento& riga);

    TTabXForm& sessione_;
    TDataModuleContabF& contabilita_;
    TipoSoggetto tipo_;
    int codiceSessione_;
    RegistrazioniScritte numeri_;
};
