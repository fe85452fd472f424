/*
 * Lays out the A4 portrait DAMDFE of one manifest and drives its printing and PDF output. The
 * constructor runs preparar, which settles the logo, protocol, notices and observation that the
 * band methods later only read. Gerar builds the bands once, gives them to the paginator through
 * opening and footer callbacks, places the document list line by line and finally writes the page
 * numbers, known only then. Imprimir and SalvarPDF receive the layout through a creator function,
 * so they do not depend on this portrait one.
 */
#include "fiscal/transport/impressao/damdfe_retrato.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/transport/impressao/quadros.h"
#include "report/pintor.h"

#include <QRegularExpression>

namespace quorel::mdfe {

using namespace impressao;
using relatorio::Fonte;

namespace {

constexpr double LarguraDAMDFe = LarguraRetrato;
// Where the fiscal control block (bar code, key, portal) starts in the identification band.
constexpr double InicioControleFisco = 330;
const QString PortalMDFe = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe");
// The page count of the FOLHA field, padded once the pages are known.
const QString MarcaFolha = QStringLiteral("[FOLHA#]");
const QString TituloRelatorio = QStringLiteral("Manifesto Eletrônico de Documentos Fiscais - MDF-e");

// Every document entry starts with its kind in a fixed width, and the left column is as wide as
// an entry with a key, so the right column stands in one place on every line.
constexpr int LarguraTipoDocumento = 14;
// 54 characters hold a 44-digit key in eleven groups of four with ten spaces between them; with
// the 14 of the kind the column has 68.
constexpr int LarguraColunaDocumento = LarguraTipoDocumento + 54;
// Nine blanks put the right column at character 77 (68 + 9), in the entries and in their heading
// alike.
const QString EntreColunas(9, QLatin1Char(' '));

// The columns are aligned by padding with blanks, which works only in a fixed-pitch font. Heading
// and entries must also share the size, so both take it from here.
Fonte fonteDocumentosMDFe(bool negrito = false) { return fontePontos(QStringLiteral("Courier New"), 6, negrito); }

QString numeroMDFeFormatado(int n) { return FormatarNumero(QStringLiteral("000,000,000"), n); }

// Empty or digitless input gives an empty text instead of a formatted blank number.
QString cnpjCpfMDFe(const QString& v)
{
    const QString d = SoDigitos(v);
    return d.isEmpty() ? QString() : fiscal::FormatarCNPJouCPF(d);
}

QString cnpjMDFe(const QString& v)
{
    const QString d = SoDigitos(v);
    return d.isEmpty() ? QString() : fiscal::FormatarCNPJ(d);
}

// leftJustified pads but does not cut: "NF" gets twelve blanks, while a kind longer than
// LarguraTipoDocumento would push its text out of the column.
QString entradaDocumento(const char* tipo, const QString& texto)
{
    return QString::fromLatin1(tipo).leftJustified(LarguraTipoDocumento, QLatin1Char(' ')) + texto;
}

QString placaUF(const QString& placa, const QString& uf)
{
    return fiscal::FormatarPlaca(placa) + QStringLiteral(" - ") + uf;
}

} // namespace

// ---- TfrlDAMDFeRL ------------------------------------------------------------------------------

void TfrlDAMDFeRL::Imprimir(TVORaMDFeDAMDFeClass& ADAMDFe, const QList<const TMDFe*>& AMDFes, Criador criar)
{
    if (AMDFes.isEmpty())
        return;
    QList<relatorio::Documento> documentos;
    // Each layout object lives only until its Gerar returns, so the resulting document must not
    // refer back to it.
    for (const TMDFe* m : AMDFes)
        documentos << criar(ADAMDFe, *m)->Gerar();
    relatorio::Documento job = relatorio::juntarDocumentos(documentos);
    job.titulo = TituloRelatorio;
    TDFeReportFortes::MostrarOuImprimir(job, ADAMDFe);
}

QString TfrlDAMDFeRL::SalvarPDF(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe, const QString& AFile, Criador criar)
{
    return TDFeReportFortes::GravarPDF(criar(ADAMDFe, AMDFe)->Gerar(), ADAMDFe, AFile, InformacaoPDF(AMDFe));
}

// The number goes into both title and subject; the issuer's CNPJ or CPF is written as stored,
// without punctuation.
relatorio::InformacaoPdf TfrlDAMDFeRL::InformacaoPDF(const TMDFe& AMDFe)
{
    relatorio::InformacaoPdf info;
    const QString numero = numeroMDFeFormatado(AMDFe.Ide.nMDF);
    info.titulo = QStringLiteral("DAMDFe - MDFe nº ") + numero;
    info.assunto = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") + DataBR(AMDFe.Ide.dhEmi)
        + QStringLiteral("; CNPJ: ") + AMDFe.Emit.CNPJCPF;
    info.autor = QStringLiteral("Quorel");
    return info;
}

// ---- the documents of an unloading municipality ------------------------------------------------

QStringList LinhasMunicipioDescarga(const TMDFe& AMDFe, const TinfMunDescargaCollectionItem& AMun, bool AExibirMunicipio)
{
    // Entries of all kinds go into one list first, in the order CT-e, CT, NF-e, NF, MDF-e, and are
    // paired afterwards. A line can therefore hold two different kinds.
    QStringList entradas;
    for (const TinfCTeCollectionItem& d : itens(AMun.infCTe))
        entradas << entradaDocumento("CT-e", FormatarChaveAcesso(SoDigitos(d.chCTe)));
    // These paper documents are listed under the manifest issuer's own CNPJ or CPF, whereas the NF
    // entries below carry a CNPJ of their own.
    for (const TinfCTCollectionItem& d : itens(AMun.infCT))
        entradas << entradaDocumento("CT", cnpjCpfMDFe(AMDFe.Emit.CNPJCPF) + QStringLiteral(" - ") + QString::number(d.serie) + QLatin1Char('-') + d.nCT);
    for (const TinfNFeCollectionItem& d : itens(AMun.infNFe))
        entradas << entradaDocumento("NF-e", FormatarChaveAcesso(SoDigitos(d.chNFe)));
    for (const TinfNFCollectionItem& d : itens(AMun.infNF))
        entradas << entradaDocumento("NF", cnpjCpfMDFe(d.CNPJ) + QStringLiteral(" - ") + QString::number(d.serie) + QLatin1Char('-') + QString::number(d.nNF));
    for (const TinfMDFeTranspCollectionItem& d : itens(AMun.infMDFeTransp))
        entradas << entradaDocumento("MDF-e", FormatarChaveAcesso(SoDigitos(d.chMDFe)));

    QStringList linhas;
    if (AExibirMunicipio)
        linhas << QStringLiteral("Município de Descarregamento: ") + AMun.xMunDescarga + QLatin1Char(' ');
    // Two entries a line, read from left to right. Five entries give three lines: 0 and 1, 2 and
    // 3, then 4 alone, which needs no padding.
    for (qsizetype i = 0; i < entradas.size(); i += 2) {
        if (i + 1 < entradas.size())
            linhas << entradas[i].leftJustified(LarguraColunaDocumento, QLatin1Char(' ')) + EntreColunas + entradas[i + 1];
        else
            linhas << entradas[i];
    }
    // The blank line closes the group and separates it from the next municipality; it is added
    // even when the group has no documents.
    linhas << QString();
    return linhas;
}

QString CabecalhoDocumentos()
{
    // The issuer's 21 characters are a formatted CNPJ (18) plus " - " (3). The series thus starts
    // at character 35 (14 + 21), under its heading; a CPF, four characters shorter, moves it to
    // the left.
    auto coluna = [](const char* tipo) {
        return QString(QString::fromUtf8(tipo).leftJustified(LarguraTipoDocumento, QLatin1Char(' '))
                       + QStringLiteral("CNPJ/CPF Emitente").leftJustified(21, QLatin1Char(' ')) + QStringLiteral("Série/Nro. Documento"));
    };
    return coluna("Tp. Doc.").leftJustified(LarguraColunaDocumento, QLatin1Char(' ')) + EntreColunas + coluna("Tp Doc.");
}

// ---- TfrlDAMDFeRLRetrato -----------------------------------------------------------------------

TfrlDAMDFeRLRetrato::TfrlDAMDFeRLRetrato(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe)
    : TfrlDAMDFeRL(ADAMDFe, AMDFe)
{
    preparar();
}

std::unique_ptr<TfrlDAMDFeRL> TfrlDAMDFeRLRetrato::Criar(const TVORaMDFeDAMDFeClass& ADAMDFe, const TMDFe& AMDFe)
{
    return std::make_unique<TfrlDAMDFeRLRetrato>(ADAMDFe, AMDFe);
}

// A modal outside the four cases gives an empty title, and the bar is still drawn.
QString TfrlDAMDFeRLRetrato::TituloModal() const
{
    switch (fpMDFe.Ide.modal) {
    case TModalMDFe::moRodoviario: return QStringLiteral("MODAL RODOVIÁRIO DE CARGA");
    case TModalMDFe::moAereo: return QStringLiteral("MODAL AÉREO DE CARGA");
    case TModalMDFe::moAquaviario: return QStringLiteral("MODAL AQUAVIÁRIO DE CARGA");
    case TModalMDFe::moFerroviario: return QStringLiteral("MODAL FERROVIÁRIO DE CARGA");
    }
    return {};
}

// Runs once, from the constructor, so every band sees the same texts. It must come before any band
// method, since those read the members set here.
void TfrlDAMDFeRLRetrato::preparar()
{
    const TMDFe& m = fpMDFe;
    m_logo = TDFeReportFortes::CarregarLogo(fpDAMDFe.Logo);

    // The protocol: the printer's own text overrides a normal emission's; a contingency manifest
    // not yet authorised prints the deadline for its authorisation instead, inverted.
    const TProcMDFe& p = m.procMDFe;
    // Shared by normal emission and by authorised contingency. Without a valid receipt date only
    // the number and the three blanks remain.
    const QString linhaProtocolo = p.nProt + QStringLiteral("   ") + (p.dhRecbto.isValid() ? DataHoraCompleta(p.dhRecbto) : QString());
    if (m.Ide.tpEmis == TpcnTipoEmissao::teNormal) {
        m_protocolo = fpDAMDFe.Protocolo.isEmpty() ? linhaProtocolo : fpDAMDFe.Protocolo;
    } else if (!p.nProt.trimmed().isEmpty()) {
        // In contingency the printer's own text is not consulted; a protocol number alone decides
        // between this line and the deadline.
        m_protocolo = linhaProtocolo;
    } else {
        // Read by identificacao, which then prints the protocol box in white on black.
        m_invertido = true;
        m_protocolo = QStringLiteral("EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (")
            + m.Ide.dhEmi.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QLatin1Char(')');
    }

    // The status notices; a later rule overrides an earlier one.
    if (p.cStat < 1) {
        // Without a status from the authority nothing else is tested, so the Cancelada and
        // Encerrado settings have no effect here.
        m_aviso1 = QStringLiteral("MDF-E NÃO ENVIADO PARA SEFAZ");
    } else {
        // The test environment has the first notice to itself, so it can stand together with one
        // of the second notices below.
        if (m.Ide.tpAmb == TpcnTipoAmbiente::taHomologacao)
            m_aviso1 = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        // The order settles conflicts: status 100 with both Cancelada and Encerrado set first
        // becomes CANCELADO and then ends as ENCERRADO. Encerrado counts only with status 100,
        // Cancelada with any status from 1 up.
        if (p.cStat == 101 || fpDAMDFe.Cancelada)
            m_aviso2 = QStringLiteral("MDF-e CANCELADO");
        if (p.cStat == 100 && fpDAMDFe.Encerrado)
            m_aviso2 = QStringLiteral("MDF-e ENCERRADO");
        if (p.cStat == 110)
            m_aviso2 = QStringLiteral("MDF-e DENEGADO");
    }

    // Static, so the pattern is compiled once. Both the tag, in either case, and the semicolon
    // count as line breaks in the observation.
    static const QRegularExpression br(QStringLiteral("<BR>"), QRegularExpression::CaseInsensitiveOption);
    m_obs = m.infAdic.infCpl;
    m_obs.replace(br, QuebraDeLinha());
    m_obs.replace(QLatin1Char(';'), QuebraDeLinha());
}

Banda TfrlDAMDFeRLRetrato::cabecalho() const
{
    Banda b;
    const TMDFe& m = fpMDFe;
    const double W = LarguraDAMDFe;
    // The title takes what the issuer block and the QR code leave of the width, so changing either
    // one moves the title too.
    const double hBloco = 104, wEmit = 360, wQR = 106;

    // Issuer: the logo and, unless the logo fills the block, the name and address lines.
    b.retangulo(0, 0, wEmit, hBloco);
    // A true result means the logo already fills the block; the issuer's data is then left out, as
    // it would be printed over the image.
    if (!logoExpandido(b, fpDAMDFe, m_logo, wEmit, hBloco)) {
        double x = 4;
        if (!m_logo.isNull()) {
            b.imagem(4, 6, 92, 92, m_logo);
            // The logo ends at 96 (4 + 92); text starts four units after it, or at 4 when there is
            // no logo.
            x = 100;
        }
        const TenderEmit& e = m.Emit.enderEmit;
        QStringList dados;
        // District and number bring their own separator, so an absent district leaves no stray
        // comma. A number of exactly "0" is left out.
        dados << e.xLgr + (e.xBairro.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + e.xBairro)
                + (e.nro == u"0" ? QString() : QStringLiteral(", ") + e.nro);
        if (!e.xCpl.trimmed().isEmpty())
            dados << e.xCpl;
        // The CEP is numeric, with zero meaning none; the caption is printed all the same.
        dados << e.xMun + QStringLiteral(" - ") + e.UF + QStringLiteral("   CEP: ")
                + (e.CEP > 0 ? fiscal::FormatarCEP(qint64(e.CEP)) : QString());
        dados << QStringLiteral("CNPJ: ") + cnpjCpfMDFe(m.Emit.CNPJCPF) + QStringLiteral("   IE: ") + m.Emit.IE;
        dados << QStringLiteral("TEL.: ") + fiscal::FormatarFone(e.fone);
        QStringList contato;
        if (!fpDAMDFe.Site.trimmed().isEmpty())
            contato << fpDAMDFe.Site;
        if (!fpDAMDFe.Email.trimmed().isEmpty())
            contato << fpDAMDFe.Email;
        if (!contato.isEmpty())
            dados << contato.join(QStringLiteral("  "));
        Banda emitente;
        // The name may wrap, so its returned height decides where the details start: a two-line
        // name pushes the address down instead of running into it.
        const double hNome = emitente.texto(x, 6, wEmit - x - 4, 0, m.Emit.xNome, fontePontos(QStringLiteral("Arial"), 9, true),
                                            Qt::AlignLeft | Qt::AlignTop, true);
        emitente.texto(x, 6 + hNome + 4, wEmit - x - 4, 0, dados.join(QuebraDeLinha()), fValor(), Qt::AlignLeft | Qt::AlignTop,
                       true);
        b.anexar(emitente, 0);
    }

    // Title, and the QR code at the right.
    const double xt = wEmit, wt = W - wEmit - wQR;
    b.retangulo(xt, 0, wt, hBloco);
    b.texto(xt, 14, wt, 20, QStringLiteral("DAMDFE"), fontePontos(QStringLiteral("Arial"), 14, true),
            Qt::AlignHCenter | Qt::AlignTop);
    b.texto(xt + 16, 44, wt - 32, 0, QStringLiteral("Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"),
            fontePontos(QStringLiteral("Arial"), 9), Qt::AlignHCenter | Qt::AlignTop, true);
    // The frame is drawn even without a QR code, which keeps the header the same on every
    // manifest. The code itself is a square of 96 (106 - 10), leaving 4 above and below in the
    // block of 104.
    b.retangulo(W - wQR, 0, wQR, hBloco);
    if (!m.infMDFeSupl.qrCodMDFe.trimmed().isEmpty())
        b.qrcode(W - wQR + 5, 4, wQR - 10, wQR - 10, m.infMDFeSupl.qrCodMDFe);

    const Qt::Alignment centro = Qt::AlignHCenter;
    // The last field's width of 0 gives it the rest of the row. FOLHA receives only a marker here,
    // because this band is built before the number of pages is known; Gerar replaces it.
    linhaCampos(b, hBloco, 26,
                {{QStringLiteral("MODELO"), m.Ide.modelo, 70, centro},
                 {QStringLiteral("SÉRIE"), QString::number(m.Ide.serie).rightJustified(3, QLatin1Char('0')), 70, centro},
                 {QStringLiteral("NÚMERO"), FormatarNumeroDocumentoFiscal(QString::number(m.Ide.nMDF)), 110, centro},
                 {QStringLiteral("FOLHA"), MarcaFolha, 70, centro},
                 {QStringLiteral("DATA E HORA DE EMISSÃO"), DataHoraCompleta(m.Ide.dhEmi), 170, centro},
                 {QStringLiteral("UF Carrega"), m.Ide.UFIni, 125, centro},
                 {QStringLiteral("UF Descar."), m.Ide.UFFim, 0, centro}},
                0, W);
    // The row of fields ends at 130, and the extra 4 separate the header from the band that
    // follows.
    b.setAltura(hBloco + 26 + 4);
    return b;
}

Banda TfrlDAMDFeRLRetrato::identificacao() const
{
    Banda b;
    const TMDFe& m = fpMDFe;
    const double W = LarguraDAMDFe, xf = InicioControleFisco;
    const double y = barraTitulo(b, 0, TituloModal(), 0, W);
    const double h = 84;

    // Counts and weight, and the protocol below them.
    const bool mdfes = m.tot.qMDFe > 0;
    // The unit changes only the caption; the weight is printed as stored, without conversion, and
    // a unit other than tons is captioned Kg.
    const bool toneladas = m.tot.cUnid == TUnidMed::uTON;
    // The second field has room for one count: with 2 MDF-e and 10 NF-e it shows the 2 MDF-e, and
    // the NF-e count appears only when qMDFe is zero.
    linhaCampos(b, y, 26,
                {{QStringLiteral("QTDE CT-e"), FormatarNumero(QStringLiteral("#0"), m.tot.qCTe), 90, Qt::AlignHCenter},
                 {mdfes ? QStringLiteral("QTDE MDF-e") : QStringLiteral("QTDE NF-e"),
                  FormatarNumero(QStringLiteral("#0"), mdfes ? m.tot.qMDFe : m.tot.qNFe), 90, Qt::AlignHCenter},
                 {toneladas ? QStringLiteral("PESO TOTAL (Ton)") : QStringLiteral("PESO TOTAL (Kg)"),
                  FormatarNumero(QStringLiteral(",#0.0000"), m.tot.qCarga), 0, Qt::AlignHCenter}},
                0, xf);
    // The left side splits the height of 84 into 26 for the counts and 58 for the protocol, so it
    // ends level with the fiscal control box at the right.
    const double yp = y + 26, hp = h - 26;
    b.retangulo(0, yp, xf, hp);
    b.texto(2, yp + 1, xf - 4, 8, QStringLiteral("Protocolo de autorização de uso"), fLegenda());
    const Fonte fProt = fontePontos(QStringLiteral("Arial"), 8, true);
    if (m_invertido) {
        // The black fill has to be drawn before the white text, or it would cover it. It starts 10
        // below the top of the box so that the caption stays readable on white.
        b.retangulo(1, yp + 10, xf - 2, hp - 11, 0, Qt::black);
        b.texto(4, yp + 12, xf - 8, hp - 14, m_protocolo, fProt, Qt::AlignHCenter | Qt::AlignTop, true, Qt::white);
    } else {
        b.texto(4, yp + 14, xf - 8, hp - 16, m_protocolo, fProt, Qt::AlignHCenter | Qt::AlignTop, true);
    }

    // The fiscal control: the key's bar code, the key and where to consult it.
    const QString chave = SoDigitos(m.infMDFe.Id);
    b.retangulo(xf, y, W - xf, h);
    b.texto(xf + 2, y + 1, 120, 8, QStringLiteral("Controle do Fisco"), fLegenda());
    b.codigoBarras(xf + 20, y + 10, W - xf - 40, 34, QStringLiteral("CODE128"), chave);
    b.texto(xf + 2, y + 46, 120, 8, QStringLiteral("Chave de acesso"), fLegenda());
    b.texto(xf + 2, y + 56, W - xf - 4, 11, FormatarChaveAcesso(chave), fontePontos(QStringLiteral("Arial"), 8, true),
            Qt::AlignHCenter | Qt::AlignTop);
    b.texto(xf + 2, y + 70, W - xf - 4, 10, QStringLiteral("Consulte em: ") + PortalMDFe, fValor(),
            Qt::AlignHCenter | Qt::AlignTop);
    b.setAltura(y + h + 4);
    return b;
}

// Builds two rows of paired lists: vehicles beside drivers, then toll vouchers beside insurers.
// Each row starts below the longer list of the row before it, so the band grows with its data.
Banda TfrlDAMDFeRLRetrato::rodoviario() const
{
    Banda b;
    const Trodo& r = fpMDFe.rodo;
    const double W = LarguraDAMDFe, meia = W / 2;
    // An owner's RNTRC, or the manifest's own.
    const QString rntrcManifesto = fpMDFe.infMDFe.versao >= 3 ? r.infANTT.RNTRC : r.RNTRC;
    // A blank owner RNTRC falls back to the manifest's, which layouts from 3.00 on keep in the
    // ANTT group. With an owner's number on one trailer only, the other vehicles still print the
    // manifest's.
    auto rntrc = [&](const Tprop& p) { return p.RNTRC.trimmed().isEmpty() ? rntrcManifesto : p.RNTRC; };

    // The two lists are printed side by side and must keep the same length and order: index 0 is
    // the tractor, followed by the trailers. Add to both or to neither.
    QStringList placas {placaUF(r.veicTracao.placa, r.veicTracao.UF)};
    QStringList rntrcs {rntrc(r.veicTracao.prop)};
    for (const TveicReboqueCollectionItem& v : itens(r.veicReboque)) {
        placas << placaUF(v.placa, v.UF);
        rntrcs << rntrc(v.prop);
    }
    // Both bars stand at the same y, so the position returned by the second serves for the two
    // halves.
    barraTitulo(b, 0, QStringLiteral("Veículo"), 0, meia);
    double y = barraTitulo(b, 0, QStringLiteral("Condutor"), meia, meia);
    const TListaDona<TcondutorCollectionItem>& cond = r.veicTracao.condutor;
    // Both lists start at the same y; taking the larger end keeps the next bars from overprinting
    // the longer one.
    y = std::max(
        colunasListas(b, y, {{QStringLiteral("Placa"), placas}, {QStringLiteral("RNTRC"), rntrcs}}, {meia / 2}, 0, meia),
        colunasListas(b, y,
                      {{QStringLiteral("CPF"), cada(cond, [](const TcondutorCollectionItem& c) { return fiscal::FormatarCPF(SoDigitos(c.CPF)); })},
                       {QStringLiteral("Nome"), cada(cond, [](const TcondutorCollectionItem& c) { return c.xNome; })}},
                      {100}, meia, W));

    // Toll vouchers of the layout's own group, or of the ANTT group.
    const TListaDona<TdispCollectionItem>& disp = r.valePed.disp.Count() > 0 ? r.valePed.disp : r.infANTT.valePed.disp;
    // The heading names the party responsible in the first insurance entry only, although the list
    // below shows the insurer of every entry. Without entries it ends after the dash.
    const QString responsavel = fpMDFe.seg.Count() > 0 ? RspSeguroMDFeToStrText(fpMDFe.seg[0].respSeg) : QString();
    barraTitulo(b, y, QStringLiteral("Vale Pedágio"), 0, meia);
    y = barraTitulo(b, y, QStringLiteral("Responsável pelo Seguro - ") + responsavel, meia, meia);
    y = std::max(
        colunasListas(b, y,
                      {{QStringLiteral("Responsável CNPJ"), cada(disp, [](const TdispCollectionItem& d) { return cnpjMDFe(d.CNPJPg); })},
                       {QStringLiteral("Fornecedor CNPJ"), cada(disp, [](const TdispCollectionItem& d) { return cnpjMDFe(d.CNPJForn); })},
                       {QStringLiteral("N. Comprovante"), cada(disp, [](const TdispCollectionItem& d) { return d.nCompra; })}},
                      {120, 120}, 0, meia),
        colunasListas(b, y,
                      {{QStringLiteral("Nome da Seguradora"), cada(fpMDFe.seg, [](const TSegCollectionItem& s) { return s.xSeg; })},
                       {QStringLiteral("Número da Apólice"), cada(fpMDFe.seg, [](const TSegCollectionItem& s) { return s.nApol; })}},
                      {220}, meia, W));
    b.setAltura(y + 4);
    return b;
}

// One row for the vessel, then loading terminals on the left and unloading terminals on the right.
// The longer list sets the height, and Gerar repeats the whole band on every page, so a long list
// takes room from the documents each time.
Banda TfrlDAMDFeRLRetrato::aquaviario() const
{
    Banda b;
    const Taquav& a = fpMDFe.aquav;
    const double W = LarguraDAMDFe, meia = W / 2;
    double y = linhaCampos(b, 0, 24,
                           {{QStringLiteral("Código da Embarcação"), a.cEmbar, 160},
                            {QStringLiteral("Nome da Embarcação"), a.xEmbar, 0}},
                           0, W);
    y = std::max(
        colunasListas(b, y,
                      {{QStringLiteral("Código"), cada(a.infTermCarreg, [](const TinfTermCarregCollectionItem& t) { return t.cTermCarreg; })},
                       {QStringLiteral("Nome do Terminal de Carregamento"),
                        cada(a.infTermCarreg, [](const TinfTermCarregCollectionItem& t) { return t.xTermCarreg; })}},
                      {80}, 0, meia),
        colunasListas(b, y,
                      {{QStringLiteral("Código"), cada(a.infTermDescarreg, [](const TinfTermDescarregCollectionItem& t) { return t.cTermDescarreg; })},
                       {QStringLiteral("Nome do Terminal de Descarregamento"),
                        cada(a.infTermDescarreg, [](const TinfTermDescarregCollectionItem& t) { return t.xTermDescarreg; })}},
                      {80}, meia, W));
    b.setAltura(y + 4);
    return b;
}

Banda TfrlDAMDFeRLRetrato::titulosDocumentos() const
{
    Banda b;
    const double y = barraTitulo(b, 0, QStringLiteral("Relação dos Documentos Fiscais Eletrônicos"), 0, LarguraDAMDFe);
    // Only the weight differs from the entries' font. The text also starts at the same x of 4 as
    // the lines Gerar places, which keeps headings and columns aligned.
    const Fonte f = fonteDocumentosMDFe(true);
    b.texto(4, y + 2, LarguraDAMDFe - 8, Banda::alturaLinha(f), CabecalhoDocumentos(), f);
    const double fundo = y + 3 + Banda::alturaLinha(f);
    b.linha(0, fundo, LarguraDAMDFe, fundo, 0.15);
    b.setAltura(fundo + 3);
    return b;
}

Banda TfrlDAMDFeRLRetrato::observacoes() const
{
    Banda b;
    const double W = LarguraDAMDFe;
    double y = 2;
    // The status notices stand above the observation, each on a line of its own.
    const Fonte fAviso = fontePontos(QStringLiteral("Arial"), 16, true);
    // An empty notice takes no space; each printed one moves y down by its wrapped height plus 2,
    // and with it the whole observation box.
    for (const QString& aviso : {m_aviso1, m_aviso2})
        if (!aviso.isEmpty())
            y += b.texto(0, y, W, 0, aviso, fAviso, Qt::AlignHCenter | Qt::AlignTop, true, QColor(0x90, 0x90, 0x90)) + 2;
    const double yo = y + 2;
    b.texto(2, yo + 1, 120, 8, QStringLiteral("Observação"), fLegenda());
    // The text comes before its frame because the frame's height depends on how far the text
    // wraps.
    const double hTexto = b.texto(4, yo + 10, W - 8, 0, m_obs, fValor(), Qt::AlignLeft | Qt::AlignTop, true);
    // At least 40 high, so a short or empty observation keeps a visible box. A text of 10 gives 24
    // and is raised to 40; a text of 50 gives a box of 64.
    const double hObs = std::max(40.0, 10 + hTexto + 4);
    b.retangulo(0, yo, W, hObs);
    y = yo + hObs + 2;
    const Fonte fRodape = fontePontos(QStringLiteral("Arial"), 6);
    // The time is read when the band is built, so it is the moment of Gerar and not that of a
    // later print from the preview.
    QString impressao = QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + DataHoraCompleta(QDateTime::currentDateTime());
    if (!fpDAMDFe.Usuario.isEmpty())
        impressao += QStringLiteral(" - ") + fpDAMDFe.Usuario;
    b.texto(0, y, 440, 9, impressao, fRodape);
    if (!fpDAMDFe.Sistema.isEmpty())
        b.texto(440, y, W - 440, 9, fpDAMDFe.Sistema, fRodape, Qt::AlignRight | Qt::AlignTop);
    b.setAltura(y + 10);
    return b;
}

// The order matters: first the bands, then the callbacks that use them, then the document lines
// that make pages break, and last the page numbers over the finished pages.
relatorio::Documento TfrlDAMDFeRLRetrato::Gerar()
{
    const TMDFe& m = fpMDFe;
    Paginador pag(QSizeF(210, 297), TDFeReportFortes::AjustarMargem(fpDAMDFe));
    // Governs both the headings on each page and the entries themselves, so neither is printed
    // without the other.
    const bool relacao = fpDAMDFe.ImprimeDado(TDadosExtrasMDFe::deRelacaoDFe);
    const Banda bCabecalho = cabecalho();
    const Banda bIdentificacao = identificacao();
    const bool rodo = m.Ide.modal == TModalMDFe::moRodoviario;
    const bool aquav = m.Ide.modal == TModalMDFe::moAquaviario;
    // Air and rail have no band of their own; the empty one is never added by the opening
    // callback, and only the title bar in identificacao names the modal.
    const Banda bModal = rodo ? rodoviario() : (aquav ? aquaviario() : Banda());
    const Banda bTitulos = relacao ? titulosDocumentos() : Banda();
    const Banda bObservacoes = observacoes();

    // The identification and the road band open the first page only; the water band and the
    // document heads open every page under the manifest header.
    pag.abertura = [&](int pagina) {
        // The callback captures the bands by reference. They are locals of Gerar, so they must
        // stay alive until pag.terminar has closed the last page.
        QList<Banda> r {bCabecalho};
        if (pagina == 1)
            r << bIdentificacao;
        if ((rodo && pagina == 1) || aquav)
            r << bModal;
        if (relacao)
            r << bTitulos;
        return r;
    };
    // The observation, the notices and the print time close the first page only.
    pag.rodape = [&](int pagina) { return pagina == 1 ? QList<Banda> {bObservacoes} : QList<Banda> {}; };

    if (relacao) {
        // One band a line, so a municipality's group runs on to the next page where the page ends.
        const Fonte f = fonteDocumentosMDFe();
        // The line height comes from the entries' font, so every line, blank or not, takes the
        // same step down the page.
        const double passo = Banda::alturaLinha(f);
        for (const TinfMunDescargaCollectionItem& mun : itens(m.infDoc.infMunDescarga))
            for (const QString& linha : LinhasMunicipioDescarga(m, mun, fpDAMDFe.ExibirMunicipioDescarregamento)) {
                // A blank separator is a band with height but no text; skipping it would join the
                // municipalities together.
                Banda l(passo);
                if (!linha.isEmpty())
                    l.texto(4, 0, LarguraDAMDFe - 8, passo, linha, f);
                pag.colocar(l);
            }
    }
    relatorio::Documento doc = pag.terminar(TituloRelatorio);

    // FOLHA as "01/02": the page and the count, two digits at least.
    const QString total = QString::number(doc.paginas.size()).rightJustified(2, QLatin1Char('0'));
    // The header was placed on every page with the same marker, so each page's text is changed
    // separately. On page 1 of 3 the marker becomes "01/03"; from 100 pages on the numbers simply
    // grow to three digits.
    for (qsizetype p = 0; p < doc.paginas.size(); ++p) {
        const QString folha = QString::number(p + 1).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') + total;
        for (relatorio::Operacao& op : doc.paginas[p].operacoes)
            if (op.tipo == relatorio::TipoOperacao::Texto)
                for (QString& l : op.linhas)
                    l.replace(MarcaFolha, folha);
    }
    return doc;
}

} // namespace quorel::mdfe
