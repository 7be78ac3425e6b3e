#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "masterdata/core/letturascriptlayout.h"

namespace {

struct CasoValore {
    const char* testo;
    int attuale;
    std::optional<int> atteso; // nothing: refused
};

// The test library finds this function by its parameter type and uses it to name a failing case,
// in place of a dump of its bytes.
void PrintTo(const CasoValore& caso, std::ostream* os)
{
    *os << '"' << caso.testo << "\" su " << caso.attuale;
}

class ValoreScriptTest : public testing::TestWithParam<CasoValore> {};

TEST_P(ValoreScriptTest, ReadsANumberOrRefusesIt)
{
    const CasoValore& caso = GetParam();
    if (caso.atteso) {
        EXPECT_EQ(scriptlayout::valore(caso.testo, caso.attuale), *caso.atteso);
    } else {
        // The exception is caught by hand because its reason is compared too, not just its type.
        try {
            (void)scriptlayout::valore(caso.testo, caso.attuale);
            ADD_FAILURE() << "accepted: " << caso.testo;
        } catch (const scriptlayout::ErroreScript& e) {
            EXPECT_EQ(e.motivo, QStringLiteral("Valore non valido: ") + caso.testo);
        }
    }
}

// A sign makes the number relative: +20 on 50 gives 70 and -20 gives 30, so a minus never means a
// negative position. The sum is checked as well: 2147483647 plus 50 does not fit an int. 16777000
// plus 1000 would fit and is still refused, so the accepted range is narrower than int.
INSTANTIATE_TEST_SUITE_P(Cases, ValoreScriptTest,
                         testing::Values(CasoValore{"120", 50, 120}, CasoValore{"+20", 50, 70}, CasoValore{"-20", 50, 30},
                                         CasoValore{"0", 50, 0}, CasoValore{"dieci", 50, std::nullopt},
                                         CasoValore{"", 50, std::nullopt}, CasoValore{"+2147483647", 50, std::nullopt},
                                         CasoValore{"-2147483648", -50, std::nullopt},
                                         CasoValore{"99999999999999999999", 0, std::nullopt},
                                         CasoValore{"+16777000", 1000, std::nullopt}));

TEST(LetturaScriptLayoutTest, SplitsTheSectionsAndTakesWhatIsBetweenTheParentheses)
{
    // The input mixes spaces around the line and before the parenthesis, a comment, a blank line
    // and a section in lower case, none of which may end up in the result.
    const scriptlayout::Script script = scriptlayout::leggi(
        {"[OggettiNew]", "  EditNuovo (TEDIT;L10) ", "// commento", "", "Vuoto(", "[oggettistandard]", "FORM(D0;S3)",
         "[Altro]", "Fuori(V0)", "[ProprietaOggettiStandard]", "EditNuovo(TEXT;a(b))"});
    ASSERT_EQ(script.oggettiNew.size(), 2u);
    EXPECT_EQ(script.oggettiNew[0].nome, "EditNuovo");
    EXPECT_EQ(script.oggettiNew[0].argomenti, "TEDIT;L10");
    EXPECT_EQ(script.oggettiNew[1].argomenti, "") << "a line ending at its parenthesis";
    ASSERT_EQ(script.oggettiStandard.size(), 1u) << "section names in any case; lines of other sections skipped";
    EXPECT_EQ(script.oggettiStandard[0].nome, "FORM");
    ASSERT_EQ(script.proprieta.size(), 1u);
    // The argument runs to the last parenthesis, so the inner pair in a(b) survives.
    EXPECT_EQ(script.proprieta[0].argomenti, "TEXT;a(b)");
    // Inside a known section, a line that is neither blank nor a comment must have a parenthesis,
    // otherwise the whole reading is refused.
    EXPECT_THROW(scriptlayout::leggi({"[OggettiStandard]", "senza parentesi"}), scriptlayout::ErroreScript);
}

} // namespace
