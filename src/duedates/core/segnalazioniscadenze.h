#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "duedates/core/interrogazioniscadenze.h"

class TTabXForm;
namespace db {
class Transaction;
}

// A reminder profile of FRASISEGNALAZSCAD: its title, the contact's title
// and the text with its placeholders "<COLUMN>".
struct ProfiloSegnalazione {
    int id = 0;
    QString titolo;
    QString descrizione;
    QString testo;

    // In the session's archive transaction; none when the ID has no row.
    static std::optional<ProfiloSegnalazione> leggi(TTabXForm& sessione, int id);
};

// The placeholders of a reminder text: "<" + a column name + ">", matched
// with the name's case.
namespace segnaposto {

// The text with each placeholder of a column replaced by that column's
// value (the columns in order); the other ones stay as typed.
QString compila(QString testo, const QStringList& colonne, const std::function<QString(int colonna)>& valore);
// The placeholders of the text that name no column, once each, in order.
QStringList nonRiconosciuti(const QString& testo, const QStringList& colonne);

} // namespace segnaposto

// The reminders of the due dates of a query: one contact per due date in
// the contact register, all gathered in one new list, written together or
// not at all.
class GenerazioneSegnalazioni {
public:
    // Step i of n done; false stops the run, which then leaves nothing.
    using Avanzamento = std::function<bool(qint64 fatte, qint64 totale)>;

    GenerazioneSegnalazioni(TTabXForm& sessione, IstruzioneScadenze istruzione);

    // The columns of the query's statement, in order.
    QStringList colonne() const;
    // How many due dates the query has now.
    qint64 conta() const;
    // Writes the list titled `titolo` (apostrophes stored as "´") and the
    // contacts from the profile; the list's ID. Throws ErroreOperazione
    // with the operator's text, everything rolled back; a stopped run
    // throws RunAnnullata.
    int genera(const QString& titolo, const ProfiloSegnalazione& profilo, const Avanzamento& avanzamento);

    struct RunAnnullata {};

private:
    qint64 conta(db::Transaction& lettura) const;

    TTabXForm& sessione_;
    IstruzioneScadenze istruzione_;
};
