#include "session/ricercakzr.h"

#include <dlfcn.h>

#include <vector>

#include <QFile>

#include "common/librerie.h"
#include "common/win1252.h"
#include "session/messageservice.h"
#include "session/richiestakzr.h"
#include "session/tabxform.h"

namespace {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString& path)
        : handle_(path.isEmpty() ? nullptr : dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~LoadedLibrary()
    {
        if (handle_)
            dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const { return dlsym(handle_, name); }

private:
    void* handle_;
};

} // namespace

QString RicercaKZR::esegui(TTabXForm& session, const RichiestaKZR& richiesta, Chiamante chiamante,
                           unsigned long long finestra)
{
    MessageService& messages = session.messages();
    const QString fileName = QString::fromLatin1(librerie::Praxet.nomeFile);
    LoadedLibrary library(librerie::percorso(librerie::Praxet));
    if (!library.loaded()) {
        if (chiamante == Chiamante::DataModule)
            messages.warning(QStringLiteral("Attenzione: file \"%1\" mancante").arg(fileName));
        return {};
    }
    auto function = reinterpret_cast<Funzione>(library.symbol(kNomeFunzione));
    if (!function) {
        messages.warning(QStringLiteral("Attenzione: funzione \"%1\" non trovata nel file \"%2\"")
                             .arg(QString::fromLatin1(kNomeFunzione), fileName));
        return {};
    }
    const QByteArray request = win1252::encode(richiesta.testo());
    std::vector<char> result(kDimensioneRisultato, '\0');
    try {
        const int length = function(session.GetNumUser(), finestra, request.constData(), result.data(),
                                    static_cast<int>(result.size()));
        if (length <= 0)
            return {};
        return QString::fromUtf8(result.data(), std::min<int>(length, kDimensioneRisultato - 1));
    } catch (...) {
        if (chiamante == Chiamante::Finestra)
            messages.error(QStringLiteral("Errore nell'accesso alla DLL Praxet"));
        return {};
    }
}
