#include "duedates/core/scadenze.h"

#include "common/arrotonda.h"

namespace calcoloscadenze {

namespace {

bool lastDayOfMonth(const QDate& date)
{
    return date.day() == date.daysInMonth();
}

QDate endOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

// Day `day` of a month, clamped to the month's last day.
QDate dayOfMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::clamp(day, 1, first.daysInMonth()));
}

QDate applyExclusion(QDate date, const QDate& start, int month, int kind, int day)
{
    if (month == 0 || date.month() != month)
        return date;
    switch (kind) {
    case 0:
        date = date.addMonths(1);
        return lastDayOfMonth(start) ? endOfMonth(date) : date;
    case 1: {
        const QDate next = date.addMonths(1);
        return dayOfMonth(next.year(), next.month(), day);
    }
    case 2:
        return dayOfMonth(date.year(), date.month(), day);
    default:
        return date;
    }
}

} // namespace

QDate decorrenza(const TPagamento& pagamento, const QDate& dataDocumento)
{
    if (!dataDocumento.isValid())
        return {};
    switch (pagamento.DECORRENZA) {
    case 0:
        return dataDocumento;
    case 1:
        return endOfMonth(dataDocumento);
    case 2:
        return pagamento.GIORNODECORRENZA > 0
            ? dayOfMonth(dataDocumento.year(), dataDocumento.month(), pagamento.GIORNODECORRENZA)
            : endOfMonth(dataDocumento);
    default:
        return {};
    }
}

ArrayOfScadenze scadenze(const TPagamento& pagamento, int32_t nsBanca, double totale, double iva, const QDate& inizio)
{
    int count = pagamento.NUMERORATE;
    if (pagamento.VALOREMINIMORATA >= 0.01 && pagamento.NUMERORATE > 0 && totale / pagamento.NUMERORATE < pagamento.VALOREMINIMORATA)
        count = static_cast<int>(totale / pagamento.VALOREMINIMORATA);
    else if (pagamento.VALOREMINIMORATA >= 0.01 && pagamento.NUMERORATE <= 0)
        count = 0;
    count = std::max(count, 1);

    const int sharing = pagamento.PRIMARATASOLOIVA ? count - 1 : count;
    const double base = pagamento.IVASUPRIMARATA || pagamento.PRIMARATASOLOIVA ? totale - iva : totale;
    // A single instalment that should carry the VAT alone carries everything.
    const double share = sharing > 0 ? Arrotonda(base / sharing, 2) : 0;
    const double remainder = base - sharing * share;

    ArrayOfScadenze result;
    QDate previous;
    for (int i = 1; i <= count; ++i) {
        QDate date;
        if (i == 1) {
            const int days = pagamento.DIFFGGRATA1DADECORR;
            date = days % 30 > 0 ? inizio.addDays(days) : inizio.addMonths(days / 30);
        } else {
            date = previous.addMonths(pagamento.INTERVALLOMESITRARATE);
        }
        if (pagamento.DECORRENZA == 1 && lastDayOfMonth(inizio))
            date = endOfMonth(date);
        previous = date;
        for (int rule = 0; rule < 3; ++rule)
            date = applyExclusion(date, inizio, pagamento.MESEESCLUSO[rule], pagamento.TIPOESCLUSIONE[rule],
                                  pagamento.GIORNOPOSTICIPO[rule]);
        TScadenza instalment;
        instalment.NUMERORATA = static_cast<int16_t>(i);
        instalment.DATASCADENZA = date;
        instalment.CODICENSBANCA = nsBanca;
        if (i == 1)
            instalment.IMPORTORATA = pagamento.PRIMARATASOLOIVA ? iva + remainder
                                                               : share + remainder + (pagamento.IVASUPRIMARATA ? iva : 0);
        else
            instalment.IMPORTORATA = share;
        result.push_back(instalment);
    }
    return result;
}

} // namespace calcoloscadenze
