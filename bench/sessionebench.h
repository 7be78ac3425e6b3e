#pragma once

// The session of a window benchmark: a host folder with its user, and an
// archive of its own written without a flush at each commit (the figures
// compare two ways of doing the same work, not the disk), filled by the
// benchmark before the session opens it.
#include <functional>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include "benchutil.h"
#include "entry/callchain.h"
#include "hostinstaller.h"
#include "session/core/messageservice.h"
#include "session/core/scriptedmessageservice.h"

namespace bench {

class SessioneBench {
public:
    SessioneBench(const QString& nomeArchivio, const std::function<void(db::Database&)>& riempi)
    {
        hostinstaller::installa(cartella_.path(), 20);
        qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(cartella_.path()));
        const QString percorso = cartella_.filePath(nomeArchivio);
        {
            db::Database archivio;
            createArchiveWithoutFlush(archivio, percorso);
            riempi(archivio);
        }
        MessageService::setCurrent(&messaggi_);
        CallChain::Options opzioni;
        opzioni.archivio = percorso;
        catena_ = CallChain::avvia(1, opzioni);
    }
    ~SessioneBench() { MessageService::setCurrent(nullptr); }

    TTabXForm& sessione() { return catena_->sessione(); }

private:
    QTemporaryDir cartella_;
    ScriptedMessageService messaggi_;
    std::unique_ptr<CallChain> catena_;
};

} // namespace bench
