#pragma once

#include "masterdata/windows/finestrasoggetto.h"

class QLabel;

// "Anagrafica clienti": the customers with their four pages, the notice
// shown when a customer is handed back, the VAT-number lock of invoiced
// customers, the page-1 layout script and the accounting buttons of the
// info page.
class TClientiForm : public TFinestraSoggetto {
    Q_OBJECT
public:
    explicit TClientiForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);
    ~TClientiForm() override;

    QPushButton* BtnTesto1;
    QPushButton* BtnTesto2;
    QPushButton* BtnSaldo;
    QPushButton* BtnContatti;
    QPushButton* BtnPartitario;
    QLabel* LabelSaldo;

    void SettaPerRicercaPI(const QString& partitaIva);

    void saldoContabile();
    void storicoContatti();
    void partitario();

protected:
    std::vector<CampoScheda> campiPagina(Pagina pagina) const override;
    void preparaPagine() override;
    std::optional<GestoreAnagrafica::Assegnazioni> memorizzaPagina(Pagina pagina) override;
    bool puoRitornare() override;
    bool offreNuovoDaPartitaIva() const override { return true; }
    QString descrizioneCodice(const QString& colonna, const QString& valore) override;
    void riempiNuovo() override;
    void dopoRiempimento(bool nuovo) override;
    bool controllaCampo(Pagina pagina, const QString& colonna) override;
    void rigaCambiata() override;

private:
    void riempiElenchi();
    void collegaPulsantiClienti();
    void applicaBloccoPartitaIva();
    bool controllaEsenzione();
    // The direct-debit mandate of the bank data.
    static std::vector<CampoScheda> campiMandatoSdd();
    bool controllaMandatoSdd(TSchedaCampi& scheda, TSchedaCampi& banca);
    // The account of the current customer, or nothing with its message.
    std::optional<QString> contoCorrente();
    // Whether the company keeps its books in this archive ("ModoContabScad")
    // rather than in the tables of the work folder.
    bool contabilitaNellArchivio();
    // The current customer's account as the company's chart of accounts
    // holds it, or nothing (the reason shown).
    std::optional<QString> contoDelPianoDeiConti();
    void chiediSdi();
    // False, with the warning, for an SDI code of a length other than 7.
    bool sdiRegolare(const QString& testo);
};
