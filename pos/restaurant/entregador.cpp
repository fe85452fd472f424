// The couriers register.
#include "pos/restaurant/entregador.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "app/shell/permissoes.h"
#include "db/dataset.h"

namespace quorel::pos {

namespace {
// The two markers are SQL comments, so the statement stays valid while they are unfilled, and "1 =
// 1" lets a search condition be added after it.
const QString kBase = QStringLiteral("SELECT * FROM ENTREGADOR WHERE 1 = 1 /*where*/ /*ordem*/");
}

// The rows live in the query shared through TDados; this class adds the search, the rights and the
// editing rules. The column positions given here are the ones cliqueTitulo and aoMostrar use: 0 is
// the code, 1 the name.
EntregadorLogica::EntregadorLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pesquisa({{QStringLiteral("CODIGO"), QStringLiteral("Código"), pessoas::Busca::Numero, 0},
                  {QStringLiteral("NOME"), QStringLiteral("Nome"), pessoas::Busca::Nome, 0}})
{
}

Dataset& EntregadorLogica::entregadores()
{
    return m_dados.qry(QStringLiteral("qryEntregador"));
}

void EntregadorLogica::carregarDireitos()
{
    // Without a current menu the rights are not looked up and keep their values, which start as
    // allowed.
    if (m_dados.aMenu.isEmpty())
        return;
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmEntregador"));
    const Direitos d = direitosDaTela(m_dados);
    m_incluir = d.incluir;
    m_alterar = d.editar;
}

void EntregadorLogica::aoMostrar()
{
    m_pesquisa.setColuna(0);
    m_pesquisa.setOrdem(QStringLiteral(" ASC"));
    localiza();
}

void EntregadorLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto.left(35));
    localiza();
}

void EntregadorLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localiza();
}

// Rebuilds and reopens the list from the current column, direction and text, then tells the window
// through aoAbrir. While a courier is being edited it does nothing, since closing the query would
// take the row away from under the edit.
void EntregadorLogica::localiza()
{
    Dataset& e = entregadores();
    if (e.editando())
        return;
    QVariant valor;
    // The typed text is bound as :PESQUISA; a name is found anywhere in it when the company
    // searches by any part, else from its start.
    const QString where = m_pesquisa.condicao(pessoas::pesquisaPorParte(m_dados), valor);
    e.fechar();
    e.setSql(kBase);
    e.setWhere(where);
    e.setOrdem(m_pesquisa.clausulaOrdem());
    e.setParametro(QStringLiteral("PESQUISA"), valor);
    // Keeps the statement with its markers filled in but without substituting the parameter's
    // value.
    m_ultimoSql = QString(kBase).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), m_pesquisa.clausulaOrdem());
    e.abrir();
    if (aoAbrir)
        aoAbrir();
}

bool EntregadorLogica::editando() const
{
    return const_cast<EntregadorLogica*>(this)->entregadores().editando();
}

bool EntregadorLogica::novo()
{
    Dataset& e = entregadores();
    if (e.editando() || !m_incluir)
        return false;
    // The insert needs an open query, and the register may not have been listed yet.
    if (!e.ativo())
        localiza();
    e.inserir();
    // This code is provisional: gravar takes another one for a new row, so a number taken here can
    // be skipped.
    e.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("ENTREGADOR")));
    return true;
}

bool EntregadorLogica::alterar()
{
    Dataset& e = entregadores();
    if (e.editando() || !m_alterar || !e.ativo() || e.vazio())
        return false;
    e.editar();
    return true;
}

void EntregadorLogica::definirNome(const QString& nome)
{
    Dataset& e = entregadores();
    // Spaces are kept while typing, because trimming here would remove the blank between two words
    // as it is typed; gravar trims the final name.
    if (e.editando())
        e.definir(QStringLiteral("NOME"), nome.toUpper().left(50));
}

bool EntregadorLogica::gravar()
{
    Dataset& e = entregadores();
    // With nothing being edited there is nothing to save, and this counts as success.
    if (!e.editando())
        return true;
    if (e.texto(QStringLiteral("NOME")).trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o Nome!"), Dialogos::Tipo::Aviso);
        return false;
    }
    e.definir(QStringLiteral("NOME"), e.texto(QStringLiteral("NOME")).trimmed().toUpper().left(50));
    // Two terminals adding a courier together: the code is taken again right before the save.
    if (e.estado() == Dataset::Estado::Inserindo)
        e.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("ENTREGADOR")));
    e.gravar();
    if (aoAbrir)
        aoAbrir();
    return true;
}

void EntregadorLogica::cancelar()
{
    Dataset& e = entregadores();
    if (e.editando())
        e.cancelar();
    if (aoAbrir)
        aoAbrir();
}

bool EntregadorLogica::imprimir(QWidget* pai)
{
    Dataset& e = entregadores();
    if (!e.ativo() || e.vazio() || e.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    // The loop below moves the shared query's current row, so the code is remembered and found
    // again afterwards; otherwise the list would be left past its end.
    const QVariant atual = e.valor(QStringLiteral("CODIGO"));
    QList<qint64> codigos;
    for (e.primeiro(); !e.eof(); e.proximo())
        codigos << e.inteiro(QStringLiteral("CODIGO"));
    e.localizar(QStringLiteral("CODIGO"), atual);
    // The report gets the codes of the rows listed, in the list's own order, so it prints what the
    // search shows and not the whole table.
    RelatorioMenu r = pessoas::relatorioDaLista(QStringLiteral("MnEntregador"), QStringLiteral("RelEntregador"),
                                                QStringLiteral("frxDBEntregador"), QStringLiteral("ENTREGADOR"), codigos,
                                                m_pesquisa.clausulaOrdem(), QString());
    r.variaveis.clear();
    abrirRelatorio(m_dados, m_dialogos, r, pai);
    return true;
}

} // namespace quorel::pos
