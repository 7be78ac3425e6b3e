#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

#include "accounting/core/registrazione.h"

class MessageService;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDataModuleContabF;

// A code field of the posting windows: each change clears what the code
// names and, 200 ms later, shows it again from the archive; the button
// opens the lookup window and Enter decodes at once.
class TCampoCodiceDescritto : public QWidget {
    Q_OBJECT
public:
    // The texts a code names (empty when it names nothing).
    using Decodifica = std::function<QStringList(const QString& codice)>;
    using Ricerca = std::function<QString(const QString& attuale)>;

    TCampoCodiceDescritto(MessageService& messaggi, const QString& didascaliaPulsante, int etichette, Decodifica decodifica,
                          Ricerca ricerca, QWidget* parent = nullptr);

    QLineEdit* Edit;
    QPushButton* Pulsante;
    QList<QLabel*> Etichette;

    QString codice() const;
    // Puts a code and shows at once what it names.
    void impostaCodice(const QString& codice);
    // Shows what the current code names; false when it names nothing.
    bool decodificaOra();

    // Leaving the field (or Enter) with a code changed since entering it
    // (any code, with ancheInvariato) decodes it: an unknown one is told
    // with `avviso`, emptied and the focus put back; a known one is
    // confirmed. Leaving towards `escluso` (the window's Cancel) checks
    // nothing.
    void controllaInUscita(const QString& avviso, QWidget* escluso = nullptr, bool ancheInvariato = false);
    // Applied to the typed text on Enter, before anything else.
    std::function<QString(const QString&)> adattaCodice;

signals:
    void invioPremuto();
    // A known code chosen with the lookup or left in the field.
    void codiceConfermato(const QString& codice);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void invio();
    void uscita();

    MessageService& messaggi_;
    Decodifica decodifica_;
    Ricerca ricerca_;
    QTimer* timer_;
    QString avvisoUscita_;
    QWidget* esclusoInUscita_ = nullptr;
    bool ancheInvariato_ = false;
    QString testoEntrata_;
};

// The payment causal of CAUPAGC/CAUPAGF: title and description beside
// it; a code that is not a whole number is not looked up.
TCampoCodiceDescritto* creaCampoCausalePagamento(TDataModuleContabF& contabilita, TipoSoggetto tipo,
                                                 const QString& didascalia, QWidget* parent);
// A customer or supplier code with its business name.
TCampoCodiceDescritto* creaCampoSoggetto(TDataModuleContabF& contabilita, TipoSoggetto tipo, const QString& didascalia,
                                         QWidget* parent);
