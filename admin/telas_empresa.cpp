/*
 * Builds and runs the windows for the company (list and editor), the accountants and the SoftHouse
 * data. Each window keeps its rules in a logic object, while field binders and grid models fetch
 * the current Dataset through a lambda. Input goes from a Qt signal to the logic, mostly inside
 * executar, and the screen is then filled again from the row. Since executar can return with its
 * work unfinished, results come back in flags that start as false. Where there is a city list, it
 * has to be filled before the row is shown, or the row's city finds no entry.
 */
#include "admin/telas_empresa.h"

#include "admin/empresa.h"
#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "app/shell/estilo.h"
#include "db/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::admin {

using pessoas::executar;

namespace {

// A maximo of 0 leaves Qt's own length limit in place; the accountant's read-only code field uses
// linha(0) for that.
QLineEdit* linha(int maximo, QWidget* pai = nullptr)
{
    auto* e = new QLineEdit(pai);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

// NoFocus leaves the focus in the field being edited when the button is clicked, so the click
// alone does not fire that field's editingFinished. With autoDefault off, Enter in a field of a
// dialog does not press the button.
QPushButton* botao(const QString& texto)
{
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Only digits and the control keys in a tax-code field.
class SoDigitos : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key. That happens for a single printable character that is not a
    // digit: "7" passes, "a" and "-" do not. Backspace, Tab and the arrows carry a control
    // character or no text, so they still reach the field.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit())
                return true;
        }
        return QObject::eventFilter(o, e);
    }
};

// Enter moves to the next field in every field of the window (lists included).
void enterComoTab(QWidget* janela)
{
    // One filter object serves the whole window and is deleted with it. findChildren sees just the
    // widgets already parented to the window, so this has to be called after the layouts and pages
    // are in place.
    auto* enter = new pessoas::EnterComoTab(janela);
    for (QWidget* w : janela->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(enter);
}

// Reads a number typed the Brazilian way and rounds it to two decimals. Dots are dropped as
// thousands separators before the comma becomes the decimal point: "1.234,56" turns into
// "1234.56", and "7,129" gives 712.9, rounded to 713, so 7.13. Empty text or text that is no
// number gives 0.
double numeroDigitado(const QString& texto)
{
    QString t = texto.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    return qRound64(t.toDouble() * 100) / 100.0;
}

} // namespace

// --- company editor ------------------------------------------------------------------------------

TfrmEmpresa::TfrmEmpresa(TDados& dados, Dialogos& dialogos, QWidget* pai, pessoas::ServicosPessoa servicos)
    : DialogoRegistro(dialogos, pai)
    , m_logica(dados, dialogos, std::move(servicos))
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmEmpresa"));
    setWindowTitle(QStringLiteral("Dados da Empresa"));
    // The dataset is asked for at the time of use instead of being kept as a reference, so the
    // binder works on whatever m_logica.empresa() returns at that moment.
    m_campos = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.empresa(); }, this);
    auto* filtroDigitos = new SoDigitos(this);

    auto* raiz = new QVBoxLayout(this);
    m_paginas = new QTabWidget;
    raiz->addWidget(m_paginas, 1);

    // "Dados Básico".
    auto* basico = new QWidget;
    auto* g = new QGridLayout(basico);
    int l = 0;
    const auto rotulo = [&g](const QString& t, int linhaG, int col) { g->addWidget(new QLabel(t), linhaG, col); };
    m_tipo = new QComboBox;
    m_tipo->addItems({QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    m_campos->combo(m_tipo, QStringLiteral("TIPO"), {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    rotulo(QStringLiteral("Pessoa"), l, 0);
    g->addWidget(m_tipo, l, 1);
    // The CPF/CNPJ field stays out of m_campos: typing goes through m_logica.alterarCNPJ and
    // carregar() writes the text back. That is why campo() has to answer for it by name.
    m_documento = linha(20);
    m_documento->setObjectName(QStringLiteral("CNPJ"));
    auto* f2Cnpj = botao(QStringLiteral("F2 | Buscar CNPJ"));
    auto* doc = new QHBoxLayout;
    doc->addWidget(m_documento, 1);
    doc->addWidget(f2Cnpj);
    rotulo(QStringLiteral("CPF/CNPJ"), l, 2);
    g->addLayout(doc, l, 3);
    ++l;
    auto* ie = linha(20);
    m_campos->texto(ie, QStringLiteral("IE"));
    rotulo(QStringLiteral("Inscrição Estadual"), l, 0);
    g->addWidget(ie, l, 1);
    auto* cnae = linha(20);
    m_campos->texto(cnae, QStringLiteral("CNAE"));
    rotulo(QStringLiteral("CNAE"), l, 2);
    g->addWidget(cnae, l, 3);
    ++l;
    auto* razao = linha(50);
    m_campos->texto(razao, QStringLiteral("RAZAO"));
    rotulo(QStringLiteral("Razão Social"), l, 0);
    g->addWidget(razao, l, 1, 1, 3);
    ++l;
    auto* fantasia = linha(50);
    m_campos->texto(fantasia, QStringLiteral("FANTASIA"));
    rotulo(QStringLiteral("Nome Fantasia"), l, 0);
    g->addWidget(fantasia, l, 1, 1, 3);
    ++l;
    m_cep = linha(9);
    m_cep->setObjectName(QStringLiteral("CEP"));
    m_campos->texto(m_cep, QStringLiteral("CEP"));
    auto* f2Cep = botao(QStringLiteral("F2 | Buscar CEP"));
    auto* cep = new QHBoxLayout;
    cep->addWidget(m_cep, 1);
    cep->addWidget(f2Cep);
    rotulo(QStringLiteral("CEP"), l, 0);
    g->addLayout(cep, l, 1);
    auto* numero = linha(10);
    m_campos->texto(numero, QStringLiteral("NUMERO"));
    rotulo(QStringLiteral("Número"), l, 2);
    g->addWidget(numero, l, 3);
    ++l;
    auto* endereco = linha(50);
    m_campos->texto(endereco, QStringLiteral("ENDERECO"));
    rotulo(QStringLiteral("Endereço"), l, 0);
    g->addWidget(endereco, l, 1, 1, 3);
    ++l;
    auto* bairro = linha(35);
    m_campos->texto(bairro, QStringLiteral("BAIRRO"));
    rotulo(QStringLiteral("Bairro"), l, 0);
    g->addWidget(bairro, l, 1);
    // Also outside m_campos. The item data holds the city's id, which showEvent loads, carregar()
    // looks up and the activated handler passes to the logic.
    m_cidade = new QComboBox;
    m_cidade->setObjectName(QStringLiteral("CIDADE"));
    m_cidade->setEditable(false);
    rotulo(QStringLiteral("Cidade"), l, 2);
    g->addWidget(m_cidade, l, 3);
    ++l;
    auto* fone = linha(20);
    m_campos->texto(fone, QStringLiteral("FONE"));
    rotulo(QStringLiteral("Telefone"), l, 0);
    g->addWidget(fone, l, 1);
    auto* email = linha(100);
    // The last argument turns off the upper-casing, so the address is kept as typed.
    m_campos->texto(email, QStringLiteral("EMAIL"), false);
    rotulo(QStringLiteral("E-mail"), l, 2);
    g->addWidget(email, l, 3);
    ++l;
    auto* crt = new QComboBox;
    crt->addItems({QStringLiteral("1 - SIMPLES NACIONAL"), QStringLiteral("2 - SIMPLES NACIONAL - EXCESSO DE SUBLIMITE"),
                   QStringLiteral("3 - REGIME NORMAL")});
    // Shown text and stored value are paired by position: the third entry, "3 - REGIME NORMAL",
    // stands for "3". A new entry has to go into both lists at the same place.
    m_campos->combo(crt, QStringLiteral("CRT"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    rotulo(QStringLiteral("Regime Tributário"), l, 0);
    g->addWidget(crt, l, 1);
    auto* ramo = new QComboBox;
    ramo->addItems(ramosDoSistema());
    // The codes "0" to "3" follow the order of ramosDoSistema(), so both lists have to keep the
    // same length and order.
    m_campos->combo(ramo, QStringLiteral("RAMO_SISTEMA"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    rotulo(QStringLiteral("Ramo específico do sistema"), l, 2);
    g->addWidget(ramo, l, 3);
    ++l;
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("LOGOMARCA"));
    m_logo->setFixedSize(160, 90);
    m_logo->setFrameShape(QFrame::Box);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setToolTip(QStringLiteral("Clique para escolher o logotipo (*.bmp)"));
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release and opens the
    // file chooser.
    m_logo->installEventFilter(this);
    auto* escolher = botao(QStringLiteral("Escolher..."));
    auto* limpar = botao(QStringLiteral("Limpar"));
    auto* logo = new QHBoxLayout;
    logo->addWidget(m_logo);
    auto* lb = new QVBoxLayout;
    lb->addWidget(escolher);
    lb->addWidget(limpar);
    lb->addStretch();
    logo->addLayout(lb);
    logo->addStretch();
    rotulo(QStringLiteral("Logotipo"), l, 0);
    g->addLayout(logo, l, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(l + 1, 1);
    m_paginas->addTab(basico, QStringLiteral("Dados Básico"));

    // "Imposto Padrão - Consulte seu contador".
    m_impostos = new QTabWidget;
    auto* normal = new QWidget;
    auto* fn = new QFormLayout(normal);
    // Pairs of column name and label. The column names are plain ASCII, while some labels carry
    // accents and are therefore read with fromUtf8 below.
    const std::pair<const char*, const char*> padrao[] {
        {"CFOP", "CFOP Dentro do Estado"},
        {"CST_ICMS", "CST ICMS Dentro do Estado"},
        {"CSOSN", "CSOSN Dentro do Estado"},
        {"CFOP_EXTERNO", "CFOP Fora do Estado"},
        {"CST_EXTERNO", "CST ICMS Fora do Estado"},
        {"CSOSN_EXTERNO", "CSOSN Fora do Estado"},
        {"CST_ENTRADA", "CST PIS/COFINS Entrada"},
        {"CST_SAIDA", "CST PIS/COFINS Saída"},
        {"CST_IPI", "CST IPI"},
    };
    for (const auto& [campo, titulo] : padrao) {
        // One length serves the whole page: four characters fit a CFOP, and the shorter CST and
        // CSOSN codes fit within it.
        auto* e = linha(4);
        e->installEventFilter(filtroDigitos);
        m_campos->texto(e, QString::fromLatin1(campo));
        fn->addRow(QString::fromUtf8(titulo), e);
    }
    auto* restaura = botao(QStringLiteral("Restaura Padrões"));
    fn->addRow(QString(), restaura);
    m_impostos->addTab(normal, QStringLiteral("Normal"));

    auto* porTipo = new QWidget;
    auto* pt = new QHBoxLayout(porTipo);
    m_situacoes = new QListWidget;
    m_situacoes->setMaximumWidth(260);
    pt->addWidget(m_situacoes);
    auto* fs = new QFormLayout;
    const std::pair<const char*, const char*> situacao[] {
        {"CFOP_DENTRO", "CFOP Dentro do Estado"},
        {"CFOP_FORA", "CFOP Fora do Estado"},
        {"CST_DENTRO", "CST Dentro do Estado"},
        {"CST_FORA", "CST Fora do Estado"},
        {"CSOSN_DENTRO", "CSOSN Dentro do Estado"},
        {"CSOSN_FORA", "CSOSN Fora do Estado"},
        {"ALIQ_ICMS_P_DENTRO", "% ICMS Dentro do Estado"},
        {"ALIQ_ICMS_P_FORA", "% ICMS Fora do Estado"},
        {"CSTIPI", "CST IPI"},
    };
    for (const auto& [campo, titulo] : situacao) {
        const QString c = QString::fromLatin1(campo);
        // The length follows from the column's name: 8 for the rates, 4 for a CFOP, 2 for CSTIPI
        // and 3 for what remains, so CST_DENTRO and CSOSN_FORA both take 3.
        auto* e = linha(c.startsWith(QLatin1String("ALIQ")) ? 8 : c.startsWith(QLatin1String("CFOP")) ? 4
                            : c == QLatin1String("CSTIPI")                                            ? 2
                                                                                                      : 3);
        e->setObjectName(c);
        // The rates are left without the digit filter because they need the decimal comma.
        if (!c.startsWith(QLatin1String("ALIQ")))
            e->installEventFilter(filtroDigitos);
        m_camposSituacao.insert(c, e);
        fs->addRow(QString::fromUtf8(titulo), e);
        // textEdited fires for the user's typing and not for setText, so mostrarSituacao() can
        // fill the fields without writing back. The value goes to the selected row of the list at
        // every keystroke: a rate as a number, a code as text.
        connect(e, &QLineEdit::textEdited, this, [this, c](const QString& t) {
            m_logica.definirSituacao(m_situacoes->currentRow(), c,
                                     c.startsWith(QLatin1String("ALIQ")) ? QVariant(numeroDigitado(t)) : QVariant(t));
        });
        // Chooses the code table to check against. The underscore in "CST_" matters: it keeps
        // CSTIPI out of the first case, so that column reaches "IPI". CFOP and rate columns end
        // with an empty type and get no check.
        const QString tipo = c.startsWith(QLatin1String("CST_")) ? QStringLiteral("CST")
            : c.startsWith(QLatin1String("CSOSN"))               ? QStringLiteral("CSOSN")
            : c == QLatin1String("CSTIPI")                       ? QStringLiteral("IPI")
                                                                 : QString();
        if (!tipo.isEmpty())
            connect(e, &QLineEdit::editingFinished, this, [this, e, c, tipo] {
                // While fields are being filled, a change of focus must not start a check, hence
                // the flag is tested first. A code that verificarCodigo accepts is left as it is.
                if (m_carregando || m_logica.verificarCodigo(tipo, e->text()))
                    return;
                // clear() does not emit textEdited, so the refused code has to be emptied in the
                // situation's row as well; otherwise the field would look blank while the row kept
                // the code. The focus then goes back for another try.
                e->clear();
                m_logica.definirSituacao(m_situacoes->currentRow(), c, QString());
                e->setFocus();
            });
    }
    auto* repassa = botao(QStringLiteral("Repassa para todos\nos produtos"));
    repassa->setObjectName(QStringLiteral("btnRepassa"));
    fs->addRow(QString(), repassa);
    pt->addLayout(fs, 1);
    m_impostos->addTab(porTipo, QStringLiteral("Por Tipo de Tributação"));
    m_paginas->addTab(m_impostos, QStringLiteral("Imposto Padrão - Consulte seu contador"));

    auto* botoes = new QHBoxLayout;
    auto* gravar = new QPushButton(QStringLiteral("F5 | Gravar"));
    auto* sair = new QPushButton(QStringLiteral("Esc | Sair"));
    for (auto* b : {gravar, sair}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(36);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);

    // Runs once all the fields exist. The window's own filters are installed further down, and Qt
    // calls the filter installed last first, so F2 is seen by eventFilter() before the Enter
    // filter.
    enterComoTab(this);
    // Lets the logic ask for a refill when it has changed the row by itself.
    m_logica.aoMudar = [this] { carregar(); };
    // The products' update shows its progress form.
    m_logica.repassar = [this] { TControllerEmpresa::RepassaTributacaoProdutos(m_logica.dados(), m_dialogos, this); };
    // The local button named gravar hides the method of that name, so the call has to be qualified
    // with the class.
    connect(gravar, &QPushButton::clicked, this, [this] { DialogoRegistro::gravar(); });
    connect(sair, &QPushButton::clicked, this, [this] { reject(); });
    connect(f2Cnpj, &QPushButton::clicked, this, [this] { pesquisarCNPJ(); });
    connect(f2Cep, &QPushButton::clicked, this, [this] { pesquisarCEP(); });
    connect(escolher, &QPushButton::clicked, this, [this] { escolherLogo(); });
    connect(limpar, &QPushButton::clicked, this, [this] {
        m_logica.limparLogo();
        carregar();
    });
    connect(restaura, &QPushButton::clicked, this, [this] {
        executar(m_dialogos, [this] { m_logica.restauraPadroes(); });
        carregar();
    });
    // feito stays false when the work is refused or breaks off, and the user then remains on the
    // same tab. After a completed run the fields are reloaded and both tab levels go back to their
    // first page.
    connect(repassa, &QPushButton::clicked, this, [this] {
        bool feito = false;
        executar(m_dialogos, [this, &feito] { feito = m_logica.repassaParaTodos(); });
        if (feito) {
            carregar();
            m_paginas->setCurrentIndex(0);
            m_impostos->setCurrentIndex(0);
        }
    });
    // Reacts to typing alone; the setText in carregar() does not come back here.
    connect(m_documento, &QLineEdit::textEdited, this, [this](const QString& t) {
        executar(m_dialogos, [this, &t] { m_logica.alterarCNPJ(t); });
    });
    // currentIndexChanged also fires when carregar() sets the combo from the row, and the flag
    // keeps that from pulling the focus to the document field.
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando)
            m_documento->setFocus();
    });
    // The logic may change the row when this field is left, so the text is read back from the row
    // afterwards instead of being trusted as typed.
    connect(fantasia, &QLineEdit::editingFinished, this, [this, fantasia] {
        if (m_carregando)
            return;
        m_logica.saiuDaFantasia();
        fantasia->setText(m_logica.empresa().texto(QStringLiteral("FANTASIA")));
    });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so showing a row
    // does not count as choosing a city.
    connect(m_cidade, &QComboBox::activated, this, [this](int i) {
        executar(m_dialogos, [this, i] { m_logica.escolherCidade(m_cidade->itemData(i).toInt()); });
    });
    // Tab 1 is "Por Tipo de Tributação". The situations have to be opened before carregar(), which
    // builds the list from m_logica.situacoes().
    connect(m_impostos, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 1 || m_carregando)
            return;
        executar(m_dialogos, [this] { m_logica.abrirSituacoes(); });
        carregar();
        m_situacoes->setFocus();
    });
    // Entering the tax page starts on "Normal". If the inner tab stood at 1, the change to 0 runs
    // the handler above, which returns at once for an index other than 1.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && !m_carregando)
            m_impostos->setCurrentIndex(0);
    });
    connect(m_situacoes, &QListWidget::currentRowChanged, this, [this] { mostrarSituacao(); });
    m_documento->installEventFilter(this);
    m_cep->installEventFilter(this);
    resize(900, 640);
}

TfrmEmpresa::~TfrmEmpresa() = default;

// CNPJ and CIDADE are held as members and answered here; other names are looked up among the bound
// fields.
QWidget* TfrmEmpresa::campo(const QString& nome) const
{
    if (nome == QLatin1String("CNPJ"))
        return m_documento;
    if (nome == QLatin1String("CIDADE"))
        return m_cidade;
    return m_campos->widget(nome);
}

// An unknown name gives a null pointer, the map's default value.
QWidget* TfrmEmpresa::campoSituacao(const QString& nome) const
{
    return m_camposSituacao.value(nome);
}

// Fills the whole window from the row and the situations. m_carregando is on meanwhile, so signals
// caused by the filling are not taken for the user's actions. It ends as false whatever it was
// before, so carregar() must not be called from inside another filling.
void TfrmEmpresa::carregar()
{
    m_carregando = true;
    m_campos->carregar();
    Dataset& e = m_logica.empresa();
    // setText moves the cursor to the end, which would disturb someone typing in the middle of the
    // number. A focused field whose text already matches the row is therefore left alone.
    if (!m_documento->hasFocus() || m_documento->text() != e.texto(QStringLiteral("CNPJ")))
        m_documento->setText(e.ativo() ? e.texto(QStringLiteral("CNPJ")) : QString());
    // Without an active row the search is for -1. An id that is not in the list makes findData
    // return -1, and index -1 shows no city at all.
    m_cidade->setCurrentIndex(m_cidade->findData(e.ativo() ? e.valor(QStringLiteral("ID_CIDADE")).toInt() : -1));
    QImage imagem;
    const QByteArray bytes = e.ativo() ? e.valor(QStringLiteral("LOGOMARCA")).toByteArray() : QByteArray();
    // The picture is fitted into the 160 x 90 label less 4 pixels each way, so 156 x 86, with its
    // proportions kept: 312 x 100 becomes 156 x 50. Empty or undecodable bytes lead to the text
    // instead.
    if (!bytes.isEmpty() && imagem.loadFromData(bytes)) {
        m_logo->setPixmap(QPixmap::fromImage(imagem.scaled(m_logo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        m_logo->setPixmap(QPixmap());
        m_logo->setText(QStringLiteral("(sem logotipo)"));
    }
    // clear() loses the selection, so the row is remembered first. It is then limited to the new
    // length: row 5 in a list that now has 3 entries becomes row 2. With nothing selected, -1 is
    // raised to 0.
    const int atual = qMax(0, m_situacoes->currentRow());
    m_situacoes->clear();
    for (const auto& s : m_logica.situacoes())
        m_situacoes->addItem(s.value(QStringLiteral("DESCRICAO")).toString());
    if (m_situacoes->count() > 0)
        m_situacoes->setCurrentRow(qMin(atual, m_situacoes->count() - 1));
    m_carregando = false;
    // Called directly as well, so that with an empty list, where no row gets selected, the fields
    // are still blanked and disabled.
    mostrarSituacao();
}

// Shows the selected situation, or empty disabled fields when there is none. The index is checked
// against the logic's list too, since the widget's list and that one are filled at different
// moments. The flag is put back to its earlier value because carregar() triggers this through
// currentRowChanged while its own filling is still going on.
void TfrmEmpresa::mostrarSituacao()
{
    const int i = m_situacoes->currentRow();
    const bool tem = i >= 0 && i < m_logica.situacoes().size();
    const bool antes = m_carregando;
    m_carregando = true;
    for (auto it = m_camposSituacao.cbegin(); it != m_camposSituacao.cend(); ++it) {
        it.value()->setEnabled(tem);
        QVariant v = tem ? m_logica.situacoes()[i].value(it.key()) : QVariant();
        QString t = v.toString();
        // Rates are shown with a comma and two decimals: 17.5 becomes "17,50", a form
        // numeroDigitado can read back. A null rate stays blank instead of showing as zero.
        if (tem && it.key().startsWith(QLatin1String("ALIQ")) && !v.isNull())
            t = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2);
        it.value()->setText(t);
    }
    m_carregando = antes;
}

// An empty name means there is nothing to focus. For a field on the first page that page is
// brought forward before the focus is set, so the cursor is on view. The parameter hides the
// method campo, hence this->campo.
void TfrmEmpresa::focar(const QString& campo)
{
    if (campo.isEmpty())
        return;
    if (QWidget* w = this->campo(campo)) {
        if (m_paginas->widget(0)->isAncestorOf(w))
            m_paginas->setCurrentIndex(0);
        w->setFocus();
    }
}

bool TfrmEmpresa::gravarRegistro()
{
    // The buttons take no focus and F5 does not move it, so the field being edited may not have
    // finished. Going to the first page and the Pessoa combo makes it lose focus, and its
    // editingFinished handler runs before the logic saves.
    m_paginas->setCurrentIndex(0);
    m_tipo->setFocus();
    return m_logica.gravar();
}

bool TfrmEmpresa::sairDoRegistro()
{
    return m_logica.sair();
}

// The refill comes first, so the focus lands on a field that already shows the row's value.
void TfrmEmpresa::mostrarRegistro()
{
    carregar();
    focar(m_logica.foco());
}

void TfrmEmpresa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The cities come before carregar(), which looks up the row's city in this list. This is
    // repeated whenever the window is shown.
    executar(m_dialogos, [this] { pessoas::carregarCidades(m_logica.dados(), m_cidade); });
    m_paginas->setCurrentIndex(0);
    carregar();
    m_tipo->setFocus();
}

// Empty digits, also left by a failure in the first step, mean no query is made. The answer is
// applied just when consultarCNPJ reports success, but the row is shown again in every case, which
// also puts the focus where the logic wants it.
void TfrmEmpresa::pesquisarCNPJ()
{
    QString digitos;
    executar(m_dialogos, [&] { digitos = m_logica.documentoParaConsulta(); });
    TPessoaCNPJ resposta;
    if (!digitos.isEmpty() && pessoas::consultarCNPJ(this, m_dialogos, m_logica.servicos(), digitos, resposta))
        executar(m_dialogos, [&] { m_logica.aplicarCNPJ(resposta); });
    mostrarRegistro();
}

// Queries while the row is being edited, using the CEP stored in the row, not the widget's text.
// Several addresses may come back, and aplicarCEP gets the whole list.
void TfrmEmpresa::pesquisarCEP()
{
    QList<TEnderecoCEP> enderecos;
    if (m_logica.empresa().editando()
        && pessoas::consultarCEP(this, m_dialogos, m_logica.servicos(), m_logica.empresa().texto(QStringLiteral("CEP")), enderecos))
        executar(m_dialogos, [&] { m_logica.aplicarCEP(enderecos); });
    mostrarRegistro();
}

void TfrmEmpresa::escolherLogo()
{
    const auto arquivo = m_dialogos.abrirArquivo(QStringLiteral("Logotipo da empresa"), QStringLiteral("Bitmaps (*.bmp)"));
    // A cancelled chooser or an empty path leaves the present logo untouched.
    if (!arquivo || arquivo->isEmpty())
        return;
    m_logica.carregarLogo(*arquivo);
    carregar();
}

// Handles a click on the logo and F2 in the two fields that have a search. Returning true ends the
// key there; F2 in another field goes on to the base class.
bool TfrmEmpresa::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_logo && e->type() == QEvent::MouseButtonRelease) {
        escolherLogo();
        return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
        if (o == m_documento) {
            pesquisarCNPJ();
            return true;
        }
        if (o == m_cep) {
            pesquisarCEP();
            return true;
        }
    }
    return DialogoRegistro::eventFilter(o, e);
}

// --- company list --------------------------------------------------------------------------------

TfrmConsEmpresa::TfrmConsEmpresa(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmConsEmpresa"));
    setWindowTitle(QStringLiteral("Empresa"));
    auto* raiz = new QVBoxLayout(this);
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    raiz->addWidget(m_lista->box());
    m_grade = new QTableView;
    pessoas::prepararGrade(m_grade);
    // The model also fetches its dataset on use, and its columns are taken from the search
    // definition, the same source as the titles in atualizarTela().
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.empresas(); },
                                          pessoas::colunasGrade(m_logica.pesquisa()), this);
    m_grade->setModel(m_modelo);
    raiz->addWidget(m_grade, 1);
    auto* bb = new QHBoxLayout;
    m_novo = botao(QStringLiteral("F2 | Novo"));
    m_alterar = botao(QStringLiteral("F3 | Alterar"));
    m_novo->setMinimumHeight(36);
    m_alterar->setMinimumHeight(36);
    bb->addWidget(m_novo);
    bb->addWidget(m_alterar);
    bb->addStretch();
    raiz->addLayout(bb);

    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_lista->ligar(m_grade, m_modelo);
    // The typed text and the clicked column go to the logic; aoAbrir is the way back, through
    // which the titles and the search caption are refreshed.
    m_lista->aoDigitar([this](const QString& t) { executar(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aoOrdenar([this](int c) { executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    connect(m_novo, &QPushButton::clicked, this, [this] { abrirEditor(true, {}); });
    // The grid's current row and the dataset's position are separate, so the dataset is moved to
    // the selected row before the logic is asked to edit. With no row selected it stays where it
    // is.
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        if (m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        abrirEditor(false, {});
    });
    // click() would work on a hidden button too, so the visibility test is what keeps a user
    // without the right to alter from editing by double-click.
    connect(m_grade, &QTableView::doubleClicked, this, [this] {
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    // Opens the editor for a new company or for the given code. The window lives on the stack
    // until it is closed. Its row is prepared first, and if that breaks off, pronto is still false
    // and no window appears. When mostrarEditor is set, it takes the place of the modal exec().
    m_logica.setAbridor([this](bool novo, const QVariant& codigo) {
        TfrmEmpresa editor(m_dados, m_dialogos, this, servicos);
        bool pronto = false;
        executar(m_dialogos, [&] {
            if (novo)
                editor.logica().novo();
            else
                editor.logica().alterar(codigo);
            pronto = true;
        });
        if (!pronto)
            return;
        if (mostrarEditor)
            mostrarEditor(editor);
        else
            editor.exec();
    });
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    // The rights have to be loaded before the buttons are shown or hidden. Later the buttons'
    // visibility stands for the right itself, in abrirEditor() and in the double-click.
    executar(m_dialogos, [this] { m_logica.carregarDireitos(); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.podeAlterar());
}

TfrmConsEmpresa::~TfrmConsEmpresa() = default;

// Common path of the buttons and the F2 and F3 keys, so the right is tested here once more through
// the button's visibility. The button is disabled during the call, which stops a second click, and
// enabled again because executar returns even when the work fails. The focus ends in the search
// line.
void TfrmConsEmpresa::abrirEditor(bool novo, const QVariant&)
{
    QPushButton* b = novo ? m_novo : m_alterar;
    if (!b->isVisible())
        return;
    b->setEnabled(false);
    executar(m_dialogos, [this, novo] { novo ? m_logica.novo() : m_logica.alterar(); });
    b->setEnabled(true);
    m_pesquisa->setFocus();
}

void TfrmConsEmpresa::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

// The search is opened and the columns are sized on the first show alone. Coming back to the
// window later leaves the text, order and position as they were.
void TfrmConsEmpresa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    pessoas::larguras(m_grade, m_logica.pesquisa());
    // The two names share what the window has left, so the last columns are never cut off.
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_pesquisa->setFocus();
}

// F3 moves the dataset to the grid's row first, just as the button does.
void TfrmConsEmpresa::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: abrirEditor(true, {}); return;
    case Qt::Key_F3:
        if (m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        abrirEditor(false, {});
        return;
    case Qt::Key_F5: m_pesquisa->setFocus(); return;
    default: QWidget::keyPressEvent(e);
    }
}

bool TfrmConsEmpresa::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // These keys are taken from the search line and the grid before they see them; an item view
    // would otherwise treat F2 as its own edit key.
    if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3 || k->key() == Qt::Key_F5) {
        keyPressEvent(k);
        return true;
    }
    // Enter leaves the search for the results. It is tested before tecla(), so the search helper
    // does not receive it.
    if (o == m_pesquisa && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        m_grade->setFocus();
        return true;
    }
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    return QWidget::eventFilter(o, e);
}

// --- accountants ---------------------------------------------------------------------------------

TfrmContador::TfrmContador(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : DialogoListaEdicao(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmContador"));
    setWindowTitle(QStringLiteral("Contadores"));

    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    ll->addWidget(m_lista->box());
    m_grade = new QTableView;
    pessoas::prepararGrade(m_grade);
    m_modelo = new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.contadores(); },
                                          pessoas::colunasGrade(m_logica.pesquisa()), this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    ll->addWidget(m_grade, 1);
    auto* bb = new QHBoxLayout;
    m_novo = botao(QStringLiteral("F2 | Novo"));
    m_alterar = botao(QStringLiteral("F3 | Alterar"));
    m_imprimir = botao(QStringLiteral("F4 | Imprimir"));
    for (auto* b : {m_novo, m_alterar, m_imprimir}) {
        b->setMinimumHeight(36);
        bb->addWidget(b);
    }
    bb->addStretch();
    ll->addLayout(bb);
    // The order of the two addWidget calls is relied upon: the list is page 0 and the edit form
    // page 1, the index paginaEdicao() selects.
    m_paginas->addWidget(lista);

    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* g = new QGridLayout;
    m_campos = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.contadores(); }, this);
    // The code is for display: read-only and skipped by the focus.
    auto* codigo = linha(0);
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    m_campos->texto(codigo, QStringLiteral("CODIGO"));
    g->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
    g->addWidget(codigo, 0, 1);
    int l = 1;
    // Adds a labelled, bound line on the next grid row. l is captured by reference, so the rows
    // added by hand between the calls (CEP, city, UF) have to advance it too.
    const auto campo = [&](const QString& coluna, const QString& titulo, int maximo, bool maiusculas = true) {
        auto* e = linha(maximo);
        m_campos->texto(e, coluna, maiusculas);
        g->addWidget(new QLabel(titulo), l, 0);
        g->addWidget(e, l, 1);
        ++l;
        return e;
    };
    campo(QStringLiteral("NOME"), QStringLiteral("Nome"), 50);
    campo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ/CPF"), 15);
    campo(QStringLiteral("CRC"), QStringLiteral("CRC"), 10);
    // The CEP is typed through its mask and stored as its eight digits.
    m_cep = new QLineEdit;
    m_cep->setObjectName(QStringLiteral("CEP"));
    // The mask takes eight digits and draws the separators itself: 12345678 appears as 12.345-678.
    m_cep->setInputMask(QStringLiteral("99.999-999;_"));
    g->addWidget(new QLabel(QStringLiteral("CEP")), l, 0);
    g->addWidget(m_cep, l, 1);
    ++l;
    campo(QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 50);
    campo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 10);
    campo(QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), 40);
    m_cidade = new QComboBox;
    m_cidade->setObjectName(QStringLiteral("COD_MUN"));
    g->addWidget(new QLabel(QStringLiteral("Cidade")), l, 0);
    g->addWidget(m_cidade, l, 1);
    ++l;
    auto* uf = new QComboBox;
    uf->addItems(ContadorLogica::estados());
    m_campos->combo(uf, QStringLiteral("UF"), ContadorLogica::estados());
    g->addWidget(new QLabel(QStringLiteral("UF")), l, 0);
    g->addWidget(uf, l, 1);
    ++l;
    campo(QStringLiteral("EMAIL"), QStringLiteral("Email"), 70, false);
    campo(QStringLiteral("FONE"), QStringLiteral("Fone"), 12);
    g->setColumnStretch(1, 1);
    el->addLayout(g);
    el->addStretch();
    // botoesEdicao creates both buttons and hands them back through these pointers, which is why
    // the text can be changed right after.
    QPushButton *gravar = nullptr, *cancelar = nullptr;
    el->addLayout(botoesEdicao(gravar, cancelar, 36));
    cancelar->setText(QStringLiteral("Esc | Sair"));
    m_paginas->addWidget(edicao);

    // The CEP is stored by hand because the mask's separators must not reach the row: "12.345-678"
    // is reduced to "12345678". Outside an edit nothing is written.
    connect(m_cep, &QLineEdit::textEdited, this, [this] {
        if (m_logica.editando())
            m_logica.contadores().definir(QStringLiteral("CEP"), rotinas::SomenteNumero(m_cep->text()).left(8));
    });
    connect(m_cidade, &QComboBox::activated, this, [this](int i) {
        if (m_logica.editando())
            m_logica.contadores().definir(QStringLiteral("COD_MUN"), m_cidade->itemData(i));
    });
    enterComoTab(this);
    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { executar(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aoOrdenar([this](int c) { executar(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.pesquisa().aceitaCaractere(c); };
    connect(m_grade, &QTableView::doubleClicked, this, [this] {
        if (m_alterar->isVisible() && m_logica.alterar())
            paginaEdicao();
    });
    connect(m_novo, &QPushButton::clicked, this, [this] {
        bool ok = false;
        executar(m_dialogos, [this, &ok] { ok = m_logica.novo(); });
        if (ok)
            paginaEdicao();
    });
    // As in the company list, the dataset is moved to the selected row first. The edit page opens
    // just when the logic agrees to the change.
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        if (m_grade->currentIndex().row() >= 0)
            m_modelo->irPara(m_grade->currentIndex().row());
        if (m_logica.alterar())
            paginaEdicao();
    });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(gravar, &QPushButton::clicked, this, [this] { this->gravar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    // Installed after the Enter filter, so this window's eventFilter() sees the search line's keys
    // first.
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    executar(m_dialogos, [this] { m_logica.carregarDireitos(); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.direitoAlterar());
    resize(760, 560);
}

// Leaves the logic's edit also when the window is destroyed without passing through
// deixarEdicao().
TfrmContador::~TfrmContador()
{
    m_logica.sair();
}

QWidget* TfrmContador::campo(const QString& nome) const
{
    if (nome == QLatin1String("COD_MUN"))
        return m_cidade;
    if (nome == QLatin1String("CEP"))
        return m_cep;
    return m_campos->widget(nome);
}

void TfrmContador::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Both steps share one executar, so a failure while loading the cities also skips aoMostrar().
    // The list page is shown either way.
    executar(m_dialogos, [this] {
        pessoas::carregarCidades(m_logica.dados(), m_cidade);
        m_logica.aoMostrar();
    });
    paginaLista();
}

void TfrmContador::atualizarTela()
{
    m_lista->mostrar(m_logica.pesquisa().titulos(), m_logica.pesquisa().coluna(), m_logica.legendaPesquisa());
}

// Expects the logic to have a row in insertion or edit already, which novo() and alterar() see to.
// The CEP and the city are not in m_campos and are filled here; neither setText nor
// setCurrentIndex triggers the handlers that write to the row.
void TfrmContador::paginaEdicao()
{
    m_campos->carregar();
    m_cep->setText(m_logica.contadores().texto(QStringLiteral("CEP")));
    m_cidade->setCurrentIndex(m_cidade->findData(m_logica.contadores().valor(QStringLiteral("COD_MUN")).toInt()));
    m_paginas->setCurrentIndex(1);
    if (QWidget* w = campo(QStringLiteral("NOME")))
        w->setFocus();
}

// Leaving is not refused here: the result is true once m_logica.sair() has run.
bool TfrmContador::deixarEdicao()
{
    m_logica.sair();
    return true;
}

// A successful save returns to the list. Otherwise the edit page stays open and the focus goes to
// the field named by the logic, if it has a widget.
void TfrmContador::gravar()
{
    bool ok = false;
    executar(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
    if (ok) {
        paginaLista();
    } else if (QWidget* w = campo(m_logica.foco())) {
        w->setFocus();
    }
}

void TfrmContador::imprimir()
{
    // The button is off while the report runs, so a second click cannot start another one.
    m_imprimir->setEnabled(false);
    executar(m_dialogos, [this] { m_logica.imprimir(this); });
    m_imprimir->setEnabled(true);
}

// The keys depend on the page: F2, F3, F4 and F6 work on the list, F5 saves on the edit page. F2
// and F3 do nothing while their button is hidden. What is left goes to QDialog, where Esc leads to
// reject().
void TfrmContador::keyPressEvent(QKeyEvent* e)
{
    if (!naEdicao()) {
        switch (e->key()) {
        case Qt::Key_F2: m_novo->isVisible() ? m_novo->click() : void(); return;
        case Qt::Key_F3: m_alterar->isVisible() ? m_alterar->click() : void(); return;
        case Qt::Key_F4: imprimir(); return;
        case Qt::Key_F6: m_pesquisa->setFocus(); return;
        default: break;
        }
    } else if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmContador::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // The range covers F2 to F6, so these keys are routed by keyPressEvent() even when the grid or
    // the search line has the focus, and are consumed there. The search helper gets what remains
    // from the search line.
    if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    return QDialog::eventFilter(o, e);
}

// --- technical responsible -----------------------------------------------------------------------

TfrmRespTecnico::TfrmRespTecnico(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmRespTecnico"));
    setWindowTitle(QStringLiteral("Configuração da SoftHouse"));
    m_campos = new pessoas::VinculoCampos([this]() -> Dataset& { return m_logica.parametro(); }, this);
    auto* raiz = new QVBoxLayout(this);
    auto* painel = new QGroupBox(QStringLiteral("Dados da SoftHouse"));
    auto* f = new QFormLayout(painel);
    // Here the text is kept as typed unless the last argument says otherwise, the reverse of the
    // accountants' form; the company name and the contact ask for capitals.
    const auto campo = [&](const char* coluna, const char* titulo, int maximo, bool maiusculas = false) {
        auto* e = linha(maximo);
        m_campos->texto(e, QString::fromLatin1(coluna), maiusculas);
        f->addRow(QString::fromUtf8(titulo), e);
        return e;
    };
    campo("LINK_TREINAMENTO", "Link treinamento", 200);
    campo("TITULO_SISTEMA", "Título do Sistema", 50);
    campo("SUB_TITULO_SISTEMA", "SubTitulo Sistema", 100);
    campo("EMPRESA", "Razão Social", 50, true);
    campo("SITE", "Site", 100);
    auto* cnpj = campo("CNPJ", "CNPJ", 18);
    // Digits and the control keys only.
    cnpj->installEventFilter(new SoDigitos(this));
    campo("EMAIL_SUPORTE", "Email Contato", 100);
    campo("FONE1", "Fone1", 14);
    campo("FONE2", "Fone2", 14);
    campo("CONTATO", "Contato", 14, true);
    auto* estilo = new QComboBox;
    const QStringList estilos = RespTecnicoLogica::estilos();
    estilo->addItems(estilos);
    // The style's name serves as both the shown text and the stored value, so showEvent can look
    // for it with findText.
    m_campos->combo(estilo, QStringLiteral("ESTILO"), estilos);
    estilo->setObjectName(QStringLiteral("ESTILO"));
    f->addRow(QStringLiteral("Estilo"), estilo);
    auto* bloquear = new QCheckBox(QStringLiteral("Bloquear Personalização"));
    m_campos->marca(bloquear, QStringLiteral("BLOQUEAR_PERSONALIZACAO"));
    f->addRow(QString(), bloquear);
    raiz->addWidget(painel, 1);
    auto* bb = new QHBoxLayout;
    auto* gravar = new QPushButton(QStringLiteral("F5 | Gravar"));
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"));
    for (auto* b : {gravar, cancelar}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(36);
        bb->addWidget(b);
    }
    bb->addStretch();
    raiz->addLayout(bb);
    enterComoTab(this);
    connect(gravar, &QPushButton::clicked, this, [this] { this->gravar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { this->cancelar(); });
    resize(640, 520);
}

TfrmRespTecnico::~TfrmRespTecnico() = default;

QWidget* TfrmRespTecnico::campo(const QString& nome) const
{
    return m_campos->widget(nome);
}

void TfrmRespTecnico::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    executar(m_dialogos, [this] { m_logica.aoMostrar(); });
    // The row is shown before the style is completed below, because an index under 0 is what tells
    // that the row has no style from the list.
    m_campos->carregar();
    // A row without a style shows the one in use.
    if (auto* estilo = qobject_cast<QComboBox*>(campo(QStringLiteral("ESTILO"))); estilo && estilo->currentIndex() < 0)
        estilo->setCurrentIndex(estilo->findText(estiloAtual()));
    if (QWidget* w = campo(QStringLiteral("LINK_TREINAMENTO")))
        w->setFocus();
}

// Moving the focus to the first field makes another field being typed in finish its edit before
// the logic saves. If the save fails, the focus goes to the field the logic names.
void TfrmRespTecnico::gravar()
{
    if (QWidget* w = campo(QStringLiteral("LINK_TREINAMENTO")))
        w->setFocus();
    bool ok = false;
    executar(m_dialogos, [this, &ok] { ok = m_logica.gravar(); });
    if (ok) {
        // Set before closing, so that a reject() arriving from here on does not ask the logic
        // again.
        m_fechando = true;
        accept();
        return;
    }
    if (QWidget* w = campo(m_logica.foco()))
        w->setFocus();
}

// Drops the changes through the logic and closes by QDialog::reject(), going past the override
// below and its call to m_logica.sair().
void TfrmRespTecnico::cancelar()
{
    m_logica.cancelar();
    m_fechando = true;
    QDialog::reject();
}

// Esc and the window's close button arrive here through QDialog. Unless the closing was already
// decided, m_logica.sair() has the last word: false keeps the window open.
void TfrmRespTecnico::reject()
{
    if (m_fechando) {
        QDialog::reject();
        return;
    }
    if (m_logica.sair()) {
        m_fechando = true;
        QDialog::reject();
    }
}

void TfrmRespTecnico::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace quorel::admin
