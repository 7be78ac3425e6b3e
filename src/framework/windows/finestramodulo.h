#pragma once

#include <QWidget>

class QEventLoop;
class TTabXForm;

// What every window of the module shares: the caption with user and
// company, and the position and size kept per user in the archive.
class TFinestraModulo : public QWidget {
    Q_OBJECT
public:
    TFinestraModulo(TTabXForm& session, int codiceProgetto, int situazione, const QString& titolo,
                    QWidget* parent = nullptr);

    TTabXForm& sessione() const { return session_; }
    // A modal run, until the window is closed.
    void eseguiModale();
    bool inEsecuzioneModale() const { return cicloModale_ != nullptr; }

protected:
    // Every event of the window (keys, timers, closing) runs protected: a
    // failure of the archive is shown, never thrown into the event loop.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TTabXForm& session_;
    int codiceProgetto_;
    int situazione_;
    bool positioned_ = false;
    QEventLoop* cicloModale_ = nullptr;
};
