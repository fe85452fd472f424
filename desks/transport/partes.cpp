/*
 * Runs the registers of the CT-e's sender, consignee and taker with one class, their differences
 * coming from a constant table and a few tests on the party. One dataset serves both the list and
 * the edit: novo() or alterar() starts the edit, the CNPJ, CEP and city lookups fill its fields,
 * and gravar() checks and stores it. A new search text, a title click and a deletion all go
 * through localiza(), which closes the list and opens it again. Along the way m_foco keeps the
 * name of the field the user should be taken to.
 */
#include "desks/transport/partes.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "base/errors.h"
#include "db/conexao.h"

#include <QSqlQuery>

namespace quorel::cte {

using pessoas::Busca;

namespace {

// tipoParte() indexes this table by the value of Parte, so each row must stand at its own
// enumerator's position; a row out of place would give one party another's table and menu.
const TipoParte Tipos[] = {
    {Parte::Remetente, QStringLiteral("CTE_REMETENTE"), QStringLiteral("TfrmRemetente"), QStringLiteral("MnRemetente"),
     QStringLiteral("Remetente"), QStringLiteral("NOME"), QStringLiteral("Nome"), QStringLiteral("PESSOA"), QStringLiteral("CIDADE"),
     QStringLiteral("ID_CIDADE"), QStringLiteral("FK_EMPRESA"), false, true, false, true,
     QStringLiteral("Tem Certeza de que deseja sair do cadastro de Remetente?"), QStringLiteral("RelRemetente")},
    {Parte::Destinatario, QStringLiteral("CTE_DESTINATARIO"), QStringLiteral("TfrmDestinatario"), QStringLiteral("MnDestinatario"),
     QStringLiteral("Destinatario"), QStringLiteral("NOME"), QStringLiteral("Nome"), QStringLiteral("PESSOA"), QStringLiteral("CIDADE"),
     QStringLiteral("ID_CIDADE"), QStringLiteral("FK_EMPRESA"), false, true, true, true,
     QStringLiteral("Tem Certeza de que deseja sair do cadastro de Destinatário?"), QStringLiteral("RelDestinatario")},
    {Parte::Tomador, QStringLiteral("TOMADOR"), QStringLiteral("TfrmTomador"), QStringLiteral("MnTomador"),
     QStringLiteral("Tomador de Serviço"), QStringLiteral("RAZAO"), QStringLiteral("Tomador"), QStringLiteral("TIPO"),
     QStringLiteral("MUNICIPIO"), QStringLiteral("CODMUN"), QStringLiteral("FKEMPRESA"), true, false, false, false,
     QStringLiteral("Tem Certeza de que deseja sair do cadastro de Tomador?"), QStringLiteral("RelTomador"), false},
};

// The column name is pasted into the SQL, so it must be a literal from the code; only the
// company's code is bound.
QVariant colunaEmpresa(TDados& d, const char* coluna)
{
    return d.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(coluna)), {d.idEmpresa});
}

} // namespace

const TipoParte& tipoParte(Parte p)
{
    return Tipos[int(p)];
}

ParteLogica::ParteLogica(TDados& dados, Dialogos& dialogos, Parte parte, pessoas::ServicosPessoa servicos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_tipo(tipoParte(parte))
    , m_servicos(std::move(servicos))
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qry") + m_tipo.tabela))
    , m_pesquisa({{QStringLiteral("CODIGO"), QStringLiteral("Código"), Busca::Numero, 0.15},
                  {m_tipo.colunaNome, m_tipo.tituloNome, Busca::Nome, 0.8}})
{
    m_lista->setTabela(m_tipo.tabela);
    // "WHERE 1 = 1" lets each added condition begin with AND. The two marks are the places for the
    // texts given to setWhere() and setOrdem().
    m_lista->setSql(QStringLiteral("SELECT * FROM ") + m_tipo.tabela + QStringLiteral(" WHERE 1 = 1 /*where*/ /*ordem*/"));
}

void ParteLogica::carregarDireitos()
{
    // The rights travel through the shared m_dados: Habilitacoes() has to run for this menu and
    // form before direitosDaTela(), which is given nothing else to tell the screen by.
    m_dados.aMenu = m_tipo.menu;
    m_dados.Habilitacoes(m_tipo.menu, m_tipo.formulario);
    m_direitos = direitosDaTela(m_dados);
}

void ParteLogica::aoMostrar()
{
    // Clearing the column first makes the click below a fresh choice of column 0 and not a second
    // click on it, which would turn the order round.
    m_pesquisa.setColuna(-1);
    cliqueTitulo(0);
}

void ParteLogica::localiza()
{
    Dataset& l = lista();
    QVariant valor;
    // Senders and consignees list the current company's rows; takers, every company's. The
    // consignees search a name by any part when the company asks so.
    const bool porParte = m_tipo.parte == Parte::Destinatario && pessoas::pesquisaPorParte(m_dados);
    // For a sender this gives " AND FK_EMPRESA = :EMPRESA" followed by the search condition; for a
    // taker, the search condition alone.
    QString where = m_tipo.todasEmpresas ? QString() : QStringLiteral(" AND ") + m_tipo.colunaEmpresa + QStringLiteral(" = :EMPRESA");
    where += m_pesquisa.condicao(porParte, valor);
    l.fechar();
    l.setWhere(where);
    l.setOrdem(m_pesquisa.clausulaOrdem());
    // Set under the same test that put :EMPRESA in the text, so the parameter and its mark come
    // and go together.
    if (!m_tipo.todasEmpresas)
        l.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    l.setParametro(QStringLiteral("PESQUISA"), valor);
    l.abrir();
}

void ParteLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localiza();
}

void ParteLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localiza();
}

bool ParteLogica::novo()
{
    if (!podeNovo())
        return false;
    Dataset& l = lista();
    // The insertion needs an open dataset, and novo() may be called before anything was listed.
    if (!l.ativo())
        localiza();
    l.inserir();
    // Keys come from the generators, so two terminals never take the same one.
    l.definir(QStringLiteral("CODIGO"), m_dados.Numerador(m_tipo.tabela));
    if (m_tipo.parte == Parte::Tomador) {
        l.definir(QStringLiteral("TIPO"), pessoas::kJuridica);
        // A new taker starts with the company's own city and CEP, which the user can then change.
        l.definir(QStringLiteral("CODMUN"), colunaEmpresa(m_dados, "ID_CIDADE"));
        l.definir(QStringLiteral("MUNICIPIO"), colunaEmpresa(m_dados, "CIDADE"));
        l.definir(QStringLiteral("CEP"), colunaEmpresa(m_dados, "CEP"));
        l.definir(QStringLiteral("FKEMPRESA"), m_dados.idEmpresa);
        m_foco = QStringLiteral("CODIGO");
    } else {
        l.definir(QStringLiteral("ATIVO"), 1);
        l.definir(QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa);
        l.definir(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
        m_foco = m_tipo.colunaTipo;
    }
    return true;
}

bool ParteLogica::alterar()
{
    // Refusing while an edit is under way keeps a second call from starting over on a row with
    // unsaved changes.
    Dataset& l = lista();
    if (!podeAlterar() || !l.ativo() || l.vazio() || l.editando())
        return false;
    l.editar();
    m_foco = m_tipo.colunaTipo;
    return true;
}

QString ParteLogica::mascaraDocumento() const
{
    // The mask follows the person type now in the row, so it has to be asked for again when the
    // type changes.
    return pessoas::mascaraDocumento(m_lista->texto(m_tipo.colunaTipo));
}

void ParteLogica::cidadeEscolhida(int codigo)
{
    Dataset& l = lista();
    if (!l.editando())
        return;
    l.definir(m_tipo.colunaCodigoCidade, codigo);
    const QVariant nome = m_dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM CIDADE WHERE CODIGO = ?"), {codigo});
    // A code with no row in CIDADE leaves the name as it was, though the code is already stored.
    // The cut at 40 or 35 characters matches largMunicipio in campos().
    if (nome.isValid())
        l.definir(m_tipo.colunaCidade, nome.toString().left(m_tipo.parte == Parte::Tomador ? 40 : 35));
}

// Tells the shared CNPJ and CEP fillers which of this party's columns to write and how long each
// text may be. A column renamed in the table of parties follows here by itself, but the widths are
// fixed in this method.
pessoas::CamposEndereco ParteLogica::campos() const
{
    pessoas::CamposEndereco c;
    c.nome = m_tipo.colunaNome;
    c.fantasia = m_tipo.parte == Parte::Tomador ? QStringLiteral("FANTASIA") : QString();
    c.municipio = m_tipo.colunaCidade;
    c.codigoMunicipio = m_tipo.colunaCodigoCidade;
    c.email.clear();
    c.complemento.clear();
    c.largNome = 50;
    c.largFantasia = 50;
    c.largMunicipio = m_tipo.parte == Parte::Tomador ? 40 : 35;
    return c;
}

void ParteLogica::consultarCNPJ()
{
    Dataset& l = lista();
    if (!l.editando())
        return;
    if (l.texto(m_tipo.colunaTipo) != pessoas::kJuridica) {
        m_dialogos.mensagem(pessoas::mensagemPessoaFisica());
        return;
    }
    static const QString pontuacao = QStringLiteral(" ()-,./");
    QString cnpj;
    // Drops only the listed punctuation, so "12.345.678/0001-95" is looked up as "12345678000195".
    for (const QChar c : l.texto(QStringLiteral("CNPJ")))
        if (!pontuacao.contains(c))
            cnpj += c;
    // Without a lookup service the result is an empty person, which ends at the test below with
    // the fields untouched.
    const TPessoaCNPJ p = m_servicos.buscaCNPJ ? m_servicos.buscaCNPJ(cnpj) : TPessoaCNPJ();
    // A lookup the registry could not answer leaves what was typed: emptying the name and the
    // address would only make the user type them again.
    if (p.vazio())
        return;
    pessoas::preencherCNPJ(m_dados, l, p, campos());
}

void ParteLogica::consultarCEP()
{
    Dataset& l = lista();
    if (!l.editando())
        return;
    QList<TEnderecoCEP> enderecos;
    if (!m_servicos.buscarCEP(l.texto(QStringLiteral("CEP")), m_dialogos, enderecos))
        return;
    // Set before the filling, so the user lands on the address whether it was found or has to be
    // typed.
    m_foco = QStringLiteral("ENDERECO");
    if (!pessoas::preencherCEP(m_dados, l, enderecos, campos()))
        m_dialogos.mensagem(QStringLiteral("Nenhum Endereço encontrado"));
}

// Returns false so that a check in verificar() can show its message, set the focus and refuse in
// one statement.
bool ParteLogica::informar(const QString& texto, const QString& foco)
{
    m_dialogos.mensagem(texto);
    m_foco = foco;
    return false;
}

// Stops at the first failure, so the order of the tests is the order in which the user meets the
// messages. A refusal comes either as false, after informar(), or as a thrown Erro; both leave
// gravar() before anything is stored.
bool ParteLogica::verificar()
{
    Dataset& l = lista();
    if (m_tipo.parte == Parte::Tomador) {
        if (l.texto(QStringLiteral("RAZAO")).trimmed().isEmpty())
            return informar(QStringLiteral("Informe a Razão Social do Tomador !"), QStringLiteral("RAZAO"));
        if (l.texto(QStringLiteral("FANTASIA")).trimmed().isEmpty())
            return informar(QStringLiteral("Informe a Fantasia do Tomador !"), QStringLiteral("FANTASIA"));
        return true;
    }
    // A thrown error does not pass through informar(), so the focus is set beforehand for the
    // document checks that may throw.
    m_foco = QStringLiteral("CNPJ");
    const QString tipo = l.texto(QStringLiteral("PESSOA"));
    if (l.nulo(QStringLiteral("PESSOA")) || tipo.isEmpty())
        return informar(QStringLiteral("Digite o Tipo de Pessoa!"), QStringLiteral("PESSOA"));
    if (l.texto(QStringLiteral("CNPJ")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite CNPJ!"), QStringLiteral("CNPJ"));
    if (l.texto(QStringLiteral("NOME")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite NOME!"), QStringLiteral("NOME"));
    // The state registration is not passed here; it is checked below, where the party's own rule
    // on an empty one applies.
    pessoas::validarDocumentos(tipo, l.texto(QStringLiteral("CNPJ")), QStringLiteral("0"), l.texto(QStringLiteral("UF")),
                               QStringLiteral("0"));
    const QString ie = l.texto(QStringLiteral("IE"));
    // Only a company's registration is checked. "0" passes as it is, and an empty one passes just
    // where ieVaziaAceita is set; otherwise it is refused before erroIE() sees it.
    if (tipo == pessoas::kJuridica && ie != u"0" && !(m_tipo.ieVaziaAceita && ie.trimmed().isEmpty())) {
        // The validator refuses an empty registration with its own text.
        if (ie.trimmed().isEmpty())
            throw Erro(QStringLiteral("Inscrição Estadual não pode ser vazio."));
        const QString erro = pessoas::erroIE(ie, l.texto(QStringLiteral("UF")));
        if (!erro.isEmpty())
            throw Erro(erro);
    }
    if (l.texto(QStringLiteral("ENDERECO")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite ENDEREÇO!"), QStringLiteral("ENDERECO"));
    if (l.texto(QStringLiteral("BAIRRO")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite BAIRRO!"), QStringLiteral("BAIRRO"));
    // The name is what is tested, but the focus goes to the code, because choosing a city by code
    // is what fills the name in cidadeEscolhida().
    if (l.texto(QStringLiteral("CIDADE")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite MUNICIPIO!"), QStringLiteral("ID_CIDADE"));
    if (l.texto(QStringLiteral("UF")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite UF!"), QStringLiteral("UF"));
    return true;
}

bool ParteLogica::gravar()
{
    Dataset& l = lista();
    // With nothing being edited there is nothing to store, and true lets the caller carry on.
    if (!l.editando())
        return true;
    if (!verificar())
        return false;
    // Every party's CEP is kept as digits: the documents read it as a number.
    {
        QString cep;
        for (const QChar c : l.texto(QStringLiteral("CEP")))
            if (c.isDigit())
                cep += c;
        // Done after verificar(), so a refused record keeps the CEP as typed. "12345-678" is
        // stored as "12345678".
        l.definir(QStringLiteral("CEP"), cep);
    }
    l.gravar();
    return true;
}

// The question is asked even when nothing is being edited; a yes discards any edit under way, and
// false means the user stays.
bool ParteLogica::sair()
{
    if (!m_dialogos.confirmar(m_tipo.confirmacaoSaida))
        return false;
    cancelar();
    return true;
}

void ParteLogica::cancelar()
{
    if (lista().editando())
        lista().cancelar();
}

bool ParteLogica::excluir()
{
    Dataset& l = lista();
    if (!m_tipo.excluiNaLista || !l.ativo() || l.vazio() || l.editando())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Excluir registro?"), QStringLiteral("Confirmação")))
        return false;
    // Taken before localiza() reopens the list, which loses the cursor's place.
    const qsizetype posicao = l.posicao();
    {
        // Bound to the company as well as the key: a code typed into another company's list
        // can never take that company's row with it.
        Transacao t(m_dados.Conexao);
        const QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("DELETE FROM ") + m_tipo.tabela + QStringLiteral(" WHERE CODIGO = ? AND ")
                                                         + m_tipo.colunaEmpresa + QStringLiteral(" = ?"),
                                                     {l.valor(QStringLiteral("CODIGO")), m_dados.idEmpresa});
        // Throwing here skips the commit, so the transaction ends without one and the list is not
        // read again.
        if (q.numRowsAffected() == 0)
            throw Erro(QStringLiteral("O registro não foi excluído: ele já havia sido excluído por outro terminal. Atualize a consulta."));
        t.commit();
    }
    localiza();
    // The cursor stays where the deleted row was (on the last row when it was the last).
    l.primeiro();
    // Deleting at position 4 of 5 rows leaves 4, so the loop makes 3 moves and stops on the last
    // one, row 3. Deleting at position 1 makes one move, to the row that followed the deleted one.
    // An empty list makes none.
    for (qsizetype i = 0; i < posicao && i + 1 < l.registros(); ++i)
        l.proximo();
    return true;
}

bool ParteLogica::imprimir(QWidget* pai)
{
    Dataset& l = lista();
    // An edit in progress is refused too, since the walk below would move the cursor off the row
    // being edited.
    if (!l.ativo() || l.vazio() || l.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    QList<qint64> codigos;
    // The walk uses the list's own cursor, so the current code is kept to bring the user back to
    // that row afterwards.
    const QVariant atual = l.valor(QStringLiteral("CODIGO"));
    for (l.primeiro(); !l.eof(); l.proximo())
        codigos << l.inteiro(QStringLiteral("CODIGO"));
    l.localizar(QStringLiteral("CODIGO"), atual);
    // The report gets the codes of the listed rows and the list's order clause, so it covers the
    // same rows in the order shown.
    abrirRelatorio(m_dados, m_dialogos,
                   pessoas::relatorioDaLista(m_tipo.menu, m_tipo.relatorio, QStringLiteral("frxDBLista"), m_tipo.tabela, codigos,
                                             m_pesquisa.clausulaOrdem(), QString()),
                   pai);
    return true;
}

} // namespace quorel::cte
