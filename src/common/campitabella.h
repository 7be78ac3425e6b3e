#pragma once

#include <QString>

// A column of a table written out for another program (a DBF or Paradox
// file): its name, kind and width as the file keeps them.
struct CampoTabella {
    enum class Tipo { Testo, Intero, Numero, Data };
    QString nome;
    Tipo tipo = Tipo::Testo;
    int lunghezza = 0;   // characters of a text; digits of a number in a DBF
    int decimali = 0;
};
