/*
 * Runs the carrier list and the carrier editor with its drivers. Both classes reach the same
 * qryTransp in TDados, so a row the list puts into insert or edit mode is the very row the editor
 * checks and posts. While that row is open the list cannot search: localiza only notes the
 * request, and editorFechado carries it out once the editor is done. Drivers sit in qryMotorista,
 * which is reopened for the carrier on the current row. Address and company lookups go through
 * ServicosPessoa and fill the open carrier row.
 */
#include "people/transportadora.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "db/dataset.h"

namespace quorel::pessoas {

namespace {

// Carriers with a negative code never reach the list. The fixed condition also lets the further
// ones simply start with AND.
const QString kBase = QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE CODIGO >= 0 /*where*/ /*ordem*/");

QList<ColunaPesquisa> colunasTransp()
{
    // The position in this list is the column number used by cliqueTitulo and by the report's
    // ordering text, so CODIGO must stay first: aoMostrar asks for column 0.
    return {
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), Busca::Numero, 0.05},
        {QStringLiteral("NOME"), QStringLiteral("Nome/Razão"), Busca::Nome, 0.25},
        {QStringLiteral("APELIDO"), QStringLiteral("Apelido/Fantasia"), Busca::Nome, 0.21},
        {QStringLiteral("CNPJ"), QStringLiteral("CPF/CNPJ"), Busca::Inicio, 0.10},
        {QStringLiteral("IE"), QStringLiteral("RG/IE"), Busca::Inicio, 0.10},
        {QStringLiteral("CIDADE"), QStringLiteral("Cidade"), Busca::Nome, 0.19},
        {QStringLiteral("UF"), QStringLiteral("UF"), Busca::Inicio, 0.04},
    };
}

CamposEndereco camposTransp()
{
    // Tells preencherCEP and preencherCNPJ which columns of this table to fill and how long they
    // are. Trade name, e-mail and complement get no column name. The 45 for the city matches the
    // cut made in verificar.
    CamposEndereco c;
    c.nome = QStringLiteral("NOME");
    c.fantasia.clear();
    c.municipio = QStringLiteral("CIDADE");
    c.codigoMunicipio = QStringLiteral("COD_CIDADE");
    c.email.clear();
    c.complemento.clear();
    c.largNome = 50;
    c.largMunicipio = 45;
    return c;
}

QVariant colunaEmpresa(TDados& d, const char* coluna)
{
    // A column name cannot be a bound parameter, so it is pasted into the SQL. Pass only fixed
    // names from the code, as novaTransportadora does.
    return d.Conexao.valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(coluna)),
                           {d.idEmpresa});
}

} // namespace

// --- list ----------------------------------------------------------------------------------------

const QStringList& TransportadorasLogica::situacoes()
{
    static const QStringList r {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")};
    return r;
}

TransportadorasLogica::TransportadorasLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pesquisa(colunasTransp())
{
}

Dataset& TransportadorasLogica::transportadoras()
{
    return m_dados.qry(QStringLiteral("qryTransp"));
}

void TransportadorasLogica::carregarDireitos(const QString& menu)
{
    // An empty key keeps the menu already set in TDados. The key stays there afterwards and is
    // used again by imprimir, and Habilitacoes has to run before the rights are read.
    if (!menu.isEmpty())
        m_dados.aMenu = menu;
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmTransportadora"));
    m_direitos = direitosDaTela(m_dados);
}

bool TransportadorasLogica::podeAlterar() const
{
    Dataset& t = const_cast<TransportadorasLogica*>(this)->transportadoras();
    // Needs the right to edit and a stored row under the cursor. A row already open for editing
    // refuses a second start.
    return m_direitos.editar && t.ativo() && !t.vazio() && !t.editando();
}

void TransportadorasLogica::aoMostrar()
{
    cliqueTitulo(0);
}

void TransportadorasLogica::setSituacao(int situacao)
{
    m_situacao = qBound(0, situacao, int(situacoes().size()) - 1);
    localiza();
}

void TransportadorasLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localiza();
}

void TransportadorasLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, false);
    localiza();
}

void TransportadorasLogica::localiza()
{
    Dataset& t = transportadoras();
    // The editor works on this same query, and closing it would throw away the open row. The
    // search is remembered and run later by editorFechado.
    if (t.editando()) {
        m_pendente = true;
        return;
    }
    m_pendente = false;
    QVariant valor;
    // The company condition applies to every search. Rows whose ATIVO is neither S nor N show up
    // only under situation 0, since 1 and 2 each ask for an exact letter.
    QString where = QStringLiteral(" AND EMPRESA = :EMPRESA") + m_pesquisa.condicao(pesquisaPorParte(m_dados), valor);
    if (m_situacao == 1)
        where += QStringLiteral(" AND ATIVO = 'S'");
    else if (m_situacao == 2)
        where += QStringLiteral(" AND ATIVO = 'N'");
    t.fechar();
    t.setSql(kBase);
    t.setWhere(where);
    t.setOrdem(m_pesquisa.clausulaOrdem());
    t.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    t.setParametro(QStringLiteral("PESQUISA"), valor);
    // Keeps the statement as text with both markers filled in. The parameters stay as names, so
    // the values searched for are not in it.
    m_ultimoSql = QString(kBase).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), m_pesquisa.clausulaOrdem());
    t.abrir();
    if (aoAbrir)
        aoAbrir();
}

void TransportadorasLogica::editorFechado()
{
    // A search held back during editing runs now, and localiza itself clears the flag and calls
    // aoAbrir. Otherwise the rows stay as they are and only the callback runs.
    if (m_pendente)
        localiza();
    else if (aoAbrir)
        aoAbrir();
}

void novaTransportadora(TDados& dados, Dataset& t)
{
    // The insert must come first, because the values below go into the new row. Town code and town
    // name are both copied from the company, so they start out as a pair.
    t.inserir();
    t.definir(QStringLiteral("CODIGO"), dados.Numerador(QStringLiteral("TRANSPORTADORA")));
    t.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    t.definir(QStringLiteral("EMPRESA"), dados.idEmpresa);
    t.definir(QStringLiteral("UF"), colunaEmpresa(dados, "UF"));
    t.definir(QStringLiteral("COD_CIDADE"), colunaEmpresa(dados, "ID_CIDADE"));
    t.definir(QStringLiteral("CIDADE"), colunaEmpresa(dados, "CIDADE"));
}

bool TransportadorasLogica::prepararNovo()
{
    if (!podeNovo())
        return false;
    Dataset& t = transportadoras();
    if (t.editando())
        return false;
    // The query must be open to take an insert. The check above ruled out an open edit, so
    // localiza runs at once instead of being put off.
    if (!t.ativo())
        localiza();
    novaTransportadora(m_dados, t);
    return true;
}

bool TransportadorasLogica::prepararAlteracao()
{
    if (!podeAlterar())
        return false;
    transportadoras().editar();
    return true;
}

void TransportadorasLogica::atualizar()
{
    Dataset& t = transportadoras();
    // Remembers the code only when the cursor is on a stored row. Otherwise codigo stays invalid
    // and the repositioning below is skipped.
    const QVariant codigo = t.ativo() && !t.vazio() && !t.editando() ? t.valor(QStringLiteral("CODIGO")) : QVariant();
    localiza();
    if (codigo.isValid() && t.ativo() && !t.editando())
        t.localizar(QStringLiteral("CODIGO"), codigo);
    // localiza already called aoAbrir, but before the cursor went back to the remembered row. This
    // second call lets the listener see the final position.
    if (aoAbrir)
        aoAbrir();
}

QString TransportadorasLogica::parametroRelatorio() const
{
    // With situation 1, the text "ana" and column 0, the result is " | SITUAÇÃO:Ativos |
    // FILTRO:ana | ORDENADO: Código". The filter part is left out when no text is set.
    QString r = QStringLiteral(" | SITUAÇÃO:") + situacoes().value(m_situacao);
    if (!m_pesquisa.texto().isEmpty())
        r += QStringLiteral(" | FILTRO:") + m_pesquisa.texto();
    return r + QStringLiteral(" | ORDENADO: ") + m_pesquisa.colunas().value(m_pesquisa.coluna()).titulo;
}

bool TransportadorasLogica::imprimir(QWidget* pai)
{
    Dataset& t = transportadoras();
    if (!t.ativo() || t.vazio() || t.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    // Collecting the codes walks the shared cursor to the end, so the current carrier is noted
    // first and found again before the report opens.
    const QVariant atual = t.valor(QStringLiteral("CODIGO"));
    QList<qint64> codigos;
    for (t.primeiro(); !t.eof(); t.proximo())
        codigos << t.inteiro(QStringLiteral("CODIGO"));
    t.localizar(QStringLiteral("CODIGO"), atual);
    abrirRelatorio(m_dados, m_dialogos,
                   relatorioDaLista(m_dados.aMenu, QStringLiteral("RelTransportadora"), QStringLiteral("frxDBClientes"),
                                    QStringLiteral("TRANSPORTADORA"), codigos, m_pesquisa.clausulaOrdem(),
                                    parametroRelatorio()),
                   pai);
    return true;
}

// --- editor --------------------------------------------------------------------------------------

CadTranspLogica::CadTranspLogica(TDados& dados, Dialogos& dialogos, ServicosPessoa servicos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servicos(std::move(servicos))
{
}

Dataset& CadTranspLogica::transportadora()
{
    return m_dados.qry(QStringLiteral("qryTransp"));
}

Dataset& CadTranspLogica::motoristas()
{
    return m_dados.qry(QStringLiteral("qryMotorista"));
}

void CadTranspLogica::abrirMotoristas()
{
    // The parameter is changed while the query is closed, so the reopening reads the drivers of
    // the new carrier. A carrier still being inserted counts too, as its code is already set. With
    // no carrier at all, -1 is used, a code the carrier list never shows.
    Dataset& m = motoristas();
    Dataset& t = transportadora();
    m.fechar();
    m.setParametro(QStringLiteral("FK_TRANSPORTADORA"),
                   t.ativo() && (t.editando() || !t.vazio()) ? t.valor(QStringLiteral("CODIGO")) : QVariant(-1));
    m.abrir();
}

void CadTranspLogica::aoMostrar()
{
    abrirMotoristas();
}

QString CadTranspLogica::mascaraDocumento() const
{
    // The namespace prefix is needed: without it the name would find this member, which takes no
    // argument, instead of the shared function.
    return pessoas::mascaraDocumento(const_cast<CadTranspLogica*>(this)->transportadora().texto(QStringLiteral("PESSOA")));
}

void CadTranspLogica::saiuDoApelido()
{
    Dataset& t = transportadora();
    if (t.editando() && t.texto(QStringLiteral("APELIDO")).trimmed().isEmpty())
        t.definir(QStringLiteral("APELIDO"), t.texto(QStringLiteral("NOME")).left(40));
}

bool CadTranspLogica::informar(const QString& texto, const QString& foco)
{
    // Returns false in every case, so a failed check can show its message, set the field to focus
    // and stop in a single return statement.
    m_dialogos.mensagem(texto);
    m_foco = foco;
    return false;
}

bool CadTranspLogica::verificar()
{
    Dataset& t = transportadora();
    // Set in advance for validarDocumentos, which reports a bad document by throwing and so never
    // reaches informar. The field to focus is then already the document.
    m_foco = QStringLiteral("CNPJ");
    const QString tipo = t.texto(QStringLiteral("PESSOA"));
    if (tipo.isEmpty())
        return informar(QStringLiteral("Digite o Tipo de Pessoa!"), QStringLiteral("PESSOA"));
    if (t.texto(QStringLiteral("CNPJ")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite CNPJ!"), QStringLiteral("CNPJ"));
    if (t.texto(QStringLiteral("NOME")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite NOME!"), QStringLiteral("NOME"));
    // Runs before the address checks, so an invalid document is reported ahead of a missing street
    // or town.
    validarDocumentos(tipo, t.texto(QStringLiteral("CNPJ")), t.texto(QStringLiteral("IE")), t.texto(QStringLiteral("UF")),
                      QString());
    if (t.texto(QStringLiteral("ENDERECO")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite ENDEREÇO!"), QStringLiteral("ENDERECO"));
    if (t.texto(QStringLiteral("BAIRRO")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite BAIRRO!"), QStringLiteral("BAIRRO"));
    if (t.texto(QStringLiteral("CIDADE")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite MUNICIPIO!"), QStringLiteral("COD_CIDADE"));
    if (t.texto(QStringLiteral("UF")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite UF!"), QStringLiteral("UF"));
    // The city name follows the chosen city code.
    const QVariant cidade = m_dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM CIDADE WHERE CODIGO = ?"),
                                                  {t.valor(QStringLiteral("COD_CIDADE"))});
    // A code that finds no town, or a town with a blank name, leaves the present city name as it
    // is.
    if (cidade.isValid() && !cidade.toString().trimmed().isEmpty())
        t.definir(QStringLiteral("CIDADE"), cidade.toString().left(45));
    return true;
}

bool CadTranspLogica::gravar()
{
    Dataset& t = transportadora();
    // With nothing open for editing there is nothing to store, and true lets the editor close.
    if (!t.editando())
        return true;
    if (!verificar())
        return false;
    t.gravar();
    return true;
}

bool CadTranspLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de transportadoras?")))
        return false;
    fechar();
    return true;
}

void CadTranspLogica::fechar()
{
    // Drops only what is still open. Drivers already posted, and a carrier stored by novoMotorista
    // on the way, are kept.
    if (motoristas().editando())
        motoristas().cancelar();
    if (transportadora().editando())
        transportadora().cancelar();
}

void CadTranspLogica::aplicarCEP(const QList<TEnderecoCEP>& enderecos)
{
    Dataset& t = transportadora();
    if (!t.editando())
        return;
    // Set before the fill, so the focus goes to the street whether or not an address was found.
    m_foco = QStringLiteral("ENDERECO");
    if (!preencherCEP(m_dados, t, enderecos, camposTransp()))
        m_dialogos.mensagem(QStringLiteral("Nenhum Endereço encontrado"));
}

void CadTranspLogica::consultarCEP()
{
    QList<TEnderecoCEP> enderecos;
    // The lookup is skipped unless the carrier is open for editing. aplicarCEP tests this again,
    // because a window may call it by itself after waiting for the answer.
    if (transportadora().editando() && m_servicos.buscarCEP(transportadora().texto(QStringLiteral("CEP")), m_dialogos, enderecos))
        aplicarCEP(enderecos);
}

QString CadTranspLogica::documentoParaConsulta()
{
    // An empty result means there is nothing to look up: no open row, not a legal entity, or no
    // digits. An invalid number throws instead, so callers must handle both outcomes.
    Dataset& t = transportadora();
    if (!t.editando())
        return {};
    if (t.texto(QStringLiteral("PESSOA")) != kJuridica) {
        m_dialogos.mensagem(mensagemPessoaFisica());
        return {};
    }
    const QString documento = t.texto(QStringLiteral("CNPJ"));
    if (const QString erro = erroCNPJ(documento); !erro.isEmpty())
        throw Erro(erro);
    const QString digitos = rotinas::SomenteNumero(documento);
    if (digitos.isEmpty())
        informar(QStringLiteral("Digite CNPJ!"), QStringLiteral("CNPJ"));
    return digitos;
}

void CadTranspLogica::aplicarCNPJ(const TPessoaCNPJ& resposta)
{
    Dataset& t = transportadora();
    // The answer can arrive after the edit was cancelled. It is then dropped instead of being
    // written to whatever row is current.
    if (!t.editando())
        return;
    try {
        preencherCNPJ(m_dados, t, resposta, camposTransp());
    } catch (const std::exception& e) {
        // Whatever standard exception the fill raises goes on as Erro with the same text, so
        // callers have one type to catch.
        throw Erro(QString::fromUtf8(e.what()));
    }
}

void CadTranspLogica::consultarCNPJ()
{
    const QString digitos = documentoParaConsulta();
    if (!digitos.isEmpty())
        aplicarCNPJ(m_servicos.buscarCNPJ(digitos));
}

bool CadTranspLogica::novoMotorista()
{
    Dataset& t = transportadora();
    // Remembered because gravar ends edit mode, and the last step needs to know whether to open
    // the carrier again.
    const bool editando = t.editando();
    if (editando) {
        // A driver points at a stored carrier: the carrier is stored only when it passes the
        // save checks, and stays open for editing afterwards.
        if (!verificar())
            return false;
        t.gravar();
    } else if (!t.ativo() || t.vazio()) {
        return false;
    }
    Dataset& m = motoristas();
    // The drivers may be closed or loaded for another carrier. They are reopened when their
    // parameter differs from the current code, so the new row joins the right list.
    if (!m.ativo() || m.parametro(QStringLiteral("FK_TRANSPORTADORA")) != t.valor(QStringLiteral("CODIGO")))
        abrirMotoristas();
    m.inserir();
    m.definir(QStringLiteral("FK_TRANSPORTADORA"), t.valor(QStringLiteral("CODIGO")));
    // Done last: the carrier goes back into edit mode once the driver row exists and carries its
    // code.
    if (editando)
        t.editar();
    return true;
}

void CadTranspLogica::gravarMotorista()
{
    Dataset& m = motoristas();
    if (!m.editando())
        return;
    // The CPF is reduced to its digits and held to 11 of them before the post, so punctuation
    // typed by the user is not stored.
    m.definir(QStringLiteral("CPF"), rotinas::SomenteNumero(m.texto(QStringLiteral("CPF"))).left(11));
    m.gravar();
}

void CadTranspLogica::cancelarMotorista()
{
    if (motoristas().editando())
        motoristas().cancelar();
}

void CadTranspLogica::excluirMotorista()
{
    Dataset& m = motoristas();
    // A driver row still being typed has to be saved or cancelled first. A closed or empty list
    // has nothing to delete.
    if (m.editando() || !m.ativo() || m.vazio())
        return;
    m.excluir();
}

} // namespace quorel::pessoas
