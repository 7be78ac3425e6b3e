#include <gtest/gtest.h>

#include "session/core/memtabx.h"
#include "support/qtprinters.h"

TEST(MemTabXTest, InserisciUpsertsOnTipoNomeUtenteAndCutsLongTexts)
{
    MemTabX table;
    table.Inserisci("SFT", "Archivio", "1", "", "", "", "", "/dati/archivio.fdb", "");
    table.Inserisci("SFT", "LavoroDir", "1", "", "", "", "", "/dati/lavoro", "");
    table.Inserisci("SFT", "Archivio", "1", "", "", "", "", "/altro/archivio.fdb", "");
    // Another user makes a new row, yet the lookup by name below still returns the first user's
    // value.
    table.Inserisci("SFT", "Archivio", "2", "", "", "", "", "/utente2.fdb", "");
    ASSERT_EQ(table.rows().size(), 3u);
    EXPECT_EQ(table.GetV("Archivio"), "/altro/archivio.fdb");
    EXPECT_EQ(table.GetV("LavoroDir"), "/dati/lavoro");
    EXPECT_EQ(table.GetV("Nessuno"), "");

    // 141 characters, of which the first 128 are kept.
    const QString longPath = "/" + QString(140, QChar(u'a'));
    table.Inserisci("SFT", "Lungo", "1", "", "", "", "", longPath, "");
    EXPECT_EQ(table.GetV("Lungo"), longPath.left(128));
}
