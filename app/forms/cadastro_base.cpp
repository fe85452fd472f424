/*
 * Runs the life of one record on a register screen, from opening to saving or dropping it, along
 * with the text formatting and error wording such screens share. configurar must come first, since
 * it builds the dataset the other steps work on. An opening call then sets the operation, loads
 * the record and takes a snapshot of its fields, which modificado later compares with the current
 * values. confirmar reads that operation to decide between insert, update, delete or nothing,
 * inside a transaction that may run more than once. Failures are translated by mensagemErroBanco
 * before they reach the user.
 */
#include "app/forms/cadastro_base.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"

namespace quorel {

QString sufixoOperacao(OperacaoCadastro operacao)
{
    switch (operacao) {
    case OperacaoCadastro::Inclusao:
        return QStringLiteral(" - Inclusão");
    case OperacaoCadastro::Alteracao:
        return QStringLiteral(" - Alteração");
    case OperacaoCadastro::Exclusao:
        return QStringLiteral(" - Exclusão");
    case OperacaoCadastro::Consulta:
        return QStringLiteral(" - Consulta");
    case OperacaoCadastro::RegistroDefault:
        return QStringLiteral(" - Registro Default");
    }
    // Reached only by a value outside the enumerators, which gets no suffix.
    return {};
}

QString mensagemErroBanco(const std::exception& erro)
{
    // The most specific type is tried first: a database error, then the program's own Erro, then
    // any standard exception, whose text is read as UTF-8.
    const auto* banco = dynamic_cast<const ErroBanco*>(&erro);
    if (!banco) {
        if (const auto* e = dynamic_cast<const Erro*>(&erro))
            return e->mensagem();
        return QString::fromUtf8(erro.what());
    }
    // Already said in Portuguese (another terminal's write, a text longer than its field).
    if (banco->conflito() || banco->mensagem().startsWith(QLatin1String("O campo ")))
        return banco->mensagem();
    // The wrapper's message and the database's own text are searched together, since the
    // constraint wording may be in either. Uniqueness is tested before the foreign key, so it wins
    // if both phrases appear.
    const QString t = banco->mensagem() + u' ' + banco->erroSql().databaseText();
    if (t.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("unique index"), Qt::CaseInsensitive))
        return QStringLiteral("Registro Duplicado!!!");
    if (t.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return QStringLiteral("Chave Estrangeira não existe!!!");
    return QStringLiteral("Error desconhecido \n") + banco->mensagem();
}

QString formatarCampo(FormatoCampo formato, const QString& valor, const QString& uf)
{
    using namespace rotinas;
    switch (formato) {
    case FormatoCampo::Nenhum:
        return valor;
    case FormatoCampo::Fone:
        return FormatarFone(valor);
    case FormatoCampo::CPFCNPJ:
        return FormatarCNPJCPF(valor);
    case FormatoCampo::IE:
        // The only format that uses `uf`; the others ignore it.
        return FormatarInscEstadual(valor, uf);
    case FormatoCampo::NCM:
        return FormatarNCM(valor);
    case FormatoCampo::CEP:
        return FormatarTCCC(valor);
    case FormatoCampo::CEST:
        return FormatarCEST(valor);
    case FormatoCampo::CNAE:
        return FormatarCNAE(valor);
    }
    return valor;
}

TextoMascarado mascarar(MascaraEdicao mascara, const QString& digitado)
{
    using namespace rotinas;
    // Starting again from the bare digits lets text that is already masked be passed back in after
    // each keystroke.
    const QString digitos = RemoveChar(digitado);
    TextoMascarado r;
    // The caret after the last digit (for the masks whose place is not fixed by length).
    const auto depoisDoUltimoDigito = [&r] {
        int p = static_cast<int>(r.texto.size());
        while (p > 0 && !r.texto.at(p - 1).isDigit())
            --p;
        r.cursor = p;
    };
    switch (mascara) {
    case MascaraEdicao::CNPJ: {
        r.texto = FormatarCNPJ(digitos);
        const int n = static_cast<int>(r.texto.trimmed().size());
        // In 00.000.000/0000-00 the lengths 3, 7, 11 and 16 end on a separator, and the caret goes
        // before it: "12." has length 3 and gives 2.
        r.cursor = (n == 3 || n == 7 || n == 11 || n == 16) ? n - 1 : n;
        break;
    }
    case MascaraEdicao::CPF: {
        r.texto = FormatarCPF(digitos);
        const int n = static_cast<int>(r.texto.trimmed().size());
        // Same rule for 000.000.000-00, whose separators end the lengths 4, 8 and 12.
        r.cursor = (n == 4 || n == 8 || n == 12) ? n - 1 : n;
        break;
    }
    case MascaraEdicao::CEP: {
        r.texto = FormatarCEP(digitos);
        const int n = static_cast<int>(r.texto.trimmed().size());
        // In 00000-000 only length 6 ends on the hyphen, so the caret goes to 5.
        r.cursor = n == 6 ? n - 1 : n;
        break;
    }
    case MascaraEdicao::Telefone: {
        r.texto = FormatarFone(digitos);
        const int n = static_cast<int>(r.texto.trimmed().size());
        // Up to 6 characters the caret stays one before the end, so 6 gives 5 and 7 gives 7; the
        // max keeps empty text at 0 instead of -1.
        r.cursor = n > 6 ? n : std::max(0, n - 1);
        break;
    }
    case MascaraEdicao::CPFCNPJ:
        // Eleven digits still form a CPF; the twelfth switches the whole text to the CNPJ layout.
        r.texto = digitos.size() > 11 ? FormatarCNPJ(digitos) : FormatarCPF(digitos);
        depoisDoUltimoDigito();
        break;
    case MascaraEdicao::CEST:
        r.texto = FormatarCEST(digitos);
        depoisDoUltimoDigito();
        break;
    case MascaraEdicao::IBPT:
        r.texto = FormatarNCM(digitos);
        depoisDoUltimoDigito();
        break;
    }
    // Whatever the branch computed, the caret ends within the text, from 0 to its length.
    r.cursor = std::clamp(r.cursor, 0, static_cast<int>(r.texto.size()));
    return r;
}

bool abreNoCanto(const QSize& tela, int alturaFormulario)
{
    return tela == QSize(800, 600) && alturaFormulario >= 540;
}

// An added condition returns its zero-based index, so the first gives 0. A blank one returns the
// current count and stores nothing.
qsizetype ParametrosSelecao::Add(const QString& condicao)
{
    if (condicao.trimmed().isEmpty())
        return m_linhas.size();
    m_linhas << condicao;
    return m_linhas.size() - 1;
}

QString GetCondicaoSQL(const ParametrosSelecao& parametros)
{
    QString r;
    // Every condition begins with AND, the first included, so the result must follow a WHERE that
    // already has a condition. The text is joined as given, without quoting.
    for (const QString& c : parametros.linhas())
        r += QStringLiteral("\r\n AND ") + c;
    return r;
}

// --- register logic ------------------------------------------------------------------------------

CadastroLogica::CadastroLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

CadastroLogica::~CadastroLogica() = default;

// Replaces any earlier dataset, so references obtained from dtsDefault() before this call are no
// longer valid.
void CadastroLogica::configurar(const QString& sql, const QString& tabela, const QString& campoChave)
{
    m_ds = std::make_unique<Dataset>(m_dados.Conexao, QStringLiteral("dtsDefault"));
    m_ds->setSql(sql);
    m_ds->setTabela(tabela, {campoChave.toUpper()});
    m_tabela = tabela;
    m_campoChave = campoChave;
}

Dataset& CadastroLogica::dtsDefault()
{
    if (!m_ds)
        throw Erro(QStringLiteral("DataSet não foi setado na tela de cadastro, favor corrigir."));
    return *m_ds;
}

// Values are stored in the order of campos(), and modificado matches them by position. It runs
// last in each opening, so defaults already filled in do not count as the user's changes.
void CadastroLogica::guardarOriginal()
{
    m_original.clear();
    for (const QString& c : m_ds->campos())
        m_original << m_ds->valor(c);
}

bool CadastroLogica::modificado() const
{
    if (!m_ds || !m_ds->editando())
        return false;
    const QStringList campos = m_ds->campos();
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const QVariant atual = m_ds->valor(campos[i]);
        const QVariant antes = m_original.value(i);
        // Null and empty text differ: a null field set to "" counts as modified. Otherwise values
        // are compared as text.
        if (atual.isNull() != antes.isNull() || (!atual.isNull() && atual.toString() != antes.toString()))
            return true;
    }
    return false;
}

void CadastroLogica::abrirPorChave(const QVariant& chave)
{
    Dataset& ds = dtsDefault();
    ds.fechar();
    ds.setParametro(m_campoChave, chave);
    ds.abrir();
    // The key as opened is kept apart from the field, because confirmar must find the stored row
    // even if the key field is edited.
    m_chaveAberta = chave;
    if (ds.vazio())
        throw Erro(QStringLiteral("Registro %1 não encontrado: pode ter sido excluído em outro terminal.")
                       .arg(chave.toString()));
}

void CadastroLogica::incluir()
{
    Dataset& ds = dtsDefault();
    m_operacao = OperacaoCadastro::Inclusao;
    m_retorno = {};
    ds.fechar();
    // No record has a null key: the record query opens empty, ready for the new row.
    ds.setParametro(m_campoChave, QVariant());
    ds.abrir();
    ds.inserir();
    // Set before aoNovo, so a derived register can read the company or replace it.
    if (!m_campoEmpresa.isEmpty())
        ds.definir(m_campoEmpresa, m_dados.idEmpresa);
    aoNovo(ds);
    guardarOriginal();
}

void CadastroLogica::alterar(const QVariant& chave)
{
    m_operacao = OperacaoCadastro::Alteracao;
    m_retorno = {};
    abrirPorChave(chave);
    m_ds->editar();
    guardarOriginal();
}

void CadastroLogica::registroDefault(const QVariant& chave)
{
    alterar(chave);
    // Assigned after alterar, which sets Alteracao itself. The difference shows in confirmar,
    // which hands back no key for a default record.
    m_operacao = OperacaoCadastro::RegistroDefault;
}

void CadastroLogica::excluir(const QVariant& chave)
{
    m_operacao = OperacaoCadastro::Exclusao;
    m_retorno = {};
    // The record is opened without editar, so modificado stays false and cancelar has no edits to
    // drop.
    abrirPorChave(chave);
    guardarOriginal();
}

void CadastroLogica::consultar(const QVariant& chave)
{
    m_operacao = OperacaoCadastro::Consulta;
    m_retorno = {};
    abrirPorChave(chave);
    guardarOriginal();
}

void CadastroLogica::definir(const QString& campo, const QVariant& valor)
{
    // The change is ignored without an error, so a form may call this whatever the operation.
    if (somenteLeitura())
        return;
    dtsDefault().definir(campo, valor);
}

RetornoCadastro CadastroLogica::confirmar()
{
    Dataset& ds = dtsDefault();
    // A key this save numbered is numbered again when the save runs again: another terminal may
    // have taken it meanwhile (a table numbered from its highest key).
    bool numerada = false;
    try {
        // Another terminal saving the same row, or taking the same new key, at the same moment:
        // the save runs again on fresh data instead of failing.
        int vez = 0;
        // `vez` and `numerada` live outside the lambda because they must survive from one run to
        // the next.
        transacaoEntreTerminais(m_dados.Conexao, [&] {
            // The dataset leaves edit once its own statements ran: when what failed came after
            // them (the commit), the save cannot simply run again.
            if (++vez > 1 && !ds.editando() && m_operacao != OperacaoCadastro::Exclusao && m_operacao != OperacaoCadastro::Consulta)
                throw Erro(QStringLiteral("A gravação não foi confirmada pelo banco de dados; confira o registro e grave de novo."));
            // A placeholder can stand only for a value, so the table and key names are joined into
            // the text.
            const QString onde = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(m_tabela, m_campoChave);
            switch (m_operacao) {
            case OperacaoCadastro::Inclusao:
            case OperacaoCadastro::Alteracao:
            case OperacaoCadastro::RegistroDefault:
                validar(ds);
                // A key supplied by the user or by aoNovo is kept. One numbered here is replaced
                // on a rerun: if 57 was taken by another terminal, the second run asks Numerador
                // again.
                if (m_operacao == OperacaoCadastro::Inclusao && (ds.nulo(m_campoChave) || numerada)) {
                    ds.definir(m_campoChave, m_dados.Numerador(m_tabela, m_campoChave));
                    numerada = true;
                }
                // An edit of a record another terminal deleted meanwhile would change nothing.
                if (m_operacao != OperacaoCadastro::Inclusao
                    && m_dados.Conexao.valor(onde, {m_chaveAberta}).toInt() == 0)
                    throw Erro(QStringLiteral("O registro não existe mais: foi excluído em outro terminal."));
                try {
                    ds.gravar();
                } catch (const ErroBanco& e) {
                    // A value another row holds that a new key does not mend is said at once.
                    if (e.duplicado() && !numerada)
                        throw Erro(mensagemErroBanco(e));
                    throw;
                }
                break;
            case OperacaoCadastro::Exclusao:
                // The row is looked up first so that deleting one already gone is reported instead
                // of passing as done.
                if (m_dados.Conexao.valor(onde, {ds.valor(m_campoChave)}).toInt() == 0)
                    throw Erro(QStringLiteral("O registro não existe mais: foi excluído em outro terminal."));
                ds.excluir();
                break;
            case OperacaoCadastro::Consulta:
                break;
            }
        });
    } catch (const std::exception& e) {
        // Refusals from validar pass through here too, so their message also follows this
        // introduction.
        throw Erro(QStringLiteral("Ocorreu o erro abaixo no processo, favor contactar suporte!\n\n") + mensagemErroBanco(e));
    }
    m_retorno.Alterado = true;
    if (m_operacao == OperacaoCadastro::Inclusao || m_operacao == OperacaoCadastro::Alteracao)
        m_retorno.Identificador = ds.valor(m_campoChave);
    else
        m_retorno.Identificador = QVariant();
    return m_retorno;
}

RetornoCadastro CadastroLogica::cancelar()
{
    // Also works before configurar and on records opened only for viewing, when there is nothing
    // to drop.
    if (m_ds && m_ds->editando())
        m_ds->cancelar();
    m_retorno.Alterado = false;
    return m_retorno;
}

bool CadastroLogica::sair()
{
    // The question comes before any change: answering No leaves the edits as they were.
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"), QStringLiteral("Confirmação")))
        return false;
    cancelar();
    return true;
}

} // namespace quorel
