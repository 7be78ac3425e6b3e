#include "duedates/windows/proponinsbancform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

QString conteggio(qint64 n)
{
    return formato_italiano::importo(static_cast<double>(n), 0);
}

} // namespace

TProponiNsBancForm::TProponiNsBancForm(QWidget* owner, TDataModuleScadPagF& scadenze, int sessione, int tipo)
    : QDialog(owner)
    , MemoRiepilogo(new QPlainTextEdit(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , scadenze_(scadenze)
    , sessione_(sessione)
    , tipo_(tipo)
{
    setWindowTitle(QStringLiteral("Proponi Ns. Banca") + scadenze.sessione().captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(620, 420);
    MemoRiepilogo->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoRiepilogo, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton* pulsante : {BtnOk, BtnCancel, BtnChiudi})
        pulsanti->addWidget(pulsante);
    layout->addLayout(pulsanti);
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TProponiNsBancForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    riepilogo();
}

void TProponiNsBancForm::riepilogo()
{
    const bool fornitori = tipo_ == 1;
    const QString soggetti = fornitori ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
    const QString nome = fornitori ? QStringLiteral("Fornitori") : QStringLiteral("Clienti");
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    transazione.ensureStarted();
    auto numero = [&](const QString& sql) {
        return db::Query::selectValue(transazione, sql, {{QStringLiteral("S"), int64_t(sessione_)}}).toLongLong();
    };
    QStringList righe;
    const qint64 totale = numero(QStringLiteral("SELECT COUNT(*) FROM EDITASCA WHERE CODICESESSIONE = :S"));
    righe << QStringLiteral("Scadenze sessione interrogazione: ") + conteggio(totale);
    qint64 senzaBanca = 0;
    qint64 conDefault = 0;
    if (totale > 0) {
        senzaBanca = numero(QStringLiteral("SELECT COUNT(*) FROM EDITASCA WHERE CODICESESSIONE = :S AND CODICENSBANCA IS NULL"));
        righe << QStringLiteral("Scadenze senza Codice Ns. Banca: ") + conteggio(senzaBanca);
    }
    if (totale > 0 && senzaBanca > 0) {
        const QString coinvolti = QStringLiteral("SELECT DISTINCT CODICEPERSONA FROM EDITASCA WHERE CODICESESSIONE = :S AND "
                                                 "CODICENSBANCA IS NULL");
        righe << nome + QStringLiteral(" coinvolti: ") + conteggio(numero(QStringLiteral("SELECT COUNT(*) FROM (") + coinvolti + QStringLiteral(")")));
        conDefault = numero(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NSBANCA IS NOT NULL AND CODICE IN (").arg(soggetti) +
                            coinvolti + QStringLiteral(")"));
        righe << nome + QStringLiteral(" con Codice Ns. Banca: ") + conteggio(conDefault);
        const qint64 senzaDefault = numero(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NSBANCA IS NULL AND CODICE IN (").arg(soggetti) +
                                           coinvolti + QStringLiteral(")"));
        righe << nome + QStringLiteral(" senza Codice Ns. Banca: ") + conteggio(senzaDefault);
        if (senzaDefault > 0) {
            db::Query elenco(transazione, QStringLiteral("SELECT A.CODICEPERSONA, S.RAGSOC, COUNT(*) FROM EDITASCA A JOIN %1 S ON "
                                                         "S.CODICE = A.CODICEPERSONA WHERE A.CODICESESSIONE = :S AND "
                                                         "A.CODICENSBANCA IS NULL AND S.NSBANCA IS NULL GROUP BY "
                                                         "A.CODICEPERSONA, S.RAGSOC")
                                              .arg(soggetti));
            elenco.setParam(QStringLiteral("S"), int64_t(sessione_));
            elenco.execute();
            while (elenco.next())
                righe << QStringLiteral("- %1 %2 (%3 scad.)")
                             .arg(elenco.field(0).asString(), elenco.field(1).isNull() ? QString() : elenco.field(1).asString(),
                                  conteggio(elenco.field(2).asInt64()));
        }
    }
    righe << QString();
    const bool proposta = totale > 0 && senzaBanca > 0 && conDefault > 0;
    if (proposta) {
        righe << QStringLiteral("Procedere con l'assegnazione Codice Ns. Banca?")
              << (fornitori ? QStringLiteral("(Verranno aggiornate solo le scadenze collegate a fornitori con Codice Ns Banca "
                                             "valorizzato)")
                            : QStringLiteral("(Verranno aggiornate solo le scadenze collegate a clienti con Codice Ns Banca "
                                             "valorizzato)"));
    } else {
        righe << QStringLiteral("Nessuna assegnazione proposta");
    }
    MemoRiepilogo->setPlainText(righe.join(u'\n'));
    BtnOk->setVisible(proposta);
    BtnCancel->setVisible(proposta);
    BtnChiudi->setVisible(!proposta);
}

void TProponiNsBancForm::ok()
{
    const QString soggetti = tipo_ == 1 ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    try {
        transazione.ensureStarted();
        db::Query coppie(transazione, QStringLiteral("SELECT A.CODICEPERSONA, S.NSBANCA FROM EDITASCA A JOIN %1 S ON S.CODICE = "
                                                     "A.CODICEPERSONA WHERE A.CODICESESSIONE = :S AND A.CODICENSBANCA IS NULL "
                                                     "AND S.NSBANCA IS NOT NULL GROUP BY A.CODICEPERSONA, S.NSBANCA")
                                              .arg(soggetti));
        coppie.setParam(QStringLiteral("S"), int64_t(sessione_));
        coppie.execute();
        std::vector<std::pair<QString, int64_t>> daAssegnare;
        while (coppie.next())
            daAssegnare.emplace_back(coppie.field(0).asString(), coppie.field(1).asInt64());
        coppie.close();
        db::Query assegna(transazione, QStringLiteral("UPDATE EDITASCA SET CODICENSBANCA = :CODICENSBANCA WHERE CODICESESSIONE "
                                                      "= :S AND CODICEPERSONA = :CODICEPERSONA"));
        for (const auto& [persona, banca] : daAssegnare) {
            assegna.setParam(QStringLiteral("CODICENSBANCA"), banca);
            assegna.setParam(QStringLiteral("S"), int64_t(sessione_));
            assegna.setParam(QStringLiteral("CODICEPERSONA"), persona);
            assegna.execute();
        }
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        // nothing of a failed assignment stays in the open transaction
        if (transazione.isActive())
            transazione.rollbackRetaining();
        scadenze_.sessione().messages().error(QStringLiteral("Assegnazione fallita:\r") + errore.message());
        return;
    }
    accept();
}
