#include "entry/modelesswindow.h"

#include <QWidget>

#include "entry/callchain.h"
#include "session/core/tabxform.h"

namespace {

// Child of the window: deleted with it, after the window's own members.
class ChainOwner : public QObject {
public:
    ChainOwner(std::unique_ptr<CallChain> chain, QObject* parent)
        : QObject(parent)
        , chain_(std::move(chain))
    {
        setObjectName(QStringLiteral("CatenaChiamata"));
    }

private:
    std::unique_ptr<CallChain> chain_;
};

} // namespace

void mostraNonModale(std::unique_ptr<CallChain> chain, QWidget* window, int idFinestra)
{
    // Taken before chain is moved away; the session itself stays where it is.
    TTabXForm& session = chain->sessione();
    new ChainOwner(std::move(chain), window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    session.ScritturaHandleDiApertura(idFinestra, static_cast<qint64>(window->winId()));
    window->show();
}
