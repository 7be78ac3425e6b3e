#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

namespace db { class Database; }

// The demo company's books, kept by the module's own operations on an
// archive that already holds its tables and subjects: the invoices through
// the journal writer, their schedules from the payment terms, a month's
// Ri.Ba. file, collections and payments, two unpaid receipts, the
// withholding tax and its transfer, a reverse-charge and an intra-EU
// purchase, and the reminders of what is overdue.
namespace demo {

// One invoice of the company's year as the demo plans it.
struct PlannedInvoice {
    bool customer = true;
    QString subject;           // code
    QString account;           // the subject's sub-account
    QDate date;                // of the document and of its registration
    QString document;          // number
    int vatCode = 22;
    double rate = 22;
    double taxable = 0;
    int payment = 0;           // payment terms
    bool withholding = false;  // a professional's invoice: its withholding record goes with it
    QDate paidOn;              // a professional's invoice paid on that day; invalid: by its due dates
};

struct BooksPlan {
    QDate today;
    std::vector<PlannedInvoice> invoices;  // in date order
    QString reverseChargeSupplier;         // empty: no compensated reverse-charge purchase
    QString openReverseChargeSupplier;     // a purchase of yesterday left for the operator to compensate
    QString intraSupplier;                 // empty: no intra-EU purchase
    QString intraCustomer;
};

// The keys of the invoices' registrations, in the plan's order.
std::vector<int32_t> keepBooks(db::Database& archive, const BooksPlan& plan);

} // namespace demo
