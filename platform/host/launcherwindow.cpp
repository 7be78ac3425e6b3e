/*
 * Lists the module's functions and opens the chosen one through the loaded library. The
 * constructor fills the list from the library's function table; activating an item asks for
 * whatever inputs that function's kind needs and passes them to apri, which picks the matching
 * library call. apri can also be called directly, without the list, and then no input is asked
 * for. The library is held by reference and must outlive the window.
 */
#include "launcherwindow.h"

#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "openedfunctions.h"
#include "vartemlibrary.h"

LauncherWindow::LauncherWindow(VartemLibrary& library, QString hostFolder, int user, QWidget* parent)
    : QMainWindow(parent)
    , ListaFunzioni(new QListWidget(this))
    , library_(library)
    , hostFolder_(std::move(hostFolder))
    , user_(user)
{
    setWindowTitle(QStringLiteral("Gestionale - Clienti e fornitori - Utente %1").arg(user_));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Funzioni del modulo clienti e fornitori (doppio clic per aprire):"), central));
    layout->addWidget(ListaFunzioni);
    setCentralWidget(central);
    for (const VartemLibrary::Function& function : VartemLibrary::functions()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(function.title), ListaFunzioni);
        // The item shows the title, while the exported name travels in UserRole; itemActivated
        // uses that name to find the function again.
        item->setData(Qt::UserRole, QString::fromLatin1(function.name));
        item->setToolTip(QString::fromLatin1(function.name));
        if (!library_.exports(QString::fromLatin1(function.name)))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    connect(ListaFunzioni, &QListWidget::itemActivated, this, &LauncherWindow::itemActivated);
    statusBar()->showMessage(library_.isLoaded() ? library_.path() : library_.error());
    resize(520, 460);
}

void LauncherWindow::itemActivated(QListWidgetItem* item)
{
    if (!(item->flags() & Qt::ItemIsEnabled))
        return;
    const QString name = item->data(Qt::UserRole).toString();
    const VartemLibrary::Function* function = VartemLibrary::find(name);
    QString code;
    QString column;
    // Only these two kinds take a code. Cancelling either prompt opens nothing, whereas an empty
    // text confirmed with OK is passed on as it is.
    if (function->kind == VartemLibrary::Kind::ModalCode || function->kind == VartemLibrary::Kind::FieldLookup) {
        bool ok = false;
        code = QInputDialog::getText(this, item->text(), QStringLiteral("Codice:"), QLineEdit::Normal, {}, &ok);
        if (!ok)
            return;
    }
    if (function->kind == VartemLibrary::Kind::FieldLookup) {
        bool ok = false;
        column = QInputDialog::getText(this, item->text(), QStringLiteral("Colonna:"), QLineEdit::Normal,
                                       QStringLiteral("RAGSOC"), &ok);
        if (!ok)
            return;
    }
    const QString result = apri(name, code, column);
    // A modeless call gives back no value, so the status bar keeps its previous message.
    if (function->kind != VartemLibrary::Kind::Modeless)
        statusBar()->showMessage(QStringLiteral("%1: \"%2\"").arg(item->text(), result));
}

// Unknown and unexported names give an empty string, the same value as a modeless call, so the
// result alone does not tell them apart.
QString LauncherWindow::apri(const QString& name, const QString& code, const QString& column)
{
    const VartemLibrary::Function* function = VartemLibrary::find(name);
    if (!function || !library_.exports(name))
        return {};
    switch (function->kind) {
    case VartemLibrary::Kind::Modeless:
        // The opening is logged first, because the library call needs the window number that
        // registra returns.
        library_.callModeless(name, user_, openedfunctions::registra(hostFolder_, name, user_));
        return {};
    case VartemLibrary::Kind::ModalCode:
        return library_.callModalCode(name, user_, code);
    case VartemLibrary::Kind::ModalSearch:
        // A search goes through the same call as ModalCode with an empty code; a code given to
        // apri is ignored here.
        return library_.callModalCode(name, user_, {});
    case VartemLibrary::Kind::FieldLookup:
        return library_.callFieldLookup(name, user_, code, column);
    }
    return {};
}
