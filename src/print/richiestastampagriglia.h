#pragma once

#include <QString>

// The request of a grid print to the print host: the statement, the
// report file, the title and preview or designer.
struct RichiestaStampaGriglia {
    QString sql;
    QString nomeReport;
    QString titolo;
    bool editaReport = false;     // false: preview

    // "<KZRForm><SQLStampa>...</KZRForm>" in the host's element order.
    QString testo() const;
    // Reads a request; values are taken as they stand between their tags.
    static RichiestaStampaGriglia leggi(const QString& testo);
};
