#pragma once

#include <memory>
#include <optional>

#include <QDialog>

#include "filtrolookup.h"
#include "session/core/richiestakzr.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TKZRGrid;
class TTabXForm;
namespace db { class Transaction; }

// The suite's lookup window: browses the table of a request, searches as
// you type on the current column, and answers the chosen row's return
// columns joined by ";".
class LookupWindow : public QDialog {
    Q_OBJECT
public:
    LookupWindow(TTabXForm& session, RichiestaKZR request, QWidget* parent = nullptr);
    ~LookupWindow() override;

    // False with the reason when the request names what the archive lacks.
    bool valida(QString& motivo) const;
    QString risultato() const { return result_; }

    QLabel* EtichettaRicerca;   // which column the typing searches
    QLineEdit* EditRicerca;
    QComboBox* ModoRicerca;     // "inizia con" / "contiene"
    TKZRGrid* Griglia;

    void carica();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Modo { IniziaCon, Contiene };
    QString chiaveModoRicerca() const;
    Modo leggiModoRicerca() const;
    void scriviModoRicerca();
    void mostraColonneRitorno();
    void scegli();
    void posiziona();
    void salvaAspetto();
    void preparaIstruzione();
    QString colonnaRicerca() const;
    int colonnaIniziale() const;
    void mostraColonnaRicerca();
    QStringList colonne() const;
    QString valoreRitorno(int riga, const QString& colonna) const;

    TTabXForm& session_;
    RichiestaKZR request_;
    std::unique_ptr<db::Transaction> transaction_;
    QString result_;
    std::optional<FiltroLookup> filtro_;
    bool valid_ = false;
    int colonnaCercata_ = 0;   // the column the typing searches
    bool caricando_ = false;
    QString reason_;
};
