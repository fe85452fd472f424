// The card-payment service and the sale closing's card call points.
#include "pos/payment/tef.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "pos/payment/pagamento.h"
#include "pos/printing/impressao.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

// A null column reads as an empty text and so counts as unmarked; trimming allows for padded
// character columns.
bool marcado(const QVariant& v) { return v.toString().trimmed() == QLatin1String("S"); }

// Equals the position of the last name in the table of nomeGerenciadorTEF, and is compared with
// the number given to AtivarTEF.
constexpr int kPayGo = 17;

} // namespace

// The number is the position in the list, so entries must not be reordered or removed. There are
// 18 names, 0 to 17; a number outside that range, such as 18, comes back as its digits, which
// keeps error messages usable.
QString nomeGerenciadorTEF(int numero)
{
    static const char* const nomes[] = {"Nenhum", "TefDial", "TefDisc", "HiperTef", "CliSiTef", "TefGpu", "VeSPague", "Banese", "TefAuttar",
                                        "GoodCard", "FoxWin", "CliDTEF", "Petrocard", "CrediShop", "TicketCar", "ConvCard", "Cappta",
                                        "PayGo"};
    if (numero < 0 || numero >= int(std::size(nomes)))
        return QString::number(numero);
    return QString::fromLatin1(nomes[numero]);
}

// --- the service --------------------------------------------------------------------------------------

TFrmTEF::TFrmTEF(TDados& dados)
    : m_dados(dados)
    , m_dialogos(dados.dialogos())
{
}

TFrmTEF::~TFrmTEF() = default;

TFrmTEF& TFrmTEF::global(TDados& dados)
{
    return moduloDe<TFrmTEF>(dados, QStringLiteral("TFrmTEF"));
}

// Throws until AtivarTEF has succeeded, so callers need no null check of their own.
GerenciadorTEF& TFrmTEF::gerenciador()
{
    if (!m_gerenciador)
        throw Erro(QStringLiteral("TEF não ativado."));
    return *m_gerenciador;
}

// Reads the settings of the terminal named in m_dados. The manager number is returned through the
// pointer, which may be null when it is not wanted.
ConfiguracaoTEF TFrmTEF::configuracaoDoTerminal(int* numero) const
{
    ConfiguracaoTEF c;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT TEF_LOG, TEF_VIA_REDUZIDA, TEF_VERSAO, TEF_APLICACAO, TEF_REGISTRO, TEF_SOFT_HOUSE, TEF_MAX_CARTOES, "
                       "TEF_MULTIPLO_CARTOES, CAST(TEF_TROCO_MAXIMO AS VARCHAR(30)), TEF_GERENCIADOR FROM VENDAS_TERMINAIS WHERE NOME = ?"),
        {m_dados.nometerminal});
    if (!q.next())
        throw Erro(QStringLiteral("Terminal não cadastrado!"));
    c.arquivoLog = q.value(0).toString().trimmed();
    c.viaReduzida = marcado(q.value(1));
    c.versao = q.value(2).toString().trimmed();
    c.aplicacao = q.value(3).toString().trimmed();
    c.registro = q.value(4).toString().trimmed();
    c.softHouse = q.value(5).toString().trimmed();
    c.maxCartoes = q.value(6).toInt();
    c.multiplosCartoes = marcado(q.value(7));
    c.trocoMaximo = dinheiroDe(q.value(8));
    if (numero)
        *numero = q.value(9).toInt();
    return c;
}

void TFrmTEF::ConfigurarTEF(const ConfiguracaoTEF& configuracao)
{
    m_config = configuracao;
}

// Expects ConfigurarTEF to have run, because m_config is handed to the new manager. The old
// manager is dropped first, so after any failure here none is active and gerenciador() throws.
void TFrmTEF::AtivarTEF(int numero)
{
    mLog << QStringLiteral("- AtivarTEF");
    m_gerenciador.reset();
    m_numero = numero;
    if (numero <= 0)
        throw Erro(QStringLiteral("TEF: nenhum gerenciador informado no cadastro do terminal."));
    // An unset factory and one that returns null end the same way, in the unsupported message.
    std::unique_ptr<GerenciadorTEF> g = criarGerenciador ? criarGerenciador(numero) : nullptr;
    if (!g)
        throw Erro(QStringLiteral("TEF: gerenciador %1 não suportado nesta versão.").arg(nomeGerenciadorTEF(numero)));
    g->inicializar(m_config);
    // Stored after inicializar has returned, so a manager that failed to start is not kept.
    m_gerenciador = std::move(g);
}

void TFrmTEF::VerificarTestePayGo()
{
    // "00 - Livre": the number before the hyphen.
    m_testePayGo = QStringLiteral("00 - Livre").section(QLatin1Char('-'), 0, 0).trimmed().toInt();
}

void TFrmTEF::StatusPagamento()
{
    m_etapa = Pagamento;
}

void TFrmTEF::definirTotais(Currency totalCartao, Currency totalAprovado)
{
    m_totalCartao = totalCartao;
    m_totalAprovado = totalAprovado;
}

// Charges one payment row and returns whether it was approved. A tipo outside "02" to "05" runs no
// operation and counts as refused; codigo is the VENDAS_FPG row that receives the approval.
bool TFrmTEF::AdicionarPagamento(const QString& tipo, int codigo, Currency valor)
{
    m_tipo = tipo;
    OperacaoTEF op;
    op.valor = valor;
    bool aprovado = false;
    // Fetched before the type is looked at, so an inactive service throws even for an unknown
    // type.
    GerenciadorTEF& g = gerenciador();
    const bool payGo = m_numero == kPayGo;
    if (tipo == QLatin1String("02")) {
        op.tipo = OperacaoTEF::Tipo::Cheque;
        op.tipoPessoa = QStringLiteral("F");
        aprovado = g.executar(op);
    } else if (tipo == QLatin1String("03") || tipo == QLatin1String("04")) {
        if (payGo)
            op.parametros = {{41, tipo == QLatin1String("03") ? QStringLiteral("01") : QStringLiteral("02")}, {59, QStringLiteral("01")}};
        aprovado = g.executar(op);
    } else if (tipo == QLatin1String("05")) {
        aprovado = g.executar(op);
    }
    // Set for a refusal as well, so the stage no longer says Cancelada from an earlier attempt and
    // cancelar will act again.
    m_etapa = Pagamento;
    if (!aprovado)
        return false;
    // The response belongs to the operation that just ran, so it is read before another one can
    // start.
    const RespostaTEF r = g.ultimaResposta();
    // The approval is on the row before anything else can fail: a card charged is never lost.
    m_dados.Conexao.emTransacao([&] {
        // INDICE keeps the tipo, which TVenda later uses to pick the card rows. FEZ_TEF = 'S'
        // takes the row out of the next ChamaTEF and into TotalTEF.
        m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_FPG SET NSU = ?, INDICE = ?, REDE = ?, REDECNPJ = ?, FEZ_TEF = 'S' WHERE CODIGO = ?"),
            {r.nsu, tipo, r.rede, r.redeCnpj, codigo});
    });
    // Added after the mark is written: the list names the rows that CancelarVenda must unmark.
    m_pendentes << codigo;
    return true;
}

// Undoes the unconfirmed charges, first at the manager and then in the rows. Without an active
// manager just the rows are reset.
void TFrmTEF::CancelarVenda()
{
    mLog << QStringLiteral("- CancelarVenda");
    m_etapa = Cancelada;
    // If this throws, the list below is not yet emptied and the rows keep their marks, so a later
    // call can try again.
    if (m_gerenciador)
        m_gerenciador->cancelarPendentes();
    // The transactions undone leave their rows unpaid, to be charged again.
    const QList<int> desfeitas = std::exchange(m_pendentes, {});
    if (desfeitas.isEmpty())
        return;
    m_dados.Conexao.emTransacao([&] {
        for (const int codigo : desfeitas)
            m_dados.Conexao.executar(
                QStringLiteral("UPDATE VENDAS_FPG SET FEZ_TEF = 'N', NSU = NULL, INDICE = NULL, REDE = NULL, REDECNPJ = NULL WHERE CODIGO = ?"),
                {codigo});
    });
}

void TFrmTEF::TVenda(int venda, int colunas, Currency aprovado, Currency totalCartao)
{
    // Starts from a fresh record so that nothing of an earlier sale remains in it.
    FVenda = Venda();
    FVenda.FCOLUNAS = colunas;
    FVenda.FDHINICIO = QDateTime::currentDateTime();
    FVenda.FNUMERACAO = venda;
    FVenda.FVALORINICIAL = totalCartao;
    FVenda.FVALORVENDA = totalCartao;
    FVenda.FVALORPAGO = aprovado;
    // Takes the approved rows alone; among them, the ones with INDICE "03" or "04" are passed on,
    // and cheques or other types are skipped.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VFPG.CODIGO, VFPG.TIPO, CAST(VFPG.VALOR AS VARCHAR(30)), VFPG.INDICE, VFPG.REDE FROM VENDAS_FPG VFPG "
                       "JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = VFPG.ID_FORMA WHERE VFPG.VENDAS_MASTER = ? AND VFPG.VALOR > 0 "
                       "AND VFPG.FEZ_TEF = 'S' AND FP.USA_TEF = 'S' ORDER BY VFPG.CODIGO"),
        {venda});
    while (q.next()) {
        const QString indice = q.value(3).toString().trimmed();
        if (indice == QLatin1String("03") || indice == QLatin1String("04"))
            TPagamento(venda, indice, colunas, q.value(4).toString().trimmed(), dinheiroDe(q.value(2)),
                       indice == QLatin1String("03") ? QStringLiteral("CARTÃO DE CRÉITO") : QStringLiteral("CARTÃO DE DÉBITO"));
    }
}

void TFrmTEF::TPagamento(int venda, const QString& tipo, int colunas, const QString& rede, Currency valor, const QString& descricao)
{
    Item i;
    i.FVENDA = venda;
    i.REDE = rede;
    i.VALORPAGO = valor;
    i.TIPOPAGAMENTO = tipo;
    i.DESCRICAOPAGAMENTO = descricao;
    i.COLUNAS = colunas;
    FItens = {i};
}

void TFrmTEF::FinalizarVenda()
{
    // Emptied first, so a failed print does not leave the receipts of an earlier sale behind.
    mImpressao.clear();
    m_etapa = Finalizada;
    try {
        mImpressao = gerenciador().imprimirPendentes(m_config.viaReduzida);
        // From here on the charges are final for this class: a later CancelarVenda finds no rows
        // to unmark.
        m_pendentes.clear(); // confirmed
    } catch (...) {
        // Receipts that cannot be produced undo the charges; the rethrow lets ChamaTEF report the
        // failure.
        CancelarVenda();
        throw;
    }
}

QString TFrmTEF::SolicitaCPF()
{
    return gerenciador().solicitarCPF(QStringLiteral("F")).trimmed();
}

void TFrmTEF::Administrativo()
{
    mLog << QStringLiteral("- btAdministrativoClick");
    m_totalCartao = m_totalAprovado = Currency();
    m_etapa = Administrativa;
    try {
        int numero = 0;
        // Reads the terminal's settings anew each time and activates again, in the order AtivarTEF
        // needs. Both catch blocks end the stage as the normal path does, so the service does not
        // stay in Administrativa after an error they handle.
        ConfigurarTEF(configuracaoDoTerminal(&numero));
        AtivarTEF(numero);
        gerenciador().administrativo();
    } catch (const Erro& e) {
        m_etapa = Finalizada;
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return;
    } catch (const std::exception& e) {
        m_etapa = Finalizada;
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    m_etapa = Finalizada;
}

// --- the sale closing's call points -----------------------------------------------------------------

CartaoTEFVenda::CartaoTEFVenda(PagamentoLogica& pagamento, TFrmTEF& tef)
    : m_pag(pagamento)
    , m_tef(tef)
{
}

// Adds up the sale's card rows whose method uses the service, approved or not. Its match with
// TotalTEF is the test for a fully charged sale; with no rows COALESCE makes the sum 0.
Currency CartaoTEFVenda::TotalCartaoTEF() const
{
    return dinheiroDe(m_pag.dados().Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(VFPG.VALOR), 0) AS VARCHAR(30)) FROM VENDAS_FPG VFPG "
                       "JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = VFPG.ID_FORMA WHERE VFPG.VENDAS_MASTER = ? AND VFPG.TIPO IN ('C', 'E') "
                       "AND FP.USA_TEF = 'S'"),
        {m_pag.venda().codigo}));
}

// Adds up what has been approved so far, by the mark that AdicionarPagamento writes.
Currency CartaoTEFVenda::TotalTEF() const
{
    return dinheiroDe(m_pag.dados().Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR), 0) AS VARCHAR(30)) FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND FEZ_TEF = 'S'"),
        {m_pag.venda().codigo}));
}

void CartaoTEFVenda::cancelar()
{
    // A failure the service has already cancelled (its receipts that would not print) is not
    // cancelled twice.
    if (m_tef.etapa() == TFrmTEF::Cancelada && m_tef.pendentes().isEmpty())
        return;
    // A failed cancel is shown here and not passed on, so the handler in ChamaTEF can still show
    // the error that started it.
    try {
        m_tef.CancelarVenda();
    } catch (const std::exception& e) {
        m_pag.dialogos().mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

// Charges the sale's open card rows one by one, transmits the sale once the totals agree and then
// settles the receipts. Returns false on a refusal or a handled error, after cancelling what was
// pending.
bool CartaoTEFVenda::ChamaTEF()
{
    TDados& d = m_pag.dados();
    struct Linha {
        int codigo;
        QString tipo;
        Currency valor;
    };
    try {
        int numero = 0;
        // The settings must be in place before activation, which hands them to the manager.
        m_tef.ConfigurarTEF(m_tef.configuracaoDoTerminal(&numero));
        m_tef.AtivarTEF(numero);
        m_tef.VerificarTestePayGo();
        m_tef.StatusPagamento();
        QList<Linha> linhas;
        // Rows already approved are left out, so calling again after an interruption does not
        // charge them twice.
        QSqlQuery q = d.Conexao.executar(
            QStringLiteral("SELECT VFPG.CODIGO, VFPG.TIPO, CAST(VFPG.VALOR AS VARCHAR(30)) FROM VENDAS_FPG VFPG "
                           "JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = VFPG.ID_FORMA WHERE VFPG.VENDAS_MASTER = ? AND VFPG.TIPO IN ('C', 'E') "
                           "AND VFPG.VALOR > 0 AND COALESCE(VFPG.FEZ_TEF, 'N') = 'N' AND FP.USA_TEF = 'S' ORDER BY VFPG.CODIGO"),
            {m_pag.venda().codigo});
        while (q.next())
            linhas.append({q.value(0).toInt(), q.value(1).toString().trimmed(), dinheiroDe(q.value(2))});
        // The rows were copied to linhas, so the query can be released before the loop updates the
        // same table.
        q.finish();
        // Every card row approved before: nothing to charge, and the sale is paid.
        if (linhas.isEmpty())
            return TotalCartaoTEF() == TotalTEF();
        bool aprovado = false;
        for (const Linha& l : linhas) {
            // Recomputed for each card. With rows of 50.00 and 30.00 the service gets 80.00 and 0
            // first, then 80.00 and 50.00; after the second approval both are 80.00 and the sale
            // is transmitted.
            m_tef.definirTotais(TotalCartaoTEF(), TotalTEF());
            aprovado = m_tef.AdicionarPagamento(l.tipo == QLatin1String("C") ? QStringLiteral("03") : QStringLiteral("04"), l.codigo, l.valor);
            // A card refused: the sale is not paid, and the cards approved before it are undone
            // rather than left charged on a sale that does not close.
            if (!aprovado) {
                m_tef.CancelarVenda();
                return false;
            }
        }
        if (TotalCartaoTEF() == TotalTEF()) {
            try {
                m_pag.btnTransmitirClick();
            } catch (...) {
                // The cards are charged by now, so their receipts are settled even if transmitting
                // fails. That empties the pending list, and the cancel in the handlers below then
                // unmarks no row. If FechaTef throws too, its error replaces the first one.
                FechaTef();
                throw;
            }
            FechaTef();
        }
        return aprovado;
    } catch (const Erro& e) {
        // Cancels before showing the message, so the charges are not left pending while the dialog
        // waits for the operator.
        cancelar();
        m_pag.dialogos().mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        cancelar();
        m_pag.dialogos().mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    return false;
}

// The order matters: TVenda fills in the sale, FinalizarVenda confirms the charges and produces
// mImpressao, and the print job uses that text. If FinalizarVenda throws, nothing is sent to
// print.
void CartaoTEFVenda::FechaTef()
{
    TDados& d = m_pag.dados();
    const int colunas = d.Conexao.valor(QStringLiteral("SELECT COLUNAS FROM VENDAS_TERMINAIS WHERE NOME = ?"), {d.nometerminal}).toInt();
    m_tef.TVenda(m_pag.venda().codigo, colunas, TotalTEF(), TotalCartaoTEF());
    m_tef.FinalizarVenda();
    // The trace file of the job is the installation's "tef.txt"; it is written even when no roll
    // printer is there to print it.
    TDMImpressao& impressao = m_pag.impressao ? *m_pag.impressao : TDMImpressao::global(d);
    impressao.imprimirTrabalho(m_tef.mImpressao, QStringLiteral("tef.txt"));
}

} // namespace quorel::pos
