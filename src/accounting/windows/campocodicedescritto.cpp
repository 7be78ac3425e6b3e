#include "accounting/windows/campocodicedescritto.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "accounting/core/causalepagamento.h"
#include "accounting/core/datamodulecontabf.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

TCampoCodiceDescritto::TCampoCodiceDescritto(MessageService& messaggi, const QString& didascaliaPulsante, int etichette,
                                             Decodifica decodifica, Ricerca ricerca, QWidget* parent)
    : QWidget(parent)
    , Edit(new QLineEdit(this))
    , Pulsante(new QPushButton(didascaliaPulsante, this))
    , messaggi_(messaggi)
    , decodifica_(std::move(decodifica))
    , ricerca_(std::move(ricerca))
    , timer_(new QTimer(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pulsante);
    layout->addWidget(Edit);
    Edit->setMaximumWidth(110);
    for (int i = 0; i < etichette; ++i) {
        auto* etichetta = new QLabel(this);
        etichetta->setMinimumWidth(120);
        Etichette << etichetta;
        layout->addWidget(etichetta, 1);
    }
    timer_->setSingleShot(true);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, [this] { eseguiProtetto(messaggi_, [this] { decodificaOra(); }); });
    connect(Edit, &QLineEdit::textChanged, this, [this] {
        for (QLabel* etichetta : Etichette)
            etichetta->clear();
        timer_->start();
    });
    connect(Edit, &QLineEdit::returnPressed, this, &TCampoCodiceDescritto::invio);
    connect(Pulsante, &QPushButton::clicked, this, [this] {
        eseguiProtetto(messaggi_, [this] {
            const QString scelto = ricerca_ ? ricerca_(codice()) : QString();
            if (scelto.isEmpty())
                return;
            impostaCodice(scelto);
            testoEntrata_ = Edit->text();
            if (!Etichette.isEmpty() && !Etichette.first()->text().isEmpty())
                emit codiceConfermato(codice());
        });
    });
}

void TCampoCodiceDescritto::invio()
{
    timer_->stop();
    if (adattaCodice && !Edit->text().isEmpty())
        Edit->setText(adattaCodice(Edit->text()));
    eseguiProtetto(messaggi_, [this] {
        if (avvisoUscita_.isEmpty())
            decodificaOra();
        else
            uscita();
    });
    emit invioPremuto();
}

void TCampoCodiceDescritto::controllaInUscita(const QString& avviso, QWidget* escluso, bool ancheInvariato)
{
    avvisoUscita_ = avviso;
    esclusoInUscita_ = escluso;
    ancheInvariato_ = ancheInvariato;
    Edit->installEventFilter(this);
}

bool TCampoCodiceDescritto::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Enter belongs to the field: it does not also press the window's
    // default button
    if (oggetto == Edit && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            invio();
            return true;
        }
    }
    if (oggetto == Edit && evento->type() == QEvent::FocusIn)
        testoEntrata_ = Edit->text();
    if (oggetto == Edit && evento->type() == QEvent::FocusOut) {
        // the widget taking the focus is known once the change is over
        QTimer::singleShot(0, this, [this] {
            if (esclusoInUscita_ && QApplication::focusWidget() == esclusoInUscita_)
                return;
            eseguiProtetto(messaggi_, [this] { uscita(); });
        });
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TCampoCodiceDescritto::uscita()
{
    if (Edit->text().trimmed().isEmpty() || (!ancheInvariato_ && Edit->text() == testoEntrata_))
        return;
    testoEntrata_ = Edit->text();
    if (!decodificaOra()) {
        messaggi_.warning(avvisoUscita_);
        Edit->clear();
        testoEntrata_.clear();
        Edit->setFocus();
        return;
    }
    emit codiceConfermato(codice());
}

QString TCampoCodiceDescritto::codice() const
{
    return Edit->text().trimmed();
}

void TCampoCodiceDescritto::impostaCodice(const QString& codice)
{
    Edit->setText(codice);
    timer_->stop();
    decodificaOra();
}

bool TCampoCodiceDescritto::decodificaOra()
{
    timer_->stop();
    const QStringList testi = codice().isEmpty() ? QStringList() : decodifica_(codice());
    for (int i = 0; i < Etichette.size(); ++i)
        Etichette[i]->setText(i < testi.size() ? testi[i] : QString());
    return !testi.isEmpty();
}

TCampoCodiceDescritto* creaCampoCausalePagamento(TDataModuleContabF& contabilita, TipoSoggetto tipo,
                                                 const QString& didascalia, QWidget* parent)
{
    auto decodifica = [&contabilita, tipo](const QString& codice) -> QStringList {
        bool intero = false;
        const qint64 id = codice.toLongLong(&intero);
        if (!intero)
            return {};
        auto lettura = db::Transaction::startReadOnly(contabilita.sessione().IBDatabase1());
        db::Query riga(*lettura, QStringLiteral("SELECT TITOLO, DESCRIZIONE FROM ") + RisoluzioneCausalePagamento::tabella(tipo) +
                                     QStringLiteral(" WHERE ID = :ID"));
        riga.setParam(QStringLiteral("ID"), id);
        if (!riga.open())
            return {};
        return {riga.field(0).isNull() ? QString() : riga.field(0).asString(),
                riga.field(1).isNull() ? QString() : riga.field(1).asString()};
    };
    auto ricerca = [&contabilita, tipo](const QString& attuale) {
        return tipo == TipoSoggetto::Fornitore ? contabilita.RicercaCauPagF(attuale) : contabilita.RicercaCauPagC(attuale);
    };
    return new TCampoCodiceDescritto(contabilita.sessione().messages(), didascalia, 2, decodifica, ricerca, parent);
}

TCampoCodiceDescritto* creaCampoSoggetto(TDataModuleContabF& contabilita, TipoSoggetto tipo, const QString& didascalia,
                                         QWidget* parent)
{
    auto decodifica = [&contabilita, tipo](const QString& codice) -> QStringList {
        auto lettura = db::Transaction::startReadOnly(contabilita.sessione().IBDatabase1());
        db::Query riga(*lettura, QStringLiteral("SELECT RAGSOC FROM ") +
                                     (tipo == TipoSoggetto::Fornitore ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
                                     QStringLiteral(" WHERE CODICE = :C"));
        riga.setParam(QStringLiteral("C"), codice);
        if (!riga.open())
            return {};
        return {riga.field(0).isNull() ? QString() : riga.field(0).asString()};
    };
    auto ricerca = [&contabilita, tipo](const QString& attuale) {
        return tipo == TipoSoggetto::Fornitore ? contabilita.RicercaFornitore(attuale) : contabilita.RicercaCliente(attuale);
    };
    return new TCampoCodiceDescritto(contabilita.sessione().messages(), didascalia, 1, decodifica, ricerca, parent);
}
