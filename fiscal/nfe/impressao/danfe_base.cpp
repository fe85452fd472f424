/*
 * Base behaviour for the printers of the fiscal note: it keeps the two-way link with the
 * component, picks the notes to print and prepares texts for the layouts. The print operations
 * throw here unless a derived class overrides them, except the cancelled variant, which wraps
 * ImprimirDANFE. The text routines read the print options held by the object and return strings in
 * which a semicolon often marks a later line break. Link and unlink only through SetVORaNFe, so
 * that both sides agree.
 */
#include "fiscal/nfe/impressao/danfe_base.h"

#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QDateTime>

namespace quorel {

using namespace impressao;

// Clears the component's pointer to this printer, but only if it still names this one, so the
// component isn't left with a dangling pointer and another printer isn't detached.
RAVOrIViDANFeReport::~RAVOrIViDANFeReport()
{
    if (m_nfe && m_nfe->DANFE() == this)
        m_nfe->SetDANFE(nullptr);
    m_nfe = nullptr;
}

RAVOrIVi* RAVOrIViDANFeReport::VORaNFe() const
{
    return m_nfe;
}

// Links this printer to a component, or unlinks it with null. A component of another type throws
// before anything changes, so the old link survives.
void RAVOrIViDANFeReport::SetVORaNFe(RAVOrIVi* AValue)
{
    TVORaNFe* novo = nullptr;
    if (AValue) {
        novo = dynamic_cast<TVORaNFe*>(AValue);
        if (!novo)
            throw EVORaNFeException(QStringLiteral("VORaDANFE.NFE deve ser do tipo TVORaNFe"));
    }
    if (novo == m_nfe)
        return;
    TVORaNFe* antigo = m_nfe;
    // Must be set before either SetDANFE call: if one of them calls back here with the same
    // component, the equality test above ends the round trip.
    m_nfe = novo;
    // The previous component lets go of this printer (not of another one it may name).
    if (antigo && antigo->DANFE() == this)
        antigo->SetDANFE(nullptr);
    if (novo)
        novo->SetDANFE(this);
}

// Always throws; the message names the operation and the concrete class, which shows which printer
// lacks the override.
void RAVOrIViDANFeReport::NaoImplementado(const QString& operacao) const
{
    throw EVORaNFeException(operacao + QStringLiteral(" não implementado em: ") + NomeClasse());
}

void RAVOrIViDANFeReport::ImprimirDANFE(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFE"));
}

// Prints through the virtual ImprimirDANFE with the cancelled mark switched on for that call only.
// The mark is cleared on both paths, since a leftover would stamp the next note as cancelled.
void RAVOrIViDANFeReport::ImprimirDANFECancelado(const TNFe* ANFe)
{
    Cancelada = true;
    try {
        ImprimirDANFE(ANFe);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void RAVOrIViDANFeReport::ImprimirDANFEResumido(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}

void RAVOrIViDANFeReport::ImprimirDANFEPDF(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void RAVOrIViDANFeReport::ImprimirDANFEPDF(QIODevice*, const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void RAVOrIViDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void RAVOrIViDANFeReport::ImprimirDANFEResumidoPDF(QIODevice*, const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void RAVOrIViDANFeReport::ImprimirEVENTO(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void RAVOrIViDANFeReport::ImprimirEVENTOPDF(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void RAVOrIViDANFeReport::ImprimirEVENTOPDF(QIODevice*, const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void RAVOrIViDANFeReport::ImprimirINUTILIZACAO(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void RAVOrIViDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void RAVOrIViDANFeReport::ImprimirINUTILIZACAOPDF(QIODevice*, const TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

// A given note needs no component. Otherwise the first loaded note is used, and the caller
// supplies the message for an empty list.
const TNFe& RAVOrIViDANFeReport::NotaOuPrimeira(const TNFe* ANFe, const QString& semNotas) const
{
    if (ANFe)
        return *ANFe;
    if (!m_nfe)
        throw EVORaNFeException(QStringLiteral("Componente VORaNFe não atribuído"));
    if (m_nfe->NotasFiscais().Count() == 0)
        throw EVORaNFeException(semNotas);
    return m_nfe->NotasFiscais().Items(0).NFe();
}

// Returns pointers to notes it doesn't own; they hold only while the component's list stays
// unchanged. No note and no component gives an empty list rather than an exception.
QList<const TNFe*> RAVOrIViDANFeReport::NotasParaImprimir(const TNFe* ANFe) const
{
    QList<const TNFe*> r;
    if (ANFe) {
        r << ANFe;
    } else if (m_nfe) {
        for (int i = 0; i < m_nfe->NotasFiscais().Count(); ++i)
            r << &m_nfe->NotasFiscais().Items(i).NFe();
    }
    return r;
}

// Derives the PDF folder from the first loaded note, even when several are loaded; with none, the
// path comes back as received.
QString RAVOrIViDANFeReport::GetSeparadorPathPDF(const QString& aInitialPath)
{
    if (!m_nfe || m_nfe->NotasFiscais().Count() == 0)
        return aInitialPath;
    const TNFe& nfe = m_nfe->NotasFiscais().Items(0).NFe();
    TArquivosConfNFe& arquivos = m_nfe->Configuracoes().Arquivos();
    QString modelo;
    switch (nfe.Ide.modelo) {
    case 55: modelo = QStringLiteral("NFe"); break;
    case 65: modelo = QStringLiteral("NFCe"); break;
    default: modelo = m_nfe->GetNomeModeloDFe(); break;
    }
    // The date handed to the path builder is the note's issue date or the current time, by
    // configuration. With the current time, reprinting an old note can lead to a different folder.
    const QDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : QDateTime::currentDateTime();
    return arquivos.GetPath(aInitialPath, arquivos.AdicionarLiteral ? modelo : QString(), nfe.Emit.CNPJCPF,
                            nfe.Emit.IE, data, modelo);
}

// ---- text routines ---------------------------------------------------------------------------

QString RAVOrIViDANFeReport::SeparadorDetalhamentos() const
{
    return QuebraLinhaEmDetalhamentos ? QuebraDeLinha() : QStringLiteral(" - ");
}

// Prefers the barcode when the option is on. "SEM GTIN" is the standard filler for a product
// without one, so it falls back to the product code, as an empty barcode does.
QString RAVOrIViDANFeReport::ManterCodigo(const QString& scEAN, const QString& scProd) const
{
    const QString ean = scEAN.trimmed();
    if (ImprimeCodigoEan && !ean.isEmpty() && ean != u"SEM GTIN")
        return ean;
    return scProd.trimmed();
}

QString RAVOrIViDANFeReport::ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const
{
    return ImprimeNomeFantasia && !sXFant.isEmpty() ? sXFant : sXNome;
}

// The commercial unit goes on the first line and the taxable one below it; quantities and unit
// values follow the same order, so the three cells read across.
QString RAVOrIViDANFeReport::ManterUnidades(const QString& sUCom, const QString& sUTrib) const
{
    QString r = sUCom.trimmed();
    if (!sUTrib.trimmed().isEmpty())
        r += QuebraDeLinha() + sUTrib.trimmed();
    return r;
}

QString RAVOrIViDANFeReport::ManterQuantidades(double dQCom, double dQTrib)
{
    QString r = FormatarQuantidade(dQCom, true);
    if (dQTrib > 0)
        r += QuebraDeLinha() + FormatarQuantidade(dQTrib, true);
    return r;
}

QString RAVOrIViDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib)
{
    QString r = FormatarValorUnitario(dVCom);
    if (dVTrib > 0)
        r += QuebraDeLinha() + FormatarValorUnitario(dVTrib);
    return r;
}

// Adds a separator only when complementary text will follow and the text doesn't already end in a
// semicolon, which avoids a doubled break.
QString RAVOrIViDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const
{
    const QString& fisco = ANFe.InfAdic.infAdFisco;
    if (fisco.isEmpty())
        return QString();
    if (!ANFe.InfAdic.infCpl.isEmpty() && !fisco.endsWith(QLatin1Char(';')))
        return fisco + QStringLiteral("; ");
    return fisco;
}

// Length alone decides: exactly 14 characters is labelled CNPJ, any other non-empty text CPF. Pass
// bare digits, as punctuation changes the length.
QString RAVOrIViDANFeReport::TrataDocumento(const QString& sCNPJCPF) const
{
    if (sCNPJCPF.isEmpty())
        return QString();
    if (sCNPJCPF.size() == 14)
        return QStringLiteral(" CNPJ: ") + fiscal::FormatarCNPJouCPF(sCNPJCPF);
    return QStringLiteral(" CPF: ") + fiscal::FormatarCNPJouCPF(sCNPJCPF);
}

// Returns the item's extra text ready to append to the description, or nothing when the option
// places it elsewhere or the index is out of range. With dashes as separator, "a;b" becomes " - a
// - b".
QString RAVOrIViDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem)
{
    if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || inItem < 0 || inItem >= aNFE.Det.Count())
        return QString();
    QString r = aNFE.Det[inItem].infAdProd.trimmed();
    r.replace(QLatin1Char(';'), SeparadorDetalhamentos());
    if (!r.isEmpty())
        r.prepend(SeparadorDetalhamentos());
    return r;
}

QString RAVOrIViDANFeReport::ManterXPedNItemPed(const TNFe& aNFE, int inItem) const
{
    if (!ImprimeXPedNItemPed || inItem < 0 || inItem >= aNFE.Det.Count())
        return QString();
    const TProd& p = aNFE.Det[inItem].Prod;
    if (p.xPed.isEmpty() && p.nItemPed.isEmpty())
        return QString();
    // The leading semicolon is turned into the chosen separator too, so the order data detaches
    // itself from the text before it.
    QString r = QStringLiteral(";N.Pedido = ") + p.xPed + QStringLiteral("  N.Item = ") + p.nItemPed;
    r.replace(QLatin1Char(';'), SeparadorDetalhamentos());
    return r;
}

QString RAVOrIViDANFeReport::ManterXProd(const TNFe& aNFE, int inItem)
{
    if (inItem < 0 || inItem >= aNFE.Det.Count())
        return QString();
    return aNFE.Det[inItem].Prod.xProd + ManterinfAdProd(aNFE, inItem) + ManterXPedNItemPed(aNFE, inItem);
}

QString RAVOrIViDANFeReport::ManterInfCompl(const TNFe& ANFe) const
{
    return ANFe.InfAdic.infCpl;
}

namespace {

// Joins the entries as "field: text" with semicolons and ends with "; " so that another text can
// follow directly. An empty list gives an empty text, without a stray separator.
QString observacoes(const TLista<TobsContCollectionItem>& lista)
{
    if (lista.Count() == 0)
        return QString();
    QStringList partes;
    for (const TobsContCollectionItem& o : lista)
        partes << o.xCampo + QStringLiteral(": ") + o.xTexto;
    return partes.join(QLatin1Char(';')) + QStringLiteral("; ");
}

} // namespace

QString RAVOrIViDANFeReport::ManterInfContr(const TNFe& ANFe) const
{
    if (!ImprimeInfContr)
        return QString();
    return observacoes(ANFe.InfAdic.obsCont);
}

QString RAVOrIViDANFeReport::ManterObsFisco(const TNFe& ANFe) const
{
    return observacoes(ANFe.InfAdic.obsFisco);
}

// Uses the same joining as the observations, with the closing "; ", so the results can be chained.
QString RAVOrIViDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const
{
    if (ANFe.InfAdic.procRef.Count() == 0)
        return QString();
    QStringList partes;
    for (const TprocRefCollectionItem& p : ANFe.InfAdic.procRef)
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + p.nProc + QStringLiteral(" - ORIGEM: ")
                + indProcToDescrStr(p.indProc);
    return partes.join(QLatin1Char(';')) + QStringLiteral("; ");
}

QString RAVOrIViDANFeReport::ManterVprod(Currency dVProd, Currency dvDesc) const
{
    return Dinheiro((ImprimeTotalLiquido ? dVProd - dvDesc : dVProd).toDouble());
}

// Simples Nacional issuers print the CSOSN, others the CST. The codes 02, 15, 53 and 61 are
// printed as CST under either regime.
QString RAVOrIViDANFeReport::ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST) const
{
    const bool cstProprio = dCST == TpcnCSTIcms::cst02 || dCST == TpcnCSTIcms::cst15 || dCST == TpcnCSTIcms::cst53
        || dCST == TpcnCSTIcms::cst61;
    if (dCRT != TpcnCRT::crtSimplesNacional || cstProprio)
        return CSTICMSToStr(dCST);
    return CSOSNIcmsToStr(dCSOSN);
}

// With the option off the result is a formatted zero, not an empty text.
QString RAVOrIViDANFeReport::ManterdvTotTrib(Currency dvTotTrib) const
{
    return Dinheiro(ExibeTotalTributosItem ? dvTotTrib.toDouble() : 0.0);
}

} // namespace quorel
