#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

struct ColonnaAspetto;

// The remembered sort of a grid and its encoding in the layout rows:
// one column holding 1 (ascending) or 2 (descending), or, in multi-column
// mode, the k-th column holding k * 10 + 10, negated when descending.
class OrdinamentoGriglia {
public:
    struct Colonna {
        QString campo;
        bool discendente = false;
        bool operator==(const Colonna&) const = default;
    };

    static OrdinamentoGriglia daAspetto(const std::vector<ColonnaAspetto>& colonne);

    bool multiColonna() const { return multiColonna_; }
    bool vuoto() const { return colonne_.empty(); }
    const std::vector<Colonna>& colonne() const { return colonne_; }
    // Position of the field among the sort columns, -1 when not sorted.
    int indice(const QString& campo) const;
    // The ORDINAMENTO value of a field; none when it is not sorted.
    std::optional<int> valore(const QString& campo) const;

    // A double click on a column title (Ctrl held or not).
    void cliccato(const QString& campo, bool ctrl);
    void azzera();

    // "ORDER BY expr [DESC], ..." with each column's expression; a column
    // without expression is left out; empty when nothing is left.
    QString clausola(const std::function<QString(const QString& campo)>& espressione) const;

private:
    bool multiColonna_ = false;
    std::vector<Colonna> colonne_;
};
