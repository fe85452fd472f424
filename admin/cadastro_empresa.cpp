/*
 * Lists and searches the EMPRESA rows, and creates, edits, validates and saves one company with
 * its table of default product taxes. The list logic hands a new or existing code to an editor
 * callback and runs its query again afterwards. The editor works on one Dataset row, opened by
 * novo() or alterar(), and the other methods mostly do nothing unless that row is being edited.
 * Registry and postal-code answers are copied into the row, while the tax rows live in memory from
 * abrirSituacoes() on. gravar() writes both in a single transaction; sair() or the destructor
 * drops what was not saved.
 */
#include "admin/cadastro_empresa.h"

#include "admin/empresa.h"
#include "admin/tributacao_produtos.h"
#include "app/data/dados.h"
#include "app/data/empresa_padrao.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "fiscal/core/tables/estados.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QThreadPool>

namespace quorel::admin {

using pessoas::kFisica;
using pessoas::kJuridica;

namespace {

// The two project exception types are tried first so that their own mensagem() reaches the
// operator; any other exception falls back to what(), read as UTF-8.
QString textoDoErro(const std::exception& e)
{
    if (const auto* x = dynamic_cast<const Erro*>(&e))
        return x->mensagem();
    if (const auto* x = dynamic_cast<const ErroBanco*>(&e))
        return x->mensagem();
    return QString::fromUtf8(e.what());
}

// The company's columns the registry and postal-code answers are copied into.
pessoas::CamposEndereco camposEmpresa()
{
    pessoas::CamposEndereco c;
    c.nome = QStringLiteral("RAZAO");
    c.fantasia = QStringLiteral("FANTASIA");
    c.municipio = QStringLiteral("CIDADE");
    c.codigoMunicipio = QStringLiteral("ID_CIDADE");
    c.email = QStringLiteral("EMAIL");
    // EMPRESA gets no column name for the address complement, so the field is emptied instead of
    // keeping a default.
    c.complemento.clear();
    c.largNome = 50;
    c.largFantasia = 50;
    // Must stay equal to the left(35) in escolherCidade(), which fills the same CIDADE column by
    // another path.
    c.largMunicipio = 35;
    return c;
}

// Derives ID_UF from the UF text already in the row, so it has to run after UF is filled. A UF
// that gives no positive code leaves ID_UF as it was.
void definirUF(Dataset& e)
{
    if (const int cuf = UFtoCUF(e.texto(QStringLiteral("UF"))); cuf > 0)
        e.definir(QStringLiteral("ID_UF"), cuf);
}

// Takes a snapshot of the current row by column name, detached from the dataset, so gravar() can
// put the typed values back after a failed save.
QHash<QString, QVariant> copiaDaLinha(Dataset& ds)
{
    QHash<QString, QVariant> r;
    for (const QString& c : ds.campos())
        r.insert(c, ds.valor(c));
    return r;
}

// One tax code family: `tipo` is the lookup key, `titulo` and `segunda` are the first two lines of
// the error message, `tamanho` is the code length accepted, and `separador` goes between code and
// description in the listing.
struct TipoImposto {
    const char* tipo;
    const char* titulo;
    const char* segunda;
    int tamanho;
    const char* separador;
    QList<std::pair<const char*, const char*>> codigos;
};

// The table is built once and lives until the program ends, which is what lets tipoImposto()
// return pointers into it.
const QList<TipoImposto>& tiposImposto()
{
    static const QList<TipoImposto> tipos {
        {"CST", "CST Inválido.", "Segue a lista de CSTs válidos", 3, " ", {{"000", "Tributada integralmente"}, {"010", "Tributada e com cobrança do ICMS por substituição tributaria"}, {"020", "Com redução de base de calculo"}, {"030", "Isenta ou não tributada e com cobrança de ICMS por substituição"}, {"040", "Isenta"}, {"041", "Não tributada"}, {"050", "Com suspensão"}, {"051", "Com diferimento"}, {"060", "ICMS cobrado anteriormente por substituição tributaria"}, {"070", "Com redução da base de calculo e cobrança do ICMS por substituição tributaria"}, {"090", "Outras"}}},
        {"CSOSN", "CSOSN Inválido.", "Segue a lista de CSOSNs válidos", 3, " ", {{"101", "Tributada pelo Simples Nacional com permissão de crédito"}, {"102", "Tributada pelo Simples Nacional sem permissão de crédito"}, {"103", "Isenção do ICMS no Simples Nacional para faixa de receita bruta"}, {"201", "Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária"}, {"202", "Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária"}, {"203", "Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária"}, {"300", "Imune"}, {"400", "Não tributada pelo Simples Nacional"}, {"500", "ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação"}, {"900", "Outros"}}},
        {"IPI", "IPI Inválido.", "Segue a lista de IPIs válidos", 2, "\t", {{"00", "Entrada com Recuperação de Crédito"}, {"01", "Entrada Tributável com Alíquota Zero"}, {"02", "Entrada Isenta"}, {"03", "Entrada Não-Tributada"}, {"04", "Entrada Imune"}, {"05", "Entrada com Suspensão"}, {"49", "Outras Entradas"}, {"50", "Saída Tributada"}, {"51", "Saída Tributável com Alíquota Zero"}, {"52", "Saída Isenta"}, {"53", "Saída Não-Tributada"}, {"54", "Saída Imune"}, {"55", "Saída com Suspensão"}, {"99", "Outras Saídas"}}},
    };
    return tipos;
}

// The match is exact and case-sensitive; an unknown type gives nullptr, which callers must test.
const TipoImposto* tipoImposto(const QString& tipo)
{
    for (const TipoImposto& t : tiposImposto())
        if (tipo == QLatin1String(t.tipo))
            return &t;
    return nullptr;
}

} // namespace

// --- company list --------------------------------------------------------------------------------

ConsEmpresaLogica::ConsEmpresaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryConsEmpresa")))
    , m_pesquisa({{QStringLiteral("CODIGO"), QStringLiteral("Código"), pessoas::Busca::Numero, 0.06},
                  {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia"), pessoas::Busca::Nome, 0.27},
                  {QStringLiteral("RAZAO"), QStringLiteral("Razão"), pessoas::Busca::Nome, 0.27},
                  {QStringLiteral("CIDADE"), QStringLiteral("Cidade"), pessoas::Busca::Nome, 0.18},
                  {QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), pessoas::Busca::Inicio, 0.11},
                  {QStringLiteral("IE"), QStringLiteral("IE"), pessoas::Busca::Inicio, 0.11}})
{
}

ConsEmpresaLogica::~ConsEmpresaLogica() = default;

// An empty `menu` keeps the one already in m_dados. Habilitacoes() runs for that menu before
// direitosDaTela() builds m_direitos from the same TDados; novo() and alterar() then depend on
// those flags.
void ConsEmpresaLogica::carregarDireitos(const QString& menu)
{
    if (!menu.isEmpty())
        m_dados.aMenu = menu;
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmConsEmpresa"));
    m_direitos = direitosDaTela(m_dados);
}

void ConsEmpresaLogica::aoMostrar()
{
    if (m_dados.temQry(QStringLiteral("qryConfig"))) {
        try {
            m_dados.qry(QStringLiteral("qryConfig")).reabrir();
        } catch (const std::exception&) {
            // The company settings are read again for the screens; the list works without them.
        }
    }
    // Acts as a click on the first column (CODIGO), which also runs the first query, so the list
    // is filled without a separate call.
    cliqueTitulo(0);
}

void ConsEmpresaLogica::cliqueTitulo(int coluna)
{
    m_pesquisa.clique(coluna, false);
    localizar();
}

void ConsEmpresaLogica::setTexto(const QString& texto)
{
    m_pesquisa.setTexto(texto);
    localizar();
}

// Builds and runs the list query from the search state. The condition is glued straight after a
// WHERE that is always present, so it must bring its own connective, and the order clause comes
// last.
void ConsEmpresaLogica::localizar()
{
    QVariant valor;
    const QString condicao = m_pesquisa.condicao(pessoas::pesquisaPorParte(m_dados), valor);
    m_ultimoSql = QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO > 0") + condicao + m_pesquisa.clausulaOrdem();
    Dataset& l = *m_lista;
    l.fechar();
    l.setSql(m_ultimoSql);
    // The parameter is bound only when there is a condition, because the SQL without one has no
    // PESQUISA to receive a value.
    if (!condicao.isEmpty())
        l.setParametro(QStringLiteral("PESQUISA"), valor);
    l.abrir();
    if (aoAbrir)
        aoAbrir();
}

// True means the editor was opened, not that a company was saved; the list is queried again either
// way.
bool ConsEmpresaLogica::novo()
{
    if (!m_direitos.incluir || !m_abridor)
        return false;
    m_abridor(true, {});
    localizar();
    return true;
}

bool ConsEmpresaLogica::alterar()
{
    if (!m_direitos.editar || !m_abridor)
        return false;
    Dataset& l = *m_lista;
    // With no current row there is nothing to edit: the list is refreshed and the call reports
    // false.
    if (!l.ativo() || l.vazio()) {
        localizar();
        return false;
    }
    // The code is copied before the editor opens because localizar() reopens the list and loses
    // the current row; the copy is then used to return to it.
    const QVariant codigo = l.valor(QStringLiteral("CODIGO"));
    m_abridor(false, codigo);
    localizar();
    l.localizar(QStringLiteral("CODIGO"), codigo);
    return true;
}

// --- codes ---------------------------------------------------------------------------------------

QString ListaDescImposto(const QString& tipo)
{
    // Gives one line per code, such as "000 Tributada integralmente" for CST, while IPI has a tab
    // after the code. Lines are joined by CR LF with none after the last, and an unknown type
    // gives an empty string.
    const TipoImposto* t = tipoImposto(tipo);
    if (!t)
        return {};
    QStringList linhas;
    for (const auto& [codigo, texto] : t->codigos)
        linhas << QString::fromLatin1(codigo) + QString::fromLatin1(t->separador) + QString::fromUtf8(texto);
    return linhas.join(QStringLiteral("\r\n"));
}

// Returns the message to show, or an empty string when the text is accepted. Only the length is
// compared with `tamanho`: for CST, "00" gives the message and "000" does not. Empty text and
// unknown types are accepted as well.
QString verificarCodigoImposto(const QString& tipo, const QString& texto)
{
    const TipoImposto* t = tipoImposto(tipo);
    if (!t || texto.isEmpty() || texto.size() == t->tamanho)
        return {};
    return QString::fromUtf8(t->titulo) + u'\n' + QString::fromUtf8(t->segunda) + u'\n' + ListaDescImposto(tipo);
}

// Checks the two check digits of a CNPJ. The text must already be 14 bare digits; a masked one is
// refused by the length or digit test, so callers strip the mask first.
bool IsValidCNPJ(const QString& texto)
{
    if (texto.size() != 14)
        return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    // Fourteen zeros would otherwise pass: the sum is 0, 11 - 0 gives 11, and that becomes check
    // digit 0, matching the text.
    if (texto == QString(14, texto[0]))
        return false;
    const auto digito = [&texto](int n, const int* pesos) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (texto[i].unicode() - u'0') * pesos[i];
        // Modulo 11, where results 10 and 11 become 0. For 112223330001 the first sum is 102,
        // remainder 3, digit 8; the second sum, which includes that 8, is 120, remainder 10, digit
        // 1, so the number ends in 81.
        const int d = 11 - soma % 11;
        return d >= 10 ? 0 : d;
    };
    static const int p1[] {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // One weight more than p1, because the second digit is also computed over the first check
    // digit.
    static const int p2[] {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return texto[12].unicode() - u'0' == digito(12, p1) && texto[13].unicode() - u'0' == digito(13, p2);
}

const QStringList& ramosDoSistema()
{
    static const QStringList ramos {QStringLiteral("PADRÃO"), QStringLiteral("ÓTICA"), QStringLiteral("SUPERMERCADO"),
                                    QStringLiteral("RESTAURANTE\\SELF-SERVICE")};
    return ramos;
}

// --- company editor ------------------------------------------------------------------------------

const QStringList& EmpresaLogica::camposSituacao()
{
    // CODIGO must stay first: gravarSituacoes() drops it with mid(1) to get the columns it
    // updates. The same list builds the SELECT, so the order also ties each query column to its
    // name.
    static const QStringList campos {"CODIGO", "SIGLA", "DESCRICAO", "CFOP_DENTRO", "CFOP_FORA",
                                     "CST_DENTRO", "CST_FORA", "CSOSN_DENTRO", "CSOSN_FORA", "ALIQ_ICMS_P_DENTRO",
                                     "ALIQ_ICMS_P_FORA", "CSTIPI"};
    return campos;
}

// m_ponte is a shared cell holding `this`. Lookups still running keep a copy of the cell, not of
// the object, so they can find out that the editor is gone.
EmpresaLogica::EmpresaLogica(TDados& dados, Dialogos& dialogos, pessoas::ServicosPessoa servicos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servicos(std::move(servicos))
    , m_empresa(TControllerEmpresa::CriarQuery(dados))
    , m_ponte(std::make_shared<EmpresaLogica*>(this))
{
}

// Emptying the cell makes a lookup answer that arrives later return at once. The cell is a plain
// pointer read on the application's thread, so the editor must be destroyed on that thread too.
// Errors while cancelling are swallowed because a destructor must not throw.
EmpresaLogica::~EmpresaLogica()
{
    *m_ponte = nullptr;
    try {
        if (m_empresa->editando())
            m_empresa->cancelar();
    } catch (...) {
    }
}

bool EmpresaLogica::inserindo() const
{
    return m_empresa->estado() == Dataset::Estado::Inserindo;
}

// Starts a new row through TControllerEmpresa::New and fills TIPO and RAMO_SISTEMA only where that
// left them blank.
void EmpresaLogica::novo()
{
    TControllerEmpresa::New(m_dados, *m_empresa);
    // A new company is a company (the CNPJ lookup runs for it) of the standard line of business.
    if (m_empresa->texto(QStringLiteral("TIPO")).trimmed().isEmpty())
        m_empresa->definir(QStringLiteral("TIPO"), kJuridica);
    if (m_empresa->texto(QStringLiteral("RAMO_SISTEMA")).trimmed().isEmpty())
        m_empresa->definir(QStringLiteral("RAMO_SISTEMA"), QStringLiteral("0"));
    // Rows in memory belong to the company edited before. Clearing the flag as well makes
    // abrirSituacoes() read them for this one and keeps gravar() from writing tax rows that were
    // never opened.
    m_situacoes.clear();
    m_situacoesAbertas = false;
    m_foco.clear();
}

// Loads the company by code and leaves it in edit state. A code without a row throws before
// anything is edited.
void EmpresaLogica::alterar(const QVariant& codigo)
{
    Dataset& e = *m_empresa;
    e.fechar();
    e.setParametro(QStringLiteral("COD"), codigo);
    e.abrir();
    if (e.vazio())
        throw Erro(QStringLiteral("Empresa %1 não encontrada.").arg(codigo.toString()));
    e.editar();
    if (e.texto(QStringLiteral("RAMO_SISTEMA")).trimmed().isEmpty())
        e.definir(QStringLiteral("RAMO_SISTEMA"), QStringLiteral("0"));
    m_situacoes.clear();
    m_situacoesAbertas = false;
    m_foco.clear();
}

// Offers the legal name as trade name when the latter is left blank; text already typed is kept.
void EmpresaLogica::saiuDaFantasia()
{
    Dataset& e = *m_empresa;
    if (e.editando() && e.texto(QStringLiteral("FANTASIA")).trimmed().isEmpty())
        e.definir(QStringLiteral("FANTASIA"), e.valor(QStringLiteral("RAZAO")));
}

// Writes name, city code, state code and UF together from the one CIDADE row, so they cannot
// disagree. An unknown code changes nothing.
void EmpresaLogica::escolherCidade(int codigo)
{
    Dataset& e = *m_empresa;
    if (!e.editando())
        return;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO, CODUF, UF FROM CIDADE WHERE CODIGO = ?"), {codigo});
    if (!q.next())
        return;
    e.definir(QStringLiteral("CIDADE"), q.value(0).toString().left(35));
    e.definir(QStringLiteral("ID_CIDADE"), codigo);
    e.definir(QStringLiteral("ID_UF"), q.value(1));
    e.definir(QStringLiteral("UF"), q.value(2));
}

// Stores the typed text and, for a new company of type kJuridica with a valid CNPJ, starts a
// lookup in the background. Each call cancels the claim of the previous lookup, even when the new
// text is incomplete and starts none.
void EmpresaLogica::alterarCNPJ(const QString& texto)
{
    Dataset& e = *m_empresa;
    if (!e.editando())
        return;
    if (texto != e.texto(QStringLiteral("CNPJ")))
        e.definir(QStringLiteral("CNPJ"), texto);
    ++m_geracao; // an answer still on its way belongs to another text
    m_consultando = false;
    const QString digitos = rotinas::SomenteNumero(texto);
    if (!inserindo() || e.texto(QStringLiteral("TIPO")) != kJuridica || digitos.size() != 14 || !IsValidCNPJ(digitos))
        return;
    // The service may take its whole time limit: it is asked on a worker thread and the window
    // goes on taking the operator's input meanwhile.
    m_consultando = true;
    // Everything the worker needs is copied here and captured by value, so it never touches the
    // editor or its dataset.
    const quint64 geracao = m_geracao;
    const std::shared_ptr<EmpresaLogica*> ponte = m_ponte;
    const auto busca = m_servicos.buscaCNPJ;
    QThreadPool::globalInstance()->start([busca, digitos, ponte, geracao] {
        TPessoaCNPJ resposta;
        try {
            resposta = busca(digitos);
        } catch (...) {
            // A failed lookup still sends an emptied answer, so that the application's thread gets
            // to reset m_consultando.
            resposta.Clear();
        }
        // Queued to qApp so the body runs on the application's thread, the only place where the
        // cell, the dataset and the screen callback may be used.
        QMetaObject::invokeMethod(
            qApp,
            [ponte, geracao, resposta] {
            EmpresaLogica* l = *ponte;
            // The answer is dropped if the editor is gone, the text changed or the lookup was
            // called off. For example, a lookup started at generation 5 is ignored once another
            // keystroke has made it 6.
            if (!l || geracao != l->m_geracao || !l->m_consultando)
                return;
            l->m_consultando = false;
            if (!l->inserindo())
                return;
            // Errors of the automatic lookup are not shown: the operator goes on typing.
            try {
                l->aplicarCNPJ(resposta);
            } catch (...) {
            }
            // Called even when applying the answer failed, so the screen can still show that the
            // lookup ended.
            if (l->aoMudar)
                l->aoMudar();
            },
            Qt::QueuedConnection);
    });
}

// Returns the digits to look up, or an empty string when there is nothing to ask. A type other
// than kJuridica gets a message, an invalid CNPJ throws Erro, and a text without digits gets a
// warning with the focus set to CNPJ.
QString EmpresaLogica::documentoParaConsulta()
{
    Dataset& e = *m_empresa;
    if (!e.editando())
        return {};
    const QString documento = e.texto(QStringLiteral("CNPJ"));
    if (e.texto(QStringLiteral("TIPO")) != kJuridica) {
        m_dialogos.mensagem(pessoas::mensagemPessoaFisica());
        return {};
    }
    if (const QString erro = pessoas::erroCNPJ(documento); !erro.isEmpty())
        throw Erro(erro);
    const QString digitos = rotinas::SomenteNumero(documento);
    if (digitos.isEmpty())
        informar(QStringLiteral("Digite o CNPJ!"), QStringLiteral("CNPJ"));
    return digitos;
}

void EmpresaLogica::aplicarCNPJ(const TPessoaCNPJ& resposta)
{
    Dataset& e = *m_empresa;
    if (!e.editando())
        return;
    try {
        pessoas::preencherCNPJ(m_dados, e, resposta, camposEmpresa());
        // Has to follow preencherCNPJ(), since it reads the UF that may have just been filled.
        definirUF(e);
        const QString cnae = rotinas::SomenteNumero(resposta.Cnae);
        // A missing activity code becomes seven zeros, the same filler gravar() uses; a longer
        // answer is cut to 20 characters.
        e.definir(QStringLiteral("CNAE"), cnae.isEmpty() ? QStringLiteral("0000000") : cnae.left(20));
    } catch (const std::exception& x) {
        // Failures of either kind leave here as Erro carrying the readable text, so callers have
        // one type to handle.
        throw Erro(textoDoErro(x));
    }
}

// The lookup the operator asks for: unlike alterarCNPJ(), it also works on an existing company,
// applies the answer within the call and lets errors reach the caller.
void EmpresaLogica::consultarCNPJ()
{
    const QString digitos = documentoParaConsulta();
    if (!digitos.isEmpty())
        aplicarCNPJ(m_servicos.buscarCNPJ(digitos));
}

// Fills the address from the answers. When none can be used, the operator is told and the focus
// stays; otherwise it moves to NUMERO, for the house number to be typed.
void EmpresaLogica::aplicarCEP(const QList<TEnderecoCEP>& enderecos)
{
    Dataset& e = *m_empresa;
    if (!e.editando())
        return;
    if (!pessoas::preencherCEP(m_dados, e, enderecos, camposEmpresa())) {
        m_dialogos.mensagem(QStringLiteral("Nenhum Endereço encontrado"));
        return;
    }
    definirUF(e);
    m_foco = QStringLiteral("NUMERO");
}

// Nothing is applied when buscarCEP() returns false, so the address in the row stays as typed.
void EmpresaLogica::consultarCEP()
{
    QList<TEnderecoCEP> enderecos;
    if (m_empresa->editando() && m_servicos.buscarCEP(m_empresa->texto(QStringLiteral("CEP")), m_dialogos, enderecos))
        aplicarCEP(enderecos);
}

bool EmpresaLogica::verificarCodigo(const QString& tipo, const QString& texto)
{
    const QString erro = verificarCodigoImposto(tipo, texto);
    if (erro.isEmpty())
        return true;
    m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
    return false;
}

// Replaces the rows in memory with those stored for the current company, dropping unsaved changes
// to them.
void EmpresaLogica::lerSituacoes()
{
    m_situacoes.clear();
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ") + camposSituacao().join(u',')
                                               + QStringLiteral(" FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? ORDER BY CODIGO"),
                                           {m_empresa->valor(QStringLiteral("CODIGO"))});
    while (q.next()) {
        Situacao s;
        for (int i = 0; i < camposSituacao().size(); ++i)
            s.insert(camposSituacao()[i], q.value(i));
        m_situacoes << s;
    }
    // A company without rows gets the four of the table, with empty taxes, saved with it.
    if (m_situacoes.isEmpty())
        m_situacoes = TControllerEmpresa::SituacoesPadrao(false);
}

// Reads the tax rows on first use only; a second read would discard what was typed since. The flag
// set here is also what makes gravar() save them.
void EmpresaLogica::abrirSituacoes()
{
    if (m_situacoesAbertas || !m_empresa->ativo())
        return;
    lerSituacoes();
    m_situacoesAbertas = true;
}

// Changes the row in memory only. A line out of range or a column outside camposSituacao() is
// ignored, so the rows never gain a key that the save would not write.
void EmpresaLogica::definirSituacao(int linha, const QString& campo, const QVariant& valor)
{
    if (linha < 0 || linha >= m_situacoes.size() || !camposSituacao().contains(campo))
        return;
    m_situacoes[linha].insert(campo, valor);
}

// Puts the restore values into the company row and the tax rows, in memory only: they reach the
// database when gravar() runs, and cancelling drops them.
void EmpresaLogica::restauraPadroes()
{
    Dataset& e = *m_empresa;
    if (!e.ativo() || e.vazio())
        return;
    if (!e.editando())
        e.editar();
    aplicarImpostosRestaurados(e);
    // The stored rows must be loaded before the loop; otherwise every letter would look missing,
    // and a later abrirSituacoes() would overwrite the result.
    abrirSituacoes();
    // Each row of the table takes its restore values by its letter; a missing letter is added.
    for (const Situacao& padrao : TControllerEmpresa::SituacoesPadrao(true)) {
        const QString sigla = padrao.value(QStringLiteral("SIGLA")).toString();
        // The stored letter is trimmed before comparing, so padding blanks do not make an existing
        // row look missing.
        auto it = std::find_if(m_situacoes.begin(), m_situacoes.end(),
                               [&](const Situacao& s) { return s.value(QStringLiteral("SIGLA")).toString().trimmed() == sigla; });
        if (it == m_situacoes.end()) {
            Situacao nova = padrao;
            // A row added here takes the highest code in use plus one: with codes 1, 2 and 7 it
            // becomes 8, so it cannot collide with a row of this company.
            int maior = 0;
            for (const Situacao& s : m_situacoes)
                maior = qMax(maior, s.value(QStringLiteral("CODIGO")).toInt());
            nova.insert(QStringLiteral("CODIGO"), maior + 1);
            m_situacoes << nova;
            continue;
        }
        // CODIGO is left alone because gravarSituacoes() finds the stored row by it, and DESCRICAO
        // so that the company's own wording survives the restore.
        for (auto c = padrao.cbegin(); c != padrao.cend(); ++c)
            if (c.key() != QLatin1String("CODIGO") && c.key() != QLatin1String("DESCRICAO"))
                it->insert(c.key(), c.value());
    }
}

// False means only that the operator declined. The `repassar` callback, when set, replaces the
// built-in update of the products.
bool EmpresaLogica::repassaParaTodos()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que ATUALIZAR TODOS OS PRODUTOS?")))
        return false;
    if (repassar)
        repassar();
    else
        AtualizaTributacaoLogica(m_dados).executar();
    // The rows are read again: what was typed on the sub-tab and not saved is dropped.
    if (m_situacoesAbertas)
        lerSituacoes();
    return true;
}

bool EmpresaLogica::carregarLogo(const QString& arquivo)
{
    Dataset& e = *m_empresa;
    if (!e.editando())
        return false;
    QFile f(arquivo);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // The image is decoded only to prove the file is readable; the column receives the file's
    // original bytes. A file that cannot be opened leaves `bytes` empty and ends in the same
    // message.
    QImage imagem;
    if (bytes.isEmpty() || !imagem.loadFromData(bytes, "BMP")) {
        m_dialogos.mensagem(QStringLiteral("Não foi possível ler a imagem \"%1\": escolha um arquivo bitmap (*.bmp).").arg(arquivo),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    e.definir(QStringLiteral("LOGOMARCA"), bytes);
    return true;
}

void EmpresaLogica::limparLogo()
{
    // A null QVariant clears the column to NULL instead of storing an empty image.
    if (m_empresa->editando())
        m_empresa->definir(QStringLiteral("LOGOMARCA"), QVariant());
}

// Always returns false, so a validation can show its warning, set the focus and fail in one return
// statement.
bool EmpresaLogica::informar(const QString& texto, const QString& foco)
{
    m_dialogos.mensagem(texto, Dialogos::Tipo::Aviso);
    m_foco = foco;
    return false;
}

// Saves each row by updating it and inserting it when no stored row was touched, which covers both
// default rows and restored letters. It opens no transaction of its own: gravar() holds the one
// that makes this all or nothing.
void EmpresaLogica::gravarSituacoes()
{
    const QVariant empresa = m_empresa->valor(QStringLiteral("CODIGO"));
    const QStringList& campos = camposSituacao();
    QStringList atribuicoes;
    for (const QString& c : campos.mid(1))
        atribuicoes << c + QStringLiteral(" = ?");
    const QString update = QStringLiteral("UPDATE PRODUTO_IMPOSTOS_PADRAO SET ") + atribuicoes.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE EMPRESA = ? AND CODIGO = ?");
    // The marker count follows the column list: one for EMPRESA plus one per column, 13 for the
    // present 12.
    const QString insert = QStringLiteral("INSERT INTO PRODUTO_IMPOSTOS_PADRAO (EMPRESA, ") + campos.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(campos.size()) + u')';
    for (const Situacao& s : std::as_const(m_situacoes)) {
        QVariantList valores;
        for (const QString& c : campos.mid(1))
            valores << s.value(c);
        // Values are bound by position: the columns of SET in list order, then EMPRESA and CODIGO
        // for the WHERE.
        const QSqlQuery q = m_dados.Conexao.executar(update, QVariantList(valores) << empresa << s.value(QStringLiteral("CODIGO")));
        if (q.numRowsAffected() > 0)
            continue;
        QVariantList novos {empresa};
        for (const QString& c : campos)
            novos << s.value(c);
        m_dados.Conexao.executar(insert, novos);
    }
}

// Validates, saves and refreshes the shared queries. False leaves the row open with the typed
// values, and for a refused field m_foco names the column to return to; true means the data was
// committed.
bool EmpresaLogica::gravar()
{
    m_foco.clear();
    Dataset& e = *m_empresa;
    if (!e.editando())
        return false;
    const auto vazio = [&e](const char* campo) { return e.texto(QString::fromLatin1(campo)).trimmed().isEmpty(); };
    static const std::pair<const char*, const char*> obrigatorios[] {
        {"RAZAO", "Digite a Razão!"},
        {"FANTASIA", "Digite o Nome Fantasia!"},
        {"ENDERECO", "Digite o Endereço!"},
        {"NUMERO", "Digite o Número!"},
        {"BAIRRO", "Digite o Bairro!"},
        {"CIDADE", "Digite o Cidade!"},
        {"CNPJ", "Digite o CNPJ!"},
        {"FONE", "Digite o Telefone!"},
    };
    // Fields are checked in table order and the first blank one ends the save, so the operator
    // sees one message at a time.
    for (const auto& [campo, mensagem] : obrigatorios)
        if (vazio(campo))
            return informar(QString::fromUtf8(mensagem), QString::fromLatin1(campo));

    const QString tipo = e.texto(QStringLiteral("TIPO"));
    const QString cnpj = e.texto(QStringLiteral("CNPJ")).trimmed();
    const QString ie = e.texto(QStringLiteral("IE")).trimmed();
    QString erro, foco = QStringLiteral("CNPJ");
    if (tipo == kFisica) {
        erro = pessoas::erroCPF(cnpj);
    } else if (tipo == kJuridica) {
        // This exact value skips the CNPJ check, as the one compared below skips the state
        // registration check; a blank IE is accepted too.
        if (cnpj != QLatin1String("11111111111111"))
            erro = pessoas::erroCNPJ(cnpj);
        if (erro.isEmpty() && !ie.isEmpty() && ie != QLatin1String("111111111111")) {
            erro = pessoas::erroIE(ie, e.texto(QStringLiteral("UF")));
            // Set whenever the IE is checked, but used only if that check returned an error.
            foco = QStringLiteral("IE");
        }
    }
    if (!erro.isEmpty()) {
        m_dialogos.mensagem(erro, Dialogos::Tipo::Erro);
        m_foco = foco;
        return false;
    }

    // Taken before the fillers and the digits-only CNPJ are written, so a failed save brings back
    // exactly what the operator typed.
    const QHash<QString, QVariant> copia = copiaDaLinha(e);
    const bool novo = inserindo();
    try {
        if (tipo == kJuridica && vazio("CNAE"))
            e.definir(QStringLiteral("CNAE"), QStringLiteral("0000000"));
        if (vazio("CNPJ_REPRESENTANTE"))
            e.definir(QStringLiteral("CNPJ_REPRESENTANTE"), QStringLiteral("00000000000000"));
        // The company's document is kept as digits, whatever mask it was typed through.
        e.definir(QStringLiteral("CNPJ"), rotinas::SomenteNumero(cnpj));
        // Covers the company row and its tax rows, so neither is stored without the other. An
        // exception leaves this block before commit(), and the transaction ends without keeping
        // either.
        Transacao t(m_dados.Conexao);
        e.gravar();
        if (m_situacoesAbertas)
            gravarSituacoes();
        t.commit();
    } catch (const std::exception& x) {
        m_dialogos.mensagem(textoDoErro(x), Dialogos::Tipo::Erro);
        // Nothing was written: the row is back in its state with what was typed, for another try.
        try {
            if (!e.editando()) {
                e.fechar();
                // The row is rebuilt from a fresh query: a new company opens on code -1, meant to
                // match no row, and inserts again; an existing one is reopened by the code in the
                // snapshot.
                e.setParametro(QStringLiteral("COD"), novo ? QVariant(-1) : copia.value(QStringLiteral("CODIGO")));
                e.abrir();
                novo ? e.inserir() : e.editar();
            }
            for (auto it = copia.cbegin(); it != copia.cend(); ++it)
                e.definir(it.key(), it.value());
        } catch (...) {
        }
        return false;
    }
    // Every screen reads the company from the shared query: it is read again, on the company in
    // use.
    try {
        // The company is already committed here, so a failure in this refresh is only a warning
        // and the method still returns true.
        Dataset& compartilhada = m_dados.qry(QStringLiteral("qryEmpresa"));
        compartilhada.reabrir();
        // Reopening loses the current row; without this step other screens could read a different
        // company from the shared query.
        compartilhada.localizar(QStringLiteral("CODIGO"), m_dados.idEmpresa);
        if (m_dados.temQry(QStringLiteral("qryProdImpPadrao"))) {
            Dataset& p = m_dados.qry(QStringLiteral("qryProdImpPadrao"));
            // Reopened only when open and not being edited, so changes in progress on another
            // screen are not thrown away.
            if (p.ativo() && !p.editando())
                p.reabrir();
        }
    } catch (const std::exception& x) {
        m_dialogos.mensagem(textoDoErro(x), Dialogos::Tipo::Aviso);
    }
    return true;
}

// Closes the editor after confirmation and discards unsaved changes. Raising the generation does
// not stop a lookup already running; it makes its answer be ignored.
bool EmpresaLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?")))
        return false;
    ++m_geracao;
    m_consultando = false;
    if (m_empresa->editando())
        m_empresa->cancelar();
    m_situacoes.clear();
    m_situacoesAbertas = false;
    return true;
}

} // namespace quorel::admin
