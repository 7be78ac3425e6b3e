/*
 * Checks the string helpers that make up a sub-account code and the ComponiConto function, whose
 * results show the same rules at work: master code first, then six characters for the person.
 */
#include <gtest/gtest.h>

#include "accounts/sottoconti.h"
#include "support/qtprinters.h"

using namespace sottoconti;

TEST(SubAccountTextTest, ZerosUnderscoresAndFirstLines)
{
    EXPECT_EQ(AllineaNumeroConZeri("123", 6, 6), "000123");
    EXPECT_EQ(AllineaNumeroConZeri("  12", 6, 6), "000012");
    EXPECT_EQ(AllineaNumeroConZeri("12AB", 6, 6), "12AB") << "width + rest beyond the maximum";
    // The digits are padded to six and the rest follows: six plus two letters make 8, which fits
    // the limit of 8 here but not the 6 of the previous case.
    EXPECT_EQ(AllineaNumeroConZeri("12AB", 6, 8), "000012AB");
    EXPECT_EQ(AllineaNumeroConZeri("C12", 6, 6), "C12");
    EXPECT_EQ(AllineaNumeroConZeri("1234567", 6, 6), "1234567");

    EXPECT_EQ(CompletaConSottolineature("C12", 6), "C12___");
    EXPECT_EQ(CompletaConSottolineature(" C12", 6), "C12___");
    EXPECT_EQ(CompletaConSottolineature("ABCDEF", 6), "ABCDEF");

    EXPECT_EQ(PrimaRigaDiTesto("Rossi Mario S.r.l.\r\nVia Roma 1", 32), "Rossi Mario S.r.l.");
    // Nord ends at character 29 and Italia would end at 36, past 32, so the cut falls back to the
    // last blank that fits.
    EXPECT_EQ(PrimaRigaDiTesto("Costruzioni Generali del Nord Italia S.p.A.", 32), "Costruzioni Generali del Nord");
    EXPECT_EQ(PrimaRigaDiTesto("Supercalifragilistichespiralidoso", 10), "Supercalif");
    EXPECT_EQ(PrimaRigaDiTesto("A  B", 10), "A  B") << "blanks inside the line stay";
}

TEST(SubAccountTextTest, ComposesTheAccountOfAPerson)
{
    EXPECT_EQ(ComponiConto("123", "Rossi", "05001 - Clienti Italia").codice, "05001000123");
    EXPECT_EQ(ComponiConto("C12", "Rossi", "05001").codice, "05001C12___");
    EXPECT_EQ(ComponiConto("00001234567", "Rossi", "05001").codice, "05001234567") << "the last six characters";
    EXPECT_EQ(ComponiConto("1", "Nome molto lungo di una ditta di costruzioni", "12001").descrizione,
              "Nome molto lungo di una ditta di");
    EXPECT_EQ(ComponiConto("7", "Abcdefg Bcdefgh Cdefghi Defghij Efghijk", "01002").descrizione,
              "Abcdefg Bcdefgh Cdefghi Defghij") << "four words and three blanks: 31 characters";
}
