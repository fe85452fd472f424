/*
 * Runs the shop's first start: a four-page wizard takes the company, its contact, the first user
 * and a final confirmation, then saves them together and asks for a restart. AssistenteLogica
 * holds the rows being filled, the current page and the checks; TFEmpresaReduzido copies its
 * fields into it before each move and repaints from it afterwards. The CNPJ lookup runs on a pool
 * thread, and its answer comes back through the event loop, matched by a generation number.
 * Nothing typed is saved before finalizar, which writes it all in one transaction. The last
 * function hooks the wizard and the start-up maintenance into the main program.
 */
#include "admin/assistente.h"

#include "app/data/empresa_padrao.h"
#include "admin/atualizacao.h"
#include "admin/atualizador.h"
#include "admin/manutencao.h"
#include "db/bancoini.h"

#include "app/data/dados_iniciais.h"
#include "app/forms/dialogos.h"
#include "app/shell/principal.h"
#include "app/data/rotinas.h"
#include "app/shell/usuarios.h"
#include "base/errors.h"
#include "base/senhas.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/xml/validador.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QThreadPool>
#include <QApplication>

namespace quorel {

namespace {
const QString kJuridica = QStringLiteral("JURÍDICA");
const QString kAvisoManual = QStringLiteral(
    "Não foi possível consultar os dados do CNPJ. Informe os dados da empresa e clique em avançar.");
const QString kAvisoAbandonada
    = QStringLiteral("Consulta do CNPJ abandonada. Informe os dados da empresa e clique em avançar.");

// Takes a snapshot of the current row, field name to value. A closed dataset, or one without a
// current row, gives an empty map. finalizar takes these copies and restaurar types them back in.
QHash<QString, QVariant> copiar(Dataset& ds)
{
    QHash<QString, QVariant> r;
    if (!ds.ativo() || ds.posicao() < 0 || ds.posicao() >= ds.registros())
        return r;
    for (const QString& c : ds.campos())
        r.insert(c, ds.valor(c));
    return r;
}
} // namespace

// --- start-up maintenance --------------------------------------------------------------------

TfrmExecute::TfrmExecute(TDados& dados, const QDateTime& dataPrograma)
{
    // The company's scale prefix is the operator's setting: it is kept even while no product
    // uses it yet (it is typed before the first scale product is registered).
    try {
        // Without a valid date from the caller, the modification time of the executable stands for
        // the program's date.
        const QDateTime programa = dataPrograma.isValid()
            ? dataPrograma
            : QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
        const QVariant atual = dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 DATA_ATUALIZACAO FROM CONFIG"));
        // A missing, invalid or older stored date leads to a new stamp; an equal or later one does
        // not. With 10:00 stored, a program dated 09:00 changes nothing, while one dated 11:00 is
        // stamped. A std::exception anywhere in this block is swallowed, so it does not stop the
        // start-up.
        if (atual.isNull() || !atual.toDateTime().isValid() || atual.toDateTime() < programa) {
            // The upgrade script of this build is empty: our schema changes travel as migrations.
            Transacao t(dados.Conexao);
            dados.Conexao.executar(QStringLiteral("UPDATE CONFIG SET DATA_ATUALIZACAO=?"), {QDateTime::currentDateTime()});
            t.commit();
        }
    } catch (const std::exception&) {
    }
}

// --- wizard logic ------------------------------------------------------------------------------

AssistenteLogica::AssistenteLogica(TDados& dados, Dialogos& dialogos, ConsultaCNPJWeb& servico)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servico(servico)
    , m_empresa(TControllerEmpresa::CriarQuery(dados))
    , m_ponte(std::make_shared<AssistenteLogica*>(this))
{
}

// A lookup still running holds its own share of m_ponte, so the pointer inside is cleared rather
// than just released: the late answer finds null and does nothing. This needs no lock as long as
// the object is destroyed on the thread of qApp, where the answer is delivered.
AssistenteLogica::~AssistenteLogica()
{
    *m_ponte = nullptr;
    // Whatever was not finished is dropped.
    try {
        // Both cancels stay inside the try, because an exception leaving a destructor ends the
        // program.
        if (m_empresa->editando())
            m_empresa->cancelar();
        // This dataset belongs to m_dados and outlives the wizard; a row left in edit would still
        // be there for its next user.
        Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
        if (u.editando())
            u.cancelar();
    } catch (...) {
    }
}

// Starts the wizard from its first page with a new company row and a new user row. It has to run
// before the other methods, since they write straight into those rows.
void AssistenteLogica::abrir()
{
    TControllerEmpresa::New(m_dados, *m_empresa);
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    // The users dataset is shared, so an edit left open elsewhere is cancelled before it is closed
    // and opened again.
    if (u.editando())
        u.cancelar();
    u.fechar();
    u.abrir();
    TControllerUsuario::New(m_dados, u);
    m_pagina = Pagina::CNPJ;
    m_painel = m_completa = m_manual = m_consultando = false;
    // An answer to a lookup begun before this point no longer matches and is dropped.
    ++m_geracao;
    m_aviso.clear();
}

// Runs at every change of the text, not just when the CNPJ is complete. Each change withdraws the
// earlier result, hiding the company panel and the way forward, until a lookup for the new text
// ends or is abandoned.
void AssistenteLogica::alterarCNPJ(const QString& texto)
{
    m_empresa->definir(QStringLiteral("CNPJ"), texto);
    ++m_geracao; // an answer still on its way belongs to another text
    m_painel = m_completa = m_manual = m_consultando = false;
    m_aviso.clear();
    const QString digitos = rotinas::SomenteNumero(texto);
    // Only the digits are counted, so a CNPJ typed with its punctuation passes too. With 13 digits
    // nothing is asked; the 14th starts the lookup if ValidarCNPJ has no complaint.
    if (digitos.size() != 14 || !fiscal::ValidarCNPJ(digitos).isEmpty())
        return;
    m_empresa->definir(QStringLiteral("TIPO"), kJuridica);
    // The service may take its whole time limit: it is asked on a worker thread, and the window
    // goes on taking (never queueing) the operator's input meanwhile.
    m_consultando = true;
    // The worker gets copies of all it needs and never touches this object. The service is copied
    // as well, because the one behind m_servico may be gone before a slow answer arrives:
    // registrarPrimeiraExecucao keeps it in a local variable.
    const quint64 geracao = m_geracao;
    const std::shared_ptr<AssistenteLogica*> ponte = m_ponte;
    ConsultaCNPJWeb servico = m_servico;
    QThreadPool::globalInstance()->start([servico, digitos, ponte, geracao]() mutable {
        TPessoaCNPJ resposta;
        try {
            resposta = servico.BuscaCNPJ(digitos);
        } catch (...) {
            // A failed request becomes an empty answer and follows the same path as a CNPJ that
            // was not found. An exception must not leave the function run by the pool.
            resposta.Clear();
        }
        // The answer is handed to the thread of qApp, so the datasets and the window are touched
        // there and not by the worker. qApp is the receiver because it is still there when the
        // wizard has been closed.
        QMetaObject::invokeMethod(
            qApp,
            [ponte, geracao, resposta] {
            if (AssistenteLogica* a = *ponte)
                a->concluirConsulta(geracao, resposta);
            },
            Qt::QueuedConnection);
    });
}

// Takes an answer on the interface thread, and only if it is the one awaited. Suppose a lookup
// starts at generation 5 and the operator then changes a digit: m_geracao becomes 6, and the
// answer carrying 5 is ignored.
void AssistenteLogica::concluirConsulta(quint64 geracao, const TPessoaCNPJ& resposta)
{
    if (geracao != m_geracao || !m_consultando)
        return;
    m_consultando = false;
    // A lookup counts as successful only if the row also ends up with a company name; a reply
    // without one leads to manual typing.
    const bool achou = TControllerEmpresa::PreencheCNPJ(m_dados, *m_empresa, resposta);
    // Without an answer the shop types its own data, so a first start without internet works.
    if (!achou || m_empresa->texto(QStringLiteral("RAZAO")).trimmed().isEmpty())
        semConsulta(kAvisoManual);
    else
        m_painel = m_completa = true;
    // Only this path needs the callback, since the answer arrives unasked. The other changes are
    // started by the window, which repaints itself after the call.
    if (aoMudar)
        aoMudar();
}

// Switches to manual typing, for a lookup that failed or was abandoned. The row goes through the
// same filling step with an empty answer, so both cases start from the same state. m_completa is
// set although nothing was found: it only opens the way forward, and validarCNPJ then checks the
// typed fields because m_manual is set.
void AssistenteLogica::semConsulta(const QString& aviso)
{
    TControllerEmpresa::PreencheCNPJ(m_dados, *m_empresa, TPessoaCNPJ());
    m_manual = true;
    m_aviso = aviso;
    m_painel = m_completa = true;
}

void AssistenteLogica::abandonarConsulta()
{
    if (!m_consultando)
        return;
    // The worker cannot be interrupted; moving the generation on makes its answer stale when it
    // arrives.
    ++m_geracao;
    m_consultando = false;
    semConsulta(kAvisoAbandonada);
}

AssistenteLogica::DadosEmpresa AssistenteLogica::empresa() const
{
    const Dataset& e = *m_empresa;
    // The values are matched to DadosEmpresa by position, with city and state before CEP, unlike
    // the order on the form. lerPagina builds the same structure by position, so a change in the
    // field order has to reach both places.
    return {e.texto(QStringLiteral("RAZAO")), e.texto(QStringLiteral("FANTASIA")), e.texto(QStringLiteral("ENDERECO")),
            e.texto(QStringLiteral("NUMERO")), e.texto(QStringLiteral("BAIRRO")), e.texto(QStringLiteral("CIDADE")),
            e.texto(QStringLiteral("UF")), e.texto(QStringLiteral("CEP")), e.texto(QStringLiteral("IE"))};
}

// Company data that came from the lookup is not overwritten: outside manual mode only the state
// registration is taken.
void AssistenteLogica::definirEmpresa(const DadosEmpresa& d)
{
    Dataset& e = *m_empresa;
    // Trimming comes before cutting, so outer spaces do not use up the length: "  Padaria Sol "
    // becomes "PADARIA SOL".
    const auto up = [](const QString& s, int n) { return s.trimmed().toUpper().left(n); };
    if (m_manual) {
        e.definir(QStringLiteral("RAZAO"), up(d.razao, 50));
        e.definir(QStringLiteral("FANTASIA"), up(d.fantasia, 50));
        e.definir(QStringLiteral("ENDERECO"), up(d.endereco, 50));
        e.definir(QStringLiteral("NUMERO"), up(d.numero, 10));
        e.definir(QStringLiteral("BAIRRO"), up(d.bairro, 35));
        e.definir(QStringLiteral("CIDADE"), up(d.cidade, 35));
        e.definir(QStringLiteral("UF"), up(d.uf, 2));
        // The CEP is stored as digits only: "12345-678" becomes "12345678".
        e.definir(QStringLiteral("CEP"), rotinas::SomenteNumero(d.cep).left(8));
    }
    e.definir(QStringLiteral("IE"), up(d.ie, 20));
}

// Ten digits are formatted as a landline and any other count goes to the mobile format, even one
// that is too short, which validarContato refuses later. The digits are extracted again on each
// call, so text that is already formatted can be passed in.
QString AssistenteLogica::formatarTelefone(const QString& texto)
{
    const QString digitos = rotinas::SomenteNumero(texto);
    return digitos.size() == 10 ? rotinas::FormataTelefone(digitos) : rotinas::FormataCelular(digitos);
}

void AssistenteLogica::definirContato(const QString& fone, const QString& email)
{
    m_empresa->definir(QStringLiteral("FONE"), fone.left(30));
    m_empresa->definir(QStringLiteral("EMAIL"), email.trimmed().toUpper().left(100));
}

// Records the tax regime and applies its defaults to the company row. A code without defaults,
// such as the 0 of the combo's prompt, sets m_regime to 0, and validarContato does not let that
// pass.
void AssistenteLogica::definirRegime(int crt)
{
    if (padroesDoRegime(crt).empty()) {
        m_regime = 0;
        return;
    }
    m_regime = crt;
    aplicarRegime(*m_empresa, crt);
}

QString AssistenteLogica::fone() const
{
    return m_empresa->texto(QStringLiteral("FONE"));
}

QString AssistenteLogica::email() const
{
    return m_empresa->texto(QStringLiteral("EMAIL"));
}

// Only the login goes into the row. The two passwords wait in members until finalizar, so the
// plain text never reaches the dataset.
void AssistenteLogica::definirUsuario(const QString& login, const QString& senha, const QString& confirma)
{
    m_dados.qry(QStringLiteral("qryUsuarios")).definir(QStringLiteral("LOGIN"), login.left(50));
    m_senha = senha;
    m_confirma = confirma;
}

QString AssistenteLogica::login() const
{
    return m_dados.qry(QStringLiteral("qryUsuarios")).texto(QStringLiteral("LOGIN"));
}

// Checks the first page and, in manual mode, also completes the row with the values the operator
// has no field for. The messages come one at a time, in the order of the checks. While no lookup
// has ended it refuses without a message, as the window hides the forward button then.
bool AssistenteLogica::validarCNPJ()
{
    if (!m_completa)
        return false;
    Dataset& e = *m_empresa;
    if (m_manual) {
        if (e.texto(QStringLiteral("RAZAO")).trimmed().isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Informe a Razão Social!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (e.texto(QStringLiteral("CIDADE")).trimmed().isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Informe a Cidade!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (UFtoCUF(e.texto(QStringLiteral("UF"))) <= 0) {
            m_dialogos.mensagem(QStringLiteral("Informe uma UF válida!"), Dialogos::Tipo::Aviso);
            return false;
        }
        // The trade name is optional: left blank, it takes the company name.
        if (e.texto(QStringLiteral("FANTASIA")).trimmed().isEmpty())
            e.definir(QStringLiteral("FANTASIA"), e.texto(QStringLiteral("RAZAO")));
        const QString cidade = e.texto(QStringLiteral("CIDADE"));
        const QString uf = e.texto(QStringLiteral("UF"));
        // The codes are derived only after city and state have passed their checks, because the
        // city is looked up by both. Going back and correcting either one derives them again on
        // the next pass.
        e.definir(QStringLiteral("ID_CIDADE"), TControllerEmpresa::CodigoCidade(m_dados, cidade, uf));
        e.definir(QStringLiteral("ID_UF"), UFtoCUF(uf));
        // The manual form does not ask for the CNAE; seven zeros fill it when the row has none.
        if (e.nulo(QStringLiteral("CNAE")) || e.texto(QStringLiteral("CNAE")).isEmpty())
            e.definir(QStringLiteral("CNAE"), QStringLiteral("0000000"));
    }
    // The state registration is optional here; a typed one must be valid for the company's state.
    const QString ie = e.texto(QStringLiteral("IE")).trimmed();
    // This check covers both modes. The state it is compared with was either checked above or came
    // with the lookup.
    if (!ie.isEmpty()) {
        const QString erro = fiscal::ValidarIE(ie, e.texto(QStringLiteral("UF")));
        if (!erro.isEmpty()) {
            m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
            return false;
        }
    }
    return true;
}

// Email, phone and regime are checked in this order, and the first failure ends the check.
// TFEmpresaReduzido::avancar repeats the same tests in the same order to place the focus, so the
// two must change together.
bool AssistenteLogica::validarContato()
{
    if (!fiscal::ValidarEmail(email()).isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Por favor, informe um Email válido."), Dialogos::Tipo::Aviso);
        return false;
    }
    // Punctuation does not count: a number with nine digits is refused however it is formatted.
    if (rotinas::SomenteNumero(fone()).size() < 10) {
        m_dialogos.mensagem(QStringLiteral("Por favor, informe um Telefone válido."), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_regime == 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o Regime Tributário da empresa (consulte seu contador)."), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

// Reports only the first problem found. Spaces around the login are ignored just for the blank
// test, and the two passwords must be exactly equal.
bool AssistenteLogica::validarUsuario()
{
    QString erro;
    if (login().trimmed().isEmpty())
        erro = QStringLiteral("Digite o usuário!");
    else if (m_senha.isEmpty() || m_confirma.isEmpty())
        erro = QStringLiteral("Digite a senha!");
    else if (m_senha != m_confirma)
        erro = QStringLiteral("Senhas são diferentes!") + QStringLiteral("\r\n") + QStringLiteral("Senhas devem ser iguais!");
    if (erro.isEmpty())
        return true;
    m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
    return false;
}

// Moves one page forward if the current page passes its checks, and returns true only when the
// page has changed. The last page always answers false, because it is left through finalizar.
bool AssistenteLogica::avancar()
{
    switch (m_pagina) {
    case Pagina::CNPJ:
        if (!validarCNPJ())
            return false;
        m_pagina = Pagina::Contato;
        return true;
    case Pagina::Contato:
        if (!validarContato())
            return false;
        m_pagina = Pagina::Usuario;
        return true;
    case Pagina::Usuario:
        if (!validarUsuario())
            return false;
        m_pagina = Pagina::Final;
        return true;
    case Pagina::Final:
        return false;
    }
    return false;
}

// Goes back without any check, so a half-filled page does not hold the operator. The subtraction
// relies on the Pagina values being consecutive and in page order.
void AssistenteLogica::voltar()
{
    if (m_pagina != Pagina::CNPJ)
        m_pagina = static_cast<Pagina>(static_cast<int>(m_pagina) - 1);
}

void AssistenteLogica::restaurar()
{
    // A rolled-back finish: the rows are made new again with what was typed, for another try.
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    // The failed attempt may have left either row in edit or already posted it, so an open edit is
    // cancelled first and both rows are started again.
    if (m_empresa->editando())
        m_empresa->cancelar();
    if (u.editando())
        u.cancelar();
    TControllerEmpresa::New(m_dados, *m_empresa);
    // CODIGO is skipped so that the new row keeps the one it receives now, and null values are
    // skipped so that they do not erase the defaults set by New. The user's row below follows the
    // same rule.
    for (auto it = m_copiaEmpresa.cbegin(); it != m_copiaEmpresa.cend(); ++it)
        if (it.key() != QLatin1String("CODIGO") && !it.value().isNull())
            m_empresa->definir(it.key(), it.value());
    u.fechar();
    u.abrir();
    TControllerUsuario::New(m_dados, u);
    for (auto it = m_copiaUsuario.cbegin(); it != m_copiaUsuario.cend(); ++it)
        if (it.key() != QLatin1String("CODIGO") && !it.value().isNull())
            u.definir(it.key(), it.value());
}

// The text shown on the last page. The register, customer and salesperson it names must agree with
// what CarregaDadosIniciais creates.
QString AssistenteLogica::proximosPassos()
{
    return QStringLiteral("Depois de entrar, para emitir a NFC-e:\n"
                          "1. importe a tabela do IBPT da sua UF (menu Fiscal > IBPT), baixada do site do IBPT;\n"
                          "2. informe o certificado digital, o ambiente e o CSC em Configurações;\n"
                          "3. cadastre os produtos com o NCM.\n"
                          "O caixa \"CAIXA 01\", o cliente \"CONSUMIDOR FINAL\" e o vendedor \"VENDEDOR\" já estão criados.");
}

// Saves the company, the user, the permissions and the initial data in a single transaction. On
// failure it shows the reason, rebuilds both rows from the copies and returns false, leaving the
// wizard on its last page for another try. Once it has succeeded, m_finalizado refuses a second
// call.
bool AssistenteLogica::finalizar()
{
    if (m_pagina != Pagina::Final || m_finalizado)
        return false;
    Dataset& u = m_dados.qry(QStringLiteral("qryUsuarios"));
    // The copies are taken before anything is changed, while the rows still hold exactly what was
    // typed. Taken later, they could include values set by the failed attempt.
    m_copiaEmpresa = copiar(*m_empresa);
    m_copiaUsuario = copiar(u);
    try {
        Transacao t(m_dados.Conexao);
        // The regime first: the restored default taxes are those of the regime chosen.
        aplicarRegime(*m_empresa, m_regime);
        TControllerEmpresa::ConfigImpostosDefault(m_dados, *m_empresa);
        // The row is posted only if it is still in edit, in case the tax defaults have already
        // saved it.
        if (m_empresa->editando())
            m_empresa->gravar();
        // The password is converted only here, after the copy of the row was made. A retry
        // converts the plain text in m_senha again, not an earlier result.
        u.definir(QStringLiteral("SENHA"), senhaUsuario::gerar(m_senha));
        u.definir(QStringLiteral("ECAIXA"), QStringLiteral("C"));
        // The shop's first user is its owner: the one who authorises discounts and cancellations.
        u.definir(QStringLiteral("SUPERVISOR"), QStringLiteral("S"));
        // ... and sees the shop's figures on the main window as soon as it enters.
        u.definir(QStringLiteral("DASHBOARD"), QStringLiteral("S"));
        u.gravar();
        // This and the initial data stay before the commit, so that a failure in either also
        // undoes the company and the user.
        m_dados.AjustaPermissoes();
        // The new shop's cash accounts, final consumer, salesperson, payment methods and chart.
        CarregaDadosIniciais(m_dados);
        t.commit();
    } catch (const std::exception& e) {
        // Erro and ErroBanco carry their own text for the operator; for other exceptions what() is
        // read as UTF-8.
        const QString msg = dynamic_cast<const Erro*>(&e) ? static_cast<const Erro&>(e).mensagem()
            : dynamic_cast<const ErroBanco*>(&e)          ? static_cast<const ErroBanco&>(e).mensagem()
                                                          : QString::fromUtf8(e.what());
        m_dialogos.mensagem(msg, Dialogos::Tipo::Erro);
        // The operator has already seen the real cause, so a second failure while rebuilding the
        // rows is not allowed to escape.
        try {
            restaurar();
        } catch (...) {
        }
        return false;
    }
    QCoreApplication::processEvents();
    m_finalizado = true;
    m_dados.vFechaPrograma = true;
    // The callback comes last because the registered one closes the database; nothing after it
    // here may use the connection.
    if (reiniciar)
        reiniciar();
    return true;
}

// --- wizard window -------------------------------------------------------------------------------

TFEmpresaReduzido::TFEmpresaReduzido(TDados& dados, Dialogos& dialogos, ConsultaCNPJWeb& servico, QWidget* parent)
    : QDialog(parent)
    , m_logica(dados, dialogos, servico)
{
    setObjectName(QStringLiteral("FEmpresaReduzido"));
    setWindowTitle(QStringLiteral("Bem vindo ao Quorel."));
    resize(620, 460);
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Assistente de Configuração"), this);
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);
    raiz->addWidget(titulo);
    m_subtitulo = new QLabel(this);
    m_subtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    m_subtitulo->setWordWrap(true);
    raiz->addWidget(m_subtitulo);

    // The pages are added in the order of Pagina, since mostrarPagina uses the enum value as the
    // index.
    m_paginas = new QStackedWidget(this);
    raiz->addWidget(m_paginas, 1);

    // CNPJ
    auto* p1 = new QWidget(m_paginas);
    auto* l1 = new QVBoxLayout(p1);
    auto* f1 = new QFormLayout;
    f1->addRow(QStringLiteral("Informe o CNPJ"), novoCampo(p1, QStringLiteral("edtCNPJ")));
    l1->addLayout(f1);
    // While the registry is asked: what is going on, and a way out.
    m_espera = new QWidget(p1);
    m_espera->setObjectName(QStringLiteral("pnConsulta"));
    auto* le = new QHBoxLayout(m_espera);
    le->setContentsMargins(0, 0, 0, 0);
    auto* consultando = new QLabel(QStringLiteral("Consultando o CNPJ, aguarde..."), m_espera);
    consultando->setObjectName(QStringLiteral("lblConsultando"));
    le->addWidget(consultando);
    auto* barra = new QProgressBar(m_espera);
    barra->setRange(0, 0); // busy, with no known end
    barra->setTextVisible(false);
    barra->setMaximumWidth(160);
    le->addWidget(barra);
    m_abandonar = new QPushButton(QStringLiteral("Esc | Abandonar consulta"), m_espera);
    m_abandonar->setObjectName(QStringLiteral("btnAbandonar"));
    m_abandonar->setAutoDefault(false);
    le->addWidget(m_abandonar);
    le->addStretch(1);
    // abandonarConsulta does not call aoMudar, so the window repaints here. The repaint comes
    // before the focus, because until then the company name is hidden and read-only.
    connect(m_abandonar, &QPushButton::clicked, this, [this] {
        m_logica.abandonarConsulta();
        mostrarEmpresa();
        m_campos.value(QStringLiteral("edtRazao"))->setFocus();
    });
    l1->addWidget(m_espera);
    m_painelEmpresa = new QWidget(p1);
    m_painelEmpresa->setObjectName(QStringLiteral("pnEmpresa"));
    auto* fe = new QFormLayout(m_painelEmpresa);
    m_aviso = new QLabel(m_painelEmpresa);
    m_aviso->setObjectName(QStringLiteral("lblAviso"));
    m_aviso->setWordWrap(true);
    fe->addRow(m_aviso);
    // These fields start read-only, and mostrarEmpresa opens them for manual typing. The state
    // registration at the end of the form stays editable in both modes.
    fe->addRow(QStringLiteral("Razão Social"), novoCampo(m_painelEmpresa, QStringLiteral("edtRazao"), true));
    fe->addRow(QStringLiteral("Nome Fantasia"), novoCampo(m_painelEmpresa, QStringLiteral("edtFantasia"), true));
    fe->addRow(QStringLiteral("Endereço"), novoCampo(m_painelEmpresa, QStringLiteral("edtEndereco"), true));
    fe->addRow(QStringLiteral("Número"), novoCampo(m_painelEmpresa, QStringLiteral("edtNumero"), true));
    fe->addRow(QStringLiteral("Bairro"), novoCampo(m_painelEmpresa, QStringLiteral("edtBairro"), true));
    fe->addRow(QStringLiteral("CEP"), novoCampo(m_painelEmpresa, QStringLiteral("edtCEP"), true));
    fe->addRow(QStringLiteral("Cidade"), novoCampo(m_painelEmpresa, QStringLiteral("edtCidade"), true));
    fe->addRow(QStringLiteral("UF"), novoCampo(m_painelEmpresa, QStringLiteral("edtUF"), true));
    fe->addRow(QStringLiteral("Inscrição Estadual"), novoCampo(m_painelEmpresa, QStringLiteral("edtIE")));
    m_campos.value(QStringLiteral("edtUF"))->setMaxLength(2);
    l1->addWidget(m_painelEmpresa);
    l1->addStretch(1);
    m_paginas->addWidget(p1);

    // Contact
    auto* p2 = new QWidget(m_paginas);
    auto* f2 = new QFormLayout(p2);
    f2->addRow(QStringLiteral("Telefone"), novoCampo(p2, QStringLiteral("edtFone")));
    f2->addRow(QStringLiteral("Email"), novoCampo(p2, QStringLiteral("edtEmail")));
    m_regime = new QComboBox(p2);
    m_regime->setObjectName(QStringLiteral("cbRegime"));
    // Each entry carries its regime code as data, and lerPagina reads that code, not the text. The
    // prompt carries 0, which definirRegime treats as no choice.
    m_regime->addItem(QStringLiteral("Selecione o regime (consulte seu contador)"), 0);
    for (const RegimeTributario& r : regimesTributarios())
        m_regime->addItem(QString::fromUtf8(r.legenda), r.crt);
    f2->addRow(QStringLiteral("Regime Tributário"), m_regime);
    // The filter lets the window format the phone as soon as the field loses the focus.
    m_campos.value(QStringLiteral("edtFone"))->installEventFilter(this);
    m_paginas->addWidget(p2);

    // User
    auto* p3 = new QWidget(m_paginas);
    auto* f3 = new QFormLayout(p3);
    f3->addRow(QStringLiteral("Usuário"), novoCampo(p3, QStringLiteral("edtLogin")));
    f3->addRow(QStringLiteral("Senha"), novoCampo(p3, QStringLiteral("edtSenha")));
    f3->addRow(QStringLiteral("Confirmar Senha"), novoCampo(p3, QStringLiteral("edtConfirma")));
    for (const char* n : {"edtSenha", "edtConfirma"}) {
        QLineEdit* e = m_campos.value(QString::fromLatin1(n));
        // Both fields share the same limit: with only one of them cut at 10, a longer password
        // could never match its confirmation.
        e->setMaxLength(10);
        e->setEchoMode(QLineEdit::Password);
    }
    m_exibir = new QPushButton(QStringLiteral("Exibir"), p3);
    m_exibir->setObjectName(QStringLiteral("btnExibir"));
    f3->addRow(QString(), m_exibir);
    connect(m_exibir, &QPushButton::clicked, this, &TFEmpresaReduzido::exibir);
    m_paginas->addWidget(p3);

    // Final
    auto* p4 = new QWidget(m_paginas);
    auto* f4 = new QFormLayout(p4);
    // The last page has read-only fields of its own, filled by mostrarPagina each time the page is
    // shown.
    f4->addRow(QStringLiteral("Razão Social"), novoCampo(p4, QStringLiteral("finRazao"), true));
    f4->addRow(QStringLiteral("Nome Fantasia"), novoCampo(p4, QStringLiteral("finFantasia"), true));
    f4->addRow(QStringLiteral("Cidade"), novoCampo(p4, QStringLiteral("finCidade"), true));
    f4->addRow(QStringLiteral("UF"), novoCampo(p4, QStringLiteral("finUF"), true));
    f4->addRow(QStringLiteral("Telefone"), novoCampo(p4, QStringLiteral("finFone"), true));
    f4->addRow(QStringLiteral("Email"), novoCampo(p4, QStringLiteral("finEmail"), true));
    f4->addRow(QStringLiteral("Regime Tributário"), novoCampo(p4, QStringLiteral("finRegime"), true));
    f4->addRow(QStringLiteral("Usuário"), novoCampo(p4, QStringLiteral("finUsuario"), true));
    auto* passos = new QLabel(AssistenteLogica::proximosPassos(), p4);
    passos->setObjectName(QStringLiteral("lblProximosPassos"));
    passos->setWordWrap(true);
    passos->setFrameShape(QFrame::StyledPanel);
    passos->setContentsMargins(8, 6, 8, 6);
    f4->addRow(passos);
    m_paginas->addWidget(p4);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    m_voltar = new QPushButton(QStringLiteral("< &Voltar"), this);
    m_avancar = new QPushButton(QStringLiteral("&Avançar>"), this);
    m_finalizar = new QPushButton(QStringLiteral("&Finalizar"), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_voltar->setObjectName(QStringLiteral("btnVoltar"));
    m_avancar->setObjectName(QStringLiteral("btnAvancar"));
    m_finalizar->setObjectName(QStringLiteral("btnFinalizar"));
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {m_voltar, m_avancar, m_finalizar, m_cancelar}) {
        // With autoDefault off, a focused button leaves Enter to the dialog, where enter() decides
        // what it does.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(m_voltar, &QPushButton::clicked, this, &TFEmpresaReduzido::voltar);
    connect(m_avancar, &QPushButton::clicked, this, &TFEmpresaReduzido::avancar);
    connect(m_finalizar, &QPushButton::clicked, this, &TFEmpresaReduzido::finalizar);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The logic runs first and the repaint follows, so the panel, the waiting bar and the forward
    // button match the new text after each keystroke.
    connect(m_campos.value(QStringLiteral("edtCNPJ")), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_logica.alterarCNPJ(t);
        mostrarEmpresa();
    });

    // The callback is set before the rows are opened, so it is in place before any lookup can
    // start. The logic is a member of the window, so the callback does not outlive it.
    m_logica.aoMudar = [this] { mostrarEmpresa(); };
    m_logica.abrir();
    m_aberto = true;
    mostrarEmpresa();
    mostrarPagina();
}

// The name serves both as the object name and as the key in m_campos, by which the other methods
// find the field. It must be unique in the whole wizard, since a repeated name would replace the
// earlier entry.
QLineEdit* TFEmpresaReduzido::novoCampo(QWidget* pai, const QString& nome, bool leitura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    m_campos.insert(nome, e);
    return e;
}

// An unknown name gives a null pointer.
QLineEdit* TFEmpresaReduzido::campo(const QString& nome) const
{
    return m_campos.value(nome);
}

void TFEmpresaReduzido::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_campos.value(QStringLiteral("edtCNPJ"))->setFocus();
}

// Formats the phone when the operator leaves it, and leaves an empty field empty. The event is
// then passed on, so the field still handles its own loss of focus.
bool TFEmpresaReduzido::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_campos.value(QStringLiteral("edtFone")) && e->type() == QEvent::FocusOut) {
        auto* fone = static_cast<QLineEdit*>(o);
        if (!fone->text().isEmpty())
            fone->setText(AssistenteLogica::formatarTelefone(fone->text()));
    }
    return QDialog::eventFilter(o, e);
}

void TFEmpresaReduzido::keyPressEvent(QKeyEvent* e)
{
    // Esc while the registry is asked stops waiting; otherwise it cancels the wizard.
    if (e->key() == Qt::Key_Escape && m_logica.consultando()) {
        m_abandonar->click();
        return;
    }
    // Enter is taken before QDialog sees it, because the dialog would use it to press a default
    // button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        enter();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFEmpresaReduzido::enter()
{
    // Enter goes on as the fields are filled: a focused button is pressed; from a field to the
    // next field of the page, and from the page's last field to "Avançar" (or "Finalizar").
    QWidget* foco = focusWidget();
    if (auto* b = qobject_cast<QPushButton*>(foco); b && b->isVisible() && b->isEnabled()) {
        b->click();
        return;
    }
    QList<QWidget*> campos;
    // findChildren returns the widgets in the order they were created, so the creation order in
    // the constructor sets the path of Enter. After a successful lookup the first page has two
    // editable fields, so Enter goes from the CNPJ to the state registration and then to the
    // forward button; in manual mode it passes through the typed company fields as well.
    for (QWidget* c : m_paginas->currentWidget()->findChildren<QWidget*>()) {
        auto* linha = qobject_cast<QLineEdit*>(c);
        const bool lista = qobject_cast<QComboBox*>(c) != nullptr;
        // A combo's own line (none here) is not a field of its own.
        if ((linha && !linha->isReadOnly() && !qobject_cast<QComboBox*>(c->parentWidget())) || lista)
            if (c->isVisible() && c->isEnabled())
                campos << c;
    }
    // If the focus is on something outside the list, the index is -1 and Enter acts as it does on
    // the last field.
    const qsizetype i = campos.indexOf(foco);
    if (i >= 0 && i + 1 < campos.size()) {
        campos[i + 1]->setFocus();
        if (auto* l = qobject_cast<QLineEdit*>(campos[i + 1]))
            l->selectAll();
        return;
    }
    const int antes = m_paginas->currentIndex();
    if (m_finalizar->isVisible())
        m_finalizar->click();
    else if (m_avancar->isVisible())
        m_avancar->click();
    // A successful finish closes the dialog, hence the visibility test. If the page did not
    // change, the focus stays where the refused step left it; on a new page it goes to the first
    // editable field, and a page without one leaves it alone.
    if (isVisible() && m_paginas->currentIndex() != antes) {
        for (QLineEdit* c : m_paginas->currentWidget()->findChildren<QLineEdit*>())
            if (c->isVisible() && c->isEnabled() && !c->isReadOnly()) {
                c->setFocus();
                c->selectAll();
                return;
            }
    }
}

// Repaints the company part of the first page from the logic. Text typed there but not yet passed
// on by lerPagina is replaced by the row's values. The state registration is not repainted, so
// what the operator typed in it stays.
void TFEmpresaReduzido::mostrarEmpresa()
{
    const AssistenteLogica::DadosEmpresa d = m_logica.empresa();
    const auto pos = [this](const char* nome, const QString& v) { m_campos.value(QString::fromLatin1(nome))->setText(v); };
    pos("edtRazao", d.razao);
    pos("edtFantasia", d.fantasia);
    pos("edtEndereco", d.endereco);
    pos("edtNumero", d.numero);
    pos("edtBairro", d.bairro);
    pos("edtCEP", d.cep);
    pos("edtCidade", d.cidade);
    pos("edtUF", d.uf);
    for (const char* n : {"edtRazao", "edtFantasia", "edtEndereco", "edtNumero", "edtBairro", "edtCEP", "edtCidade", "edtUF"})
        m_campos.value(QString::fromLatin1(n))->setReadOnly(!m_logica.digitacaoManual());
    m_aviso->setText(m_logica.aviso());
    m_aviso->setVisible(!m_logica.aviso().isEmpty());
    m_painelEmpresa->setVisible(m_logica.painelVisivel());
    m_espera->setVisible(m_logica.consultando());
    // On the other pages this button is governed by mostrarPagina, so a repaint of the company
    // data must not change it there.
    if (m_logica.pagina() == AssistenteLogica::Pagina::CNPJ)
        m_avancar->setVisible(m_logica.avancarVisivel());
}

// Brings the window in line with the logic's current page: stack, subtitle, buttons and the values
// shown. It has to follow every change of page, since the logic does not announce one.
void TFEmpresaReduzido::mostrarPagina()
{
    using P = AssistenteLogica::Pagina;
    const P p = m_logica.pagina();
    m_paginas->setCurrentIndex(static_cast<int>(p));
    // One entry for each page, in the order of Pagina. A new page needs its text here, or the
    // index would run past the end of the array.
    static const char* const subtitulos[] = {
        "Por favor, informe o CNPJ e clique em avançar.",
        "Por favor, confirme o e-mail e telefone de contato da sua empresa e clique em \"Avançar\".",
        "Crie um usuário e uma senha para acessar o sistema. Recomendamos criar uma senha de fácil memorização.",
        "Confira os dados e clique em Finalizar",
    };
    m_subtitulo->setText(QString::fromUtf8(subtitulos[static_cast<int>(p)]));
    m_voltar->setVisible(p != P::CNPJ);
    m_avancar->setVisible(p == P::CNPJ ? m_logica.avancarVisivel() : p != P::Final);
    m_finalizar->setVisible(p == P::Final);
    // The contact fields show what the row holds, after upper-casing and cutting. The regime combo
    // and the user fields are not refilled; they keep their own contents while the operator moves
    // between pages.
    if (p == P::Contato) {
        m_campos.value(QStringLiteral("edtFone"))->setText(m_logica.fone());
        m_campos.value(QStringLiteral("edtEmail"))->setText(m_logica.email());
    }
    if (p == P::Final) {
        const AssistenteLogica::DadosEmpresa d = m_logica.empresa();
        m_campos.value(QStringLiteral("finRazao"))->setText(d.razao);
        m_campos.value(QStringLiteral("finFantasia"))->setText(d.fantasia);
        m_campos.value(QStringLiteral("finCidade"))->setText(d.cidade);
        m_campos.value(QStringLiteral("finUF"))->setText(d.uf);
        m_campos.value(QStringLiteral("finFone"))->setText(m_logica.fone());
        m_campos.value(QStringLiteral("finEmail"))->setText(m_logica.email());
        // The logic knows only the regime's code, so the description comes from the combo.
        m_campos.value(QStringLiteral("finRegime"))->setText(m_regime->currentText());
        m_campos.value(QStringLiteral("finUsuario"))->setText(m_logica.login());
    }
}

// Copies the current page's fields into the logic. Both avancar and voltar call it first, so typed
// data is kept in either direction and the checks see the latest text.
void TFEmpresaReduzido::lerPagina()
{
    using P = AssistenteLogica::Pagina;
    const auto txt = [this](const char* nome) { return m_campos.value(QString::fromLatin1(nome))->text(); };
    switch (m_logica.pagina()) {
    case P::CNPJ:
        // With the panel hidden there is no result to accept, and its fields are not read.
        if (m_logica.painelVisivel())
            m_logica.definirEmpresa({txt("edtRazao"), txt("edtFantasia"), txt("edtEndereco"), txt("edtNumero"),
                                     txt("edtBairro"), txt("edtCidade"), txt("edtUF"), txt("edtCEP"), txt("edtIE")});
        break;
    case P::Contato: {
        QLineEdit* fone = m_campos.value(QStringLiteral("edtFone"));
        // The phone is formatted here too, because Enter or a button's shortcut can leave the page
        // without the field losing the focus first.
        if (!fone->text().isEmpty())
            fone->setText(AssistenteLogica::formatarTelefone(fone->text()));
        m_logica.definirContato(fone->text(), txt("edtEmail"));
        m_logica.definirRegime(m_regime->currentData().toInt());
        break;
    }
    case P::Usuario:
        m_logica.definirUsuario(txt("edtLogin"), txt("edtSenha"), txt("edtConfirma"));
        break;
    case P::Final:
        break;
    }
}

void TFEmpresaReduzido::avancar()
{
    lerPagina();
    const auto antes = m_logica.pagina();
    if (m_logica.avancar()) {
        mostrarPagina();
        return;
    }
    // The field the refusing check is about takes the focus.
    if (antes == AssistenteLogica::Pagina::Contato) {
        // Repeats the order of validarContato, so the focus lands on the field named in the
        // message: with both email and phone wrong, it goes to the email. The regime takes it only
        // when the other two are right.
        const bool emailRuim = !fiscal::ValidarEmail(m_logica.email()).isEmpty();
        const bool foneRuim = rotinas::SomenteNumero(m_logica.fone()).size() < 10;
        if (!emailRuim && !foneRuim && m_logica.regime() == 0)
            m_regime->setFocus();
        else
            m_campos.value(emailRuim ? QStringLiteral("edtEmail") : QStringLiteral("edtFone"))->setFocus();
    }
}

void TFEmpresaReduzido::voltar()
{
    lerPagina();
    m_logica.voltar();
    mostrarPagina();
}

// The dialog closes only if everything was saved. After a failure it stays open, with the rows
// rebuilt by the logic.
void TFEmpresaReduzido::finalizar()
{
    if (m_logica.finalizar())
        accept();
}

// The button's caption is also the state: "Exibir" means the passwords are hidden now. A change to
// the caption has to be made here and in the constructor alike.
void TFEmpresaReduzido::exibir()
{
    const bool mostrar = m_exibir->text() == QLatin1String("Exibir");
    for (const char* n : {"edtSenha", "edtConfirma"})
        m_campos.value(QString::fromLatin1(n))->setEchoMode(mostrar ? QLineEdit::Normal : QLineEdit::Password);
    m_exibir->setText(mostrar ? QStringLiteral("Ocultar") : QStringLiteral("Exibir"));
}

// A single instance for the whole program, created at the first call, so the request set by
// reiniciarPrograma can be read after the wizard is gone.
Reinicio& reinicioPadrao()
{
    static Reinicio r;
    return r;
}

// Starts nothing by itself: it closes the connection and leaves the request to restart in the
// shared Reinicio.
void reiniciarPrograma(TDados& dados)
{
    // Everything is committed: the database goes first, so the next run can open it.
    dados.Conexao.fechar();
    reinicioPadrao().pedido = true;
}

// Fills in the services that the main program calls at start-up. It must run before the first of
// them is used, as they are plain replaceable functions.
void registrarPrimeiraExecucao()
{
    PrincipalLogica::Servicos& s = PrincipalLogica::servicosPadrao();
    // All the work happens in the constructor, so the object is dropped at once.
    s.carregaTabelas = [](TDados& d) { TfrmExecute executar(d); };
    // The program's own release keys: a key is never taken from anywhere but the program itself.
    s.atualizaSistema = [](const std::function<void(const QString&)>& evento) { atualizarEmSegundoPlano(evento); };
    s.atualizaTabelas = [](TDados& d) {
        // The settings are read on each call, not at registration, so a change to the file takes
        // effect at the next one.
        return atualizarTabelasECampos(d, ConfigAtualizacao::ler(BancoIni::caminhoPadrao()));
    };
    s.assistente = [](TDados& d, Dialogos& g, QWidget* pai) {
        ConsultaCNPJWeb servico;
        TFEmpresaReduzido f(d, g, servico, pai);
        // The callback has to be set before exec, because finalizar uses it while the dialog is
        // still running. It refers to the caller's data, which must last until exec returns.
        f.logica().reiniciar = [&d] { reiniciarPrograma(d); };
        f.exec();
    };
}

} // namespace quorel
