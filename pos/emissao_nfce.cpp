/*
 * Issues the fiscal document of a sale being paid and closes the sale with it. An online attempt
 * first settles a signed document left by an earlier one, then copies the sale, builds and signs
 * the document, stores it and only then sends it; the answer leads to closing, discarding or
 * contingency. SAT and MF-e companies branch off to the device before any of that. m_nfce and
 * m_numero hold the row and number under work, set by copiar or recuperar, and later steps read
 * the document as item 0 of the component's list. btnTransmitirClick and Contingencia return true
 * only after vFinalizou is set.
 */
#include "pos/emissao_nfce.h"

#include "fiscal/issuing/dmsat.h"
#include "fiscal/issuing/preenchimento_cfe.h"

#include "app/dados.h"
#include "app/dialogos.h"
#include "base/errors.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/dmsat.h"
#include "fiscal/issuing/preenchimento_cfe.h"
#include "fiscal/issuing/preenchimento_nfce.h"
#include "fiscal/issuing/retorno_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "pos/estoque_fiscal.h"
#include "pos/nfce_copia.h"
#include "pos/pagamento.h"
#include "pos/pdv.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

namespace quorel::pos {

using issuing::DesfechoNFCe;
using issuing::RespostaNFCe;

namespace {

const QString& mensagemSemProduto()
{
    static const QString m = QStringLiteral("Não Existe Produto Cadastrado Para Venda!\rVá na tela cadastro de produtos\r e marque a opção Permitir Venda");
    return m;
}

// The project's own exceptions carry their text in mensagem(), so they are tried first; what() is
// read as UTF-8 for the others.
QString textoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    if (const auto* banco = dynamic_cast<const ErroBanco*>(&e))
        return banco->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

EmissaoNFCeVenda::EmissaoNFCeVenda(PagamentoLogica& pagamento, issuing::TdmNFe& modulo)
    : m_pag(pagamento)
    , m_dados(pagamento.dados())
    , m_dialogos(pagamento.dialogos())
    , m_modulo(modulo)
{
}

// The progress callback is optional, and testing it here spares each caller the check.
void EmissaoNFCeVenda::passo(int p)
{
    if (m_pag.progresso)
        m_pag.progresso(p);
}

// Loads m_ajustes from one joined row. The LEFT JOINs keep the company's row when its parameters
// or this terminal are not registered: those columns come back null, read as empty text, and give
// version 0 and flags that are off.
void EmissaoNFCeVenda::lerAjustes()
{
    // What the issue reads of the settings, in one read.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT P.VERSAODF, P.TIPO_APLICATIVO, E.EXIBE_ESTOQUE_FISCAL, T.USAGAVETA, T.IMPRIME FROM EMPRESA E "
                       "LEFT JOIN VENDAS_PARAMETROS P ON P.EMPRESA = E.CODIGO LEFT JOIN VENDAS_TERMINAIS T ON T.NOME = ? "
                       "WHERE E.CODIGO = ?"),
        { m_dados.nometerminal, m_dados.idEmpresa });
    // Cleared before the row is looked for, so a company that is not found leaves the defaults and
    // not the values of an earlier read.
    m_ajustes = Ajustes();
    if (!q.next())
        return;
    const auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    bool ok = false;
    m_ajustes.versao = t(0).toInt(&ok);
    if (!ok)
        m_ajustes.versao = 0;
    m_ajustes.tipoAplicativo = t(1);
    m_ajustes.estoqueFiscal = t(2) == QLatin1String("S");
    m_ajustes.gaveta = t(3) == QLatin1String("S");
    m_ajustes.perguntaImprimir = t(4) == QLatin1String("S");
    m_ajustesLidos = true;
}

// Reads the settings again at each attempt and configures the one component that will be used. It
// has to run before cfe() is asked, as that answer comes from the settings. An empty version
// becomes 0 and is refused like 1 and 2; 3 is the lowest that passes.
bool EmissaoNFCeVenda::preparar()
{
    lerAjustes();
    if (m_ajustes.versao <= 2) {
        m_dialogos.mensagem(QStringLiteral("Informe a Versão do NFCE "), Dialogos::Tipo::Aviso);
        return false;
    }
    if (cfe())
        issuing::TDMSat::global(m_dados).ConfiguraSAT();
    else
        m_modulo.ConfiguraNFCe();
    return true;
}

// Looks only at m_ajustes, so lerAjustes must have run before the answer means anything.
bool EmissaoNFCeVenda::cfe() const
{
    return m_ajustes.tipoAplicativo == QLatin1String("S") || m_ajustes.tipoAplicativo == QLatin1String("M");
}

// Relies on exceptions for refusals: the lines after EmitirCFeDaVenda run only if it returns, and
// btnTransmitirClick catches and shows what it throws.
bool EmissaoNFCeVenda::emitirCFe()
{
    // A SAT or MF-e company: the sale's fiscal copy goes to the device (or the integrator) as a
    // CF-e; the device's acceptance is recorded with the closing of the sale in one transaction,
    // then the extract prints. There is no contingency: a refusal leaves the sale open.
    if (copiar() == 0) {
        m_dialogos.mensagem(mensagemSemProduto(), Dialogos::Tipo::Aviso);
        return false;
    }
    passo(50);
    // The first callback closes the sale with the number that copiar left in m_numero, so the copy
    // has to come first.
    issuing::EmitirCFeDaVenda(
        m_dados, issuing::TDMSat::global(m_dados), m_pag.venda().codigo,
        [this] {
            m_pag.FechaVenda(QStringLiteral("S"), m_numero);
            m_pag.ApagaFpgZerada();
        },
        [this](const QString& aviso) { m_dialogos.mensagem(aviso, Dialogos::Tipo::Aviso); }, [this](int p) { passo(p); });
    passo(100);
    m_pag.vFinalizou = true;
    if (m_pag.aoFinalizar)
        m_pag.aoFinalizar();
    return true;
}

// Returns true when the issue may go on: the check is switched off, nothing is short, products
// were already changed, or a second look finds the shortage gone. Otherwise the operator is told
// and the issue stops before a document is built.
bool EmissaoNFCeVenda::ChecaEstoqueFiscal()
{
    if (!m_ajustesLidos)
        lerAjustes();
    if (!m_ajustes.estoqueFiscal)
        return true;
    const int venda = m_pag.venda().codigo;
    if (!EstoqueFiscalLogica::VerificaEstoqueFiscal(m_dados, venda))
        return true;
    EstoqueFiscalLogica lista(m_dados, m_dialogos);
    // The list starts from the payment's flag, and its value is taken back below only if the list
    // reports a change, so opening and closing it untouched keeps the earlier state.
    lista.vMudouEstoque = m_pag.vMudouEstoque;
    if (!lista.abrir(venda).isEmpty() && m_pag.abrirEstoqueFiscal)
        m_pag.abrirEstoqueFiscal(lista);
    if (lista.mudou())
        m_pag.vMudouEstoque = lista.vMudouEstoque;
    // The stock is queried again only if no product was changed; with vMudouEstoque set, the issue
    // goes on without a second look.
    if (!m_pag.vMudouEstoque && EstoqueFiscalLogica::VerificaEstoqueFiscal(m_dados, venda)) {
        m_dialogos.mensagem(QStringLiteral("Existem produtos sem estoque fiscal!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

// Copies the sale to its fiscal rows and remembers the row and number for the later steps. The
// result is the count of lines; callers stop at 0, before a document is built.
int EmissaoNFCeVenda::copiar()
{
    CopiaNFCe copia(m_dados);
    m_nfce = copia.ImportaPedido(m_pag.venda().codigo);
    m_numero = copia.numero();
    return copia.linhas();
}

// Leaves exactly the new document in the component's list, which is cleared first because the
// later steps take item 0. Nothing is written to NFCE_MASTER here: gravarDocumento or
// concluirContingencia does that. The normal result is true each time, so a failure can show only
// as an exception.
bool EmissaoNFCeVenda::gerar(bool contingencia)
{
    TVORaNFe& nfe = m_modulo.VORaNFe();
    nfe.NotasFiscais().Clear();
    const issuing::EmissaoNFCe e
        = issuing::emissaoDaVenda(m_dados, m_pag.venda().codigo, contingencia ? QStringLiteral("OFF") : QStringLiteral("ON"));
    NotaFiscal& nota = issuing::GerarNFCe(m_dados, m_modulo.componentes(), e);
    // Signed and checked here: the row keeps exactly what is sent or printed.
    nota.Assinar();
    nota.Validar();
    return true;
}

// Stores the key and signed XML before sending, so that recuperar can find the document if the
// exchange is cut short.
void EmissaoNFCeVenda::gravarDocumento(int nfce)
{
    NotaFiscal& nota = m_modulo.VORaNFe().NotasFiscais().Items(0);
    m_dados.Conexao.emTransacao([&] {
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ? AND SITUACAO = 'O'"),
            { nota.NumID(), nota.XMLAssinado(), nfce });
        // No row matched, so it is no longer open ('O'). The exception stops the attempt before
        // anything is sent.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A NFC-e desta venda mudou em outro terminal; feche a tela e confira a venda."));
    });
}

void EmissaoNFCeVenda::descartarDocumento(int nfce, const QString& chave)
{
    // The authority does not hold it: the next attempt builds the document again (same number,
    // same numeric code), and the key stays in the row until an answer replaces it.
    m_dados.Conexao.emTransacao([&] {
        // The key in the condition protects a newer document: if the row already holds another
        // key, nothing is erased. Without its XML the row fails the signature test in recuperar,
        // so the next attempt starts afresh.
        m_dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET XML = NULL WHERE CODIGO = ? AND SITUACAO = 'O' AND CHAVE = ?"),
                                 { nfce, chave });
    });
}

// Settles what an earlier attempt left in the sale's fiscal row. Nenhuma lets the caller build a
// new document, Finalizada means the sale was closed here, Parar ends the attempt with the sale
// open, and Contingencia asks for an offline document. With transmitir false a stored contingency
// document is closed without being sent, but an online one is still consulted.
EmissaoNFCeVenda::Recuperacao EmissaoNFCeVenda::recuperar(int venda, bool transmitir)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NUMERO, SITUACAO, XML FROM NFCE_MASTER WHERE FK_VENDA = ? "
                                                          "AND FKEMPRESA = ? ORDER BY CODIGO"),
                                           { venda, m_dados.idEmpresa });
    if (!q.next())
        return Recuperacao::Nenhuma;
    const int codigo = q.value(0).toInt();
    const int numero = q.value(1).toInt();
    const QString situacao = q.value(2).toString().trimmed();
    const QString xml = q.value(3).toString();
    // The values are already copied, so the query is released before the network exchange and the
    // updates that follow.
    q.finish();
    // Only an open row with a signed XML can have been sent or printed; any other leaves nothing
    // to settle.
    if (situacao != QLatin1String("O") || !xml.contains(QLatin1String("<Signature")))
        return Recuperacao::Nenhuma;
    TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
    notas.Clear();
    if (!notas.LoadFromString(xml))
        return Recuperacao::Nenhuma;
    // despachar and concluirContingencia write to this row and number, and copiar does not run on
    // these paths, so they are set here.
    m_nfce = codigo;
    m_numero = numero;
    NotaFiscal& nota = notas.Items(0);
    const QString chave = nota.NumID();
    if (nota.NFe().Ide.tpEmis == TpcnTipoEmissao::teOffLine) {
        // A contingency document is never built again: it goes (or is recorded) as it is.
        if (!transmitir)
            return concluirContingencia() ? Recuperacao::Finalizada : Recuperacao::Parar;
        const RespostaNFCe r = issuing::EnviarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
        if (r.registra())
            return despachar(r) ? Recuperacao::Finalizada : Recuperacao::Parar;
        // Without an answer the sale still closes, as the contingency document is valid to print
        // and can be sent later.
        if (r.desfecho == DesfechoNFCe::SemResposta)
            return concluirContingencia() ? Recuperacao::Finalizada : Recuperacao::Parar;
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return Recuperacao::Parar;
    }
    // A signed document that may have reached the authority: its consult decides.
    const RespostaNFCe r = issuing::ConsultarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
    if (r.registra())
        return despachar(r) ? Recuperacao::Finalizada : Recuperacao::Parar;
    // It is unknown whether the authority holds the document, so it is not discarded here; the
    // caller goes on to contingency with m_nfce already pointing to this row.
    if (r.desfecho == DesfechoNFCe::SemResposta)
        return Recuperacao::Contingencia;
    if (r.desfecho == DesfechoNFCe::Falha) {
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return Recuperacao::Parar;
    }
    // The consult was answered and gave nothing to record, so the stored document is dropped and
    // the caller builds it again.
    descartarDocumento(codigo, chave);
    notas.Clear();
    return Recuperacao::Nenhuma;
}

// Runs the whole online issue for the sale. Exceptions from any step end here as a message and a
// false result.
bool EmissaoNFCeVenda::btnTransmitirClick()
{
    if (!m_dados.TerminalCaixa)
        return false;
    try {
        if (!preparar())
            return false;
        passo(0);
        passo(25);
        m_pag.TipoEmissao = QStringLiteral("ON");
        m_modulo.VORaNFe().NotasFiscais().Clear();
        if (!ChecaEstoqueFiscal())
            return false;
        if (cfe())
            return emitirCFe();
        // Settling the earlier document comes before copiar, so that a sale whose document was
        // already accepted is closed with that answer and not issued twice.
        switch (recuperar(m_pag.venda().codigo, true)) {
        case Recuperacao::Finalizada: return true;
        case Recuperacao::Parar: return false;
        case Recuperacao::Contingencia:
            m_dialogos.mensagem(QStringLiteral("Falha na conexão com o servidor SEFAZ!\r\nNFCe será emitido em contingência!"),
                                Dialogos::Tipo::Aviso);
            return Contingencia(QStringLiteral("T"));
        case Recuperacao::Nenhuma: break;
        }
        if (copiar() == 0) {
            m_dialogos.mensagem(mensagemSemProduto(), Dialogos::Tipo::Aviso);
            return false;
        }
        passo(50);
        {
            // The reads of the filling and the storing of what is sent: one transaction.
            Transacao t(m_dados.Conexao);
            gerar(false);
            // Has to be committed before the sending below: should the program stop in the middle
            // of the exchange, the next attempt finds the signed document and consults it.
            gravarDocumento(m_nfce);
            t.commit();
        }
        passo(75);
        RespostaNFCe r = issuing::EnviarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
        if (r.desfecho == DesfechoNFCe::SemResposta && r.podeTerSidoRecebido) {
            // The request may have arrived: before another key is issued for this number, ask.
            const RespostaNFCe consulta = issuing::ConsultarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
            // The consult replaces the first answer only if it brings something to record;
            // otherwise r stays without an answer and leads to contingency below.
            if (consulta.registra())
                r = consulta;
        }
        if (r.registra())
            return despachar(r);
        switch (r.desfecho) {
        case DesfechoNFCe::SemResposta:
            m_dialogos.mensagem(QStringLiteral("Falha na conexão com o servidor SEFAZ!\r\nNFCe será emitido em contingência!"),
                                Dialogos::Tipo::Aviso);
            return Contingencia(QStringLiteral("T"));
        case DesfechoNFCe::Rejeitada:
            // A rejected document is of no further use: with its XML cleared, the next attempt
            // builds one from the corrected data.
            descartarDocumento(m_nfce, r.chave);
            m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
            return false;
        default:
            // If the request may have arrived, the XML stays in the row so that the next attempt
            // consults it before building another.
            if (!r.podeTerSidoRecebido)
                descartarDocumento(m_nfce, r.chave);
            m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
            return false;
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Aviso);
        return false;
    }
}

// Issues the offline document. Mode "C" is a fresh start and does the checks, recovery and copy
// itself. Any other mode, such as the "T" passed by btnTransmitirClick, skips them and needs the
// settings read and m_nfce and m_numero already set.
bool EmissaoNFCeVenda::Contingencia(const QString& modo)
{
    if (!m_dados.TerminalCaixa)
        return false;
    try {
        if (modo == QLatin1String("C")) {
            passo(0);
            if (!preparar())
                return false;
            passo(25);
            if (cfe()) {
                m_dialogos.mensagem(QStringLiteral("O CF-e não tem emissão em contingência: use F4 para enviá-lo ao SAT."),
                                    Dialogos::Tipo::Aviso);
                return false;
            }
            m_pag.TipoEmissao = QStringLiteral("OFF");
            m_modulo.VORaNFe().NotasFiscais().Clear();
            if (!ChecaEstoqueFiscal())
                return false;
            // A Contingencia result falls to the default and goes on, since an offline document is
            // what is being made here anyway.
            switch (recuperar(m_pag.venda().codigo, false)) {
            case Recuperacao::Finalizada: return true;
            case Recuperacao::Parar: return false;
            default: break;
            }
            if (copiar() == 0) {
                m_dialogos.mensagem(mensagemSemProduto(), Dialogos::Tipo::Aviso);
                return false;
            }
            passo(50);
        }
        // The contingency document, built once: emission type 9, its justification and time,
        // and its own key; the one printed and later sent.
        {
            Transacao t(m_dados.Conexao);
            gerar(true);
            t.commit();
        }
        passo(75);
        return concluirContingencia();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Aviso);
        return false;
    }
}

// Shows the broken business rules in one message; an empty text means that none was broken.
bool EmissaoNFCeVenda::ValidaNegocios()
{
    const QString erros = issuing::ErrosRegrasNFCe(m_modulo.VORaNFe());
    if (erros.isEmpty())
        return true;
    m_dialogos.mensagem(erros, Dialogos::Tipo::Aviso);
    return false;
}

// Closes the sale with the offline document in the component's list, either just built by gerar or
// loaded by recuperar. Both leave it as item 0 and m_nfce on its row.
bool EmissaoNFCeVenda::concluirContingencia()
{
    // Checked before anything is kept: a document the authority would refuse is neither stored
    // nor printed, and the sale stays open.
    if (!ValidaNegocios())
        return false;
    NotaFiscal& nota = m_modulo.VORaNFe().NotasFiscais().Items(0);
    // Read once, so the issue and exit columns receive equal values.
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    m_dados.Conexao.emTransacao([&] {
        // SITUACAO remains 'O' although ABERTO becomes 'N': the document still awaits the
        // authority, and recuperar looks for that same state.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ?, FLAG = 'N', ABERTO = 'N', SITUACAO = 'O', DATA_EMISSAO = ?, "
                           "DATA_SAIDA = ?, HORA_EMISSAO = ?, HORA_SAIDA = ?, FK_VENDA = ? WHERE CODIGO = ? AND SITUACAO = 'O'"),
            { nota.NumID(), nota.XMLAssinado(), hoje, hoje, agora, agora, m_pag.venda().codigo, m_nfce });
        // Throwing here comes before FechaVenda, so a row changed elsewhere leaves the sale open.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A NFC-e desta venda mudou em outro terminal; feche a tela e confira a venda."));
        m_pag.FechaVenda(QStringLiteral("S"), m_numero);
    },
                                 50);
    // From here on the closing is committed. Printing handles its own device errors, and the
    // screen is notified last, through aoFinalizar.
    passo(100);
    imprimirDepois(true);
    m_pag.vFinalizou = true;
    if (m_pag.aoFinalizar)
        m_pag.aoFinalizar();
    return true;
}

// Needs an answer whose registra() is true, as its callers check. Such an answer closes the sale
// even when it is not an authorization; only an authorized document is saved to file and printed,
// while for the others the returned text is shown.
bool EmissaoNFCeVenda::despachar(const RespostaNFCe& r)
{
    // The answer and the closing of the sale are one: both are kept, or neither.
    m_dados.Conexao.emTransacao([&] {
        issuing::RegistrarRespostaNFCe(m_dados, m_nfce, r);
        m_pag.FechaVenda(QStringLiteral("S"), m_numero);
    },
                                 50);
    passo(100);
    if (r.desfecho == DesfechoNFCe::Autorizada) {
        TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
        // The sale is already committed, so a file that cannot be written gives a warning and the
        // printing still follows.
        try {
            if (notas.Count() > 0)
                notas.Items(0).GravarXML();
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QStringLiteral("A NFC-e foi autorizada, mas o arquivo XML não foi gravado: ") + textoErro(e),
                                Dialogos::Tipo::Aviso);
        }
        imprimirDepois(false);
    } else {
        m_dialogos.mensagem(issuing::textoRetornoNFCe(r), Dialogos::Tipo::Aviso);
    }
    m_pag.vFinalizou = true;
    if (m_pag.aoFinalizar)
        m_pag.aoFinalizar();
    return true;
}

// Opens the drawer, then prints. Each device has its own try block, so a drawer that fails does
// not keep the document from printing.
void EmissaoNFCeVenda::imprimirDepois(bool contingencia)
{
    // The sale is closed: a drawer or printer that fails is told, and the sale stays closed.
    if (!m_ajustesLidos)
        lerAjustes();
    if (m_ajustes.gaveta) {
        try {
            TVORaPosPrinter& p = m_modulo.VORaPosPrinter1();
            if (p.Ativo())
                p.AbrirGaveta(1);
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QStringLiteral("Erro ao abrir a gaveta: ") + textoErro(e), Dialogos::Tipo::Aviso);
        }
    }
    // The question is asked only where the setting wants it. In contingency, vImprime false prints
    // at once and true asks; otherwise perguntaImprimir decides in the same way. A "no" also skips
    // the order printed at the end.
    const bool imprimir = contingencia
        ? (!m_pag.vImprime || m_dialogos.confirmar(QStringLiteral("Deseja Imprimir Contingência?")))
        : (!m_ajustes.perguntaImprimir || m_dialogos.confirmar(QStringLiteral("Deseja Imprimir NFC-e?")));
    if (!imprimir)
        return;
    try {
        m_modulo.ImprimirDocumentos();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao imprimir a NFC-e: ") + textoErro(e), Dialogos::Tipo::Aviso);
    }
    // The document declared similar products: the customer also gets the items really sold.
    if (m_ajustes.estoqueFiscal && m_pag.vMudouEstoque) {
        try {
            m_pag.ImprimePedido();
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QStringLiteral("Erro ao imprimir o pedido: ") + textoErro(e), Dialogos::Tipo::Aviso);
        }
    }
}

} // namespace quorel::pos
