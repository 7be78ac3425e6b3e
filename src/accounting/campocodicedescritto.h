#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

#include "accounting/registrazione.h"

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

signals:
    void invioPremuto();

private:
    MessageService& messaggi_;
    Decodifica decodifica_;
    Ricerca ricerca_;
    QTimer* timer_;
};

// The payment causal of CAUPAGC/CAUPAGF: title and description beside
// it; a code that is not a whole number is not looked up.
TCampoCodiceDescritto* creaCampoCausalePagamento(TDataModuleContabF& contabilita, TipoSoggetto tipo,
                                                 const QString& didascalia, QWidget* parent);
// A customer or supplier code with its business name.
TCampoCodiceDescritto* creaCampoSoggetto(TDataModuleContabF& contabilita, TipoSoggetto tipo, const QString& didascalia,
                                         QWidget* parent);
