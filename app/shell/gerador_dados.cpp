/*
 * Builds the test-data window and runs its three actions: products, people and schema update. The
 * product run goes through TControllerProduto on a query the window owns, while people and the
 * update go through functions that other modules place in servicosGerador(). The two generators
 * show a progress window and stop when GeracaoCancelada is thrown from a callback they hand over.
 * Results and failures end in a message from the Dialogos given to the constructor.
 */
#include "app/shell/gerador_dados.h"

#include "app/data/dados.h"
#include "app/data/produto_controller.h"
#include "app/forms/dialogos.h"
#include "app/web/consulta_gtin.h"
#include "db/dataset.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace quorel {

ServicosGerador& servicosGerador()
{
    // Built on the first call, so a module may register during static initialisation, whatever the
    // order in which the modules start.
    static ServicosGerador s;
    return s;
}

TFDataGenerate::TFDataGenerate(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setWindowTitle(QStringLiteral("Gerador de Dados"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);

    // Builds one row of controls and hands them back through the reference parameters, so the same
    // code fills the members for products and for people.
    auto grupo = [this, raiz](const QString& titulo, QSpinBox*& qtd, QCheckBox*& limpa, QPushButton*& gerar) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QHBoxLayout(g);
        l->addWidget(new QLabel(QStringLiteral("Quantidade"), g));
        qtd = new QSpinBox(g);
        qtd->setRange(1, 100000);
        qtd->setValue(10);
        l->addWidget(qtd);
        limpa = new QCheckBox(QStringLiteral("Limpa antes?"), g);
        limpa->setChecked(true);
        l->addWidget(limpa);
        l->addStretch(1);
        gerar = new QPushButton(QStringLiteral("Gerar"), g);
        // Push buttons in a QDialog are auto-default; without this, Enter in a field could start a
        // run.
        gerar->setAutoDefault(false);
        l->addWidget(gerar);
        raiz->addWidget(g);
    };
    grupo(QStringLiteral("Produtos"), m_qtdProdutos, m_limpaProdutos, m_gerarProdutos);
    grupo(QStringLiteral("Pessoas"), m_qtdPessoas, m_limpaPessoas, m_gerarPessoas);

    auto* g = new QGroupBox(QStringLiteral("Pessoas"), this);
    auto* l = new QHBoxLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Versão"), g));
    m_versao = new QLineEdit(g);
    m_versao->setInputMask(QStringLiteral("9.9.9.9;_"));
    m_versao->setText(QStringLiteral("3.0.0.9"));
    l->addWidget(m_versao);
    l->addStretch(1);
    m_atualizar = new QPushButton(QStringLiteral("Atualizar"), g);
    m_atualizar->setAutoDefault(false);
    l->addWidget(m_atualizar);
    raiz->addWidget(g);

    // One query serves every product run of this window. It uses the connection of `dados`, which
    // therefore has to outlive the window.
    m_produto = std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryProduto"));
    m_produto->setSql(TControllerProduto::sqlProduto());
    m_produto->setTabela(QStringLiteral("PRODUTO"));

    connect(m_gerarProdutos, &QPushButton::clicked, this, &TFDataGenerate::gerarProdutos);
    connect(m_gerarPessoas, &QPushButton::clicked, this, &TFDataGenerate::gerarPessoas);
    connect(m_atualizar, &QPushButton::clicked, this, &TFDataGenerate::atualizar);
    resize(560, sizeHint().height());
}

// Defined here, where Dataset is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TFDataGenerate::~TFDataGenerate() = default;

void TFDataGenerate::gerarProdutos()
{
    QProgressDialog progresso(QStringLiteral("Gerando produtos..."), QStringLiteral("Cancelar"), 0,
                              m_qtdProdutos->value(), this);
    // Window modality blocks this dialog while events are processed, so a second run cannot be
    // started from its buttons during the first.
    progresso.setWindowModality(Qt::WindowModal);
    // Shows the progress window without Qt's usual delay.
    progresso.setMinimumDuration(0);
    int feitos = 0;
    TControllerProduto::OpcoesTeste opcoes;
    // A copy, so replacing the registered lookup during the run does not affect it.
    const auto busca = servicosGerador().buscaGtin;
    // Called once for each GTIN, and the only point where a cancel is noticed: a click during a
    // lookup takes effect before the next one.
    opcoes.busca = [&](const QString& gtin) {
        // GeracaoCancelada does not derive from std::exception, so the handler in Teste_Cadastra
        // that skips a failed line lets it through to the catch below.
        if (progresso.wasCanceled())
            throw GeracaoCancelada {};
        progresso.setLabelText(QStringLiteral("Consultando dados do produto [") + gtin + QStringLiteral("]..."));
        // Counts lookups started, not products created: the first shows 0, the second 1. The
        // number reported at the end is the return value of Teste_Cadastra.
        progresso.setValue(feitos++);
        // The run occupies the GUI thread; this lets the new text be painted and a click on
        // Cancelar arrive.
        QApplication::processEvents();
        return busca ? busca(gtin) : ConsultaGTINWeb().BuscaGtim(gtin, true);
    };
    int criados = 0;
    try {
        criados = TControllerProduto::Teste_Cadastra(m_dados, *m_produto, m_qtdProdutos->value(),
                                                     m_limpaProdutos->isChecked(), opcoes);
    } catch (const GeracaoCancelada&) {
        TControllerProduto::Cancel(m_dados, *m_produto);
        m_dialogos.mensagem(QStringLiteral("Geração de produtos cancelada."));
        return;
    } catch (const std::exception& e) {
        m_dialogos.mensagemDetalhada(QStringLiteral("Não foi possível gerar os produtos."), QString::fromUtf8(e.what()));
        return;
    }
    // Closes the progress window before the result message opens.
    progresso.reset();
    m_dialogos.mensagem(QStringLiteral("%1 produto(s) cadastrado(s).").arg(criados));
}

void TFDataGenerate::gerarPessoas()
{
    const auto& s = servicosGerador();
    // An unset member means that no module has registered a people generator.
    if (!s.pessoas) {
        m_dialogos.mensagem(QStringLiteral("O cadastro de pessoas não está disponível nesta versão."), Dialogos::Tipo::Aviso);
        return;
    }
    // A range of 0 to 0 makes a busy indicator, as no count of people comes back until the
    // generator returns.
    QProgressDialog progresso(QStringLiteral("Gerando pessoas..."), QStringLiteral("Cancelar"), 0, 0, this);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(0);
    // The wait between people keeps the window painted and lets the user give up.
    const auto aguardar = [&progresso](int ms) {
        QElapsedTimer t;
        t.start();
        // With `ms` at 0 or below the loop is skipped, and a cancel is not looked at in that call.
        while (t.elapsed() < ms) {
            // The exception crosses the registered generator on its way to the catch below, so
            // that generator must not swallow it.
            if (progresso.wasCanceled())
                throw GeracaoCancelada {};
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            // processEvents returns at once when nothing is pending; the pause keeps the loop from
            // using a whole core. The wait can overrun `ms` by about one round.
            QThread::msleep(20);
        }
    };
    int criados = 0;
    try {
        criados = s.pessoas(m_dados, m_qtdPessoas->value(), m_limpaPessoas->isChecked(), aguardar);
    } catch (const GeracaoCancelada&) {
        m_dialogos.mensagem(QStringLiteral("Geração de pessoas cancelada."));
        return;
    } catch (const std::exception& e) {
        m_dialogos.mensagemDetalhada(QStringLiteral("Não foi possível gerar as pessoas."), QString::fromUtf8(e.what()));
        return;
    }
    progresso.reset();
    m_dialogos.mensagem(QStringLiteral("%1 pessoa(s) cadastrada(s).").arg(criados));
}

void TFDataGenerate::atualizar()
{
    const auto& s = servicosGerador();
    if (!s.atualizar) {
        m_dialogos.mensagem(QStringLiteral("A atualização não está disponível nesta versão."), Dialogos::Tipo::Aviso);
        return;
    }
    const QString versao = m_versao->text();
    // False while a position of the mask is still empty, so an incomplete version never reaches
    // the update.
    if (!m_versao->hasAcceptableInput()) {
        m_dialogos.mensagem(QStringLiteral("Informe a versão com quatro números (ex.: 3.0.0.9)."), Dialogos::Tipo::Aviso);
        return;
    }
    QString banco;
    try {
        // The update returns the version the database has afterwards, which may differ from the
        // one typed; the message shows the returned one.
        banco = s.atualizar(m_dados, versao);
    } catch (const std::exception& e) {
        m_dialogos.mensagemDetalhada(QStringLiteral("Não foi possível atualizar."), QString::fromUtf8(e.what()));
        return;
    }
    // The database's own version tells whether every command of the versions up to the one typed
    // ran (a failed one is logged and taken up again on the next start).
    m_dialogos.mensagem(QStringLiteral("Atualização concluída. Versão do banco de dados: %1.").arg(banco));
}

} // namespace quorel
