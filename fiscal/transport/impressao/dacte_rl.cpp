/*
 * Resolves which CT-e or events to print, lays each one out and hands the pages to
 * TDFeReportFortes for preview, printer, file or stream. A CT-e passed by the caller is taken
 * alone, otherwise the loaded ones are used; both DACTE paths then end in a layout object built
 * from a fresh copy of the options. While a PDF file is written, m_atual points to its CT-e, so
 * that GetSeparadorPathPDF can build the folder from that document and not from the first loaded
 * one.
 */
#include "fiscal/transport/impressao/dacte_rl.h"

#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/excecao.h"
#include "fiscal/transport/impressao/dacte_a5.h"
#include "fiscal/transport/impressao/dacte_evento.h"
#include "report/pintor.h"

namespace quorel::cte {

using namespace impressao;

namespace {

// Sets the CT-e being written for as long as the scope lasts.
struct Atual {
    // A reference to the caller's pointer, so the destructor clears the printer's own member and
    // not a copy.
    const TCTe*& alvo;
    Atual(const TCTe*& a, const TCTe* c)
        : alvo(a)
    {
        alvo = c;
    }
    // Resets to null, not to the earlier value, so two scopes on the same pointer must not be
    // nested. It also runs when an exception leaves the loop, so no stale CT-e stays behind.
    ~Atual() { alvo = nullptr; }
};

} // namespace

TOpcoesDACTe TVORaCTeDACTeRL::opcoes() const
{
    TOpcoesDACTe o;
    o.ImprimirHoraSaida = ImprimirHoraSaida;
    o.Cancelada = Cancelada;
    o.ExibeResumoCanhoto = ExibeResumoCanhoto;
    o.EPECEnviado = EPECEnviado;
    o.PosCanhoto = PosCanhoto;
    // An unset callback falls back to the component's static generator, so the layouts can call
    // this one without testing it.
    o.ChaveContingencia = GerarChaveContingencia ? GerarChaveContingencia : std::function<QString(const TCTe&)>(&TVORaCTe::GerarChaveContingencia);
    return o;
}

// The pointers lead into the lists of their owner and stay valid only while those lists do. A set
// CTesCarregados replaces the component's list altogether, even when it returns nothing.
QList<const TCTe*> TVORaCTeDACTeRL::carregados() const
{
    if (CTesCarregados)
        return CTesCarregados();
    QList<const TCTe*> r;
    if (TVORaCTe* comp = VORaCTE())
        for (int i = 0; i < comp->Conhecimentos().Count(); ++i)
            r << &comp->Conhecimentos()[i].CTe();
    return r;
}

QList<const TCTe*> TVORaCTeDACTeRL::paraImprimir(const TCTe* ACTe) const
{
    if (ACTe)
        return {ACTe};
    return carregados();
}

relatorio::Documento TVORaCTeDACTeRL::GerarDACTe(const TCTe& ACTe)
{
    // Only the half sheet has a layout of its own; two copies on A4 print the A4 one.
    if (TamanhoPapel == TpcnTamanhoPapel::tpA5) {
        const TOpcoesDACTe o = opcoes();
        return TfrmDACTeRLRetratoA5(*this, o, ACTe).Gerar();
    }
    return gerarRetrato(ACTe);
}

// Ignores TamanhoPapel, which is why the stream output calls it directly. The layout keeps
// references to the options and the CT-e, so the options need a named local that outlives Gerar.
relatorio::Documento TVORaCTeDACTeRL::gerarRetrato(const TCTe& ACTe)
{
    const TOpcoesDACTe o = opcoes();
    TfrmDACTeRLRetrato f(*this, o, ACTe);
    return f.Gerar();
}

relatorio::Documento TVORaCTeDACTeRL::GerarEvento(const TInfEventoCollectionItem& AEvento, const TCTe* ACTe)
{
    TfrmCTeDAEventoRLRetrato f(*this, AEvento, ACTe);
    return f.Gerar();
}

void TVORaCTeDACTeRL::ImprimirDACTe(const TCTe* ACTe)
{
    const QList<const TCTe*> lista = paraImprimir(ACTe);
    // Besides skipping an empty job, this guards lista.first() below, whose key names the whole
    // job even when it holds several CT-e.
    if (lista.isEmpty())
        return;
    QList<relatorio::Documento> documentos;
    for (const TCTe* c : lista)
        documentos << GerarDACTe(*c);
    relatorio::Documento job = relatorio::juntarDocumentos(documentos);
    job.titulo = QStringLiteral("DACT-e ") + SoDigitos(lista.first()->infCTe.Id);
    TDFeReportFortes::MostrarOuImprimir(job, *this);
}

QString TVORaCTeDACTeRL::GetSeparadorPathPDF(const QString& aInitialPath)
{
    const TCTe* c = m_atual;
    // Outside a PDF run no CT-e is current, so the first loaded one stands in.
    if (!c) {
        const QList<const TCTe*> l = carregados();
        c = l.isEmpty() ? nullptr : l.first();
    }
    TVORaCTe* comp = VORaCTE();
    if (!c || !comp)
        return aInitialPath;
    TArquivosConfCTe& arq = comp->Configuracoes().Arquivos();
    const QDateTime data = arq.EmissaoPathCTe ? c->ide.dhEmi : QDateTime::currentDateTime();
    // Stays empty when literals are off or the model is none of 57, 67 and 0; model 0, an unfilled
    // one, takes the component's own model name.
    QString literal;
    if (arq.AdicionarLiteral) {
        if (c->ide.modelo == 57)
            literal = QStringLiteral("CTe");
        else if (c->ide.modelo == 67)
            literal = QStringLiteral("CTeOS");
        else if (c->ide.modelo == 0)
            literal = comp->GetNomeModeloDFe();
    }
    QString r = arq.GetPath(aInitialPath, literal, c->Emit.CNPJ, c->Emit.IE, data);
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

void TVORaCTeDACTeRL::ImprimirDACTePDF(const TCTe* ACTe)
{
    // Cleared first, so a run without any CT-e does not leave the previous file name. After
    // several CT-e it holds the last file written.
    setArquivoPDF(QString());
    for (const TCTe* c : paraImprimir(ACTe)) {
        Atual atual(m_atual, c);
        const QString arquivo = NomeArquivoPDF(SoDigitos(c->infCTe.Id) + QStringLiteral("-cte.pdf"));
        setArquivoPDF(TDFeReportFortes::GravarPDF(GerarDACTe(*c), *this, arquivo, TfrmDACTeRLRetrato::InformacaoPDF(*c)));
        // Only a run over the loaded CT-e records the files. The component's entry is found by
        // address, not by key, and only when the list came from the component itself.
        if (!ACTe) {
            if (TVORaCTe* comp = VORaCTE(); comp && !CTesCarregados)
                for (int i = 0; i < comp->Conhecimentos().Count(); ++i)
                    if (&comp->Conhecimentos()[i].CTe() == c)
                        comp->Conhecimentos()[i].NomeArqPDF = ArquivoPDF();
            if (OnPDFGravado)
                OnPDFGravado(*c, ArquivoPDF());
        }
    }
}

void TVORaCTeDACTeRL::ImprimirDACTePDF(QIODevice& AStream, const TCTe* ACTe)
{
    for (const TCTe* c : paraImprimir(ACTe)) {
        TDFeReportFortes::EsvaziarStream(AStream);
        // The stream (an e-mail's attachment, a web answer) always carries the A4 portrait.
        TDFeReportFortes::SalvarPDF(gerarRetrato(*c), AStream, TfrmDACTeRLRetrato::InformacaoPDF(*c));
    }
}

// Pairs each event of the batch with its CT-e, or with null. With CT-e loaded, the match is by the
// key's digits and the first hit wins; the given CT-e is used instead when none is loaded, or when
// dadoSempre is set and one was given.
QList<std::pair<const TInfEventoCollectionItem*, const TCTe*>> TVORaCTeDACTeRL::eventos(const TCTe* ACTe, bool dadoSempre) const
{
    QList<std::pair<const TInfEventoCollectionItem*, const TCTe*>> r;
    const TEventoCTe* lote = LoteEventos ? LoteEventos() : nullptr;
    if (!lote)
        return r;
    const QList<const TCTe*> lista = carregados();
    const bool usarDado = lista.isEmpty() || (dadoSempre && ACTe);
    for (qsizetype i = 0; i < lote->Evento.Count(); ++i) {
        const TInfEventoCollectionItem& e = lote->Evento[i];
        const TCTe* c = usarDado ? ACTe : nullptr;
        if (!usarDado) {
            const QString chave = SoDigitos(e.InfEvento.chCTe);
            for (const TCTe* k : lista)
                if (SoDigitos(k->infCTe.Id) == chave) {
                    c = k;
                    break;
                }
        }
        r << std::make_pair(&e, c);
    }
    return r;
}

void TVORaCTeDACTeRL::ImprimirEVENTO(const TCTe* ACTe)
{
    for (const auto& [evento, c] : eventos(ACTe, false)) {
        relatorio::Documento doc = GerarEvento(*evento, c);
        TDFeReportFortes::MostrarOuImprimir(doc, *this);
    }
}

void TVORaCTeDACTeRL::ImprimirEVENTOPDF(const TCTe* ACTe)
{
    setArquivoPDF(QString());
    QStringList arquivos;
    // Unlike ImprimirEVENTO, a CT-e given here takes precedence over the loaded ones for every
    // event.
    for (const auto& [evento, c] : eventos(ACTe, true)) {
        Atual atual(m_atual, c);
        const QString arquivo = NomeArquivoPDF(SoDigitos(evento->InfEvento.Id) + QStringLiteral("-procEventoCTe.pdf"));
        // Stays at its defaults for an event without a CT-e.
        relatorio::InformacaoPdf info;
        if (c)
            info = TfrmDACTeRLRetrato::InformacaoPDF(*c);
        arquivos << TDFeReportFortes::GravarPDF(GerarEvento(*evento, c), *this, arquivo, info);
        // Updated after each file, so the property lists the files already written, one a line,
        // even if a later event fails.
        setArquivoPDF(arquivos.join(QuebraDeLinha()));
    }
}

} // namespace quorel::cte
