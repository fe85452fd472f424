/*
 * Turns each payment message into an Integrador document, sends it through the client and reads
 * the answer into a reply object. The client operations at the end delegate to trocar, which
 * stamps a fresh session number on the caller's request, serialises it with EscritorVFPe and
 * passes the answer to setXML. That call stores the raw text and runs the reply's Ler, which
 * clears the parsed fields before it fills them by tag through LeitorResposta. A writer is used in
 * one fixed sequence: construction, parameters in document order, then fechar.
 */
#include "fiscal/sat/vfpe.h"

#include "fiscal/core/xml/leitor.h"

namespace quorel {

namespace {

const QString kComponente = QStringLiteral("VFP-e");

// Writes one VFP-e request: the Integrador frame, the Construtor with the validator key, then
// the parameters (every value through the text filter).
class EscritorVFPe {
public:
    EscritorVFPe(int identificador, const QString& metodo, const QString& chaveValidador)
        : FMetodo(FGerador)
        , FParametro(FGerador)
    {
        FGerador.Opcoes.IdentarXML = false;
        // The flag is off while GerarMetodo runs, and the Parametros group is opened by hand
        // below, so that the Construtor group with the key comes before the parameters.
        FMetodo.FAdicionarParametros = false;
        FMetodo.GerarMetodo(identificador, kComponente, metodo);
        TConstrutor(FGerador).GerarConstrutor(QStringLiteral("chaveAcessoValidador"), chaveValidador, tcStr);
        FGerador.wGrupo(u"Parametros");
    }
    void texto(const char* nome, const QString& valor) { FParametro.GerarParametro(QLatin1StringView(nome), valor, tcStr); }
    void inteiro(const char* nome, int valor) { FParametro.GerarParametro(QLatin1StringView(nome), valor, tcInt); }
    void decimal(const char* nome, double valor) { FParametro.GerarParametro(QLatin1StringView(nome), valor, tcDe2); }
    void logico(const char* nome, bool valor) { FParametro.GerarParametro(QLatin1StringView(nome), valor, tcBoolStr); }
    // Call it once, after the last parameter. The flag goes back on before FinalizarMetodo,
    // undoing the state set up by the constructor, and callers receive the converted text, not the
    // generator's own string.
    QString fechar()
    {
        FMetodo.FAdicionarParametros = true;
        FMetodo.FinalizarMetodo();
        return PassarPorAnsi(FGerador.ArquivoFormatoXML);
    }
    bool semAlertas() const { return FGerador.ListaDeAlertas.isEmpty(); }

private:
    // Must stay the first member: members are initialised in declaration order, and the two below
    // are constructed from it.
    TGerador FGerador;
    TMetodo FMetodo;
    TParametro FParametro;
};

// Field reads of the replies never raise: a missing or malformed field is empty or zero.
struct LeitorResposta {
    TLeitor l;
    explicit LeitorResposta(const QString& texto)
    {
        l.Arquivo = texto;
        // The current group is the whole text, so fields can be asked for in any order without
        // entering a group first.
        l.Grupo = texto;
    }
    QString texto(const char* tag)
    {
        try {
            return l.rCampo(tcStr, QLatin1StringView(tag)).toString();
        } catch (const std::exception&) {
            return {};
        }
    }
    // Gives 12 for " 12 ", but 0 for "12,5", for an empty text or for a value beyond the int
    // range, so a caller cannot tell a real zero from an unreadable field.
    int inteiro(const char* tag) { return texto(tag).trimmed().toInt(); }
    double decimal(const char* tag) { return texto(tag).trimmed().replace(u',', u'.').toDouble(); }
};

// The 'f' format keeps exponents out, and the number of decimals follows the value: 10.5 gives
// "10,5" and 100.0 gives "100".
QString decimalDoValidador(double v)
{
    // The shortest decimal form, "," as separator, no thousands separator.
    return QString::number(v, 'f', QLocale::FloatingPointShortest).replace(u'.', u',');
}

} // namespace

// ---- Requests --------------------------------------------------------------------------------

void TEnviarPagamento::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    ChaveRequisicao.clear();
    Estabelecimento.clear();
    SerialPOS.clear();
    CNPJ.clear();
    IcmsBase = 0;
    ValorTotalVenda = 0;
}

// The calls below fix the parameter order. This is not the inverse of setAsXMLString, which reads
// a flat form and takes in neither the flags nor the currency and origin.
QString TEnviarPagamento::AsXMLString() const
{
    EscritorVFPe w(Identificador, QStringLiteral("EnviarPagamento"), ChaveAcessoValidador);
    w.texto("ChaveRequisicao", ChaveRequisicao);
    w.texto("Estabelecimento", Estabelecimento);
    w.texto("SerialPos", SerialPOS);
    w.texto("Cnpj", CNPJ);
    w.decimal("IcmsBase", IcmsBase);
    // The comparison is exact, so a key that differs in letter case or has a stray space takes the
    // other branch. IcmsBase does not depend on the key.
    if (ChaveAcessoValidador == QStringView(kChaveAcessoValidadorPadrao))
        w.texto("ValorTotalVenda", decimalDoValidador(ValorTotalVenda));
    else
        w.decimal("ValorTotalVenda", ValorTotalVenda);
    w.logico("HabilitarMultiplosPagamentos", HabilitarMultiplosPagamentos);
    w.logico("HabilitarControleAntiFraude", HabilitarControleAntiFraude);
    w.texto("CodigoMoeda", CodigoMoeda);
    w.logico("EmitirCupomNFCE", EmitirCupomNFCE);
    w.texto("OrigemPagamento", OrigemPagamento);
    return w.fechar();
}

void TEnviarPagamento::setAsXMLString(const QString& xml)
{
    // Clearing comes before the identifier check, so a failed load leaves the object emptied and
    // not with its former values. The flags, CodigoMoeda and OrigemPagamento survive a load.
    Clear();
    LeitorResposta r(xml);
    bool ok = false;
    const QString id = r.texto("identificador").trimmed();
    Identificador = id.toInt(&ok);
    // A missing identifier is reported too, because texto gives an empty string for it and toInt
    // refuses that. The other fields fall back to empty or zero without an error.
    if (!ok) throw Erro(u'\'' + id + QStringLiteral("' não é um valor inteiro válido"));
    ChaveAcessoValidador = r.texto("chaveAcessoValidador");
    ChaveRequisicao = r.texto("chaveRequisicao");
    Estabelecimento = r.texto("Estabelecimento");
    CNPJ = r.texto("CNPJ");
    SerialPOS = r.texto("SerialPOS");
    IcmsBase = r.decimal("IcmsBase");
    ValorTotalVenda = r.decimal("ValorTotalVenda");
}

void TStatusPagamento::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    CodigoAutorizacao.clear();
    Bin.clear();
    DonoCartao.clear();
    DataExpiracao.clear();
    InstituicaoFinanceira.clear();
    Parcelas = 0;
    CodigoPagamento.clear();
    ValorPagamento = 0;
    IDFila = 0;
    Tipo.clear();
    UltimosQuatroDigitos = 0;
}

QString TStatusPagamento::AsXMLString() const
{
    // The method name is stated twice, here inside the document and again in the client operation
    // that sends it, so a change has to be made in both places.
    EscritorVFPe w(Identificador, QStringLiteral("EnviarStatusPagamento"), ChaveAcessoValidador);
    w.texto("CodigoAutorizacao", CodigoAutorizacao);
    w.texto("Bin", Bin);
    w.texto("DonoCartao", DonoCartao);
    w.texto("DataExpiracao", DataExpiracao);
    w.texto("InstituicaoFinanceira", InstituicaoFinanceira);
    w.inteiro("Parcelas", Parcelas);
    w.texto("CodigoPagamento", CodigoPagamento);
    w.decimal("ValorPagamento", ValorPagamento);
    w.inteiro("idFila", IDFila);
    w.texto("Tipo", Tipo);
    w.inteiro("UltimosQuatroDigitos", UltimosQuatroDigitos);
    return w.fechar();
}

void TVerificarStatusValidador::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    IDFila = 0;
    CNPJ.clear();
}

QString TVerificarStatusValidador::AsXMLString() const
{
    EscritorVFPe w(Identificador, QStringLiteral("VerificarStatusValidador"), ChaveAcessoValidador);
    w.inteiro("idFila", IDFila);
    // Tag spelling belongs to the individual request: cnpj here, Cnpj in TEnviarPagamento and CNPJ
    // in TRespostaFiscal.
    w.texto("cnpj", CNPJ);
    return w.fechar();
}

void TRespostaFiscal::Clear()
{
    Identificador = 0;
    ChaveAcessoValidador.clear();
    IDFila = 0;
    ChaveAcesso.clear();
    Nsu.clear();
    NumerodeAprovacao.clear();
    Bandeira.clear();
    Adquirente.clear();
    CNPJ.clear();
    ImpressaoFiscal.clear();
    NumeroDocumento.clear();
}

// In spite of the type's name this is an outgoing request; its answer arrives as
// TRetornoRespostaFiscal.
QString TRespostaFiscal::AsXMLString() const
{
    EscritorVFPe w(Identificador, QStringLiteral("RespostaFiscal"), ChaveAcessoValidador);
    w.inteiro("idFila", IDFila);
    w.texto("ChaveAcesso", ChaveAcesso);
    w.texto("Nsu", Nsu);
    w.texto("NumerodeAprovacao", NumerodeAprovacao);
    w.texto("Bandeira", Bandeira);
    w.texto("Adquirente", Adquirente);
    w.texto("CNPJ", CNPJ);
    w.texto("ImpressaoFiscal", ImpressaoFiscal);
    w.texto("NumeroDocumento", NumeroDocumento);
    return w.fechar();
}

// ---- Replies ---------------------------------------------------------------------------------

void TRespostaPagamento::Clear()
{
    IntegradorResposta.Clear();
    IDPagamento = 0;
    Mensagem.clear();
    StatusPagamento.clear();
    Retorno.clear();
}

void TRespostaPagamento::Ler()
{
    // Clear leaves FXML alone, which matters because setXML has just filled it and the reads below
    // depend on it.
    Clear();
    LeitorResposta r(FXML);
    IDPagamento = r.inteiro("IDPagamento");
    Mensagem = r.texto("Mensagem");
    StatusPagamento = r.texto("StatusPagamento");
    Retorno = r.texto("retorno");
    // This reply has no path for a bare message: text without tags leaves the fields above empty
    // and can still be had from XML().
    IntegradorResposta.LerResposta(FXML);
}

namespace {
// A substring test, not a parse: one of the two words in any letter case is enough to treat the
// text as a document. An empty text counts as bare.
bool respostaCrua(const QString& texto)
{
    return !texto.contains(QStringLiteral("retorno"), Qt::CaseInsensitive)
        && !texto.contains(QStringLiteral("Integrador"), Qt::CaseInsensitive);
}

// Replies of one field: a bare message (no reply document) is the answer itself; a reply
// document gives its retorno and the integrator's fields.
void lerRetorno(const QString& xml, QString& destino, TIntegradorResposta& integrador)
{
    // This branch leaves integrador untouched. The callers run Clear beforehand, which keeps
    // fields of an earlier reply from surviving next to a bare message.
    if (respostaCrua(xml)) {
        destino = xml;
        return;
    }
    destino = LeitorResposta(xml).texto("retorno");
    integrador.LerResposta(xml);
}
} // namespace

void TRespostaStatusPagamento::Clear()
{
    IntegradorResposta.Clear();
    Retorno.clear();
}

void TRespostaStatusPagamento::Ler()
{
    Clear();
    lerRetorno(FXML, Retorno, IntegradorResposta);
}

void TRetornoRespostaFiscal::Clear()
{
    IntegradorResposta.Clear();
    IdRespostaFiscal.clear();
}

void TRetornoRespostaFiscal::Ler()
{
    Clear();
    // IdRespostaFiscal may therefore hold a bare message instead of an identifier.
    lerRetorno(FXML, IdRespostaFiscal, IntegradorResposta);
}

void TRespostaVerificarStatusValidador::Clear()
{
    IntegradorResposta.Clear();
    CodigoAutorizacao.clear();
    Bin.clear();
    DonoCartao.clear();
    DataExpiracao.clear();
    InstituicaoFinanceira.clear();
    Parcelas = 0;
    UltimosQuatroDigitos = 0;
    CodigoPagamento.clear();
    ValorPagamento = 0;
    IDFila = 0;
    Tipo.clear();
    Retorno.clear();
}

void TRespostaVerificarStatusValidador::Ler()
{
    Clear();
    LeitorResposta r(FXML);
    CodigoAutorizacao = r.texto("CodigoAutorizacao");
    Bin = r.texto("Bin");
    DonoCartao = r.texto("DonoCartao");
    DataExpiracao = r.texto("DataExpiracao");
    InstituicaoFinanceira = r.texto("InstituicaoFinanceira");
    Parcelas = r.inteiro("Parcelas");
    UltimosQuatroDigitos = r.inteiro("UltimosQuatroDigitos");
    CodigoPagamento = r.texto("CodigoPagamento");
    ValorPagamento = r.decimal("ValorPagamento");
    IDFila = r.inteiro("idFila");
    Tipo = r.texto("Tipo");
    Retorno = r.texto("retorno");
    IntegradorResposta.LerResposta(FXML);
}

// ---- The four operations of the integrator client --------------------------------------------

namespace {
// Pedido needs an Identificador and AsXMLString, Resposta a default constructor and setXML. The
// identifier is assigned before serialisation because the document carries it, and the same number
// goes to the send call, so both agree on the session.
template <typename Resposta, typename Pedido>
std::unique_ptr<Resposta> trocar(VIZUzOdezidivor& cliente, Pedido& pedido, const QString& metodo,
                                 QString (VIZUzOdezidivor::*enviar)(const QString&, int, const QString&))
{
    auto resposta = std::make_unique<Resposta>();
    const int sessao = cliente.GerarNumeroSessao();
    pedido.Identificador = sessao;
    // The reply is parsed at once, so callers get it already filled. If sending or reading throws,
    // the unique_ptr frees it and the request keeps its new identifier.
    resposta->setXML((cliente.*enviar)(metodo, sessao, pedido.AsXMLString()));
    return resposta;
}
} // namespace

// The request is taken by non-const reference since its Identificador is overwritten; sending the
// same object again draws another session number.
std::unique_ptr<TRespostaPagamento> VIZUzOdezidivor::EnviarPagamento(TEnviarPagamento& Pagamento)
{
    return trocar<TRespostaPagamento>(*this, Pagamento, QStringLiteral("EnviarPagamento"), &VIZUzOdezidivor::enviarVFPe);
}

std::unique_ptr<TRespostaStatusPagamento> VIZUzOdezidivor::EnviarStatusPagamento(TStatusPagamento& StatusPagamento)
{
    return trocar<TRespostaStatusPagamento>(*this, StatusPagamento, QStringLiteral("EnviarStatusPagamento"),
                                            &VIZUzOdezidivor::enviarVFPe);
}

std::unique_ptr<TRespostaVerificarStatusValidador>
VIZUzOdezidivor::VerificarStatusValidador(TVerificarStatusValidador& AVerificarStatusValidador)
{
    return trocar<TRespostaVerificarStatusValidador>(*this, AVerificarStatusValidador,
                                                     QStringLiteral("VerificarStatusValidador"),
                                                     &VIZUzOdezidivor::enviarVFPe);
}

std::unique_ptr<TRetornoRespostaFiscal> VIZUzOdezidivor::RespostaFiscal(TRespostaFiscal& ARespostaFiscal)
{
    return trocar<TRetornoRespostaFiscal>(*this, ARespostaFiscal, QStringLiteral("RespostaFiscal"),
                                          &VIZUzOdezidivor::enviarVFPe);
}

} // namespace quorel
