#pragma once

#include <QDialog>

class QLineEdit;

// The small dialog with two fields that asks for the computer holding the
// database and its drive letter.
class TYvoIn2Form : public QDialog {
    Q_OBJECT
public:
    TYvoIn2Form(const QString& caption, const QString& label, QWidget* parent = nullptr);

    QString primoValore() const;
    QString secondoValore() const;

private:
    QLineEdit* Edit1;
    QLineEdit* Edit2;
};
