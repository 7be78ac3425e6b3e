#include "framework/windows/posizioneformwidget.h"

#include <QWidget>

#include "db/dberror.h"
#include "session/core/posizioneform.h"

void CaricaPosizioneForm(QWidget* window, int user, int situation, db::Database& archive, int project)
{
    try {
        if (const auto geometry = posizione::carica(archive, user, situation, project))
            window->setGeometry(*geometry);
    } catch (const db::DbError&) {
        // a window opens at its default place when the archive cannot say
    }
}

void SalvaPosizioneForm(QWidget* window, int user, int situation, db::Database& archive, int project)
{
    try {
        posizione::salva(archive, user, situation, project, window->geometry());
    } catch (const db::DbError&) {
        // losing a window position is not worth stopping a close for
    }
}
