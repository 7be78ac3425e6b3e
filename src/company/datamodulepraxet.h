#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace db {
class Query;
class Transaction;
} // namespace db
class TTabXForm;

// The company data module, as far as the module uses it: the outside
// accounting functions a company names in CHIAMATEESTERNE.
class TDataModulePraxet {
public:
    static constexpr int CodiceProgetto = 203;

    explicit TDataModulePraxet(TTabXForm& session);
    ~TDataModulePraxet();

    db::Query& QueryAux1() { return *queryAux1_; }
    db::Query& QueryAux2() { return *queryAux2_; }

    bool FunzioneEsternaAbilitata(int numero);
    // Whether a window hands this work to the outside function instead of
    // its own path: the company does not keep its accounts in this archive
    // ("ModoContabScad" is not "1") and the function is enabled.
    bool UsaFunzioneEsterna(int numero);
    bool GestisciFunzioneEsterna(int numero, QString& libreria, QString& funzione);

    QString RicercaPagamentEst(const QString& attuale);
    QString DecodificaDescrizionePagamentEst(const QString& codice);
    QString RicercaPContiEst(const QString& attuale);
    QString DecodificaDescrizionePContiEst(const QString& codice);
    QString ImpostaPContiCliEst(const QString& conto, const QString& codiceCliente);
    QString ImpostaPContiForEst(const QString& conto, const QString& codiceFornitore);
    QString NormalizzaPContiEst(const QString& conto);
    bool VerificaDelPContiCliEst(const QString& conto);
    bool VerificaDelPContiForEst(const QString& conto);

private:
    struct Chiamata;
    // Runs the six steps; the call itself gets the loaded function and the
    // buffer and answers n. Empty when any step fails.
    std::optional<QString> chiama(const Chiamata& chiamata, const QString& ingresso,
                                  const std::function<int(void* funzione, char* buffer)>& call);

    TTabXForm& session_;
    std::unique_ptr<db::Transaction> transazione2_;
    std::unique_ptr<db::Query> queryAux1_;
    std::unique_ptr<db::Query> queryAux2_;
};
