/*
 * Runs the search list and the edit cycle of a small register from a DescricaoCadastro, so
 * salespeople and price tables differ only in data. Typed text, title clicks and aoMostrar change
 * m_pesquisa, and localiza turns it into SQL on the dataset that registros returns. novo and
 * alterar put a row into editing, and gravar or cancelar ends that; meanwhile localiza does
 * nothing, so a search cannot discard the edit. aoAbrir is called when a list has been opened, a
 * row saved or cancelar run.
 */
#include "sales/cadastros.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "app/shell/permissoes.h"
#include "db/dataset.h"
#include "db/like.h"
#include "pos/sale/precos.h"

namespace quorel::vendas {

using pessoas::Busca;
using pessoas::ColunaPesquisa;

const DescricaoCadastro& cadastroVendedores()
{
    // CadastroVendasLogica keeps only a reference to its description, so the object must outlive
    // it, which a static does. The values fill the struct by position: a field inserted in
    // DescricaoCadastro has to be inserted here and in the price table too.
    static const DescricaoCadastro d {
        QStringLiteral("MNVendedores"),
        QStringLiteral("TfrmVendedor"),
        QStringLiteral("Vendedores"),
        QStringLiteral("qryVendedor"),
        QStringLiteral("VENDEDORES"),
        QStringLiteral("EMPRESA"),
        QStringLiteral("NOME"),
        40,
        QStringLiteral("Digite o Nome!"),
        {ColunaPesquisa {QStringLiteral("CODIGO"), QStringLiteral("Código"), Busca::Numero, 0},
         ColunaPesquisa {QStringLiteral("NOME"), QStringLiteral("Nome"), Busca::Inicio, 0}},
        QString(),
        {{QStringLiteral("ATIVO"), QStringLiteral("S")}, {QStringLiteral("CMA"), 0}, {QStringLiteral("CMP"), 0}},
        QStringLiteral("RelVendedores"),
        QStringLiteral("frxDBVendedor"),
    };
    return d;
}

const DescricaoCadastro& cadastroTabelaPreco()
{
    // ACRESCIMO is also the colunaValor, which localiza tests first, so its Busca::Inicio does not
    // lead to a prefix search: typing 5 lists the tables with 5.00 or more.
    static const DescricaoCadastro d {
        QStringLiteral("MNTabelaPreco"),
        QStringLiteral("TfrmTabelaPreco"),
        QStringLiteral("Tabela de Preço"),
        QStringLiteral("qryTabPreco"),
        QStringLiteral("TABELA_PRECO"),
        QStringLiteral("FKEMPRESA"),
        QStringLiteral("DESCRICAO"),
        20,
        QStringLiteral("Digite o Descrição!"),
        {ColunaPesquisa {QStringLiteral("CODIGO"), QStringLiteral("Código"), Busca::Numero, 0},
         ColunaPesquisa {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Busca::Inicio, 0},
         ColunaPesquisa {QStringLiteral("ACRESCIMO"), QStringLiteral("Acréscimo"), Busca::Inicio, 0}},
        QStringLiteral("ACRESCIMO"),
        {{QStringLiteral("ATIVO"), QStringLiteral("S")}, {QStringLiteral("ACRESCIMO"), 0}},
        QStringLiteral("RelTabelaPreco"),
        QStringLiteral("frxDBTabela"),
    };
    return d;
}

CadastroVendasLogica::CadastroVendasLogica(TDados& dados, Dialogos& dialogos, const DescricaoCadastro& descricao)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_d(descricao)
    , m_pesquisa(descricao.colunas)
{
}

Dataset& CadastroVendasLogica::registros()
{
    return m_dados.qry(m_d.consulta);
}

void CadastroVendasLogica::carregarDireitos()
{
    // direitosDaTela receives nothing but m_dados, so the menu and the form's rights have to be
    // loaded there before it is called.
    m_dados.aMenu = m_d.menu;
    m_dados.Habilitacoes(m_dados.aMenu, m_d.formulario);
    const Direitos d = direitosDaTela(m_dados);
    podeIncluir = d.incluir;
    podeEditar = d.editar;
}

void CadastroVendasLogica::aoMostrar()
{
    m_pesquisa.setColuna(0);
    m_pesquisa.setOrdem(QStringLiteral(" ASC"));
    localiza();
}

void CadastroVendasLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localiza();
}

void CadastroVendasLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localiza();
}

bool CadastroVendasLogica::aceitaCaractere(QChar c) const
{
    return m_pesquisa.aceitaCaractere(c);
}

void CadastroVendasLogica::localiza()
{
    Dataset& t = registros();
    // Closing the dataset below would lose the row being edited.
    if (t.editando())
        return;
    const ColunaPesquisa& c = m_pesquisa.colunas().at(m_pesquisa.coluna());
    const QString texto = m_pesquisa.texto().trimmed();
    QString where;
    QVariant valor;
    bool vincula = false;
    // Blank text adds no condition, so all rows of the company are listed.
    if (!texto.isEmpty()) {
        if (c.campo == m_d.colunaValor) {
            // Text that is no number lists nothing rather than failing.
            if (const std::optional<Currency> v = pos::lerNumero(texto)) {
                where = QStringLiteral(" AND ") + c.campo + QStringLiteral(" >= CAST(:PESQUISA AS NUMERIC(18,2))");
                // Bound as text with two decimals; the CAST in the clause makes the comparison
                // numeric instead of alphabetical.
                valor = v->toString(2);
                vincula = true;
            } else {
                where = QStringLiteral(" AND 1 = 0");
            }
        } else if (c.busca == Busca::Numero) {
            bool ok = false;
            const qint64 n = texto.toLongLong(&ok);
            where = QStringLiteral(" AND ") + c.campo + QStringLiteral(" = :PESQUISA");
            // toLongLong returns 0 for text that is no whole number or does not fit 64 bits; -1 is
            // bound instead, so such text does not search for code 0.
            valor = ok ? n : qint64(-1);
            vincula = true;
        } else {
            where = QStringLiteral(" AND UPPER(") + c.campo + QStringLiteral(") LIKE :PESQUISA ESCAPE '\\'");
            // The added % makes this a "begins with" search, and the backslash is the escape
            // character the clause declares.
            valor = QString(literalLike(texto) + u'%');
            vincula = true;
        }
    }
    // Only names from the description are joined into the SQL; the company and the typed text go
    // in as parameters.
    const QString base = QStringLiteral("SELECT * FROM ") + m_d.tabela + QStringLiteral(" WHERE ") + m_d.campoEmpresa
        + QStringLiteral(" = :EMPRESA /*where*/ /*ordem*/");
    t.fechar();
    t.setSql(base);
    t.setWhere(where);
    t.setOrdem(m_pesquisa.clausulaOrdem());
    t.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    // The parameter exists only in the clauses that name :PESQUISA, not for blank text or the "1 =
    // 0" case.
    if (vincula)
        t.setParametro(QStringLiteral("PESQUISA"), valor);
    t.abrir();
    if (aoAbrir)
        aoAbrir();
}

bool CadastroVendasLogica::editando() const
{
    // registros is not const because it hands out a modifiable dataset; here only its state is
    // read.
    return const_cast<CadastroVendasLogica*>(this)->registros().editando();
}

bool CadastroVendasLogica::novo()
{
    Dataset& t = registros();
    if (!podeIncluir || t.editando())
        return false;
    // A row can be requested before any search has run, so the list is opened first to have a
    // dataset to insert into.
    if (!t.ativo())
        localiza();
    t.inserir();
    // This key lets the form show a code at once. gravar asks for another, so a new row uses up
    // two numbers and the saved codes have gaps.
    t.definir(QStringLiteral("CODIGO"), m_dados.Numerador(m_d.tabela));
    t.definir(m_d.campoEmpresa, m_dados.idEmpresa);
    // The defaults are written last, so an entry naming the key or the company column would
    // replace the value set above.
    for (const auto& [campo, v] : m_d.padroes)
        t.definir(campo, v);
    return true;
}

bool CadastroVendasLogica::alterar()
{
    Dataset& t = registros();
    if (!podeEditar || t.editando() || !t.ativo() || t.vazio())
        return false;
    t.editar();
    return true;
}

bool CadastroVendasLogica::gravar()
{
    Dataset& t = registros();
    // With nothing being edited there is nothing to save, and that counts as success.
    if (!t.editando())
        return true;
    const QString nome = t.texto(m_d.campoNome).trimmed();
    if (nome.isEmpty()) {
        m_dialogos.mensagem(m_d.mensagemNome, Dialogos::Tipo::Aviso);
        return false;
    }
    // Upper case comes before the cut because it can lengthen a text ("ß" becomes "SS"); the other
    // order could exceed the column's width.
    t.definir(m_d.campoNome, nome.toUpper().left(m_d.larguraNome));
    // The key shown since F2 may have been taken by another terminal meanwhile.
    if (t.estado() == Dataset::Estado::Inserindo)
        t.definir(QStringLiteral("CODIGO"), m_dados.Numerador(m_d.tabela));
    t.gravar();
    if (aoAbrir)
        aoAbrir();
    return true;
}

void CadastroVendasLogica::cancelar()
{
    Dataset& t = registros();
    if (t.editando())
        t.cancelar();
    // Called even when no edit was open, unlike in gravar.
    if (aoAbrir)
        aoAbrir();
}

bool CadastroVendasLogica::imprimir(QWidget* pai)
{
    Dataset& t = registros();
    if (!t.ativo() || t.vazio() || t.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    // Collecting the codes walks the same dataset the list uses, so the current row is noted and
    // found again afterwards.
    const QVariant atual = t.valor(QStringLiteral("CODIGO"));
    QList<qint64> codigos;
    // The report is asked for exactly the codes listed now, so an active search narrows it too.
    for (t.primeiro(); !t.eof(); t.proximo())
        codigos << t.inteiro(QStringLiteral("CODIGO"));
    t.localizar(QStringLiteral("CODIGO"), atual);
    RelatorioMenu r
        = pessoas::relatorioDaLista(m_d.menu, m_d.relatorio, m_d.conjunto, m_d.tabela, codigos, m_pesquisa.clausulaOrdem(), QString());
    r.variaveis.clear();
    abrirRelatorio(m_dados, m_dialogos, r, pai);
    return true;
}

} // namespace quorel::vendas
