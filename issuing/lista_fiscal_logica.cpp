/*
 * Runs the list's searches. A change of period, text, tab or title is stored in the list base
 * first, then localiza() numbers the request and passes it to `agendar`, or runs it at once when
 * there is none. The constructor points aoAbrir at the derived list's carregarRegistros(), and
 * registrosLidos() closes the round by reading the current row's lines and telling the window.
 * FormCreate() sets the dates, so it belongs before FormShow(), which asks for the first search.
 */
#include "issuing/lista_fiscal_logica.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "report/ui/visualizacao.h"

#include <algorithm>

namespace quorel::issuing {

ListaFiscalLogica::ListaFiscalLogica(TDados& dados, Dialogos& dialogos, const DescricaoListaFiscal& descricao)
    : ListaLogica(dados, dialogos)
    , m_tela(descricao.tela)
    , m_situacoes(descricao.situacoes)
    , m_rotuloTotal(descricao.rotuloTotal)
{
    setSqlPadrao(descricao.sql, true);
    setColunas(descricao.colunas);
    setChave(QStringLiteral("CODIGO"));
    setCampoEmpresa(descricao.campoEmpresa);
    setPeriodo(descricao.campoPeriodo);
    setManterTextoAoOrdenar(true);
    // Matches m_aba, which starts at 0; at(0) needs at least one status letter in the description.
    setParametro(QStringLiteral("SITUACAO"), QString(m_situacoes.at(0)));
    // Only stored here: it calls a pure virtual, so no search may run before the derived object is
    // built.
    aoAbrir = [this] { carregarRegistros(); };
}

ListaFiscalLogica::~ListaFiscalLogica() = default;

void ListaFiscalLogica::FormCreate(const QDate& hoje)
{
    setDatas(QDate(hoje.year(), hoje.month(), 1), hoje);
    carregarDireitos(m_tela);
}

void ListaFiscalLogica::FormShow()
{
    m_terminal = m_dados.Conexao.valor(QStringLiteral("SELECT NOME FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_dados.nometerminal})
                     .isValid();
    if (!m_terminal)
        m_dialogos.mensagem(QStringLiteral("Terminal não cadastrado!"), Dialogos::Tipo::Aviso);
    tituloClicado(0);
}

void ListaFiscalLogica::filtrarPeriodo(const QDate& de, const QDate& ate)
{
    setDatas(de, ate);
    localiza();
}

void ListaFiscalLogica::setPesquisa(const QString& texto)
{
    // Capitals come before the cut because they can lengthen a text ("ß" becomes "SS").
    const QString t = texto.toUpper().left(kTamanhoPesquisa);
    if (t == this->texto())
        return;
    // The text is kept; the list follows through localiza().
    definirTexto(t);
    localiza();
}

void ListaFiscalLogica::setAba(int aba)
{
    // With three tabs, 7 becomes 2 and -1 becomes 0.
    m_aba = std::clamp(aba, 0, int(m_situacoes.size()) - 1);
    setParametro(QStringLiteral("SITUACAO"), QString(m_situacoes.at(m_aba)));
    localiza();
}

void ListaFiscalLogica::tituloClicado(int coluna)
{
    if (coluna < 0 || coluna >= colunas().size())
        return;
    definirOrdem(coluna);
    localiza();
}

QString ListaFiscalLogica::legendaLocalizar() const
{
    return QStringLiteral("Localizar <<") + colunas().value(idx()).titulo + QStringLiteral(">>");
}

void ListaFiscalLogica::localiza()
{
    // Three requests queued before the event loop runs carry 1, 2 and 3; the first two find
    // m_geracao at 3 and return.
    const quint64 geracao = ++m_geracao;
    auto rodar = [this, geracao] {
        // A later search was asked meanwhile: the list shows what the operator asked last.
        if (geracao != m_geracao)
            return;
        ++m_feitas;
        // Caught here because `agendar` may run this later, outside the caller's own handlers.
        try {
            AbrirConsulta();
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
    };
    if (agendar)
        agendar(rodar);
    else
        rodar();
}

void ListaFiscalLogica::setAtual(qsizetype linha)
{
    setLinhaAtual(linha);
    recarregarItens();
}

std::optional<QString> ListaFiscalLogica::variavel(const QString& nome) const
{
    if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Período de %1 até %2")
            .arg(dataInicio().toString(QStringLiteral("dd/MM/yyyy")), dataFim().toString(QStringLiteral("dd/MM/yyyy")));
    return std::nullopt;
}

bool ListaFiscalLogica::previsualizar(QWidget* pai, const QString& modelo, const std::function<relatorio::Dados()>& dados)
{
    try {
        // Gathered inside the try, so a failing query is also shown and answered with false.
        const relatorio::Dados d = dados();
        const relatorio::Variaveis v = [this](const QString& nome) { return variavel(nome); };
        if (mostrarRelatorio)
            mostrarRelatorio(pai, d, v);
        else
            relatorio::visualizarRelatorio(pai, modelo, d, v);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    return true;
}

void ListaFiscalLogica::registrosLidos()
{
    // Before aoMudar, so the window redraws with the new row's lines.
    recarregarItens();
    if (aoMudar)
        aoMudar();
}

} // namespace quorel::issuing
