#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;
class TTabXForm;

// Contacts of the register, read only: those gathered in one contact list,
// or the history of one customer.
class ContattiWindow : public QDialog {
    Q_OBJECT
public:
    static ContattiWindow* lista(TTabXForm& session, int idLista, QWidget* parent = nullptr);
    static ContattiWindow* cliente(TTabXForm& session, const QString& codice, QWidget* parent = nullptr);

    // False when the list or the customer does not exist.
    bool trovato() const { return trovato_; }
    QLabel* LabelIntestazione;
    QTableWidget* Contatti;

private:
    explicit ContattiWindow(QWidget* parent);
    void riempi(TTabXForm& session, const QString& sql, const QString& parametro, const QVariant& valore, const QStringList& colonne);

    bool trovato_ = false;
};
