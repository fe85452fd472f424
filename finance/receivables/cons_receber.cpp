#include "finance/receivables/cons_receber.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/cobranca.h"
#include "finance/receber.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/lista_titulos_impl.h"
#include "finance/receivables/liquidacao.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>

namespace quorel::financeiro {

namespace {

// How each grid column searches and sorts (column 0 is the flag column).
const ColunaTitulo kColunas[] = {
    {"", BuscaColuna::Nenhuma, false},
    {"cr.CODIGO", BuscaColuna::Numero, false},
    {"cr.DATA", BuscaColuna::Periodo, true},
    {"cr.HISTORICO", BuscaColuna::Texto, false},
    {"cr.DOC", BuscaColuna::Texto, false},
    {"PESSOA.RAZAO", BuscaColuna::Texto, false},
    {"cr.DTVENCIMENTO", BuscaColuna::Periodo, true},
    {"CR.VALOR", BuscaColuna::Valor, false},
    {"CR.DESCONTO", BuscaColuna::Valor, false},
    {"CR.JUROS", BuscaColuna::Valor, false},
    {"CR.VRECEBIDO", BuscaColuna::Valor, false},
    {"CR.DATA_RECEBIMENTO", BuscaColuna::Periodo, false},
    {"CR.VL_RESTANTE", BuscaColuna::Valor, false},
};
constexpr int kNumColunas = int(std::size(kColunas));

const QString kBase = QStringLiteral(
    "SELECT CR.CODIGO, CR.DATA, CR.FKCLIENTE, CR.DOC, CR.DTVENCIMENTO, CR.HISTORICO, CR.DATA_RECEBIMENTO, CR.SITUACAO, "
    "PESSOA.RAZAO, CR.FK_VENDA, CR.TIPO, CAST(COALESCE(CR.VALOR, 0) AS VARCHAR(30)), "
    "CAST(COALESCE(CR.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(CR.JUROS, 0) AS VARCHAR(30)), "
    "CAST(COALESCE(CR.VRECEBIDO, 0) AS VARCHAR(30)), CAST(COALESCE(CR.VL_RESTANTE, 0) AS VARCHAR(30)), CR.FLAG, CR.FK_NFE, "
    "VED.NOME, CR.FK_USUARIO ");
const QString kDe = QStringLiteral("FROM CRECEBER CR LEFT JOIN PESSOA ON PESSOA.CODIGO = CR.FKCLIENTE "
                                   "LEFT JOIN VENDEDORES VED ON VED.CODIGO = CR.ID_VENDEDOR WHERE 1 = 1");
const QString kDeNome = QStringLiteral("FROM PESSOA LEFT JOIN CRECEBER CR ON CR.FKCLIENTE = PESSOA.CODIGO "
                                       "LEFT JOIN VENDEDORES VED ON VED.CODIGO = CR.ID_VENDEDOR WHERE 1 = 1");

} // namespace

const QStringList& titulosReceber()
{
    static const QStringList t {QStringLiteral(" "), QStringLiteral("Número"), QStringLiteral("Emissão"),
                                QStringLiteral("Histórico"), QStringLiteral("Documento"), QStringLiteral("Cliente"),
                                QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Desconto"),
                                QStringLiteral("Juros"), QStringLiteral("Vl.Recebido"), QStringLiteral("Recebido Em"),
                                QStringLiteral("Saldo")};
    return t;
}

ConsultaReceber montarConsultaReceber(const FiltroReceber& f)
{
    ConsultaReceber c;
    if (f.cliente > 0) {
        c.condicoes += QStringLiteral(" AND CR.FKCLIENTE = ?");
        c.parametros << f.cliente;
    }
    c.condicoes += QStringLiteral(" AND CR.FKEMPRESA = ?");
    c.parametros << f.empresa;
    const int idx = std::clamp(f.idx, 0, kNumColunas - 1);
    const QString texto = f.texto.trimmed();
    condicaoDaColuna(kColunas[idx], texto, f.porParte, f.informarPeriodo, f.inicio, f.fim, c);
    switch (f.situacao) {
    case FiltroReceber::AReceber:
        c.condicoes += QStringLiteral(" AND CR.SITUACAO <> 'T'");
        break;
    case FiltroReceber::Atrasadas:
        c.condicoes += QStringLiteral(" AND CR.DTVENCIMENTO < CURRENT_DATE AND NOT (CR.SITUACAO = 'T')");
        break;
    case FiltroReceber::Recebidas:
        c.condicoes += QStringLiteral(" AND CR.SITUACAO = 'T'");
        break;
    default:
        break;
    }
    static const char* const tipos[] = {nullptr, "T", "C", "R", "B"};
    if (f.tipo > 0 && f.tipo < int(std::size(tipos))) {
        c.condicoes += QStringLiteral(" AND CR.TIPO = ?");
        c.parametros << QString::fromLatin1(tipos[f.tipo]);
    }
    if (idx > 0)
        c.ordem = ordemDaColuna(kColunas[idx], f.ordem, QStringLiteral("CR.CODIGO"));
    // A search on the customer's name only keeps receivables that have a customer: the customers
    // then lead (in name order) and their receivables come by index; the company's condition
    // drops a customer without receivables.
    const bool porNome = idx == 5 && !texto.isEmpty();
    c.de = porNome ? kDeNome : kDe;
    c.sql = kBase + c.de + c.condicoes + c.ordem;
    return c;
}

ConsReceberLogica::ConsReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa)
    : ListaTitulos(dados, dialogos)
    , m_caixa(caixa)
{
    imprimirBoletos = [this](const QList<int>& receber) { return ImpressaoBoletos(m_dados, m_dialogos).imprimir(receber); };
}

ConsReceberLogica::~ConsReceberLogica() = default;

void ConsReceberLogica::abrir(const QDate& hoje)
{
    if (!m_caixa.ativo) {
        m_dados.aMenu = QStringLiteral("MnCR");
        m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmConsReceber"));
        const Direitos d = direitosDaTela(m_dados);
        m_visualizar = d.visualizar;
        m_incluir = d.incluir;
        m_editar = d.editar;
        m_excluir = d.excluir;
    }
    filtro = FiltroReceber {};
    filtro.empresa = m_dados.idEmpresa;
    filtro.porParte = pesquisaPorParte();
    filtro.inicio = QDate(hoje.year(), hoje.month(), 1);
    filtro.fim = hoje;
    filtro.idx = 0;
    cliqueTitulo(1);
}

QStringList ConsReceberLogica::titulos() const
{
    return titulosComBusca(titulosReceber(), filtro.idx);
}

QString ConsReceberLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosReceber().value(filtro.idx) + QStringLiteral(">>");
}

void ConsReceberLogica::cliqueTitulo(int coluna)
{
    if (coluna < 1 || coluna >= kNumColunas)
        return;
    buscarPelaColuna(filtro, coluna);
    filtrar();
}

bool ConsReceberLogica::aceitaCaractere(QChar c) const
{
    return aceitaNaColuna(kColunas[std::clamp(filtro.idx, 0, kNumColunas - 1)].busca, c);
}

void ConsReceberLogica::setTexto(const QString& texto)
{
    filtro.texto = texto.toUpper();
    refazer(false);
}

void ConsReceberLogica::setSituacao(int aba)
{
    filtro.situacao = aba;
    filtrar();
}

void ConsReceberLogica::setTipo(int aba)
{
    filtro.tipo = aba;
    filtrar();
}

bool ConsReceberLogica::filtrarPeriodo(const QDate& inicio, const QDate& fim, bool informar)
{
    if (!aplicarPeriodo(m_dialogos, filtro, inicio, fim, informar))
        return false;
    filtrar();
    return true;
}

void ConsReceberLogica::escolherCliente(int cliente)
{
    if (cliente > 0)
        m_dados.limpaFlagCR(cliente);
    filtro.cliente = cliente;
    filtrar();
}

QList<OpcaoCodigo> ConsReceberLogica::clientes() const
{
    QList<OpcaoCodigo> r {{0, QStringLiteral(" <todos os clientes>")}};
    r += opcoesDaConsulta(m_dados, QStringLiteral("SELECT CODIGO, TEXTO FROM (SELECT CODIGO, CAST(COALESCE(RAZAO, '') || ' | ' || "
                                                  "COALESCE(CNPJ, '') AS VARCHAR(200)) TEXTO FROM PESSOA WHERE CODIGO >= 0 AND "
                                                  "(CLI = 'S' OR PARC = 'S' OR ADM = 'S')) ORDER BY TEXTO"));
    return r;
}

bool ConsReceberLogica::mostraFlags() const
{
    return filtro.situacao == FiltroReceber::AReceber || filtro.situacao == FiltroReceber::Atrasadas;
}

bool ConsReceberLogica::mostraCobranca() const
{
    return filtro.situacao == FiltroReceber::Atrasadas;
}

bool ConsReceberLogica::mostraBoletoCarne() const
{
    return filtro.situacao == FiltroReceber::AReceber;
}

bool ConsReceberLogica::mostraBoleto() const
{
    return filtro.situacao != FiltroReceber::Recebidas;
}

void ConsReceberLogica::filtrar()
{
    refazer(true);
}

void ConsReceberLogica::refazer(bool totais)
{
    if (!ListaTitulos::refazer(montarConsultaReceber(filtro), totais, QStringLiteral("CR.VL_RESTANTE"), QStringLiteral("CR.VRECEBIDO")))
        return;
    recebimentoAtual = -1;
    if (aoFiltrar)
        aoFiltrar();
}

LinhaReceber ConsReceberLogica::lerLinha(const QSqlQuery& q) const
{
    LinhaReceber l;
    l.codigo = q.value(0).toInt();
    l.data = q.value(1).toDate();
    l.cliente = q.value(2).toInt();
    l.doc = q.value(3).toString();
    l.vencimento = q.value(4).toDate();
    l.historico = q.value(5).toString();
    l.recebimento = q.value(6).toDate();
    l.situacao = q.value(7).toString().trimmed();
    l.razao = q.value(8).toString();
    l.venda = q.value(9).toInt();
    l.tipo = q.value(10).toString().trimmed();
    l.valor = dinheiroDe(q.value(11));
    l.desconto = dinheiroDe(q.value(12));
    l.juros = dinheiroDe(q.value(13));
    l.recebido = dinheiroDe(q.value(14));
    l.restante = dinheiroDe(q.value(15));
    l.flag = q.value(16).toString().trimmed();
    l.nfe = q.value(17).toInt();
    l.vendedor = q.value(18).toString();
    l.usuario = q.value(19).toInt();
    return l;
}

QList<RecebimentoLinha> ConsReceberLogica::recebimentos() const
{
    QList<RecebimentoLinha> r;
    const LinhaReceber* c = corrente();
    if (!c)
        return r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT R.CODIGO, R.DATA, CAST(COALESCE(R.VALOR_PARCELA, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(R.JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(R.DESCONTO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(R.VALOR_RECEBIDO, 0) AS VARCHAR(30)), R.NUMERO_CHEQUE, COALESCE(R.ID_SUBCAIXA, 0) "
                       "FROM CRRECEBIMENTO R JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER "
                       "WHERE R.FKRECEBER = ? AND CR.FKEMPRESA = ? ORDER BY R.CODIGO"),
        {c->codigo, m_dados.idEmpresa});
    while (q.next()) {
        RecebimentoLinha l;
        l.codigo = q.value(0).toInt();
        l.data = q.value(1).toDate();
        l.parcela = dinheiroDe(q.value(2));
        l.juros = dinheiroDe(q.value(3));
        l.desconto = dinheiroDe(q.value(4));
        l.recebido = dinheiroDe(q.value(5));
        l.cheque = q.value(6).isNull() ? QString() : q.value(6).toString();
        l.subcaixa = q.value(7).toInt();
        r << l;
    }
    return r;
}

bool ConsReceberLogica::podeBaixar() const
{
    const LinhaReceber* c = corrente();
    return c && c->situacao != QLatin1String("T");
}

bool ConsReceberLogica::podeEstornar() const
{
    // A receivable received in full is reversed too: its receipts are what F11 takes back.
    const LinhaReceber* c = corrente();
    return c && (c->situacao == QLatin1String("P") || c->situacao == QLatin1String("T"));
}

bool ConsReceberLogica::podeNovo() const
{
    return !m_caixa.ativo && m_incluir;
}

bool ConsReceberLogica::podeAlterar() const
{
    return !m_caixa.ativo && m_editar;
}

bool ConsReceberLogica::alternarFlag(qsizetype i)
{
    return ListaTitulos::alternarFlag(i, QStringLiteral("CRECEBER"), true);
}

void ConsReceberLogica::marcarTodos(bool marcado)
{
    try {
        m_dados.Conexao.emTransacao([&] {
            QVariantList p {marcado ? QStringLiteral("S") : QStringLiteral("N")};
            p += m_consulta.parametros;
            p << m_dados.idEmpresa;
            m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET FLAG = ? WHERE CODIGO IN (SELECT CR.CODIGO FROM CRECEBER CR "
                                                    "LEFT JOIN PESSOA ON PESSOA.CODIGO = CR.FKCLIENTE WHERE 1 = 1")
                                         + m_consulta.condicoes + QStringLiteral(") AND FKEMPRESA = ?"),
                                     p);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    filtrar();
}

bool ConsReceberLogica::novo()
{
    return podeNovo() && novoTitulo(abrirCadastro, [this] { filtrar(); });
}

bool ConsReceberLogica::alterar()
{
    return podeAlterar() && alterarTitulo(abrirCadastro, supervisor, [this] { filtrar(); });
}

bool ConsReceberLogica::excluir()
{
    const LinhaReceber* c = corrente();
    if (!c || m_caixa.ativo || !m_excluir)
        return false;
    const int codigo = c->codigo;
    if (m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = ?"), {codigo}).toInt() > 0)
        throw Erro(QStringLiteral("Não é possivel excluir conta baixada!"));
    if (c->venda > 1)
        throw Erro(QStringLiteral("Lançamento do Contas a Receber foi feito pela Venda!\r\nNão pode ser excluido por aqui!"));
    // Deleting asks the supervisor's password, of supervisors too.
    if (!autorizado(supervisor, true))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja excluir Lançamento?")))
        return false;
    m_dados.Conexao.emTransacao([&] {
        // A receipt taken in between by another terminal keeps the receivable.
        if (m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = ?"), {codigo}).toInt() > 0)
            throw Erro(QStringLiteral("Não é possivel excluir conta baixada!"));
        QSqlQuery d = m_dados.Conexao.executar(QStringLiteral("DELETE FROM CRECEBER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                               {codigo, m_dados.idEmpresa});
        if (d.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(codigo));
    });
    filtrar();
    return true;
}

bool ConsReceberLogica::baixar()
{
    if (!baixaPermitida())
        return false;
    BaixaReceberLogica b(m_dados, m_dialogos, m_caixa);
    b.mostrarRelatorio = mostrarRelatorio;
    if (!b.abrir(corrente()->codigo)) {
        filtrar();
        return false;
    }
    if (abrirBaixa)
        abrirBaixa(b);
    filtrar();
    return b.baixa() > 0;
}

bool ConsReceberLogica::baixarLote()
{
    if (filtro.cliente <= 0) {
        m_dialogos.mensagem(QStringLiteral("Selecione o Cliente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!baixaPermitida())
        return false;
    BaixaReceberLoteLogica l(m_dados, m_dialogos, m_caixa);
    l.mostrarRelatorio = mostrarRelatorio;
    if (!l.preparar(filtro.cliente))
        return false;
    if (abrirLote)
        abrirLote(l);
    filtrar();
    return !l.baixas().isEmpty();
}

bool ConsReceberLogica::boleto()
{
    if (!mostraBoleto())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja gerar boleto?")))
        return false;
    const LinhaReceber* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas para gerar boleto!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The slips of the receivables selected for the customer chosen (or, with none chosen, the
    // current receivable's customer); with none selected, the current receivable's own slip.
    const int cliente = filtro.cliente > 0 ? filtro.cliente : c->cliente;
    QList<int> selecionadas;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM CRECEBER WHERE FLAG = 'S' AND FKCLIENTE = ? AND FKEMPRESA = ? "
                                                          "AND SITUACAO <> 'T' ORDER BY DTVENCIMENTO, CODIGO"),
                                           {cliente, m_dados.idEmpresa});
    while (q.next())
        selecionadas << q.value(0).toInt();
    q.finish();
    if (selecionadas.isEmpty()) {
        if (c->situacao == QLatin1String("T")) {
            m_dialogos.mensagem(QStringLiteral("Conta já baixada!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (filtro.cliente > 0 && c->cliente != filtro.cliente) {
            m_dialogos.mensagem(QStringLiteral("Clique na aba Receber e selecione as Parcelas!"), Dialogos::Tipo::Aviso);
            return false;
        }
        selecionadas << c->codigo;
    }
    int impressos = 0;
    try {
        impressos = imprimirBoletos ? imprimirBoletos(selecionadas) : 0;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    // Afterwards every listed row takes the header box's state: unchecked.
    marcarTodos(false);
    return impressos > 0;
}

bool ConsReceberLogica::cobranca()
{
    const bool ok = enviarCobranca(m_dados, m_dialogos, filtro.cliente);
    filtrar();
    return ok;
}

bool ConsReceberLogica::podeCarne() const
{
    const LinhaReceber* c = corrente();
    return mostraBoletoCarne() && c && c->situacao == QLatin1String("A");
}

bool ConsReceberLogica::estornar(int recebimento)
{
    const LinhaReceber* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem estornadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int titulo = c->codigo;
    if (recebimento <= 0) {
        // F11 never ends in silence: it says what is missing.
        const bool temRecebimento
            = m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CRRECEBIMENTO WHERE FKRECEBER = ?"), {titulo}).isValid();
        m_dialogos.mensagem(temRecebimento ? QStringLiteral("Selecione na aba \"Desdobramentos de Parcelas\" o recebimento a estornar!")
                                           : QStringLiteral("A conta %1 não tem recebimento a estornar!").arg(titulo),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_caixa.ativo) {
        const int sub = m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(ID_SUBCAIXA, 0) FROM CRRECEBIMENTO WHERE CODIGO = ?"),
                                              {recebimento})
                            .toInt();
        if (sub != m_caixa.lote) {
            m_dialogos.mensagem(QStringLiteral("Recebimento não foi feita por este caixa!"), Dialogos::Tipo::Aviso);
            return false;
        }
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja ESTORNAR parcela recebida?")))
        return false;
    const DescricaoTitulos& d = descricaoReceber();
    QList<CaixaEstornado> estornado;
    try {
        // The receipt's cash-book rows go with it.
        m_dados.Conexao.emTransacao([&] { estornarBaixa(m_dados, d, titulo, recebimento, false, &estornado); });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!\r") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        filtrar();
        return false;
    }
    QString msg = QStringLiteral("Estorno de título efetuado com sucesso!");
    if (const QString caixa = textoEstornoBaixa(estornado); !caixa.isEmpty())
        msg += QStringLiteral("\n\n") + caixa;
    m_dialogos.mensagem(msg);
    filtrar();
    return true;
}

relatorio::Dados ConsReceberLogica::dadosRelatorio() const
{
    return dadosDaLista(QStringLiteral("CR.CODIGO, CR.DATA, PESSOA.RAZAO, CR.DOC, CR.HISTORICO, CR.DTVENCIMENTO, CR.VALOR, CR.DESCONTO, "
                                       "CR.JUROS, CR.VRECEBIDO, CR.DATA_RECEBIMENTO, CR.VL_RESTANTE, CR.SITUACAO"),
                        QStringLiteral("frxDBReceber"));
}

relatorio::Variaveis ConsReceberLogica::variaveisRelatorio() const
{
    static const QStringList abas {QStringLiteral("Todos"), QStringLiteral("À Receber"), QStringLiteral("Atrasadas"),
                                   QStringLiteral("Recebidas")};
    // The search column's caption without the ">>" in front of it.
    const QString parametro = parametroRelatorio(abas, filtro.situacao, titulos().value(filtro.idx).mid(2));
    const QString usuario = m_dados.vUsuario;
    const QString saldo = m_totalSaldo.toString(2);
    return [parametro, usuario, saldo](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return parametro;
        if (nome.compare(QLatin1String("CAIXA"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CAIXA GERAL");
        if (nome.compare(QLatin1String("USUARIO"), Qt::CaseInsensitive) == 0)
            return usuario;
        if (nome.compare(QLatin1String("SALDO"), Qt::CaseInsensitive) == 0)
            return saldo;
        return std::nullopt;
    };
}

relatorio::Dados ConsReceberLogica::dadosCarne() const
{
    relatorio::Dados d;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CR.*, PESSOA.RAZAO, VED.NOME VENDEDOR ") + m_consulta.de
                                               + m_consulta.condicoes + QStringLiteral(" AND CR.FLAG = 'S'") + m_consulta.ordem,
                                           m_consulta.parametros);
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBReceber"), q));
    d.adicionar(conjuntoEmpresa(m_dados));
    return d;
}

bool ConsReceberLogica::recibo(int recebimento)
{
    if (recebimento <= 0 || !mostrarRelatorio)
        return false;
    mostrarRelatorio(QStringLiteral("RelReciboBobina.fr3"), dadosReciboReceber(m_dados, recebimento), variaveisRecibo(m_dados));
    return true;
}

bool ConsReceberLogica::extrato()
{
    const LinhaReceber* c = corrente();
    if (!c || !mostrarRelatorio)
        return false;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT R.*, CR.DOC, CR.DTVENCIMENTO, CR.VALOR VALOR_CONTA FROM CRRECEBIMENTO R "
                       "JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER WHERE R.FKRECEBER = ? AND CR.FKEMPRESA = ? ORDER BY R.CODIGO"),
        {c->codigo, m_dados.idEmpresa});
    relatorio::ConjuntoDados extrato = relatorio::conjuntoDeConsulta(QStringLiteral("frxDBExtratoPagamento"), q);
    if (extrato.registros() == 0)
        return false;
    relatorio::Dados d;
    d.adicionar(std::move(extrato));
    d.adicionar(conjuntoCliente(m_dados, c->cliente));
    d.adicionar(conjuntoEmpresa(m_dados));
    mostrarRelatorio(QStringLiteral("RelExtratoPagamento.fr3"), d, variaveisRecibo(m_dados));
    return true;
}

} // namespace quorel::financeiro
template class quorel::financeiro::ListaTitulos<quorel::financeiro::LinhaReceber>;
