#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// A report layout: the renderer's own text file (".LST"). One setting per
// line, "key value"; blank lines and lines starting with "#" are skipped:
//
//   VARTEM-REPORT 1
//   titolo Stampa CLIENTI
//   pagina verticale|orizzontale
//   intestazione1 text of the first heading row
//   intestazione2 text of the second heading row
//   allineamento sinistra|centrale          (of the heading rows)
//   numerazione 1|0                         ("Pagina n di m" at the foot)
//   tronca 1|0                              (cut texts at the column's edge)
//   carattere 10                            (data font size in points)
//   variabile NOME Label                    (a header variable shown above its rows)
//   colonna CAMPO 30 sinistra|destra 0|1 Caption
//          (field, width in mm, alignment, 1 = total at the end, caption)
struct ColonnaReport {
    QString campo;
    double millimetri = 30;
    bool allineaDestra = false;
    bool totale = false;
    QString intestazione;
    bool operator==(const ColonnaReport&) const = default;
};

struct VariabileReport {
    QString nome;
    QString etichetta;
    bool operator==(const VariabileReport&) const = default;
};

struct LayoutReport {
    QString titolo;
    bool orizzontale = false;
    QString intestazione1;
    QString intestazione2;
    bool intestazioniCentrate = false;
    bool numerazione = true;
    bool tronca = true;
    int carattere = 10;
    std::vector<VariabileReport> variabili;
    std::vector<ColonnaReport> colonne;

    bool operator==(const LayoutReport&) const = default;

    QString testo() const;
    static LayoutReport daTesto(const QString& testo);
    // Throws ErroreOperazione when the file cannot be read or written.
    static LayoutReport leggi(const QString& percorso);
    void scrivi(const QString& percorso) const;
};
