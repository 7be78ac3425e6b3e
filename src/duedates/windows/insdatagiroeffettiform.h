#pragma once

#include <QDate>
#include <QDialog>

class MessageService;
class QLabel;
class QPushButton;
class TEditData;

// "Inserimento data": the date on which the collected bills go from the
// bills in hand to the bank, with how many and for how much.
class TInsDataGiroEffettiBancaForm : public QDialog {
    Q_OBJECT
public:
    TInsDataGiroEffettiBancaForm(int effetti, double totale, const QDate& scadenza, MessageService& messages,
                                 QWidget* parent = nullptr);

    QLabel* LabelDomanda;
    TEditData* EditData;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    QDate data() const { return data_; }
    void ok();

private:
    MessageService& messages_;
    QDate data_;
};
