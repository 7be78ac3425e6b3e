#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class MessageService;

// "Elaborazione in corso . . .": what runs, the record in hand, a bar and
// "Annulla", which asks before it raises the cancel flag.
class TInfoElabForm : public QWidget {
    Q_OBJECT
public:
    explicit TInfoElabForm(MessageService& messages, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* ProgressBar;
    QPushButton* BtnAnnulla;

    void inizio(const QString& cosa);
    // Shows record i of n and lets the window answer; false once cancelled.
    bool record(int i, int n, const QString& etichetta);
    bool annullato() const { return annullato_; }
    void chiediAnnullamento();

private:
    MessageService& messages_;
    bool annullato_ = false;
};
