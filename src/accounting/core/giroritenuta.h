#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "accounting/core/registrazione.h"

class TDataModuleContabF;
class TScriviDBRegistrazione;

// The transfer of one record's withheld tax to the tax office's account:
// the registration composed from the supplier's withholding causal, and
// written together with the record's link to it.
class TGiroRitenutaComponent {
public:
    explicit TGiroRitenutaComponent(TDataModuleContabF& contabilita);
    ~TGiroRitenutaComponent();

    int32_t ID = 0;
    QDate DataGiro;

    // Checks the record, its supplier and causals and composes the
    // registration; throws ErroreOperazione with the reason.
    void ComponiGiro();
    // Writes the composed registration and links the record to it as one
    // unit: a failure of either leaves neither. Throws ErroreOperazione.
    int32_t ScriviGiro();
    const TRegistrazione& registrazione() const { return registrazione_; }

private:
    TDataModuleContabF& contabilita_;
    std::unique_ptr<TScriviDBRegistrazione> scrittore_;
    TRegistrazione registrazione_;
};

// The transfer of the records of a list in one run: a check pass that
// composes every transfer without writing, then the posting.
class GiroRitenuteMassivo {
public:
    struct Riga {
        int32_t id = 0;
        QString numeroFattura;
        QDate dataFattura;
        int32_t giroRitenuta = 0;
    };

    GiroRitenuteMassivo(TDataModuleContabF& contabilita, const QDate& dataFiltro);

    // The records whose withheld tax falls due on the filter date, in ID order.
    static std::vector<Riga> righeDelFiltro(TDataModuleContabF& contabilita, const QDate& dataFiltro);
    // The rows not transferred yet.
    static std::vector<Riga> daContabilizzare(const std::vector<Riga>& righe);

    // One report line (and an empty one) per row that cannot be posted.
    QStringList verifica(const std::vector<Riga>& righe);
    // Posts the rows in order; `avanzamento` is told after each one. The
    // first failure stops the run (those posted stay posted) and is thrown
    // as ErroreOperazione naming the row.
    void esegui(const std::vector<Riga>& righe, const std::function<void(int fatte)>& avanzamento = {});

    static QString nomeRiga(const Riga& riga);

private:
    TDataModuleContabF& contabilita_;
    QDate dataFiltro_;
};
