#include "cli/impostazionicommand.h"

#include <QTextStream>

#include "accounts/impostazionimodulo.h"
#include "cli/anagrafichecommand.h"
#include "masterdata/core/datamodulevartem.h"

int runImpostazioniCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (arguments.size() == 1 && arguments[0] == QLatin1String("mostra")) {
        return withDataModule(options, [](TDataModuleVartem& dataModule) {
            QTextStream out(stdout);
            for (const impostazioni::Chiave& chiave : impostazioni::chiavi())
                out << chiave.nome << u'=' << dataModule.ValoreTabX(chiave.nome, false) << Qt::endl;
            return 0;
        });
    }
    if (arguments.size() == 3 && arguments[0] == QLatin1String("imposta")) {
        const QString& key = arguments[1];
        const QString& value = arguments[2];
        // Only keys of the module's own list can be set; any other name is refused here rather
        // than stored.
        const impostazioni::Chiave* chiave = impostazioni::trova(key);
        if (!chiave)
            return fail(QStringLiteral("%1 non è un'impostazione del modulo").arg(key));
        if (const QString error = impostazioni::controllaValore(*chiave, value); !error.isEmpty())
            return fail(error);
        return withDataModule(options, [&](TDataModuleVartem& dataModule) {
            // The supplier ranges depend on each other, so they are checked together; keys
            // starting with "Nome" skip this check.
            if (key.contains(QLatin1String("RangeFornitori")) && !key.startsWith(QLatin1String("Nome"))) {
                const QString error = impostazioni::controllaRangeFornitori([&](const QString& name) {
                    // The new value stands in for the stored one of the same key, so the check
                    // sees the settings as they would be after the write, while nothing has been
                    // written yet.
                    return name == key ? value : dataModule.ValoreTabX(name, false);
                });
                if (!error.isEmpty())
                    return fail(error);
            }
            if (!dataModule.SettaValoreTabX(key, value, false))
                return fail(QStringLiteral("impossibile scrivere l'impostazione %1").arg(key));
            return 0;
        });
    }
    return fail(QStringLiteral("uso: vartem impostazioni mostra | vartem impostazioni imposta CHIAVE VALORE"));
}
