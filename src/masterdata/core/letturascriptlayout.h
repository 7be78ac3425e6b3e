#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// The text of a page's layout script: its three sections, one control per
// line as "NOME(argomenti)", and the numbers of the placement items.
namespace scriptlayout {

struct Voce {
    QString nome;      // the control; "FORM" is the window in OggettiStandard
    QString argomenti; // between the parentheses
};

struct Script {
    std::vector<Voce> oggettiNew;
    std::vector<Voce> oggettiStandard;
    std::vector<Voce> proprieta; // ProprietaOggettiStandard
};

// Why a script cannot be applied.
class ErroreScript {
public:
    explicit ErroreScript(QString motivo) : motivo(std::move(motivo)) {}
    QString motivo;
};

// The sections of the lines (comments "//" and blank lines skipped);
// throws ErroreScript on a line of a section without "(".
Script leggi(const QStringList& righe);

// The number of a placement item ("L120", "W+10"): as it stands, or added
// to the current one when signed; throws ErroreScript when it is not a
// number or the result is beyond the sizes a window can take.
int valore(const QString& testo, int attuale);

} // namespace scriptlayout
