#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TTabXForm;

// "Magazzini collegati ad agente": the warehouses an agent works on.
class TAgentiAgeMagForm : public QDialog {
    Q_OBJECT
public:
    TAgentiAgeMagForm(TTabXForm& session, int codiceAgente, QWidget* parent = nullptr);

    QListWidget* ListaCollegati;
    QListWidget* ListaDisponibili;
    QPushButton* BtnAggiungi;   // ">"
    QPushButton* BtnTogli;      // "<"
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void sposta(QListWidget* da, QListWidget* a);
    bool conferma();

    // The agent's warehouses as the frames show them ("A;B").
    static QString elenco(TTabXForm& session, int codiceAgente);

private:
    TTabXForm& session_;
    int codiceAgente_;
};
