/*
 * Runs the small registers for groups, brands, units and CFOP codes with one class, steered by a
 * table of definitions that holds each one's SQL, columns, fields and permitted actions. The
 * constructor picks the definition and sets up the search; title clicks and search text then go
 * through localiza, which rebuilds the conditions and reopens the list. novo or alterar puts a row
 * in edit and gravar or cancelar ends that; in between, localiza leaves the list alone. List,
 * entry and report all work on the one dataset that lista returns, and aoAbrir tells the window
 * when to refresh.
 */
#include "stock/cadastros.h"

#include "app/data/conflitos.h"
#include "app/forms/cadastro_base.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "people/comum.h"
#include "report/ui/adaptador.h"
#include "stock/regras.h"

namespace quorel::estoque {

namespace {

using T = CampoAuxiliar::Tipo;

DefinicaoAuxiliar grupoOuMarca(TipoAuxiliar tipo, const char* legenda, const char* form, const char* menu,
                               const char* dataset, const char* tabela, const char* relatorio, const char* conjunto)
{
    const QString t = QString::fromLatin1(tabela);
    return DefinicaoAuxiliar {
        tipo,
        QString::fromUtf8(legenda),
        QString::fromLatin1(form),
        QString::fromLatin1(menu),
        QString::fromLatin1(dataset),
        t,
        QStringLiteral("SELECT * FROM %1 WHERE 1 = 1 /*where*/ /*ordem*/").arg(t),
        QStringLiteral("CODIGO"),
        QStringLiteral("DESCRICAO"),
        {QStringLiteral("Código"), QStringLiteral("Descrição")},
        true, // code is a number
        true, // description by any part
        false, // no status tabs
        true, // F2
        false, // key from the numerator
        false, // Esc cancels at once
        false, // Ctrl+Del ignored
        QString::fromLatin1(relatorio),
        QString::fromLatin1(conjunto),
        QStringLiteral("DESCRICAO"),
        {
            {QStringLiteral("CODIGO"), QStringLiteral("Código"), T::Leitura},
            {QStringLiteral("DESCRICAO"), QStringLiteral("Nome"), T::Texto, 35},
            {QStringLiteral("ATIVO"), QStringLiteral("Ativo"), T::Marca},
        },
    };
}

const QList<DefinicaoAuxiliar>& definicoes()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // Each base statement already has a condition, which lets localiza append parts that begin
    // with AND. In the list fields the labels and the stored letters pair up by position: "FORA DO
    // ESTADO" is second and stores the second letter, "E".
    static const QList<DefinicaoAuxiliar> t = {
        grupoOuMarca(TipoAuxiliar::Grupo, "Grupos", "TfrmGrupo", "MNGrupo", "qryGrupo", "GRUPO", "RelGrupo.fr3",
                     "frxDBGrupo"),
        grupoOuMarca(TipoAuxiliar::Marca, "Marcas", "TfrmMarca", "MnMarca", "qryMarca", "MARCA", "RelMarca.fr3",
                     "frxDBMarca"),
        DefinicaoAuxiliar {
            TipoAuxiliar::Unidade,
            QStringLiteral("Unidade"),
            QStringLiteral("TfrmUnidade"),
            QStringLiteral("MNUnidades"),
            QStringLiteral("qryUnidade"),
            QStringLiteral("UNIDADE"),
            QStringLiteral("SELECT * FROM UNIDADE WHERE 1 = 1 /*where*/ /*ordem*/"),
            QStringLiteral("CODIGO"),
            QStringLiteral("DESCRICAO"),
            {QStringLiteral("Sigla"), QStringLiteral("Descrição")},
            false, // the symbol is searched from its start
            false, // the description always from its start
            false,
            true,
            true, // the user types the symbol
            false,
            true, // Ctrl+Del deletes
            QStringLiteral("RelUnidade.fr3"),
            QStringLiteral("frxDBUnidade"),
            QStringLiteral("CODIGO"),
            {
                {QStringLiteral("CODIGO"), QStringLiteral("Sigla"), T::Texto, 10},
                {QStringLiteral("DESCRICAO"), QStringLiteral("Nome"), T::Texto, 30},
            },
        },
        DefinicaoAuxiliar {
            TipoAuxiliar::Cfop,
            QStringLiteral("CFOP"),
            QStringLiteral("TfrmCFOP"),
            QString(), // keeps the caller's "MNCFOP" or "MNCFOP1"
            QString(),
            QStringLiteral("CFOP"),
            QStringLiteral("SELECT * FROM CFOP WHERE CODIGO > 0 /*where*/ /*ordem*/"),
            QStringLiteral("CODIGO"),
            QStringLiteral("DESCRICAO"),
            {QStringLiteral("Código"), QStringLiteral("Descrição")},
            true,
            true,
            true, // "Todos", "Ativos", "Inativos"
            false, // no new rows
            false,
            true, // Esc asks
            true, // Ctrl+Del deletes
            QString(),
            QString(),
            QStringLiteral("DESCRICAO"),
            {
                {QStringLiteral("CODIGO"), QStringLiteral("Código"), T::Leitura},
                {QStringLiteral("DESCRICAO"), QStringLiteral("Nome"), T::Texto, 150},
                {QStringLiteral("MOV_ES"), QStringLiteral("Movimenta Estoque"), T::Marca},
                {QStringLiteral("ATIVO"), QStringLiteral("Ativo"), T::Marca},
                {QStringLiteral("OPERACAO"), QStringLiteral("Operação"), T::Lista, 0, {QStringLiteral("DENTRO DO ESTADO"), QStringLiteral("FORA DO ESTADO")}, {QStringLiteral("I"), QStringLiteral("E")}},
                // Other screens select CFOP rows by 'E' or 'S': the list stores the letter.
                {QStringLiteral("TIPO"), QStringLiteral("Tipo"), T::Lista, 0, {QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA")}, {QStringLiteral("E"), QStringLiteral("S")}},
            },
        },
    };
    return t;
}

} // namespace

const DefinicaoAuxiliar& definicaoAuxiliar(TipoAuxiliar tipo)
{
    for (const DefinicaoAuxiliar& d : definicoes())
        if (d.tipo == tipo)
            return d;
    // A type without a definition falls back to the groups, the first entry, so callers get a
    // usable reference in each case.
    return definicoes().first();
}

CadastroAuxiliarLogica::CadastroAuxiliarLogica(TDados& dados, Dialogos& dialogos, TipoAuxiliar tipo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_def(definicaoAuxiliar(tipo))
{
    using pessoas::Busca;
    m_pesquisa = std::make_unique<pessoas::PesquisaLista>(QList<pessoas::ColunaPesquisa> {
        {m_def.colunaCodigo, m_def.titulos.value(0), m_def.codigoNumerico ? Busca::Numero : Busca::Inicio, 0},
        {m_def.colunaDescricao, m_def.titulos.value(1), m_def.descricaoPorParte ? Busca::Nome : Busca::Inicio, 0},
    });
    // The first title click turns "asc" into " ASC"; the CFOP list starts ascending at once.
    m_pesquisa->setOrdem(m_def.tipo == TipoAuxiliar::Cfop ? QStringLiteral(" ASC") : QStringLiteral("asc"));
    // Only a definition that names no shared dataset, which is CFOP here, gets one of its own,
    // called "qryCFOP" and destroyed with this object.
    if (m_def.dataset.isEmpty()) {
        m_propria = std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qry") + m_def.tabela);
        m_propria->setTabela(m_def.tabela, {m_def.colunaCodigo});
    }
}

CadastroAuxiliarLogica::~CadastroAuxiliarLogica() = default;

Dataset& CadastroAuxiliarLogica::lista()
{
    // The shared dataset belongs to TDados, so its open state, current row and pending edit can
    // outlive this object.
    return m_propria ? *m_propria : m_dados.qry(m_def.dataset);
}

void CadastroAuxiliarLogica::carregarDireitos()
{
    // CFOP has an empty menu name and relies on aMenu as the caller left it, so aMenu must be set
    // before this call.
    if (!m_def.menu.isEmpty())
        m_dados.aMenu = m_def.menu;
    m_dados.Habilitacoes(m_dados.aMenu, m_def.nomeForm);
    m_direitos = direitosDaTela(m_dados);
}

void CadastroAuxiliarLogica::aoMostrar()
{
    // The CFOP order is already " ASC", so the column is set directly; a click would change the
    // order as well.
    if (m_def.tipo == TipoAuxiliar::Cfop) {
        m_pesquisa->setColuna(0);
        localiza();
        return;
    }
    cliqueTitulo(0);
}

void CadastroAuxiliarLogica::cliqueTitulo(int coluna)
{
    m_pesquisa->clique(coluna, true);
    localiza();
}

void CadastroAuxiliarLogica::setTexto(const QString& texto)
{
    // The text is stored even while a row is being edited; the list takes it up at the next
    // localiza after the edit ends.
    m_pesquisa->setTexto(texto.left(35));
    localiza();
}

const QString& CadastroAuxiliarLogica::texto() const
{
    return m_pesquisa->texto();
}

const QStringList& CadastroAuxiliarLogica::legendasSituacao()
{
    static const QStringList t = {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")};
    return t;
}

void CadastroAuxiliarLogica::localiza()
{
    Dataset& l = lista();
    // The list never reopens under a row being edited.
    if (l.editando())
        return;
    QVariant valor;
    // condicao returns the SQL condition and fills valor with what to search for, so it has to run
    // before the parameter is set below.
    QString where = m_pesquisa->condicao(pessoas::pesquisaPorParte(m_dados), valor);
    // Status 0 adds nothing. With tab 2 on the CFOP list the condition ends in " AND ATIVO = 'N'";
    // registers without status tabs ignore the status.
    if (m_def.situacoes && m_situacao == 1)
        where += QStringLiteral(" AND ATIVO = 'S'");
    else if (m_def.situacoes && m_situacao == 2)
        where += QStringLiteral(" AND ATIVO = 'N'");
    const QString ordem = m_pesquisa->clausulaOrdem();
    l.fechar();
    l.setSql(m_def.sqlBase);
    l.setWhere(where);
    l.setOrdem(ordem);
    l.setParametro(QStringLiteral("PESQUISA"), valor);
    // A copy of the statement for reading only: the dataset received the parts separately, and the
    // search value is not filled in here.
    m_ultimoSql = QString(m_def.sqlBase).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), ordem);
    l.abrir();
    if (aoAbrir)
        aoAbrir();
}

QStringList CadastroAuxiliarLogica::titulos() const
{
    return m_pesquisa->titulos();
}

int CadastroAuxiliarLogica::colunaOrdem() const
{
    return m_pesquisa->coluna();
}

const QString& CadastroAuxiliarLogica::vOrdem() const
{
    return m_pesquisa->ordem();
}

QString CadastroAuxiliarLogica::legendaPesquisa() const
{
    return m_pesquisa->legenda(QStringLiteral("F6 | Localizar "));
}

bool CadastroAuxiliarLogica::aceitaCaractere(QChar c) const
{
    return m_pesquisa->aceitaCaractere(c);
}

bool CadastroAuxiliarLogica::editando() const
{
    // lista is not const because it hands out a dataset that can be changed; here it is only asked
    // for its state.
    return const_cast<CadastroAuxiliarLogica*>(this)->lista().editando();
}

bool CadastroAuxiliarLogica::novo()
{
    if (!podeNovo())
        return false;
    Dataset& l = lista();
    // An edit already under way is kept, whether it began as a new row or a change, and the caller
    // still gets true.
    if (l.editando())
        return true;
    // The insert needs an open dataset, and localiza is what opens it.
    if (!l.ativo())
        localiza();
    l.inserir();
    // Units skip both settings: their key is typed by the user and their definition has no ATIVO
    // field.
    if (!m_def.codigoDigitado) {
        // The key comes from the table's generator now and is kept: two terminals never share it.
        l.definir(m_def.colunaCodigo, m_dados.Numerador(m_def.tabela));
        l.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    }
    if (m_def.tipo == TipoAuxiliar::Grupo)
        l.definir(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    if (aoAbrir)
        aoAbrir();
    return true;
}

bool CadastroAuxiliarLogica::alterar()
{
    if (!podeAlterar())
        return false;
    Dataset& l = lista();
    if (l.editando())
        return true;
    // A closed or empty list has no current row to edit.
    if (!l.ativo() || l.vazio())
        return false;
    l.editar();
    return true;
}

// A missing symbol or description is shown as a message and returns false with the field in
// m_foco; database failures are thrown as Erro instead. With nothing in edit it returns true, so
// it can be called without checking first.
bool CadastroAuxiliarLogica::gravar()
{
    m_foco.clear();
    Dataset& l = lista();
    if (!l.editando())
        return true;
    if (m_def.codigoDigitado && l.texto(m_def.colunaCodigo).trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite a Sigla !"));
        m_foco = m_def.colunaCodigo;
        return false;
    }
    if (l.texto(m_def.colunaDescricao).trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o Descrição!"));
        m_foco = m_def.colunaDescricao;
        return false;
    }
    // Text is trimmed before it is cut, so leading spaces don't use up the length: " kg " is
    // stored as "KG", and a unit description of 34 letters keeps its first 30. Null fields stay
    // null, and a value that is already in this form is not set again.
    for (const CampoAuxiliar& c : m_def.campos)
        if (c.tipo == CampoAuxiliar::Tipo::Texto && !l.nulo(c.campo)) {
            const QString v = l.texto(c.campo).trimmed().toUpper().left(c.maximo > 0 ? c.maximo : 1000);
            if (v != l.texto(c.campo))
                l.definir(c.campo, v);
        }
    // Another terminal saving the same row at the same moment: the save runs again instead of
    // failing. A code another row already holds is said at once.
    try {
        // Counts the runs of the block. On the first, vez is 1 and the check is skipped; on the
        // second it is 2, and a row no longer in edit raises the error, since saving it again
        // would have nothing to write and could pass for success.
        int vez = 0;
        transacaoEntreTerminais(m_dados.Conexao, [&] {
            // The row leaves edit once its statements ran: a failure after them (the commit)
            // cannot simply run again.
            if (++vez > 1 && !l.editando())
                throw Erro(QStringLiteral("A gravação não foi confirmada pelo banco de dados; confira o registro e grave de novo."));
            try {
                l.gravar();
            } catch (const ErroBanco& e) {
                // A duplicate key becomes an Erro with the code in it. Other database errors go on
                // unchanged, so that transacaoEntreTerminais still sees the original error when it
                // decides about another run.
                if (e.duplicado())
                    throw Erro(QStringLiteral("Já existe registro com o código %1!").arg(l.texto(m_def.colunaCodigo)));
                throw;
            }
        });
    } catch (const ErroBanco& e) {
        throw Erro(mensagemErroBanco(e));
    }
    if (aoAbrir)
        aoAbrir();
    return true;
}

void CadastroAuxiliarLogica::cancelar()
{
    Dataset& l = lista();
    if (l.editando())
        l.cancelar();
    // Called even when nothing was in edit, so the window refreshes either way.
    if (aoAbrir)
        aoAbrir();
}

bool CadastroAuxiliarLogica::sair()
{
    // Only CFOP asks. Answering No returns before cancelar, so the pending changes stay in the
    // row.
    if (m_def.confirmaSair
        && !m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"), QStringLiteral("Confirmação")))
        return false;
    cancelar();
    return true;
}

bool CadastroAuxiliarLogica::excluir()
{
    Dataset& l = lista();
    // Groups and brands stop here without a question, as does any register whose row is in edit or
    // whose list has no row.
    if (!m_def.excluiNaGrade || l.editando() || !l.ativo() || l.vazio())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Excluir registro?"), QStringLiteral("Confirmação")))
        return false;
    try {
        l.excluir();
    } catch (const ErroBanco& e) {
        throw Erro(mensagemErroBanco(e));
    }
    if (aoAbrir)
        aoAbrir();
    return true;
}

PedidoRelatorio CadastroAuxiliarLogica::pedidoRelatorio()
{
    PedidoRelatorio p;
    p.modelo = m_def.relatorio;
    p.dados.adicionar(conjuntoEmpresa(m_dados));
    // The list goes in as it stands, so the report covers the rows of the current search and
    // order. The set name comes from the definition and has to match the one the template uses.
    p.dados.adicionar(relatorio::conjuntoDeDataset(m_def.conjunto, lista()));
    return p;
}

bool CadastroAuxiliarLogica::imprimir()
{
    // CFOP has no template and returns false without a message.
    if (m_def.relatorio.isEmpty())
        return false;
    Dataset& l = lista();
    // A row in edit blocks printing too, with the same message as an empty list.
    if (!l.ativo() || l.vazio() || l.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    const PedidoRelatorio p = pedidoRelatorio();
    // Without a handler nothing is shown, yet the result is still true.
    if (mostrarRelatorio)
        mostrarRelatorio(p);
    return true;
}

QString textoTabelaIcms()
{
    // One table row per line, with a blank line between the two tables.
    return QStringLiteral("TABELA A\n") + tabelaIcmsA().join(u'\n') + QStringLiteral("\n\nTABELA B\n")
        + tabelaIcmsB().join(u'\n');
}

} // namespace quorel::estoque
