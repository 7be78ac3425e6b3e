#pragma once

#include <QDate>
#include <QDialog>

#include "accounting/core/registrazionemanuale.h"

class MessageService;
class QPushButton;
class TEditData;

// "Imposta data registrazione": the date of the registration being
// entered, refused when empty, invalid or within the block date.
class TDataRegForm : public QDialog {
    Q_OBJECT
public:
    TDataRegForm(const QDate& data, const VincoliRegistrazione& vincoli, MessageService& messages,
                 QWidget* parent = nullptr);

    TEditData* EditData;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;

    QDate data() const { return data_; }
    void ok();

private:
    VincoliRegistrazione vincoli_;
    MessageService& messages_;
    QDate data_;
};
