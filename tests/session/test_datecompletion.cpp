#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "common/letturacampi.h"
#include "session/core/datecompletion.h"
#include "session/windows/editdata.h"
#include "session/windows/messaggifinestra.h"
#include "session/core/scriptedmessageservice.h"
#include "support/qtprinters.h"

struct DateCase {
    const char* typed;
    const char* expected;
    // -1 with length 0 means that nothing is to be selected.
    int selectionStart;
    // Counted from the start and may reach past the text: 05/13 expects start 3 and length 3,
    // though two characters follow.
    int selectionLength;
};

// GoogleTest finds this overload through the argument's type; without it a failing case would be
// shown as raw bytes.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.typed;
}

class DateCompletionTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateCompletionTest, CompletesOrSelectsTheWrongPart)
{
    const DateCase& c = GetParam();
    const DateCompletion result = DateCompletion::apply(QString::fromLatin1(c.typed));
    EXPECT_EQ(result.text, QString::fromLatin1(c.expected));
    EXPECT_EQ(result.selectionStart, c.selectionStart);
    EXPECT_EQ(result.selectionLength, c.selectionLength);
}

// Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950. 19 and 20 are left alone because
// they may be the start of a four-digit year. A part that cannot be right, such as day 32 or month
// 13, stays as typed and is selected.
INSTANTIATE_TEST_SUITE_P(Cases, DateCompletionTest,
                         ::testing::Values(DateCase{"05", "05/", -1, 0}, DateCase{"5/", "5/", 0, 2},
                                           DateCase{"32", "32", 0, 2}, DateCase{"00", "00", 0, 2},
                                           DateCase{"05/3/", "05/03/", -1, 0}, DateCase{"05/03", "05/03/", -1, 0},
                                           DateCase{"05/13", "05/13", 3, 3}, DateCase{"05/03/24", "05/03/2024", -1, 0},
                                           DateCase{"05/03/98", "05/03/1998", -1, 0},
                                           DateCase{"05/03/50", "05/03/1950", -1, 0},
                                           DateCase{"05/03/49", "05/03/2049", -1, 0},
                                           DateCase{"05/03/20", "05/03/20", -1, 0},
                                           DateCase{"05/03/19", "05/03/19", -1, 0},
                                           DateCase{"05/03/x1", "05/03/x1", 6, 3},
                                           DateCase{"05/03/2024", "05/03/2024", -1, 0}));

TEST(EditDataTest, CompletesWhileTypingButNotAfterEditingKeys)
{
    TEditData field;
    field.show();
    QTest::keyClicks(&field, "05");
    EXPECT_EQ(field.text(), "05/");
    // The field already holds "05/", so these keys make "05/3/", which is padded to "05/03/".
    QTest::keyClicks(&field, "3/");
    EXPECT_EQ(field.text(), "05/03/");
    QTest::keyClicks(&field, "24");
    EXPECT_EQ(field.text(), "05/03/2024");
    // The cursor must end after the ten characters, past the digits that completion added.
    EXPECT_EQ(field.cursorPosition(), 10);

    field.clear();
    QTest::keyClicks(&field, "12");
    EXPECT_EQ(field.text(), "12/");
    // Removes the slash that completion had added. Completing again at once would put it back, and
    // the operator could never delete it.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "12") << "no completion right after Backspace";

    field.clear();
    QTest::keyClicks(&field, "32");
    // The wrong day is left selected, so the next key typed replaces it.
    EXPECT_EQ(field.selectedText(), "32");
}

// How the field holds something when the operator starts typing.
enum class Partenza { Vuoto, Selezionato, DataPresente };

struct DataDigitata {
    const char* tasti;
    const char* attesa;   // the text once the field is left; nullptr: refused
};

void PrintTo(const DataDigitata& c, std::ostream* os)
{
    *os << c.tasti;
}

// Each typed text is combined with each starting state, and the expected result belongs to the
// text alone: what the field held before must make no difference.
class DateFieldTyping : public ::testing::TestWithParam<std::tuple<DataDigitata, Partenza>> {};

// A window with the date field and a field after it, active, so that Tab
// really moves the focus as it does for the operator.
struct FinestraConData {
    // Declared first because the two fields below take it as parent; as their parent it also
    // deletes them.
    QWidget finestra;
    TEditData* data = new TEditData(&finestra);
    QLineEdit* dopo = new QLineEdit(&finestra);
    ScriptedMessageService messaggi;

    FinestraConData()
    {
        auto* layout = new QVBoxLayout(&finestra);
        layout->addWidget(data);
        layout->addWidget(dopo);
        // Ties the window to the scripted service, so the field's warnings are collected in
        // `messaggi` for the checks.
        associaMessaggi(&finestra, messaggi);
        // Supplies the parts the operator leaves out: "5" becomes 05/12/2026 and "5/3" becomes
        // 05/03/2026.
        data->setOggi(QDate(2026, 12, 14));
        finestra.show();
        finestra.activateWindow();
        // An EXPECT, because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&finestra));
        data->setFocus();
    }
};

TEST_P(DateFieldTyping, KeepsEveryTypedDigitAndRefusesAnImpossibleDate)
{
    const auto& [caso, partenza] = GetParam();
    FinestraConData f;
    // Both filled states hold the same old date. In one it is selected, so typing replaces it as
    // in any line edit; in the other the cursor stands after it with nothing selected, and the new
    // keys must still not be added to the old date.
    if (partenza != Partenza::Vuoto) {
        f.data->setText("01/01/2020");
        if (partenza == Partenza::Selezionato)
            f.data->selectAll();
        else
            f.data->end(false);
    }
    QTest::keyClicks(f.data, QString::fromLatin1(caso.tasti));
    QTest::keyClick(f.data, Qt::Key_Tab);
    // Lets pending events run, so that focus and messages have settled before they are checked.
    QCoreApplication::processEvents();
    if (caso.attesa) {
        EXPECT_EQ(f.data->text(), QString::fromLatin1(caso.attesa));
        EXPECT_TRUE(f.messaggi.texts(ScriptedMessageService::Kind::Warning).isEmpty());
        EXPECT_TRUE(f.dopo->hasFocus());
        // Guards the next line, which reads the value out of the optional.
        ASSERT_TRUE(f.data->data().has_value());
        EXPECT_EQ(f.data->data()->toString("dd/MM/yyyy"), QString::fromLatin1(caso.attesa));
    } else {
        // The warning quotes what the field shows at that point, which completion may have made
        // different from the keys typed.
        EXPECT_EQ(f.messaggi.texts(ScriptedMessageService::Kind::Warning),
                  QStringList{QStringLiteral("Attenzione: data non valida: ") + f.data->text()});
        EXPECT_TRUE(f.data->hasFocus()) << "the field keeps the focus";
        EXPECT_FALSE(f.data->data().has_value());
    }
}

// Twenty texts by three starting states give sixty runs. Some texts are finished only on leaving
// the field: "05/03/20" stays open while typing and becomes 05/03/2020 after Tab. 29/02 is
// accepted for 2024, a leap year, and refused for 2026.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFieldTyping,
    ::testing::Combine(
        ::testing::Values(DataDigitata{"13/12/2026", "13/12/2026"}, DataDigitata{"05/11/2026", "05/11/2026"},
                          DataDigitata{"1/12/2026", "01/12/2026"}, DataDigitata{"1/1/2026", "01/01/2026"},
                          DataDigitata{"13/12/26", "13/12/2026"}, DataDigitata{"5/3/98", "05/03/1998"},
                          DataDigitata{"13122026", "13/12/2026"}, DataDigitata{"131226", "13/12/2026"},
                          DataDigitata{"29/02/2024", "29/02/2024"}, DataDigitata{"05.03.2026", "05/03/2026"},
                          DataDigitata{"5", "05/12/2026"}, DataDigitata{"05/", "05/12/2026"},
                          DataDigitata{"5/3", "05/03/2026"}, DataDigitata{"05/03/", "05/03/2026"},
                          DataDigitata{"05/03/20", "05/03/2020"}, DataDigitata{"31/02/2026", nullptr},
                          DataDigitata{"13/13/2026", nullptr}, DataDigitata{"32/01/2026", nullptr},
                          DataDigitata{"29/02/2026", nullptr}, DataDigitata{"00/01/2026", nullptr}),
        ::testing::Values(Partenza::Vuoto, Partenza::Selezionato, Partenza::DataPresente)));

TEST(EditDataTest, EnterOnAnImpossibleDateIsRefusedAndGoesNoFurther)
{
    FinestraConData f;
    bool confermato = false;
    // Stands for whatever a window does on Enter: the signal must not get through while the date
    // is impossible.
    QObject::connect(f.data, &QLineEdit::returnPressed, [&] { confermato = true; });
    QTest::keyClicks(f.data, "31/02/2026");
    QTest::keyClick(f.data, Qt::Key_Return);
    EXPECT_FALSE(confermato);
    EXPECT_EQ(f.messaggi.texts(ScriptedMessageService::Kind::Warning),
              QStringList{"Attenzione: data non valida: 31/02/2026"});
    // Emptied so that the last check concerns only the second entry.
    f.messaggi.clear();
    // Selects the refused text, so the new digits take its place.
    f.data->selectAll();
    QTest::keyClicks(f.data, "28022026");
    QTest::keyClick(f.data, Qt::Key_Return);
    EXPECT_TRUE(confermato);
    EXPECT_EQ(f.data->text(), "28/02/2026");
    EXPECT_TRUE(f.messaggi.texts(ScriptedMessageService::Kind::Warning).isEmpty());
}

struct LetturaData {
    const char* testo;
    const char* attesa;   // nullptr: not a date
};

// The quotes make the empty text and the outer blanks visible in a failure report.
void PrintTo(const LetturaData& c, std::ostream* os)
{
    *os << '"' << c.testo << '"';
}

class ReadingTypedDates : public ::testing::TestWithParam<LetturaData> {};

TEST_P(ReadingTypedDates, ReadsTheAcceptedFormsOnly)
{
    const LetturaData& c = GetParam();
    const std::optional<QDate> data = leggiData(QString::fromLatin1(c.testo));
    // For a missing result, value_or supplies an invalid date, whose text is empty, so the
    // comparison fails cleanly instead of reading an empty optional.
    if (c.attesa)
        EXPECT_EQ(data.value_or(QDate()).toString("dd/MM/yyyy"), QString::fromLatin1(c.attesa));
    else
        EXPECT_FALSE(data.has_value()) << data->toString("dd/MM/yyyy").toStdString();
}

// Stricter than the field: "13/12" is refused here, as nothing fills in the year. Digits without
// separators count only in sixes or eights, so the four of "1312" and the seven of "1312202" are
// refused. Outer blanks and dashes are accepted; a three-digit year or a fourth part is not.
INSTANTIATE_TEST_SUITE_P(Cases, ReadingTypedDates,
                         ::testing::Values(LetturaData{"13/12/2026", "13/12/2026"}, LetturaData{"1/2/2026", "01/02/2026"},
                                           LetturaData{"01/02/49", "01/02/2049"}, LetturaData{"01/02/50", "01/02/1950"},
                                           LetturaData{"13122026", "13/12/2026"}, LetturaData{"131226", "13/12/2026"},
                                           LetturaData{" 13-12-2026 ", "13/12/2026"}, LetturaData{"13/12", nullptr},
                                           LetturaData{"1312", nullptr}, LetturaData{"13/12/202", nullptr},
                                           LetturaData{"1312202", nullptr}, LetturaData{"31/04/2026", nullptr},
                                           LetturaData{"13/12/2026/1", nullptr}, LetturaData{"a3/12/2026", nullptr},
                                           LetturaData{"", nullptr}));
