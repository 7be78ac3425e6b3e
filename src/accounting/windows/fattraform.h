#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QHash>

#include "accounting/core/ritenuteacconto.h"
#include "framework/windows/finestramodulo.h"

class TEditData;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class TDataModuleContabF;
class TKZRGrid;

// "Fatture con ritenute d'acconto": the list of FATTRA with its search
// criteria and due-date filter, the insertion and change of a record on
// the edit page (recomputed as fields are left), its deletion, and the
// transfers of the withheld tax, one record or all those of the filter.
class TFattRaForm : public TFinestraModulo {
    Q_OBJECT
public:
    enum class Modo { Lista, Inserimento, Modifica };

    TFattRaForm(TDataModuleContabF& contabilita, QWidget* parent = nullptr);
    // On an accounting data module of its own.
    explicit TFattRaForm(TTabXForm& sessione, QWidget* parent = nullptr);
    ~TFattRaForm() override;

    // Positions the list on a record (the selection and filter cleared
    // when they hide it); false when it is not there.
    bool SelezionaFattRa(int32_t id);
    Modo modo() const { return modo_; }

    // list page
    QLineEdit* EditCercaId;
    TEditData* EditCercaDataFattura;
    QLineEdit* EditCercaNumero;
    QLineEdit* EditCercaFornitore;
    TEditData* EditCercaScadVers;
    QPushButton* BtnAttivaSelez;
    QPushButton* BtnAnnullaSelez;
    QLabel* LabelSelezione;
    TEditData* EditFiltroScadVers;
    TKZRGrid* Griglia;
    QPushButton* BtnNuovo;
    QPushButton* BtnEdit;
    QPushButton* BtnElimina;
    QPushButton* BtnGiro;
    QPushButton* BtnGiroMassivo;
    QPushButton* BtnChiudi;
    // edit page: one field per FATTRA column
    QHash<QString, QLineEdit*> Campi;
    QPushButton* BtnMemorizza;
    QPushButton* BtnAnnulla;
    QStackedWidget* Pagine;

    void attivaSelezione();
    void annullaSelezione();
    void nuovo();
    void edit();
    void memorizza();
    void annulla();
    void elimina();
    void giro();
    void giroMassivo();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TFattRaForm(TDataModuleContabF* contabilita, bool propria, QWidget* parent);
    void aggiorna(int32_t posiziona = 0);
    int32_t idCorrente() const;
    // The selected row locked (held when `tieni`), or the warning shown.
    bool bloccaCorrente(bool tieni);
    void apriPagina(Modo modo, const TFattRa& record);
    void tornaAllaLista(int32_t posiziona);
    void mostraRecord();
    // The editable fields into the record; the first that does not
    // convert is named (its message and focus) unless `zitto`.
    bool leggiPagina(bool zitto);
    void ricalcola();
    void cancellaInserito(const QString& prefisso);

    std::unique_ptr<TDataModuleContabF> propria_;
    TDataModuleContabF& contabilita_;
    TRitenuteAcconto ritenute_;
    Modo modo_ = Modo::Lista;
    TFattRa record_;
    QTimer* attesaFiltro_;
    QHash<QObject*, QString> testoAllIngresso_;   // each field as last shown
};
