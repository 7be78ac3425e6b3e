#include "accounting/windows/partitariogenform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "framework/windows/posizioneformwidget.h"
#include "framework/windows/rigapulsanti.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "session/windows/editdata.h"

namespace {
constexpr int kProgetto = 519;
constexpr int kSituazioneFinestra = 21;
} // namespace

TPartitarioGenForm::TPartitarioGenForm(QWidget* owner, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , EditCodice(new QLineEdit(this))
    , EditDescrizione(new QLineEdit(this))
    , Griglia(new TKZRGrid(this))
    , EditDataInizio(new TEditData(this))
    , EditDataFine(new TEditData(this))
    , CheckTotaliIniziali(new QCheckBox(QStringLiteral("Riporta tot. da inizio anno"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , contabilita_(contabilita)
    , timer_(new QTimer(this))
{
    TTabXForm& sessione = contabilita.sessione();
    setWindowTitle(QStringLiteral("Partitario") + sessione.captionSuffix());
    resize(760, 560);
    CaricaPosizioneForm(this, sessione.GetNumUser(), kSituazioneFinestra, sessione.IBDatabase1(), kProgetto);
    EditDataInizio->setText(sessione.ValoreTabX(QStringLiteral("DataInizioPartitarioDefault"), false).trimmed());
    Griglia->PerSessione(sessione, kProgetto, 22);
    Griglia->NomeTabella = QStringLiteral("PCONTI");
    Griglia->OrdinePredefinito = QStringLiteral("CODICE");
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->PrimaDiAprire = [this] {
        QString sql = QStringLiteral("SELECT * FROM PCONTI WHERE CODICE IS NOT NULL");
        Griglia->ParametriIniziali.clear();
        const QString codice = EditCodice->text().trimmed();
        if (!codice.isEmpty()) {
            sql += QStringLiteral(" AND CODICE = :CODICE");
            Griglia->ParametriIniziali.emplace_back(QStringLiteral("CODICE"), codice);
        }
        const QString descrizione = EditDescrizione->text().trimmed();
        if (!descrizione.isEmpty()) {
            // a quote typed may be stored as either form
            sql += QStringLiteral(" AND (DESCRIZIONE CONTAINING :D1 OR DESCRIZIONE CONTAINING :D2)");
            Griglia->ParametriIniziali.emplace_back(QStringLiteral("D1"), descrizione);
            Griglia->ParametriIniziali.emplace_back(QStringLiteral("D2"), QString(descrizione).replace(u'\'', QChar(0x00B4)));
        }
        Griglia->SQLIniziale = QStringList{sql};
    };
    Griglia->SorgenteDati(sessione.IBTransaction1());
    auto* layout = new QVBoxLayout(this);
    auto* filtro = new QFormLayout;
    filtro->addRow(QStringLiteral("Codice:"), EditCodice);
    filtro->addRow(QStringLiteral("Descrizione:"), EditDescrizione);
    layout->addLayout(filtro);
    layout->addWidget(Griglia, 1);
    auto* periodo = new QHBoxLayout;
    auto* date = new QFormLayout;
    date->addRow(QStringLiteral("Data inizio:"), EditDataInizio);
    date->addRow(QStringLiteral("Data fine:"), EditDataFine);
    periodo->addLayout(date);
    periodo->addWidget(CheckTotaliIniziali);
    periodo->addStretch();
    layout->addLayout(periodo);
    layout->addLayout(rigaPulsanti({BtnOk, BtnCancel}));

    timer_->setSingleShot(true);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, protetta(this, &TPartitarioGenForm::riapri));
    for (QLineEdit* campo : {EditCodice, EditDescrizione})
        connect(campo, &QLineEdit::textEdited, this, [this] {
            Griglia->Chiudi();
            timer_->start();
        });
    connect(EditCodice, &QLineEdit::textEdited, this, [this] { codiceDaConfermare_ = true; });
    EditCodice->installEventFilter(this);
    connect(EditCodice, &QLineEdit::returnPressed, this, protetta(this, &TPartitarioGenForm::codiceConfermato));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TPartitarioGenForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    riapri();
}

TPartitarioGenForm::~TPartitarioGenForm()
{
    Griglia->Chiudi();
}

void TPartitarioGenForm::riapri()
{
    timer_->stop();
    Griglia->Apri();
    if (!colonneAdattate_ && Griglia->aperto()) {
        // the whole eleven-digit code and the description at first sight
        colonneAdattate_ = true;
        for (const char* nome : {"CODICE", "DESCRIZIONE"}) {
            const int colonna = Griglia->modello().colonna(QString::fromLatin1(nome));
            if (colonna >= 0)
                Griglia->resizeColumnToContents(colonna);
        }
    }
}

bool TPartitarioGenForm::eventFilter(QObject* oggetto, QEvent* evento)
{
    // leaving a typed code confirms it as Enter does; not on the way to
    // "Cancel", nor for a code left empty or as it was
    if (oggetto == EditCodice && evento->type() == QEvent::FocusOut && codiceDaConfermare_ &&
        !EditCodice->text().trimmed().isEmpty() && QApplication::focusWidget() != BtnCancel &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, protetta(this, &TPartitarioGenForm::codiceConfermato));
    return QDialog::eventFilter(oggetto, evento);
}

void TPartitarioGenForm::codiceConfermato()
{
    codiceDaConfermare_ = false;
    QString codice = EditCodice->text().trimmed();
    QString descrizione;
    if (contabilita_.DecodificaConto(codice, descrizione) && codice != EditCodice->text().trimmed()) {
        EditCodice->setText(codice);
        EditDescrizione->setText(descrizione);
        riapri();
        return;
    }
    riapri();
    ok();
}

void TPartitarioGenForm::done(int risultato)
{
    TTabXForm& sessione = contabilita_.sessione();
    SalvaPosizioneForm(this, sessione.GetNumUser(), kSituazioneFinestra, sessione.IBDatabase1(), kProgetto);
    QDialog::done(risultato);
}

void TPartitarioGenForm::ok()
{
    const ModelloGriglia& modello = Griglia->modello();
    const QModelIndex corrente = Griglia->currentIndex();
    const int colonna = modello.colonna(QStringLiteral("CODICE"));
    if (!Griglia->aperto() || modello.rowCount() == 0 || colonna < 0) {
        contabilita_.sessione().messages().warning(QStringLiteral("Nessun conto selezioanto"));
        return;
    }
    conto_ = modello.testo(corrente.isValid() ? corrente.row() : 0, colonna);
    accept();
}
