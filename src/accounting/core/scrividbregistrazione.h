#pragma once

#include <functional>
#include <memory>

#include <QDate>

#include "accounting/core/registrazione.h"

namespace db {
class Query;
class Transaction;
} // namespace db
class MessageService;
class NumerazioneRegistrazioni;
class TDataModuleContabF;

// Writes complete registrations (header and movements) in the caller's
// transaction, numbering them, and commits each one retaining the context.
class TScriviDBRegistrazione {
public:
    TScriviDBRegistrazione(db::Transaction& transazione, TDataModuleContabF& dataModule);
    ~TScriviDBRegistrazione();
    TScriviDBRegistrazione(const TScriviDBRegistrazione&) = delete;
    TScriviDBRegistrazione& operator=(const TScriviDBRegistrazione&) = delete;

    // Fills NREGISTRAZIONE and CODICEINTERNO when they are 0. Throws
    // ErroreOperazione with the Italian message; nothing of a failed
    // registration remains. What must be written together with the
    // registration (the marks of the due dates it posts) runs in
    // stessaUnita, after the movements and before the commit: when it
    // throws, the registration is undone with it.
    using CompletamentoRegistrazione = std::function<void(const TPNota& registrata)>;
    void ScriviRegistrazione(TRegistrazione& registrazione, const CompletamentoRegistrazione& stessaUnita = {});

    // Several registrations, and what goes with them, as one unit of work:
    // the operation writes each registration with `scrivi` (numbered and
    // keyed as above, not committed); everything is committed when it
    // returns. Whatever it throws undoes all of it, gives the numbers back
    // and passes on as it is. A registration's own write failure is an
    // ErroreOperazione with the Italian message.
    using ScritturaNellaUnita = std::function<void(TRegistrazione& registrazione)>;
    using OperazioneUnita = std::function<void(const ScritturaNellaUnita& scrivi)>;
    void ScriviUnita(const OperazioneUnita& operazione);

    // Takes at once the numbers of each day and the keys the registrations
    // will need (those still without them), before a unit writes many of
    // them (an import): one step per day instead of one per registration.
    void Prenota(const std::vector<TRegistrazione>& registrazioni);

private:
    bool assignNumberAndKey(TPNota& pnota);
    void writeHeader(const TPNota& pnota);
    void writeMovement(const TPNota& pnota, const TPNotaMov& movement, int row);
    void writeRegistration(const TRegistrazione& registrazione);

    db::Transaction& transaction_;
    std::unique_ptr<db::Query> header_;
    std::unique_ptr<db::Query> movement_;
    std::unique_ptr<NumerazioneRegistrazioni> numbering_;
};

// The unit of a window's posting, whose steps name themselves: the
// operation sets `passo` to the failure message of each step it starts. A
// failure is shown as that message and its cause, nothing of the unit
// remains, and false is returned.
using OperazioneAPassi = std::function<void(const TScriviDBRegistrazione::ScritturaNellaUnita& scrivi, QString& passo)>;
bool ScriviUnitaAPassi(db::Transaction& transazione, TDataModuleContabF& dataModule, MessageService& messaggi,
                       const OperazioneAPassi& operazione);
