#pragma once

class QWidget;
namespace db { class Database; }

// Window geometry of a window, kept per user in the archive.
void CaricaPosizioneForm(QWidget* window, int user, int situation, db::Database& archive, int project);
void SalvaPosizioneForm(QWidget* window, int user, int situation, db::Database& archive, int project);
