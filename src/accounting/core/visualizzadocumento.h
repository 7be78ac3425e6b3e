#pragma once

#include <optional>

#include <QString>

class MessageService;
class TTabXForm;

// The invoice a registration was posted from, shown by the documents
// library: a purchase invoice (FATTURECAR) or a sales one (FATTURE).
struct DocumentoFattura {
    bool carico = false;
    int id = 0;
    QString linea;
};

std::optional<DocumentoFattura> trovaFattura(TTabXForm& session, int codiceRegistrazione, bool carico);
// Loads the documents library, calls its viewer and frees it; a missing
// library or function is told to the operator.
void apriFattura(MessageService& messages, int utente, const DocumentoFattura& documento);
