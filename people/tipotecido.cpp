/*
 * Lists, edits and prints fabric types on one query, qryTipoTecido, which lives in TDados and is
 * shared with other users of that object. Sort and search changes go to m_pesquisa and then to
 * localiza, which rebuilds and reopens the query and calls aoAbrir. novo and alterar put the query
 * into edit mode, gravar and cancelar end it, and until then localiza leaves the query alone.
 */
#include "people/tipotecido.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "db/dataset.h"

namespace quorel::pessoas {

namespace {
// The 1 = 1 condition lets a search clause that begins with AND be put in, or left out, without
// touching the rest. Both markers are SQL comments, so an unfilled one is harmless.
const QString kBase = QStringLiteral("SELECT * FROM TIPO_TECIDO WHERE 1 = 1 /*where*/ /*ordem*/");
}

TipoTecidoLogica::TipoTecidoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pesquisa({{QStringLiteral("CODIGO"), QStringLiteral("Código"), Busca::Numero, 0},
                  {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Busca::Inicio, 0}})
{
    m_pesquisa.setOrdem(QStringLiteral("asc"));
}

Dataset& TipoTecidoLogica::tecidos()
{
    return m_dados.qry(QStringLiteral("qryTipoTecido"));
}

void TipoTecidoLogica::aoMostrar()
{
    m_pesquisa.setColuna(0);
    localiza();
}

void TipoTecidoLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localiza();
}

void TipoTecidoLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localiza();
}

void TipoTecidoLogica::localiza()
{
    Dataset& t = tecidos();
    // Closing the query here would lose the row being typed, so a search during editing does
    // nothing.
    if (t.editando())
        return;
    QVariant valor;
    // condicao returns the SQL text and fills valor, which must be bound as PESQUISA before the
    // query opens.
    const QString where = m_pesquisa.condicao(false, valor);
    t.fechar();
    t.setSql(kBase);
    t.setWhere(where);
    t.setOrdem(m_pesquisa.clausulaOrdem());
    t.setParametro(QStringLiteral("PESQUISA"), valor);
    m_ultimoSql = QString(kBase).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), m_pesquisa.clausulaOrdem());
    t.abrir();
    if (aoAbrir)
        aoAbrir();
}

bool TipoTecidoLogica::editando() const
{
    return const_cast<TipoTecidoLogica*>(this)->tecidos().editando();
}

void TipoTecidoLogica::novo()
{
    Dataset& t = tecidos();
    if (t.editando())
        return;
    // An insert needs an open query, and localiza opens it.
    if (!t.ativo())
        localiza();
    t.inserir();
    t.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("TIPO_TECIDO")));
}

bool TipoTecidoLogica::alterar()
{
    Dataset& t = tecidos();
    if (t.editando() || !t.ativo() || t.vazio())
        return false;
    t.editar();
    return true;
}

bool TipoTecidoLogica::gravar()
{
    Dataset& t = tecidos();
    if (t.editando()) {
        if (t.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Digite o Descrição!"));
            return false;
        }
        // Capitals come before the cut because they can lengthen the text: "ß" becomes "SS".
        // Cutting last keeps the result within 40 characters.
        t.definir(QStringLiteral("DESCRICAO"), t.texto(QStringLiteral("DESCRICAO")).toUpper().left(40));
        // Two terminals starting a new type together would take the same code at the insert:
        // the code is taken again right before the post.
        if (t.estado() == Dataset::Estado::Inserindo)
            t.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("TIPO_TECIDO")));
        t.gravar();
    }
    if (aoAbrir)
        aoAbrir();
    return true;
}

void TipoTecidoLogica::cancelar()
{
    Dataset& t = tecidos();
    if (t.editando())
        t.cancelar();
    if (aoAbrir)
        aoAbrir();
}

bool TipoTecidoLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de Tipo de Tecido?")))
        return false;
    cancelar();
    return true;
}

bool TipoTecidoLogica::imprimir(QWidget* pai)
{
    Dataset& t = tecidos();
    if (!t.ativo() || t.vazio() || t.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    // The loop below moves the shared cursor to the end, so the current code is kept and found
    // again afterwards.
    const QVariant atual = t.valor(QStringLiteral("CODIGO"));
    QList<qint64> codigos;
    for (t.primeiro(); !t.eof(); t.proximo())
        codigos << t.inteiro(QStringLiteral("CODIGO"));
    t.localizar(QStringLiteral("CODIGO"), atual);
    RelatorioMenu r = relatorioDaLista(QStringLiteral("MNTipodeTecido"), QStringLiteral("RelTipoTecido"),
                                       QStringLiteral("frxDBTecido"), QStringLiteral("TIPO_TECIDO"), codigos,
                                       m_pesquisa.clausulaOrdem(), QString());
    // Drops the variables relatorioDaLista may have set, so the report opens with none.
    r.variaveis.clear();
    abrirRelatorio(m_dados, m_dialogos, r, pai);
    return true;
}

} // namespace quorel::pessoas
