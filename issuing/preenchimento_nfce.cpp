/*
 * Turns a stored NFC-e row into a filled TNFe and, on request, its XML. An EmissaoNFCe is prepared
 * first, from a sale (emissaoDaVenda) or from the document row itself (emissaoDoRegistro).
 * lerFonteNFCe then gathers the database side into a FonteNFCe: document, lines, products,
 * company, terminal, customer and payments. preencherNFCe copies both into the model without
 * touching the database, so a caller that already holds a source can use the GerarNFCe overload
 * that takes one. The column lists and the functions that read them by position form pairs that
 * must change together.
 */
#include "issuing/preenchimento_nfce.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "db/conexao.h"

#include <QSqlQuery>
#include "finance/valores.h"
#include "fiscal/core/fiscalutil.h"
#include "issuing/componentes_nfe.h"
#include "fiscal/nfe/notasfiscais.h"

namespace quorel::issuing {

namespace {

// A number the document needs as a whole number (series, number, numeric code).
int inteiroObrigatorio(const QString& texto)
{
    // Empty text, stray characters and values beyond the int range all fail here, so none of them
    // can reach the document as a 0.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// A postal code as an integer; 0 when it is not a plain number.
int cepInteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Compares two database codes as whole numbers, so text "1" equals integer 1. A null equals
// nothing, not even another null: it could otherwise read as 0, and 0 is what selects production
// in preencherNFCe.
bool mesmoCodigo(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    return okA && okB && x == y;
}

Currency arredondar2(Currency v)
{
    return SimpleRoundTo(v, 2);
}

// The GTIN of an item: "SEM GTIN" unless the company informs barcodes and the line holds one;
// the barcode read as a number, written with at least 13 digits (zeros in front); a barcode
// that is not a number gives thirteen zeros.
QString gtin(const EmpresaNFCe& e, const QString& codBarra)
{
    const QString cb = codBarra.trimmed();
    if (!e.informarGtin || cb.isEmpty() || cb == u"SEM GTIN" || cb == u"777")
        return QStringLiteral("SEM GTIN");
    // Thirteen is a minimum width: "7891000" becomes "0000007891000", while a 14-digit code keeps
    // all its digits. Digits that overflow 64 bits count as not a number and give the zeros too.
    bool ok = false;
    const qulonglong n = cb.toULongLong(&ok);
    return QStringLiteral("%1").arg(ok ? n : 0ULL, 13, 10, QLatin1Char('0'));
}

// Pairs the two-digit code taken from a line with the model's value. A code absent from the table
// leaves icms.CST as the model created it.
struct CodigoCST {
    const char* texto;
    TpcnCSTIcms cst;
};
const CodigoCST kCSTs[] = {
    {"00", TpcnCSTIcms::cst00},
    {"10", TpcnCSTIcms::cst10},
    {"20", TpcnCSTIcms::cst20},
    {"30", TpcnCSTIcms::cst30},
    {"40", TpcnCSTIcms::cst40},
    {"41", TpcnCSTIcms::cst41},
    {"45", TpcnCSTIcms::cst45},
    {"50", TpcnCSTIcms::cst50},
    {"51", TpcnCSTIcms::cst51},
    {"60", TpcnCSTIcms::cst60},
    {"70", TpcnCSTIcms::cst70},
    {"80", TpcnCSTIcms::cst80},
    {"81", TpcnCSTIcms::cst81},
    {"90", TpcnCSTIcms::cst90},
};

// The same pairing for companies with CRT 1, compared with the whole trimmed code. Here an
// unlisted code ends as 102, which preencherNFCe sets before it searches.
struct CodigoCSOSN {
    const char* texto;
    TpcnCSOSNIcms csosn;
};
// 101 is the published code of credit allowed: it is sent as 101.
const CodigoCSOSN kCSOSNs[] = {
    {"101", TpcnCSOSNIcms::csosn101},
    {"102", TpcnCSOSNIcms::csosn102},
    {"103", TpcnCSOSNIcms::csosn103},
    {"201", TpcnCSOSNIcms::csosn201},
    {"202", TpcnCSOSNIcms::csosn202},
    {"203", TpcnCSOSNIcms::csosn203},
    {"300", TpcnCSOSNIcms::csosn300},
    {"400", TpcnCSOSNIcms::csosn400},
    {"500", TpcnCSOSNIcms::csosn500},
    {"900", TpcnCSOSNIcms::csosn900},
};

// PIS and COFINS: "01" to "09", "49" and "99"; anything else leaves the model's 01.
bool cstPisCofinsAceito(const QString& texto)
{
    static const char* const kCodigos[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "99"};
    for (const char* c : kCodigos)
        if (texto == QLatin1String(c))
            return true;
    return false;
}

// `ok` starts false and stays so when the text is not on the accepted list, so both refusals, by
// the list and by the conversion, end in `inicial`. "07" is converted; "50" returns `inicial`
// without reaching StrToCSTPIS.
TpcnCstPis cstPis(const QString& texto, TpcnCstPis inicial)
{
    bool ok = false;
    const TpcnCstPis v = cstPisCofinsAceito(texto) ? StrToCSTPIS(ok, texto) : inicial;
    return ok ? v : inicial;
}

TpcnCstCofins cstCofins(const QString& texto, TpcnCstCofins inicial)
{
    bool ok = false;
    const TpcnCstCofins v = cstPisCofinsAceito(texto) ? StrToCSTCOFINS(ok, texto) : inicial;
    return ok ? v : inicial;
}

// One payment kind: the letter stored in FORMA_PAGAMENTO.TIPO, the code sent for it, and whether
// it is a card, which must also state its integration type.
struct FormaPag {
    char letra;
    TpcnFormaPagamento tPag;
    bool cartao;
};
const FormaPag kFormas[] = {
    {'D', TpcnFormaPagamento::fpDinheiro, false},
    {'Q', TpcnFormaPagamento::fpCheque, false},
    {'C', TpcnFormaPagamento::fpCartaoCredito, true},
    {'E', TpcnFormaPagamento::fpCartaoDebito, true},
    {'F', TpcnFormaPagamento::fpCreditoLoja, false},
    {'R', TpcnFormaPagamento::fpValeRefeicao, false},
    {'P', TpcnFormaPagamento::fpValePresente, false},
    {'B', TpcnFormaPagamento::fpBoletoBancario, false},
    {'T', TpcnFormaPagamento::fpOutro, false},
    {'N', TpcnFormaPagamento::fpOutro, false},
    {'X', TpcnFormaPagamento::fpOutro, false},
    {'V', TpcnFormaPagamento::fpOutro, false},
};

void pagamentoEmDinheiro(TNFe& nfe, Currency valor)
{
    TpagCollectionItem& p = nfe.pag.New();
    p.tPag = TpcnFormaPagamento::fpDinheiro;
    p.vPag = valor;
}

// The sale's payments are used when the document still totals what the sale did. If a sale of
// 50.00 has a document now worth 47.00, its entries would add up to the wrong amount, so a single
// cash entry of 47.00 replaces them.
void preencherPagamentos(const FonteNFCe& f, const EmissaoNFCe& e, TNFe& nfe)
{
    const MestreNFCe& m = f.mestre;
    if (m.total == e.totalComparado) {
        for (const PagamentoNFCe& pg : f.pagamentos) {
            if (pg.valor <= Currency())
                continue;
            const QString letra = pg.tipo.trimmed().toUpper();
            // A kind that matches no letter adds no entry. That covers the empty kind produced
            // when the payment form's own row is gone.
            for (const FormaPag& fp : kFormas) {
                // The length of 1 is required: `letra` is a single char with no terminator after
                // it. It also means the whole text must be that one letter.
                if (letra != QLatin1String(&fp.letra, 1))
                    continue;
                TpagCollectionItem& p = nfe.pag.New();
                p.tPag = fp.tPag;
                // Cash takes the amount carried by the issue data (the DINHEIRO column when
                // prepared from a sale), not the sum of the sale's cash entries; the other kinds
                // take their summed value.
                p.vPag = fp.letra == 'D' ? e.dinheiro : pg.valor;
                if (fp.cartao)
                    p.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
                break;
            }
        }
    } else {
        pagamentoEmDinheiro(nfe, m.total);
    }
    // A document always carries its payment: with no entry (a batch coupon has no sale, a sale
    // may hold only kinds without a code) the stored total is paid in cash.
    if (nfe.pag.isEmpty())
        pagamentoEmDinheiro(nfe, m.total);
    nfe.pag.vTroco = m.troco;
}

} // namespace

// Case and surrounding blanks are ignored, so " off " means contingency. Anything else, the empty
// text included, is a normal issue.
TipoEmissaoNFCe tipoEmissaoNFCe(const QString& texto)
{
    return texto.trimmed().toUpper() == u"OFF" ? TipoEmissaoNFCe::Contingencia : TipoEmissaoNFCe::Normal;
}

// Prepares the issue of a sale's document. The sale is searched within the company in use, so
// another company's sale code is reported as not found.
EmissaoNFCe emissaoDaVenda(TDados& dados, int venda, const QString& tipoEmissao)
{
    Dataset v(dados.Conexao);
    v.setSql(QStringLiteral("SELECT CODIGO, ID_CLIENTE, TOTAL, DINHEIRO FROM VENDAS_MASTER "
                            "WHERE CODIGO = :VENDA AND FKEMPRESA = :EMPRESA"));
    v.setParametro(QStringLiteral("VENDA"), venda);
    v.setParametro(QStringLiteral("EMPRESA"), empresaEmUso(dados));
    v.abrir();
    if (v.vazio())
        throw Erro(QStringLiteral("Venda %1 não encontrada.").arg(venda));
    const MestreNFCe m = lerMestreNFCeDaVenda(dados, venda);
    EmissaoNFCe e;
    e.nfce = m.codigo;
    e.numero = QString::number(m.numero);
    e.cliente = v.valor(QStringLiteral("ID_CLIENTE"));
    e.venda = venda;
    // The sale's own total, kept apart from the document's: preencherPagamentos compares the two
    // to decide whether the sale's payments still apply.
    e.totalComparado = v.dinheiro(QStringLiteral("TOTAL"));
    e.dinheiro = v.dinheiro(QStringLiteral("DINHEIRO"));
    e.emissao = tipoEmissaoNFCe(tipoEmissao);
    return e;
}

// Prepares the issue from the document row, always as a normal emission; a caller that wants
// contingency has to set `emissao` afterwards.
EmissaoNFCe emissaoDoRegistro(TDados& dados, int nfce, std::optional<Currency> totalListado)
{
    const MestreNFCe m = lerMestreNFCe(dados, nfce);
    EmissaoNFCe e;
    e.nfce = m.codigo;
    e.numero = QString::number(m.numero);
    e.cliente = m.idCliente;
    e.venda = m.fkVenda;
    // The payments are the sale's only while the document still totals what the sale does: a
    // document recalculated since then is paid in cash for its own total.
    if (totalListado) {
        // A total the caller already has spares the read of the sale.
        e.totalComparado = *totalListado;
    } else if (m.fkVenda != 0) {
        Dataset v(dados.Conexao);
        v.setSql(QStringLiteral("SELECT TOTAL FROM VENDAS_MASTER WHERE CODIGO = :VENDA AND FKEMPRESA = :EMPRESA"));
        v.setParametro(QStringLiteral("VENDA"), m.fkVenda);
        // The document's own company is used here, not the one in use, so the sale is found where
        // the document belongs.
        v.setParametro(QStringLiteral("EMPRESA"), m.fkEmpresa);
        v.abrir();
        // With the sale's row gone, the document is compared with itself: the totals match, and
        // whatever payment entries remain under that sale code are used.
        e.totalComparado = v.vazio() ? m.total : v.dinheiro(QStringLiteral("TOTAL"));
    } else {
        // Without a sale no payments are read, so the equal totals lead to an empty list and then
        // to the cash entry for the stored total.
        e.totalComparado = m.total;
    }
    e.dinheiro = m.dinheiro;
    e.emissao = TipoEmissaoNFCe::Normal;
    return e;
}

// The order is a contract with produtoNFCe, which reads by position; a new column goes at the end,
// with its index added there. A query using this list must alias PRODUTO as P.
const QString kColunasProdutoNFCe = QStringLiteral(
    "P.COD_BENEFICIO, P.ORIGEM, P.MOTIVO_DESONERACAO, P.COMBUSTIVEL, P.ANP, P.GLP, P.GNN, P.GNI, P.PESO_LIQ, P.DESCRICAO");

ProdutoNFCe produtoNFCe(const QSqlQuery& q, int primeira)
{
    const auto c = [&q, primeira](int i) { return q.value(primeira + i); };
    ProdutoNFCe p;
    p.codBeneficio = c(0).toString();
    p.origem = c(1);
    p.motivoDesoneracao = int(c(2).toLongLong());
    p.combustivel = c(3).toString().trimmed() == u"S"; // CHAR(1): padded to its width in bytes
    p.anp = c(4).toString();
    p.glp = financeiro::dinheiroDe(c(5));
    p.gnn = financeiro::dinheiroDe(c(6));
    p.gni = financeiro::dinheiroDe(c(7));
    p.pesoLiq = financeiro::dinheiroDe(c(8));
    p.descricao = c(9).toString();
    return p;
}

FonteNFCe lerFonteNFCe(TDados& dados, const EmissaoNFCe& e)
{
    FonteNFCe f;
    f.mestre = lerMestreNFCe(dados, e.nfce);
    f.linhas = lerLinhasNFCe(dados, f.mestre.codigo);
    // The products of every line in one read, reached from the document's lines (a subquery
    // would pass over the whole product register).
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT P.CODIGO, ") + kColunasProdutoNFCe
                                             + QStringLiteral(" FROM NFCE_DETALHE D JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO "
                                                              "WHERE D.FKVENDA = ?"),
                                         {f.mestre.codigo});
    // A product sold on several lines comes back once per line; inserting by code just overwrites
    // it with the same data.
    while (q.next())
        f.produtos.insert(q.value(0).toInt(), produtoNFCe(q, 1));
    q.finish();
    // Runs last because it relies on the document, its lines and its products being loaded
    // already.
    completarFonteNFCe(dados, e, f);
    return f;
}

// Read by position in empresaNFCe, under the aliases E, P and T. P.EMPRESA (19) and T.NOME (23)
// are there to show whether the settings and the terminal were found at all.
const QString kColunasEmpresaNFCe = QStringLiteral(
    "E.CNPJ, E.IE, E.IM, E.RAZAO, E.FANTASIA, E.FONE, E.CEP, E.ENDERECO, E.NUMERO, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.UF, "
    "E.ID_CIDADE, E.ID_UF, E.CRT, E.INFORMAR_GTIN, E.RESPONSAVEL_TECNICO, E.OBSNFCE, P.EMPRESA, P.AMBIENTE, P.TIPO_APLICATIVO, "
    "P.CLIENTE_PADRAO, T.NOME, T.SERIE, T.TIPOIMPRESSORA");

// Fills the company part of the source from one row. It does not throw on a missing setup: the
// refusal is stored in the source, and completarFonteNFCe raises it when the source is about to be
// used.
void empresaNFCe(const QSqlQuery& q, int primeira, const QString& terminal, FonteNFCe& f)
{
    // Fixed-length columns come padded: the flags and codes are compared trimmed.
    const auto v = [&q, primeira](int i) { return q.value(primeira + i); };
    const auto t = [&v](int i) { return v(i).toString(); };
    EmpresaNFCe& emp = f.empresa;
    emp.cnpj = t(0);
    emp.ie = t(1);
    emp.im = t(2);
    emp.razao = t(3);
    emp.fantasia = t(4);
    emp.fone = t(5);
    emp.cep = t(6);
    emp.endereco = t(7);
    emp.numero = t(8);
    emp.complemento = t(9);
    emp.bairro = t(10);
    emp.cidade = t(11);
    emp.uf = t(12).trimmed();
    emp.idCidade = v(13).toInt();
    emp.idUf = v(14).toInt();
    emp.crt = v(15).toInt();
    emp.informarGtin = t(16).trimmed() == u"S";
    emp.responsavelTecnico = t(17).trimmed() == u"S";
    emp.obsNfce = t(18);
    f.ambiente = v(20);
    f.tipoAplicativo = t(21).trimmed();
    f.clientePadrao = v(22);
    f.serieTerminal = t(24);
    f.tipoImpressora = t(25).trimmed();
    f.empresaLida = true;
    // The LEFT JOINs keep the company's row when its settings or the terminal are missing, and a
    // null key tells which. Missing settings are tested first, so that message is the one shown
    // when both are absent.
    if (v(19).isNull())
        f.empresaRecusada = QStringLiteral("Configure os parâmetros para emissão do NFe/NFCe!");
    else if (v(23).isNull())
        f.empresaRecusada = QStringLiteral("Terminal \"%1\" não cadastrado. Cadastre-o nas configurações do terminal.").arg(terminal);
}

// Adds to a source whose document, lines and products are loaded whatever else the issue needs. A
// source whose company was read beforehand (empresaLida) keeps it, which lets a caller supply the
// company without another query.
void completarFonteNFCe(TDados& dados, const EmissaoNFCe& e, FonteNFCe& f)
{
    const int empresa = empresaEmUso(dados);
    if (!f.empresaLida) {
        // The company (only the columns the document uses: the row is wide), its settings and
        // the terminal in one read.
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ") + kColunasEmpresaNFCe
                                                 + QStringLiteral(" FROM EMPRESA E LEFT JOIN VENDAS_PARAMETROS P ON P.EMPRESA = E.CODIGO "
                                                                  "LEFT JOIN VENDAS_TERMINAIS T ON T.NOME = ? WHERE E.CODIGO = ?"),
                                             {dados.nometerminal, empresa});
        if (!q.next())
            throw Erro(QStringLiteral("Empresa %1 não encontrada.").arg(empresa));
        empresaNFCe(q, 0, dados.nometerminal, f);
    }
    if (!f.empresaRecusada.isEmpty())
        throw Erro(f.empresaRecusada);
    const EmpresaNFCe& emp = f.empresa;
    // One dataset serves the reads below, which is why each closes it before setting its SQL. The
    // lambda `t` reads whichever row is current at that moment.
    Dataset d(dados.Conexao);
    const auto t = [&d](const char* c) { return d.texto(QString::fromLatin1(c)); };

    if (emp.responsavelTecnico) {
        d.fechar();
        d.setSql(QStringLiteral("SELECT FIRST 1 CNPJ, CONTATO, EMAIL_SUPORTE, FONE1 FROM CONFIG"));
        d.abrir();
        if (!d.vazio())
            f.responsavel = {DigitosDoTexto(t("CNPJ")), t("CONTATO"), t("EMAIL_SUPORTE"), DigitosDoTexto(t("FONE1"))};
    }

    // With no customer code, or a code with no row, `cliente` stays unset and preencherNFCe works
    // with an empty person.
    if (!f.mestre.idCliente.isNull()) {
        d.fechar();
        d.setSql(QStringLiteral("SELECT RAZAO, FONE1, CEP, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, UF, CODMUN FROM PESSOA WHERE CODIGO = :ID"));
        d.setParametro(QStringLiteral("ID"), f.mestre.idCliente);
        d.abrir();
        if (!d.vazio())
            f.cliente = PessoaNFCe {t("RAZAO"), t("FONE1"), t("CEP"), t("ENDERECO"), t("NUMERO"),
                                    t("BAIRRO"), t("MUNICIPIO"), t("UF"), int(d.inteiro(QStringLiteral("CODMUN")))};
    }

    // A line whose product is gone is filled as a product without those details.
    bool temBeneficio = false;
    for (const LinhaNFCe& l : std::as_const(f.linhas)) {
        if (!f.produtos.contains(l.idProduto))
            f.produtos.insert(l.idProduto, ProdutoNFCe {});
        temBeneficio = temBeneficio || !f.produtos.value(l.idProduto).codBeneficio.trimmed().isEmpty();
    }
    // The internal rate, with the company's state as both origin and destination, is looked up
    // just when some line has a benefit code; preencherNFCe uses it for no other line.
    if (temBeneficio)
        f.aliquotaIcmsInterna = dados.BuscaIcms(QString(), emp.uf, emp.uf);

    // Payments are summed by kind, not by form: two forms of kind 'C' worth 10.00 and 15.00 give
    // one entry of 25.00. They are appended, so the source must arrive without payments or they
    // would count twice.
    if (e.venda != 0) {
        d.fechar();
        d.setSql(QStringLiteral("SELECT FPG.TIPO, SUM(VFPG.VALOR) AS VALOR FROM VENDAS_FPG VFPG "
                                "LEFT JOIN FORMA_PAGAMENTO FPG ON FPG.CODIGO = VFPG.ID_FORMA "
                                "WHERE VFPG.VENDAS_MASTER = :CODIGO AND VFPG.VALOR > 0 GROUP BY 1 ORDER BY 1"));
        d.setParametro(QStringLiteral("CODIGO"), e.venda);
        d.abrir();
        for (d.primeiro(); !d.eof(); d.proximo())
            f.pagamentos << PagamentoNFCe {t("TIPO"), d.dinheiro(QStringLiteral("VALOR"))};
    }
}

// Fills the model from the source and the issue data alone. Lines and payments are appended, so
// `nfe` must be a fresh document. It throws when the numeric code, series or number is not an
// integer, or when a line has an invalid exemption reason.
void preencherNFCe(const FonteNFCe& f, const EmissaoNFCe& e, TNFe& nfe)
{
    const MestreNFCe& m = f.mestre;
    const EmpresaNFCe& emp = f.empresa;
    // The issue time in the shop's zone (the authority answers in it), whatever zone the machine's
    // clock is kept in: the receipt prints both side by side.
    const QDateTime momento = e.agora.isValid() ? e.agora : QDateTime::currentDateTime();
    const QDateTime agora = HoraDaLoja(emp.uf, momento);
    const bool contingencia = e.emissao == TipoEmissaoNFCe::Contingencia;

    TIde& ide = nfe.Ide;
    ide.cNF = inteiroObrigatorio(m.cnf);
    ide.natOp = QStringLiteral("VENDA");
    ide.indPag = TpcnIndicadorPagamento::ipVista;
    // Both issue paths give 59 to a company set up for SAT: such a row is not an NFC-e and the
    // authority refuses it, which is what the operator must learn.
    ide.modelo = f.tipoAplicativo == u"S" ? 59 : 65;
    // The series comes from the terminal, not from the document row; a terminal with an empty
    // series stops the issue here.
    ide.serie = inteiroObrigatorio(f.serieTerminal);
    // The number is the one copied when the issue data was prepared. After SubstituirNumeroNFCe or
    // AvancarNumeroNFCe the EmissaoNFCe has to be prepared again, or the former number would be
    // used.
    ide.nNF = inteiroObrigatorio(e.numero);
    ide.dEmi = agora;
    // Time and offset derive from the same instant, so they cannot disagree when the clock moves
    // between the two calls.
    ide.dEmiFuso = FusoDaLoja(emp.uf, momento);
    ide.tpNF = TpcnTipoNFe::tnSaida;
    ide.tpEmis = contingencia ? TpcnTipoEmissao::teOffLine : TpcnTipoEmissao::teNormal;
    // Production only when the row holds 0: an empty value never issues for real.
    ide.tpAmb = mesmoCodigo(f.ambiente, 0) ? TpcnTipoAmbiente::taProducao : TpcnTipoAmbiente::taHomologacao;
    ide.cUF = emp.idUf;
    ide.cMunFG = emp.idCidade;
    ide.finNFe = TpcnFinalidadeNFe::fnNormal;
    ide.tpImp = TpcnTipoImpressao::tiNFCe;
    ide.indFinal = TpcnConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TpcnPresencaComprador::pcPresencial;
    // Contingency carries its start time and reason; the start is the issue time itself. A normal
    // document leaves both as the model created them.
    if (contingencia) {
        ide.dhCont = agora;
        ide.xJust = kJustificativaContingencia;
    }

    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = DigitosDoTexto(emp.cnpj);
    emitente.IE = DigitosDoTexto(emp.ie);
    emitente.xNome = emp.razao;
    emitente.xFant = emp.fantasia;
    emitente.IM = emp.im;
    emitente.IEST.clear();
    // A CRT outside 1 to 3 leaves the model's initial value. Further down, any value other than 1
    // is taxed by CST instead of CSOSN.
    switch (emp.crt) {
    case 1: emitente.CRT = TpcnCRT::crtSimplesNacional; break;
    case 2: emitente.CRT = TpcnCRT::crtSimplesExcessoReceita; break;
    case 3: emitente.CRT = TpcnCRT::crtRegimeNormal; break;
    default: break;
    }
    TenderEmit& ee = emitente.EnderEmit;
    ee.xLgr = emp.endereco;
    ee.nro = emp.numero;
    ee.xCpl = emp.complemento;
    ee.xBairro = emp.bairro;
    ee.cMun = emp.idCidade;
    ee.xMun = emp.cidade;
    ee.UF = emp.uf;
    ee.CEP = cepInteiro(emp.cep);
    ee.cPais = 1058;
    ee.xPais = QStringLiteral("BRASIL");
    ee.fone = emp.fone;

    TDest& dest = nfe.Dest;
    const PessoaNFCe pessoa = f.cliente.value_or(PessoaNFCe {});
    TenderDest& ed = dest.EnderDest;
    // For the default customer the buyer is identified just by the CPF typed for the receipt, if
    // any, and located in the shop's city. A null code on either side does not match, so such a
    // document takes the other branch.
    if (mesmoCodigo(e.cliente, f.clientePadrao)) {
        if (!m.cpfNota.trimmed().isEmpty())
            dest.CNPJCPF = DigitosDoTexto(m.cpfNota);
        dest.xNome = pessoa.razao.trimmed().isEmpty() ? QStringLiteral("CONSUMIDOR FINAL") : pessoa.razao;
        ed.cMun = emp.idCidade;
        ed.xMun = emp.cidade;
        ed.UF = emp.uf;
    } else {
        // The buyer's number still comes from the receipt's CPF field, not from the customer's
        // register, which supplies the name and address.
        dest.CNPJCPF = DigitosDoTexto(m.cpfNota.trimmed());
        dest.xNome = pessoa.razao;
        ed.fone = DigitosDoTexto(pessoa.fone1);
        ed.CEP = cepInteiro(DigitosDoTexto(pessoa.cep));
        ed.xLgr = pessoa.endereco;
        ed.nro = pessoa.numero;
        ed.xCpl.clear();
        ed.xBairro = pessoa.bairro;
        ed.cMun = pessoa.codmun;
        ed.xMun = pessoa.municipio;
        ed.UF = pessoa.uf;
    }
    ed.cPais = 1058;
    ed.xPais = QStringLiteral("BRASIL");
    dest.ISUF.clear();
    dest.indIEDest = TpcnindIEDest::inNaoContribuinte;

    const bool simples = emp.crt == 1;
    // Remembers across the lines whether one used CST 20, which decides the note to the tax
    // authority at the end.
    bool cst20 = false;
    Currency totalDesoneracao;
    for (const LinhaNFCe& l : f.linhas) {
        const ProdutoNFCe p = f.produtos.value(l.idProduto);
        TDetCollectionItem& det = nfe.Det.New();
        TProd& prod = det.Prod;
        prod.nItem = l.item;
        prod.cProd = QString::number(l.idProduto);
        prod.cEAN = gtin(emp, l.codBarra);
        prod.cEANTrib = prod.cEAN;
        prod.xProd = l.descricao;
        prod.NCM = l.ncm;
        prod.EXTIPI.clear();
        prod.CFOP = l.cfop;
        prod.CEST = l.cest;
        prod.uCom = l.unidade;
        prod.uTrib = l.unidade;
        prod.qCom = l.qtd;
        prod.qTrib = l.qtd;
        prod.vUnCom = arredondar2(l.preco).toDouble();
        prod.vUnTrib = l.preco.toDouble();
        prod.vProd = arredondar2(l.valorItem);
        prod.vFrete = {};
        prod.vSeg = {};
        prod.vDesc = l.vDesconto;
        prod.vOutro = l.outros;
        prod.cBenef = p.codBeneficio;
        if (p.combustivel) {
            bool ok = false;
            prod.comb.cProdANP = p.anp.trimmed().toInt(&ok);
            prod.comb.descANP = p.descricao;
            // Uses the buyer's state set above, so the buyer must be filled before the lines.
            prod.comb.UFcons = ed.UF;
            prod.comb.pGLP = p.glp;
            prod.comb.pGNn = p.gnn;
            prod.comb.pGNi = p.gni;
            prod.comb.vPart = p.pesoLiq;
        }

        TImposto& imp = det.Imposto;
        imp.vTotTrib = l.tribMun + l.tribImp + l.tribEst + l.tribFed;
        TICMS& icms = imp.ICMS;
        if (!p.codBeneficio.trimmed().isEmpty()) {
            const Currency aliq = f.aliquotaIcmsInterna;
            // The number is cast straight to the enum below, so the range is checked first.
            // Products without a benefit code skip this, whatever reason they hold.
            if (p.motivoDesoneracao < 0 || p.motivoDesoneracao > int(TpcnMotivoDesoneracaoICMS::mdiSolicitadoFisco))
                throw Erro(QStringLiteral("Motivo de desoneração %1 inválido no produto %2.")
                               .arg(p.motivoDesoneracao)
                               .arg(l.idProduto));
            icms.motDesICMS = TpcnMotivoDesoneracaoICMS(p.motivoDesoneracao);
            // TOTAL / (1 - r) x r with r = rate / 100, worked exactly as TOTAL x rate / (100 - rate).
            icms.vICMSDeson = dividir(multiplicar(l.total, aliq, Arredondamento::MeioParaCima, 4),
                                      Currency::fromInt(100) - aliq, Arredondamento::MeioParaCima, 2);
            // Each line is rounded to cents before it is added, so the document's total equals the
            // sum of its lines. At 18%, a line of 82.00 gives 82.00 x 18 / 82 = 18.00.
            totalDesoneracao += icms.vICMSDeson;
        }
        if (!simples) {
            // The stored CST starts with an origin digit, skipped here: "020" gives "20". The
            // origin sent is the product's, set below.
            const QString codigo = l.cst.mid(1, 2);
            for (const CodigoCST& c : kCSTs)
                if (codigo == QLatin1String(c.texto)) {
                    icms.CST = c.cst;
                    cst20 = cst20 || c.cst == TpcnCSTIcms::cst20;
                    break;
                }
            icms.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
            icms.vBC = l.baseIcms;
            icms.pICMS = l.aliqIcms;
            icms.vICMS = l.valorIcms;
            icms.pRedBC = {};
            icms.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
            icms.pMVAST = icms.pRedBCST = icms.vBCST = icms.pICMSST = icms.vICMSST = {};
        }
        // The origin codes 0 to 8 are all published codes and go as stored; anything else is 0.
        {
            bool ok = false;
            // A null origin becomes empty text, fails the conversion and goes as 0.
            const int origem = p.origem.toString().trimmed().toInt(&ok);
            icms.orig = ok && origem >= 0 && origem <= 8 ? TpcnOrigemMercadoria(origem) : TpcnOrigemMercadoria::oeNacional;
        }
        if (simples) {
            icms.CSOSN = TpcnCSOSNIcms::csosn102;
            const QString codigo = l.csosn.trimmed();
            for (const CodigoCSOSN& c : kCSOSNs)
                if (codigo == QLatin1String(c.texto)) {
                    icms.CSOSN = c.csosn;
                    break;
                }
            icms.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
            icms.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
            // With CRT 1 the ICMS base, rate and amount go as zero even if the line stores values
            // for them.
            icms.vBC = icms.pICMS = icms.vICMS = icms.pRedBC = {};
            icms.pMVAST = icms.pRedBCST = icms.vBCST = icms.pICMSST = icms.vICMSST = {};
        }

        // The model's current code is passed as the fallback, so an unaccepted one leaves it
        // unchanged; the base, rate and amount are copied either way.
        imp.PIS.CST = cstPis(l.cstPis.trimmed(), imp.PIS.CST);
        imp.PIS.vBC = l.basePis;
        imp.PIS.pPIS = l.aliqPis;
        imp.PIS.vPIS = l.valorPis;
        imp.COFINS.CST = cstCofins(l.cstCofins.trimmed(), imp.COFINS.CST);
        imp.COFINS.vBC = l.baseCofins;
        imp.COFINS.pCOFINS = l.aliqCofins;
        imp.COFINS.vCOFINS = l.valorCofins;
    }

    // Apart from the exempted ICMS, summed from the lines above, the totals are those stored in
    // the document row. Nothing here recomputes them, so the row and its lines must agree
    // beforehand.
    TICMSTot& tot = nfe.Total.ICMSTot;
    tot.vBC = m.baseIcms;
    tot.vICMS = m.totalIcms;
    tot.vICMSDeson = totalDesoneracao;
    tot.vBCST = tot.vST = tot.vFrete = tot.vSeg = tot.vII = tot.vIPI = {};
    tot.vProd = m.subtotal;
    tot.vDesc = m.desconto;
    tot.vOutro = m.outros;
    tot.vPIS = m.totalPis;
    tot.vCOFINS = m.totalCofins;
    tot.vNF = m.total;
    tot.vTotTrib = m.tribMun + m.tribImp + m.tribEst + m.tribFed;
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;

    preencherPagamentos(f, e, nfe);

    if (emp.responsavelTecnico) {
        TinfRespTec& rt = nfe.infRespTec;
        rt.CNPJ = f.responsavel.cnpj;
        rt.xContato = f.responsavel.contato;
        rt.email = f.responsavel.email;
        rt.fone = f.responsavel.fone;
        rt.hashCSRT.clear();
    }

    // The sale's observations, a line break, the company's note; an empty part adds no break.
    QStringList cpl;
    if (!m.observacoes.trimmed().isEmpty())
        cpl << m.observacoes;
    if (!emp.obsNfce.trimmed().isEmpty())
        cpl << emp.obsNfce;
    nfe.InfAdic.infCpl = cpl.join(QStringLiteral("\r\n"));
    nfe.InfAdic.infAdFisco = cst20 ? kTextoCST20 : QString();
}

// Reads the source and hands it to the overload below. That call stays outside the try because the
// overload adds the "Erro:" prefix itself; inside, its messages would carry it twice.
NotaFiscal& GerarNFCe(TDados& dados, ComponentesNFe& c, const EmissaoNFCe& e)
{
    std::optional<FonteNFCe> f;
    try {
        f = lerFonteNFCe(dados, e);
    } catch (const Erro& ex) {
        throw Erro(QStringLiteral("Erro:") + ex.mensagem());
    } catch (const std::exception& ex) {
        throw Erro(QStringLiteral("Erro:") + QString::fromUtf8(ex.what()));
    }
    return GerarNFCe(c, e, *f);
}

// Adds a document to the component's list, fills it and returns a reference to that entry. With
// `escreverXml` false it stops at the filled model, without generating XML.
NotaFiscal& GerarNFCe(ComponentesNFe& c, const EmissaoNFCe& e, const FonteNFCe& f, bool escreverXml)
{
    try {
        NotaFiscal& nota = c.VORaNFe.NotasFiscais().Add();
        preencherNFCe(f, e, nota.NFe());
        if (f.tipoImpressora == u"1" || f.tipoImpressora == u"2") {
            if (AjustesDANFe* a = c.danfe()) {
                // The receipt shows three tax figures while the row stores four: the import share
                // is added to the federal one. The component is notified after all three are set.
                a->vTribFed = f.mestre.tribFed + f.mestre.tribImp;
                a->vTribEst = f.mestre.tribEst;
                a->vTribMun = f.mestre.tribMun;
                c.avisarDANFe(c.DANFE);
            }
        }
        // Generation is called on the list, not on this note alone, so other documents still in
        // the list are part of the call.
        if (escreverXml)
            c.VORaNFe.NotasFiscais().GerarNFe();
        return nota;
    } catch (const Erro& ex) {
        throw Erro(QStringLiteral("Erro:") + ex.mensagem());
    } catch (const std::exception& ex) {
        throw Erro(QStringLiteral("Erro:") + QString::fromUtf8(ex.what()));
    }
}

} // namespace quorel::issuing
