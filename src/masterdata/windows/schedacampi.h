#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "db/query.h"
#include "masterdata/core/gestoreanagrafica.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class MessageService;

// One column of a page of a master window: how it is typed, shown and
// written.
struct CampoScheda {
    enum class Tipo {
        Testo,       // free text; "'" stored as "´"
        Memo,        // free text on several lines
        Intero,      // whole number
        Decimale,    // "," or "." as the decimal separator
        Data,        // dd/MM/yyyy
        Flag01,      // check box written '0' or '1'
        FlagUno,     // check box written '1' or NULL
        Elenco,      // drop-down list of (text, stored value)
    };
    QString colonna;
    QString etichetta;            // the caption button's text
    Tipo tipo = Tipo::Testo;
    bool descrizione = false;     // a decoded description beside the field
    bool scritto = true;          // part of the page's save list (else read-only)
    QString messaggio;            // refusal when the text is not of its kind
    QString nome = {};            // component name; "Edit" + column by default
};

// Short forms of the descriptions the windows list.
namespace campi {
CampoScheda campo(const char* colonna, const char* etichetta, CampoScheda::Tipo tipo = CampoScheda::Tipo::Testo);
CampoScheda conDescrizione(CampoScheda campo);
CampoScheda soloLettura(CampoScheda campo);
CampoScheda conMessaggio(CampoScheda campo, const char* messaggio);
// A delivery address: DRAGSOC1 .. DTIPOPAESE1 (or 2), captions numbered.
std::vector<CampoScheda> destinatario(int numero);
// The parts one after the other.
std::vector<CampoScheda> concatena(std::initializer_list<std::vector<CampoScheda>> parti);
} // namespace campi

// A page of fields built from their descriptions, as the read-only view of
// the current row or as the edit page: each field has a caption button
// (it moves the focus, or runs the lookup connected to it), its control
// and, where asked, a description. The page fills itself from a row,
// checks the kinds of its texts and gives its save list.
class TSchedaCampi : public QWidget {
    Q_OBJECT
public:
    using Elenco = std::vector<std::pair<QString, QVariant>>;
    using Lettore = std::function<QVariant(const QString& colonna)>;

    TSchedaCampi(std::vector<CampoScheda> campi, bool editabile, int colonneLayout, QWidget* parent = nullptr);

    bool editabile() const { return editabile_; }
    const std::vector<CampoScheda>& campi() const { return campi_; }
    bool ha(const QString& colonna) const { return indici_.contains(colonna); }

    QWidget* controllo(const QString& colonna) const;
    QLineEdit* edit(const QString& colonna) const;
    QComboBox* combo(const QString& colonna) const;
    QCheckBox* check(const QString& colonna) const;
    QPlainTextEdit* memo(const QString& colonna) const;
    QPushButton* pulsante(const QString& colonna) const;
    QLabel* descrizione(const QString& colonna) const;
    // The caption without its accelerator.
    QString etichetta(const QString& colonna) const;

    void impostaElenco(const QString& colonna, const Elenco& voci);
    // Input limits of the text fields from the list's columns.
    void impostaLimiti(const std::vector<db::ColumnInfo>& colonne);
    // Places a widget of the window's own beside a field's control.
    void aggiungiAccanto(const QString& colonna, QWidget* widget);
    // A row of the window's own below the fields.
    void aggiungiRiga(QWidget* widget);
    // A control added by the layout script, shown with that column of the
    // row (check boxes ticked by their checked value, "1" by default).
    void collegaControllo(QWidget* controllo, const QString& colonna);
    void impostaValoriCheck(QWidget* controllo, bool spuntato, const QString& valore);
    // Shows or hides a field with its caption.
    void mostra(const QString& colonna, bool visibile);
    // Read-only fields of an edit page (a lock of the window's own).
    void impostaSolaLettura(const QString& colonna, bool solaLettura);

    // The field's text as typed (lists: the stored value as text; check
    // boxes: "1" or "0").
    QString testo(const QString& colonna) const;
    void imposta(const QString& colonna, const QVariant& valore);
    void svuota();
    void riempi(const Lettore& valore);

    // The refusal of a field whose text is not of its kind.
    std::optional<QString> erroreTipo(const QString& colonna) const;
    // Checks the fields named first, in that order, then every other typed
    // field; the first refusal is shown and focused.
    bool controllaTipi(MessageService& messages, const QStringList& primi = {}) const;
    // The save list, in the order of the descriptions.
    GestoreAnagrafica::Assegnazioni assegnazioni() const;
    db::ParamValue valore(const QString& colonna) const;

    // Text of a value as the list shows it.
    static QString testoValore(const QVariant& valore, CampoScheda::Tipo tipo);
    static std::optional<QDate> leggiData(const QString& testo);
    static std::optional<double> leggiDecimale(const QString& testo);

signals:
    // The field was left with its text changed since it was entered.
    void campoLasciato(const QString& colonna);
    void testoCambiato(const QString& colonna);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Campo {
        CampoScheda descrizione;
        QPushButton* pulsante = nullptr;
        QWidget* controllo = nullptr;
        QLabel* testoDescrizione = nullptr;
        QWidget* riga = nullptr;
        Elenco voci;
    };
    const Campo* campo(const QString& colonna) const;
    Campo* campo(const QString& colonna);
    void costruisci(int colonneLayout);
    QWidget* creaControllo(Campo& campo);
    static void impostaSolaLetturaControllo(QWidget* controllo, bool solaLettura);

    struct Collegato {
        QWidget* controllo;
        QString colonna;
        QString valoreSi = QStringLiteral("1");
        QString valoreNo = QStringLiteral("0");
    };
    std::vector<Collegato> collegati_;
    std::vector<CampoScheda> campi_;
    std::vector<Campo> controlli_;
    QHash<QString, int> indici_;
    bool editabile_;
    int righe_ = 0;
    int colonneLayout_ = 1;
};
