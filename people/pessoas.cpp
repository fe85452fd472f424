/*
 * Builds and runs the people search on the qryPessoas dataset, and prepares rows in that same
 * dataset for the editor. The setters for role, status, text and title click store their value and
 * call localiza(), which composes the statement, reopens the query and calls aoAbrir. Because
 * search and editing share one dataset, its edit state decides what may happen: localiza() then
 * just marks the search as pending, and aplicarPendente() runs it later. carregarDireitos() has to
 * run before the rights checks in prepararNovo() and podeAlterar() mean anything.
 */
#include "people/pessoas.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "db/dataset.h"

#include <QDate>

namespace quorel::pessoas {

namespace {

// The condition on CODIGO keeps a WHERE in place, so localiza() can append parts that begin with
// AND. The two comment markers are the places where the filter and the order go.
const QString kBase = QStringLiteral("SELECT * FROM PESSOA WHERE CODIGO > 0 /*where*/ /*ordem*/");

// The position in this list is the column number used by clique() and setColuna(). CODIGO has to
// stay first, because aoMostrar() sorts by column 0.
QList<ColunaPesquisa> colunasPessoas()
{
    return {
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), Busca::Numero, 0.05},
        {QStringLiteral("RAZAO"), QStringLiteral("Nome/Razão"), Busca::Nome, 0.25},
        {QStringLiteral("FANTASIA"), QStringLiteral("Apelido/Fantasia"), Busca::Nome, 0.21},
        {QStringLiteral("CNPJ"), QStringLiteral("CPF/CNPJ"), Busca::Inicio, 0.10},
        {QStringLiteral("IE"), QStringLiteral("RG/IE"), Busca::Inicio, 0.10},
        {QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), Busca::Nome, 0.25},
        {QStringLiteral("MUNICIPIO"), QStringLiteral("Cidade"), Busca::Nome, 0.19},
        {QStringLiteral("UF"), QStringLiteral("UF"), Busca::Inicio, 0.02},
        {QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("Recebimento"), Busca::Inicio, 0},
    };
}

const char* const kFiltroPapel[] = {"CLI", "FUN", "FORN", "ADM", "PARC", "LABORATORIO"};

QVariant empresaAtual(TDados& d, const char* coluna)
{
    // A column name cannot be a bound parameter, so it is put into the text; pass fixed names
    // here, not user input. The company key is bound.
    return d.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(coluna)),
                           {d.idEmpresa});
}

// Expects a row already in insert state, as both callers call it right after inserir(). City and
// state are copied from the company as starting values.
void empresaNaLinha(TDados& d, Dataset& p)
{
    p.definir(QStringLiteral("EMPRESA"), d.idEmpresa);
    p.definir(QStringLiteral("UF"), empresaAtual(d, "UF"));
    p.definir(QStringLiteral("CODMUN"), empresaAtual(d, "ID_CIDADE"));
    p.definir(QStringLiteral("MUNICIPIO"), empresaAtual(d, "CIDADE"));
}

} // namespace

const QStringList& PessoasLogica::papeis()
{
    static const QStringList r {QStringLiteral("Clientes"), QStringLiteral("Funcionários"),
                                QStringLiteral("Fornecedores"), QStringLiteral("Administradoras"),
                                QStringLiteral("Parceiros"), QStringLiteral("Laboratórios"),
                                QStringLiteral("Todos")};
    return r;
}

const QStringList& PessoasLogica::situacoes()
{
    static const QStringList r {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")};
    return r;
}

PessoasLogica::PessoasLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pesquisa(colunasPessoas())
{
}

Dataset& PessoasLogica::pessoas()
{
    return m_dados.qry(QStringLiteral("qryPessoas"));
}

void PessoasLogica::carregarDireitos()
{
    m_dados.aMenu = QStringLiteral("MnPessoas");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmPessoas"));
    m_direitos = direitosDaTela(m_dados);
}

bool PessoasLogica::podeAlterar() const
{
    Dataset& p = const_cast<PessoasLogica*>(this)->pessoas();
    return m_direitos.editar && p.ativo() && !p.vazio() && !p.editando();
}

void PessoasLogica::aoMostrar()
{
    // The direction is reset first because a click on the current column reverses it. Without the
    // reset, showing the screen again could turn the list back to oldest first.
    m_pesquisa.setColuna(0);
    m_pesquisa.setOrdem(QStringLiteral(" ASC"));
    m_pesquisa.clique(0, true); // the same column again: newest people first
    consumidorFinal();
    localiza();
}

void PessoasLogica::consumidorFinal()
{
    Dataset& p = pessoas();
    if (p.editando())
        return;
    // The shared query is open from start-up in the shop's other screens; here it is opened on
    // its own statement if nobody did, so an empty register gets its final consumer.
    if (!p.ativo())
        p.abrir();
    if (!p.vazio())
        return;
    p.inserir();
    empresaNaLinha(m_dados, p);
    p.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    p.definir(QStringLiteral("CLI"), QStringLiteral("S"));
    p.definir(QStringLiteral("TIPO"), QStringLiteral("FÍSICA"));
    p.definir(QStringLiteral("RAZAO"), QStringLiteral("CONSUMIDOR FINAL"));
    p.definir(QStringLiteral("FANTASIA"), QStringLiteral("CONSUMIDOR FINAL"));
    for (const char* c : {"ENDERECO", "BAIRRO", "NUMERO", "CEP"})
        p.definir(QString::fromLatin1(c), QString());
    p.definir(QStringLiteral("CNPJ"), QStringLiteral(" "));
    p.definir(QStringLiteral("IE"), QStringLiteral(" "));
    for (const char* c : {"FORN", "FAB", "FUN", "ADM", "CCF", "SPC", "TRAN", "FATURA", "CHEQUE"})
        p.definir(QString::fromLatin1(c), QStringLiteral("N"));
    p.definir(QStringLiteral("LIMITE"), 0);
    p.definir(QStringLiteral("SALARIO"), 0);
    p.definir(QStringLiteral("ISENTO"), QStringLiteral("2"));
    // A failed store must not leave the dataset in insert state, since localiza() would then keep
    // postponing its search. The row is dropped and the error goes on to the caller.
    try {
        p.gravar();
    } catch (...) {
        p.cancelar();
        throw;
    }
}

void PessoasLogica::setPapel(int papel)
{
    m_papel = qBound(0, papel, int(papeis().size()) - 1);
    localiza();
}

void PessoasLogica::setSituacao(int situacao)
{
    m_situacao = qBound(0, situacao, int(situacoes().size()) - 1);
    localiza();
}

void PessoasLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localiza();
}

void PessoasLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localiza();
}

void PessoasLogica::localiza()
{
    // Reopening would lose the row being edited, so the search is just noted. Tabs, text and order
    // are already stored in members, so several postponed changes end in one search with the
    // latest values.
    Dataset& p = pessoas();
    if (p.editando()) {
        m_pendente = true;
        return;
    }
    m_pendente = false;
    QVariant valor;
    QString where = m_pesquisa.condicao(pesquisaPorParte(m_dados), valor);
    // With role 1 and status 0 the text gains " AND FUN = 'S' AND ATIVO = 'S'". Status 2 adds
    // nothing, so a person whose ATIVO is neither S nor N, a null for example, appears only there.
    if (m_papel < int(std::size(kFiltroPapel)))
        where += QStringLiteral(" AND %1 = 'S'").arg(QLatin1String(kFiltroPapel[m_papel]));
    if (m_situacao == 0)
        where += QStringLiteral(" AND ATIVO = 'S'");
    else if (m_situacao == 1)
        where += QStringLiteral(" AND ATIVO = 'N'");
    // The statement is set anew on each search because other screens use the same dataset. The
    // searched value goes in separately as PESQUISA.
    p.fechar();
    p.setSql(kBase);
    p.setWhere(where);
    p.setOrdem(m_pesquisa.clausulaOrdem());
    p.setParametro(QStringLiteral("PESQUISA"), valor);
    m_ultimoSql = QString(kBase).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), m_pesquisa.clausulaOrdem());
    p.abrir();
    if (aoAbrir)
        aoAbrir();
}

void PessoasLogica::aplicarPendente()
{
    // If the dataset is still being edited, localiza() marks the search as pending again, so an
    // early call loses nothing.
    if (m_pendente)
        localiza();
}

bool PessoasLogica::prepararNovo()
{
    if (!podeNovo())
        return false;
    // A row already being inserted or edited is left alone, so the result can be false even for a
    // user with the right.
    Dataset& p = pessoas();
    if (p.editando())
        return false;
    inserirPessoaComPadroes(m_dados, p);
    return true;
}

// Leaves the row in insert state without storing it; the caller must store or cancel it. A closed
// dataset is opened on whatever statement it currently holds.
void inserirPessoaComPadroes(TDados& dados, Dataset& p)
{
    if (!p.ativo())
        p.abrir();
    p.inserir();
    empresaNaLinha(dados, p);
    p.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    p.definir(QStringLiteral("TIPO"), QStringLiteral("FÍSICA"));
    p.definir(QStringLiteral("CLI"), QStringLiteral("S"));
    for (const char* c : {"FORN", "FAB", "FUN", "ADM", "CCF", "SPC", "TRAN", "FATURA", "CHEQUE", "TECNICO",
                          "ATENDENTE", "PARC", "LABORATORIO"})
        p.definir(QString::fromLatin1(c), QStringLiteral("N"));
    p.definir(QStringLiteral("IE"), QString());
    p.definir(QStringLiteral("LIMITE"), 0);
    p.definir(QStringLiteral("SALARIO"), 0);
    p.definir(QStringLiteral("ISENTO"), QStringLiteral("2"));
    p.definir(QStringLiteral("REGIME_TRIBUTARIO"), QStringLiteral("SIMPLES"));
    p.definir(QStringLiteral("DT_CADASTRO"), QDate::currentDate());
}

bool PessoasLogica::prepararAlteracao()
{
    if (!podeAlterar())
        return false;
    pessoas().editar();
    return true;
}

void PessoasLogica::atualizar()
{
    Dataset& p = pessoas();
    // The key is taken before the search replaces the rows. It stays invalid when there is no
    // current row or one is being edited, and the return to the person is then skipped.
    const QVariant codigo = p.ativo() && !p.vazio() && !p.editando() ? p.valor(QStringLiteral("CODIGO")) : QVariant();
    localiza();
    if (codigo.isValid() && p.ativo() && !p.editando())
        p.localizar(QStringLiteral("CODIGO"), codigo);
    // localiza() has already called this, but before the cursor went back to the person; the
    // second call lets the widget show the right row.
    if (aoAbrir)
        aoAbrir();
}

QString PessoasLogica::parametroRelatorio() const
{
    // For example "TIPO:Clientes | SITUAÇÃO:Ativos | FILTRO:ana | ORDENADO: Código"; the FILTRO
    // part is left out when no text was typed.
    QString r = QStringLiteral("TIPO:") + papeis().value(m_papel) + QStringLiteral(" | SITUAÇÃO:") + situacoes().value(m_situacao);
    if (!m_pesquisa.texto().isEmpty())
        r += QStringLiteral(" | FILTRO:") + m_pesquisa.texto();
    return r + QStringLiteral(" | ORDENADO: ") + m_pesquisa.colunas().value(m_pesquisa.coluna()).titulo;
}

bool PessoasLogica::imprimir(QWidget* pai)
{
    Dataset& p = pessoas();
    if (!p.ativo() || p.vazio() || p.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    // Collecting the codes moves the shared cursor to the end, so the current person is remembered
    // and found again before the report opens. The report receives the codes of the listed rows
    // and the same order clause, so it follows the list on screen.
    const QVariant atual = p.valor(QStringLiteral("CODIGO"));
    QList<qint64> codigos;
    for (p.primeiro(); !p.eof(); p.proximo())
        codigos << p.inteiro(QStringLiteral("CODIGO"));
    p.localizar(QStringLiteral("CODIGO"), atual);
    abrirRelatorio(m_dados, m_dialogos,
                   relatorioDaLista(QStringLiteral("MnPessoas"), QStringLiteral("RelPessoas"), QStringLiteral("frxDBClientes"),
                                    QStringLiteral("PESSOA"), codigos, m_pesquisa.clausulaOrdem(), parametroRelatorio()),
                   pai);
    return true;
}

} // namespace quorel::pessoas
