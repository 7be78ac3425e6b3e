#pragma once

enum class Chiamata { SenzaFinestra, ConFinestra };

// Run by every exported function first: the process-wide formats, the
// application object a window needs when the host has none, and the
// service that talks to the operator (message boxes when the host has a
// window system, standard error when VARTEM_MESSAGGI=console).
void preparaChiamata(Chiamata chiamata);
