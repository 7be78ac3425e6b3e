#pragma once

// Run by every exported function first: the process-wide formats and,
// once, the service that talks to the operator (message boxes when the
// host has a window system, standard error when VARTEM_MESSAGGI=console).
void preparaChiamata();
