#include "masterdata/windows/scriptlayout.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextStream>

#include "masterdata/core/letturascriptlayout.h"
#include "masterdata/windows/schedacampi.h"

namespace scriptlayout {

namespace {

QWidget* trova(QWidget& radice, const QString& nome)
{
    if (radice.objectName().compare(nome, Qt::CaseInsensitive) == 0)
        return &radice;
    for (QWidget* figlio : radice.findChildren<QWidget*>())
        if (figlio->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return figlio;
    return nullptr;
}

int larghezzaAttuale(const QWidget& w)
{
    return w.isVisible() ? w.width() : w.sizeHint().width();
}

int altezzaAttuale(const QWidget& w)
{
    return w.isVisible() ? w.height() : w.sizeHint().height();
}

// Placement items; a control of the page layout keeps its place and takes
// the width and height as fixed sizes.
void posiziona(QWidget& radice, QWidget& w, const QStringList& voci, bool nuovo)
{
    for (const QString& voce : voci) {
        if (voce.isEmpty())
            continue;
        const QChar lettera = voce.at(0).toUpper();
        const QString testo = voce.mid(1);
        if (lettera == u'P' && nuovo) {
            const int numero = valore(testo, 0);
            QWidget* padre = numero <= 0 ? &radice : trova(radice, QStringLiteral("PANEL%1").arg(numero));
            if (!padre)
                throw ErroreScript(QStringLiteral("Componente PANEL%1 non trovato").arg(numero));
            w.setParent(padre);
        } else if (lettera == u'L') {
            w.move(valore(testo, w.x()), w.y());
        } else if (lettera == u'T') {
            w.move(w.x(), valore(testo, w.y()));
        } else if (lettera == u'W') {
            const int larghezza = valore(testo, larghezzaAttuale(w));
            nuovo ? w.resize(larghezza, w.height()) : w.setFixedWidth(larghezza);
        } else if (lettera == u'H') {
            const int altezza = valore(testo, altezzaAttuale(w));
            nuovo ? w.resize(w.width(), altezza) : w.setFixedHeight(altezza);
        }
    }
}

void creaOggetti(TSchedaCampi& pagina, const std::vector<Voce>& voci)
{
    for (const Voce& voce : voci) {
        QStringList parti = voce.argomenti.split(QLatin1Char(';'));
        const QString classe = parti.takeFirst().trimmed().toUpper();
        QWidget* w = nullptr;
        if (classe == QLatin1String("TSPEEDBUTTON")) {
            auto* pulsante = new QPushButton(&pagina);
            pulsante->setFlat(true);
            w = pulsante;
        } else if (classe == QLatin1String("TDBEDIT")) {
            auto* edit = new QLineEdit(&pagina);
            edit->setReadOnly(!pagina.editabile());
            w = edit;
        } else if (classe == QLatin1String("TLABEL")) {
            w = new QLabel(&pagina);
        } else if (classe == QLatin1String("TEDIT")) {
            w = new QLineEdit(&pagina);
        } else if (classe == QLatin1String("TDBCHECKBOX")) {
            w = new QCheckBox(&pagina);
        } else {
            continue;
        }
        w->setObjectName(voce.nome);
        w->resize(w->sizeHint());
        if (voce.argomenti.count(QLatin1Char(';')) >= 1)
            posiziona(pagina, *w, parti, true);
        w->show();
    }
}

void oggettiStandard(TSchedaCampi& pagina, const std::vector<Voce>& voci)
{
    for (const Voce& voce : voci) {
        const QStringList parti = voce.argomenti.toUpper().split(QLatin1Char(';'));
        const bool forma = voce.nome.compare(QLatin1String("FORM"), Qt::CaseInsensitive) == 0;
        QWidget* w = forma ? &pagina : trova(pagina, voce.nome);
        if (!w)
            continue;
        if (parti.contains(QStringLiteral("V0")))
            w->setVisible(false);
        if (parti.contains(QStringLiteral("V1")))
            w->setVisible(true);
        if (!parti.contains(QStringLiteral("D0")))
            continue;
        if (forma) {
            if (parti.contains(QStringLiteral("V0")))
                continue;
            QWidget* finestra = pagina.window();
            if (parti.contains(QStringLiteral("S2")))
                finestra->setWindowState(Qt::WindowMinimized);
            else if (parti.contains(QStringLiteral("S3")))
                finestra->setWindowState(Qt::WindowMaximized);
            else if (parti.contains(QStringLiteral("S1")))
                finestra->setWindowState(Qt::WindowNoState);
            posiziona(pagina, *finestra, parti, true);
            continue;
        }
        if (w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w))
            posiziona(pagina, *w, parti, false);
    }
}

QPalette conColore(QPalette tavolozza, const QString& colore)
{
    const bool sfondo = colore.compare(QLatin1String("CLBACKGROUND"), Qt::CaseInsensitive) == 0;
    tavolozza.setColor(QPalette::Base, sfondo ? tavolozza.color(QPalette::Window) : QColor(Qt::white));
    return tavolozza;
}

void proprieta(TSchedaCampi& pagina, const std::vector<Voce>& voci)
{
    for (const Voce& voce : voci) {
        QWidget* w = trova(pagina, voce.nome);
        if (!w)
            continue;
        const int separatore = voce.argomenti.indexOf(QLatin1Char(';'));
        const QString nome = voce.argomenti.left(separatore).trimmed().toUpper();
        const QString testo = separatore < 0 ? QString() : voce.argomenti.mid(separatore + 1);
        const bool vero = testo.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        if (nome == QLatin1String("VISIBLE")) {
            w->setVisible(vero);
        } else if (nome == QLatin1String("CAPTION")) {
            if (auto* p = qobject_cast<QPushButton*>(w))
                p->setText(testo);
            else if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(testo);
            else if (auto* c = qobject_cast<QCheckBox*>(w))
                c->setText(testo);
        } else if (nome == QLatin1String("TEXT")) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setText(testo);
        } else if (nome == QLatin1String("COLOR")) {
            w->setPalette(conColore(w->palette(), testo));
        } else if (nome == QLatin1String("TABSTOP")) {
            w->setFocusPolicy(vero ? Qt::StrongFocus : Qt::NoFocus);
        } else if (nome == QLatin1String("READONLY")) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(vero);
            else
                w->setEnabled(!vero);
        } else if (nome == QLatin1String("DATAFIELD")) {
            pagina.collegaControllo(w, testo.trimmed().toUpper());
        } else if (nome == QLatin1String("VALUECHECKED") || nome == QLatin1String("VALUEUNCHECKED")) {
            pagina.impostaValoriCheck(w, nome == QLatin1String("VALUECHECKED"), testo);
        }
    }
}

} // namespace

bool applica(TSchedaCampi& pagina, const QString& file, QString* errore)
{
    QFile testo(file);
    if (!testo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errore)
            *errore = testo.errorString();
        return false;
    }
    QStringList righe;
    QTextStream lettore(&testo);
    while (!lettore.atEnd())
        righe << lettore.readLine();
    try {
        const Script script = leggi(righe);
        creaOggetti(pagina, script.oggettiNew);
        oggettiStandard(pagina, script.oggettiStandard);
        proprieta(pagina, script.proprieta);
    } catch (const ErroreScript& e) {
        if (errore)
            *errore = e.motivo;
        return false;
    }
    return true;
}

} // namespace scriptlayout
