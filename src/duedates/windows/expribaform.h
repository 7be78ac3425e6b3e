#pragma once

#include <vector>

#include <QDialog>

#include "duedates/core/flussoriba.h"
#include "duedates/core/flussosdd.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TDataModuleScadPagF;
class TEditData;

// The findings of the bank checks: a list and, for the bank-receipt
// checks, a message and the choice to go on.
class TSegnalazioniScadForm : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Chiudi, OkCancel };
    TSegnalazioniScadForm(QWidget* owner, TTabXForm& sessione, const QString& titolo, const QString& titoloElenco,
                          const ArrayOfSegnalazioniScad& segnalazioni, Modo modo, const QString& messaggio = {},
                          bool bloccante = false);

    QTableWidget* Griglia;
    QLabel* LabelMessaggio;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* BtnChiudi;
};

// "Export Ri.Ba.": the records of the file, its name, the own bank, and
// the export with the optional issued mark.
class TExpRibaForm : public QDialog {
    Q_OBJECT
public:
    TExpRibaForm(QWidget* owner, TDataModuleScadPagF& scadenze, const QDate& data = QDate::currentDate());

    QLineEdit* EditFile;
    QPushButton* BtnFile;
    QLabel* LabelBanca;
    QLabel* LabelAbi;
    QLabel* LabelCab;
    QLabel* LabelConto;
    QPlainTextEdit* MemoAnteprima;
    QCheckBox* CheckSegnaEmessa;
    QPushButton* BtnEsporta;
    QPushButton* BtnChiudi;

    // The issued mark is offered in current mode only.
    void offriSegnaEmessa(bool offerta);
    // The exported due dates were marked issued.
    bool segnate() const { return segnate_; }
    void CaricaScadenze(int sessione, const TBanca& nsBanca);
    const QStringList& records() const { return records_; }
    void esporta();
    void done(int risultato) override;

private:
    TDataModuleScadPagF& scadenze_;
    ImpostazioniRiba impostazioni_;
    QDate data_;
    int sessione_ = 0;
    QStringList records_;
    QByteArray contenuto_;
    ArrayOfInteger chiavi_;
    bool segnaOfferta_ = true;
    bool segnate_ = false;
};

// "Export SDD": the direct debits of the session with their count and
// total, the file, the collection date, and the export: the checks shown in
// the findings window (nothing is written while one blocks), then the file,
// the mandates' first collections and the optional issued mark.
class TExpSddForm : public QDialog {
    Q_OBJECT
public:
    TExpSddForm(QWidget* owner, TDataModuleScadPagF& scadenze, int sessione, const TBanca& nsBanca);

    QLineEdit* EditFile;
    QPushButton* BtnFile;
    QLabel* LabelBanca;
    QLabel* LabelRiepilogo;
    TEditData* EditDataAddebito;
    QCheckBox* CheckSegnaEmessa;
    QPushButton* BtnEsporta;
    QPushButton* BtnChiudi;

    void offriSegnaEmessa(bool offerta);
    bool segnate() const { return segnate_; }
    void esporta();
    void done(int risultato) override;

private:
    TDataModuleScadPagF& scadenze_;
    TBanca nsBanca_;
    int sessione_ = 0;
    std::vector<sdd::Addebito> addebiti_;
    bool segnaOfferta_ = true;
    bool segnate_ = false;
};
