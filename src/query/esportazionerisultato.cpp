#include "query/esportazionerisultato.h"

#include <algorithm>

#include <QRegularExpression>

#include "accounts/scritturaparadox.h"
#include "common/errors.h"
#include "common/scritturadbf.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"

namespace query {

namespace {

// The statement's rows, read once.
class RigheRisultato {
public:
    RigheRisultato(db::Transaction& lettura, const Istruzione& istruzione)
        : righe_(lettura, istruzione.sql)
    {
        for (const auto& [nome, valore] : istruzione.parametri)
            righe_.setParam(nome, valore);
        righe_.execute();
    }
    db::Query& righe() { return righe_; }

private:
    db::Query righe_;
};

CampoTabella campoDi(const db::ColumnInfo& colonna)
{
    CampoTabella campo{colonna.name, CampoTabella::Tipo::Testo, std::max(colonna.size, 1), 0};
    switch (colonna.kind) {
    case db::ColumnKind::Integer:
    case db::ColumnKind::Boolean:
        campo.tipo = colonna.decimals > 0 ? CampoTabella::Tipo::Numero : CampoTabella::Tipo::Intero;
        campo.decimali = colonna.decimals;
        break;
    case db::ColumnKind::Decimal:
        campo.tipo = CampoTabella::Tipo::Numero;
        campo.decimali = colonna.decimals;
        break;
    case db::ColumnKind::Float:
        campo.tipo = CampoTabella::Tipo::Numero;
        campo.decimali = 6;
        break;
    case db::ColumnKind::Date:
    case db::ColumnKind::DateTime:
        campo.tipo = CampoTabella::Tipo::Data;
        break;
    case db::ColumnKind::Blob:
    case db::ColumnKind::TextBlob:
        campo.lunghezza = 254;
        break;
    default:
        break;
    }
    return campo;
}

QVariant valoreDi(const db::Field& campo, const CampoTabella& c)
{
    if (campo.isNull())
        return {};
    switch (c.tipo) {
    case CampoTabella::Tipo::Intero:
        return QVariant::fromValue(campo.asInt64());
    case CampoTabella::Tipo::Numero:
        return campo.asDouble();
    case CampoTabella::Tipo::Data:
        return campo.asDate();
    case CampoTabella::Tipo::Testo:
        break;
    }
    return campo.asString();
}

template <typename Scrittura>
int esportaFile(db::Transaction& lettura, const Istruzione& istruzione, const QString& file)
{
    RigheRisultato risultato(lettura, istruzione);
    db::Query& righe = risultato.righe();
    std::vector<CampoTabella> campi;
    for (int i = 0; i < righe.fieldCount(); ++i)
        campi.push_back(campoDi(righe.columnInfo(i)));
    Scrittura tabella(file, campi);
    int scritte = 0;
    std::vector<QVariant> valori(campi.size());
    while (righe.next()) {
        for (size_t i = 0; i < campi.size(); ++i)
            valori[i] = valoreDi(righe.field(static_cast<int>(i)), campi[i]);
        tabella.aggiungi(valori);
        ++scritte;
    }
    tabella.chiudi();
    return scritte;
}

QString tipoSql(const db::ColumnInfo& c)
{
    switch (c.kind) {
    case db::ColumnKind::Integer:
        return c.decimals > 0 ? QStringLiteral("NUMERIC(18, %1)").arg(c.decimals) : QStringLiteral("BIGINT");
    case db::ColumnKind::Decimal:
        return QStringLiteral("NUMERIC(18, %1)").arg(std::clamp(c.decimals, 0, 18));
    case db::ColumnKind::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case db::ColumnKind::Date:
        return QStringLiteral("DATE");
    case db::ColumnKind::Time:
        return QStringLiteral("TIME");
    case db::ColumnKind::DateTime:
        return QStringLiteral("TIMESTAMP");
    case db::ColumnKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case db::ColumnKind::Blob:
        return QStringLiteral("BLOB");
    case db::ColumnKind::TextBlob:
        return QStringLiteral("BLOB SUB_TYPE TEXT");
    case db::ColumnKind::Text:
        break;
    }
    return QStringLiteral("VARCHAR(%1)").arg(std::clamp(c.size, 1, 8191));
}

db::ParamValue parametroDi(const db::Field& campo, db::ColumnKind tipo)
{
    if (campo.isNull())
        return db::nullValue();
    switch (tipo) {
    case db::ColumnKind::Integer:
    case db::ColumnKind::Decimal:
    case db::ColumnKind::Float:
        return campo.asDouble();
    case db::ColumnKind::Boolean:
        return campo.asBool();
    case db::ColumnKind::Date:
        return campo.asDate();
    case db::ColumnKind::DateTime:
        return campo.asDateTime();
    default:
        return campo.asString();
    }
}

void eliminaTabella(db::Database& archivio, const QString& nome)
{
    db::Transaction ddl(archivio);
    ddl.start();
    db::Query::executeImmediate(ddl, QStringLiteral("DROP TABLE ") + db::catalog::quotedIdentifier(nome));
    ddl.commit();
}

} // namespace

int EsportaDbf(db::Transaction& lettura, const Istruzione& istruzione, const QString& file)
{
    return esportaFile<ScritturaDbf>(lettura, istruzione, file);
}

int EsportaParadox(db::Transaction& lettura, const Istruzione& istruzione, const QString& file)
{
    return esportaFile<ScritturaParadox>(lettura, istruzione, file);
}

std::optional<QString> RifiutoNomeTabella(const QString& nome)
{
    static const QRegularExpression regola(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    if (!regola.match(nome).hasMatch())
        return QStringLiteral("Attenzione: nome di tabella non valido: \"%1\". Usare da 1 a 31 tra lettere maiuscole, cifre e \"_\", "
                              "iniziando con una lettera")
            .arg(nome.left(40));
    if (nome.startsWith(QLatin1String("RDB$")) || nome.startsWith(QLatin1String("MON$")) || nome.startsWith(QLatin1String("SEC$")))
        return QStringLiteral("Attenzione: nome di tabella riservato: ") + nome;
    return std::nullopt;
}

bool TabellaEsistente(db::Database& archivio, const QString& nome)
{
    auto lettura = db::Transaction::startReadOnly(archivio);
    return db::catalog::relationExists(*lettura, nome);
}

bool TabellaSovrascrivibile(const QString& nome)
{
    return nome.startsWith(QLatin1String("TMP"));
}

int EsportaTabella(db::Database& archivio, db::Transaction& lettura, const Istruzione& istruzione, const QString& nome,
                   bool sostituisci)
{
    if (const std::optional<QString> rifiuto = RifiutoNomeTabella(nome))
        throw ErroreOperazione(*rifiuto);
    if (TabellaEsistente(archivio, nome)) {
        if (!sostituisci || !TabellaSovrascrivibile(nome))
            throw ErroreOperazione(QStringLiteral("La tabella esiste già: impossibile procedere."));
        try {
            eliminaTabella(archivio, nome);
        } catch (const db::DbError& errore) {
            throw ErroreOperazione(QStringLiteral("Fallita eliminazione tabella:\r") + errore.message());
        }
    }
    RigheRisultato risultato(lettura, istruzione);
    db::Query& righe = risultato.righe();
    QStringList colonne;
    QStringList nomi;
    QStringList segnaposto;
    std::vector<db::ColumnKind> tipi;
    for (int i = 0; i < righe.fieldCount(); ++i) {
        const db::ColumnInfo c = righe.columnInfo(i);
        if (!db::catalog::isPlainIdentifier(c.name))
            throw ErroreOperazione(QStringLiteral("Attenzione: la colonna \"%1\" del risultato non può dare il nome a una colonna").arg(c.name));
        colonne << db::catalog::quotedIdentifier(c.name) + u' ' + tipoSql(c);
        nomi << db::catalog::quotedIdentifier(c.name);
        segnaposto << QStringLiteral(":P%1").arg(i);
        tipi.push_back(c.kind);
    }
    {
        db::Transaction ddl(archivio);
        ddl.start();
        db::Query::executeImmediate(ddl, QStringLiteral("CREATE TABLE ") + db::catalog::quotedIdentifier(nome) + QStringLiteral(" (") +
                                             colonne.join(QStringLiteral(", ")) + u')');
        ddl.commit();
    }
    // the table is there from here on: filled whole, or taken away again
    int scritte = 0;
    try {
        db::Transaction scrittura(archivio);
        scrittura.start();
        db::Query inserisci(scrittura, QStringLiteral("INSERT INTO ") + db::catalog::quotedIdentifier(nome) + QStringLiteral(" (") + nomi.join(QStringLiteral(", ")) +
                                           QStringLiteral(") VALUES (") + segnaposto.join(QStringLiteral(", ")) + u')');
        while (righe.next()) {
            for (int i = 0; i < static_cast<int>(tipi.size()); ++i)
                inserisci.setParam(QStringLiteral("P%1").arg(i), parametroDi(righe.field(i), tipi[static_cast<size_t>(i)]));
            inserisci.execute();
            ++scritte;
        }
        scrittura.commit();
    } catch (...) {
        try {
            eliminaTabella(archivio, nome);
        } catch (const db::DbError&) {
        }
        throw;
    }
    return scritte;
}

} // namespace query
