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
#include "finance/receivables/liquidacao.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>

namespace quorel::financeiro {

namespace {

constexpr int kBloco = 100; // rows read at a time as the grid scrolls

// How each grid column searches and sorts.
enum class Busca { Nenhuma,
                   Numero,
                   Periodo,
                   Texto,
                   Valor };
struct ColunaReceber {
    const char* expressao; // searched and sorted by
    Busca busca;
    bool desempate; // the sort ends with ",CR.CODIGO"
};
const ColunaReceber kColunas[] = {
    { "", Busca::Nenhuma, false },
    { "cr.CODIGO", Busca::Numero, false },
    { "cr.DATA", Busca::Periodo, true },
    { "cr.HISTORICO", Busca::Texto, false },
    { "cr.DOC", Busca::Texto, false },
    { "PESSOA.RAZAO", Busca::Texto, false },
    { "cr.DTVENCIMENTO", Busca::Periodo, true },
    { "CR.VALOR", Busca::Valor, false },
    { "CR.DESCONTO", Busca::Valor, false },
    { "CR.JUROS", Busca::Valor, false },
    { "CR.VRECEBIDO", Busca::Valor, false },
    { "CR.DATA_RECEBIMENTO", Busca::Periodo, false },
    { "CR.VL_RESTANTE", Busca::Valor, false },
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
    static const QStringList t { QStringLiteral(" "), QStringLiteral("Número"), QStringLiteral("Emissão"),
                                 QStringLiteral("Modalidade"), QStringLiteral("Obs"), QStringLiteral("Cliente"),
                                 QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Desconto"),
                                 QStringLiteral("Juros"), QStringLiteral("Vl.Recebido"), QStringLiteral("Recebido Em"),
                                 QStringLiteral("Saldo") };
    return t;
}

ConsultaReceber montarConsultaReceber(const FiltroReceber& f)
{
    ConsultaReceber c;
    QString w;
    if (f.cliente > 0) {
        w += QStringLiteral(" AND CR.FKCLIENTE = ?");
        c.parametros << f.cliente;
    }
    w += QStringLiteral(" AND CR.FKEMPRESA = ?");
    c.parametros << f.empresa;
    const int idx = std::clamp(f.idx, 0, kNumColunas - 1);
    const ColunaReceber& col = kColunas[idx];
    const QString expr = QString::fromLatin1(col.expressao);
    const QString texto = f.texto.trimmed();
    if (col.busca == Busca::Periodo) {
        if (f.informarPeriodo) {
            w += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(expr);
            c.parametros << f.inicio << f.fim;
        }
    } else if (!texto.isEmpty()) {
        switch (col.busca) {
        case Busca::Numero: {
            bool ok = false;
            const int n = texto.toInt(&ok);
            // Anything but a number finds nothing (never an error of the database).
            if (ok) {
                w += QStringLiteral(" AND %1 = ?").arg(expr);
                c.parametros << n;
            } else {
                w += QStringLiteral(" AND 1 = 0");
            }
            break;
        }
        case Busca::Valor: {
            const auto v = Currency::parse(texto);
            if (v) {
                w += QStringLiteral(" AND %1 >= CAST(? AS NUMERIC(18,4))").arg(expr);
                c.parametros << v->toString(4);
            } else {
                w += QStringLiteral(" AND 1 = 0");
            }
            break;
        }
        case Busca::Texto:
            w += QStringLiteral(" AND %1 LIKE ?").arg(expr);
            c.parametros << QString((f.porParte ? QStringLiteral("%") : QString()) + texto + u'%');
            break;
        default:
            break;
        }
    }
    switch (f.situacao) {
    case FiltroReceber::AReceber:
        w += QStringLiteral(" AND CR.SITUACAO <> 'T'");
        break;
    case FiltroReceber::Atrasadas:
        w += QStringLiteral(" AND CR.DTVENCIMENTO < CURRENT_DATE AND NOT (CR.SITUACAO = 'T')");
        break;
    case FiltroReceber::Recebidas:
        w += QStringLiteral(" AND CR.SITUACAO = 'T'");
        break;
    default:
        break;
    }
    static const char* const tipos[] = { nullptr, "T", "C", "R", "B" };
    if (f.tipo > 0 && f.tipo < int(std::size(tipos))) {
        w += QStringLiteral(" AND CR.TIPO = ?");
        c.parametros << QString::fromLatin1(tipos[f.tipo]);
    }
    if (idx > 0) {
        const QString ordem = f.ordem.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" DESC")
                                                                                                         : QStringLiteral(" ASC");
        c.ordem = QStringLiteral(" ORDER BY ") + expr + ordem + (col.desempate ? QStringLiteral(" ,CR.CODIGO") : QString());
    }
    c.condicoes = w;
    // A search on the customer's name only keeps receivables that have a customer: the customers
    // then lead (in name order) and their receivables come by index; the company's condition
    // drops a customer without receivables.
    const bool porNome = idx == 5 && !texto.isEmpty();
    c.de = porNome ? kDeNome : kDe;
    c.sql = kBase + c.de + w + c.ordem;
    return c;
}

ConsReceberLogica::ConsReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa)
    : m_dados(dados)
    , m_dialogos(dialogos)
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
    filtro.porParte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa })
                          .toString()
                          .trimmed()
        == QLatin1String("S");
    filtro.inicio = QDate(hoje.year(), hoje.month(), 1);
    filtro.fim = hoje;
    filtro.idx = 0;
    cliqueTitulo(1);
}

QStringList ConsReceberLogica::titulos() const
{
    QStringList t = titulosReceber();
    if (filtro.idx > 0 && filtro.idx < t.size())
        t[filtro.idx] = QStringLiteral(">>") + t[filtro.idx];
    return t;
}

QString ConsReceberLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosReceber().value(filtro.idx) + QStringLiteral(">>");
}

void ConsReceberLogica::cliqueTitulo(int coluna)
{
    if (coluna < 1 || coluna >= kNumColunas)
        return;
    filtro.texto.clear();
    filtro.ordem = coluna == filtro.idx && filtro.ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    filtro.idx = coluna;
    filtrar();
}

bool ConsReceberLogica::aceitaCaractere(QChar c) const
{
    const Busca b = kColunas[std::clamp(filtro.idx, 0, kNumColunas - 1)].busca;
    if (b == Busca::Numero)
        return c.isDigit();
    if (b == Busca::Valor)
        return c.isDigit() || c == u',';
    return true;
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
    if (informar && (!inicio.isValid() || !fim.isValid())) {
        m_dialogos.mensagem(QStringLiteral("Informe um período válido: as datas devem estar no formato dd/mm/aaaa!"), Dialogos::Tipo::Aviso);
        return false;
    }
    filtro.informarPeriodo = informar;
    if (inicio.isValid())
        filtro.inicio = inicio;
    if (fim.isValid())
        filtro.fim = fim;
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
    QList<OpcaoCodigo> r { { 0, QStringLiteral(" <todos os clientes>") } };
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

void ConsReceberLogica::filtrar()
{
    refazer(true);
}

void ConsReceberLogica::refazer(bool totais)
{
    const int manter = corrente() ? corrente()->codigo : 0;
    try {
        ConsultaReceber c = montarConsultaReceber(filtro);
        auto cursor = std::make_unique<QSqlQuery>(m_dados.Conexao.executar(c.sql, c.parametros));
        qsizetype total = m_total;
        Currency saldo = m_totalSaldo, recebido = m_totalRecebido;
        // A keystroke that leaves the conditions as they were (a text on a date column) keeps
        // the sums it already has.
        if (totais || c.condicoes != m_consulta.condicoes || c.parametros != m_consulta.parametros) {
            QSqlQuery t = m_dados.Conexao.executar(
                QStringLiteral("SELECT COUNT(*), CAST(COALESCE(SUM(CR.VL_RESTANTE), 0) AS VARCHAR(30)), "
                               "CAST(COALESCE(SUM(CR.VRECEBIDO), 0) AS VARCHAR(30)) ")
                    + c.de + c.condicoes,
                c.parametros);
            total = 0;
            saldo = recebido = Currency();
            if (t.next()) {
                total = t.value(0).toLongLong();
                saldo = dinheiroDe(t.value(1));
                recebido = dinheiroDe(t.value(2));
            }
        }
        m_consulta = std::move(c);
        m_cursor = std::move(cursor);
        m_linhas.clear();
        m_total = total;
        m_totalSaldo = saldo;
        m_totalRecebido = recebido;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Ocorreu o erro abaixo ao executar o processo escolhido.\r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return;
    }
    atual = -1;
    lerBloco(kBloco);
    if (!m_linhas.isEmpty())
        atual = 0;
    if (manter > 0) {
        for (qsizetype i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].codigo == manter) {
                atual = i;
                break;
            }
    }
    recebimentoAtual = -1;
    if (aoFiltrar)
        aoFiltrar();
}

void ConsReceberLogica::lerBloco(int quantos)
{
    if (!m_cursor)
        return;
    for (int i = 0; i < quantos; ++i) {
        if (!m_cursor->next()) {
            m_cursor.reset();
            return;
        }
        const QSqlQuery& q = *m_cursor;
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
        m_linhas << l;
    }
}

void ConsReceberLogica::buscarMais()
{
    lerBloco(kBloco);
}

void ConsReceberLogica::mover(int passo)
{
    qsizetype n = atual + passo;
    while (n >= m_linhas.size() && temMais())
        buscarMais();
    if (n >= 0 && n < m_linhas.size())
        atual = n;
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
        { c->codigo, m_dados.idEmpresa });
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
    const LinhaReceber* c = corrente();
    return c && c->situacao == QLatin1String("P");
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
    if (i < 0 || i >= m_linhas.size())
        return false;
    LinhaReceber& l = m_linhas[i];
    if (l.restante <= Currency())
        return false;
    const bool marcar = l.flag != QLatin1String("S");
    try {
        m_dados.Conexao.emTransacao([&] {
            QSqlQuery u = marcar ? m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET FLAG = 'S', FK_USUARIO = ? "
                                                                           "WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                                            { m_dados.idUsuario, l.codigo, m_dados.idEmpresa })
                                 : m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET FLAG = 'N', FK_USUARIO = CASE WHEN "
                                                                           "FK_USUARIO = ? THEN NULL ELSE FK_USUARIO END "
                                                                           "WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                                            { m_dados.idUsuario, l.codigo, m_dados.idEmpresa });
            if (u.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(l.codigo));
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    l.flag = marcar ? QStringLiteral("S") : QStringLiteral("N");
    if (marcar)
        l.usuario = m_dados.idUsuario;
    else if (l.usuario == m_dados.idUsuario)
        l.usuario = 0;
    return true;
}

void ConsReceberLogica::marcarTodos(bool marcado)
{
    try {
        m_dados.Conexao.emTransacao([&] {
            QVariantList p { marcado ? QStringLiteral("S") : QStringLiteral("N") };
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

bool ConsReceberLogica::autorizado()
{
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    return m_dados.vAutorizar;
}

bool ConsReceberLogica::novo()
{
    if (!podeNovo())
        return false;
    CadReceberLogica cad(m_dados, m_dialogos);
    cad.novo();
    if (abrirCadastro)
        abrirCadastro(cad);
    filtrar();
    return !cad.inserindo();
}

bool ConsReceberLogica::alterar()
{
    const LinhaReceber* c = corrente();
    if (!podeAlterar() || !c)
        return false;
    if (c->situacao == QLatin1String("P") || c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Não é permitido alterar contas baixadas Parcialmente ou Totalmente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!autorizado())
        return false;
    CadReceberLogica cad(m_dados, m_dialogos);
    if (!cad.alterar(c->codigo)) {
        filtrar();
        return false;
    }
    if (abrirCadastro)
        abrirCadastro(cad);
    filtrar();
    return true;
}

bool ConsReceberLogica::excluir()
{
    const LinhaReceber* c = corrente();
    if (!c || m_caixa.ativo || !m_excluir)
        return false;
    const int codigo = c->codigo;
    if (m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = ?"), { codigo }).toInt() > 0)
        throw Erro(QStringLiteral("Não é possivel excluir conta baixada!"));
    if (c->venda > 1)
        throw Erro(QStringLiteral("Lançamento do Contas a Receber foi feito pela Venda!\r\nNão pode ser excluido por aqui!"));
    // Deleting asks the supervisor's password, of supervisors too.
    m_dados.vAutorizar = false;
    if (supervisor)
        supervisor();
    if (!m_dados.vAutorizar)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja excluir Lançamento?")))
        return false;
    m_dados.Conexao.emTransacao([&] {
        // A receipt taken in between by another terminal keeps the receivable.
        if (m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = ?"), { codigo }).toInt() > 0)
            throw Erro(QStringLiteral("Não é possivel excluir conta baixada!"));
        QSqlQuery d = m_dados.Conexao.executar(QStringLiteral("DELETE FROM CRECEBER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                               { codigo, m_dados.idEmpresa });
        if (d.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(codigo));
    });
    filtrar();
    return true;
}

bool ConsReceberLogica::baixar()
{
    const LinhaReceber* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem baixadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Conta já baixada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    BaixaReceberLogica b(m_dados, m_dialogos, m_caixa);
    b.mostrarRelatorio = mostrarRelatorio;
    if (!b.abrir(c->codigo)) {
        filtrar();
        return false;
    }
    if (abrirBaixa)
        abrirBaixa(b);
    filtrar();
    return b.recebimento() > 0;
}

bool ConsReceberLogica::baixarLote()
{
    if (filtro.cliente <= 0) {
        m_dialogos.mensagem(QStringLiteral("Selecione o Cliente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const LinhaReceber* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem baixadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Conta já baixada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    BaixaReceberLoteLogica l(m_dados, m_dialogos, m_caixa);
    l.mostrarRelatorio = mostrarRelatorio;
    if (!l.preparar(filtro.cliente))
        return false;
    if (abrirLote)
        abrirLote(l);
    filtrar();
    return !l.recebimentos().isEmpty();
}

bool ConsReceberLogica::boleto()
{
    if (!mostraBoletoCarne())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja gerar boleto?")))
        return false;
    if (filtro.cliente <= 0) {
        m_dialogos.mensagem(QStringLiteral("Selecione o Cliente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const LinhaReceber* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem baixadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (c->situacao == QLatin1String("T")) {
        m_dialogos.mensagem(QStringLiteral("Conta já baixada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    QList<int> selecionadas;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM CRECEBER WHERE FLAG = 'S' AND FKCLIENTE = ? AND FKEMPRESA = ? "
                                                          "ORDER BY DTVENCIMENTO, CODIGO"),
                                           { filtro.cliente, m_dados.idEmpresa });
    while (q.next())
        selecionadas << q.value(0).toInt();
    q.finish();
    if (selecionadas.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Clique na aba Receber e selecione as Parcelas!"), Dialogos::Tipo::Aviso);
        return false;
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
    if (!c || recebimento <= 0)
        return false;
    const int titulo = c->codigo;
    if (m_caixa.ativo) {
        const int sub = m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(ID_SUBCAIXA, 0) FROM CRRECEBIMENTO WHERE CODIGO = ?"),
                                              { recebimento })
                            .toInt();
        if (sub != m_caixa.lote) {
            m_dialogos.mensagem(QStringLiteral("Recebimento não foi feita por este caixa!"), Dialogos::Tipo::Aviso);
            return false;
        }
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja ESTORNAR parcela recebida?")))
        return false;
    const DescricaoTitulos& d = descricaoReceber();
    try {
        // The receipt's cash-book rows go with it.
        m_dados.Conexao.emTransacao([&] { estornarBaixa(m_dados, d, titulo, recebimento); });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!\r") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        filtrar();
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Estorno de título efetuado com sucesso!"));
    filtrar();
    return true;
}

relatorio::Dados ConsReceberLogica::dadosRelatorio() const
{
    relatorio::Dados d;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CR.CODIGO, CR.DATA, PESSOA.RAZAO, CR.DOC, CR.HISTORICO, CR.DTVENCIMENTO, CR.VALOR, CR.DESCONTO, "
                       "CR.JUROS, CR.VRECEBIDO, CR.DATA_RECEBIMENTO, CR.VL_RESTANTE, CR.SITUACAO ")
            + m_consulta.de + m_consulta.condicoes + m_consulta.ordem,
        m_consulta.parametros);
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBReceber"), q));
    d.adicionar(conjuntoEmpresa(m_dados));
    return d;
}

relatorio::Variaveis ConsReceberLogica::variaveisRelatorio() const
{
    static const QStringList abas { QStringLiteral("Todos"), QStringLiteral("À Receber"), QStringLiteral("Atrasadas"),
                                    QStringLiteral("Recebidas") };
    // The search column's caption without the ">>" in front of it.
    const QString parametro = QStringLiteral(" SITUAÇÃO:") + abas.value(filtro.situacao) + QStringLiteral(" | ORDENADO: ")
        + titulos().value(filtro.idx).mid(2);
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
        { c->codigo, m_dados.idEmpresa });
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
