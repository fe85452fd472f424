/*
 * Builds the windows around the MDF-e editor, which are the browser of manifests, the import
 * dialog and the closing dialog, and wires them to the logic classes that do the work. A key or
 * button reaches a handler, which moves the dataset to the row current in the grid, calls the
 * logic inside executarComAviso and then reads the list again. Exchanges go through
 * MotorComEspera, a wrapper that puts a wait window around another engine. The browser's engine,
 * the editor opener and a hook for the closing window's engine are kept in file-level variables,
 * so they must be set before the action that is to use them.
 */
#include "desks/transport/telas_mdfe2.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "desks/transport/dmmdfe.h"
#include "desks/transport/espera_cte.h"
#include "desks/transport/telas_mdfe.h"
#include "desks/transport/telas_transporte.h"
#include "people/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorel::mdfe {

namespace {

// Owned here. g_dadosMotor names the data the default engine was built for and stays null while an
// engine given to definirMotorMDFe is in place.
std::unique_ptr<MotorMDFe> g_motor;
TDados* g_dadosMotor = nullptr;
std::function<void(TVORaMDFe&)> g_ajusteEncerramento;
AbrirEditorMDFe g_editor;

using transporte::botaoLegenda;
using transporte::executarComAviso;

// The selected row in bold black on silver, as every list of the desk.
void destacarSelecao(QTableView* grade)
{
    grade->setStyleSheet(QStringLiteral("QTableView::item:selected { background: #C0C0C0; color: black; font-weight: bold; }"));
}

// Money as the desk shows it: "32.000,00".
class DelegadoDinheiro : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& valor, const QLocale& local) const override
    {
        // A null or empty value keeps the base text, so a missing amount does not turn into a
        // formatted zero.
        if (valor.isNull() || valor.toString().isEmpty())
            return QStyledItemDelegate::displayText(valor, local);
        return dinheiroDe(valor).toStringBR(2);
    }
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base call fills the option from the model, alignment included, so the right
        // alignment has to be set after it.
        QStyledItemDelegate::initStyleOption(o, i);
        o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

// The share of the grid's width each column takes: number, date, key, protocol, cargo value.
constexpr double kLarguras[] = {0.10, 0.10, 0.45, 0.17, 0.15};

} // namespace

// Builds the default engine on first use and again when other data are passed. An engine put in by
// definirMotorMDFe has a null g_dadosMotor, so the second test fails and it serves whatever data
// come. Rebuilding destroys the former engine, so a returned reference must not be kept across a
// call with other data.
MotorMDFe& motorMDFe(TDados& dados)
{
    // One set by a test is kept; the default one is the data module of these data.
    if (!g_motor || (g_dadosMotor && g_dadosMotor != &dados)) {
        g_motor = std::make_unique<MotorDmMDFe>(TDmMDFe::global(dados));
        g_dadosMotor = &dados;
    }
    return *g_motor;
}

// Takes ownership and destroys the engine held before, which invalidates references got from
// motorMDFe. Passing null brings the default engine back at the next motorMDFe call.
void definirMotorMDFe(std::unique_ptr<MotorMDFe> motor)
{
    g_motor = std::move(motor);
    g_dadosMotor = nullptr;
}

void definirAjusteEncerramento(std::function<void(TVORaMDFe&)> ajuste)
{
    g_ajusteEncerramento = std::move(ajuste);
}

// An empty function makes the browser fall back to its own modal TfrmCadMDFe.
void definirEditorMDFe(AbrirEditorMDFe abrir)
{
    g_editor = std::move(abrir);
}

// Runs the exchange through the wrapped engine inside the wait window, with the component's status
// handler replaced for that time. The former handler is not called meanwhile, and it is put back
// on return.
void MotorComEspera::executar(const std::function<void()>& troca)
{
    TVORaMDFe& c = m_motor.componente();
    // The engine's steps reach the wait window through these hooks while the exchange runs.
    std::function<void(const QString&)> mostrar;
    std::function<void()> esconder;
    const auto antes = c.OnStatusChange;
    // mostrar is captured by reference because it is still empty here and is handed to
    // executarComEspera afterwards. Until it holds a function, and for a status without text,
    // nothing is shown.
    c.OnStatusChange = [&c, &mostrar](RAVOrIVi&) {
        if (const QString t = textoStatusMDFe(c.Status()); !t.isEmpty() && mostrar)
            mostrar(t);
    };
    // Puts the handler back even when the exchange throws. This matters because the temporary
    // handler refers to locals of this call. Being declared after them, this object is destroyed
    // first, so the handler is gone before what it refers to.
    struct Restaurar {
        TVORaMDFe& c;
        std::function<void(RAVOrIVi&)> antes;
        ~Restaurar() { c.OnStatusChange = antes; }
    } restaurar {c, antes};
    cte::executarComEspera(
        m_pai, QStringLiteral("JanelaEsperaMDFe"), [&c] { c.Abandonar(); }, mostrar, esconder,
        [&] { m_motor.executar(troca); });
}

// ---- Import --------------------------------------------------------------------------------

TfrmImportarMDFe::TfrmImportarMDFe(TDados& dados, Dialogos& dialogos, int manifesto, QWidget* pai)
    : JanelaImportacao(dados, dialogos, pai)
    , m_logica(dados, dialogos)
{
    m_logica.setManifesto(manifesto);
    setWindowTitle(QStringLiteral("MDFe - Importar"));
    auto* g = new QGridLayout(this);
    m_tipo = new QComboBox(this);
    m_tipo->addItems({QStringLiteral("CTE"), QStringLiteral("NFE")});
    // NFE is preselected before the signals are connected, so the mode is set up by the explicit
    // alternar call at the end of the constructor.
    m_tipo->setCurrentIndex(1);
    criarCampos(true);
    auto* bImportar = botaoLegenda(QStringLiteral("F2 Importar"), this);
    auto* sair = botaoLegenda(QStringLiteral("Esc Sair"), this);
    g->addWidget(new QLabel(QStringLiteral("Tipo"), this), 0, 0);
    g->addWidget(m_tipo, 0, 1);
    g->addWidget(m_lerXml, 0, 2);
    posicionar(g, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(bImportar);
    b->addWidget(sair);
    g->addLayout(b, 3, 0, 1, 3);
    g->setColumnStretch(1, 1);
    // Key presses in these fields go through eventFilter, which gives Enter its meaning here. A
    // field added to the window needs to be in this list to behave the same.
    for (QWidget* w : std::initializer_list<QWidget*> {m_tipo, m_lerXml, m_empresa, m_numero, m_caminho})
        w->installEventFilter(this);
    connect(m_lerXml, &QCheckBox::toggled, this, [this] { alternar(); });
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] { alternar(); });
    connect(m_procurar, &QPushButton::clicked, this, [this] {
        executarComAviso(m_dialogos, [this] {
            const std::optional<QString> a = m_dialogos.abrirArquivo(QStringLiteral("Arquivo XML"), QStringLiteral("XML (*.xml);;Todos (*)"));
            // A cancelled file choice gives no value and leaves the path already typed.
            if (a)
                m_caminho->setText(*a);
        });
    });
    connect(bImportar, &QPushButton::clicked, this, [this] { importar(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    alternar();
    resize(560, 180);
}

// Runs at construction and whenever the type or the XML box changes. The file search button is
// usable just while the XML box is checked.
void TfrmImportarMDFe::alternar()
{
    mostrarModo();
    m_procurar->setEnabled(m_lerXml->isChecked());
}

void TfrmImportarMDFe::importar()
{
    // The window closes after an import; a message or a refusal leaves it open.
    bool feito = false;
    // With the XML box checked the source is the file path, otherwise the company and number
    // looked up in the database. A company entry without data is passed as 0. feito stays false if
    // the logic throws before returning.
    executarComAviso(m_dialogos, [&] {
        feito = m_lerXml->isChecked() ? m_logica.importarArquivo(m_tipo->currentText(), m_caminho->text())
                                      : m_logica.importarDoBanco(m_tipo->currentText(), m_empresa->currentData().toInt(), m_numero->text());
    });
    if (feito)
        accept();
}

void TfrmImportarMDFe::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F2) {
        importar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmImportarMDFe::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter advances; on the number or the path it imports.
            if (o == m_numero || o == m_caminho)
                importar();
            else
                focusNextChild();
            // Consuming the key keeps QDialog from also pressing its default button on Enter.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- Closing -------------------------------------------------------------------------------

TfrmEncerrar::TfrmEncerrar(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
    , m_motor(dados, false)
{
    // The global hook is looked up when the engine has been configured, not when the window is
    // built, so one set after construction still takes effect.
    m_motor.aposConfigurar = [](TVORaMDFe& c) {
        if (g_ajusteEncerramento)
            g_ajusteEncerramento(c);
    };
    setWindowTitle(QStringLiteral("MDF-e  não encerrados"));
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    m_pesquisar = botaoLegenda(QStringLiteral("F2 | Pesquisar"), this);
    m_encerrar = botaoLegenda(QStringLiteral("F3 | Encerrar"), this);
    auto* sair = botaoLegenda(QStringLiteral("Esc | Sair"), this);
    barra->addWidget(m_pesquisar);
    barra->addWidget(m_encerrar);
    barra->addWidget(sair);
    raiz->addLayout(barra);
    auto* linhaEmpresa = new QHBoxLayout;
    linhaEmpresa->addWidget(new QLabel(QStringLiteral("Empresa:"), this));
    auto* empresa = new QLineEdit(this);
    empresa->setReadOnly(true);
    empresa->setFocusPolicy(Qt::NoFocus);
    // The list is opened before the model is built on it. The company name is read first, so a
    // failure there also skips the opening.
    executarComAviso(m_dialogos, [&] {
        empresa->setText(m_logica.fantasia());
        m_logica.abrir();
    });
    linhaEmpresa->addWidget(empresa, 1);
    raiz->addLayout(linhaEmpresa);
    // The model asks for the dataset through this function each time instead of holding a
    // reference of its own.
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.lista(); },
                                          {{QStringLiteral("CHAVE"), QStringLiteral("Chave")},
                                           {QStringLiteral("PROTOCOLO"), QStringLiteral("Protocolo")}},
                                          this);
    m_grade = transporte::gradeDeDocumentos(m_modelo, this);
    destacarSelecao(m_grade);
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->setColumnWidth(1, 200);
    raiz->addWidget(m_grade, 1);
    // Keeps the dataset on the row current in the grid. The connection has to follow the model's
    // assignment, since a view gets a new selection model with each new model.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { m_modelo->irPara(i.row()); });
    connect(m_pesquisar, &QPushButton::clicked, this, [this] { pesquisar(); });
    connect(m_encerrar, &QPushButton::clicked, this, [this] { encerrar(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    atualizar();
    resize(760, 420);
}

// Reloads the grid from the dataset, which the callers have opened again, and goes back to the
// first row. The previous selection is not kept. An empty list gets no selection.
void TfrmEncerrar::atualizar()
{
    m_modelo->recarregar();
    if (!m_logica.lista().vazio())
        m_grade->selectRow(0);
    m_grade->setFocus();
}

void TfrmEncerrar::pesquisar()
{
    m_pesquisar->setEnabled(false);
    MotorComEspera motor(this, m_motor);
    executarComAviso(m_dialogos, [&] { m_logica.pesquisar(motor); });
    m_pesquisar->setEnabled(true);
    // Opened under a separate executarComAviso, so the list is read again even when the search
    // ended in a message.
    executarComAviso(m_dialogos, [&] { m_logica.abrir(); });
    atualizar();
}

void TfrmEncerrar::encerrar()
{
    m_encerrar->setEnabled(false);
    MotorComEspera motor(this, m_motor);
    // The logic works on the dataset's current record, so that is aligned with the grid first.
    // With no current row the index is -1 and the dataset stays where it is.
    const int linha = m_grade->currentIndex().row();
    if (linha >= 0)
        m_modelo->irPara(linha);
    executarComAviso(m_dialogos, [&] { m_logica.encerrar(motor); });
    m_encerrar->setEnabled(true);
    executarComAviso(m_dialogos, [&] { m_logica.abrir(); });
    atualizar();
}

// Other keys go on to QDialog, which closes the window on Esc.
void TfrmEncerrar::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: pesquisar(); return;
    case Qt::Key_F3: encerrar(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// ---- Browser -------------------------------------------------------------------------------

TfrmConsMDFe::TfrmConsMDFe(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : MesaDe(dados, dialogos, pai)
{
    // The order of the steps counts: the rights are loaded before visibilidade reads them, and the
    // buttons exist before two of them are hidden. The grid must also exist before its delegate
    // and event filter are set.
    setWindowTitle(QStringLiteral("Manifesto de Transporte Eletrônico - MDFe"));
    m_logica.carregarDireitos();
    // The captions of the first seven on two lines, the key above the name.
    montarBotoes({{Qt::Key_F2, QStringLiteral("F2\nNovo")},
                  {Qt::Key_F3, QStringLiteral("F3 |\nAlterar")},
                  {Qt::Key_F4, QStringLiteral("F4 |\nCancelar")},
                  {Qt::Key_F6, QStringLiteral("F6 |\nRecuperar")},
                  {Qt::Key_F7, QStringLiteral("F7 |\nEncerrar")},
                  {Qt::Key_F8, QStringLiteral("F8 |\nImprimir")},
                  {Qt::Key_F10, QStringLiteral("F10 | Relatório")},
                  {Qt::Key_F11, QStringLiteral("F11 Enviar")}},
                 44);
    // The list report and the messenger work by their keys only.
    m_botoes.value(Qt::Key_F10)->hide();
    m_botoes.value(Qt::Key_F11)->hide();
    montarFiltro();
    m_pesquisa->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    montarAbas(m_logica.nomesAbas());

    QList<pessoas::ColunaGrade> colunas;
    const QStringList campos {QStringLiteral("NUMERO_MDFE"), QStringLiteral("DATA"), QStringLiteral("CHAVE"), QStringLiteral("PROTOCOLO"),
                              QStringLiteral("VALOR_CARGA")};
    // Titles are matched to fields by position, so titulos must give at least five entries in the
    // order of campos. kLarguras and the money delegate on column 4 depend on the same order.
    for (int i = 0; i < campos.size(); ++i)
        colunas.append({campos[i], m_logica.titulos().at(i)});
    montarGrade(new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.lista(); }, colunas, this));
    destacarSelecao(m_grade);
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // deleted with the grid.
    m_grade->setItemDelegateForColumn(4, new DelegadoDinheiro(m_grade));
    m_grade->viewport()->installEventFilter(this);
    m_chave = montarChave(QStringLiteral("CHAVE MDF-e:"));
    visibilidade();
}

// Also run after a change of tab, through aposAba, because what may be shown can differ from tab
// to tab.
void TfrmConsMDFe::visibilidade()
{
    mostrarPorDireitos(m_logica.direitos(), {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7});
    m_botoes.value(Qt::Key_F8)->setVisible(m_logica.imprimirVisivel());
}

// A column 450 pixels wide gives the box a minimum width of 400, while one of 400 or less takes
// the minimum away.
void TfrmConsMDFe::aposTitulo(int coluna)
{
    // The search box at least as wide as a wide column.
    m_pesquisa->setMinimumWidth(m_grade->columnWidth(coluna) > 400 ? 400 : 0);
}

void TfrmConsMDFe::aposLinha()
{
    m_chave->setText(m_logica.lista().texto(QStringLiteral("CHAVE")));
}

// Clearing the key when no row could be selected avoids showing the key of a manifest that has
// left the list.
void TfrmConsMDFe::atualizar()
{
    // The sorted column's title marked ">>" (and bold).
    if (selecionar(relerLista(true)))
        m_chave->setText(m_logica.lista().texto(QStringLiteral("CHAVE")));
    else
        m_chave->clear();
}

// Single entry for the desk's keys and buttons. It checks the right, aligns the dataset with the
// grid, runs the action and then reads the list again, also when the action was refused by the
// logic or ended in a message. A missing right returns at once, without that refresh.
void TfrmConsMDFe::acao(int tecla)
{
    const Direitos& d = m_logica.direitos();
    // The hidden editing buttons do nothing, whatever key reaches them.
    if (QPushButton* b = m_botoes.value(tecla); b && tecla != Qt::Key_F8 && tecla != Qt::Key_F10 && tecla != Qt::Key_F11) {
        // F2 needs the right to include, while F3, F4, F6 and F7 need the right to edit. F8, F10
        // and F11 are not checked here.
        const bool permitido = tecla == Qt::Key_F2 ? d.incluir : d.editar;
        if (!permitido)
            return;
    }
    const int linha = m_grade->currentIndex().row();
    if (linha >= 0)
        m_modelo->irPara(linha);
    executarComAviso(m_dialogos, [&] {
        // The engine is looked up for each action, so one replaced between two actions is picked
        // up by the second.
        MotorComEspera motor(this, motorMDFe(m_dados));
        switch (tecla) {
        case Qt::Key_F2:
        case Qt::Key_F3: {
            // This leaves the switch only, so the list is still refreshed below.
            if (tecla == Qt::Key_F3 && !m_logica.podeAlterar())
                break;
            transporte::BotaoOcupado ocupado(m_botoes.value(tecla));
            const int codigo = tecla == Qt::Key_F2 ? 0 : m_logica.codigoAtual();
            if (g_editor) {
                g_editor(m_dados, m_dialogos, this, codigo);
            } else {
                TfrmCadMDFe editor(m_dados, m_dialogos, this);
                editor.abrir(codigo);
                editor.exec();
            }
            break;
        }
        case Qt::Key_F4: m_logica.cancelar(motor); break;
        case Qt::Key_F6: m_logica.recuperar(motor); break;
        case Qt::Key_F7: {
            TfrmEncerrar janela(m_dados, m_dialogos, this);
            // When set, the hook takes the place of exec, so the window is not run modally unless
            // the hook does that itself.
            if (aoAbrirEncerramento)
                aoAbrirEncerramento(janela);
            else
                janela.exec();
            break;
        }
        case Qt::Key_F8: m_logica.imprimir(motor); break;
        case Qt::Key_F10: {
            // The key works though its button is hidden; pressed again while the preview is up, it waits.
            QPushButton* b = m_botoes.value(tecla);
            b->setEnabled(false);
            m_logica.relatorio(this);
            b->setEnabled(true);
            break;
        }
        case Qt::Key_F11: m_logica.whatsapp(motor); break;
        default: break;
        }
    });
    executarComAviso(m_dialogos, [this] { m_logica.localiza(); });
    atualizar();
}

bool TfrmConsMDFe::eventFilter(QObject* o, QEvent* e)
{
    // The columns follow the grid's width.
    if (m_grade && o == m_grade->viewport() && e->type() == QEvent::Resize) {
        const int w = m_grade->viewport()->width();
        // A viewport 1000 pixels wide gives columns of 100, 100, 450, 170 and 150. The shares add
        // up to 0.97, which leaves 30 pixels free. The count of 5 must match kLarguras and the
        // grid's columns.
        for (int c = 0; c < 5; ++c)
            m_grade->setColumnWidth(c, int(w * kLarguras[c]));
    }
    return MesaDe::eventFilter(o, e);
}

// The editor's F5. A header that cannot be stored stops the import before its window opens. The
// manifest's code is read after the storing. When the import is accepted, the logic is read again
// first and the editor's fields are then filled from it; a cancelled import leaves the editor as
// it was.
void importarNoEditor(TfrmCadMDFe& editor)
{
    EditorMDFe& e = editor.logica();
    // What was typed in the header is stored first: the import writes over the stored row.
    if (!e.postar())
        return;
    TfrmImportarMDFe janela(e.dados(), e.dialogos(), e.codigo(), &editor);
    if (janela.exec() == QDialog::Accepted) {
        e.recarregar();
        editor.carregar();
    }
}

// Has to run before F5 is used in the editor or the menu item is opened, as it supplies the import
// function of the one and the window factory of the other.
void registrarNavegadorMDFe()
{
    TfrmCadMDFe::importacao() = &importarNoEditor;
    registrarTela(QStringLiteral("MnMDFe"), QStringLiteral("TfrmConsMDFe"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsMDFe(d, g, pai); });
}

} // namespace quorel::mdfe
