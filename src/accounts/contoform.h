#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataModuleVartem;

// The sub-account of one customer or supplier: shows the linked one, or
// proposes one from the person's code, and creates, links or renames it.
class TContoForm : public QDialog {
    Q_OBJECT
public:
    enum Tipo { Cliente = 0, Fornitore = 1 };

    TContoForm(TDataModuleVartem& dataModule, int tipo, const QString& contoAttuale, const QString& codicePersona,
               QWidget* parent = nullptr);

    QLineEdit* EditNome;
    QComboBox* ComboMastroConto;
    QLineEdit* EditSottoconto;
    QLineEdit* EditDescrizione;
    QLineEdit* EditNatura;
    QLineEdit* EditData;
    QList<QLineEdit*> EditImporti;    // PROGRDARE .. SALDOAPERTURAAVERE
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    // The chosen "Mastro e Conto" padded to 5, then the sub-account padded to 6.
    QString codice() const;
    void ok();

private:
    bool mostraEsistente(const QString& codice);
    void proponi(const QString& codicePersona, const QString& nome);
    bool crea(const QString& codice);
    bool rinomina(const QString& codice);
    QString descrizione() const;

    TDataModuleVartem& dataModule_;
    int tipo_;
    QString contoAttuale_;
    QStringList codiciMastro_;
};
