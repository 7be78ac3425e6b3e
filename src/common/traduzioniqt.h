#pragma once

// Qt's own dialogs (files, colours, standard buttons) in Italian: the
// translations of Qt installed on the machine, loaded once per process.
// False when they are not installed.
bool installaTraduzioniQt();
