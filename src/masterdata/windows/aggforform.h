#pragma once

#include <QDialog>

class QPushButton;
class TTabXForm;

// "Avviso": the supplier table lacks the price-kind column; the operator
// adds it (with every other instance of the program closed) or gives up.
class TAggForForm : public QDialog {
    Q_OBJECT
public:
    explicit TAggForForm(TTabXForm& session, QWidget* parent = nullptr);

    QPushButton* BtnAggiorna;
    QPushButton* BtnAnnulla;

    // Whether FORNITO still lacks TIPOPREZZO.
    static bool CampiDaAggiornare(TTabXForm& session);
    // Asks for the upgrade when it is needed; false when the operator gives
    // up. After the upgrade the session's transaction sees the new column.
    static bool AggiornaSeNecessario(TTabXForm& session);
    void aggiorna();

private:
    TTabXForm& session_;
};
