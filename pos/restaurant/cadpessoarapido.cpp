// The quick customer registration of the sale screen.
#include "pos/restaurant/cadpessoarapido.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/comum.h"

#include <QSqlQuery>

namespace quorel::pos {

// Keeps one PESSOA row in a dataset and carries it from opening to saving. abrir comes first: it
// loads the row for editing or starts an insert, which gets its defaults through the
// aoNovoRegistro callback set here. The field helpers then change the row only while it is being
// edited. gravar checks and stores it, or refuses and leaves in m_foco the field to correct;
// cancelar and sair drop the edits.
CadPessoaRapidoLogica::CadPessoaRapidoLogica(TDados& dados, Dialogos& dialogos, pessoas::ServicosPessoa servicos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servicos(std::move(servicos))
    , m_pessoa(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryPessoaRapido")))
{
    m_pessoa->setSql(QStringLiteral("SELECT * FROM PESSOA WHERE CODIGO = :CODIGO ORDER BY CODIGO"));
    m_pessoa->setTabela(QStringLiteral("PESSOA"));
    m_pessoa->aoNovoRegistro = [this](Dataset& ds) { novosPadroes(ds); };
}

CadPessoaRapidoLogica::~CadPessoaRapidoLogica() = default;

Dataset& CadPessoaRapidoLogica::pessoa()
{
    return *m_pessoa;
}

const QStringList& CadPessoaRapidoLogica::ufs()
{
    // Built once, on the first call, so the returned reference stays valid for the whole run.
    static const QStringList lista {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                    "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return lista;
}

// Fills a new row from the current company. Without a company row the company code falls back to
// idEmpresa and state and city stay unset, so gravar asks for them if nobody fills them in.
void CadPessoaRapidoLogica::novosPadroes(Dataset& ds)
{
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, UF, ID_CIDADE, CIDADE FROM EMPRESA WHERE CODIGO = ?"),
                                           {m_dados.idEmpresa});
    const bool temEmpresa = e.next();
    ds.definir(QStringLiteral("TIPO"), pessoas::kFisica);
    ds.definir(QStringLiteral("CNPJ"), pessoas::kCpfVazio);
    ds.definir(QStringLiteral("IE"), QString());
    ds.definir(QStringLiteral("EMPRESA"), temEmpresa ? e.value(0) : QVariant(m_dados.idEmpresa));
    // Only a provisional code to show while typing: gravar draws another one for a new row, so
    // each saved insert uses up two numbers.
    ds.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("PESSOA")));
    for (const char* c : {"ATIVO", "CLI"})
        ds.definir(QString::fromLatin1(c), QStringLiteral("S"));
    for (const char* c : {"FORN", "FAB", "FUN", "ADM", "CCF", "SPC", "TRAN", "FATURA", "CHEQUE"})
        ds.definir(QString::fromLatin1(c), QStringLiteral("N"));
    ds.definir(QStringLiteral("LIMITE"), Currency());
    ds.definir(QStringLiteral("SALARIO"), Currency());
    ds.definir(QStringLiteral("ISENTO"), QStringLiteral("2"));
    if (temEmpresa) {
        ds.definir(QStringLiteral("UF"), e.value(1).toString().trimmed());
        ds.definir(QStringLiteral("CODMUN"), e.value(2));
        ds.definir(QStringLiteral("MUNICIPIO"), e.value(3).toString().left(35));
    }
    ds.definir(QStringLiteral("DT_CADASTRO"), QDate::currentDate());
}

void CadPessoaRapidoLogica::abrir(int codigo)
{
    Dataset& p = pessoa();
    // Edits still pending from an earlier person are dropped without a question before the query
    // is closed and run for the new code.
    if (p.editando())
        p.cancelar();
    p.fechar();
    p.setParametro(QStringLiteral("CODIGO"), codigo);
    p.abrir();
    // The result decides the mode. A new person does not take over the code asked for; its code
    // comes from the numerator in novosPadroes.
    if (!p.vazio())
        p.editar();
    else
        p.inserir();
}

bool CadPessoaRapidoLogica::novo() const
{
    // Read from the dataset's state, not from a flag of its own, so it must be asked before the
    // row is saved, as gravar does.
    return m_pessoa->estado() == Dataset::Estado::Inserindo;
}

void CadPessoaRapidoLogica::consultarCEP()
{
    QList<TEnderecoCEP> enderecos;
    // The editing test stands first so that the service is not called for a row that cannot take
    // the answer.
    if (pessoa().editando() && m_servicos.buscarCEP(pessoa().texto(QStringLiteral("CEP")), m_dialogos, enderecos))
        aplicarCEP(enderecos);
}

bool CadPessoaRapidoLogica::aplicarCEP(const QList<TEnderecoCEP>& enderecos)
{
    Dataset& p = pessoa();
    if (!p.editando())
        return false;
    // The people register's own fill: upper case, then the local city table's code for the
    // city's name and state (0 when the city is not there, its name kept).
    if (!pessoas::preencherCEP(m_dados, p, enderecos, pessoas::CamposEndereco {})) {
        m_dialogos.mensagem(QStringLiteral("Nenhum Endereço encontrado"));
        return false;
    }
    return true;
}

void CadPessoaRapidoLogica::escolherCidade(int codigo)
{
    Dataset& p = pessoa();
    if (!p.editando())
        return;
    // The city is looked up before anything is written: an unknown code leaves both the old code
    // and the old name in place.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO, UF FROM CIDADE WHERE CODIGO = ?"), {codigo});
    if (!q.next())
        return;
    p.definir(QStringLiteral("CODMUN"), codigo);
    p.definir(QStringLiteral("MUNICIPIO"), q.value(0).toString().trimmed().left(35));
}

void CadPessoaRapidoLogica::sairApelido()
{
    Dataset& p = pessoa();
    // A nickname of spaces counts as blank, and one already typed is kept, so gravar can safely
    // call this again. Only the first 50 characters of the name are copied.
    if (p.editando() && p.texto(QStringLiteral("FANTASIA")).trimmed().isEmpty())
        p.definir(QStringLiteral("FANTASIA"), p.texto(QStringLiteral("RAZAO")).left(50));
}

void CadPessoaRapidoLogica::definirCelular(const QString& texto)
{
    Dataset& p = pessoa();
    if (!p.editando())
        return;
    // "(11) 90000-0000" is kept as "11900000000". A text without digits empties the field.
    QString digitos;
    for (const QChar c : texto)
        if (c.isDigit())
            digitos += c;
    p.definir(QStringLiteral("CELULAR1"), digitos.left(14));
}

bool CadPessoaRapidoLogica::gravar()
{
    // Cleared first, so that a field named by an earlier refusal is not focused again.
    m_foco.clear();
    Dataset& p = pessoa();
    if (!p.editando())
        return true;
    // Compared in upper case because RAZAO is stored that way below: "Maria Silva" typed here has
    // to match "MARIA SILVA". A blank name skips the query and is caught by the required fields.
    const QString nome = p.texto(QStringLiteral("RAZAO")).trimmed().toUpper();
    if (!nome.isEmpty()) {
        // The row's own code is left out, or correcting an existing person would report that
        // person as a duplicate. A match only raises a question; answering Yes continues the save.
        const QVariant outro = m_dados.Conexao.valor(
            QStringLiteral("SELECT CODIGO FROM PESSOA WHERE RAZAO = ? AND CODIGO <> ?"), {nome, p.valor(QStringLiteral("CODIGO"))});
        if (outro.isValid() && !outro.isNull()
            && !m_dialogos.confirmar(QStringLiteral("Já existe pessoa cadastrada com este NOME!\r\nDeseja Continuar?"),
                                     QStringLiteral("Confirmação"))) {
            m_foco = QStringLiteral("RAZAO");
            return false;
        }
    }
    struct Obrigatorio {
        const char* campo;
        const char* mensagem;
        const char* foco;
    };
    // The order here is the order of the messages, since the check stops at the first blank field.
    // A missing MUNICIPIO sends the focus to CODMUN, because choosing a city there fills in the
    // name.
    static const Obrigatorio obrigatorios[] = {
        {"RAZAO", "Digite o NOME!", "RAZAO"},
        {"ENDERECO", "Digite o ENDEREÇO!", "ENDERECO"},
        {"NUMERO", "Digite o NÚMERO!", "NUMERO"},
        {"BAIRRO", "Digite o BAIRRO!", "BAIRRO"},
        {"MUNICIPIO", "Digite o MUNICIPIO!", "CODMUN"},
        {"CEP", "Digite o CEP!", "CEP"},
        {"UF", "Digite o UF!", "UF"},
    };
    for (const Obrigatorio& o : obrigatorios) {
        if (p.texto(QString::fromLatin1(o.campo)).trimmed().isEmpty()) {
            // The messages hold accented letters and need UTF-8 decoding; the field names are
            // plain ASCII.
            m_dialogos.mensagem(QString::fromUtf8(o.mensagem), Dialogos::Tipo::Aviso);
            m_foco = QString::fromLatin1(o.foco);
            return false;
        }
    }
    // Texts the window did not turn to upper case (a pasted name) are stored as the register keeps them.
    for (const char* c : {"RAZAO", "ENDERECO"})
        p.definir(QString::fromLatin1(c), p.texto(QString::fromLatin1(c)).toUpper());
    // The delivery page lists callers by nickname: a nickname never typed is the name.
    sairApelido();
    // Two terminals registering at once: the code shown while typing is taken again at the save
    // (the numerator's generator never hands out the same code twice).
    if (novo())
        p.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("PESSOA")));
    p.gravar();
    return true;
}

void CadPessoaRapidoLogica::cancelar()
{
    if (pessoa().editando())
        pessoa().cancelar();
}

bool CadPessoaRapidoLogica::sair()
{
    // Answering No returns false and leaves the edits untouched.
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"), QStringLiteral("Confirmação")))
        return false;
    cancelar();
    return true;
}

} // namespace quorel::pos
