/*
 * Edits a report layout file as plain text. The constructor loads the file, and the save button
 * goes through salva, which parses the text before anything is written and closes the dialog only
 * on success.
 */
#include "print/editorreport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/errors.h"
#include "print/layoutreport.h"

EditorReport::EditorReport(const QString& percorso, QWidget* parent)
    : QDialog(parent)
    , Testo(new QPlainTextEdit(this))
    , percorso_(percorso)
{
    setWindowTitle(QStringLiteral("Editazione report - ") + percorso);
    resize(760, 560);
    QFont fisso(QStringLiteral("Monospace"));
    // The hint makes Qt pick another typewriter font where "Monospace" is not installed.
    fisso.setStyleHint(QFont::TypeWriter);
    Testo->setFont(fisso);
    QFile file(percorso);
    if (file.open(QIODevice::ReadOnly))
        Testo->setPlainText(QString::fromUtf8(file.readAll()));
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    pulsanti->button(QDialogButtonBox::Save)->setText(QStringLiteral("Salva"));
    pulsanti->button(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Testo);
    layout->addWidget(pulsanti);
    // After a refusal the dialog stays open with the text as typed, ready to be corrected.
    connect(pulsanti, &QDialogButtonBox::accepted, this, [this] {
        if (salva())
            accept();
    });
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool EditorReport::salva()
{
    try {
        // What is written is the parsed layout, not the typed text: "#" lines, blank lines and
        // unknown keys disappear, and settings left out appear with their defaults.
        LayoutReport::daTesto(Testo->toPlainText()).scrivi(percorso_);
        return true;
    } catch (const ErroreOperazione& error) {
        QMessageBox::warning(this, QStringLiteral("Report"), error.message());
        return false;
    }
}
