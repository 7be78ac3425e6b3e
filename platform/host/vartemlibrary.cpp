/*
 * Loads the module's shared library with dlopen and calls its exports by name through three
 * function signatures. A static table pairs export names with captions and kinds, so a caller can
 * find an entry by either text and then pick the call method that suits its kind. The constructor
 * settles the path and the handle, or leaves an error text; the call methods look the symbol up
 * again at each call and give -1 or an empty string when it is absent. Texts cross the boundary as
 * Windows-1252 bytes.
 */
#include "vartemlibrary.h"

#include <dlfcn.h>

#include <vector>

#include <QDir>
#include <QFile>

#include "common/bufferrisultato.h"
#include "common/win1252.h"

namespace {

using ModelessFunction = int (*)(int, int);
using ModalFunction = int (*)(int, char*);
using LookupFunction = int (*)(int, const char*, char*);

// Generous output buffers: the module writes without a bound.
constexpr int kBufferSize = kDimensioneBufferRisultato;

} // namespace

const std::vector<VartemLibrary::Function>& VartemLibrary::functions()
{
    // Built at the first call and kept for the life of the process, so the pointers find() hands
    // out stay valid.
    static const std::vector<Function> list = {
        {"ShowClientiFormX", "Clienti", Kind::Modeless},
        {"ShowFornitoFormX", "Fornitori", Kind::Modeless},
        {"EditClienteE", "Scelta cliente", Kind::ModalCode},
        {"RicercaClienteE", "Ricerca cliente", Kind::ModalSearch},
        {"DecodificaCampoClienteE", "Decodifica campo cliente", Kind::FieldLookup},
        {"EditFornitoreE", "Scelta fornitore", Kind::ModalCode},
        {"RicercaFornitoreE", "Ricerca fornitore", Kind::ModalSearch},
        {"DecodificaCampoFornitoreE", "Decodifica campo fornitore", Kind::FieldLookup},
        {"ShowInizializzazioniFormX", "Inizializzazioni", Kind::Modeless},
        {"ShowElabCliForFormX", "Elaborazioni clienti e fornitori", Kind::Modeless},
        {"ShowGeneraContiFormX", "Generazione conti clienti e fornitori", Kind::Modeless},
        {"ShowAgentiFormX", "Agenti", Kind::Modeless},
        {"ShowInsClienteVeloceFormX", "Inserimento veloce cliente", Kind::Modeless},
        {"ShowContaCodCliBrulandiFormX", "Codici clienti liberi", Kind::Modeless},
        {"ShowProspScCliFormX", "Prospetto sconti clienti", Kind::Modeless},
        // exports of this platform beyond the suite's fifteen
        {"ShowPartitaFormX", "Prima nota", Kind::Modeless},
        {"ShowPartitarioFormX", "Partitario", Kind::Modeless},
        {"ShowFattRaFormX", "Fatture con ritenute d'acconto", Kind::Modeless},
        {"ShowIntScadClientiFormX", "Scadenzario clienti", Kind::Modeless},
        {"ShowIntScadFornitoriFormX", "Scadenzario fornitori", Kind::Modeless},
        {"ShowVerificaArchivioFormX", "Verifica archivio", Kind::Modeless},
    };
    return list;
}

const VartemLibrary::Function* VartemLibrary::find(const QString& name)
{
    // The export name must match exactly, the caption in any case: "clienti" finds
    // ShowClientiFormX, "showclientiformx" finds nothing.
    for (const Function& function : functions()) {
        if (name == QLatin1String(function.name) || name.compare(QString::fromUtf8(function.title), Qt::CaseInsensitive) == 0)
            return &function;
    }
    return nullptr;
}

VartemLibrary::VartemLibrary(const QString& hostFolder)
{
    const QDir folder(hostFolder);
    for (const QString& candidate : {folder.filePath(QStringLiteral("libvartem.so")),
                                     folder.filePath(QStringLiteral("../lib/libvartem.so"))}) {
        if (QFile::exists(candidate)) {
            // cleanPath folds the "..": a host in /opt/x/bin gets /opt/x/lib/libvartem.so. Given a
            // name with a slash, dlopen opens that file and does not search the system's library
            // directories.
            path_ = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
            break;
        }
    }
    if (path_.isEmpty()) {
        error_ = QStringLiteral("Libreria libvartem.so non trovata accanto al programma");
        return;
    }
    // RTLD_NOW resolves the functions here, so an undefined one fails the load, with its text in
    // dlerror(), and not in the middle of a later call. RTLD_LOCAL keeps the module's symbols from
    // serving libraries loaded afterwards.
    handle_ = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        error_ = QString::fromLocal8Bit(dlerror());
}

VartemLibrary::~VartemLibrary()
{
    if (handle_)
        dlclose(handle_);
}

void* VartemLibrary::symbol(const QString& name) const
{
    // The test on the handle matters: glibc reads a null handle as RTLD_DEFAULT and would search
    // the host's own symbols.
    return handle_ ? dlsym(handle_, name.toLatin1().constData()) : nullptr;
}

bool VartemLibrary::exports(const QString& name) const
{
    return symbol(name) != nullptr;
}

int VartemLibrary::callModeless(const QString& name, int user, int idFinestra) const
{
    // The cast fixes the signature, so the name must be that of an export taking two ints, a
    // Modeless one in the table.
    auto function = reinterpret_cast<ModelessFunction>(symbol(name));
    return function ? function(user, idFinestra) : -1;
}

QString VartemLibrary::callModalCode(const QString& name, int user, const QString& code) const
{
    auto function = reinterpret_cast<ModalFunction>(symbol(name));
    if (!function)
        return {};
    std::vector<char> buffer(kBufferSize, '\0');
    // Cut one byte short of the buffer, which is zero-filled, so a terminator is left after the
    // longest code.
    const QByteArray bytes = win1252::encode(code).left(kBufferSize - 1);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // One buffer carries the code in and the answer out; the returned int is used as the number of
    // bytes to decode.
    const int length = function(user, buffer.data());
    return win1252::decode(buffer.data(), length);
}

QString VartemLibrary::callFieldLookup(const QString& name, int user, const QString& code, const QString& column) const
{
    auto function = reinterpret_cast<LookupFunction>(symbol(name));
    if (!function)
        return {};
    std::vector<char> buffer(kBufferSize, '\0');
    // Here the buffer goes in holding the column name and comes back holding the value; the code
    // travels in an argument of its own.
    const QByteArray bytes = win1252::encode(column).left(kBufferSize - 1);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    const QByteArray codeBytes = win1252::encode(code);
    const int length = function(user, codeBytes.constData(), buffer.data());
    return win1252::decode(buffer.data(), length);
}
