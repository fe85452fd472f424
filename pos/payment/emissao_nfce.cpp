#include "pos/payment/emissao_nfce.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/trabalhador.h"
#include "issuing/dmnfe.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/retorno_nfce.h"
#include "issuing/sat/dmsat.h"
#include "issuing/sat/preenchimento_cfe.h"
#include "fiscal/nfe/componente_nfe.h"
#include "pos/payment/estoque_fiscal.h"
#include "pos/payment/nfce_copia.h"
#include "pos/payment/pagamento.h"
#include "pos/sale/pdv.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>
#include <utility>

namespace quorel::pos {

using issuing::DesfechoNFCe;
using issuing::RespostaNFCe;

namespace {

const QString& mensagemSemProduto()
{
    static const QString m = QStringLiteral("Não Existe Produto Cadastrado Para Venda!\rVá na tela cadastro de produtos\r e marque a opção Permitir Venda");
    return m;
}

// A document the business rules refuse, raised inside the transaction that built it: the
// transaction is undone (its locks let go) before the operator reads why.
struct RecusaDasRegras {
    QString mensagem;
};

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

void EmissaoNFCeVenda::passo(int p)
{
    if (m_pag.progresso)
        m_pag.progresso(p);
}

void EmissaoNFCeVenda::lerAjustes()
{
    // What the issue reads of the settings, in one read.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT P.VERSAODF, P.TIPO_APLICATIVO, E.EXIBE_ESTOQUE_FISCAL, T.USAGAVETA, T.IMPRIME FROM EMPRESA E "
                       "LEFT JOIN VENDAS_PARAMETROS P ON P.EMPRESA = E.CODIGO LEFT JOIN VENDAS_TERMINAIS T ON T.NOME = ? "
                       "WHERE E.CODIGO = ?"),
        {m_dados.nometerminal, m_dados.idEmpresa});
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

bool EmissaoNFCeVenda::preparar()
{
    const int venda = m_pag.venda().codigo;
    m_faltaEstoqueFiscal.reset();
    m_pendente.reset();
    m_pendenteLido = false;
    {
        // Everything the issue reads before the copy, in one read-only transaction whose
        // statements are prepared once per connection (its end writes nothing to the disk): the
        // settings, the component's set-up, the fiscal stock check and the document the sale
        // already has.
        Transacao t(m_dados.Conexao, ModoTransacao::Leitura);
        lerAjustes();
        if (m_ajustes.versao > 2) {
            if (!cfe())
                m_modulo.ConfiguraNFCe();
            m_faltaEstoqueFiscal = m_ajustes.estoqueFiscal && EstoqueFiscalLogica::VerificaEstoqueFiscal(m_dados, venda);
            if (!cfe()) {
                m_pendente = lerPendente(venda);
                m_pendenteLido = true;
            }
        }
        t.commit();
    }
    if (m_ajustes.versao <= 2) {
        m_dialogos.mensagem(QStringLiteral("Informe a Versão do NFCE "), Dialogos::Tipo::Aviso);
        return false;
    }
    if (cfe())
        issuing::TDMSat::global(m_dados).ConfiguraSAT();
    return true;
}

bool EmissaoNFCeVenda::cfe() const
{
    return m_ajustes.tipoAplicativo == QLatin1String("S") || m_ajustes.tipoAplicativo == QLatin1String("M");
}

bool EmissaoNFCeVenda::emitirCFe()
{
    // A SAT or MF-e company: the sale's fiscal copy goes to the device (or the integrator) as a
    // CF-e; the device's acceptance is recorded with the closing of the sale in one transaction,
    // then the extract prints. There is no contingency: a refusal leaves the sale open.
    CopiaNFCe copia(m_dados);
    m_nfce = copia.ImportaPedido(m_pag.venda().codigo);
    m_numero = copia.numero();
    if (copia.linhas() == 0) {
        m_dialogos.mensagem(mensagemSemProduto(), Dialogos::Tipo::Aviso);
        return false;
    }
    passo(50);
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

bool EmissaoNFCeVenda::ChecaEstoqueFiscal()
{
    if (!m_ajustesLidos)
        lerAjustes();
    if (!m_ajustes.estoqueFiscal)
        return true;
    const int venda = m_pag.venda().codigo;
    if (!m_faltaEstoqueFiscal)
        m_faltaEstoqueFiscal = EstoqueFiscalLogica::VerificaEstoqueFiscal(m_dados, venda);
    const bool falta = *m_faltaEstoqueFiscal;
    m_faltaEstoqueFiscal.reset();
    if (!falta)
        return true;
    EstoqueFiscalLogica lista(m_dados, m_dialogos);
    lista.vMudouEstoque = m_pag.vMudouEstoque;
    if (!lista.abrir(venda).isEmpty() && m_pag.abrirEstoqueFiscal)
        m_pag.abrirEstoqueFiscal(lista);
    if (lista.mudou())
        m_pag.vMudouEstoque = lista.vMudouEstoque;
    if (!m_pag.vMudouEstoque && EstoqueFiscalLogica::VerificaEstoqueFiscal(m_dados, venda)) {
        m_dialogos.mensagem(EstoqueFiscalLogica::mensagemSemEstoqueFiscal(), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

int EmissaoNFCeVenda::copiarEGerar(bool contingencia)
{
    // One transaction from the copy to the stored document: the copy (number, lines, the fiscal
    // stock it declares), the document built, signed and checked against the schema and, for a
    // normal emission, stored with its key; for a contingency, checked against the business
    // rules, stored and the sale closed. Nothing of it is kept unless all of it is.
    // The document is built and signed from the copy's rows before they are written, and its
    // schema check runs on another thread while they are (it only reads a copy of the text); the
    // transaction commits only after the check has passed. That thread is woken here, so it is
    // awake when the check comes.
    TrabalhadorQuente::global().preparar();
    CopiaNFCe copia(m_dados);
    Resultado<std::optional<QString>> conferencia;
    // The check uses the component's signer: an error that ends the copy waits for it first.
    struct EsperaAoSair {
        Resultado<std::optional<QString>>& r;
        ~EsperaAoSair() { r.esperarSemErro(); }
    } espera {conferencia};
    m_nfce = copia.ImportaPedido(
        m_pag.venda().codigo,
        [&](int mestre) {
        m_nfce = mestre;
        m_numero = copia.numero();
        if (copia.linhas() == 0)
            return;
        NotaFiscal& nota = m_modulo.VORaNFe().NotasFiscais().Items(0);
        if (contingencia) {
            nota.concluirValidacao(conferencia.obter());
            gravarContingencia();
        } else {
            // Stored (with a new master, else now) while the check may still run: a refusal
            // undoes it with the rest.
            if (!copia.documentoNoMestre())
                gravarDocumento(mestre);
            nota.concluirValidacao(conferencia.obter());
        }
        },
        [&](int) {
        // A run again after a conflict waits for the check the last run started.
        if (conferencia.valido())
            conferencia.esperar();
        if (copia.linhas() == 0)
            return;
        NotaFiscal& nota = gerarAssinada(contingencia, &copia);
        conferencia = TrabalhadorQuente::global().executar(nota.conferenciaEsquema());
        if (!contingencia)
            copia.documento(nota.NumID(), nota.XMLAssinado());
    });
    m_numero = copia.numero();
    return copia.linhas();
}

void EmissaoNFCeVenda::gerar(bool contingencia, const CopiaNFCe* copia)
{
    // Signed and checked here: the row keeps exactly what is sent or printed.
    gerarAssinada(contingencia, copia).Validar();
}

NotaFiscal& EmissaoNFCeVenda::gerarAssinada(bool contingencia, const CopiaNFCe* copia)
{
    TVORaNFe& nfe = m_modulo.VORaNFe();
    nfe.NotasFiscais().Clear();
    const QString tipo = contingencia ? QStringLiteral("OFF") : QStringLiteral("ON");
    NotaFiscal* gerada = nullptr;
    if (copia) {
        issuing::EmissaoNFCe e = copia->emissao();
        e.emissao = issuing::tipoEmissaoNFCe(tipo);
        issuing::FonteNFCe f = copia->fonte();
        try {
            issuing::completarFonteNFCe(m_dados, e, f);
        } catch (const Erro& ex) {
            throw Erro(QStringLiteral("Erro:") + ex.mensagem());
        }
        // Signed right below: signing writes the text.
        gerada = &issuing::GerarNFCe(m_modulo.componentes(), e, f, false);
    } else {
        gerada = &issuing::GerarNFCe(m_dados, m_modulo.componentes(), issuing::emissaoDaVenda(m_dados, m_pag.venda().codigo, tipo));
    }
    gerada->Assinar();
    return *gerada;
}

void EmissaoNFCeVenda::gravarDocumento(int nfce)
{
    NotaFiscal& nota = m_modulo.VORaNFe().NotasFiscais().Items(0);
    m_dados.Conexao.emTransacao([&] {
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ? AND SITUACAO = 'O'"),
            {nota.NumID(), nota.XMLAssinado(), nfce});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A NFC-e desta venda mudou em outro terminal; feche a tela e confira a venda."));
    });
}

void EmissaoNFCeVenda::descartarDocumento(int nfce, const QString& chave)
{
    // The authority does not hold it: the next attempt builds the document again (same number,
    // same numeric code), and the key stays in the row until an answer replaces it.
    m_dados.Conexao.emTransacao(
        [&] {
        m_dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET XML = NULL WHERE CODIGO = ? AND SITUACAO = 'O' AND CHAVE = ?"),
                                 {nfce, chave});
        },
        5, ModoTransacao::Preparadas);
}

std::optional<EmissaoNFCeVenda::Pendente> EmissaoNFCeVenda::lerPendente(int venda)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NUMERO, SITUACAO, XML FROM NFCE_MASTER WHERE FK_VENDA = ? "
                                                          "AND FKEMPRESA = ? ORDER BY CODIGO"),
                                           {venda, m_dados.idEmpresa});
    if (!q.next())
        return std::nullopt;
    return Pendente {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toString()};
}

EmissaoNFCeVenda::Recuperacao EmissaoNFCeVenda::recuperar(int venda, bool transmitir)
{
    // The sale's document as preparar() read it (none found is an answer too: not read again).
    const std::optional<Pendente> lido = m_pendenteLido ? m_pendente : lerPendente(venda);
    m_pendente.reset();
    m_pendenteLido = false;
    if (!lido)
        return Recuperacao::Nenhuma;
    if (lido->situacao != QLatin1String("O") || !lido->xml.contains(QLatin1String("<Signature")))
        return Recuperacao::Nenhuma;
    TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
    notas.Clear();
    if (!notas.LoadFromString(lido->xml))
        return Recuperacao::Nenhuma;
    m_nfce = lido->codigo;
    m_numero = lido->numero;
    NotaFiscal& nota = notas.Items(0);
    const QString chave = nota.NumID();
    if (nota.NFe().Ide.tpEmis == TpcnTipoEmissao::teOffLine) {
        // A contingency document is never built again: it goes (or is recorded) as it is.
        if (!transmitir)
            return concluirContingencia() ? Recuperacao::Finalizada : Recuperacao::Parar;
        const RespostaNFCe r = issuing::EnviarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
        if (r.registra())
            return despachar(r) ? Recuperacao::Finalizada : Recuperacao::Parar;
        if (r.desfecho == DesfechoNFCe::SemResposta)
            return concluirContingencia() ? Recuperacao::Finalizada : Recuperacao::Parar;
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return Recuperacao::Parar;
    }
    // A signed document that may have reached the authority: its consult decides.
    const RespostaNFCe r = issuing::ConsultarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
    if (r.registra())
        return despachar(r) ? Recuperacao::Finalizada : Recuperacao::Parar;
    if (r.desfecho == DesfechoNFCe::SemResposta)
        return Recuperacao::Contingencia;
    if (r.desfecho == DesfechoNFCe::Falha) {
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return Recuperacao::Parar;
    }
    descartarDocumento(lido->codigo, chave);
    notas.Clear();
    return Recuperacao::Nenhuma;
}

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
        switch (recuperar(m_pag.venda().codigo, true)) {
        case Recuperacao::Finalizada: return true;
        case Recuperacao::Parar: return false;
        case Recuperacao::Contingencia:
            // The stored document's fate is unknown: the contingency document takes a new number.
            m_dialogos.mensagem(QStringLiteral("Falha na conexão com o servidor SEFAZ!\r\nNFCe será emitido em contingência!"),
                                Dialogos::Tipo::Aviso);
            m_substituir = true;
            return Contingencia(QStringLiteral("T"));
        case Recuperacao::Nenhuma: break;
        }
        if (copiarEGerar(false) == 0) {
            m_dialogos.mensagem(mensagemSemProduto(), Dialogos::Tipo::Aviso);
            return false;
        }
        passo(50);
        passo(75);
        RespostaNFCe r = issuing::EnviarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
        bool incerto = false;
        if (r.desfecho == DesfechoNFCe::SemResposta && r.podeTerSidoRecebido) {
            // The request may have arrived: before another key is issued for this number, ask.
            const RespostaNFCe consulta = issuing::ConsultarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
            if (consulta.registra())
                r = consulta;
            else
                // Still unknown (no answer, or not found while the send may yet be processed): the
                // number may be authorised under this key, so the contingency document never
                // takes it.
                incerto = true;
        }
        r = numeroTomado(r);
        if (r.registra())
            return despachar(r);
        switch (r.desfecho) {
        case DesfechoNFCe::SemResposta:
            m_dialogos.mensagem(QStringLiteral("Falha na conexão com o servidor SEFAZ!\r\nNFCe será emitido em contingência!"),
                                Dialogos::Tipo::Aviso);
            m_substituir = incerto;
            return Contingencia(QStringLiteral("T"));
        case DesfechoNFCe::Rejeitada:
            descartarDocumento(m_nfce, r.chave);
            m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
            return false;
        default:
            if (!r.podeTerSidoRecebido)
                descartarDocumento(m_nfce, r.chave);
            m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
            return false;
        }
    } catch (const RecusaDasRegras& r) {
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return false;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Aviso);
        return false;
    }
}

bool EmissaoNFCeVenda::Contingencia(const QString& modo)
{
    // Set by the send that left the stored document's fate unknown; used by this call only.
    bool substituir = std::exchange(m_substituir, false);
    if (!m_dados.TerminalCaixa)
        return false;
    try {
        bool dosRegistros = modo != QLatin1String("C");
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
            switch (recuperar(m_pag.venda().codigo, false)) {
            case Recuperacao::Finalizada: return true;
            case Recuperacao::Parar: return false;
            case Recuperacao::Contingencia:
                // A stored document that may be authorised and whose consult went unanswered.
                substituir = true;
                dosRegistros = true;
                break;
            case Recuperacao::Nenhuma: break;
            }
            if (!dosRegistros) {
                // F3 is one transaction: the copy, the contingency document and the sale's closing.
                if (copiarEGerar(true) == 0) {
                    m_dialogos.mensagem(mensagemSemProduto(), Dialogos::Tipo::Aviso);
                    return false;
                }
                passo(50);
            }
        }
        if (dosRegistros) {
            // A send that failed: the contingency document, built once with emission type 9 (its
            // justification and time, its own key), is the one printed and later sent; it is
            // stored with the sale's closing in one transaction. When the document sent may be
            // authorised, it keeps its number in a row of its own and the contingency document
            // takes the series' next number (docs/nfce-contingencia.md).
            m_dados.Conexao.emTransacao(
                [&] {
                if (substituir)
                    m_numero = issuing::SubstituirNumeroNFCe(m_dados, m_nfce);
                gerar(true);
                gravarContingencia();
                },
                50, ModoTransacao::Preparadas);
        }
        passo(75);
        finalizarContingencia();
        return true;
    } catch (const RecusaDasRegras& r) {
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return false;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Aviso);
        return false;
    }
}

RespostaNFCe EmissaoNFCeVenda::numeroTomado(RespostaNFCe r)
{
    // The authority holds this number under a key this database never issued (another database
    // on the series, a restored copy): that key is never taken over. The number is spent, so the
    // sale's document moves to the series' next free number, is built again and sent.
    for (int volta = 0; volta < 20 && r.desfecho == DesfechoNFCe::Duplicidade; ++volta) {
        const QString outra = issuing::chaveDaDuplicidade(r);
        if (outra.isEmpty())
            break;
        const int antigo = m_numero;
        m_dados.Conexao.emTransacao(
            [&] {
            m_numero = issuing::AvancarNumeroNFCe(m_dados, m_nfce);
            gerar(false);
            gravarDocumento(m_nfce);
            },
            50, ModoTransacao::Preparadas);
        m_dialogos.mensagem(issuing::mensagemNumeroTomado(antigo, outra, m_numero), Dialogos::Tipo::Aviso);
        r = issuing::EnviarNFCe(m_modulo.VORaNFe(), m_pag.executarNFe);
    }
    return r;
}

QString EmissaoNFCeVenda::recusaDasRegras()
{
    return issuing::ErrosRegrasNFCe(m_modulo.VORaNFe());
}

bool EmissaoNFCeVenda::ValidaNegocios()
{
    const QString recusa = recusaDasRegras();
    if (recusa.isEmpty())
        return true;
    m_dialogos.mensagem(recusa, Dialogos::Tipo::Aviso);
    return false;
}

void EmissaoNFCeVenda::gravarContingencia()
{
    // Checked before anything is kept: a document the authority would refuse is neither stored
    // nor printed, and the sale stays open.
    const QString recusa = recusaDasRegras();
    if (!recusa.isEmpty())
        throw RecusaDasRegras {recusa};
    NotaFiscal& nota = m_modulo.VORaNFe().NotasFiscais().Items(0);
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    m_dados.Conexao.emTransacao(
        [&] {
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ?, FLAG = 'N', ABERTO = 'N', SITUACAO = 'O', DATA_EMISSAO = ?, "
                           "DATA_SAIDA = ?, HORA_EMISSAO = ?, HORA_SAIDA = ?, FK_VENDA = ? WHERE CODIGO = ? AND SITUACAO = 'O'"),
            {nota.NumID(), nota.XMLAssinado(), hoje, hoje, agora, agora, m_pag.venda().codigo, m_nfce});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A NFC-e desta venda mudou em outro terminal; feche a tela e confira a venda."));
        m_pag.FechaVenda(QStringLiteral("S"), m_numero);
        },
        50, ModoTransacao::Preparadas);
}

bool EmissaoNFCeVenda::concluirContingencia()
{
    try {
        gravarContingencia();
    } catch (const RecusaDasRegras& r) {
        m_dialogos.mensagem(r.mensagem, Dialogos::Tipo::Aviso);
        return false;
    }
    finalizarContingencia();
    return true;
}

void EmissaoNFCeVenda::finalizarContingencia()
{
    passo(100);
    imprimirDepois(true);
    m_pag.vFinalizou = true;
    if (m_pag.aoFinalizar)
        m_pag.aoFinalizar();
}

bool EmissaoNFCeVenda::despachar(const RespostaNFCe& r)
{
    // The answer and the closing of the sale are one: both are kept, or neither.
    m_dados.Conexao.emTransacao(
        [&] {
        issuing::RegistrarRespostaNFCe(m_dados, m_nfce, r);
        m_pag.FechaVenda(QStringLiteral("S"), m_numero);
        },
        50, ModoTransacao::Preparadas);
    passo(100);
    if (r.desfecho == DesfechoNFCe::Autorizada) {
        TNotasFiscais& notas = m_modulo.VORaNFe().NotasFiscais();
        try {
            if (notas.Count() > 0)
                notas.Items(0).GravarXML();
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QStringLiteral("A NFC-e foi autorizada, mas o arquivo XML não foi gravado: ") + textoErro(e),
                                Dialogos::Tipo::Aviso);
        }
        imprimirDepois(false);
        resolverSubstituidas();
    } else {
        m_dialogos.mensagem(issuing::textoRetornoNFCe(r), Dialogos::Tipo::Aviso);
    }
    m_pag.vFinalizou = true;
    if (m_pag.aoFinalizar)
        m_pag.aoFinalizar();
    return true;
}

void EmissaoNFCeVenda::resolverSubstituidas()
{
    // The sale is closed and printed: nothing here can undo it.
    QStringList textos;
    bool pendente = false;
    try {
        if (issuing::NFCeSubstituidasPendentes(m_dados).isEmpty())
            return;
        for (const RespostaNFCe& r : issuing::ResolverNFCeSubstituidasPendentes(m_dados, m_modulo))
            if (r.registra() && !r.mensagem.isEmpty())
                textos << r.mensagem;
        const QString aviso = issuing::AvisoNFCeSubstituidas(issuing::NFCeSubstituidasPendentes(m_dados), QDateTime::currentDateTime());
        pendente = !aviso.isEmpty();
        if (pendente)
            textos << aviso;
    } catch (const std::exception& e) {
        pendente = true;
        textos << textoErro(e);
    }
    if (!textos.isEmpty())
        m_dialogos.mensagem(textos.join(QStringLiteral("\r\n\r\n")), pendente ? Dialogos::Tipo::Aviso : Dialogos::Tipo::Informacao);
}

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
