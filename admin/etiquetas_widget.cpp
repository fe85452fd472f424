/*
 * Shows the stored label layouts in a list and edits one of them on a second page, with a drawn
 * preview. EtiquetasLogica does the database, file and printer work; this code moves values
 * between it and the controls. mostrar fills the editor from a layout and keeps that layout in
 * m_atual, and layoutDaTela builds a layout back from the controls, taking from m_atual what the
 * screen does not show. Saving returns to the list through recarregar, while the preview saves and
 * stays in the editor. Buttons and keys lead to the same methods.
 */
#include "admin/etiquetas_widget.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "devices/labels/etiqueta.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <span>

namespace quorel::admin {

// The sample labels the last "Visualizar" drew, scaled as shops know them (3 pixels a millimetre
// of width, 5 a step of the rows' positions).
class PreviaEtiqueta : public QWidget {
public:
    explicit PreviaEtiqueta(QWidget* pai)
        : QWidget(pai)
    {
        setMinimumHeight(170);
    }
    // The elements hold indexes into the layout's campos, so the layout is copied along with them
    // and the two are replaced together. paintEvent then does not depend on the caller's layout.
    void desenhar(const LayoutEtiqueta& l)
    {
        m_layout = l;
        m_elementos = EtiquetasLogica::previa(l);
        update();
    }
    const QList<ElementoPrevia>& elementos() const { return m_elementos; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
        // A label is painted for the columns that have at least one element. A layout without
        // field rows gives no elements, so just the grey background is drawn.
        QSet<int> colunas;
        for (const ElementoPrevia& e : std::as_const(m_elementos))
            colunas.insert(e.coluna);
        // The width is scaled, while altura, esquerda and topo are used as pixels. With largura 40
        // a label is 120 pixels wide and the next one starts 126 further right, which leaves a gap
        // of 6.
        const int largura = int(m_layout.largura * 3);
        const int altura = int(m_layout.altura);
        for (int c : std::as_const(colunas)) {
            const QRect painel(int(m_layout.esquerda) + c * (largura + 6), int(m_layout.topo), largura, altura);
            p.fillRect(painel, Qt::white);
            p.setPen(Qt::darkGray);
            p.drawRect(painel);
        }
        p.setPen(Qt::black);
        for (const ElementoPrevia& e : std::as_const(m_elementos)) {
            // indice is in range because previa built the elements from this same layout.
            const CampoEtiqueta& f = m_layout.campos[e.indice];
            const QPoint origem(int(m_layout.esquerda) + e.coluna * (largura + 6) + f.coluna * 5,
                                int(m_layout.topo) + f.linha * 5);
            if (e.barras) {
                const QRect r(origem, QSize(int(m_layout.barraLargura * 40), int(m_layout.barraAltura * 5)));
                // A picture of a bar code and not an encoding of e.texto: a bar starts every 3
                // pixels, 1 or 2 pixels wide in turn. With barraLargura 2 and barraAltura 10 the
                // block measures 80 by 50 pixels.
                for (int x = r.left(); x < r.right(); x += 3)
                    p.fillRect(QRect(x, r.top(), (x / 3) % 2 ? 1 : 2, r.height()), Qt::black);
            } else {
                // drawText takes the baseline, so the ascent is added to make the row's position
                // the top of the text, as it is for the bars.
                p.drawText(origem + QPoint(0, p.fontMetrics().ascent()), e.texto);
            }
        }
    }

private:
    LayoutEtiqueta m_layout;
    QList<ElementoPrevia> m_elementos;
};

namespace {
// These names are what the layout stores, and EtiquetasLogica looks them up when printing. A name
// added here and not in its tables would print with the fallback setting; the same goes for the
// two lists below.
const QStringList kModelosTela = {QStringLiteral("etqNenhum"), QStringLiteral("etqPpla"), QStringLiteral("etqPplb"),
                                  QStringLiteral("etqZPLII"), QStringLiteral("etqEpl2"), QStringLiteral("etqEscLabel")};
const QStringList kDpiTela = {QStringLiteral("dpi203"), QStringLiteral("dpi300"), QStringLiteral("dpi600")};
const QStringList kBackFeedTela = {QStringLiteral("bfNone"), QStringLiteral("bfOn"), QStringLiteral("bfOff")};
const QStringList kPortasFixasTela = {QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"),
                                      QStringLiteral("COM2"), QStringLiteral("COM3")};
// The order fixes the grid's column numbers, 0 to 6, which mostrar and layoutDaTela use as plain
// indexes. Here the horizontal multiplier comes before the vertical one, unlike in the exchange
// file.
const QStringList kColunasGradeTela = {QStringLiteral("Campo"), QStringLiteral("Coluna [H]"), QStringLiteral("Linha [V]"),
                                       QStringLiteral("Fonte"), QStringLiteral("Caracteres"), QStringLiteral("Mult. [H]"),
                                       QStringLiteral("Mult. [V]")};

// The spin box rounds to two decimals, the precision the exchange file keeps, and limits what it
// is given to 0 to 9999. The Brazilian locale makes the decimal sign a comma on any machine.
QDoubleSpinBox* spinNumeroEtq(QWidget* pai)
{
    auto* s = new QDoubleSpinBox(pai);
    s->setRange(0, 9999);
    s->setDecimals(2);
    s->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return s;
}

QPushButton* botaoEtq(const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter in a field
    // could then press it.
    b->setAutoDefault(false);
    return b;
}

// A cell without an item and text that is not a whole number both count as 0, so a half-filled row
// can still be read.
int inteiroCelulaEtq(QTableWidget* g, int linha, int coluna)
{
    const QTableWidgetItem* i = g->item(linha, coluna);
    return i ? i->text().trimmed().toInt() : 0;
}
} // namespace

PaginaEtiquetas::PaginaEtiquetas(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados)
{
    setObjectName(QStringLiteral("paginaEtiquetas"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // The order of the two addWidget calls on this stack gives the page numbers tested elsewhere:
    // 0 is the list, 1 the editor.
    m_paginas = new QStackedWidget(this);
    raiz->addWidget(m_paginas);

    // --- "Lista"
    auto* lista = new QWidget(m_paginas);
    lista->setObjectName(QStringLiteral("Lista"));
    auto* ll = new QVBoxLayout(lista);
    m_lista = new QTableWidget(0, 4, lista);
    m_lista->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Modelo"),
                                        QStringLiteral("Porta")});
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_lista->verticalHeader()->hide();
    ll->addWidget(m_lista, 1);
    auto* bl = new QHBoxLayout;
    // The captions name the keys that keyPressEvent handles, so a change to an action or its key
    // belongs in both places.
    const std::pair<QString, std::function<void()>> botoesLista[] = {
        {QStringLiteral("F2 | Novo"), [this] { novo(); }},
        {QStringLiteral("F3 | Alterar"), [this] { alterar(); }},
        {QStringLiteral("Del | Remover"), [this] { remover(); }},
        {QStringLiteral("F6 | Exportar"), [this] { exportar(); }},
        {QStringLiteral("F7 | Importar"), [this] { importar(); }},
    };
    for (const auto& [texto, f] : botoesLista) {
        auto* b = botaoEtq(texto, lista);
        connect(b, &QPushButton::clicked, this, f);
        bl->addWidget(b);
    }
    bl->addStretch();
    ll->addLayout(bl);
    connect(m_lista, &QTableWidget::cellDoubleClicked, this, [this] { alterar(); });
    m_paginas->addWidget(lista);

    // --- "Configurações"
    auto* conf = new QWidget(m_paginas);
    conf->setObjectName(QStringLiteral("Configuracoes"));
    auto* cl = new QVBoxLayout(conf);
    auto* g = new QGridLayout;
    m_descricao = new QLineEdit(conf);
    m_descricao->setMaxLength(50);
    m_largura = spinNumeroEtq(conf);
    m_altura = spinNumeroEtq(conf);
    m_esquerda = spinNumeroEtq(conf);
    m_topo = spinNumeroEtq(conf);
    m_colunas = new QSpinBox(conf);
    // Values above 3 can be entered and saved, but previa has samples for up to three columns and
    // shows nothing beyond that.
    m_colunas->setRange(0, 999);
    m_barraAltura = spinNumeroEtq(conf);
    m_barraLargura = spinNumeroEtq(conf);
    m_barraFina = spinNumeroEtq(conf);
    m_porta = new QComboBox(conf);
    // Editable, so a port that was not found on this machine can be typed, and a stored one can be
    // shown even when the list lacks it.
    m_porta->setEditable(true);
    m_modelo = new QComboBox(conf);
    m_modelo->addItems(kModelosTela);
    m_dpi = new QComboBox(conf);
    m_dpi->addItems(kDpiTela);
    m_backfeed = new QComboBox(conf);
    m_backfeed->addItems(kBackFeedTela);
    const std::pair<const char*, QWidget*> campos[] = {
        {"Descrição", m_descricao},
        {"Largura", m_largura},
        {"Altura", m_altura},
        {"Esquerda", m_esquerda},
        {"Topo", m_topo},
        {"Colunas", m_colunas},
        {"Barra Altura", m_barraAltura},
        {"Barra Largura", m_barraLargura},
        {"Barra Fina", m_barraFina},
        {"Modelo", m_modelo},
        {"DPI Impressão", m_dpi},
        {"BackFeed", m_backfeed},
    };
    int i = 0;
    // Three label and control pairs per row: "Barra Largura", at i = 7, goes to row 2, columns 2
    // and 3. The twelve pairs fill rows 0 to 3, and the port takes row 4 below; a thirteenth pair
    // would land on it.
    for (const auto& [rotulo, w] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), conf), i / 3, (i % 3) * 2);
        g->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    auto* linhaPorta = new QHBoxLayout;
    linhaPorta->addWidget(m_porta, 1);
    auto* buscar = botaoEtq(QStringLiteral("F11 | Buscar portas"), conf);
    linhaPorta->addWidget(buscar);
    g->addWidget(new QLabel(QStringLiteral("Porta"), conf), 4, 0);
    g->addLayout(linhaPorta, 4, 1, 1, 5);
    cl->addLayout(g);

    m_grade = new QTableWidget(0, int(kColunasGradeTela.size()), conf);
    m_grade->setHorizontalHeaderLabels(kColunasGradeTela);
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->verticalHeader()->hide();
    m_grade->setMaximumHeight(190);
    cl->addWidget(m_grade);
    auto* bc = new QHBoxLayout;
    const std::pair<QString, std::function<void()>> botoesConf[] = {
        {QStringLiteral("Ins | Novo campo"), [this] { adicionarCampo(); }},
        {QStringLiteral("F9 | Gravar"), [this] { gravar(); }},
        {QStringLiteral("F5 | Visualizar"), [this] { visualizar(); }},
        {QStringLiteral("F8 | Imprimir"), [this] { imprimir(); }},
        {QStringLiteral("Esc | Voltar"), [this] { voltar(); }},
    };
    for (const auto& [texto, f] : botoesConf) {
        auto* b = botaoEtq(texto, conf);
        connect(b, &QPushButton::clicked, this, f);
        bc->addWidget(b);
    }
    bc->addStretch();
    cl->addLayout(bc);
    m_previa = new PreviaEtiqueta(conf);
    cl->addWidget(m_previa, 1);
    connect(buscar, &QPushButton::clicked, this, [this] { buscarPortas(); });
    m_paginas->addWidget(conf);

    // The serial ports found include the fixed COM names when they exist: each offered once.
    QStringList portas = kPortasFixasTela + EtiquetasLogica::portas();
    portas.removeDuplicates();
    m_porta->addItems(portas);
    m_porta->addItem(QStringLiteral("Digite a porta"));
    // Position 1 is etqPpla, the model a new layout starts with until another one has been shown.
    m_modelo->setCurrentIndex(1);
    // Comes last because it uses the stack and the list, and it leaves the list page in front.
    recarregar();
}

// Returns to the list page and reads it again from the database. Values still in the editor are
// not saved by this.
void PaginaEtiquetas::recarregar()
{
    m_paginas->setCurrentIndex(0);
    // Read before the rows are cleared, since it comes from the current row. The same code is
    // selected again if it still exists; after a removal the selection falls on the first row.
    const int selecionado = codigoSelecionado();
    m_lista->setRowCount(0);
    const QList<LayoutEtiqueta> todos = m_logica.listar();
    for (const LayoutEtiqueta& l : todos) {
        const int r = m_lista->rowCount();
        m_lista->insertRow(r);
        m_lista->setItem(r, 0, new QTableWidgetItem(QString::number(l.codigo)));
        m_lista->setItem(r, 1, new QTableWidgetItem(l.descricao));
        m_lista->setItem(r, 2, new QTableWidgetItem(l.modelo));
        m_lista->setItem(r, 3, new QTableWidgetItem(l.porta));
        if (l.codigo == selecionado)
            m_lista->selectRow(r);
    }
    if (m_lista->currentRow() < 0 && m_lista->rowCount() > 0)
        m_lista->selectRow(0);
    m_lista->setFocus();
}

// 0 stands for no selection; the callers act on codes above 0.
int PaginaEtiquetas::codigoSelecionado() const
{
    const int r = m_lista->currentRow();
    return r >= 0 && m_lista->item(r, 0) ? m_lista->item(r, 0)->text().toInt() : 0;
}

void PaginaEtiquetas::mostrar(const LayoutEtiqueta& l)
{
    // Kept whole because the code, the spacing and each row's visivel have no control on the page;
    // layoutDaTela takes them from here.
    m_atual = l;
    m_descricao->setText(l.descricao);
    m_largura->setValue(l.largura);
    m_altura->setValue(l.altura);
    m_esquerda->setValue(l.esquerda);
    m_topo->setValue(l.topo);
    m_colunas->setValue(l.colunas);
    m_barraAltura->setValue(l.barraAltura);
    m_barraLargura->setValue(l.barraLargura);
    m_barraFina->setValue(l.barraFina);
    m_porta->setCurrentText(l.porta);
    // An empty model, resolution or back-feed leaves its combo as it stands, so a new layout takes
    // over the choice last shown.
    if (!l.modelo.isEmpty())
        m_modelo->setCurrentText(l.modelo);
    if (!l.dpi.isEmpty())
        m_dpi->setCurrentText(l.dpi);
    if (!l.backfeed.isEmpty())
        m_backfeed->setCurrentText(l.backfeed);
    m_grade->setRowCount(0);
    // Each row is created by adicionarCampo, which puts the combo in column 0 and zeros in the
    // rest, and is then overwritten. setItem deletes the item it replaces, so nothing has to be
    // freed here.
    for (const CampoEtiqueta& f : l.campos) {
        adicionarCampo();
        const int r = m_grade->rowCount() - 1;
        // The cast relies on adicionarCampo, the one place that sets the widget of column 0, and
        // always to a QComboBox.
        static_cast<QComboBox*>(m_grade->cellWidget(r, 0))->setCurrentText(f.descricao);
        const QString valores[] = {QString::number(f.coluna), QString::number(f.linha), f.fontes,
                                   QString::number(f.caracteres), QString::number(f.multHorizontal),
                                   QString::number(f.multVertical)};
        for (int c = 0; c < 6; ++c)
            m_grade->setItem(r, c + 1, new QTableWidgetItem(valores[c]));
    }
    // An empty layout clears the samples of the layout edited before; the preview stays blank
    // until "Visualizar".
    m_previa->desenhar(LayoutEtiqueta {});
    m_paginas->setCurrentIndex(1);
    m_descricao->setFocus();
}

// Reads the controls without changing them or m_atual. The code decides what a later save does: 0
// inserts, any other value updates that layout.
LayoutEtiqueta PaginaEtiquetas::layoutDaTela() const
{
    LayoutEtiqueta l;
    l.codigo = m_atual.codigo;
    l.descricao = m_descricao->text().trimmed();
    l.largura = m_largura->value();
    l.altura = m_altura->value();
    l.esquerda = m_esquerda->value();
    l.topo = m_topo->value();
    l.colunas = m_colunas->value();
    // Has no control on the page; without this copy each save would reset it to 0.
    l.espacamento = m_atual.espacamento;
    l.barraAltura = m_barraAltura->value();
    l.barraLargura = m_barraLargura->value();
    l.barraFina = m_barraFina->value();
    l.porta = m_porta->currentText().trimmed();
    l.modelo = m_modelo->currentText();
    l.dpi = m_dpi->currentText();
    l.backfeed = m_backfeed->currentText();
    for (int r = 0; r < m_grade->rowCount(); ++r) {
        CampoEtiqueta f;
        f.descricao = static_cast<QComboBox*>(m_grade->cellWidget(r, 0))->currentText();
        f.campo = EtiquetasLogica::campoDe(f.descricao);
        f.coluna = inteiroCelulaEtq(m_grade, r, 1);
        f.linha = inteiroCelulaEtq(m_grade, r, 2);
        // Cut to one character, the same length EtiquetasLogica stores.
        f.fontes = m_grade->item(r, 3) ? m_grade->item(r, 3)->text().trimmed().left(1) : QString();
        f.caracteres = inteiroCelulaEtq(m_grade, r, 4);
        f.multHorizontal = inteiroCelulaEtq(m_grade, r, 5);
        f.multVertical = inteiroCelulaEtq(m_grade, r, 6);
        // Matched by position, which holds because rows are added at the end and this page offers
        // no way to remove or move one. Rows added since the layout was shown have no counterpart
        // and keep an empty visivel.
        if (r < m_atual.campos.size())
            f.visivel = m_atual.campos[r].visivel;
        l.campos << f;
    }
    return l;
}

// Serves the operator's "Novo campo" and mostrar alike. The new row starts on the first field name
// with "0" in the other cells, so layoutDaTela finds an item everywhere.
void PaginaEtiquetas::adicionarCampo()
{
    if (m_grade->rowCount() >= EtiquetasLogica::kMaximoCampos)
        return; // a sixth row is refused without a message
    const int r = m_grade->rowCount();
    m_grade->insertRow(r);
    auto* nomes = new QComboBox(m_grade);
    nomes->addItems(EtiquetasLogica::nomesCampos());
    m_grade->setCellWidget(r, 0, nomes);
    for (int c = 1; c < m_grade->columnCount(); ++c)
        m_grade->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    m_grade->setCurrentCell(r, 0);
}

void PaginaEtiquetas::keyPressEvent(QKeyEvent* e)
{
    // The keys reach here from the focused control when it does not use them itself.
    const bool lista = m_paginas->currentIndex() == 0;
    // Each page answers to its own keys: F9 does nothing on the list, and Delete removes nothing
    // from the editor.
    const std::pair<int, std::function<void()>> teclas[] = {
        {Qt::Key_F2, [this] { novo(); }},
        {Qt::Key_F3, [this] { alterar(); }},
        {Qt::Key_Delete, [this] { remover(); }},
        {Qt::Key_F6, [this] { exportar(); }},
        {Qt::Key_F7, [this] { importar(); }},
    };
    const std::pair<int, std::function<void()>> teclasLayout[] = {
        {Qt::Key_Insert, [this] { adicionarCampo(); }},
        {Qt::Key_F9, [this] { gravar(); }},
        {Qt::Key_F5, [this] { visualizar(); }},
        {Qt::Key_F8, [this] { imprimir(); }},
        {Qt::Key_F11, [this] { buscarPortas(); }},
        {Qt::Key_Escape, [this] { voltar(); }},
    };
    // The two arrays differ in length and so in type; wrapping both in a span gives the
    // conditional one common type.
    for (const auto& [tecla, f] : lista ? std::span<const std::pair<int, std::function<void()>>>(teclas)
                                        : std::span<const std::pair<int, std::function<void()>>>(teclasLayout)) {
        // Combinations such as Shift+F9 do not match, nor does Delete on the numeric keypad, which
        // carries a modifier of its own.
        if (e->key() == tecla && e->modifiers() == Qt::NoModifier) {
            // An accepted key does not travel on to the parent. Without this, Esc in the editor
            // could also reach a dialog around the page.
            e->accept();
            f();
            return;
        }
    }
    // The base class ignores the key, so Esc on the list page goes on to the parent.
    QWidget::keyPressEvent(e);
}

// The default layout has code 0, so the first save gives it a new code.
void PaginaEtiquetas::novo()
{
    mostrar(LayoutEtiqueta {});
}

void PaginaEtiquetas::alterar()
{
    // The list holds four columns of text, so the full layout is read from the database before it
    // is edited.
    const int c = codigoSelecionado();
    if (c > 0)
        mostrar(m_logica.carregar(c));
}

void PaginaEtiquetas::remover()
{
    const int c = codigoSelecionado();
    // The test on the code comes first, so nothing is asked when no row is selected.
    if (c <= 0 || !m_dialogos.confirmar(QStringLiteral("Deseja remover esta etiqueta?"), QStringLiteral("Confirmação")))
        return;
    m_logica.remover(c);
    m_dialogos.mensagem(QStringLiteral("Etiqueta removida com sucesso."));
    recarregar();
}

// Returns false when the save failed. The error is then shown and the editor stays open with what
// was typed.
bool PaginaEtiquetas::gravar()
{
    LayoutEtiqueta l = layoutDaTela();
    try {
        m_logica.gravar(l);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return false;
    }
    // gravar has written the new code into l, so m_atual now describes the stored layout.
    m_atual = l;
    recarregar();
    return true;
}

// For a caller about to leave the page: the list has nothing to save and gives true at once, and
// the editor gives the result of the save. False means that the layout could not be stored.
bool PaginaEtiquetas::gravarSeEditando()
{
    return m_paginas->currentIndex() != 1 || gravar();
}

// Leaves the editor without saving; what an earlier "Visualizar" stored remains stored.
void PaginaEtiquetas::voltar()
{
    recarregar();
}

// Saves first and draws after, so a layout that cannot be stored is not previewed.
void PaginaEtiquetas::visualizar()
{
    LayoutEtiqueta l = layoutDaTela();
    try {
        m_logica.gravar(l);
        // Keeps the code a new layout has just received. Without it, a second "Visualizar" would
        // still send code 0 and insert another layout.
        m_atual = l;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    m_previa->desenhar(l);
}

void PaginaEtiquetas::imprimir()
{
    const auto resposta = m_dialogos.perguntar(QStringLiteral("Quantidade"), QStringLiteral("Informe o numero de cópias"),
                                               QStringLiteral("1"));
    bool ok = false;
    // No answer, text that is not a number and a number below 1 all lead to one copy: "3" prints
    // three, "abc" and "0" print one.
    const int copias = resposta ? resposta->trimmed().toInt(&ok) : 1;
    try {
        TVORaETQ etq;
        // Prints the values on the screen as they are, without saving them.
        EtiquetasLogica::imprimirTeste(layoutDaTela(), etq, ok && copias > 0 ? copias : 1);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

void PaginaEtiquetas::buscarPortas()
{
    // Read before clear, which empties the edit text of an editable combo as well. The list then
    // holds the ports found now, and the text is put back whether or not it is among them.
    const QString atual = m_porta->currentText();
    m_porta->clear();
    m_porta->addItems(EtiquetasLogica::portas());
    m_porta->setCurrentText(atual);
}

void PaginaEtiquetas::exportar()
{
    const int c = codigoSelecionado();
    if (c <= 0)
        return;
    // Exports the stored layout, read afresh, and suggests its description as the file name.
    const LayoutEtiqueta l = m_logica.carregar(c);
    auto arquivo = m_dialogos.salvarArquivo(QStringLiteral("Exportar etiqueta"), QStringLiteral("Arquivo de Etiquetas (*.etq)"),
                                            l.descricao);
    if (!arquivo)
        return;
    QString nome = *arquivo;
    // A name typed without the extension gets it: "gondola" becomes "gondola.etq", while
    // "GONDOLA.ETQ" is left as it is.
    if (!nome.endsWith(QStringLiteral(".etq"), Qt::CaseInsensitive))
        nome += QStringLiteral(".etq");
    QFile f(nome);
    // The write runs only when the open succeeded, and both failures share the message below with
    // the reason the file gives.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(EtiquetasLogica::exportar(l)) < 0) {
        m_dialogos.mensagem(QStringLiteral("Não foi possível gravar %1: %2").arg(nome, f.errorString()), Dialogos::Tipo::Erro);
        return;
    }
    m_dialogos.mensagem(QStringLiteral("Etiqueta exportada para %1.").arg(nome));
}

void PaginaEtiquetas::importar()
{
    const auto arquivo = m_dialogos.abrirArquivo(QStringLiteral("Importar etiqueta"), QStringLiteral("Arquivo de Etiquetas (*.etq)"));
    if (!arquivo)
        return;
    QFile f(*arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        m_dialogos.mensagem(QStringLiteral("Não foi possível ler %1: %2").arg(*arquivo, f.errorString()), Dialogos::Tipo::Erro);
        return;
    }
    try {
        // Either all layouts of the file are added or an exception arrives here, and its text
        // tells the operator which line was wrong. In that case the list is left as it was.
        m_logica.importar(f.readAll());
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    // Refreshed before the message, so the imported layouts can already be seen behind it.
    recarregar();
    m_dialogos.mensagem(QStringLiteral("Importação realizada com sucesso."));
}

} // namespace quorel::admin
