#include "framework/core/ordinamentogriglia.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/aspettogriglia.h"

OrdinamentoGriglia OrdinamentoGriglia::daAspetto(const std::vector<ColonnaAspetto>& colonne)
{
    OrdinamentoGriglia ordinamento;
    ordinamento.multiColonna_ = std::any_of(colonne.begin(), colonne.end(), [](const ColonnaAspetto& c) {
        return c.ordinamento && std::abs(*c.ordinamento) > 2;
    });
    std::vector<std::pair<int, Colonna>> ordinate;
    for (const ColonnaAspetto& colonna : colonne) {
        if (!colonna.ordinamento || *colonna.ordinamento == 0)
            continue;
        const int valore = *colonna.ordinamento;
        if (ordinamento.multiColonna_)
            ordinate.push_back({std::abs(valore), {colonna.nomeCampo, valore < 0}});
        else if (valore == 1 || valore == 2)
            ordinate.push_back({0, {colonna.nomeCampo, valore == 2}});
    }
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!ordinamento.multiColonna_ && ordinate.size() > 1)
        ordinate.resize(1);
    for (auto& [chiave, colonna] : ordinate)
        ordinamento.colonne_.push_back(colonna);
    return ordinamento;
}

int OrdinamentoGriglia::indice(const QString& campo) const
{
    for (size_t i = 0; i < colonne_.size(); ++i)
        if (colonne_[i].campo.compare(campo, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

std::optional<int> OrdinamentoGriglia::valore(const QString& campo) const
{
    const int k = indice(campo);
    if (k < 0)
        return std::nullopt;
    const bool discendente = colonne_[static_cast<size_t>(k)].discendente;
    if (!multiColonna_)
        return discendente ? 2 : 1;
    const int valore = k * 10 + 10;
    return discendente ? -valore : valore;
}

void OrdinamentoGriglia::cliccato(const QString& campo, bool ctrl)
{
    const int k = indice(campo);
    if (!ctrl) {
        const bool eraCrescente = !multiColonna_ && k == 0 && !colonne_[0].discendente;
        multiColonna_ = false;
        colonne_ = {{campo, eraCrescente}};
        return;
    }
    multiColonna_ = true;
    if (k >= 0)
        colonne_[static_cast<size_t>(k)].discendente = !colonne_[static_cast<size_t>(k)].discendente;
    else
        colonne_.push_back({campo, false});
}

void OrdinamentoGriglia::azzera()
{
    multiColonna_ = false;
    colonne_.clear();
}

QString OrdinamentoGriglia::clausola(const std::function<QString(const QString& campo)>& espressione) const
{
    QStringList parti;
    for (const Colonna& colonna : colonne_) {
        const QString expr = espressione(colonna.campo);
        if (expr.isEmpty())
            continue;
        parti << (colonna.discendente ? expr + QStringLiteral(" DESC") : expr);
    }
    if (parti.isEmpty())
        return {};
    return QStringLiteral("ORDER BY ") + parti.join(QStringLiteral(", "));
}
