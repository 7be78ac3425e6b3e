#pragma once

class QString;
class QWidget;

// The window's icon from the "Grafica" folder beside the host program,
// when the file is there.
void impostaIconaGrafica(QWidget* finestra, const QString& file);
