#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;
class TEditData;

// Asks for a date.
class TInsDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TInsDataForm(QWidget* parent = nullptr);

    QLabel* Label1;
    TEditData* EditData;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// Shows the dialog with a caption, a prompt and the date pre-filled when
// valid; on OK gives the typed date (invalid when it is not one).
bool InserisciData(const QString& caption, const QString& prompt, QDate& data, QWidget* parent = nullptr);
