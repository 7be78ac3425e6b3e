#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// "Comunicazione": the modeless window of a long run of the module, with
// one message line, a progress bar from 0 to 100 and the operator's way
// to stop the run. The run asks annullata() between its steps, which also
// lets the window repaint and take the click.
class TComunicazioneForm : public QWidget {
    Q_OBJECT
public:
    explicit TComunicazioneForm(QWidget* parent = nullptr);

    QLabel* LabelMessaggio;
    QProgressBar* BarraAvanzamento;
    QPushButton* BtnAnnulla;

    // Shows the window with that line and the bar at 0.
    void mostra(const QString& messaggio);
    void impostaMessaggio(const QString& messaggio);
    void impostaAvanzamento(int percentuale);
    // Step i of n, as the bar shows it (rounded to the nearest integer).
    void impostaPasso(qint64 passo, qint64 totale);
    bool annullata();
    void chiudi();

signals:
    void annullamentoRichiesto();

private:
    bool annullata_ = false;
};
