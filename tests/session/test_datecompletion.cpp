#include <gtest/gtest.h>

#include <QTest>

#include "session/datecompletion.h"
#include "session/editdata.h"
#include "support/qtprinters.h"

struct DateCase {
    const char* typed;
    const char* expected;
    int selectionStart;
    int selectionLength;
};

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
    QTest::keyClicks(&field, "3/");
    EXPECT_EQ(field.text(), "05/03/");
    QTest::keyClicks(&field, "24");
    EXPECT_EQ(field.text(), "05/03/2024");
    EXPECT_EQ(field.cursorPosition(), 10);

    field.clear();
    QTest::keyClicks(&field, "12");
    EXPECT_EQ(field.text(), "12/");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "12") << "no completion right after Backspace";

    field.clear();
    QTest::keyClicks(&field, "32");
    EXPECT_EQ(field.selectedText(), "32");
}
