#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TDataModuleScadPagF;

// "Proponi Ns. Banca": the session's instalments without an own bank get
// their subject's default one. A summary first; "Ok" assigns it to every
// row of those subjects as one unit of work.
class TProponiNsBancForm : public QDialog {
    Q_OBJECT
public:
    TProponiNsBancForm(QWidget* owner, TDataModuleScadPagF& scadenze, int sessione, int tipo);

    QPlainTextEdit* MemoRiepilogo;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* BtnChiudi;

    void ok();

private:
    void riepilogo();

    TDataModuleScadPagF& scadenze_;
    int sessione_;
    int tipo_;
};
