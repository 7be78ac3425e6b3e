#include "session/core/memtabx.h"

namespace {

int toInt(const QString& text)
{
    return text.trimmed().toInt();
}

} // namespace

void MemTabX::Inserisci(const QString& tipo, const QString& nome, const QString& utente, const QString& livello2,
                        const QString& livello1, const QString& memo, const QString& data, const QString& testo,
                        const QString& numero)
{
    const QString key1 = tipo.left(kTipoLength);
    const QString key2 = nome.left(kNomeLength);
    const int key3 = toInt(utente);
    Row* row = nullptr;
    for (Row& candidate : rows_) {
        if (candidate.tipo == key1 && candidate.nome == key2 && candidate.utente == key3) {
            row = &candidate;
            break;
        }
    }
    if (!row) {
        rows_.push_back(Row{});
        row = &rows_.back();
        row->codice = nextCodice_++;
        row->tipo = key1;
        row->nome = key2;
        row->utente = key3;
    }
    row->numero = numero.trimmed().toLongLong();
    row->testo = testo.left(kTestoLength);
    row->data = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
    row->memo = memo;
    row->livello1 = toInt(livello1);
    row->livello2 = toInt(livello2);
}

QString MemTabX::GetV(const QString& nome) const
{
    for (const Row& row : rows_) {
        if (row.nome == nome)
            return row.testo;
    }
    return {};
}

bool MemTabX::contains(const QString& nome) const
{
    for (const Row& row : rows_) {
        if (row.nome == nome)
            return true;
    }
    return false;
}
