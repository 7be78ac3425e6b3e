#include "masterdata/windows/schedacampi.h"

#include "common/letturacampi.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/sqltext.h"
#include "framework/core/azioneprotetta.h"
#include "session/core/messageservice.h"
#include "session/windows/editdata.h"

namespace {

QString nomeComponente(const CampoScheda& campo)
{
    if (!campo.nome.isEmpty())
        return campo.nome;
    return campo.colonna.left(1).toUpper() + campo.colonna.mid(1).toLower();
}

} // namespace

TSchedaCampi::TSchedaCampi(std::vector<CampoScheda> campi, bool editabile, int colonneLayout, QWidget* parent)
    : QWidget(parent)
    , campi_(std::move(campi))
    , editabile_(editabile)
{
    costruisci(colonneLayout);
}

void TSchedaCampi::costruisci(int colonneLayout)
{
    auto* griglia = new QGridLayout(this);
    griglia->setContentsMargins(4, 4, 4, 4);
    griglia->setHorizontalSpacing(6);
    griglia->setVerticalSpacing(2);
    const int perColonna = static_cast<int>((campi_.size() + static_cast<size_t>(colonneLayout) - 1) / static_cast<size_t>(colonneLayout));
    controlli_.reserve(campi_.size());
    for (size_t i = 0; i < campi_.size(); ++i) {
        Campo campo;
        campo.descrizione = campi_[i];
        const QString nome = nomeComponente(campo.descrizione);
        campo.pulsante = new QPushButton(campo.descrizione.etichetta, this);
        campo.pulsante->setObjectName(QStringLiteral("Button") + nome);
        campo.pulsante->setFlat(true);
        campo.pulsante->setFocusPolicy(Qt::NoFocus);
        campo.pulsante->setStyleSheet(QStringLiteral("text-align: right; padding: 1px 4px;"));
        campo.controllo = creaControllo(campo);
        if (!editabile_) {
            // a view page's own menu (copy and paste of the record) wherever it is opened
            campo.controllo->setContextMenuPolicy(Qt::NoContextMenu);
            campo.pulsante->setContextMenuPolicy(Qt::NoContextMenu);
        }
        if (editabile_ && !campo.descrizione.scritto)
            impostaSolaLetturaControllo(campo.controllo, true);
        campo.controllo->setObjectName((editabile_ ? QStringLiteral("Edit") : QStringLiteral("DBEdit")) + nome);
        campo.riga = new QWidget(this);
        auto* riga = new QHBoxLayout(campo.riga);
        riga->setContentsMargins(0, 0, 0, 0);
        riga->addWidget(campo.controllo, 1);
        if (campo.descrizione.descrizione) {
            campo.controllo->setMinimumWidth(100);
            campo.testoDescrizione = new QLabel(campo.riga);
            campo.testoDescrizione->setObjectName(QStringLiteral("Label") + nome);
            campo.testoDescrizione->setMinimumWidth(96);
            campo.testoDescrizione->setStyleSheet(QStringLiteral("color: #003399;"));
            // a code is short, its description long: most of the room to the latter
            riga->setStretchFactor(campo.controllo, 2);
            riga->addWidget(campo.testoDescrizione, 3);
        }
        const int colonna = static_cast<int>(i) / perColonna;
        const int rigaLayout = static_cast<int>(i) % perColonna;
        const bool alto = campo.descrizione.tipo == CampoScheda::Tipo::Memo;
        griglia->addWidget(campo.pulsante, rigaLayout, colonna * 2, alto ? Qt::AlignTop : Qt::Alignment());
        griglia->addWidget(campo.riga, rigaLayout, colonna * 2 + 1);
        QWidget* controllo = campo.controllo;
        connect(campo.pulsante, &QPushButton::clicked, controllo, [controllo] { controllo->setFocus(); });
        indici_.insert(campo.descrizione.colonna, static_cast<int>(controlli_.size()));
        controlli_.push_back(std::move(campo));
    }
    for (int c = 0; c < colonneLayout; ++c)
        griglia->setColumnStretch(c * 2 + 1, 1);
    griglia->setRowStretch(perColonna + 1, 1);
    righe_ = perColonna;
    colonneLayout_ = colonneLayout;
}

void TSchedaCampi::aggiungiRiga(QWidget* widget)
{
    widget->setParent(this);
    static_cast<QGridLayout*>(layout())->addWidget(widget, righe_, 0, 1, colonneLayout_ * 2);
}

void TSchedaCampi::mostra(const QString& colonna, bool visibile)
{
    if (Campo* c = campo(colonna)) {
        c->pulsante->setVisible(visibile);
        c->riga->setVisible(visibile);
    }
}

void TSchedaCampi::impostaSolaLetturaControllo(QWidget* controllo, bool solaLettura)
{
    if (auto* e = qobject_cast<QLineEdit*>(controllo)) {
        e->setReadOnly(solaLettura);
        e->setStyleSheet(solaLettura ? QStringLiteral("background-color: palette(window);") : QString());
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(controllo)) {
        m->setReadOnly(solaLettura);
    } else {
        controllo->setEnabled(!solaLettura);
    }
}

void TSchedaCampi::impostaSolaLettura(const QString& colonna, bool solaLettura)
{
    if (Campo* c = campo(colonna))
        impostaSolaLetturaControllo(c->controllo, solaLettura || !c->descrizione.scritto);
}

QWidget* TSchedaCampi::creaControllo(Campo& campo)
{
    const QString colonna = campo.descrizione.colonna;
    switch (campo.descrizione.tipo) {
    case CampoScheda::Tipo::Memo: {
        auto* memo = new QPlainTextEdit(this);
        memo->setReadOnly(!editabile_);
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(52);
        memo->installEventFilter(this);
        connect(memo, &QPlainTextEdit::textChanged, this, protetta(this, [this, colonna] { emit testoCambiato(colonna); }));
        return memo;
    }
    case CampoScheda::Tipo::Flag01:
    case CampoScheda::Tipo::FlagUno: {
        auto* check = new QCheckBox(this);
        check->setEnabled(editabile_);
        connect(check, &QCheckBox::toggled, this, protetta(this, [this, colonna] { emit testoCambiato(colonna); }));
        return check;
    }
    case CampoScheda::Tipo::Elenco:
        if (editabile_) {
            auto* combo = new QComboBox(this);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(12);
            connect(combo, &QComboBox::currentIndexChanged, this, protetta(this, [this, colonna] { emit testoCambiato(colonna); }));
            return combo;
        }
        [[fallthrough]];
    default: {
        QLineEdit* edit = nullptr;
        if (campo.descrizione.tipo == CampoScheda::Tipo::Data) {
            // the date field completes what was typed before the leave check
            // and refuses an impossible date itself
            edit = new TEditData(this);
            connect(edit, &QLineEdit::editingFinished, this, protetta(this, [this, colonna] {
                if (editabile_)
                    emit campoLasciato(colonna);
            }));
        } else {
            edit = new QLineEdit(this);
            edit->installEventFilter(this);
        }
        edit->setReadOnly(!editabile_);
        connect(edit, &QLineEdit::textChanged, this, protetta(this, [this, colonna] { emit testoCambiato(colonna); }));
        return edit;
    }
    }
}

bool TSchedaCampi::eventFilter(QObject* watched, QEvent* event)
{
    if (editabile_ && event->type() == QEvent::FocusOut) {
        for (const Campo& campo : controlli_) {
            if (campo.controllo == watched) {
                emit campoLasciato(campo.descrizione.colonna);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

const TSchedaCampi::Campo* TSchedaCampi::campo(const QString& colonna) const
{
    const auto it = indici_.constFind(colonna);
    return it == indici_.constEnd() ? nullptr : &controlli_[static_cast<size_t>(*it)];
}

TSchedaCampi::Campo* TSchedaCampi::campo(const QString& colonna)
{
    const auto it = indici_.constFind(colonna);
    return it == indici_.constEnd() ? nullptr : &controlli_[static_cast<size_t>(*it)];
}

QWidget* TSchedaCampi::controllo(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    return c ? c->controllo : nullptr;
}

QLineEdit* TSchedaCampi::edit(const QString& colonna) const { return qobject_cast<QLineEdit*>(controllo(colonna)); }
QComboBox* TSchedaCampi::combo(const QString& colonna) const { return qobject_cast<QComboBox*>(controllo(colonna)); }
QCheckBox* TSchedaCampi::check(const QString& colonna) const { return qobject_cast<QCheckBox*>(controllo(colonna)); }
QPlainTextEdit* TSchedaCampi::memo(const QString& colonna) const { return qobject_cast<QPlainTextEdit*>(controllo(colonna)); }

QPushButton* TSchedaCampi::pulsante(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    return c ? c->pulsante : nullptr;
}

QLabel* TSchedaCampi::descrizione(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    return c ? c->testoDescrizione : nullptr;
}

QString TSchedaCampi::etichetta(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    if (!c)
        return {};
    QString testo = c->pulsante->text();
    return testo.remove(QLatin1Char('&'));
}

void TSchedaCampi::impostaElenco(const QString& colonna, const Elenco& voci)
{
    Campo* c = campo(colonna);
    if (!c)
        return;
    c->voci = voci;
    if (auto* lista = qobject_cast<QComboBox*>(c->controllo)) {
        const QSignalBlocker blocco(lista);
        lista->clear();
        for (const auto& [testo, valore] : voci)
            lista->addItem(testo, valore);
        lista->setCurrentIndex(-1);
    }
}

void TSchedaCampi::impostaLimiti(const std::vector<db::ColumnInfo>& colonne)
{
    for (const db::ColumnInfo& info : colonne) {
        Campo* c = campo(info.name);
        if (c && c->descrizione.tipo == CampoScheda::Tipo::Testo && info.kind == db::ColumnKind::Text && info.size > 0)
            if (auto* e = qobject_cast<QLineEdit*>(c->controllo))
                e->setMaxLength(info.size);
    }
}

void TSchedaCampi::aggiungiAccanto(const QString& colonna, QWidget* widget)
{
    Campo* c = campo(colonna);
    if (!c)
        return;
    widget->setParent(c->riga);
    static_cast<QHBoxLayout*>(c->riga->layout())->addWidget(widget);
}

QString TSchedaCampi::testo(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    if (!c)
        return {};
    if (auto* e = qobject_cast<QLineEdit*>(c->controllo))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(c->controllo))
        return m->toPlainText();
    if (auto* b = qobject_cast<QCheckBox*>(c->controllo))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* l = qobject_cast<QComboBox*>(c->controllo))
        return l->currentIndex() < 0 ? QString() : l->currentData().toString();
    return {};
}

QString TSchedaCampi::testoValore(const QVariant& valore, CampoScheda::Tipo tipo)
{
    if (!valore.isValid() || valore.isNull())
        return {};
    switch (valore.typeId()) {
    case QMetaType::QDate:
        return valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return valore.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        QString testo = QString::number(valore.toDouble(), 'g', 15);
        return testo.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    default:
        break;
    }
    if (tipo == CampoScheda::Tipo::Decimale) {
        QString testo = valore.toString();
        return testo.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return valore.toString();
}

void TSchedaCampi::imposta(const QString& colonna, const QVariant& valore)
{
    Campo* c = campo(colonna);
    if (!c)
        return;
    const QString testo = testoValore(valore, c->descrizione.tipo);
    if (auto* b = qobject_cast<QCheckBox*>(c->controllo)) {
        b->setChecked(testo == QLatin1String("1"));
    } else if (auto* l = qobject_cast<QComboBox*>(c->controllo)) {
        int trovato = -1;
        for (int i = 0; i < l->count(); ++i)
            if (!testo.isEmpty() && l->itemData(i).toString() == testo)
                trovato = i;
        l->setCurrentIndex(trovato);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c->controllo)) {
        m->setPlainText(testo);
    } else if (auto* e = qobject_cast<QLineEdit*>(c->controllo)) {
        if (c->descrizione.tipo == CampoScheda::Tipo::Elenco) {
            // a view page shows the item's text
            QString mostrato;
            for (const auto& [voce, valoreVoce] : c->voci)
                if (!testo.isEmpty() && valoreVoce.toString() == testo)
                    mostrato = voce;
            e->setText(mostrato);
        } else {
            e->setText(testo);
        }
        e->setCursorPosition(0);
    }
}

void TSchedaCampi::svuota()
{
    for (const Campo& c : controlli_)
        imposta(c.descrizione.colonna, QVariant());
    for (const Campo& c : controlli_)
        if (c.testoDescrizione)
            c.testoDescrizione->clear();
}

void TSchedaCampi::riempi(const Lettore& valore)
{
    for (const Campo& c : controlli_)
        imposta(c.descrizione.colonna, valore(c.descrizione.colonna));
    for (const Collegato& c : collegati_) {
        const QString testo = testoValore(valore(c.colonna), CampoScheda::Tipo::Testo);
        if (auto* e = qobject_cast<QLineEdit*>(c.controllo))
            e->setText(testo);
        else if (auto* b = qobject_cast<QCheckBox*>(c.controllo))
            b->setChecked(testo == c.valoreSi);
    }
}

void TSchedaCampi::collegaControllo(QWidget* controllo, const QString& colonna)
{
    for (Collegato& c : collegati_)
        if (c.controllo == controllo) {
            c.colonna = colonna;
            return;
        }
    collegati_.push_back({controllo, colonna});
}

void TSchedaCampi::impostaValoriCheck(QWidget* controllo, bool spuntato, const QString& valore)
{
    for (Collegato& c : collegati_)
        if (c.controllo == controllo) {
            (spuntato ? c.valoreSi : c.valoreNo) = valore;
            return;
        }
    collegati_.push_back({controllo, QString()});
    (spuntato ? collegati_.back().valoreSi : collegati_.back().valoreNo) = valore;
}

std::optional<QDate> TSchedaCampi::leggiData(const QString& testo)
{
    return ::leggiData(testo);
}

std::optional<double> TSchedaCampi::leggiDecimale(const QString& testo)
{
    return ::leggiDecimale(testo);
}

std::optional<QString> TSchedaCampi::erroreTipo(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    if (!c)
        return std::nullopt;
    const QString t = testo(colonna).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool valido = true;
    bool data = false;
    switch (c->descrizione.tipo) {
    case CampoScheda::Tipo::Intero:
        t.toLongLong(&valido);
        break;
    case CampoScheda::Tipo::Decimale:
        valido = leggiDecimale(t).has_value();
        break;
    case CampoScheda::Tipo::Data:
        data = true;
        valido = leggiData(t).has_value();
        break;
    default:
        break;
    }
    if (valido)
        return std::nullopt;
    if (!c->descrizione.messaggio.isEmpty())
        return c->descrizione.messaggio;
    const QString nome = QLatin1Char('"') + etichetta(colonna) + QLatin1Char('"');
    return data ? QStringLiteral("Specificare una data valida per ") + nome
                : QStringLiteral("Specificare un valore numerico valido per ") + nome;
}

bool TSchedaCampi::controllaTipi(MessageService& messages, const QStringList& primi) const
{
    QStringList ordine = primi;
    for (const Campo& c : controlli_)
        if (!ordine.contains(c.descrizione.colonna) && c.descrizione.scritto)
            ordine << c.descrizione.colonna;
    for (const QString& colonna : ordine) {
        if (const std::optional<QString> errore = erroreTipo(colonna)) {
            messages.warning(*errore);
            if (QWidget* w = controllo(colonna); w && w->isVisible())
                w->setFocus();
            return false;
        }
    }
    return true;
}

db::ParamValue TSchedaCampi::valore(const QString& colonna) const
{
    const Campo* c = campo(colonna);
    if (!c)
        return db::nullValue();
    const QString t = testo(colonna);
    switch (c->descrizione.tipo) {
    case CampoScheda::Tipo::Testo:
    case CampoScheda::Tipo::Memo:
        return db::textOrNull(sqltext::acuteForApostrophes(t));
    case CampoScheda::Tipo::Intero:
        return t.trimmed().isEmpty() ? db::nullValue() : db::ParamValue{t.trimmed().toLongLong()};
    case CampoScheda::Tipo::Decimale: {
        const std::optional<double> numero = leggiDecimale(t);
        return numero ? db::ParamValue{*numero} : db::nullValue();
    }
    case CampoScheda::Tipo::Data: {
        const std::optional<QDate> data = leggiData(t);
        return data ? db::ParamValue{*data} : db::nullValue();
    }
    case CampoScheda::Tipo::Flag01:
        return db::ParamValue{t};
    case CampoScheda::Tipo::FlagUno:
        return t == QLatin1String("1") ? db::ParamValue{t} : db::nullValue();
    case CampoScheda::Tipo::Elenco: {
        const auto* lista = qobject_cast<QComboBox*>(c->controllo);
        if (!lista || lista->currentIndex() < 0)
            return db::nullValue();
        const QVariant dato = lista->currentData();
        return dato.isNull() || dato.toString().isEmpty() ? db::nullValue() : db::fromVariant(dato);
    }
    }
    return db::nullValue();
}

GestoreAnagrafica::Assegnazioni TSchedaCampi::assegnazioni() const
{
    GestoreAnagrafica::Assegnazioni lista;
    for (const Campo& c : controlli_)
        if (c.descrizione.scritto)
            lista.emplace_back(c.descrizione.colonna, valore(c.descrizione.colonna));
    return lista;
}

namespace campi {

CampoScheda campo(const char* colonna, const char* etichetta, CampoScheda::Tipo tipo)
{
    return CampoScheda{QString::fromLatin1(colonna), QString::fromUtf8(etichetta), tipo};
}

CampoScheda conDescrizione(CampoScheda c)
{
    c.descrizione = true;
    return c;
}

CampoScheda soloLettura(CampoScheda c)
{
    c.scritto = false;
    return c;
}

CampoScheda conMessaggio(CampoScheda c, const char* messaggio)
{
    c.messaggio = QString::fromUtf8(messaggio);
    return c;
}

std::vector<CampoScheda> destinatario(int numero)
{
    const QString n = QString::number(numero);
    const std::pair<const char*, const char*> parti[] = {{"DRAGSOC", "Destinatario"}, {"DINDIRIZZO", "Indirizzo"},
                                                         {"DCAP", "CAP"},             {"DCITTA", "Città"},
                                                         {"DPROVINCIA", "Prov."},     {"DNAZIONE", "Nazione"},
                                                         {"DCODICEPAESE", "Cod. Paese"}, {"DTIPOPAESE", "Tipo Paese"}};
    std::vector<CampoScheda> campi;
    for (const auto& [colonna, etichetta] : parti)
        campi.push_back({QString::fromLatin1(colonna) + n, QString::fromUtf8(etichetta) + QLatin1Char(' ') + n,
                         CampoScheda::Tipo::Testo});
    return campi;
}

std::vector<CampoScheda> concatena(std::initializer_list<std::vector<CampoScheda>> parti)
{
    std::vector<CampoScheda> campi;
    for (const std::vector<CampoScheda>& parte : parti)
        campi.insert(campi.end(), parte.begin(), parte.end());
    return campi;
}

} // namespace campi
