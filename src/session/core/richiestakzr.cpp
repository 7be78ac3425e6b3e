#include "session/core/richiestakzr.h"

namespace {

QString element(const QString& tag, const QString& value)
{
    return u'<' + tag + u'>' + value + QStringLiteral("</") + tag + u'>';
}

// The text between the first <tag> from `from` on and its closing tag.
QString between(const QString& text, const QString& tag, qsizetype from = 0, qsizetype* end = nullptr)
{
    const QString opening = u'<' + tag + u'>';
    const QString closing = QStringLiteral("</") + tag + u'>';
    const qsizetype start = text.indexOf(opening, from);
    if (start < 0)
        return {};
    const qsizetype stop = text.indexOf(closing, start + opening.size());
    if (stop < 0)
        return {};
    if (end)
        *end = stop + closing.size();
    return text.mid(start + opening.size(), stop - start - opening.size());
}

QStringList all(const QString& text, const QString& tag)
{
    QStringList values;
    qsizetype position = 0;
    for (;;) {
        qsizetype end = -1;
        const QString opening = u'<' + tag + u'>';
        if (text.indexOf(opening, position) < 0)
            break;
        values << between(text, tag, position, &end);
        if (end < 0)
            break;
        position = end;
    }
    return values;
}

} // namespace

QString RichiestaKZR::testo() const
{
    QString text = QStringLiteral("<KZRForm>") + element(QStringLiteral("NomeTabella"), nomeTabella);
    if (ibDatabase)
        text += element(QStringLiteral("IBDatabase"), QStringLiteral("1"));
    text += element(QStringLiteral("CodiceProgettoForm"), QString::number(codiceProgettoForm)) +
        element(QStringLiteral("SituazioneForm"), QString::number(situazioneForm)) +
        element(QStringLiteral("CodiceProgetto"), QString::number(codiceProgetto)) +
        element(QStringLiteral("SituazioneKZRGrid"), QString::number(situazioneGriglia));
    QString fields;
    for (const auto& [name, caption] : campiRicerca)
        fields += element(QStringLiteral("CampoRic"), element(QStringLiteral("Nome"), name) + element(QStringLiteral("Etichetta"), caption));
    text += element(QStringLiteral("CampiRic"), fields);
    if (!focusIniziale.isEmpty())
        text += element(QStringLiteral("FocusIniziale"), focusIniziale);
    QString returned;
    for (const QString& name : campiRitorno)
        returned += element(QStringLiteral("CampoRitorno"), name);
    text += element(QStringLiteral("CampiRitorno"), returned);
    if (!filtroQuery.isEmpty())
        text += element(QStringLiteral("Filtro"), element(QStringLiteral("Query"), filtroQuery) +
                                                       element(QStringLiteral("CampoFiltro"), filtroCampo));
    if (!posizionaCampo.isEmpty())
        text += element(QStringLiteral("PosizionaCampo"),
                        element(QStringLiteral("Campo"), element(QStringLiteral("NomeCampo"), posizionaCampo) +
                                                            element(QStringLiteral("ValoreCampo"), posizionaValore)));
    for (const QString& value : valoriCampo)
        text += element(QStringLiteral("ValoreCampo"), value);
    return text + QStringLiteral("</KZRForm>");
}

RichiestaKZR RichiestaKZR::leggi(const QString& testo)
{
    RichiestaKZR request;
    request.nomeTabella = between(testo, QStringLiteral("NomeTabella")).trimmed();
    request.ibDatabase = between(testo, QStringLiteral("IBDatabase")) == QLatin1String("1");
    request.codiceProgettoForm = between(testo, QStringLiteral("CodiceProgettoForm")).toInt();
    request.situazioneForm = between(testo, QStringLiteral("SituazioneForm")).toInt();
    request.codiceProgetto = between(testo, QStringLiteral("CodiceProgetto")).toInt();
    request.situazioneGriglia = between(testo, QStringLiteral("SituazioneKZRGrid")).toInt();
    for (const QString& field : all(between(testo, QStringLiteral("CampiRic")), QStringLiteral("CampoRic")))
        request.campiRicerca.emplace_back(between(field, QStringLiteral("Nome")).trimmed(),
                                          between(field, QStringLiteral("Etichetta")));
    request.focusIniziale = between(testo, QStringLiteral("FocusIniziale")).trimmed();
    for (const QString& name : all(between(testo, QStringLiteral("CampiRitorno")), QStringLiteral("CampoRitorno")))
        request.campiRitorno << name.trimmed();
    const QString filter = between(testo, QStringLiteral("Filtro"));
    request.filtroQuery = between(filter, QStringLiteral("Query"));
    request.filtroCampo = between(filter, QStringLiteral("CampoFiltro")).trimmed();
    const QString position = between(testo, QStringLiteral("PosizionaCampo"));
    request.posizionaCampo = between(position, QStringLiteral("NomeCampo")).trimmed();
    request.posizionaValore = between(position, QStringLiteral("ValoreCampo"));
    QString rest = testo;
    rest.remove(position);
    for (const QString& value : all(rest, QStringLiteral("ValoreCampo")))
        request.valoriCampo << value;
    return request;
}

QString RichiestaKZR::colonnaDiPartenza() const
{
    if (!focusIniziale.isEmpty())
        return focusIniziale;
    for (const auto& [nome, etichetta] : campiRicerca)
        if (nome.contains(QLatin1String("DESCRIZIONE"), Qt::CaseInsensitive))
            return nome;
    return campiRicerca.empty() ? QString() : campiRicerca.front().first;
}

RichiestaKZR richiestaPerRicerca(const std::vector<RicercaTabella>& ricerche, int codiceProgetto, const QString& tabella,
                                 const QString& attuale)
{
    RichiestaKZR request;
    for (const RicercaTabella& ricerca : ricerche) {
        if (tabella != QLatin1String(ricerca.tabella))
            continue;
        request.nomeTabella = tabella;
        request.codiceProgettoForm = codiceProgetto;
        request.situazioneForm = ricerca.situazioneForm;
        request.codiceProgetto = codiceProgetto;
        request.situazioneGriglia = ricerca.situazioneGriglia;
        for (const auto& [name, caption] : ricerca.campi)
            request.campiRicerca.emplace_back(QString::fromLatin1(name), QString::fromUtf8(caption));
        request.focusIniziale = ricerca.focus ? QString::fromLatin1(ricerca.focus) : request.colonnaDiPartenza();
        request.campiRitorno = QString::fromLatin1(ricerca.ritorno).split(u';');
        if (!attuale.isEmpty() && request.campiRitorno.size() == 1) {
            request.posizionaCampo = request.campiRitorno.first();
            request.posizionaValore = attuale;
        }
    }
    return request;
}

RichiestaKZR RichiestaKZR::perTabella(const QString& tabella, int progetto, int situazione, int griglia,
                                      std::vector<std::pair<QString, QString>> campi, const QString& ritorno)
{
    RichiestaKZR richiesta;
    richiesta.nomeTabella = tabella;
    richiesta.codiceProgettoForm = progetto;
    richiesta.situazioneForm = situazione;
    richiesta.codiceProgetto = progetto;
    richiesta.situazioneGriglia = griglia;
    richiesta.campiRicerca = std::move(campi);
    richiesta.focusIniziale = richiesta.colonnaDiPartenza();
    richiesta.campiRitorno = {ritorno};
    return richiesta;
}
