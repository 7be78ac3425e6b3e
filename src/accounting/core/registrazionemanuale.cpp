#include "accounting/core/registrazionemanuale.h"

#include <cmath>

#include <QLocale>

#include "accounting/core/datamodulecontabf.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "session/core/tabxform.h"

bool RigaMovimento::vuota() const
{
    return codiceIva.isEmpty() && conto.isEmpty() && dareAvere.isEmpty() && descrizione.isEmpty() && importo == 0 &&
           imponibile == 0 && imposta == 0;
}

RigaMovimento RigaMovimento::daMovimento(const TPNotaMov& m)
{
    RigaMovimento riga;
    riga.conto = m.CONTO;
    riga.descrizioneConto = m.CONTO.isEmpty() ? QString() : m.CONTO_DESCRIZIONE;
    riga.dareAvere = m.DAREAVERE;
    riga.descrizione = m.DESCRIZIONESUPPLEMENTARE;
    if (m.movimentoIva()) {
        riga.codiceIva = m.CODICEIVA;
        riga.descrizioneIva = m.IVA_DESCRIZIONE;
        riga.aliquota = m.IVA_ALIQUOTA;
        riga.imponibile = m.IMPONIBILE;
        riga.imposta = m.IMPOSTA;
    } else {
        riga.importo = m.IMPORTOTOTALE;
    }
    return riga;
}

TMovimenti RegistrazioneManuale::movimenti() const
{
    TMovimenti movimenti;
    for (const RigaMovimento& riga : principali) {
        if (riga.vuota())
            continue;
        TPNotaMov movimento;
        movimento.CONTO = riga.conto;
        movimento.DAREAVERE = riga.dareAvere.toUpper();
        movimento.IMPORTOTOTALE = riga.importo;
        movimento.DESCRIZIONESUPPLEMENTARE = riga.descrizione;
        movimenti.push_back(movimento);
    }
    for (const RigaMovimento& riga : iva) {
        if (riga.vuota())
            continue;
        TPNotaMov movimento;
        // a VAT row counts as such even before its code is typed
        movimento.CODICEIVA = riga.codiceIva.isEmpty() ? QStringLiteral("0") : riga.codiceIva;
        movimento.CONTO = riga.conto;
        movimento.DAREAVERE = riga.dareAvere.toUpper();
        movimento.IMPONIBILE = riga.imponibile;
        movimento.IMPOSTA = riga.imposta;
        movimento.DESCRIZIONESUPPLEMENTARE = riga.descrizione;
        movimenti.push_back(movimento);
    }
    return movimenti;
}

QString RegistrazioneManuale::testoSbilancio() const
{
    TQuadratura quadratura;
    TDataModuleContabF::CalcolaQuadratura(movimenti(), quadratura);
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    const double sbilancio = std::fabs(quadratura.Sbilancio) > 0.001 ? std::fabs(quadratura.Sbilancio) : 0.0;
    return italiano.toString(sbilancio, 'f', 2) + (sbilancio != 0 ? QLatin1Char(' ') + quadratura.SegnoSbilancio : QString());
}

VincoliRegistrazione VincoliRegistrazione::leggi(TDataModuleContabF& contabilita)
{
    TTabXForm& session = contabilita.sessione();
    VincoliRegistrazione vincoli;
    if (session.ValoreTabX(QStringLiteral("AbilitaBloccoData"), false).trimmed() == QLatin1String("1"))
        vincoli.dataBlocco = leggiData(session.ValoreTabX(QStringLiteral("DataLimiteBlocco"), false)).value_or(QDate());
    bool ok = false;
    const int blocca = session.ValoreTabX(QStringLiteral("BloccaReg"), false).trimmed().toInt(&ok);
    vincoli.bloccaReg = ok && blocca >= 0 && blocca <= 3 ? blocca : 0;
    vincoli.ultimaChiusura = contabilita.DataUltimaChiusura();
    return vincoli;
}

namespace {

} // namespace

std::optional<QString> VincoliRegistrazione::bloccoData(const QDate& data) const
{
    if (dataBlocco.isValid() && data.isValid() && data <= dataBlocco)
        return QStringLiteral("Attenzione: la registrazione presenta una data precedente alla data blocco ") + formato_italiano::data(dataBlocco);
    return std::nullopt;
}

bool VincoliRegistrazione::stampataInDefinitiva(int n) const
{
    switch (bloccaReg) {
    case 1:
        return n > 0 && n != 1000000;
    case 2:
        return n > 999999;
    case 3:
        return n > 0;
    default:
        return false;
    }
}

std::optional<QString> VincoliRegistrazione::bloccoModifica(const QDate& data, int nRigaBollato) const
{
    if (auto blocco = bloccoData(data))
        return blocco;
    if (stampataInDefinitiva(nRigaBollato))
        return QStringLiteral("Attenzione: la registrazione risulta già stampata in definitava nel giornale");
    if (ultimaChiusura.isValid() && data.isValid() && data <= ultimaChiusura)
        return QStringLiteral("Attenzione: la registrazione rientra nella chiusura effettuata il ") + formato_italiano::data(ultimaChiusura);
    return std::nullopt;
}

std::optional<QString> VincoliRegistrazione::bloccoMemorizzazione(const QDate& data) const
{
    if (auto blocco = bloccoData(data))
        return blocco;
    if (ultimaChiusura.isValid() && data.isValid() && data <= ultimaChiusura)
        return QStringLiteral("Attenzione: la registrazione presenta una data precedente alla data dell'ultima chiusura ") +
               formato_italiano::data(ultimaChiusura);
    return std::nullopt;
}
