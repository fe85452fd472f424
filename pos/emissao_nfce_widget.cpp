/*
 * Provides the windows of the fiscal issue: the list of products short of fiscal stock, and the
 * wait during the exchange with SEFAZ. The list shows the items its logic holds and closes as
 * accepted when the correction succeeds. executarComEspera starts an operation through
 * TExecucaoNFe and turns a local event loop until Terminou arrives, so to its caller the exchange
 * looks like a plain blocking call while the screen keeps painting.
 */
#include "pos/emissao_nfce_widget.h"

#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/execucao_nfe.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::pos {

// The grid is filled once, here, from logica.itens(), so the logic must have loaded its items
// before the dialog is built. The logic is used again by the correction and has to outlive the
// dialog.
TfrmEstoque_FI_Insuficiente::TfrmEstoque_FI_Insuficiente(EstoqueFiscalLogica& logica, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("frmEstoque_FI_Insuficiente"));
    setWindowTitle(QStringLiteral("Lista de Produtos com Estoque Fiscal Insuficiente"));
    resize(900, 420);
    auto* l = new QVBoxLayout(this);
    m_grade = new QTableWidget(this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    // The order must match valores below. Column 3, the description, is also addressed by its
    // number: it stretches and is the only one not aligned right.
    const QStringList titulos { QStringLiteral("Cód. Item"), QStringLiteral("Item"),   QStringLiteral("Cód. Produto"),
                                QStringLiteral("Descrição"), QStringLiteral("Qtd."),   QStringLiteral("Estoque Fiscal"),
                                QStringLiteral("Preço"),     QStringLiteral("Total") };
    m_grade->setColumnCount(int(titulos.size()));
    m_grade->setHorizontalHeaderLabels(titulos);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->verticalHeader()->hide();
    m_grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    const auto& itens = m_logica.itens();
    m_grade->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const auto& i = itens[r];
        const QStringList valores { QString::number(i.codigo), QString::number(i.item), QString::number(i.produto), i.descricao,
                                    i.qtd.toStringBR(3),       i.qtdFiscal.toStringBR(3), i.preco.toStringBR(2), i.total.toStringBR(2) };
        for (int c = 0; c < valores.size(); ++c) {
            auto* it = new QTableWidgetItem(valores[c]);
            if (c != 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(r, c, it);
        }
    }
    l->addWidget(m_grade);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    m_corrigir = new QPushButton(QStringLiteral("F5  Corrigir Produtos"), this);
    m_corrigir->setObjectName(QStringLiteral("btnCorrigir"));
    m_corrigir->setMinimumHeight(40);
    // Keeps Enter in the grid from pressing a button, as QDialog would do with an auto-default
    // one.
    m_corrigir->setAutoDefault(false);
    barra->addWidget(m_corrigir);
    auto* sair = new QPushButton(QStringLiteral("Esc | Fechar"), this);
    sair->setMinimumHeight(40);
    sair->setAutoDefault(false);
    barra->addWidget(sair);
    l->addLayout(barra);
    connect(m_corrigir, &QPushButton::clicked, this, [this] { btnCorrigirClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    m_grade->setFocus();
}

// The button is disabled while the correction runs, so a second click cannot start it again. A
// false result leaves the list open for another try.
void TfrmEstoque_FI_Insuficiente::btnCorrigirClick()
{
    m_corrigir->setEnabled(false);
    const bool ok = m_logica.btnCorrigirClick();
    m_corrigir->setEnabled(true);
    if (ok)
        accept();
}

// F5 is handled here; the other keys go to QDialog, where Esc rejects the dialog.
void TfrmEstoque_FI_Insuficiente::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnCorrigirClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {

// Turns the component's status number into text for the operator; a number without a case of its
// own gets the general text.
QString textoStatus(int status)
{
    switch (TStatusVORaNFe(status)) {
    case TStatusVORaNFe::stNFeRecepcao: return QStringLiteral("Enviando dados da NFC-e...");
    case TStatusVORaNFe::stNFeRetRecepcao: return QStringLiteral("Recebendo dados da NFC-e...");
    case TStatusVORaNFe::stNFeConsulta: return QStringLiteral("Consultando NFC-e...");
    case TStatusVORaNFe::stNFeStatusServico: return QStringLiteral("Verificando o status do serviço...");
    default: return QStringLiteral("Comunicando com a SEFAZ...");
    }
}

// The waiting window. It never closes itself: Esc, the button and the window's close box all
// arrive at reject(), which only asks the exchange to end, and executarComEspera hides the window
// afterwards.
class JanelaEspera : public QDialog {
public:
    JanelaEspera(QWidget* pai, TExecucaoNFe& execucao)
        : QDialog(pai)
        , m_execucao(execucao)
    {
        setWindowTitle(QStringLiteral("Aguarde"));
        setModal(true);
        auto* l = new QVBoxLayout(this);
        m_texto = new QLabel(QStringLiteral("Comunicando com a SEFAZ..."), this);
        QFont f = m_texto->font();
        f.setPointSize(13);
        f.setBold(true);
        m_texto->setFont(f);
        m_texto->setMinimumWidth(380);
        l->addWidget(m_texto);
        auto* abandonar = new QPushButton(QStringLiteral("Esc | Abandonar"), this);
        abandonar->setAutoDefault(false);
        l->addWidget(abandonar);
        connect(abandonar, &QPushButton::clicked, this, [this] { reject(); });
    }
    void status(int s) { m_texto->setText(textoStatus(s)); }
    void reject() override
    {
        // The operator gives up waiting: the exchange ends (with the abandonment) and the
        // window closes when it has.
        m_texto->setText(QStringLiteral("Abandonando a comunicação..."));
        m_execucao.Abandonar();
    }

private:
    TExecucaoNFe& m_execucao;
    QLabel* m_texto = nullptr;
};

} // namespace

// Runs the operation and returns when it has ended. The signals are connected before Iniciar, so
// an early end is not missed.
void executarComEspera(QWidget* pai, TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao)
{
    TExecucaoNFe execucao(nfe);
    JanelaEspera espera(pai, execucao);
    QEventLoop laco;
    QObject::connect(&execucao, &TExecucaoNFe::StatusMudou, &espera, [&espera](int s) { espera.status(s); });
    QObject::connect(&execucao, &TExecucaoNFe::Terminou, &laco, &QEventLoop::quit);
    // Quick answers never flash a window; until the window shows, the keyboard waits, so no
    // other action of the screen starts in the middle of this one.
    bool terminou = false;
    // The exit code alone is not enough: the timer and the end can fall in the same turn of the
    // loop. Without this flag the second exec would then wait for a quit that has already
    // happened.
    QObject::connect(&execucao, &TExecucaoNFe::Terminou, &laco, [&terminou] { terminou = true; });
    QTimer mostrar;
    mostrar.setSingleShot(true);
    QObject::connect(&mostrar, &QTimer::timeout, &laco, [&laco] { laco.exit(1); });
    execucao.Iniciar(operacao);
    if (execucao.EmAndamento()) {
        // An answer after 200 ms ends the loop with 0 and no window appears. One that takes 2 s
        // lets the timer leave the loop with 1 at 300 ms; the window then shows and a second loop
        // waits for the rest.
        mostrar.start(300);
        if (laco.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !terminou) {
            espera.show();
            // This loop accepts user input again, which the window needs for Esc and its button;
            // being modal, it keeps input from the screen behind.
            laco.exec();
        }
    }
    mostrar.stop();
    espera.hide();
    // The execution must be over before the local objects and the caller's operation go out of
    // scope.
    execucao.Esperar();
    // Checked last, with the window already hidden, so a failure reaches the caller with no
    // waiting window over its message.
    execucao.VerificarErro();
}

} // namespace quorel::pos
