#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TTabXForm;

// "Conferma": the small window that shows the quick insert's messages and
// asks its questions (OK, and Annulla for a question).
class TInsClienteConfermaForm : public QDialog {
    Q_OBJECT
public:
    TInsClienteConfermaForm(const QString& testo, bool domanda, QWidget* parent = nullptr);

    QLabel* LabelTesto;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;
};

// "Inserimento cliente": one screen for typing customers one after another,
// each stored with the next six-digit code of IDCLIENTICOUNTER.
class TInsClienteVeloceForm : public QWidget {
    Q_OBJECT
public:
    explicit TInsClienteVeloceForm(TTabXForm& sessione, QWidget* parent = nullptr);

    QLineEdit* EditRagSoc;
    QLineEdit* EditIndirizzo;
    QLineEdit* EditCap;
    QLineEdit* EditCitta;
    QLineEdit* EditProvincia;
    QLineEdit* EditPI;
    QLineEdit* EditCF;
    QLineEdit* EditEmail;
    QLineEdit* EditCellulare;
    QPushButton* BtnNuovo;
    QPushButton* BtnMemorizza;
    QPushButton* BtnTest;
    QLabel* LabelUltimoCliente;

    void nuovo();
    // The new customer's code, empty when nothing was stored.
    QString memorizza();
    void test();

private:
    QList<QLineEdit*> campi() const;
    void svuota();
    bool conferma(const QString& testo, bool domanda = false);
    // "... AND (UPPER(PI) = :PI OR UPPER(CF) = :CF)" for the numbers given.
    QString condizioneNumeri(QString& pi, QString& cf) const;
    void creaGeneratore();

    TTabXForm& sessione_;
};
