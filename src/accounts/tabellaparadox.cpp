#include "accounts/tabellaparadox.h"

#include <limits>

#include <QFileInfo>

// the library's header declares C functions without saying so
extern "C" {
#include <paradox.h>
}

#include "common/win1252.h"

namespace {

// the library's messages go to the open call's reason, not to stderr
void annotaErrore(pxdoc_t*, int, const char* messaggio, void* dove)
{
    // The first message is kept and later ones are dropped until the string is cleared again.
    auto* motivo = static_cast<QString*>(dove);
    if (motivo->isEmpty())
        *motivo = QString::fromLocal8Bit(messaggio);
}

// Lives outside the object because the library is given its address and may still call back after
// the constructor has returned.
QString ultimoErrore;

} // namespace

TabellaParadox::TabellaParadox(const QString& file)
    : file_(file)
{
    if (!QFileInfo(file).isFile())
        throw Errore(QStringLiteral("file \"%1\" non trovato").arg(file).toStdString());
    ultimoErrore.clear();
    doc_ = PX_new3(annotaErrore, nullptr, nullptr, nullptr, &ultimoErrore);
    if (!doc_)
        throw Errore("memoria insufficiente per aprire la tabella");
    if (PX_open_file(doc_, QFile::encodeName(file).constData()) < 0) {
        // A constructor that throws gets no destructor call, so the document has to be released
        // here.
        PX_delete(doc_);
        doc_ = nullptr;
        throw Errore(QStringLiteral("\"%1\" non è una tabella leggibile%2")
                         .arg(file, ultimoErrore.isEmpty() ? QString() : QStringLiteral(" (") + ultimoErrore + u')')
                         .toStdString());
    }
    campi_ = PX_get_num_fields(doc_);
    for (int i = 0; i < campi_; ++i) {
        const pxfield_t* f = PX_get_field(doc_, i);
        // A nameless field still takes an empty entry, which keeps list positions equal to the
        // library's field numbers.
        nomi_ << (f && f->px_fname ? QString::fromLatin1(f->px_fname) : QString());
    }
}

TabellaParadox::~TabellaParadox()
{
    // The record goes first, since freeing it needs the document's own free function.
    liberaRecord();
    if (doc_) {
        PX_close(doc_);
        PX_delete(doc_);
    }
}

int TabellaParadox::righe() const
{
    return PX_get_num_records(doc_);
}

int TabellaParadox::campo(const QString& nome) const
{
    for (int i = 0; i < nomi_.size(); ++i)
        if (nomi_[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    throw Errore(QStringLiteral("campo \"%1\" assente in \"%2\"").arg(nome, file_).toStdString());
}

// Releases three levels in order: the text buffer, the value that points to it, then the array of
// values. Resetting record_ makes a second call do nothing.
void TabellaParadox::liberaRecord()
{
    if (!record_)
        return;
    for (int i = 0; i < campi_; ++i) {
        px_val* v = record_[i];
        if (!v)
            continue;
        // the library hands texts, bytes and blobs over in memory of their own
        const bool testoProprio = v->type == pxfAlpha || v->type == pxfBytes || v->type == pxfBCD || v->type == pxfMemoBLOb ||
                                  v->type == pxfBLOb || v->type == pxfFmtMemoBLOb || v->type == pxfOLE || v->type == pxfGraphic;
        // The value is a union, so the pointer is meaningful only for these types; in a numeric
        // field the same bytes are part of the number.
        if (testoProprio && !v->isnull && v->value.str.val)
            doc_->free(doc_, v->value.str.val);
        doc_->free(doc_, v);
    }
    doc_->free(doc_, record_);
    record_ = nullptr;
}

bool TabellaParadox::leggi(int riga)
{
    // The old record is dropped before the new one is fetched, so after a failed read there is no
    // current record and the getters answer empty.
    liberaRecord();
    record_ = PX_retrieve_record(doc_, riga);
    return record_ != nullptr;
}

QString TabellaParadox::testo(int campo) const
{
    if (!record_ || campo < 0 || campo >= campi_ || !record_[campo] || record_[campo]->isnull)
        return {};
    const px_val& v = *record_[campo];
    switch (v.type) {
    case pxfAlpha:
        return win1252::decode(v.value.str.val, v.value.str.len).trimmed();
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return numero(campo) ? QString::number(v.value.lval) : QString();
    case pxfNumber:
    case pxfCurrency:
        return QString::number(v.value.dval, 'g', 15);
    default:
        return {};
    }
}

std::optional<double> TabellaParadox::numero(int campo) const
{
    if (!record_ || campo < 0 || campo >= campi_ || !record_[campo] || record_[campo]->isnull)
        return std::nullopt;
    const px_val& v = *record_[campo];
    // an empty long integer is four zero bytes, which the library hands
    // over as the smallest value rather than as empty
    if (v.type == pxfLong && v.value.lval == std::numeric_limits<int32_t>::min())
        return std::nullopt;
    switch (v.type) {
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
    case pxfLogical:
        return static_cast<double>(v.value.lval);
    case pxfNumber:
    case pxfCurrency:
        return v.value.dval;
    case pxfAlpha: {
        bool ok = false;
        const double d = win1252::decode(v.value.str.val, v.value.str.len).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
