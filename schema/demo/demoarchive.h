#pragma once

#include <cstdint>

#include <QString>

namespace db { class Database; }

// Fills an empty archive with a realistic Italian company: master data with
// valid VAT numbers, tax codes and IBANs, banks, payment terms, VAT codes,
// chart of accounts and causals; then the books of the last months, kept by the
// module's own operations in date order (see demobooks.h).
namespace demo {

struct DemoSize {
    int clienti = 200;
    int fornitori = 80;
    int scadenze = 1000;
    int registrazioni = 500;
};

struct DemoSummary {
    int clienti = 0;
    int fornitori = 0;
    int agenti = 0;
    int banche = 0;
    int pagamenti = 0;
    int codiciIva = 0;
    int conti = 0;
    int causali = 0;
    int registrazioni = 0;
    int movimenti = 0;
    int scadenzeClienti = 0;
    int scadenzeFornitori = 0;

    QString describe() const;
};

DemoSummary fillDemoArchive(db::Database& archive, const DemoSize& size, uint32_t seed = 20261213);

} // namespace demo
