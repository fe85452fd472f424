/*
 * Holds the rules of two screens that edit through shared queries obtained by name from TDados, so
 * whether a row is open or in edit is the dataset's state and not a copy kept here. ContadorLogica
 * rebuilds and reopens its list on each search, and adds and changes rows in that same dataset,
 * which is why searching stops while a row is being edited. RespTecnicoLogica puts its single
 * settings row in edit when shown and ends that by saving, cancelling or being destroyed. In both,
 * m_foco tells the window which column should get the cursor.
 */
#include "admin/contador.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "app/shell/estilo.h"
#include "base/errors.h"
#include "db/dataset.h"

namespace quorel::admin {

namespace {

// The two markers are SQL comments, so the text is valid even when they are left in place. The
// first one follows an existing WHERE, so a condition put there has to continue it, and the
// company filter stays in force.
const QString kBaseContador = QStringLiteral("SELECT * FROM CONTADOR WHERE FK_EMPRESA = :EMPRESA /*where*/ /*ordem*/");

} // namespace

// --- accountants ---------------------------------------------------------------------------------

const QStringList& ContadorLogica::estados()
{
    static const QStringList ufs {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                  "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return ufs;
}

// The order of the columns matters: aoMostrar() starts on index 0, the code, and cliqueTitulo()
// passes these same indexes.
ContadorLogica::ContadorLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pesquisa({{QStringLiteral("CODIGO"), QStringLiteral("Código"), pessoas::Busca::Numero, 0.08},
                  {QStringLiteral("NOME"), QStringLiteral("Nome"), pessoas::Busca::Nome, 0.5}})
{
}

Dataset& ContadorLogica::contadores()
{
    return m_dados.qry(QStringLiteral("qrySped_contador"));
}

void ContadorLogica::carregarDireitos(const QString& menu)
{
    // An empty menu name keeps the one already in aMenu. Habilitacoes() runs before the rights are
    // read, because direitosDaTela() is given nothing but m_dados.
    if (!menu.isEmpty())
        m_dados.aMenu = menu;
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmContador"));
    m_direitos = direitosDaTela(m_dados);
}

bool ContadorLogica::podeAlterar() const
{
    // The cast is there because contadores() is not const; the dataset is just asked for its
    // state.
    Dataset& c = const_cast<ContadorLogica*>(this)->contadores();
    return m_direitos.editar && c.ativo() && !c.vazio();
}

bool ContadorLogica::editando() const
{
    return const_cast<ContadorLogica*>(this)->contadores().editando();
}

void ContadorLogica::aoMostrar()
{
    m_pesquisa.setColuna(0);
    m_pesquisa.setOrdem(QStringLiteral(" ASC"));
    // Changes m_pesquisa directly instead of calling setTexto() of this class, so the list is
    // searched once, after column, order and text are all reset.
    m_pesquisa.setTexto({});
    localizar();
}

void ContadorLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, true);
    localizar();
}

void ContadorLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localizar();
}

void ContadorLogica::localizar()
{
    Dataset& c = contadores();
    // Closing the dataset below would lose the row being typed, so a search during an edit does
    // nothing and the list stays as it was.
    if (c.editando())
        return;
    QVariant valor;
    const QString where = m_pesquisa.condicao(pessoas::pesquisaPorParte(m_dados), valor);
    c.fechar();
    c.setSql(kBaseContador);
    c.setWhere(where);
    c.setOrdem(m_pesquisa.clausulaOrdem());
    c.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    // Without a condition the SQL has no :PESQUISA, so there is no parameter to bind.
    if (!where.isEmpty())
        c.setParametro(QStringLiteral("PESQUISA"), valor);
    // Works on a copy of the base text. The result keeps the parameter names, not their values.
    m_ultimoSql = QString(kBaseContador).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), m_pesquisa.clausulaOrdem());
    c.abrir();
    if (aoAbrir)
        aoAbrir();
}

bool ContadorLogica::novo()
{
    Dataset& c = contadores();
    if (!m_direitos.incluir || c.editando())
        return false;
    // A closed list is opened by a search first, as a row can be inserted only into an open
    // dataset.
    if (!c.ativo())
        localizar();
    c.inserir();
    // The key from the table's generator: two terminals adding at once get two codes.
    c.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("CONTADOR")));
    // localizar() filters by this column, so a row without it would not come back in the list
    // after saving.
    c.definir(QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa);
    c.definir(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
    m_foco = QStringLiteral("NOME");
    return true;
}

bool ContadorLogica::alterar()
{
    Dataset& c = contadores();
    if (!podeAlterar() || c.editando())
        return false;
    c.editar();
    // Replaces the previous user, so the row names whoever last put it in edit and saved.
    c.definir(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
    m_foco = QStringLiteral("NOME");
    return true;
}

bool ContadorLogica::gravar()
{
    Dataset& c = contadores();
    m_foco.clear();
    // With no row in edit there is nothing to save, and that counts as success.
    if (!c.editando())
        return true;
    if (c.texto(QStringLiteral("NOME")).trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o Nome!"), Dialogos::Tipo::Aviso);
        m_foco = QStringLiteral("NOME");
        return false;
    }
    // Read before localizar() reopens the list, which loses the current row; the code then finds
    // it again. If the search in force no longer matches the saved row, the cursor is not on it,
    // but the save still counts as done.
    const QVariant codigo = c.valor(QStringLiteral("CODIGO"));
    c.gravar();
    localizar();
    contadores().localizar(QStringLiteral("CODIGO"), codigo);
    return true;
}

void ContadorLogica::sair()
{
    Dataset& c = contadores();
    if (c.editando())
        c.cancelar();
    m_foco.clear();
}

RelatorioMenu ContadorLogica::relatorio()
{
    QVariant valor;
    const QString where = m_pesquisa.condicao(pessoas::pesquisaPorParte(m_dados), valor);
    RelatorioMenu r;
    r.item = QStringLiteral("MnContador");
    r.arquivo = QStringLiteral("RelContador.fr3");
    r.consultas << ConsultaRelatorio {QStringLiteral("frxDBEmpresa"), QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :EMPRESA"),
                                      QString(), QString()};
    // The listed rows in their order, by their codes (numbers read from the database).
    QStringList codigos;
    Dataset& c = contadores();
    // The loop below moves the shared cursor, so the current code is remembered and the row found
    // again afterwards. On an empty list the value stays invalid and nothing is looked up.
    const QVariant atual = c.ativo() && !c.vazio() ? c.valor(QStringLiteral("CODIGO")) : QVariant();
    for (c.primeiro(); !c.eof(); c.proximo())
        codigos << QString::number(c.inteiro(QStringLiteral("CODIGO")));
    if (atual.isValid())
        c.localizar(QStringLiteral("CODIGO"), atual);
    // Rows 3 and 7 give "CODIGO IN (3,7)". With no rows, IN () would not be valid SQL, so a
    // condition that matches nothing takes its place.
    const QString onde = codigos.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("CODIGO IN (%1)").arg(codigos.join(u','));
    // The order clause is repeated because IN does not return rows in the order of its list.
    r.consultas << ConsultaRelatorio {QStringLiteral("frxDBContador"),
                                      QStringLiteral("SELECT * FROM CONTADOR WHERE FK_EMPRESA = :EMPRESA AND %1%2")
                                          .arg(onde, m_pesquisa.clausulaOrdem()),
                                      QString(), QString()};
    r.variaveis.insert(QStringLiteral("PARAMETRO"), QStringLiteral("ORDENADO: ") + m_pesquisa.colunas().value(m_pesquisa.coluna()).titulo);
    return r;
}

bool ContadorLogica::imprimir(QWidget* pai)
{
    Dataset& c = contadores();
    // A row in edit is refused with the same message, since relatorio() walks the dataset and
    // would move away from it.
    if (!c.ativo() || c.vazio() || c.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    abrirRelatorio(m_dados, m_dialogos, relatorio(), pai);
    return true;
}

// --- technical responsible -----------------------------------------------------------------------

RespTecnicoLogica::RespTecnicoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

RespTecnicoLogica::~RespTecnicoLogica()
{
    // The query is shared and outlives this object, so an edit left open is dropped here.
    // Exceptions are swallowed because one leaving a destructor would end the program.
    try {
        if (parametro().editando())
            parametro().cancelar();
    } catch (...) {
    }
}

Dataset& RespTecnicoLogica::parametro()
{
    return m_dados.qry(QStringLiteral("qryParametro"));
}

QStringList RespTecnicoLogica::estilos()
{
    return estilosConhecidos();
}

void RespTecnicoLogica::aoMostrar()
{
    Dataset& p = parametro();
    if (!p.ativo())
        p.abrir();
    // Checked before editar(), so a missing settings row stops with an error instead of starting
    // an edit on nothing. A row already in edit is left alone, with its changes.
    if (p.vazio())
        throw Erro(QStringLiteral("A configuração do sistema não foi encontrada."));
    if (!p.editando())
        p.editar();
}

// The result is false in every case, so a failed check can show its message, set the focus and
// leave gravar() in one return statement.
bool RespTecnicoLogica::informar(const QString& texto, const QString& foco)
{
    m_dialogos.mensagem(texto, Dialogos::Tipo::Erro);
    m_foco = foco;
    return false;
}

bool RespTecnicoLogica::gravar()
{
    Dataset& p = parametro();
    // The starting focus, which remains when there is nothing to save. A failed check replaces it
    // and a finished save clears it.
    m_foco = QStringLiteral("LINK_TREINAMENTO");
    if (!p.editando())
        return true;
    const QString cnpj = rotinas::SomenteNumero(p.texto(QStringLiteral("CNPJ")));
    // An empty number passes this step and is caught by the table below, which has its own message
    // for it. The length is tested before erroCNPJ() sees the digits.
    if (!cnpj.isEmpty()) {
        if (cnpj.size() != 14)
            return informar(QStringLiteral("Tamanho do CPF/CNPJ Inválido!"), QStringLiteral("CNPJ"));
        if (const QString erro = pessoas::erroCNPJ(cnpj); !erro.isEmpty())
            return informar(erro, QStringLiteral("CNPJ"));
    }
    // The order here is the order of the checks, and the first empty column stops the save.
    // Messages are read as UTF-8 because of their accents; the column names are plain ASCII.
    static const std::pair<const char*, const char*> obrigatorios[] {
        {"TITULO_SISTEMA", "Informe o Título do Sistema!"},
        {"SUB_TITULO_SISTEMA", "Informe o Sub Título do Sistema!"},
        {"EMPRESA", "Informe o nome da SoftHouse!"},
        {"CNPJ", "Informe o CNPJ da SoftHouse!"},
        {"EMAIL_SUPORTE", "Informe o Email da SoftHouse!"},
        {"FONE1", "Informe o Fone da SoftHouse!"},
        {"CONTATO", "Informe o Contato da SoftHouse!"},
    };
    for (const auto& [campo, mensagem] : obrigatorios) {
        const QString c = QString::fromLatin1(campo);
        // The CNPJ is judged by its digits, so a field holding just punctuation counts as empty;
        // in the other columns, spaces alone do.
        const QString valor = c == QLatin1String("CNPJ") ? cnpj : p.texto(c).trimmed();
        if (valor.isEmpty())
            return informar(QString::fromUtf8(mensagem), c);
    }
    // The CNPJ is kept as digits, as the NF-e and SAT set-ups read it.
    p.definir(QStringLiteral("CNPJ"), cnpj);
    p.gravar();
    m_foco.clear();
    return true;
}

void RespTecnicoLogica::cancelar()
{
    Dataset& p = parametro();
    if (p.editando())
        p.cancelar();
}

bool RespTecnicoLogica::sair()
{
    // Answering No leaves the row in edit with its changes, and false tells the caller to stay.
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair?")))
        return false;
    cancelar();
    return true;
}

} // namespace quorel::admin
