/*
 * Holds the windows for service orders and classification certificates. TelaListaPeriodo is the
 * list both share: user input changes the list logic, atualizar redraws from it, and buttons and
 * function keys meet in the subclass's tecla. A list opens an editor, and once that is destroyed
 * the list is read and drawn again. The editors copy data in two directions, carregar from logic
 * to widgets and lerCampos back, which is why saving and finalizing call lerCampos first. Dialogs
 * and reports open through function members that can be replaced.
 */
#include "people/telas_os.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/shell/menu.h"
#include "app/shell/permissoes.h"
#include "app/shell/supervisor.h"
#include "base/dinheiro.h"
#include "report/ui/visualizacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pessoas {

namespace {

// Chooses the format by value type and then by column name, so the name must come as semAlias
// gives it, in upper case and without a prefix. SUBTOTAL is named separately because it does not
// start with TOTAL.
QString textoCelula(const QVariant& v, const QString& campo)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (campo.startsWith(QLatin1String("TOTAL")) || campo == QLatin1String("SUBTOTAL") || campo == QLatin1String("PRECO"))
        return dinheiroDe(v).toStringBR(2);
    return v.toString();
}

// Turns a query column into the key used in the row maps: "o.codigo" gives "CODIGO", and a name
// without a dot is just put in upper case.
QString semAlias(const QString& campo)
{
    const int p = campo.indexOf(u'.');
    return (p >= 0 ? campo.mid(p + 1) : campo).toUpper();
}

// Null and invalid dates both give empty text, so callers can pass a column value without checking
// it.
QString textoData(const QVariant& v)
{
    return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Accepts the full day/month/year form and gives a null for everything else, including the "//"
// left by an empty date mask. The null keeps the date type, so code that chooses by type still
// treats the value as a date and shows it empty.
QVariant lerData(const QString& t)
{
    const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Empty text counts as zero, and no value is returned for text that cannot be read, so callers can
// tell the two apart. "1.234,56" first loses its dot and then becomes "1234.56"; in the opposite
// order the decimal mark would be removed together with the thousands mark.
std::optional<Currency> lerValor(const QString& t)
{
    QString s = t.trimmed();
    if (s.isEmpty())
        return Currency();
    s.remove(u'.');
    s.replace(u',', u'.');
    return Currency::parse(s);
}

// The grids only display: an edit inside a cell would change the view without reaching the data.
// Selection is by whole rows, one at a time, because the actions work on the current row.
QTableWidget* novaGrade(QWidget* pai, const QStringList& titulos)
{
    auto* g = new QTableWidget(0, titulos.size(), pai);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Without focus of its own, the button can be clicked while the cursor stays in the field the user
// was typing in.
QPushButton* botaoTecla(QWidget* pai, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(40);
    return b;
}

// Relies on Qt numbering F1 to F12 without gaps.
bool ehTeclaDeFuncao(int k)
{
    return k >= Qt::Key_F1 && k <= Qt::Key_F12;
}

} // namespace

// --- the list window -----------------------------------------------------------------------

TelaListaPeriodo::TelaListaPeriodo(TDados& dados, Dialogos& dialogos, ListaPeriodoLogica& logica, const QString& legenda, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(logica)
{
    // The logic object is only stored during construction. Both subclasses pass a member of their
    // own, which is constructed after this base class, so calling it here would use an object that
    // does not exist yet. Reading it starts with prepararColunas.
    setWindowTitle(legenda);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* caixaPeriodo = new QGroupBox(QStringLiteral("Informe o Período"), this);
    auto* lp = new QHBoxLayout(caixaPeriodo);
    m_inicio = new QLineEdit(caixaPeriodo);
    m_fim = new QLineEdit(caixaPeriodo);
    for (QLineEdit* e : {m_inicio, m_fim}) {
        e->setInputMask(QStringLiteral("99/99/9999"));
        e->setFixedWidth(100);
        e->installEventFilter(this);
    }
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar Período"), caixaPeriodo);
    lp->addWidget(m_inicio);
    lp->addWidget(new QLabel(QStringLiteral("a"), caixaPeriodo));
    lp->addWidget(m_fim);
    lp->addWidget(filtrar);
    const auto periodo = [this] {
        m_lista.filtrarPeriodo(m_inicio->text(), m_fim->text());
        atualizar();
    };
    connect(filtrar, &QPushButton::clicked, this, periodo);
    auto* busca = new QGroupBox(this);
    auto* lb = new QVBoxLayout(busca);
    m_legenda = new QLabel(busca);
    m_pesquisa = new QLineEdit(busca);
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->installEventFilter(this);
    lb->addWidget(m_legenda);
    lb->addWidget(m_pesquisa);
    topo->addWidget(caixaPeriodo);
    topo->addWidget(busca, 1);
    raiz->addLayout(topo);
    m_abas = new QTabBar(this);
    m_abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_abas);
    m_grade = novaGrade(this, {});
    // The grid and the entry fields share this filter so that function keys work wherever the
    // focus is.
    m_grade->installEventFilter(this);
    raiz->addWidget(m_grade, 1);
    m_rodape = new QLabel(this);
    raiz->addWidget(m_rodape);
    connect(m_pesquisa, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The flag is up while the code itself changes the widgets. Without it, clearing the
        // search box would come back here as if the user had typed, and filter the list once more.
        if (m_carregando)
            return;
        m_lista.setTexto(t);
        atualizar();
    });
    connect(m_abas, &QTabBar::currentChanged, this, [this](int a) {
        if (m_carregando)
            return;
        m_lista.setAba(a);
        atualizar();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { titulo(c); });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        if (m_carregando)
            return;
        // The grid row is used directly as the index into the logic's rows, so mostrarLinhas has
        // to draw them in list order. The footer is written again because it can depend on the
        // current row.
        m_lista.atual = r;
        m_rodape->setText(textoRodape());
    });
    // A double click takes the same path as F3, so the checks the subclass makes for that key hold
    // here too.
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this](int, int) { tecla(Qt::Key_F3); });
}

// Meant to be called once, from the subclass constructor, when the logic exists. Tabs are
// appended, so a second call would show each of them twice.
void TelaListaPeriodo::prepararColunas()
{
    QStringList titulos;
    for (const ColunaPeriodo& c : m_lista.consulta().colunas())
        titulos << c.titulo;
    m_grade->setColumnCount(int(titulos.size()));
    m_grade->setHorizontalHeaderLabels(titulos);
    // Adding the first tab to an empty bar selects it and emits currentChanged; the flag keeps
    // that from reaching setAba while the window is still being built.
    m_carregando = true;
    for (const AbaSituacao& a : m_lista.consulta().abas())
        m_abas->addTab(a.titulo);
    m_carregando = false;
}

// Gives null for a key that has no button.
QPushButton* TelaListaPeriodo::botao(int t) const
{
    return m_botoes.value(t);
}

void TelaListaPeriodo::botoes(const QList<std::pair<int, QString>>& teclas)
{
    auto* linha = new QHBoxLayout;
    for (const auto& [t, texto] : teclas) {
        QPushButton* b = botaoTecla(this, texto);
        // The map ties each key to its button. keyPressEvent consults it, so hiding or disabling a
        // button also switches off its key.
        m_botoes.insert(t, b);
        linha->addWidget(b);
        // The init capture copies the key out of the structured binding, which C++17 does not
        // allow to be captured by name; each button keeps its own value.
        connect(b, &QPushButton::clicked, this, [this, t = t] { tecla(t); });
    }
    linha->addStretch();
    // The constructor installed a QVBoxLayout, so the cast holds. The row of buttons is appended
    // below the footer.
    static_cast<QVBoxLayout*>(layout())->addLayout(linha);
}

// Copies the period held by the query into the date fields, so the subclasses call the logic's
// aoMostrar before it. The first drawing of the rows happens here too.
void TelaListaPeriodo::mostrarPrimeiraVez()
{
    m_inicio->setText(m_lista.consulta().inicio.toString(QStringLiteral("dd/MM/yyyy")));
    m_fim->setText(m_lista.consulta().fim.toString(QStringLiteral("dd/MM/yyyy")));
    atualizar();
    m_pesquisa->setFocus();
}

void TelaListaPeriodo::titulo(int coluna)
{
    // The typed text belonged to the previous search column. It is cleared with the flag up, so
    // the box does not start a search of its own before cliqueTitulo changes the column.
    m_carregando = true;
    m_pesquisa->clear();
    m_carregando = false;
    m_lista.cliqueTitulo(coluna);
    atualizar();
    // A date column is searched by period and atualizar has just hidden the search box, so the
    // focus goes to the start date instead.
    if (m_lista.consulta().colunaData())
        m_inicio->setFocus();
    else
        m_pesquisa->setFocus();
}

// Draws what the logic holds at this moment. Callers change the filter, tab or column first and
// call this afterwards; the other order would show the old rows.
void TelaListaPeriodo::atualizar()
{
    const QStringList t = m_lista.consulta().titulos();
    for (int i = 0; i < t.size(); ++i) {
        // The table takes ownership of the header item and deletes the one it replaces, so new
        // items can be set at each redraw. Bold type marks the column being searched.
        auto* item = new QTableWidgetItem(t[i]);
        QFont f = item->font();
        f.setBold(i == m_lista.consulta().coluna());
        item->setFont(f);
        m_grade->setHorizontalHeaderItem(i, item);
    }
    m_legenda->setText(m_lista.consulta().legenda(prefixoLegenda()));
    m_pesquisa->setVisible(!m_lista.consulta().colunaData());
    mostrarLinhas();
    m_rodape->setText(textoRodape());
}

void TelaListaPeriodo::mostrarLinhas()
{
    const QList<QVariantMap>& linhas = m_lista.linhas();
    // The current row is copied and the flag raised before the grid is touched, so cell changes
    // caused by the redraw do not reach the logic. The copy then puts the highlight back on the
    // same row.
    const int atual = m_lista.atual;
    m_carregando = true;
    m_grade->setRowCount(int(linhas.size()));
    const auto& colunas = m_lista.consulta().colunas();
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < colunas.size(); ++c) {
            // The rows are maps keyed by bare column name, so the prefix in the column definition
            // has to go before the lookup.
            const QString campo = semAlias(colunas[c].campo);
            auto* item = new QTableWidgetItem(textoCelula(linhas[r].value(campo), campo));
            if (campo.startsWith(QLatin1String("TOTAL")))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(r, c, item);
        }
    // Widths are fractions of the window: 0.25 of 800 gives 200 pixels. The minimum of 800 covers
    // a window that has no real size yet, and a column is not made narrower than its heading asks
    // for.
    const int largura = qMax(width(), 800);
    for (int c = 0; c < colunas.size(); ++c)
        m_grade->setColumnWidth(c, qMax(qRound(colunas[c].largura * largura), m_grade->horizontalHeader()->sectionSizeHint(c)));
    if (atual >= 0)
        m_grade->setCurrentCell(atual, 0);
    m_carregando = false;
}

void TelaListaPeriodo::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    // F12 is taken here before the subclass is asked, so it leads to the start date in each list.
    if (k == Qt::Key_F12) {
        m_inicio->setFocus();
        return;
    }
    if (ehTeclaDeFuncao(k)) {
        // A key whose button is hidden or disabled does nothing, which is how missing rights also
        // stop the keyboard. A key without a button, such as F8 in both lists, still goes to
        // tecla.
        QPushButton* b = m_botoes.value(k);
        if (b && b->isVisible() && b->isEnabled())
            tecla(k);
        else if (!b)
            tecla(k);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TelaListaPeriodo::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Function keys pressed in a child widget are sent to the window's handler directly.
        // Returning true stops the child from using them and the window from receiving them a
        // second time.
        if (ehTeclaDeFuncao(k->key())) {
            keyPressEvent(k);
            return true;
        }
        if (o == m_pesquisa) {
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                // The arrows move the highlight in the grid while the cursor stays in the search
                // box. There is no wrapping: Up on row 0 gives -1, which is refused, and the key
                // is consumed all the same.
                const int r = m_grade->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1);
                if (r >= 0 && r < m_grade->rowCount())
                    m_grade->setCurrentCell(r, 0);
                return true;
            }
            // Only a single printable character is put to the test, so Backspace and the other
            // control keys pass through. A character the current column does not accept is
            // swallowed before the box sees it.
            const QString t = k->text();
            if (t.size() == 1 && t[0].isPrint() && !m_lista.consulta().aceitaCaractere(t[0]))
                return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter leads from the start date to the end date, there applies the period, and from
            // the search box goes to the grid.
            if (o == m_inicio) {
                m_fim->setFocus();
                return true;
            }
            if (o == m_fim) {
                m_lista.filtrarPeriodo(m_inicio->text(), m_fim->text());
                atualizar();
                return true;
            }
            if (o == m_pesquisa) {
                m_grade->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- the order list ---------------------------------------------------------------------------

TfrmConsOS::TfrmConsOS(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TelaListaPeriodo(dados, dialogos, m_logica, QStringLiteral("Ordem de Serviços"), pai)
    , m_logica(dados, dialogos)
{
    // The logic is constructed by now, so it can be asked for the variant and for its columns. The
    // variant decides the object name, the set of buttons and the way of printing.
    setObjectName(m_logica.roupa() ? QStringLiteral("TfrmConsOS_Roupa") : QStringLiteral("TfrmConsOS"));
    prepararColunas();
    if (m_logica.roupa())
        botoes({{Qt::Key_F2, QStringLiteral("F2 | Novo")}, {Qt::Key_F3, QStringLiteral("F3 | Alterar")}, {Qt::Key_F4, QStringLiteral("F4 - Cancelar")}, {Qt::Key_F5, QStringLiteral("F5 | Atualizar")}, {Qt::Key_F6, QStringLiteral("F6 | Detalhe")}, {Qt::Key_F7, QStringLiteral("F7 | Imprimir")}});
    else
        botoes({{Qt::Key_F2, QStringLiteral("F2\nAbrir")}, {Qt::Key_F3, QStringLiteral("F3\nAlterar")}, {Qt::Key_F4, QStringLiteral("F4\nCancelar")}, {Qt::Key_F5, QStringLiteral("F5\nAtualizar")}, {Qt::Key_F6, QStringLiteral("F6\nVer Detalhe")}, {Qt::Key_F7, QStringLiteral("F7\nImprimir")}});
    if (!m_logica.roupa()) {
        m_dados.aMenu = QStringLiteral("MNServicos");
        // The rights of the menu item are loaded and then read. If that throws, both rights are
        // set to false, so the window opens for viewing with F2, F3 and F4 hidden.
        try {
            m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmConsOS"));
            const Direitos d = direitosDaTela(m_dados);
            m_logica.definirDireitos(d.incluir, d.editar);
        } catch (const std::exception&) {
            m_logica.definirDireitos(false, false);
        }
        // Hiding is enough to block the keys as well, because keyPressEvent tests the button.
        // Cancelling has no right of its own and follows the one for changing.
        m_botoes.value(Qt::Key_F2)->setVisible(m_logica.podeNovo());
        m_botoes.value(Qt::Key_F3)->setVisible(m_logica.podeAlterar());
        m_botoes.value(Qt::Key_F4)->setVisible(m_logica.podeAlterar());
    }
    m_painel = new QGroupBox(QStringLiteral("Impressão | Pedido de Venda"), this);
    auto* lp = new QHBoxLayout(m_painel);
    auto* visualizar = new QPushButton(QStringLiteral("Visualizar"), m_painel);
    auto* bobina = new QPushButton(QStringLiteral("Bobina"), m_painel);
    auto* sair = new QPushButton(QStringLiteral("Sair"), m_painel);
    lp->addWidget(visualizar);
    lp->addWidget(bobina);
    lp->addWidget(sair);
    // The panel's two buttons differ only in the flag that imprimir passes on to the logic when it
    // prepares the report.
    connect(visualizar, &QPushButton::clicked, this, [this] { imprimir(false); });
    connect(bobina, &QPushButton::clicked, this, [this] { imprimir(true); });
    connect(sair, &QPushButton::clicked, m_painel, &QWidget::hide);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_painel);
    m_painel->hide();
    // The logic asks for a supervisor through this function, so the dialog gets this window as its
    // parent without the logic knowing about windows.
    m_logica.ciclo().supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    // Editors and reports open through these members, so other code can put its own function in
    // their place before they are used.
    mostrarEditor = [](QDialog& d) { d.exec(); };
    mostrarImpressao = [this](const ImpressaoOS& imp) {
        // The variables are copied into the lookup function, so it does not depend on imp still
        // existing when the report asks for a name. Names are compared without regard to case, and
        // an unknown one gives no value.
        const auto v = imp.variaveis;
        relatorio::visualizarRelatorio(this, imp.modelo, imp.dados, [v](const QString& nome) -> std::optional<QString> {
            for (auto it = v.cbegin(); it != v.cend(); ++it)
                if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
                    return it.value();
            return std::nullopt;
        });
    };
}

void TfrmConsOS::showEvent(QShowEvent* e)
{
    TelaListaPeriodo::showEvent(e);
    // Qt sends a show event each time the window appears again. The first load must run once, so
    // that coming back to the window keeps the filter and the current row.
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_logica.aoMostrar();
    mostrarPrimeiraVez();
}

QString TfrmConsOS::prefixoLegenda() const
{
    return m_logica.roupa() ? QStringLiteral("F6 | ") : QString();
}

QString TfrmConsOS::textoRodape() const
{
    // Both texts are filled in by one arg call, so a description that happens to contain something
    // like %1 is not taken for a place to fill.
    return QStringLiteral("TOTAL  |  %1        %2")
        .arg(m_logica.total().toStringBR(2), m_logica.valorAtual(QStringLiteral("DESCRICAO")).toString());
}

void TfrmConsOS::abrirEditor(int codigo, bool novo, bool somenteLeitura)
{
    // A new order is passed as code 0, whatever codigo holds, since the editor opens an existing
    // order only for a code above 0. The garment class is chosen by the list's own variant.
    std::unique_ptr<TfrmCadOS> editor = m_logica.roupa()
        ? std::unique_ptr<TfrmCadOS>(new TfrmCadOS_Roupa(m_dados, m_dialogos, novo ? 0 : codigo, somenteLeitura, this))
        : std::make_unique<TfrmCadOS>(m_dados, m_dialogos, novo ? 0 : codigo, somenteLeitura, this);
    mostrarEditor(*editor);
    // The editor and the order it holds are destroyed before the list is read again. Rereading
    // does not depend on how the dialog was closed.
    editor.reset();
    m_logica.atualizar();
    atualizar();
    m_pesquisa->setFocus();
}

void TfrmConsOS::imprimir(bool bobina)
{
    const int c = m_logica.codigoAtual();
    // A code of 0 or less means there is no current order, and nothing is printed.
    if (c <= 0)
        return;
    mostrarImpressao(m_logica.impressao(c, bobina));
}

void TfrmConsOS::tecla(int t)
{
    switch (t) {
    case Qt::Key_F2:
        if (m_logica.podeNovo())
            abrirEditor(0, true, false);
        break;
    case Qt::Key_F3:
        // The order is opened only if the right exists and the logic agrees to the change. On a
        // refusal the list is read again, so the row shows its present state.
        if (m_logica.podeAlterar() && m_logica.alterar())
            abrirEditor(m_logica.codigoAtual(), false, false);
        else {
            m_logica.atualizar();
            atualizar();
        }
        break;
    case Qt::Key_F4:
        // The right is tested first, so without it cancelar is not even called.
        if (m_logica.podeAlterar() && m_logica.cancelar())
            atualizar();
        break;
    case Qt::Key_F5:
        m_logica.atualizar();
        atualizar();
        m_pesquisa->setFocus();
        break;
    case Qt::Key_F6:
        // Looking at the details needs no right to change, because the editor is opened for
        // reading.
        if (m_logica.codigoAtual() > 0)
            abrirEditor(m_logica.codigoAtual(), false, true);
        break;
    case Qt::Key_F7:
        if (m_logica.codigoAtual() <= 0)
            break;
        // The garment list prints straight away, while the other one shows the panel where the
        // user picks one of two forms.
        if (m_logica.roupa())
            imprimir(false);
        else
            m_painel->show();
        break;
    case Qt::Key_F8:
        if (m_logica.consulta().colunaData())
            m_inicio->setFocus();
        else
            m_pesquisa->setFocus();
        break;
    default:
        break;
    }
}

// --- the order editor ---------------------------------------------------------------------------

TfrmCadOS::TfrmCadOS(TDados& dados, Dialogos& dialogos, int codigo, bool somenteLeitura, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_os(dados, dialogos)
    , m_somenteLeitura(somenteLeitura)
{
    // The editor reads the variant from the company record itself and does not rely on which class
    // is being constructed. The answer is needed at once: the new order, the object name and the
    // layout depend on it.
    m_roupa = m_dados.Conexao.valor(QStringLiteral("SELECT LOJA_ROUPA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString().trimmed()
        == QLatin1String("S");
    if (codigo > 0)
        m_os.abrir(codigo);
    else
        m_os.nova(m_roupa);
    // An order opened for change in the general layout gets a prescription if it has none.
    // lerCampos skips the prescription fields while receita is empty, so without this step what
    // the user types there would be lost.
    if (codigo > 0 && !m_roupa && !somenteLeitura && m_os.receita.isEmpty())
        m_os.novaReceita();
    setObjectName(m_roupa ? QStringLiteral("TfrmCadOS_Roupa") : QStringLiteral("TfrmCadOS"));
    setWindowTitle(m_roupa ? QStringLiteral("Cadastro de Ordem de Serviço") : QStringLiteral("Lançamento Ordem de Serviço"));
    resize(1000, 700);
    executarDialogo = [](QDialog& d) { return d.exec(); };
    // The order logic calls this when a product needs a variant. executarDialogo is looked up at
    // the time of the call, so a replacement set after construction is used here too.
    m_os.escolherGrade = [this](int produto) -> std::optional<EscolhaGrade> {
        TFrmGradeOS g(m_dados, this);
        g.AbreGrade(produto);
        // The result is zeroed before the dialog runs and only escolher sets it, so closing with
        // Esc leaves 0 and gives no choice. The price is returned with the variant because it may
        // differ from one to the next.
        g.idGrade = 0;
        executarDialogo(g);
        if (g.idGrade <= 0)
            return std::nullopt;
        return EscolhaGrade {g.idGrade, g.aPreco};
    };
    if (m_roupa)
        montarRoupa();
    else
        montarGeral();
    // Comes last because it fills the widgets that the layout methods registered by column name.
    carregar();
}

// The name is both the order column and the key in m_campos, and it also decides how the text is
// read: carregar and lerCampos go by prefixes such as DATA, HORA and FK_. A width of 0 sets no
// limit. The event filter is needed for Enter and the function keys.
QLineEdit* TfrmCadOS::novoCampo(const QString& nome, int largura)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    if (largura)
        e->setMaximumWidth(largura);
    e->installEventFilter(this);
    m_campos.insert(nome, e);
    return e;
}

void TfrmCadOS::montarGeral()
{
    // The optical flag hides two tabs and renames one; the prescription fields are built with or
    // without it.
    const bool otica = m_dados.Conexao.valor(QStringLiteral("SELECT OS_OTICA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString().trimmed()
        == QLatin1String("S");
    auto* raiz = new QVBoxLayout(this);
    m_superior = new QTabWidget(this);
    auto* dadosOS = new QWidget(m_superior);
    auto* g = new QGridLayout(dadosOS);
    // Places the label in row lin and the field in the row below, so the next group of fields has
    // to start two rows further down.
    const auto rot = [&](const char* t, QWidget* w, int lin, int col) {
        g->addWidget(new QLabel(QString::fromUtf8(t), dadosOS), lin, col);
        g->addWidget(w, lin + 1, col);
    };
    QLineEdit* numero = novoCampo(QStringLiteral("CODIGO"), 100);
    numero->setReadOnly(true);
    rot("Número", numero, 0, 0);
    rot("Data Início", novoCampo(QStringLiteral("DATA_INICIO"), 110), 0, 1);
    rot("Hora início", novoCampo(QStringLiteral("HORA_INICIO"), 80), 0, 2);
    rot("Previsão Entrega", novoCampo(QStringLiteral("PREVISAO_ENTREGA"), 110), 0, 3);
    rot("Data Témino", novoCampo(QStringLiteral("DATA_TERMINO"), 110), 0, 4);
    rot("Hora Término", novoCampo(QStringLiteral("HORA_TERMINO"), 80), 0, 5);
    m_cliente = new QComboBox(dadosOS);
    m_cliente->setEditable(true);
    m_cliente->setInsertPolicy(QComboBox::NoInsert);
    m_cliente->installEventFilter(this);
    // The code goes into the item data. Loading and saving find the customer by that code, and the
    // name is there to be seen and typed.
    QSqlQuery c = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE CLI = 'S' ORDER BY RAZAO"));
    while (c.next())
        m_cliente->addItem(c.value(1).toString(), c.value(0));
    g->addWidget(new QLabel(QStringLiteral("Cliente | Razão Social ou CNPJ"), dadosOS), 2, 0, 1, 3);
    g->addWidget(m_cliente, 3, 0, 1, 3);
    rot("Documento", novoCampo(QStringLiteral("DOCUMENTO")), 2, 3);
    rot("Fone 1", novoCampo(QStringLiteral("FONE1")), 2, 4);
    rot("Atendente", novoCampo(QStringLiteral("FK_ATENDENDE"), 80), 2, 5);
    g->setRowStretch(4, 1);
    m_superior->addTab(dadosOS, QStringLiteral("Dados da OS"));
    auto* equip = new QWidget(m_superior);
    auto* fe = new QFormLayout(equip);
    fe->addRow(QStringLiteral("Descrição"), novoCampo(QStringLiteral("DESCRICAO")));
    m_campos.value(QStringLiteral("DESCRICAO"))->setMaxLength(50);
    fe->addRow(QStringLiteral("Marca"), novoCampo(QStringLiteral("MARCA")));
    fe->addRow(QStringLiteral("Modelo"), novoCampo(QStringLiteral("MODELO")));
    fe->addRow(QStringLiteral("Número de Série"), novoCampo(QStringLiteral("NUMERO_SERIE")));
    fe->addRow(QStringLiteral("Ano"), novoCampo(QStringLiteral("ANO"), 80));
    m_superior->addTab(equip, QStringLiteral("Equipamento"));
    auto* problema = new QPlainTextEdit(m_superior);
    m_memos.insert(QStringLiteral("PROBLEMA"), problema);
    m_superior->addTab(problema, QStringLiteral("Defeito/Problema"));
    auto* adiant = new QWidget(m_superior);
    auto* la = new QVBoxLayout(adiant);
    m_adiantamentos = novaGrade(adiant, {QStringLiteral("Forma de Pagamento"), QStringLiteral("Data Pagamento"), QStringLiteral("Valor")});
    la->addWidget(m_adiantamentos);
    auto* lba = new QHBoxLayout;
    auto* receber = new QPushButton(QStringLiteral("Receber"), adiant);
    auto* estornar = new QPushButton(QStringLiteral("Estornar"), adiant);
    estornar->setEnabled(false); // reversing an advance is not offered
    lba->addWidget(receber);
    lba->addWidget(estornar);
    lba->addStretch();
    la->addLayout(lba);
    connect(receber, &QPushButton::clicked, this, &TfrmCadOS::receber);
    m_superior->addTab(adiant, QStringLiteral("Adiantamento de Pagamento"));
    auto* obs = new QPlainTextEdit(m_superior);
    m_memos.insert(QStringLiteral("OBSERVACOES"), obs);
    m_superior->addTab(obs, QStringLiteral("Observações"));
    if (otica) {
        // The equipment and problem tabs are hidden, not removed, so the positions of the others
        // do not shift and their fields still take part in loading and saving.
        m_superior->setTabVisible(1, false);
        m_superior->setTabVisible(2, false);
    }
    m_superior->setMaximumHeight(190);
    raiz->addWidget(m_superior);

    auto* meio = new QHBoxLayout;
    m_inferior = new QTabWidget(this);
    m_inferior->addTab(montarLinhasGeral(), QStringLiteral("Itens"));
    // The prescription.
    auto* rec = new QWidget(m_inferior);
    auto* gr = new QGridLayout(rec);
    // The REC_ prefix tells carregar and lerCampos to use m_os.receita instead of the order. It
    // also keeps apart names found in both, such as OBSERVACOES. Four characters are cut off again
    // to get the column.
    const auto campoReceita = [&](const QString& nome, const QString& rotulo, int lin, int col) {
        auto* e = new QLineEdit(rec);
        e->setObjectName(QStringLiteral("REC_") + nome);
        e->installEventFilter(this);
        m_campos.insert(QStringLiteral("REC_") + nome, e);
        gr->addWidget(new QLabel(rotulo, rec), lin, col);
        gr->addWidget(e, lin + 1, col);
    };
    campoReceita(QStringLiteral("NUMERO_RECEITA"), QStringLiteral("Nº da Receita"), 0, 0);
    campoReceita(QStringLiteral("PROF_RESPONSAVEL"), QStringLiteral("Nome do Prof. Responsável"), 0, 1);
    campoReceita(QStringLiteral("DATA_RECEITA"), QStringLiteral("Data da Receita"), 0, 2);
    campoReceita(QStringLiteral("DATA_VALIDADE"), QStringLiteral("Validade"), 0, 3);
    const QStringList valores = {QStringLiteral("ESFERICO"), QStringLiteral("CILINDRICO"), QStringLiteral("EIXO"), QStringLiteral("ALTURA"), QStringLiteral("DNP")};
    const QStringList rotulos = {QStringLiteral("Esférico"), QStringLiteral("Cilíndrico"), QStringLiteral("Eixo(°)"), QStringLiteral("Altura (mm)"), QStringLiteral("DNP")};
    // Each of the four blocks takes two grid rows: LONGE OD starts at 2, LONGE OE at 4, PERTO OD
    // at 6 and PERTO OE at 8, which leaves lin at 10 for the additions. The names are put
    // together, as in LONGE_OD_ESFERICO, so valores must match the columns and rotulos must keep
    // the same order.
    int lin = 2;
    for (const char* p : {"LONGE", "PERTO"})
        for (const char* o : {"OD", "OE"}) {
            gr->addWidget(new QLabel(QStringLiteral("%1 %2").arg(QLatin1String(p) == QLatin1String("LONGE") ? QStringLiteral("Longe") : QStringLiteral("Perto"), QLatin1String(o)), rec), lin + 1, 0);
            for (int v = 0; v < valores.size(); ++v)
                campoReceita(QStringLiteral("%1_%2_%3").arg(QLatin1String(p), QLatin1String(o), valores[v]), rotulos[v], lin, v + 1);
            lin += 2;
        }
    campoReceita(QStringLiteral("ADICAO_OD"), QStringLiteral("Adição para lente OD"), lin, 1);
    campoReceita(QStringLiteral("ADICAO_OE"), QStringLiteral("Adição para lente OE"), lin, 2);
    campoReceita(QStringLiteral("OBSERVACOES"), QStringLiteral("Observações da Receita"), lin, 3);
    m_inferior->addTab(rec, QStringLiteral("Informações do Receituário"));
    auto* adic = new QWidget(m_inferior);
    auto* fa = new QFormLayout(adic);
    fa->addRow(QStringLiteral("Laboratório"), novoCampo(QStringLiteral("FK_LABORATORIO"), 100));
    fa->addRow(QStringLiteral("Local de Montagem"), novoCampo(QStringLiteral("LOCAL_MONTAGEM")));
    fa->addRow(QStringLiteral("Tipo de Lente"), novoCampo(QStringLiteral("LENTE_TIPO")));
    fa->addRow(QStringLiteral("Material"), novoCampo(QStringLiteral("LENTE_MATERIAL")));
    fa->addRow(QStringLiteral("Descrição da Lente"), novoCampo(QStringLiteral("LENTE_DESCRICAO")));
    fa->addRow(QStringLiteral("Coloração"), novoCampo(QStringLiteral("LENTE_COLORACAO")));
    fa->addRow(QStringLiteral("Tipo de Armação"), novoCampo(QStringLiteral("ARMACAO_TIPO")));
    m_inferior->addTab(adic, QStringLiteral("Informações Adicionais"));
    if (otica)
        m_inferior->setTabText(0, QStringLiteral("Itens"));
    meio->addWidget(m_inferior, 1);
    meio->addWidget(montarTotais());
    raiz->addLayout(meio, 1);

    auto* baixo = new QHBoxLayout;
    const QList<std::pair<int, QString>> bs = {{Qt::Key_F2, QStringLiteral("F2 | Gravar")}, {Qt::Key_F3, QStringLiteral("F3 - Finalizar")}, {Qt::Key_Escape, QStringLiteral("Esc | Sair")}};
    for (const auto& [k, t] : bs) {
        QPushButton* b = botaoTecla(this, t);
        m_botoes.insert(k, b);
        baixo->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, k = k] {
            // A click is turned into a key press and handed to keyPressEvent, so button and key
            // run the same code.
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            keyPressEvent(&e);
        });
    }
    raiz->addLayout(baixo);
    // Disabling the finalize button also stops the F3 key, because keyPressEvent tests the button
    // before going on.
    if (m_somenteLeitura) {
        m_botoes.value(Qt::Key_F3)->setEnabled(false);
        m_superior->setEnabled(false);
    }
    if (otica)
        m_abaItens->setTabText(1, QStringLiteral("Produtos"));
}

QWidget* TfrmCadOS::montarLinhasGeral()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    m_abaItens = new QTabBar(w);
    m_abaItens->addTab(QStringLiteral("Serviços"));
    m_abaItens->addTab(QStringLiteral("Peças"));
    m_abaItens->setFocusPolicy(Qt::NoFocus);
    l->addWidget(m_abaItens);
    auto* entrada = new QHBoxLayout;
    const QList<std::pair<QString, QString>> cs = {{QStringLiteral("FK_PRODUTO"), QStringLiteral("Cód.")},
                                                   {QStringLiteral("DISCRIMINACAO"), QStringLiteral("Pesquisar por Código ou Descrição")},
                                                   {QStringLiteral("QTD"), QStringLiteral("Qtd.")},
                                                   {QStringLiteral("PRECO"), QStringLiteral("Preço")},
                                                   {QStringLiteral("FK_FUNCIONARIO"), QStringLiteral("Técnico")}};
    // The order of this list is the order in which Enter walks through the fields. The last one,
    // FK_FUNCIONARIO, is where eventFilter saves the line, so a field added after it would need a
    // change there.
    for (const auto& [nome, rotulo] : cs) {
        auto* caixa = new QVBoxLayout;
        caixa->addWidget(new QLabel(rotulo, w));
        auto* e = new QLineEdit(w);
        // These fields are kept in m_camposLinha and not in m_campos, so loading or reading the
        // order header leaves them alone; gravarLinha reads them. eventFilter cuts the four
        // characters of the prefix to get the name.
        e->setObjectName(QStringLiteral("LIN_") + nome);
        e->installEventFilter(this);
        m_camposLinha.insert(nome, e);
        caixa->addWidget(e);
        entrada->addLayout(caixa, nome == QLatin1String("DISCRIMINACAO") ? 3 : 1);
    }
    l->addLayout(entrada);
    m_linhas = novaGrade(w, {QStringLiteral("Cód."), QStringLiteral("Descrição"), QStringLiteral("Qtd."), QStringLiteral("Preço"), QStringLiteral("Total"), QStringLiteral("Técnico"), QStringLiteral("Concluído Em")});
    m_linhas->installEventFilter(this);
    l->addWidget(m_linhas, 1);
    auto* bs = new QHBoxLayout;
    QPushButton* ini = botaoTecla(w, QStringLiteral("F6  Iniciar Serviço"));
    QPushButton* fim = botaoTecla(w, QStringLiteral("F7 Finalizar Serviço"));
    m_botoes.insert(Qt::Key_F6, ini);
    m_botoes.insert(Qt::Key_F7, fim);
    bs->addWidget(ini);
    bs->addWidget(fim);
    bs->addStretch();
    l->addLayout(bs);
    connect(ini, &QPushButton::clicked, this, [this] {
        // item gives null when the grid has no current row, and then nothing happens. The line is
        // identified by the code stored in its first cell, not by its position. The grid is drawn
        // again only if the logic accepted the start.
        if (const auto* i = m_linhas->item(m_linhas->currentRow(), 0); i && m_os.iniciarServico(i->data(Qt::UserRole).toInt()))
            carregarLinhas();
    });
    connect(fim, &QPushButton::clicked, this, [this] {
        if (const auto* i = m_linhas->item(m_linhas->currentRow(), 0); i && m_os.finalizarServico(i->data(Qt::UserRole).toInt()))
            carregarLinhas();
    });
    connect(m_abaItens, &QTabBar::currentChanged, this, [this] { carregarLinhas(); });
    connect(m_linhas, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        const auto* i = m_linhas->item(r, 0);
        // The code of the line now shown in the entry fields decides whether gravarLinha changes
        // that line or makes a new one; 0 stands for none.
        m_linhaEditada = i ? i->data(Qt::UserRole).toInt() : 0;
        for (const LinhaOS& linha : m_os.linhas())
            if (linha.codigo == m_linhaEditada) {
                m_camposLinha.value(QStringLiteral("FK_PRODUTO"))->setText(linha.produto ? QString::number(linha.produto) : QString());
                m_camposLinha.value(QStringLiteral("DISCRIMINACAO"))->setText(linha.discriminacao);
                m_camposLinha.value(QStringLiteral("QTD"))->setText(linha.qtd.toStringBR(3));
                m_camposLinha.value(QStringLiteral("PRECO"))->setText(linha.preco.toStringBR(2));
                m_camposLinha.value(QStringLiteral("FK_FUNCIONARIO"))->setText(QString::number(linha.funcionario));
                // Only a service line in an editable order can be started or finished. The two
                // conditions exclude each other, so at most one of the buttons is enabled, and a
                // parts line disables both.
                const bool servico = linha.tipo == QLatin1String("S") && !m_somenteLeitura;
                m_botoes.value(Qt::Key_F6)->setEnabled(servico && linha.situacao != QLatin1String("A"));
                m_botoes.value(Qt::Key_F7)->setEnabled(servico && linha.situacao == QLatin1String("A"));
            }
    });
    return w;
}

QWidget* TfrmCadOS::montarTotais()
{
    auto* w = new QGroupBox(this);
    w->setFixedWidth(250);
    auto* f = new QFormLayout(w);
    f->addRow(new QLabel(QStringLiteral("<b>Descontos</b>"), w));
    for (const auto& [campo, rotulo] : QList<std::pair<QString, QString>> {{QStringLiteral("DESC_PERC_PECAS"), QStringLiteral("% Peças")},
                                                                           {QStringLiteral("VL_DESC_PECAS"), QStringLiteral("R$ Peças")},
                                                                           {QStringLiteral("DESC_PERC_SERVICOS"), QStringLiteral("% Serviços")},
                                                                           {QStringLiteral("VL_DESC_SERVICOS"), QStringLiteral("R$ Serviços")}}) {
        // The garment layout has no parts discount, so the two PECAS fields are not created and
        // just one percentage and one amount remain.
        if (m_roupa && campo.contains(QLatin1String("PECAS")))
            continue;
        QLineEdit* e = novoCampo(campo);
        e->setAlignment(Qt::AlignRight);
        // The prefix separates the two kinds: DESC_PERC_SERVICOS becomes "Desconto %" and
        // VL_DESC_SERVICOS becomes "Desconto R$".
        f->addRow(m_roupa ? (campo.startsWith(QLatin1String("DESC")) ? QStringLiteral("Desconto %") : QStringLiteral("Desconto R$")) : rotulo, e);
        connect(e, &QLineEdit::editingFinished, this, [this, campo = campo] {
            // Text that cannot be read as a number changes nothing in the order, while an empty
            // field counts as zero.
            const auto v = lerValor(m_campos.value(campo)->text());
            if (!v)
                return;
            m_os.definirDinheiro(campo, *v);
            // The field just edited decides the direction: a percentage or an amount is taken as
            // given and the logic works from it. The test must look at the start of the name,
            // because VL_DESC_PECAS contains DESC as well. The reload then shows both.
            if (campo.startsWith(QLatin1String("DESC")))
                m_os.descontoPorPercentual();
            else
                m_os.descontoPorValor();
            carregar();
        });
    }
    if (m_roupa) {
        QLineEdit* sub = novoCampo(QStringLiteral("SUBTOTAL"));
        sub->setAlignment(Qt::AlignRight);
        // Row 0 is the heading, so inserting at 1 puts the subtotal above the discount fields
        // added by the loop.
        f->insertRow(1, QStringLiteral("SubTotal"), sub);
        connect(sub, &QLineEdit::editingFinished, this, [this] {
            if (const auto v = lerValor(m_campos.value(QStringLiteral("SUBTOTAL"))->text())) {
                m_os.definirDinheiro(QStringLiteral("SUBTOTAL"), *v);
                m_os.descontoPorPercentual();
                carregar();
            }
        });
        // In a garment order TOTAL_PRODUTOS holds the amount typed as "Entrada", while the general
        // layout shows the same column as the total of parts. Code that reads the column has to
        // know which kind of order it has.
        QLineEdit* entrada = novoCampo(QStringLiteral("TOTAL_PRODUTOS"));
        entrada->setAlignment(Qt::AlignRight);
        f->addRow(QStringLiteral("Entrada"), entrada);
        connect(entrada, &QLineEdit::editingFinished, this, [this] {
            if (const auto v = lerValor(m_campos.value(QStringLiteral("TOTAL_PRODUTOS"))->text()))
                m_os.definirDinheiro(QStringLiteral("TOTAL_PRODUTOS"), *v);
        });
        m_totais.insert(QStringLiteral("TOTAL_GERAL"), new QLabel(w));
        f->addRow(QStringLiteral("<b>Total</b>"), m_totais.value(QStringLiteral("TOTAL_GERAL")));
        // The garment layout ends here, so m_totais holds just TOTAL_GERAL for it and the
        // subtotals below belong to the general layout.
        return w;
    }
    f->addRow(new QLabel(QStringLiteral("<b>SubTotal</b>"), w));
    for (const auto& [campo, rotulo] : QList<std::pair<QString, QString>> {{QStringLiteral("SUBTOTAL"), QStringLiteral("Geral")},
                                                                           {QStringLiteral("SUBTOTAL_PECAS"), QStringLiteral("Peças")},
                                                                           {QStringLiteral("SUBTOTAL_SERVICOS"), QStringLiteral("Serviços")}}) {
        // The labels are registered by column name; carregar and carregarLinhas fill whatever the
        // map contains, so a further total needs only an entry here that the order knows.
        m_totais.insert(campo, new QLabel(w));
        f->addRow(rotulo, m_totais.value(campo));
    }
    f->addRow(new QLabel(QStringLiteral("<b>Total</b>"), w));
    for (const auto& [campo, rotulo] : QList<std::pair<QString, QString>> {{QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("Peças")},
                                                                           {QStringLiteral("TOTAL_SERVICOS"), QStringLiteral("Serviços")},
                                                                           {QStringLiteral("TOTAL_GERAL"), QStringLiteral("Geral")}}) {
        m_totais.insert(campo, new QLabel(w));
        f->addRow(rotulo, m_totais.value(campo));
    }
    if (m_somenteLeitura)
        w->setEnabled(false);
    return w;
}

void TfrmCadOS::montarRoupa()
{
    auto* raiz = new QVBoxLayout(this);
    m_superior = new QTabWidget(this);
    auto* dp = new QWidget(m_superior);
    auto* g = new QGridLayout(dp);
    const auto rot = [&](const char* t, QWidget* w, int lin, int col, int span = 1) {
        g->addWidget(new QLabel(QString::fromUtf8(t), dp), lin, col, 1, span);
        g->addWidget(w, lin + 1, col, 1, span);
    };
    QLineEdit* numero = novoCampo(QStringLiteral("CODIGO"), 100);
    numero->setReadOnly(true);
    rot("Número", numero, 0, 0);
    rot("Data do Pedido", novoCampo(QStringLiteral("DATA_INICIO"), 110), 0, 1);
    rot("Data da Entrega", novoCampo(QStringLiteral("DATA_TERMINO"), 110), 0, 2);
    rot("Tipo de Serviço", novoCampo(QStringLiteral("TIPO_SERVICO")), 0, 3);
    rot("Tipo de Tecido", novoCampo(QStringLiteral("FK_TIPO_TECIDO"), 80), 0, 4);
    m_cliente = new QComboBox(dp);
    m_cliente->setEditable(true);
    m_cliente->setInsertPolicy(QComboBox::NoInsert);
    m_cliente->installEventFilter(this);
    // Suppliers are listed along with customers here, and the item text joins both names. The code
    // is again kept as item data, so loading does not depend on how the text is composed.
    QSqlQuery c = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, RAZAO, FANTASIA FROM PESSOA WHERE CLI = 'S' OR FORN = 'S' ORDER BY RAZAO"));
    while (c.next())
        m_cliente->addItem(c.value(1).toString() + QStringLiteral(" | ") + c.value(2).toString(), c.value(0));
    rot("Cliente", m_cliente, 2, 0, 3);
    rot("Nome do Time", novoCampo(QStringLiteral("NOME_TIME")), 2, 3);
    rot("Gola e Manga", novoCampo(QStringLiteral("DESCRICAO2")), 2, 4);
    rot("Descrição Serviço", novoCampo(QStringLiteral("DESCRICAO")), 4, 0, 5);
    m_superior->addTab(dp, QStringLiteral("Dados do Pedido"));
    m_superior->setMaximumHeight(220);
    raiz->addWidget(m_superior);

    auto* meio = new QHBoxLayout;
    m_inferior = new QTabWidget(this);
    m_inferior->addTab(montarLinhasRoupa(), QStringLiteral("Serviços"));
    // Pictures.
    auto* im = new QWidget(m_inferior);
    auto* li = new QHBoxLayout(im);
    auto* lista = new QListWidget(im);
    lista->setObjectName(QStringLiteral("lstImagens"));
    auto* foto = new QLabel(im);
    foto->setMinimumSize(300, 200);
    foto->setAlignment(Qt::AlignCenter);
    foto->setFrameShape(QFrame::Box);
    auto* lb = new QVBoxLayout;
    lb->addWidget(new QLabel(QStringLiteral("Imagem"), im));
    lb->addWidget(lista, 1);
    auto* adicionar = new QPushButton(QStringLiteral("Adicionar Imagem"), im);
    auto* excluir = new QPushButton(QStringLiteral("Excluir Imagem"), im);
    lb->addWidget(adicionar);
    lb->addWidget(excluir);
    li->addLayout(lb);
    li->addWidget(foto, 1);
    // Rebuilds the list from the order after a picture is added or removed. Each entry carries the
    // picture's code for deletion and its path for display, in two separate roles.
    const auto recarregar = [this, lista] {
        lista->clear();
        for (const OrdemServico::Imagem& i : m_os.imagens()) {
            auto* item = new QListWidgetItem(QString::number(i.item), lista);
            item->setData(Qt::UserRole, i.codigo);
            item->setData(Qt::UserRole + 1, i.caminho);
        }
    };
    connect(lista, &QListWidget::currentItemChanged, this, [foto](QListWidgetItem* i) {
        // Clearing the list can report that there is no current entry; the picture on view is then
        // left in place.
        if (!i)
            return;
        const QString caminho = i->data(Qt::UserRole + 1).toString();
        if (QFileInfo(caminho).isFile()) // a missing file keeps what the view showed
            foto->setPixmap(QPixmap(caminho).scaled(foto->size(), Qt::KeepAspectRatio));
    });
    connect(adicionar, &QPushButton::clicked, this, [this, recarregar] {
        if (const auto f = m_dialogos.abrirArquivo(QStringLiteral("Imagem"), QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)")))
            if (m_os.adicionarImagem(*f))
                recarregar();
    });
    connect(excluir, &QPushButton::clicked, this, [this, lista, recarregar] {
        if (auto* i = lista->currentItem(); i && m_os.excluirImagem(i->data(Qt::UserRole).toInt()))
            recarregar();
    });
    recarregar();
    m_inferior->addTab(im, QStringLiteral("Imagens"));
    meio->addWidget(m_inferior, 1);
    meio->addWidget(montarTotais());
    raiz->addLayout(meio, 1);

    auto* baixo = new QHBoxLayout;
    m_situacao = new QLabel(this);
    QFont f = m_situacao->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_situacao->setFont(f);
    baixo->addWidget(m_situacao);
    const QList<std::pair<int, QString>> bs = {{Qt::Key_F2, QStringLiteral("F2 | Gravar")}, {Qt::Key_F3, QStringLiteral("F3 - Finalizar")}, {Qt::Key_Escape, QStringLiteral("Esc | Sair")}};
    for (const auto& [k, t] : bs) {
        QPushButton* b = botaoTecla(this, t);
        m_botoes.insert(k, b);
        baixo->addWidget(b);
        if (k == Qt::Key_Escape)
            connect(b, &QPushButton::clicked, this, [this] {
                if (m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?")))
                    QDialog::reject();
            });
        else if (k == Qt::Key_F2 || k == Qt::Key_F3)
            connect(b, &QPushButton::clicked, this, [this, k = k] {
                QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
                keyPressEvent(&e);
            });
    }
    raiz->addLayout(baixo);
    if (m_somenteLeitura) {
        m_botoes.value(Qt::Key_F3)->setEnabled(false);
        m_superior->setEnabled(false);
    }
}

QWidget* TfrmCadOS::montarLinhasRoupa()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Quantidade"), w));
    // This count is not a column of the order, yet it is kept in m_campos. carregar and lerCampos
    // skip it by name, so the number typed survives a reload and is not written to the order.
    QLineEdit* qtd = novoCampo(QStringLiteral("QUANTIDADE_GERAR"), 80);
    qtd->setValidator(nullptr);
    qtd->setText(QStringLiteral("0"));
    topo->addWidget(qtd);
    QPushButton* gerar = botaoTecla(w, QStringLiteral("F6  Gerar"));
    QPushButton* cores = botaoTecla(w, QStringLiteral("F7  Cores"));
    QPushButton* limpar = botaoTecla(w, QStringLiteral("F8  Limpar"));
    topo->addWidget(gerar);
    topo->addWidget(cores);
    topo->addWidget(limpar);
    topo->addStretch();
    l->addLayout(topo);
    auto* paleta = new QWidget(w);
    auto* lp = new QHBoxLayout(paleta);
    // The keys have to be spelled like the names coresRoupa returns, since the button colour is
    // looked up by that name.
    static const QHash<QString, QString> rgb = {{QStringLiteral("Preto"), QStringLiteral("black")}, {QStringLiteral("Amarelo"), QStringLiteral("yellow")}, {QStringLiteral("Verde"), QStringLiteral("green")}, {QStringLiteral("Cinza"), QStringLiteral("gray")}, {QStringLiteral("Azul Claro"), QStringLiteral("skyblue")}, {QStringLiteral("Lilas"), QStringLiteral("purple")}, {QStringLiteral("Azul Escuro"), QStringLiteral("blue")}, {QStringLiteral("Branco"), QStringLiteral("white")}};
    // The chosen colour must outlive this method and is shared by the palette buttons and the
    // double-click handler of the grid. The shared pointer is copied into those handlers and is
    // released with the last of them.
    auto corEscolhida = std::make_shared<QString>();
    for (const QString& c : coresRoupa()) {
        auto* b = new QPushButton(paleta);
        b->setToolTip(c);
        b->setFixedSize(28, 28);
        b->setStyleSheet(QStringLiteral("background:%1; border:1px solid #555;").arg(rgb.value(c)));
        lp->addWidget(b);
        connect(b, &QPushButton::clicked, paleta, [paleta, corEscolhida, c] {
            *corEscolhida = c;
            paleta->hide();
        });
    }
    lp->addStretch();
    paleta->hide();
    l->addWidget(paleta);
    auto* entrada = new QHBoxLayout;
    for (const auto& [nome, rotulo] : QList<std::pair<QString, QString>> {{QStringLiteral("QTD"), QStringLiteral("Qtd.")},
                                                                          {QStringLiteral("TAMANHO"), QStringLiteral("Tam")},
                                                                          {QStringLiteral("NUMERO"), QStringLiteral("Numero")},
                                                                          {QStringLiteral("NOME"), QStringLiteral("Nome")},
                                                                          {QStringLiteral("DETALHE"), QStringLiteral("Detalhe")},
                                                                          {QStringLiteral("PRECO"), QStringLiteral("Preço")}}) {
        auto* caixa = new QVBoxLayout;
        caixa->addWidget(new QLabel(rotulo, w));
        auto* e = new QLineEdit(w);
        e->setObjectName(QStringLiteral("LIN_") + nome);
        e->installEventFilter(this);
        m_camposLinha.insert(nome, e);
        caixa->addWidget(e);
        entrada->addLayout(caixa, nome == QLatin1String("NOME") || nome == QLatin1String("DETALHE") ? 2 : 1);
    }
    l->addLayout(entrada);
    m_linhas = novaGrade(w, {QStringLiteral("Qtd."), QStringLiteral("Tam"), QStringLiteral("Numero"), QStringLiteral("Nome"), QStringLiteral("Descrição"), QStringLiteral("Detalhe"), QStringLiteral("Preço"), QStringLiteral("Total")});
    m_linhas->installEventFilter(this);
    l->addWidget(m_linhas, 1);
    connect(gerar, &QPushButton::clicked, this, [this] {
        // The header is read first because carregar rewrites its fields from the order at the end,
        // and text typed but not yet stored would be replaced.
        lerCampos();
        m_os.gerarLinhas(m_campos.value(QStringLiteral("QUANTIDADE_GERAR"))->text());
        carregar();
    });
    connect(cores, &QPushButton::clicked, paleta, &QWidget::show);
    connect(limpar, &QPushButton::clicked, this, [this] {
        m_os.limparCores();
        carregarLinhas();
    });
    connect(m_linhas, &QTableWidget::cellDoubleClicked, this, [this, corEscolhida](int r, int) {
        // A colour has to be picked from the palette before a double click has an effect. It stays
        // chosen afterwards, so several lines can be coloured one after another.
        if (const auto* i = m_linhas->item(r, 0); i && !corEscolhida->isEmpty() && m_os.corLinha(i->data(Qt::UserRole).toInt(), *corEscolhida))
            carregarLinhas();
    });
    connect(m_linhas, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        const auto* i = m_linhas->item(r, 0);
        m_linhaEditada = i ? i->data(Qt::UserRole).toInt() : 0;
        for (const LinhaOS& linha : m_os.linhas())
            if (linha.codigo == m_linhaEditada) {
                m_camposLinha.value(QStringLiteral("QTD"))->setText(linha.qtd.toStringBR(0));
                m_camposLinha.value(QStringLiteral("TAMANHO"))->setText(linha.tamanho);
                m_camposLinha.value(QStringLiteral("NUMERO"))->setText(linha.numero);
                m_camposLinha.value(QStringLiteral("NOME"))->setText(linha.nome);
                m_camposLinha.value(QStringLiteral("DETALHE"))->setText(linha.detalhe);
                m_camposLinha.value(QStringLiteral("PRECO"))->setText(linha.preco.toStringBR(2));
            }
    });
    return w;
}

// The first tab stands for services. The second tab, or a layout without the tab bar, gives parts.
AbaOS TfrmCadOS::aba() const
{
    return m_abaItens && m_abaItens->currentIndex() == 0 ? AbaOS::Servicos : AbaOS::Pecas;
}

void TfrmCadOS::carregar()
{
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QString campo = it.key();
        if (campo == QLatin1String("QUANTIDADE_GERAR"))
            continue;
        // Prescription fields are read from the separate map under the name without its prefix. A
        // missing entry is an invalid value and shows as empty text.
        if (campo.startsWith(QLatin1String("REC_"))) {
            const QVariant v = m_os.receita.value(campo.mid(4));
            it.value()->setText(v.typeId() == QMetaType::QDate ? textoData(v) : v.toString());
            continue;
        }
        // Dates and times are recognised by the type of the value, but money by the name of the
        // column, so a new money field needs a matching prefix or its own test here. The values
        // written must be ones that lerData and lerValor can read back.
        const QVariant v = m_os.valor(campo);
        if (v.typeId() == QMetaType::QDate)
            it.value()->setText(textoData(v));
        else if (v.typeId() == QMetaType::QTime)
            it.value()->setText(v.toTime().toString(QStringLiteral("HH:mm")));
        else if (campo.startsWith(QLatin1String("DESC_")) || campo.startsWith(QLatin1String("VL_")) || campo == QLatin1String("SUBTOTAL")
                 || campo == QLatin1String("TOTAL_PRODUTOS"))
            it.value()->setText(m_os.dinheiro(campo).toStringBR(2));
        else
            it.value()->setText(v.toString());
    }
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        it.value()->setPlainText(m_os.valor(it.key()).toString());
    for (auto it = m_totais.cbegin(); it != m_totais.cend(); ++it)
        it.value()->setText(m_os.dinheiro(it.key()).toStringBR(2));
    if (m_cliente) {
        // A code that is not in the list gives -1, which empties the combo. The name stored in the
        // order is put in afterwards, so a customer typed as free text is shown again.
        const int i = m_cliente->findData(m_os.valor(QStringLiteral("FK_CLIENTE")).toInt());
        m_cliente->setCurrentIndex(i);
        if (i < 0)
            m_cliente->setEditText(m_os.valor(QStringLiteral("NOME")).toString());
    }
    // The situation label and the grid of advances each belong to one layout, so both are tested
    // before use.
    if (m_situacao)
        m_situacao->setText(situacaoOS(m_os.situacao()));
    carregarLinhas();
    if (m_adiantamentos) {
        const auto ads = m_os.adiantamentos();
        m_adiantamentos->setRowCount(int(ads.size()));
        for (int r = 0; r < ads.size(); ++r) {
            m_adiantamentos->setItem(r, 0, new QTableWidgetItem(ads[r].formaDescricao));
            m_adiantamentos->setItem(r, 1, new QTableWidgetItem(ads[r].data.toString(QStringLiteral("dd/MM/yyyy"))));
            m_adiantamentos->setItem(r, 2, new QTableWidgetItem(ads[r].valor.toStringBR(2)));
        }
    }
}

void TfrmCadOS::carregarLinhas()
{
    // The garment layout has no tabs and shows the lines together; the general one asks for those
    // of the chosen tab.
    const QList<LinhaOS> ls = m_roupa ? m_os.linhas() : m_os.linhas(aba());
    m_linhas->setRowCount(int(ls.size()));
    for (int r = 0; r < ls.size(); ++r) {
        const LinhaOS& l = ls[r];
        QStringList t;
        if (m_roupa)
            t = {l.qtd.toStringBR(0), l.tamanho, l.numero, l.nome, l.discriminacao, l.detalhe, l.preco.toStringBR(2), l.total.toStringBR(2)};
        else
            t = {l.produto ? QString::number(l.produto) : QString(), l.discriminacao, l.qtd.toStringBR(3), l.preco.toStringBR(2),
                 l.total.toStringBR(2), l.funcionario ? m_dados.PegaNomePessoa(l.funcionario) : QString(),
                 l.dataTermino.toString(QStringLiteral("dd/MM/yyyy"))};
        // Preto and Branco have no entry, so like a line without a colour they fall back to black
        // text. The shades differ from those of the palette buttons.
        static const QHash<QString, QColor> cor = {{QStringLiteral("Amarelo"), QColor(Qt::darkYellow)}, {QStringLiteral("Verde"), QColor(Qt::darkGreen)}, {QStringLiteral("Cinza"), QColor(Qt::gray)}, {QStringLiteral("Azul Claro"), QColor(0, 150, 220)}, {QStringLiteral("Lilas"), QColor(128, 0, 128)}, {QStringLiteral("Azul Escuro"), QColor(Qt::blue)}};
        for (int c = 0; c < t.size(); ++c) {
            auto* item = new QTableWidgetItem(t[c]);
            // Each cell carries the code of its line, so the handlers can identify it from the
            // first cell. The row number would not do, since it changes with the tab and with
            // deletions.
            item->setData(Qt::UserRole, l.codigo);
            if (m_roupa)
                item->setForeground(cor.value(l.cor, QColor(Qt::black)));
            m_linhas->setItem(r, c, item);
        }
    }
    // The completion date, column 6, has a meaning for services alone and is hidden on the parts
    // tab.
    if (!m_roupa)
        m_linhas->setColumnHidden(6, aba() != AbaOS::Servicos);
    // Some handlers call only this method after changing a line, so the totals are refreshed here
    // as well as in carregar.
    for (auto it = m_totais.cbegin(); it != m_totais.cend(); ++it)
        it.value()->setText(m_os.dinheiro(it.key()).toStringBR(2));
}

void TfrmCadOS::lerCampos()
{
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QString campo = it.key();
        const QString t = it.value()->text();
        // The code is not the user's to change and the count is not a column. The money fields
        // have their own handlers in montarTotais, which pass on parsed amounts; reading them here
        // would store "10,00" as text.
        if (campo == QLatin1String("CODIGO") || campo == QLatin1String("QUANTIDADE_GERAR") || campo.startsWith(QLatin1String("DESC_"))
            || campo.startsWith(QLatin1String("VL_")) || campo == QLatin1String("SUBTOTAL") || campo == QLatin1String("TOTAL_PRODUTOS"))
            continue;
        if (campo.startsWith(QLatin1String("REC_"))) {
            const QString c = campo.mid(4);
            // An order without a prescription stays without one; writing the fields here would
            // create it.
            if (m_os.receita.isEmpty())
                continue;
            // The dates and the three text fields are picked by name, and what remains is taken as
            // a measure. Measures are stored as text with two decimals: "-1,25" becomes "-1.25",
            // and empty or unreadable text becomes zero.
            if (c.startsWith(QLatin1String("DATA")))
                m_os.receita.insert(c, lerData(t));
            else if (c == QLatin1String("NUMERO_RECEITA") || c == QLatin1String("PROF_RESPONSAVEL") || c == QLatin1String("OBSERVACOES"))
                m_os.receita.insert(c, t.toUpper());
            else
                m_os.receita.insert(c, lerValor(t).value_or(Currency()).toString(2));
            continue;
        }
        // The name decides how the text is read. PREVISAO_ENTREGA is a date without the DATA
        // prefix and has to be named. Dates and times that cannot be read become typed nulls, an
        // empty code or year becomes 0, and other text is stored in upper case.
        if (campo.startsWith(QLatin1String("DATA")) || campo == QLatin1String("PREVISAO_ENTREGA"))
            m_os.definir(campo, lerData(t));
        else if (campo.startsWith(QLatin1String("HORA")))
            m_os.definir(campo, QTime::fromString(t, QStringLiteral("HH:mm")).isValid() ? QVariant(QTime::fromString(t, QStringLiteral("HH:mm"))) : QVariant(QMetaType(QMetaType::QTime)));
        else if (campo.startsWith(QLatin1String("FK_")) || campo == QLatin1String("ANO"))
            m_os.definir(campo, t.trimmed().isEmpty() ? QVariant(0) : QVariant(t.toInt()));
        else
            m_os.definir(campo, t.toUpper());
    }
    for (auto it = m_memos.cbegin(); it != m_memos.cend(); ++it)
        m_os.definir(it.key(), it.value()->toPlainText());
    if (m_cliente) {
        // An editable combo keeps its selected index when the user types over the text, so the
        // choice counts only while the text still equals the item. Otherwise the typed name is
        // stored in NOME, in upper case and cut to 50 characters.
        const int c = m_cliente->currentData().toInt();
        if (m_cliente->currentIndex() >= 0 && c > 0 && m_cliente->currentText() == m_cliente->itemText(m_cliente->currentIndex()))
            m_os.escolherCliente(c);
        else
            m_os.definir(QStringLiteral("NOME"), m_cliente->currentText().toUpper().left(50));
    }
}

void TfrmCadOS::gravarLinha()
{
    // Starts from a new line and replaces it with the stored one when the edited code is found.
    // Values that have no entry field are carried over in this way and are not lost on saving.
    LinhaOS l = m_os.novaLinha(aba());
    for (const LinhaOS& x : m_os.linhas())
        if (x.codigo == m_linhaEditada)
            l = x;
    const auto txt = [this](const char* c) { return m_camposLinha.value(QLatin1String(c))->text(); };
    if (m_roupa) {
        l.tamanho = txt("TAMANHO").toUpper();
        l.numero = txt("NUMERO");
        l.nome = txt("NOME").toUpper();
        l.detalhe = txt("DETALHE").toUpper();
    } else {
        const int produto = txt("FK_PRODUTO").toInt();
        // The product's data is fetched only when the code has changed. The description,
        // technician, quantity and price from the fields are put over it afterwards, so what the
        // user typed has the last word.
        if (produto != l.produto && produto > 0)
            m_os.escolherProduto(l, produto);
        l.discriminacao = txt("DISCRIMINACAO").toUpper();
        l.funcionario = txt("FK_FUNCIONARIO").toInt();
    }
    const auto q = lerValor(txt("QTD"));
    const auto p = lerValor(txt("PRECO"));
    // Both numbers are checked while l is still a local copy, so a refusal leaves the order's
    // lines as they were. Empty text passes as zero and is left to the order logic to judge.
    if (!q || !p) {
        m_dialogos.mensagem(!q ? QStringLiteral("Quantidade Inválida!") : QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Erro);
        return;
    }
    l.qtd = *q;
    l.preco = *p;
    // The header is read before the reload below, which would otherwise put the old values back
    // into its fields.
    lerCampos();
    // If the order refuses the line, the fields and the edited code stay as they are, so the user
    // can correct the entry and press Enter again.
    if (!m_os.gravarLinha(l, aba()))
        return;
    // With 0 no stored line matches, so the next entry starts from a new one. The focus returns to
    // the first entry field for it.
    m_linhaEditada = 0;
    for (QLineEdit* e : m_camposLinha)
        e->clear();
    carregar();
    m_camposLinha.value(m_roupa ? QStringLiteral("QTD") : QStringLiteral("FK_PRODUTO"))->setFocus();
}

void TfrmCadOS::excluirLinha()
{
    const auto* i = m_linhas->item(m_linhas->currentRow(), 0);
    // Delete reaches this method through the event filter, so a read-only order has to be refused
    // here.
    if (!i || m_somenteLeitura)
        return;
    if (m_os.excluirLinha(i->data(Qt::UserRole).toInt())) {
        // The deleted code must not remain as the line being edited.
        m_linhaEditada = 0;
        carregar();
    }
}

void TfrmCadOS::receber()
{
    // The header is read first because the fields are loaded again when the dialog closes. The
    // dialog works on this same order object, so the reload also shows the new advance.
    lerCampos();
    TFOSAdiatamento a(m_dados, m_dialogos, m_os, this);
    executarDialogo(a);
    carregar();
}

void TfrmCadOS::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (k == Qt::Key_F2) {
        lerCampos();
        // A saved garment order stays open and is shown again, while a general one closes. If
        // saving is refused, the editor stays open with the typed text.
        if (m_os.salvar()) {
            if (m_roupa)
                carregar();
            else
                accept();
        }
        return;
    }
    if (k == Qt::Key_F3) {
        QPushButton* b = m_botoes.value(Qt::Key_F3);
        if (!b->isEnabled())
            return;
        // The button is off while finalizar runs. Should it open a message window, a second F3
        // arriving meanwhile stops at the test above and does not finalize twice.
        b->setEnabled(false);
        lerCampos();
        const bool fim = m_os.finalizar();
        b->setEnabled(true);
        if (fim)
            accept();
        return;
    }
    if (m_roupa && (k == Qt::Key_F6 || k == Qt::Key_F7 || k == Qt::Key_F8)) {
        lerCampos();
        m_os.gerarLinhas(m_campos.value(QStringLiteral("QUANTIDADE_GERAR"))->text());
        carregar();
        return;
    }
    if (!m_roupa && (k == Qt::Key_F6 || k == Qt::Key_F7)) {
        // The key presses the button, so it obeys the enabled state that the current line has set.
        QPushButton* b = m_botoes.value(k);
        if (b->isEnabled())
            b->click();
        return;
    }
    if (k == Qt::Key_Escape) {
        // Calls the override below, so the questions of the garment layout are asked before the
        // editor closes.
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Besides Esc, the window's close button leads here, since QDialog's closeEvent calls reject. A
// general order closes without a question.
void TfrmCadOS::reject()
{
    if (m_roupa) {
        // In a garment order, Esc has no effect while the grid of lines has the focus.
        if (m_linhas->hasFocus())
            return;
        if (!m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja sair?"))
            || !m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?")))
            return;
    }
    QDialog::reject();
}

bool TfrmCadOS::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Handled here for whichever child has the focus and then consumed; if let through, the key
    // could be handled again when it reaches the dialog.
    if (ehTeclaDeFuncao(k->key()) || k->key() == Qt::Key_Escape) {
        keyPressEvent(k);
        return true;
    }
    // Delete alone removes the line, while Ctrl+Delete is left to the grid.
    if (o == m_linhas && k->key() == Qt::Key_Delete && !(k->modifiers() & Qt::ControlModifier)) {
        excluirLinha();
        return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return QDialog::eventFilter(o, e);
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (campo && m_camposLinha.values().contains(campo)) {
        // Cuts the prefix from the object name: "LIN_QTD" gives "QTD".
        const QString nome = campo->objectName().mid(4);
        if (nome == QLatin1String("FK_PRODUTO") && !campo->text().trimmed().isEmpty()) {
            // This line serves just to ask for the product's description and price and is then
            // dropped. The line that is really stored is put together by gravarLinha from the
            // fields.
            LinhaOS l = m_os.novaLinha(aba());
            if (m_os.escolherProduto(l, campo->text().toInt())) {
                m_camposLinha.value(QStringLiteral("DISCRIMINACAO"))->setText(l.discriminacao);
                m_camposLinha.value(QStringLiteral("PRECO"))->setText(l.preco.toStringBR(2));
                // The quantity is proposed as 1 only when nothing is there, so a number already
                // typed is kept.
                if (m_camposLinha.value(QStringLiteral("QTD"))->text().isEmpty())
                    m_camposLinha.value(QStringLiteral("QTD"))->setText(QStringLiteral("1"));
            }
        }
        // The text search runs only without a product code; once a product is known, the
        // description can be changed freely and Enter does not replace it.
        if (nome == QLatin1String("DISCRIMINACAO") && m_camposLinha.value(QStringLiteral("FK_PRODUTO"))->text().trimmed().isEmpty()) {
            // Type-ahead: the first product of the tab matching what was typed.
            if (const auto p = m_os.produtoPorTexto(aba(), campo->text())) {
                LinhaOS l = m_os.novaLinha(aba());
                m_os.escolherProduto(l, *p);
                m_camposLinha.value(QStringLiteral("FK_PRODUTO"))->setText(QString::number(*p));
                campo->setText(l.discriminacao);
                m_camposLinha.value(QStringLiteral("PRECO"))->setText(l.preco.toStringBR(2));
                if (m_camposLinha.value(QStringLiteral("QTD"))->text().isEmpty())
                    m_camposLinha.value(QStringLiteral("QTD"))->setText(QStringLiteral("1"));
            }
        }
        // Enter moves on through the entry fields and saves the line on the last one. That is
        // PRECO in the garment layout and FK_FUNCIONARIO in the general one, as the two methods
        // that build the fields lay them out.
        const bool ultimo = nome == (m_roupa ? QLatin1String("PRECO") : QLatin1String("FK_FUNCIONARIO"));
        if (ultimo)
            gravarLinha();
        else
            focusNextChild();
        // Consuming Enter keeps it from QDialog, which would press a default button. The same
        // holds for the other fields below.
        return true;
    }
    focusNextChild();
    return true;
}

// --- advance and variant picker -------------------------------------------------------------

TFOSAdiatamento::TFOSAdiatamento(TDados& dados, Dialogos& dialogos, OrdemServico& os, QWidget* pai)
    : QDialog(pai)
    , m_dialogos(dialogos)
    , m_os(os)
{
    setObjectName(QStringLiteral("TFOSAdiatamento"));
    setWindowTitle(QStringLiteral("Pagamento de Ordem de Serviço"));
    auto* f = new QFormLayout(this);
    m_forma = new QComboBox(this);
    // Payment forms of the types F and N cannot be used for an advance, so they are not offered.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO FROM FORMA_PAGAMENTO WHERE TIPO NOT IN ('F', 'N') ORDER BY DESCRICAO"));
    while (q.next())
        m_forma->addItem(q.value(1).toString(), q.value(0));
    // The form with code 1 is proposed. If it is not in the list, findData gives -1 and the
    // maximum turns that into the first entry.
    m_forma->setCurrentIndex(qMax(0, m_forma->findData(1)));
    auto* aReceber = new QLineEdit(os.valorAReceber().toStringBR(2), this);
    aReceber->setReadOnly(true);
    m_valor = new QLineEdit(this);
    m_data = new QLineEdit(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), this);
    m_data->setInputMask(QStringLiteral("99/99/9999"));
    f->addRow(QStringLiteral("Valor à Receber:"), aReceber);
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    f->addRow(QStringLiteral("Valor Recebido:"), m_valor);
    f->addRow(QStringLiteral("Recebido Em:"), m_data);
    auto* bs = new QHBoxLayout;
    auto* gravar = new QPushButton(QStringLiteral("F5 | Gravar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"), this);
    bs->addWidget(gravar);
    bs->addWidget(cancelar);
    f->addRow(bs);
    // Enter is meant to move between the fields, so the buttons must not react to it.
    gravar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    resize(460, 180);
    connect(gravar, &QPushButton::clicked, this, [this] {
        // The local button has the same name as the method and hides it here, hence the explicit
        // this. The dialog closes only when the advance was recorded.
        if (this->gravar())
            accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_valor->setFocus();
}

bool TFOSAdiatamento::gravar()
{
    const auto v = lerValor(m_valor->text());
    if (!v) {
        m_dialogos.mensagem(QStringLiteral("Valor Inválido!"), Dialogos::Tipo::Erro);
        return false;
    }
    const QDate d = QDate::fromString(m_data->text(), QStringLiteral("dd/MM/yyyy"));
    // A date that cannot be read falls back to today. An empty amount arrives as zero, and whether
    // that is acceptable is for the order logic to decide.
    return m_os.receberAdiantamento(m_forma->currentData().toInt(), *v, d.isValid() ? d : QDate::currentDate());
}

void TFOSAdiatamento::keyPressEvent(QKeyEvent* e)
{
    // F5 does the same as the save button, and a refusal leaves the dialog open with the values
    // typed.
    if (e->key() == Qt::Key_F5) {
        if (gravar())
            accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

TFrmGradeOS::TFrmGradeOS(TDados& dados, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
{
    setObjectName(QStringLiteral("TFrmGradeOS"));
    setWindowTitle(QStringLiteral("Grade de Produto"));
    auto* l = new QVBoxLayout(this);
    m_grade = novaGrade(this, {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Qtd."), QStringLiteral("Preço")});
    l->addWidget(m_grade);
    l->addWidget(new QLabel(QStringLiteral("Enter escolhe a grade  |  Esc fecha sem escolher"), this));
    resize(560, 320);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { escolher(); });
}

void TFrmGradeOS::AbreGrade(int produto)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO FROM PRODUTO_GRADE WHERE FK_PRODUTO = ? ORDER BY DESCRICAO"), {produto});
    // The rows are emptied first, so the method can be called again for another product.
    m_grade->setRowCount(0);
    while (q.next()) {
        const int r = m_grade->rowCount();
        m_grade->insertRow(r);
        m_grade->setItem(r, 0, new QTableWidgetItem(q.value(0).toString()));
        m_grade->setItem(r, 1, new QTableWidgetItem(q.value(1).toString()));
        m_grade->setItem(r, 2, new QTableWidgetItem(q.value(2).toString()));
        m_grade->setItem(r, 3, new QTableWidgetItem(dinheiroDe(q.value(3)).toStringBR(3)));
        auto* p = new QTableWidgetItem(dinheiroDe(q.value(4)).toStringBR(2));
        // The cell shows two decimals, but the price is kept with four beside it. A price of
        // 12.3456 is therefore passed on in full when the row is chosen, and not as the shortened
        // text.
        p->setData(Qt::UserRole, dinheiroDe(q.value(4)).toString(4));
        m_grade->setItem(r, 4, p);
    }
    // Selecting the first row lets Enter choose at once. A product without variants leaves no
    // current row.
    if (m_grade->rowCount())
        m_grade->setCurrentCell(0, 0);
    m_grade->setFocus();
}

void TFrmGradeOS::escolher()
{
    const int r = m_grade->currentRow();
    // Without a current row there is nothing to choose, and the dialog stays open.
    if (r < 0)
        return;
    // Both results are set before accept closes the dialog, because the caller reads them from the
    // object as soon as it returns.
    idGrade = m_grade->item(r, 0)->text().toInt();
    aPreco = dinheiroDe(m_grade->item(r, 4)->data(Qt::UserRole));
    accept();
}

void TFrmGradeOS::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        escolher();
        return;
    }
    // Esc is left to QDialog, which closes the window without touching the result.
    QDialog::keyPressEvent(e);
}

// --- certificates ---------------------------------------------------------------------------

TfrmLaudo::TfrmLaudo(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : TelaListaPeriodo(dados, dialogos, m_logica, QStringLiteral("Laudo de Classificação"), pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmLaudo"));
    // Has to be called here and not in the base class, because the logic that supplies the columns
    // exists only from this point on.
    prepararColunas();
    botoes({{Qt::Key_F2, QStringLiteral("F2 | Novo")}, {Qt::Key_F3, QStringLiteral("F3 | Alterar")}, {Qt::Key_F4, QStringLiteral("F4 - Cancelar")}, {Qt::Key_F5, QStringLiteral("F5 | Atualizar")}, {Qt::Key_F6, QStringLiteral("F6 | Imprimir")}, {Qt::Key_F7, QStringLiteral("F7 | Visualizar")}, {Qt::Key_F9, QStringLiteral("F9 | Email")}});
    m_painel = new QGroupBox(QStringLiteral("Tipo de Impressão"), this);
    auto* lp = new QHBoxLayout(m_painel);
    auto* resumido = new QPushButton(QStringLiteral("Resumido"), m_painel);
    auto* detalhado = new QPushButton(QStringLiteral("Detalhado"), m_painel);
    auto* sair = new QPushButton(QStringLiteral("Sair"), m_painel);
    lp->addWidget(resumido);
    lp->addWidget(detalhado);
    lp->addWidget(sair);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_painel);
    m_painel->hide();
    // Both buttons use the same report data; only the template differs.
    connect(resumido, &QPushButton::clicked, this, [this] { mostrarImpressao(QStringLiteral("RelLaudo.fr3")); });
    connect(detalhado, &QPushButton::clicked, this, [this] { mostrarImpressao(QStringLiteral("RelLaudoD.fr3")); });
    connect(sair, &QPushButton::clicked, m_painel, &QWidget::hide);
    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    mostrarEditor = [](QDialog& d) { d.exec(); };
    // The report data is fetched when a button is pressed, so it belongs to the certificate that
    // is current then.
    mostrarImpressao = [this](const QString& modelo) { relatorio::visualizarRelatorio(this, modelo, m_logica.dadosRelatorio()); };
    abrirEmail = [this](const std::function<void(EmailLogica&)>& preparar) { abrirDialogoEmail(m_dados, m_dialogos, this, preparar); };
}

void TfrmLaudo::showEvent(QShowEvent* e)
{
    TelaListaPeriodo::showEvent(e);
    // Set at each show, before the test for the first one, because the field is shared program
    // state and another window may have put its own name there.
    m_dados.vForm = objectName();
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_logica.aoMostrar();
    mostrarPrimeiraVez();
}

QString TfrmLaudo::textoRodape() const
{
    // A situation outside this table, or no current certificate, leaves the second part of the
    // footer empty.
    static const QHash<QString, QString> nomes = {{QStringLiteral("A"), QStringLiteral("ABERTO")}, {QStringLiteral("F"), QStringLiteral("FECHADO")}, {QStringLiteral("C"), QStringLiteral("CANCELADO")}};
    return QStringLiteral("Laudos: %1    %2").arg(m_logica.linhas().size()).arg(nomes.value(m_logica.situacaoAtual()));
}

void TfrmLaudo::abrirEditor(int codigo, bool somenteLeitura)
{
    {
        // The inner block ends the editor's life before the list is read again below. Code 0 makes
        // it start a new certificate.
        TfrmCadLaudo editor(m_dados, m_dialogos, codigo, somenteLeitura, this);
        mostrarEditor(editor);
    }
    m_logica.atualizar();
    atualizar();
    m_pesquisa->setFocus();
}

void TfrmLaudo::tecla(int t)
{
    switch (t) {
    case Qt::Key_F2:
        abrirEditor(0, false);
        break;
    case Qt::Key_F3:
        // The logic decides whether the certificate may be changed; on a refusal no editor is
        // opened.
        if (m_logica.alterar())
            abrirEditor(m_logica.codigoAtual(), false);
        break;
    case Qt::Key_F4:
        m_logica.cancelar();
        atualizar();
        break;
    case Qt::Key_F5:
        m_logica.atualizar();
        atualizar();
        break;
    case Qt::Key_F6:
        m_painel->show();
        break;
    case Qt::Key_F7:
        // F7 opens the same editor for reading, provided there is a current certificate.
        if (m_logica.codigoAtual() > 0)
            abrirEditor(m_logica.codigoAtual(), true);
        break;
    case Qt::Key_F8:
        if (m_logica.consulta().colunaData())
            m_inicio->setFocus();
        else
            m_pesquisa->setFocus();
        break;
    case Qt::Key_F9: {
        if (m_logica.codigoAtual() <= 0)
            break;
        QPushButton* b = m_botoes.value(Qt::Key_F9);
        // The button stays off while the PDF is made and the e-mail dialog is open, and
        // keyPressEvent ignores the key of a disabled button. An empty path means there is no PDF,
        // and then no e-mail is offered.
        b->setEnabled(false);
        const QString pdf = m_logica.gerarPdf();
        // The path is copied into the function, because the e-mail dialog calls it later, when it
        // has its own logic object to be filled in.
        if (!pdf.isEmpty())
            abrirEmail([this, pdf](EmailLogica& e) { m_logica.prepararEmail(e, pdf); });
        b->setEnabled(true);
        break;
    }
    default:
        break;
    }
}

TfrmCadLaudo::TfrmCadLaudo(TDados& dados, Dialogos& dialogos, int codigo, bool somenteLeitura, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmCadLaudo"));
    setWindowTitle(QStringLiteral("Lançamento de Laudo"));
    if (codigo > 0)
        m_logica.abrir(codigo);
    else
        m_logica.novo();
    m_logica.somenteLeitura = somenteLeitura;
    auto* raiz = new QVBoxLayout(this);
    auto* cab = new QGridLayout;
    // The counter gives each control its place and is shared by both helpers. With four columns, n
    // = 5 falls in column 1, with its label in row 2 and the field in row 3. It must go back to 0
    // before the second group, whose grid starts anew with five columns.
    int n = 0;
    const auto campo = [&](QGridLayout* g, const char* nome, const char* rotulo, int colunas = 4) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        m_campos.insert(QString::fromLatin1(nome), e);
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), this), (n / colunas) * 2, n % colunas);
        g->addWidget(e, (n / colunas) * 2 + 1, n % colunas);
        ++n;
        return e;
    };
    const auto simNao = [&](QGridLayout* g, const char* nome, const char* rotulo, bool editavel, int colunas = 4) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
        // An editable combo can show a stored text that is neither of the two answers; a fixed one
        // ignores a text that is not among its items.
        c->setEditable(editavel);
        m_combos.insert(QString::fromLatin1(nome), c);
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), this), (n / colunas) * 2, n % colunas);
        g->addWidget(c, (n / colunas) * 2 + 1, n % colunas);
        ++n;
    };
    campo(cab, "DATA_CLASSIFICACAO", "Data de Classificação")->setInputMask(QStringLiteral("99/99/9999"));
    campo(cab, "CLIENTE", "Empresa");
    campo(cab, "MUNICIPIO_CLASSIFICACAO", "Munícipio de Classificação");
    // The names are the keys of m_logica.campos, so an odd spelling like this one must be kept
    // unless the logic changes with it.
    campo(cab, "LOCAL_CLASSIFICAO", "Local de Classificação");
    campo(cab, "NUMERO_CONTRATO", "Número do Contrato");
    campo(cab, "LACRE", "Lacre");
    campo(cab, "ORIGEM", "Origem");
    campo(cab, "DESTINO", "Destino");
    campo(cab, "PLACA", "Placa");
    campo(cab, "MOTORISTA", "Motorista");
    campo(cab, "CPF_MOTORISTA", "CPF Motorista");
    simNao(cab, "VEICULO_VISTORIA", "Veículo Vistoria", true);
    campo(cab, "PESO_LIQUIDO", "Peso Líquido");
    campo(cab, "PESO_TARA", "Peso Tara");
    campo(cab, "PESO_BRUTO", "Peso Bruto");
    campo(cab, "NOTA_FISCAL", "Nota Fiscal");
    campo(cab, "PRODUTO", "Produto");
    campo(cab, "TIPO_PRODUTO", "Tipo de Produto");
    raiz->addLayout(cab);
    auto* itens = new QGroupBox(QStringLiteral("Itens de Classificação"), this);
    auto* gi = new QGridLayout(itens);
    n = 0;
    for (const auto& [nome, rotulo] : QList<std::pair<const char*, const char*>> {
             {"QUEIMADOS", "Queimados"}, {"ARDIDOS", "Ardidos"}, {"MOFADOS", "Mofados"}, {"AVARIADOS", "Avariados"}, {"IMPUREZAS", "Imperezas"}, {"AMASSADOS", "Amassados"}, {"UMIDADE", "Umidade"}, {"ESVERDEADOS", "Esverdeados"}, {"PICADOS", "Picados"}, {"FERMENTADOS", "Fermentados"}})
        campo(gi, nome, rotulo, 5);
    simNao(gi, "INSETOS", "Insetos", false, 5);
    simNao(gi, "SEMENTES_TOXICAS", "Semtentes Tóxica", false, 5);
    campo(gi, "CLASSIFICADOR", "Classificador", 5);
    QLineEdit* numero = campo(gi, "LAUDO", "Número do Laudo ", 5);
    numero->setReadOnly(true);
    raiz->addWidget(itens);
    auto* bs = new QHBoxLayout;
    m_salvar = botaoTecla(this, QStringLiteral("F2 - Salvar"));
    m_finalizar = botaoTecla(this, QStringLiteral("F3 - Finalizar"));
    QPushButton* sair = botaoTecla(this, QStringLiteral("Esc | Sair"));
    bs->addWidget(m_salvar);
    bs->addWidget(m_finalizar);
    bs->addWidget(sair);
    bs->addStretch();
    raiz->addLayout(bs);
    connect(m_salvar, &QPushButton::clicked, this, [this] {
        lerCampos();
        // The fields are loaded again only after a successful save, so a refusal leaves the typed
        // text for correction.
        if (m_logica.salvar())
            carregar();
    });
    connect(m_finalizar, &QPushButton::clicked, this, [this] {
        // The button is off while the logic works, which blocks a second F3 too. Afterwards it
        // comes back only if the logic is not read-only by then.
        m_finalizar->setEnabled(false);
        lerCampos();
        const bool fecha = m_logica.finalizar();
        m_finalizar->setEnabled(!m_logica.somenteLeitura);
        carregar();
        if (fecha)
            QDialog::accept();
    });
    connect(sair, &QPushButton::clicked, this, &TfrmCadLaudo::reject);
    // The controls are disabled one by one and not through the dialog, so the exit button remains
    // usable.
    if (somenteLeitura) {
        m_salvar->setEnabled(false);
        m_finalizar->setEnabled(false);
        for (QLineEdit* e : m_campos)
            e->setEnabled(false);
        for (QComboBox* c : m_combos)
            c->setEnabled(false);
    }
    for (QLineEdit* e : m_campos) {
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        e->installEventFilter(this);
    }
    carregar();
    resize(960, 520);
}

void TfrmCadLaudo::carregar()
{
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QVariant v = m_logica.campos.value(it.key());
        // Numbers are shown in the Brazilian form with two decimals: 1234.5 becomes "1.234,50",
        // which lerValor turns back into 1234.50 when the fields are read.
        if (v.typeId() == QMetaType::QDate)
            it.value()->setText(textoData(v));
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            it.value()->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2));
        else
            it.value()->setText(v.toString());
    }
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it)
        it.value()->setCurrentText(m_logica.campos.value(it.key()).toString());
}

void TfrmCadLaudo::lerCampos()
{
    // This list decides which fields are numbers. A numeric field added to the form must be
    // entered here too, or its text would be stored as it was typed.
    static const QStringList reais = {QStringLiteral("PESO_LIQUIDO"), QStringLiteral("PESO_TARA"), QStringLiteral("PESO_BRUTO"), QStringLiteral("QUEIMADOS"),
                                      QStringLiteral("ARDIDOS"), QStringLiteral("MOFADOS"), QStringLiteral("AVARIADOS"), QStringLiteral("IMPUREZAS"),
                                      QStringLiteral("AMASSADOS"), QStringLiteral("UMIDADE"), QStringLiteral("ESVERDEADOS"), QStringLiteral("PICADOS"),
                                      QStringLiteral("FERMENTADOS")};
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QString t = it.value()->text().trimmed();
        // The certificate number is only displayed and does not come from the user, so it is not
        // written back.
        if (it.key() == QLatin1String("LAUDO"))
            continue;
        // Fields are converted by name: an unreadable date becomes a null, an unreadable weight or
        // percentage becomes 0, and an empty invoice number becomes a null, which keeps it
        // distinct from 0.
        if (it.key() == QLatin1String("DATA_CLASSIFICACAO"))
            m_logica.campos.insert(it.key(), lerData(t));
        else if (reais.contains(it.key()))
            m_logica.campos.insert(it.key(), lerValor(t).value_or(Currency()).toDouble());
        else if (it.key() == QLatin1String("NOTA_FISCAL"))
            m_logica.campos.insert(it.key(), t.isEmpty() ? QVariant() : QVariant(t.toInt()));
        else
            m_logica.campos.insert(it.key(), t.toUpper());
    }
    // Answers are stored in upper case with five characters at most; SIM and NÃO fit, and the
    // limit matters for the combo that accepts free text.
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it)
        m_logica.campos.insert(it.key(), it.value()->currentText().toUpper().left(5));
}

// The selection is queued and not made at once because this filter runs before the field has
// handled the focus event. On a mouse click, the press that follows would also clear a selection
// made here.
bool TfrmCadLaudo::eventFilter(QObject* o, QEvent* e)
{
    // Entering a field selects its text, so a typed value replaces the 0,00 of a new one.
    if (e->type() == QEvent::FocusIn)
        if (auto* l = qobject_cast<QLineEdit*>(o))
            QMetaObject::invokeMethod(l, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(o, e);
}

void TfrmCadLaudo::keyPressEvent(QKeyEvent* e)
{
    // The key presses the button, so both run the same handler, and a disabled button disables its
    // key.
    if (e->key() == Qt::Key_F2 && m_salvar->isEnabled()) {
        m_salvar->click();
        return;
    }
    if (e->key() == Qt::Key_F3 && m_finalizar->isEnabled()) {
        m_finalizar->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmCadLaudo::reject()
{
    // The logic decides whether the window may be left; if it says no, the dialog stays open.
    if (m_logica.sair())
        QDialog::reject();
}

void registrarTelasOS()
{
    // The shell opens the garment list under the item's variant name in a garment shop.
    registrarTela(QStringLiteral("MNServicos"), QStringLiteral("TfrmConsOS"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsOS(d, g, pai); });
    registrarTela(QStringLiteral("MNServicos") + QLatin1String(kVarianteRoupa), QStringLiteral("TfrmConsOS_Roupa"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsOS_Roupa(d, g, pai); });
    registrarTela(QStringLiteral("ClassificaodeSementes1"), QStringLiteral("TfrmLaudo"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmLaudo(d, g, pai); });
}

} // namespace quorel::pessoas
