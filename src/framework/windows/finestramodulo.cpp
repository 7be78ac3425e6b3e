#include "framework/windows/finestramodulo.h"

#include <QEventLoop>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QIcon>

#include "framework/windows/posizioneformwidget.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/windows/messaggifinestra.h"
#include "session/core/tabxform.h"

TFinestraModulo::TFinestraModulo(TTabXForm& session, int codiceProgetto, int situazione, const QString& titolo,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window)
    , session_(session)
    , codiceProgetto_(codiceProgetto)
    , situazione_(situazione)
{
    setWindowTitle(titolo + session.captionSuffix());
    associaMessaggi(this, session.messages());
    const QString icon = QDir(session.baseFolder()).filePath(QStringLiteral("Grafica/Vartem.ico"));
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));
}

bool TFinestraModulo::event(QEvent* event)
{
    // every event passes here: a plain try, nothing built per event
    try {
        return QWidget::event(event);
    } catch (const std::exception& errore) {
        session_.messages().error(testoErrore(errore));
        return true;
    }
}

void TFinestraModulo::showEvent(QShowEvent* event)
{
    if (!positioned_) {
        positioned_ = true;
        CaricaPosizioneForm(this, session_.GetNumUser(), situazione_, session_.IBDatabase1(), codiceProgetto_);
    }
    QWidget::showEvent(event);
}

void TFinestraModulo::closeEvent(QCloseEvent* event)
{
    // a window closes even when its position can no longer be saved
    eseguiProtetto(session_.messages(), [&] {
        SalvaPosizioneForm(this, session_.GetNumUser(), situazione_, session_.IBDatabase1(), codiceProgetto_);
    });
    QWidget::closeEvent(event);
    if (cicloModale_)
        cicloModale_->exit(0);
}

void TFinestraModulo::eseguiModale()
{
    QEventLoop ciclo;
    cicloModale_ = &ciclo;
    setWindowModality(Qt::ApplicationModal);
    show();
    ciclo.exec();
    cicloModale_ = nullptr;
}
