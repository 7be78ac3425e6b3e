#pragma once

#include "masterdata/windows/finestrasoggetto.h"

// "Anagrafica fornitori": the suppliers, the customer window's twin with
// the supplier's pages, its currency or info-7 choice, its priority VAT
// codes and its withholding-tax data.
class TFornitoForm : public TFinestraSoggetto {
    Q_OBJECT
public:
    explicit TFornitoForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);
    ~TFornitoForm() override;

    QPushButton* BtnRitenuteVista;
    QPushButton* BtnRitenuteEdit;
    QPushButton* BtnAiutoValuta;

    // The currency list of page 2 writes INFO7 ("ForDisabilitaAssValutaDoc"
    // not "1"); otherwise the info page edits INFO7 as a number.
    bool valutaSuPagina2() const { return valutaSuPagina2_; }
    // Adds a VAT code to the priority list unless it is there already.
    void aggiungiCodiceIvaPrioritario(const QString& codice);
    void datiRitenute();

protected:
    std::vector<CampoScheda> campiPagina(Pagina pagina) const override;
    void preparaPagine() override;
    void statoCambiato() override;
    std::optional<GestoreAnagrafica::Assegnazioni> memorizzaPagina(Pagina pagina) override;

private:
    void aggiornaSchema();
    void riempiElenchi();

    bool valutaSuPagina2_ = true;
};
