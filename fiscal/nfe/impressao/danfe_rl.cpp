/*
 * Turns notes and events into A4 documents and sends them to the preview or printer, to PDF files
 * or to a caller's stream. Each public print method first settles what to print, through
 * NotasParaImprimir for notes or eventosComNotas for events, then has GerarDANFE or GerarEvento
 * build the pages, and hands them to TDFeReportFortes for output. The file variants share
 * ArquivoPDF as their result: it is cleared at the start and holds the names written so far even
 * when a later item fails. The EAN option depends on the layout in force, so the order in which
 * the two setters are called matters.
 */
#include "fiscal/nfe/impressao/danfe_rl.h"

#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfe_evento_rl.h"
#include "fiscal/nfe/impressao/danfe_retrato.h"

namespace quorel {

using namespace impressao;

namespace {

} // namespace

// Times New Roman is both the default choice and the fallback: its case breaks out of the switch
// to the final return, which also serves a value outside the enumeration.
QString FamiliaFonte(TNomeFonte nome)
{
    switch (nome) {
    case TNomeFonte::nfCourierNew: return QStringLiteral("Courier New");
    case TNomeFonte::nfArial: return QStringLiteral("Arial");
    case TNomeFonte::nfTimesNewRoman: break;
    }
    return QStringLiteral("Times New Roman");
}

TVORaNFeDANFeRL::TVORaNFeDANFeRL() = default;

void TVORaNFeDANFeRL::SetTipoDANFE(TpcnTipoImpressao AValue)
{
    // The base class stores the type first. Choosing portrait then drops an EAN setting made
    // earlier, and going back to another type does not restore it.
    TVORaNFeDANFEClass::SetTipoDANFE(AValue);
    if (AValue == TpcnTipoImpressao::tiRetrato)
        m_exibeEAN = false;
}

void TVORaNFeDANFeRL::SetExibeEAN(bool valor)
{
    // Reads the layout in force at the time of the call: true passed while portrait is selected is
    // discarded, not remembered, so the type has to be set before this option.
    m_exibeEAN = TipoDANFE() == TpcnTipoImpressao::tiRetrato ? false : valor;
}

// The DANFE print methods call this before they fetch notes or clear ArquivoPDF; the event methods
// do not depend on the layout type and skip it. The operation name is passed on to
// NaoImplementado.
void TVORaNFeDANFeRL::verificarTipo(const QString& operacao) const
{
    // Only the portrait layout exists; the landscape and simplified ones are not built.
    if (TipoDANFE() == TpcnTipoImpressao::tiPaisagem || TipoDANFE() == TpcnTipoImpressao::tiSimplificado)
        NaoImplementado(operacao);
}

relatorio::InformacaoPdf TVORaNFeDANFeRL::InformacaoPDF(const TNFe& ANFe, const QString& prefixoTitulo)
{
    relatorio::InformacaoPdf info;
    // The mask pads the number to nine digits in groups of three, so note 1234 becomes 000.001.234
    // in both the title and the subject.
    const QString numero = FormatarNumero(QStringLiteral("000,000,000"), ANFe.Ide.nNF);
    info.titulo = prefixoTitulo + numero;
    info.assunto = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") + DataBR(ANFe.Ide.dEmi)
        + QStringLiteral("; Destinatário: ") + ANFe.Dest.xNome + QStringLiteral("; CNPJ: ") + ANFe.Dest.CNPJCPF
        + QStringLiteral("; Valor total: ") + Dinheiro(ANFe.Total.ICMSTot.vNF.toDouble());
    info.autor = QStringLiteral("Quorel");
    info.criador = QStringLiteral("Quorel");
    return info;
}

relatorio::Documento TVORaNFeDANFeRL::GerarDANFE(const TNFe& ANFe)
{
    // The form keeps references to this object and to the note, so both must outlive it. That
    // holds here because it is a local and the finished document is returned by value.
    TfrlDANFeRLRetrato form(*this, ANFe);
    return form.Gerar();
}

relatorio::Documento TVORaNFeDANFeRL::GerarEvento(const TInfEventoCollectionItem& AEvento, const TNFe* ANFe)
{
    TfrlDANFeEventoRLRetrato form(*this, AEvento, ANFe);
    return form.Gerar();
}

void TVORaNFeDANFeRL::ImprimirDANFE(const TNFe* ANFe)
{
    verificarTipo(QStringLiteral("ImprimirDANFE"));
    const QList<const TNFe*> notas = NotasParaImprimir(ANFe);
    // Besides avoiding an empty job, this return protects the notas.first() call below, which
    // needs at least one note.
    if (notas.isEmpty())
        return;
    QList<relatorio::Documento> documentos;
    for (const TNFe* n : notas)
        documentos << GerarDANFE(*n);
    relatorio::Documento job = relatorio::juntarDocumentos(documentos);
    // The joined job has a single title, so it takes the digits of the first note's key whatever
    // the number of notes.
    job.titulo = SoDigitos(notas.first()->infNFe.ID);
    TDFeReportFortes::MostrarOuImprimir(job, *this);
}

void TVORaNFeDANFeRL::ImprimirDANFEPDF(const TNFe* ANFe)
{
    verificarTipo(QStringLiteral("ImprimirDANFEPDF"));
    // Cleared before any work, so names from an earlier call cannot be mistaken for results of
    // this one.
    setArquivoPDF(QString());
    QStringList arquivos;
    try {
        for (const TNFe* n : NotasParaImprimir(ANFe)) {
            // PathPDF is put straight in front of the name, with no separator added here. Without
            // a NomeDocumento the name is the digits of the note's key plus "-nfe.pdf".
            const QString nome = PathPDF()
                + (NomeDocumento().isEmpty() ? SoDigitos(n->infNFe.ID) + QStringLiteral("-nfe.pdf") : NomeDocumento());
            const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(*this, nome);
            TDFeReportFortes::SalvarPDF(GerarDANFE(*n), arquivo, InformacaoPDF(*n, QStringLiteral("DANFE - Nota fiscal nº ")));
            // Added after SalvarPDF returns, so a file whose writing failed is not listed.
            arquivos << arquivo;
        }
    } catch (...) {
        // Publishes the files finished before the failure, then lets the caller see the original
        // exception. If the third of three notes fails, ArquivoPDF holds the first two names.
        setArquivoPDF(arquivos.join(QuebraDeLinha()));
        throw;
    }
    setArquivoPDF(arquivos.join(QuebraDeLinha()));
}

void TVORaNFeDANFeRL::ImprimirDANFEPDF(QIODevice* AStream, const TNFe* ANFe)
{
    if (!AStream)
        throw EVORaNFeException(QStringLiteral("AStream precisa estar definido"));
    verificarTipo(QStringLiteral("ImprimirDANFEPDF"));
    for (const TNFe* n : NotasParaImprimir(ANFe)) {
        TDFeReportFortes::EsvaziarStream(*AStream);
        TDFeReportFortes::SalvarPDF(GerarDANFE(*n), *AStream, InformacaoPDF(*n, QStringLiteral("DANFE - Nota fiscal nº ")));
    }
}

// Pairs each event with the note to print beside it. A given note goes to every event without
// comparing keys; otherwise the loaded notes are searched by key. The pairs hold pointers, not
// copies, so the lists they point into must stay unchanged while the result is in use.
QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> TVORaNFeDANFeRL::eventosComNotas(const TNFe* ANFe) const
{
    TVORaNFe* nfe = NFeLigado();
    if (!nfe)
        throw EVORaNFeException(QStringLiteral("Componente VORaNFe não atribuído"));
    QList<std::pair<const TInfEventoCollectionItem*, const TNFe*>> r;
    const TEventoNFe& eventos = nfe->EventoNFe();
    const bool parear = !ANFe && nfe->NotasFiscais().Count() > 0;
    for (const TInfEventoCollectionItem& e : eventos.Evento) {
        const TNFe* nota = ANFe;
        if (parear) {
            // Stays null when no loaded note has the event's key; the event is then printed
            // without note data. Keys are compared by their digits, so a text prefix in the note's
            // ID does not prevent a match.
            nota = nullptr;
            const QString chave = SoDigitos(e.InfEvento.chNFe);
            for (int i = 0; i < nfe->NotasFiscais().Count(); ++i)
                if (SoDigitos(nfe->NotasFiscais().Items(i).NFe().infNFe.ID) == chave) {
                    nota = &nfe->NotasFiscais().Items(i).NFe();
                    break;
                }
        }
        r << std::make_pair(&e, nota);
    }
    return r;
}

void TVORaNFeDANFeRL::ImprimirEVENTO(const TNFe* ANFe)
{
    for (const auto& [evento, nota] : eventosComNotas(ANFe)) {
        // Each event goes out as a job of its own, unlike the notes in ImprimirDANFE, which are
        // joined. Without a note the document keeps the title GerarEvento gave it.
        relatorio::Documento doc = GerarEvento(*evento, nota);
        if (nota)
            doc.titulo = SoDigitos(nota->infNFe.ID);
        TDFeReportFortes::MostrarOuImprimir(doc, *this);
    }
}

void TVORaNFeDANFeRL::ImprimirEVENTOPDF(const TNFe* ANFe)
{
    setArquivoPDF(QString());
    QStringList arquivos;
    try {
        for (const auto& [evento, nota] : eventosComNotas(ANFe)) {
            const QString nome = PathPDF()
                + (NomeDocumento().isEmpty() ? SoDigitos(evento->InfEvento.id) + QStringLiteral("-procEventoNFe.pdf")
                                             : NomeDocumento());
            const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(*this, nome);
            // Left at its defaults when the event has no note, since InformacaoPDF takes all its
            // values from one.
            relatorio::InformacaoPdf info;
            if (nota)
                info = InformacaoPDF(*nota, QStringLiteral("Evento - Nota fiscal nº "));
            TDFeReportFortes::SalvarPDF(GerarEvento(*evento, nota), arquivo, info);
            arquivos << arquivo;
        }
    } catch (...) {
        setArquivoPDF(arquivos.join(QuebraDeLinha()));
        throw;
    }
    setArquivoPDF(arquivos.join(QuebraDeLinha()));
}

void TVORaNFeDANFeRL::ImprimirEVENTOPDF(QIODevice* AStream, const TNFe* ANFe)
{
    if (!AStream)
        throw EVORaNFeException(QStringLiteral("AStream precisa estar definido"));
    auto pares = eventosComNotas(ANFe);
    if (ANFe && !pares.isEmpty()) {
        // The event of the given note, or the first event without the note's data.
        const QString chave = SoDigitos(ANFe->infNFe.ID);
        // eventosComNotas attached the given note to every event, so the right one has to be
        // picked by key here. The cast gives the pair the same type as the list's elements, which
        // the later assignment needs.
        auto escolhido = std::make_pair(pares.first().first, static_cast<const TNFe*>(nullptr));
        for (const auto& p : pares)
            if (SoDigitos(p.first->InfEvento.chNFe) == chave) {
                escolhido = std::make_pair(p.first, ANFe);
                break;
            }
        pares = {escolhido};
    }
    for (const auto& [evento, nota] : pares) {
        TDFeReportFortes::EsvaziarStream(*AStream);
        relatorio::InformacaoPdf info;
        if (nota)
            info = InformacaoPDF(*nota, QStringLiteral("Evento - Nota fiscal nº "));
        TDFeReportFortes::SalvarPDF(GerarEvento(*evento, nota), *AStream, info);
    }
}

} // namespace quorel
