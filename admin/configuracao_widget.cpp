/*
 * Builds the settings dialog and passes what the user does in it to ConfigLogica, which holds the
 * settings themselves. The constructor wires callbacks both ways, makes one stacked page per list
 * row, then opens the logic and loads the fields. A save runs through pending field edits, open
 * label layouts and the logic, in that order, and the first refusal keeps the window open. Fields
 * that act as buttons come back through acionar(), which runs the service status check and the
 * connection test here and hands the rest to the logic.
 */
#include "admin/configuracao_widget.h"

#include "admin/campos_widget.h"
#include "admin/etiquetas_widget.h"
#include "app/data/dados.h"
#include "issuing/componentes_nfe.h"
#include "fiscal/nfe/webservices/execucao_nfe.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"
#include "people/telas_comum.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorel::admin {

TfrmConfig::TfrmConfig(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
    resize(1000, 700);

    m_campos = new PaginasCampos(m_logica, dialogos, this);
    // Both callbacks are set before m_logica.abrir() runs below: one lets a field's button reach
    // this window, the other lets the logic move the cursor to a column.
    m_campos->acionar = [this](const Campo& c) { return acionar(c); };
    m_logica.focar = [this](const QString& coluna) { m_campos->focar(coluna); };

    auto* raiz = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lstPaginas"));
    m_lista->setFixedWidth(150);
    m_paginas = new QStackedWidget(this);
    corpo->addWidget(m_lista);
    corpo->addWidget(m_paginas, 1);
    // List rows and stacked pages are added in the same pass, so row i belongs to page i. The
    // connections below pass the bare index across and depend on that.
    for (const Pagina& p : ConfigLogica::paginas()) {
        m_lista->addItem(p.legenda());
        if (p.legenda() == QLatin1String("Etiquetas"))
            m_paginas->addWidget(new PaginaEtiquetas(dados, dialogos, m_paginas));
        else
            m_paginas->addWidget(m_campos->criarPaginaRolavel(p, m_paginas));
    }
    // The two connections keep list and stack in step whichever one moves. They do not loop,
    // because setting an index that is already current emits no signal.
    connect(m_lista, &QListWidget::currentRowChanged, m_paginas, &QStackedWidget::setCurrentIndex);
    connect(m_paginas, &QStackedWidget::currentChanged, m_lista, [this](int i) { m_lista->setCurrentRow(i); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    m_gravar = new QPushButton(QStringLiteral("F10 | Gravar"), this);
    m_gravar->setObjectName(QStringLiteral("btnGravar"));
    m_sair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    m_sair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {m_gravar, m_sair}) {
        // Push buttons in a dialog are auto-default, so without this Enter inside a field could
        // press one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(130);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(m_gravar, &QPushButton::clicked, this, &TfrmConfig::gravar);
    connect(m_sair, &QPushButton::clicked, this, &TfrmConfig::reject);

    // The logic is opened first, since recarregar() fills the fields from it.
    m_logica.abrir();
    m_campos->recarregar();
    m_lista->setCurrentRow(0);
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_dados.vForm = objectName();
    m_dados.GetComponentes(this);
}

void TfrmConfig::mostrarPagina(const QString& titulo)
{
    // An unknown title leaves the current page as it is. Selecting the list item is enough, as the
    // stack follows the list.
    const auto itens = m_lista->findItems(titulo, Qt::MatchExactly);
    if (!itens.isEmpty())
        m_lista->setCurrentItem(itens.first());
}

void TfrmConfig::gravar()
{
    if (!m_campos->gravarPendentes())
        return;
    // A label layout open on its tab is saved with the settings, not dropped when the window closes.
    for (PaginaEtiquetas* etiquetas : m_paginas->findChildren<PaginaEtiquetas*>(QString(), Qt::FindDirectChildrenOnly))
        if (!etiquetas->gravarSeEditando())
            return;
    if (m_logica.gravar()) {
        // Set before closing, so that a reject() arriving afterwards closes without asking again.
        m_saindo = true;
        accept();
    } else {
        // After a refused save the fields are loaded again from the logic, and the window stays
        // open.
        m_campos->recarregar();
    }
}

// Besides Esc and the "Sair" button, closing the window by its frame also ends here, so the
// question in m_logica.sair() covers each of these ways out.
void TfrmConfig::reject()
{
    if (m_saindo) {
        QDialog::reject();
        return;
    }
    if (m_logica.sair()) {
        m_saindo = true;
        QDialog::reject();
    }
}

void TfrmConfig::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        gravar();
        return;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        const int n = m_lista->count();
        if (e->key() == Qt::Key_PageDown) {
            m_lista->setCurrentRow((m_lista->currentRow() + 1) % n);
            return;
        }
        if (e->key() == Qt::Key_PageUp) {
            // Adding n before subtracting keeps the value from going negative: with 5 pages, row 0
            // gives (0 + 5 - 1) % 5 = 4, the last page. Going forward, row 4 gives 5 % 5 = 0.
            m_lista->setCurrentRow((m_lista->currentRow() + n - 1) % n);
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TfrmConfig::acionar(const Campo& c)
{
    const QString col = c.nome();
    if (col == QLatin1String("@StatusNFe") || col == QLatin1String("@StatusNFCe")) {
        verificarStatus(col == QLatin1String("@StatusNFCe"));
        return false;
    }
    if (col == QLatin1String("@TestarConexao")) {
        testarConexao();
        return false;
    }
    return m_logica.acaoCampo(c);
}

// Runs the query in the background while a local event loop keeps the window painting. The
// execution object, the progress dialog and the loop are all locals, so this method must not
// return while the query is running.
void TfrmConfig::verificarStatus(bool nfce)
{
    m_logica.configurarStatus(nfce);
    TExecucaoNFe execucao(m_logica.componentes().VORaNFe);
    // The range 0 to 0 shows a busy bar without a percentage; with the 300 ms minimum below, a
    // quick answer shows no dialog.
    QProgressDialog espera(QStringLiteral("Consultando o status do serviço da SEFAZ..."), QStringLiteral("Cancelar"), 0, 0,
                           this);
    espera.setWindowTitle(QStringLiteral("Aguarde"));
    espera.setWindowModality(Qt::WindowModal);
    espera.setMinimumDuration(300);
    QEventLoop laco;
    connect(&execucao, &TExecucaoNFe::Terminou, &laco, &QEventLoop::quit);
    // Cancelling does not leave the loop by itself: it asks the execution to give up, and the loop
    // ends when Terminou arrives.
    connect(&espera, &QProgressDialog::canceled, &execucao, [&execucao] { execucao.Abandonar(); });
    // When the start is refused the loop is not entered, as it would wait for a Terminou that
    // belongs to no query.
    if (!execucao.Iniciar([](TVORaNFe& c) { c.StatusServico(); }))
        return;
    laco.exec();
    espera.reset();
    try {
        // A failure of the background query surfaces here. Giving up is the user's own choice and
        // ends silently; other failures travel on to the caller, so mostrarStatus() is reached
        // just after a query without error.
        execucao.VerificarErro();
    } catch (const EFalhaServicoNFe& f) {
        if (f.Tipo() == TTipoFalhaNFe::Abandonado)
            return;
        throw;
    }
    m_logica.mostrarStatus();
}

void TfrmConfig::testarConexao()
{
    const ParametrosConexaoApp p = m_logica.parametrosConexao();
    // Shared between this method and the background work, so the string still exists if the wait
    // is cancelled and the work writes its error later. The parameters are captured by copy for
    // the same reason.
    auto erro = std::make_shared<QString>();
    const bool terminou = pessoas::esperarEmSegundoPlano(this, QStringLiteral("Testando a conexão com o aplicativo..."),
                                                         [p, erro] {
        try {
            conectarApp(p);
        } catch (const Erro& e) {
            *erro = e.mensagem();
        }
    });
    // An empty text means that connecting raised no Erro. A cancelled wait shows nothing.
    if (terminou)
        m_logica.mostrarConexao(*erro);
}

} // namespace quorel::admin
