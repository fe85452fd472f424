#include "finance/payables/cons_pagar.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/cad_pagar.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/lista_titulos_impl.h"
#include "finance/receivables/liquidacao.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>

namespace quorel::financeiro {

namespace {

// Column 0 is the flag column: it searches by number.
const ColunaTitulo kColunasPagar[] = {
    {"CP.CODIGO", BuscaColuna::NumeroInicial, false},
    {"CP.CODIGO", BuscaColuna::NumeroInicial, false},
    {"CP.DATA", BuscaColuna::Periodo, true},
    {"CP.HISTORICO", BuscaColuna::Texto, false},
    {"CP.DOC", BuscaColuna::Texto, false},
    {"PESSOA.RAZAO", BuscaColuna::Texto, false},
    {"CP.DTVENCIMENTO", BuscaColuna::Periodo, true},
    {"CP.VALOR", BuscaColuna::Valor, false},
    {"CP.DESCONTO", BuscaColuna::Valor, false},
    {"CP.JUROS", BuscaColuna::Valor, false},
    {"CP.VLPAGO", BuscaColuna::Valor, false},
    {"CP.DATA_PAGAMENTO", BuscaColuna::Periodo, false},
    {"CP.VL_RESTANTE", BuscaColuna::Valor, false},
};
constexpr int kNumColunasPagar = int(std::size(kColunasPagar));

const QString kBasePagar = QStringLiteral(
    "SELECT CP.CODIGO, CP.DATA, CP.FKFORNECE, CP.DOC, CP.DTVENCIMENTO, CP.HISTORICO, CP.DATA_PAGAMENTO, CP.SITUACAO, "
    "PESSOA.RAZAO, COALESCE(CP.FK_COMPRA, 0), CAST(COALESCE(CP.VALOR, 0) AS VARCHAR(30)), "
    "CAST(COALESCE(CP.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(CP.JUROS, 0) AS VARCHAR(30)), "
    "CAST(COALESCE(CP.VLPAGO, 0) AS VARCHAR(30)), CAST(COALESCE(CP.VL_RESTANTE, 0) AS VARCHAR(30)), CP.FLAG, CP.FK_USUARIO ");
const QString kDePagar = QStringLiteral("FROM CPAGAR CP LEFT JOIN PESSOA ON PESSOA.CODIGO = CP.FKFORNECE WHERE CP.CODIGO > 0");
// A search on the supplier's name leads with the matching suppliers (in name order).
const QString kDePagarNome = QStringLiteral("FROM PESSOA JOIN CPAGAR CP ON CP.FKFORNECE = PESSOA.CODIGO WHERE CP.CODIGO > 0");

} // namespace

const QStringList& titulosPagar()
{
    static const QStringList t {QStringLiteral("..."), QStringLiteral("Número"), QStringLiteral("Emissão"),
                                QStringLiteral("Histórico"), QStringLiteral("Documento"), QStringLiteral("Fornecedor"),
                                QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Desconto"),
                                QStringLiteral("Juros"), QStringLiteral("Vl.Pago"), QStringLiteral("Pago Em"),
                                QStringLiteral("Saldo")};
    return t;
}

ConsultaPagar montarConsultaPagar(const FiltroPagar& f)
{
    ConsultaPagar c;
    if (f.fornecedor > 0) {
        c.condicoes += QStringLiteral(" AND CP.FKFORNECE = ?");
        c.parametros << f.fornecedor;
    }
    c.condicoes += QStringLiteral(" AND CP.FKEMPRESA = ?");
    c.parametros << f.empresa;
    const int idx = std::clamp(f.idx, 0, kNumColunasPagar - 1);
    const QString texto = f.texto.trimmed();
    condicaoDaColuna(kColunasPagar[idx], texto, f.porParte, f.informarPeriodo, f.inicio, f.fim, c);
    switch (f.situacao) {
    case FiltroPagar::APagar:
        c.condicoes += QStringLiteral(" AND CP.SITUACAO <> 'T'");
        break;
    case FiltroPagar::Atrasadas:
        c.condicoes += QStringLiteral(" AND CP.DTVENCIMENTO < CURRENT_DATE AND CP.SITUACAO <> 'T'");
        break;
    case FiltroPagar::Pagas:
        c.condicoes += QStringLiteral(" AND CP.SITUACAO = 'T'");
        break;
    default:
        break;
    }
    c.ordem = ordemDaColuna(kColunasPagar[idx], f.ordem, QStringLiteral("CP.CODIGO"));
    c.de = idx == 5 && !texto.isEmpty() ? kDePagarNome : kDePagar;
    c.sql = kBasePagar + c.de + c.condicoes + c.ordem;
    return c;
}

ConsPagarLogica::ConsPagarLogica(TDados& dados, Dialogos& dialogos)
    : ListaTitulos(dados, dialogos)
{
}

ConsPagarLogica::~ConsPagarLogica() = default;

void ConsPagarLogica::abrir(const QDate& hoje)
{
    m_dados.aMenu = QStringLiteral("MNCP");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmConsPagar"));
    const Direitos d = direitosDaTela(m_dados);
    m_incluir = d.incluir;
    m_editar = d.editar;
    m_excluir = d.excluir;
    filtro = FiltroPagar {};
    filtro.empresa = m_dados.idEmpresa;
    filtro.porParte = pesquisaPorParte();
    filtro.inicio = QDate(hoje.year(), hoje.month(), 1);
    filtro.fim = hoje;
    filtro.idx = 1;
    filtro.ordem = QStringLiteral(" ASC");
    m_clicou = false;
    filtrar();
}

QStringList ConsPagarLogica::titulos() const
{
    QStringList t = titulosPagar();
    if (!m_clicou)
        t[9] = QStringLiteral("Juros Recebido");
    return titulosComBusca(t, filtro.idx);
}

QString ConsPagarLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosPagar().value(filtro.idx) + QStringLiteral(">>");
}

void ConsPagarLogica::cliqueTitulo(int coluna)
{
    if (coluna < 1 || coluna >= kNumColunasPagar)
        return;
    m_clicou = true;
    buscarPelaColuna(filtro, coluna);
    filtrar();
}

bool ConsPagarLogica::aceitaCaractere(QChar c) const
{
    return aceitaNaColuna(kColunasPagar[std::clamp(filtro.idx, 0, kNumColunasPagar - 1)].busca, c);
}

void ConsPagarLogica::setTexto(const QString& texto)
{
    filtro.texto = texto.toUpper().left(35);
    refazer(false);
}

void ConsPagarLogica::setSituacao(int aba)
{
    filtro.situacao = std::clamp(aba, 0, 3);
    filtrar();
}

bool ConsPagarLogica::filtrarPeriodo(const QDate& inicio, const QDate& fim, bool informar)
{
    if (!aplicarPeriodo(m_dialogos, filtro, inicio, fim, informar))
        return false;
    filtrar();
    return true;
}

void ConsPagarLogica::escolherFornecedor(int fornecedor)
{
    if (fornecedor > 0)
        m_dados.limpaFlagCP(fornecedor);
    filtro.fornecedor = fornecedor;
    filtrar();
}

QList<OpcaoCodigo> ConsPagarLogica::fornecedores() const
{
    QList<OpcaoCodigo> r {{0, QStringLiteral("<todas os fornecedores>")}};
    r += financeiro::fornecedores(m_dados);
    return r;
}

bool ConsPagarLogica::mostraFlags() const
{
    return filtro.situacao == FiltroPagar::APagar || filtro.situacao == FiltroPagar::Atrasadas;
}

void ConsPagarLogica::filtrar()
{
    refazer(true);
}

void ConsPagarLogica::refazer(bool totais)
{
    if (ListaTitulos::refazer(montarConsultaPagar(filtro), totais, QStringLiteral("CP.VL_RESTANTE"), QStringLiteral("CP.VLPAGO"))
        && aoFiltrar)
        aoFiltrar();
}

LinhaPagar ConsPagarLogica::lerLinha(const QSqlQuery& q) const
{
    LinhaPagar l;
    l.codigo = q.value(0).toInt();
    l.data = q.value(1).toDate();
    l.fornecedor = q.value(2).toInt();
    l.doc = q.value(3).toString();
    l.vencimento = q.value(4).toDate();
    l.historico = q.value(5).toString();
    l.pagamento = q.value(6).toDate();
    l.situacao = q.value(7).toString().trimmed();
    l.razao = q.value(8).toString();
    l.compra = q.value(9).toInt();
    l.valor = dinheiroDe(q.value(10));
    l.desconto = dinheiroDe(q.value(11));
    l.juros = dinheiroDe(q.value(12));
    l.pago = dinheiroDe(q.value(13));
    l.restante = dinheiroDe(q.value(14));
    l.flag = q.value(15).toString().trimmed();
    l.usuario = q.value(16).toInt();
    return l;
}

QList<PagamentoLinha> ConsPagarLogica::pagamentos() const
{
    QList<PagamentoLinha> r;
    const LinhaPagar* c = corrente();
    if (!c)
        return r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT P.CODIGO, P.DATA, CAST(COALESCE(P.VALOR_PARCELA, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(P.JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(P.DESCONTO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(P.VALOR_RECEBIDO, 0) AS VARCHAR(30)), P.NUMERO_CHEQUE "
                       "FROM CPPAGAMENTO P JOIN CPAGAR CP ON CP.CODIGO = P.FKPAGAR "
                       "WHERE P.FKPAGAR = ? AND CP.FKEMPRESA = ? ORDER BY P.CODIGO"),
        {c->codigo, m_dados.idEmpresa});
    while (q.next()) {
        PagamentoLinha l;
        l.codigo = q.value(0).toInt();
        l.data = q.value(1).toDate();
        l.parcela = dinheiroDe(q.value(2));
        l.juros = dinheiroDe(q.value(3));
        l.desconto = dinheiroDe(q.value(4));
        l.pago = dinheiroDe(q.value(5));
        l.cheque = q.value(6).isNull() ? QString() : q.value(6).toString();
        r << l;
    }
    return r;
}

bool ConsPagarLogica::podeBaixar() const
{
    const LinhaPagar* c = corrente();
    return c && c->situacao != QLatin1String("T");
}

bool ConsPagarLogica::alternarFlag(qsizetype i)
{
    return ListaTitulos::alternarFlag(i, QStringLiteral("CPAGAR"), false);
}

void ConsPagarLogica::marcarTodos(bool marcado)
{
    try {
        m_dados.Conexao.emTransacao([&] {
            QVariantList p {marcado ? QStringLiteral("S") : QStringLiteral("N"),
                            marcado ? QVariant(m_dados.idUsuario) : QVariant(QMetaType::fromType<int>())};
            p += m_consulta.parametros;
            p << m_dados.idEmpresa;
            m_dados.Conexao.executar(QStringLiteral("UPDATE CPAGAR SET FLAG = ?, FK_USUARIO = ? WHERE CODIGO IN (SELECT CP.CODIGO ") + m_consulta.de
                                         + m_consulta.condicoes + QStringLiteral(") AND FKEMPRESA = ?"),
                                     p);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    filtrar();
}

bool ConsPagarLogica::novo()
{
    return podeNovo() && novoTitulo(abrirCadastro, [this] { filtrar(); });
}

bool ConsPagarLogica::alterar()
{
    return podeAlterar() && alterarTitulo(abrirCadastro, supervisor, [this] { filtrar(); });
}

bool ConsPagarLogica::excluir()
{
    const LinhaPagar* c = corrente();
    if (!c || !m_excluir)
        return false;
    const int codigo = c->codigo;
    const QString pelaCompra = QStringLiteral("Lançamento do Contas a Pagar foi feito pela compra!\r\nNão pode ser excluido por aqui!");
    const QString paga = QStringLiteral("Existe parcela paga!\r\nNão é possivel excluir título!");
    if (c->compra > 0)
        throw Erro(pelaCompra);
    const auto temPagamento = [&] {
        return m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CPPAGAMENTO WHERE FKPAGAR = ?"), {codigo}).toInt() > 0;
    };
    if (temPagamento())
        throw Erro(paga);
    if (!autorizado(supervisor))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja excluir Lançamento?")))
        return false;
    m_dados.Conexao.emTransacao([&] {
        // A payment taken in between by another terminal keeps the payable.
        travarTitulo(m_dados, descricaoPagar(), codigo);
        if (temPagamento())
            throw Erro(paga);
        QSqlQuery d = m_dados.Conexao.executar(QStringLiteral("DELETE FROM CPAGAR WHERE CODIGO = ? AND FKEMPRESA = ? AND COALESCE(FK_COMPRA, 0) = 0"),
                                               {codigo, m_dados.idEmpresa});
        if (d.numRowsAffected() != 1)
            throw Erro(pelaCompra);
    });
    filtrar();
    return true;
}

bool ConsPagarLogica::baixar()
{
    // A paid payable is not settled again; what undoes its payment is said where F7 was pressed.
    if (const LinhaPagar* c = corrente(); c && c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Conta já baixada!\nPara desfazer um pagamento: F8 | Estornar, "
                                           "na aba \"Desdobramentos de Parcelas\"."),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    if (!baixaPermitida())
        return false;
    BaixaPagarLogica b(m_dados, m_dialogos);
    if (!b.abrir(corrente()->codigo)) {
        filtrar();
        return false;
    }
    if (abrirBaixa)
        abrirBaixa(b);
    filtrar();
    return b.baixa() > 0;
}

bool ConsPagarLogica::baixarLote()
{
    if (filtro.fornecedor <= 0) {
        m_dialogos.mensagem(QStringLiteral("Selecione o fornecedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!baixaPermitida())
        return false;
    BaixaPagarLoteLogica l(m_dados, m_dialogos);
    if (!l.preparar(filtro.fornecedor))
        return false;
    if (abrirLote)
        abrirLote(l);
    filtrar();
    return !l.baixas().isEmpty();
}

bool ConsPagarLogica::podeEstornar() const
{
    const LinhaPagar* c = corrente();
    return c && (c->situacao == QLatin1String("P") || c->situacao == QLatin1String("T"));
}

bool ConsPagarLogica::estornar(int pagamento)
{
    const LinhaPagar* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem estornadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int titulo = c->codigo;
    if (pagamento <= 0) {
        m_dialogos.mensagem(QStringLiteral("A conta %1 não tem pagamento a estornar!").arg(titulo), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja ESTORNAR parcela paga?")))
        return false;
    const DescricaoTitulos& d = descricaoPagar();
    QList<CaixaEstornado> estornado;
    try {
        // The payment's cash-book outflow goes with it (money that never left stays); the date of
        // the last payment stays as it was.
        m_dados.Conexao.emTransacao([&] { estornarBaixa(m_dados, d, titulo, pagamento, true, &estornado); });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Estornar parcela!\r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        filtrar();
        return false;
    }
    QString msg = QStringLiteral("Estorno de título efetuado com sucesso!");
    if (const QString caixa = textoEstornoBaixa(estornado); !caixa.isEmpty())
        msg += QStringLiteral("\n\n") + caixa;
    m_dialogos.mensagem(msg);
    // The reversal works on the loaded rows: the current one is read again.
    for (LinhaPagar& l : m_linhas)
        if (l.codigo == titulo) {
            ContaTitulo conta;
            if (lerTitulo(m_dados, descricaoPagar(), titulo, conta)) {
                l.situacao = conta.situacao;
                l.pago = conta.pago;
                l.juros = conta.juros;
                l.desconto = conta.desconto;
                l.restante = conta.restante;
            }
        }
    return true;
}

relatorio::Dados ConsPagarLogica::dadosRelatorio() const
{
    return dadosDaLista(QStringLiteral("CP.CODIGO, CP.DATA, PESSOA.RAZAO, CP.DOC, CP.HISTORICO, CP.DTVENCIMENTO, CP.VALOR, CP.DESCONTO, "
                                       "CP.JUROS, CP.VLPAGO, CP.DATA_PAGAMENTO, CP.VL_RESTANTE, CP.SITUACAO"),
                        QStringLiteral("frxDBPagar"));
}

relatorio::Variaveis ConsPagarLogica::variaveisRelatorio() const
{
    static const QStringList abas {QStringLiteral("Todos"), QStringLiteral("À Pagar"), QStringLiteral("Atrasadas"), QStringLiteral("Pagas")};
    // The search column's caption without the ">>" in front of it.
    const QString parametro = parametroRelatorio(abas, filtro.situacao, titulos().value(filtro.idx).mid(2));
    const QString saldo = m_totalSaldo.toString(2);
    return [parametro, saldo](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return parametro;
        if (nome.compare(QLatin1String("SALDO"), Qt::CaseInsensitive) == 0)
            return saldo;
        return std::nullopt;
    };
}

} // namespace quorel::financeiro
template class quorel::financeiro::ListaTitulos<quorel::financeiro::LinhaPagar>;
