/*
 * Drives the editing of a person record and its contact history, from lookups and checks to saving
 * or cancelling. The person lives in a dataset held by TDados, while the contacts dataset belongs
 * to this class and is filtered by the person's CODIGO. CNPJ and CEP answers, the photo and the
 * defaults are written into the open person row and reach the database only through gravar or
 * novoContato, both of which run verificar first. Methods that need the user's attention leave a
 * field name in m_foco.
 */
#include "people/cadpessoa.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "people/comum.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>

namespace quorel::pessoas {

namespace {

const QString kRazao = QStringLiteral("RAZAO");
const QString kCnpj = QStringLiteral("CNPJ");
const QString kTipo = QStringLiteral("TIPO");

// The column name is placed into the SQL text because it cannot be a bound parameter, so pass only
// fixed names. A missing company row or a NULL flag gives an empty string, which reads as "not S".
QString flagEmpresa(TDados& dados, const char* coluna)
{
    return dados.Conexao
        .valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE CODIGO = ?").arg(QLatin1String(coluna)), {dados.idEmpresa})
        .toString()
        .trimmed();
}

} // namespace

CadPessoaLogica::CadPessoaLogica(TDados& dados, Dialogos& dialogos, ServicosPessoa servicos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servicos(std::move(servicos))
    , m_contatos(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryContatos")))
{
    Dataset& c = *m_contatos;
    // Newest contact first; CODIGO settles the order of contacts sharing the same DATA_HORA.
    c.setSql(QStringLiteral("SELECT C.*, P.RAZAO AS PESSOA FROM PESSOA_CONTATO C "
                            "LEFT JOIN PESSOA P ON P.CODIGO = C.FK_PESSOA "
                            "WHERE C.FK_PESSOA = :FK_PESSOA ORDER BY C.DATA_HORA DESC, C.CODIGO"));
    c.setTabela(QStringLiteral("PESSOA_CONTATO"));
    // PESSOA comes from the join, which has not run for a row just inserted, so the name is copied
    // by hand along with the key.
    c.aoNovoRegistro = [this](Dataset& ds) {
        ds.definir(QStringLiteral("FK_PESSOA"), pessoa().valor(QStringLiteral("CODIGO")));
        ds.definir(QStringLiteral("PESSOA"), pessoa().valor(kRazao));
        ds.definir(QStringLiteral("DATA_HORA"), QDateTime::currentDateTime());
        ds.definir(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
        ds.definir(QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa);
    };
    // The number is drawn when a new row is saved, not when it is opened, so a cancelled contact
    // uses none and an edited one keeps its CODIGO.
    c.antesDeGravar = [this](Dataset& ds) {
        if (ds.estado() == Dataset::Estado::Inserindo)
            ds.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("PESSOA_CONTATO")));
    };
}

CadPessoaLogica::~CadPessoaLogica() = default;

// Looked up by name on each call and not owned here: a change made through it is a change to the
// dataset TDados holds.
Dataset& CadPessoaLogica::pessoa()
{
    return m_dados.qry(QStringLiteral("qryPessoas"));
}

void CadPessoaLogica::abrirContatos()
{
    Dataset& c = *m_contatos;
    c.fechar();
    Dataset& p = pessoa();
    // editando() also covers a first person still being inserted. With no person at hand, the
    // parameter becomes -1 in place of a code.
    const bool temLinha = p.ativo() && (p.editando() || !p.vazio());
    c.setParametro(QStringLiteral("FK_PESSOA"), temLinha ? p.valor(QStringLiteral("CODIGO")) : QVariant(-1));
    c.abrir();
}

void CadPessoaLogica::aoMostrar()
{
    abrirContatos();
}

QString CadPessoaLogica::mascaraDocumento() const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function. The const_cast is there only because pessoa() is not const; the row is just read.
    return pessoas::mascaraDocumento(const_cast<CadPessoaLogica*>(this)->pessoa().texto(kTipo));
}

bool CadPessoaLogica::funcionarioHabilitado() const
{
    return const_cast<CadPessoaLogica*>(this)->pessoa().texto(kTipo) != kJuridica;
}

QString CadPessoaLogica::rotuloData() const
{
    return funcionarioHabilitado() ? QStringLiteral("DT.Nascimento") : QStringLiteral("DT.Abertura");
}

void CadPessoaLogica::saiuDoNome()
{
    Dataset& p = pessoa();
    // Only a blank FANTASIA is filled, so a typed one survives. A 60-character RAZAO gives its
    // first 50 characters.
    if (p.editando() && p.texto(QStringLiteral("FANTASIA")).trimmed().isEmpty())
        p.definir(QStringLiteral("FANTASIA"), p.texto(kRazao).left(50));
}

// Returns false in every case so that a check can show its message and fail in one statement. An
// empty foco keeps the field set earlier.
bool CadPessoaLogica::informar(const QString& texto, const QString& foco)
{
    m_dialogos.mensagem(texto);
    if (!foco.isEmpty())
        m_foco = foco;
    return false;
}

// Runs from questions about duplicates to mandatory fields and stops at the first failure. It may
// also throw, and it changes the row at the end, so it needs the person open for editing.
bool CadPessoaLogica::verificar()
{
    Dataset& p = pessoa();
    // Default focus, kept when a confirmation is refused or a message names no field, as with UF
    // and ISENTO.
    m_foco = QStringLiteral("COMPLEMENTO");
    const QVariant codigo = p.valor(QStringLiteral("CODIGO"));
    const QString razao = p.texto(kRazao);
    const QString documento = p.texto(kCnpj);

    // Both checks look at every company's people: the register is shared.
    if (m_dados.Conexao.valor(QStringLiteral("SELECT CODIGO FROM PESSOA WHERE RAZAO = ? AND CODIGO <> ?"),
                              {razao, codigo})
            .isValid()
        && !m_dialogos.confirmar(QStringLiteral("Já existe pessoa cadastrada com este NOME!\r\nDeseja Continuar?")))
        return false;
    if (!documento.isEmpty() && documento != kCpfVazio && documento != kCnpjVazio
        && m_dados.Conexao.valor(QStringLiteral("SELECT CODIGO FROM PESSOA WHERE CNPJ = ? AND CODIGO <> ?"),
                                 {documento, codigo})
               .isValid()) {
        // The flag is read only once a duplicate is found. With "S" the exception leaves before
        // anything is posted; otherwise the user decides.
        if (flagEmpresa(m_dados, "BLOQUEAR_CPF") == QLatin1String("S"))
            throw Erro(QStringLiteral("Já existe pessoa cadastrada com este CPF/CNPJ!\r\n") + razao);
        if (!m_dialogos.confirmar(QStringLiteral("Já existe pessoa cadastrada com este CPF/CNPJ!\r\nDeseja Continuar?")))
            return false;
    }

    const QString tipo = p.texto(kTipo);
    if (tipo.isEmpty())
        return informar(QStringLiteral("Digite o Tipo de Pessoa!"), kTipo);
    if (documento.trimmed().isEmpty())
        return informar(QStringLiteral("Digite o CNPJ!"), kCnpj);
    validarDocumentos(tipo, documento, p.texto(QStringLiteral("IE")), p.texto(QStringLiteral("UF")),
                      QStringLiteral("0"));

    struct Obrigatorio {
        const char* campo;
        const char* mensagem;
        const char* foco; // nullptr: the focus stays where it is
    };
    static const Obrigatorio obrigatorios[] = {
        {"RAZAO", "Digite o NOME!", "RAZAO"},
        {"ENDERECO", "Digite o ENDEREÇO!", "ENDERECO"},
        {"NUMERO", "Digite o NÚMERO!", "NUMERO"},
        {"BAIRRO", "Digite o BAIRRO!", "BAIRRO"},
        {"MUNICIPIO", "Digite o MUNICIPIO!", "CODMUN"},
        {"CEP", "Digite o CEP!", "CEP"},
        {"UF", "Digite o UF!", nullptr},
        {"ISENTO", "Informe o Tipo de Contribuinte!", nullptr},
        {"REGIME_TRIBUTARIO", "Informe o Regime Tributário da Pessoa!", "REGIME_TRIBUTARIO"},
    };
    for (const Obrigatorio& o : obrigatorios)
        if (p.texto(QString::fromLatin1(o.campo)).trimmed().isEmpty())
            return informar(QString::fromUtf8(o.mensagem), o.foco ? QString::fromLatin1(o.foco) : QString());

    // Set after the mandatory checks, so for this type the values chosen on the screen are
    // replaced by these two.
    if (tipo == kFisica) {
        p.definir(QStringLiteral("REGIME_TRIBUTARIO"), QStringLiteral("NORMAL"));
        p.definir(QStringLiteral("ISENTO"), QStringLiteral("2"));
    }
    return true;
}

void CadPessoaLogica::postarPessoa(bool comContato)
{
    Dataset& p = pessoa();
    // Contact and person share one transaction, and commit is reached only if both writes succeed.
    // novoContato passes false to post the person alone.
    Transacao t(m_dados.Conexao);
    if (comContato && m_contatos->editando())
        m_contatos->gravar();
    p.gravar();
    t.commit();
}

bool CadPessoaLogica::gravar()
{
    // With no person being edited this succeeds without writing. A contact edited on its own is
    // saved by gravarContato.
    if (!pessoa().editando())
        return true;
    if (!verificar())
        return false;
    postarPessoa(true);
    return true;
}

bool CadPessoaLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?")))
        return false;
    fechar();
    return true;
}

// Discards pending changes without asking; the question belongs to sair.
void CadPessoaLogica::fechar()
{
    if (m_contatos->editando())
        m_contatos->cancelar();
    Dataset& p = pessoa();
    if (p.editando())
        p.cancelar();
}

// An empty result means "do not look up", and the user has been told why unless the person was
// simply not being edited. An invalid CNPJ throws instead.
QString CadPessoaLogica::documentoParaConsulta()
{
    Dataset& p = pessoa();
    if (!p.editando())
        return {};
    const QString documento = p.texto(kCnpj);
    if (p.texto(kTipo) != kJuridica) {
        m_dialogos.mensagem(mensagemPessoaFisica());
        return {};
    }
    if (const QString erro = erroCNPJ(documento); !erro.isEmpty())
        throw Erro(erro);
    const QString digitos = rotinas::SomenteNumero(documento);
    // With no document typed the lookup would only blank the address already typed.
    if (digitos.isEmpty())
        informar(QStringLiteral("Digite o CNPJ!"), kCnpj);
    return digitos;
}

void CadPessoaLogica::aplicarCNPJ(const QString& digitos, const TPessoaCNPJ& resposta)
{
    Dataset& p = pessoa();
    // Tested again because editing may have ended between the request and its answer.
    if (!p.editando())
        return;
    try {
        preencherCNPJ(m_dados, p, resposta, CamposEndereco {});
        // The optional IE lookup comes after the filling, so it uses the UF as the CNPJ answer
        // left it.
        if (m_servicos.consultaIE)
            m_servicos.consultaIE(m_dados, digitos, p.texto(QStringLiteral("UF")));
    } catch (const std::exception& e) {
        throw Erro(QString::fromUtf8(e.what()));
    }
}

void CadPessoaLogica::consultarCNPJ()
{
    const QString digitos = documentoParaConsulta();
    if (!digitos.isEmpty())
        aplicarCNPJ(digitos, m_servicos.buscarCNPJ(digitos));
}

void CadPessoaLogica::aplicarCEP(const QList<TEnderecoCEP>& enderecos)
{
    Dataset& p = pessoa();
    if (!p.editando())
        return;
    m_foco = QStringLiteral("ENDERECO");
    if (!preencherCEP(m_dados, p, enderecos, CamposEndereco {}))
        m_dialogos.mensagem(QStringLiteral("Nenhum Endereço encontrado"));
}

void CadPessoaLogica::consultarCEP()
{
    QList<TEnderecoCEP> enderecos;
    // The CEP service is called only while editing, and a false result leaves the address
    // untouched.
    if (pessoa().editando() && m_servicos.buscarCEP(pessoa().texto(QStringLiteral("CEP")), m_dialogos, enderecos))
        aplicarCEP(enderecos);
}

void CadPessoaLogica::definirFoto(const QString& arquivo)
{
    Dataset& p = pessoa();
    if (!p.editando())
        return;
    QImageReader leitor(arquivo, "jpeg");
    // Stops Qt from choosing the format by content, so a PNG renamed to .jpg is refused. The field
    // is set last, so a failed read keeps the previous photo.
    leitor.setDecideFormatFromContent(false);
    const QImage imagem = leitor.read();
    if (imagem.isNull())
        throw Erro(QStringLiteral("Não foi possível ler a imagem JPEG \"%1\": %2").arg(arquivo, leitor.errorString()));
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    // BMP is uncompressed: a colour picture of 1000 by 1000 pixels takes about 3 MB in FOTO,
    // whatever the size of the JPEG.
    imagem.save(&buffer, "BMP");
    p.definir(QStringLiteral("FOTO"), bitmap);
}

void CadPessoaLogica::limparFoto()
{
    Dataset& p = pessoa();
    // A null value that still carries the byte array type, rather than an empty picture.
    if (p.editando())
        p.definir(QStringLiteral("FOTO"), QVariant(QMetaType(QMetaType::QByteArray)));
}

bool CadPessoaLogica::novoContato()
{
    Dataset& p = pessoa();
    if (p.editando()) {
        // The person must exist before a contact can point at it; it is saved only when it
        // passes the same checks as the save button, and stays open for editing afterwards.
        if (!verificar())
            return false;
        postarPessoa(false);
        p.editar();
    } else if (!p.ativo() || p.vazio()) {
        return false;
    }
    // The list may still be filtered by another person, for example after a new one has just been
    // saved. It must match before inserting, and is reopened only when it does not.
    if (!m_contatos->ativo() || m_contatos->parametro(QStringLiteral("FK_PESSOA")) != p.valor(QStringLiteral("CODIGO")))
        abrirContatos();
    m_contatos->inserir();
    // Set last, since verificar has already changed the focus.
    m_foco = QStringLiteral("DATA_RETORNO");
    return true;
}

void CadPessoaLogica::editarContato()
{
    if (!m_contatos->ativo() || m_contatos->vazio() || m_contatos->editando())
        return;
    m_contatos->editar();
    m_foco = QStringLiteral("DATA_RETORNO");
}

void CadPessoaLogica::gravarContato()
{
    if (m_contatos->editando())
        m_contatos->gravar();
}

void CadPessoaLogica::cancelarContato()
{
    if (m_contatos->editando())
        m_contatos->cancelar();
}

void CadPessoaLogica::excluirContato()
{
    // A contact being edited must be saved or cancelled before it can be deleted. No confirmation
    // is asked here.
    if (m_contatos->editando() || !m_contatos->ativo() || m_contatos->vazio())
        return;
    m_contatos->excluir();
}

} // namespace quorel::pessoas
