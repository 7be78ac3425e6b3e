#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QDate>
#include <QString>

#include "accounting/core/causalepagamento.h"
#include "accounting/core/registrazione.h"
#include "accounting/core/registrazioniscritte.h"

class TDataModuleContabF;
class TDataModuleScadPagF;

// An instalment to post.
struct TScadDaContab {
    int32_t NUMERORATA = 0;
    QDate DATASCADENZA;
    double IMPORTORATA = 0;
    QString NUMERODOCUMENTO;
    QDate DATADOCUMENTO;
    QString LINEADOCUMENTO;
    QString IDDOCUMENTO;
    QString CODICEINTERNO;
    int16_t TIPODOC = 0;
    QString NOTE;
};

// The registrations of an unpaid bank receipt, or of its later payment:
// one per instalment (every instalment of a grouped one), prepared, shown,
// then written each with its marks.
struct RegistrazioniInsoluto {
    enum class Tipo { Insoluto, PagamentoInsoluto };
    Tipo tipo = Tipo::Insoluto;
    int32_t chiave = 0;
    bool raggruppata = false;     // the key is a grouped instalment
    QString cliente;
    QString ragioneSociale;
    QString contoCliente;
    QString causale;              // the unpaid causal of the own bank
    std::vector<TScadDaContab> rate;
    std::vector<TRegistrazione> registrazioni;
    bool notaCredito = false;
};

// The bills of a session moved from the bills-in-hand account to the bank.
struct GiroEffetti {
    int banca = 0;
    TCausale causale;
    QDate scadenza;
    int numero = 0;
    double totale = 0;
};

// The postings of due-date events: unpaid bank receipts, their later
// payment and the transfer of bills to the bank, on the rows of an editing
// session (or on the live customer due dates, session 0). Each
// registration is written with the marks of its due dates as one unit of
// work: after any failure the journal and the marks agree, and a new run
// posts only what is left.
class RegistrazioniScadenze {
public:
    RegistrazioniScadenze(TDataModuleScadPagF& scadenze, TDataModuleContabF& contabilita, int sessione);

    // The refusal's text, or the registrations with their movements.
    std::variant<RegistrazioniInsoluto, QString> preparaInsoluto(int32_t chiave);
    std::variant<RegistrazioniInsoluto, QString> preparaPagamentoInsoluto(int32_t chiave);
    // The registrations of the later payment with the chosen payment causal.
    void componiPagamentoInsoluto(RegistrazioniInsoluto& insoluto, const TCausalePagamento& causale);
    // The summary the confirmation windows show.
    QString riepilogo(const RegistrazioniInsoluto& insoluto, bool conMovimenti);
    // Writes every registration with that date and its marks; throws
    // ErroreOperazione naming the due date that failed (the ones before
    // stay written with their marks).
    RegistrazioniScritte scrivi(RegistrazioniInsoluto& insoluto, const QDate& data);

    // "Giro effetti a banca": the refusal's text, or what will be moved.
    std::variant<GiroEffetti, QString> preparaGiro();
    // The registration and the paid marks of the rows as one unit; the
    // registration as written.
    TPNota scriviGiro(const GiroEffetti& giro, const QDate& data, bool storico);
    // Whether collected bank receipts of the session go through the
    // bills-in-hand account (one own bank that says so, all bank receipts).
    bool giroCassaEffetti();

    static QString testoRifiutoGiro();

private:
    QString tabella() const;
    QString filtroSessione(const QString& alias) const;
    std::variant<RegistrazioniInsoluto, QString> rateDa(int32_t chiave, RegistrazioniInsoluto::Tipo tipo);
    std::optional<QString> controllaCliente(const QString& cliente, QString& conto);
    std::optional<QString> controllaPagamento(int32_t chiave, bool conPagamento, int codicePagamento);

    TDataModuleScadPagF& scadenze_;
    TDataModuleContabF& contabilita_;
    int sessione_;
};
