#pragma once

#include <QDialog>

#include "masterdata/core/datamodulevartem.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Parametri Nuovo da Partita IVA": the access token of the paid
// company-information service ("ChiaveOpenAPI").
class TNuovoDaPIParamForm : public QDialog {
    Q_OBJECT
public:
    TNuovoDaPIParamForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);

    QLineEdit* EditChiave;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void ok();

private:
    TDataModuleVartem& dataModule_;
};

// "Nuovo": chooses the range whose next free code becomes the new
// customer's or supplier's code.
class TNuovoCliForForm : public QDialog {
    Q_OBJECT
public:
    TNuovoCliForForm(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, bool offriPartitaIva,
                     QWidget* parent = nullptr);

    QString codice() const { return codice_; }
    bool nuovoDaPartitaIva() const;
    int rangeSelezionato() const;
    void selezionaRange(int range);

    QRadioButton* radioRange(int range) const { return ranges_[range]; }
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QCheckBox* CheckNuovoDaPartitaIva;
    // the group " Nuovo da Partita IVA", shown while the box is ticked
    QGroupBox* GroupPartitaIva;
    QLineEdit* EditPartitaIva;
    QPushButton* BtnVerificaEsistenza;
    QCheckBox* CheckForzaNuovo;
    QPushButton* BtnParametri;
    QPushButton* BtnAiuto;

public slots:
    void ButtonOkClick();
    void verificaEsistenza();

private:
    QString prefisso() const;

    TDataModuleVartem& dataModule_;
    TDataModuleVartem::Soggetto soggetto_;
    QButtonGroup* group_;
    QRadioButton* ranges_[4];
    QString codice_;
};

// Runs the new-code dialog; on Ok gives the code and whether the creation
// from a VAT number was chosen.
bool ChiediNuovoCodiceCliente(TDataModuleVartem& dataModule, bool offriPartitaIva, bool& sceltoDaPartitaIva,
                              QString& codice, QWidget* parent = nullptr);
bool ChiediNuovoCodiceFornitore(TDataModuleVartem& dataModule, bool offriPartitaIva, bool& sceltoDaPartitaIva,
                                QString& codice, QWidget* parent = nullptr);

// The code of a new customer or supplier: the new-code dialog, then the
// input box "Nuovo cliente" / "Codice" with the proposal, then the in-use
// check. Empty when the operator gives up or the code is used. With
// fermaSeAnnullato false a cancelled dialog still offers the input box,
// empty. A creation from a VAT number returns the created row's code at
// once, with *daPartitaIva set.
QString ChiediCodiceNuovoSoggetto(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, bool offriPartitaIva,
                                  bool fermaSeAnnullato, bool* daPartitaIva, QWidget* parent);

// The text between <tag> and </tag> of the clipboard.
QString CopiaValoreDaClipboard(const QString& tag);
