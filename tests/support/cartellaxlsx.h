#pragma once

#include <QString>

namespace testing_support {

// A workbook written by the program, read part by part as the Office Open
// XML standard lays it out (a zip of XML parts), to check what a
// spreadsheet will show.
class CartellaXlsx {
public:
    explicit CartellaXlsx(const QString& percorso);

    // The text of one part ("xl/styles.xml", "xl/worksheets/sheet1.xml").
    QString parte(const QString& nome) const;
    // The index of the cell style (cellXfs) whose number format has that
    // code ("#,##0.00"), -1 when there is none.
    int stileConFormato(const QString& codice) const;
    // The element of a cell of the first sheet ("<c r=\"C2\" s=\"3\"><v>4355.7</v></c>"),
    // empty when the cell is not written.
    QString cella(const QString& riferimento) const;

private:
    QString percorso_;
};

} // namespace testing_support
