#include "support/tabellaparadoxdiprova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "accounts/scritturaparadox.h"

namespace testing_support {

void scriviTabellaParadox(const QString& file, const std::vector<CampoParadox>& campi,
                          const std::vector<std::vector<QVariant>>& righe)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    std::vector<CampoTabella> definizioni;
    for (const CampoParadox& c : campi)
        definizioni.push_back({QString::fromLatin1(c.nome),
                               c.tipo == 'A' ? CampoTabella::Tipo::Testo : c.tipo == 'N' ? CampoTabella::Tipo::Numero : CampoTabella::Tipo::Intero,
                               c.lunghezza, 0});
    ScritturaParadox tabella(file, definizioni);
    for (const auto& riga : righe)
        tabella.aggiungi(riga);
    tabella.chiudi();
}

} // namespace testing_support
