#include "framework/windows/iconafinestra.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include "entry/callchain.h"

void impostaIconaGrafica(QWidget* finestra, const QString& file)
{
    const QString icona = QDir(CallChain::cartellaProgramma()).filePath(QStringLiteral("Grafica/") + file);
    if (QFileInfo::exists(icona))
        finestra->setWindowIcon(QIcon(icona));
}
