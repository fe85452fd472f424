/*
 * Builds the sales dashboard, fills it from DashboardLogica and paints its bar chart. The
 * constructor registers the changing labels in m_rotulos under their object names, and the display
 * methods later find them by building the same names again. Showing the widget runs entrar(),
 * which goes on to SetPeriodo(); that recalculates in m_logica first and then copies the results
 * to the labels and the chart. The two reload buttons redo just their own panel. These loading
 * steps run inside carregarComCuidado(), which turns a standard exception into an error message.
 */
#include "sales/tela_dashboard.h"

#include "app/forms/dialogos.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorel::vendas {

namespace {

// Returns a framed panel, child of `pai`, with its title row in place. `corpo` is an output: the
// panel's own vertical layout, to which the caller adds the content under the title. The reload
// button is made only when `recarga` is given, and the caller connects its click.
QFrame* painel(QWidget* pai, const QString& titulo, QVBoxLayout*& corpo, QToolButton** recarga = nullptr)
{
    auto* f = new QFrame(pai);
    f->setFrameShape(QFrame::StyledPanel);
    corpo = new QVBoxLayout(f);
    auto* topo = new QHBoxLayout;
    auto* t = new QLabel(titulo, f);
    QFont fonte = t->font();
    fonte.setBold(true);
    t->setFont(fonte);
    topo->addWidget(t);
    topo->addStretch();
    if (recarga) {
        *recarga = new QToolButton(f);
        (*recarga)->setText(QStringLiteral("↻"));
        (*recarga)->setToolTip(QStringLiteral("Recarregar"));
        topo->addWidget(*recarga);
    }
    corpo->addLayout(topo);
    return f;
}

} // namespace

TFDashbordGeral::TFDashbordGeral(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_logica(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("TFDashbordGeral"));
    auto* raiz = new QVBoxLayout(this);
    // The object name is also the key in m_rotulos. A name changed here must change in
    // mostrarCartoes() or mostrarTop() too, or rotulo() hands them a null pointer.
    auto novoRotulo = [this](const QString& nome, QWidget* dono, const QString& texto = {}) {
        auto* l = new QLabel(texto, dono);
        l->setObjectName(nome);
        m_rotulos.insert(nome, l);
        return l;
    };

    // The cards.
    auto* cartoes = new QHBoxLayout;
    // `prefixo` goes into the label names: "Venda" gives lblVendaTotal, lblVendaPercentual,
    // lblVendaAnterior and lblVendaLegenda. Where `comAnterior` is false, no Anterior label
    // exists.
    struct Card {
        const char *titulo, *prefixo;
        bool comAnterior;
    };
    const Card cards[] = {{"Vendas Totais", "Venda", true},
                          {"Pagamentos Recebidos", "Rcbt", true},
                          {"Pagamentos Realizados", "Pgto", true},
                          {"Saldo no Caixa Geral", "Caixa", false}};
    for (const auto& c : cards) {
        QVBoxLayout* corpo = nullptr;
        auto* f = painel(this, QString::fromUtf8(c.titulo), corpo);
        const QString p = QString::fromLatin1(c.prefixo);
        auto* linha = new QHBoxLayout;
        auto* total = novoRotulo(QStringLiteral("lbl%1Total").arg(p), f, QStringLiteral("0,00"));
        QFont ft = total->font();
        ft.setPointSize(ft.pointSize() + 6);
        ft.setBold(true);
        total->setFont(ft);
        linha->addWidget(total);
        linha->addSpacing(5);
        linha->addWidget(novoRotulo(QStringLiteral("lbl%1Percentual").arg(p), f, QStringLiteral("(0%)")));
        linha->addStretch();
        corpo->addLayout(linha);
        if (c.comAnterior)
            corpo->addWidget(novoRotulo(QStringLiteral("lbl%1Anterior").arg(p), f));
        corpo->addWidget(novoRotulo(QStringLiteral("lbl%1Legenda").arg(p), f, QStringLiteral("---")));
        cartoes->addWidget(f, 1);
    }
    raiz->addLayout(cartoes);

    // The bar "Geral".
    auto* geral = new QHBoxLayout;
    auto* g = new QLabel(QStringLiteral("Geral"), this);
    QFont fg = g->font();
    fg.setBold(true);
    g->setFont(fg);
    geral->addWidget(g);
    geral->addStretch();
    geral->addWidget(new QLabel(QStringLiteral("Período"), this));
    m_editPeriodo = new QLineEdit(this);
    m_editPeriodo->setObjectName(QStringLiteral("EditPeriodo"));
    m_editComparacao = new QLineEdit(this);
    for (auto* e : {m_editPeriodo, m_editComparacao}) {
        e->setReadOnly(true);
        e->setFixedWidth(190);
        e->setFocusPolicy(Qt::NoFocus);
    }
    geral->addWidget(m_editPeriodo);
    geral->addWidget(new QLabel(QStringLiteral("Comparação"), this));
    geral->addWidget(m_editComparacao);
    m_periodo = new QComboBox(this);
    m_periodo->setObjectName(QStringLiteral("cbPeriodo"));
    // The handler below casts the item's index straight to TPeriodo, so the order of
    // itensPeriodo() has to match the enumerators, with pHoje at index 0.
    m_periodo->addItems(itensPeriodo());
    geral->addWidget(m_periodo);
    raiz->addLayout(geral);

    // The lower panels scroll.
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* detalhe = new QWidget(rolagem);
    auto* baixo = new QHBoxLayout(detalhe);
    QVBoxLayout* corpoGrafico = nullptr;
    auto* pg = painel(detalhe, QStringLiteral("Vendas por formas de pagamento"), corpoGrafico, &m_recarregaGrafico);
    m_recarregaGrafico->setObjectName(QStringLiteral("btnReloadChartBar"));
    m_chart = new GraficoBarras(pg);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setMinimumHeight(260);
    corpoGrafico->addWidget(m_chart, 1);
    baixo->addWidget(pg, 3);

    QVBoxLayout* corpoTop = nullptr;
    auto* pt = painel(detalhe, QStringLiteral("Produtos mais vendidos"), corpoTop, &m_recarregaTop);
    m_recarregaTop->setObjectName(QStringLiteral("SpeedButton2"));
    auto* grade = new QGridLayout;
    // Counting from 1 makes the index serve as the rank shown, the grid row and the suffix of the
    // label names that mostrarTop() looks up.
    for (int i = 1; i <= 10; ++i) {
        grade->addWidget(new QLabel(QString::number(i), pt), i, 0);
        auto* desc = novoRotulo(QStringLiteral("lblTopDesc%1").arg(i), pt, QStringLiteral("--"));
        desc->setMinimumWidth(200);
        grade->addWidget(desc, i, 1);
        auto* q = novoRotulo(QStringLiteral("lblTopQtde%1").arg(i), pt, QStringLiteral("0"));
        q->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->addWidget(q, i, 2);
        auto* v = novoRotulo(QStringLiteral("lblTopValor%1").arg(i), pt, QStringLiteral("0,00"));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->addWidget(v, i, 3);
    }
    grade->setColumnStretch(1, 1);
    corpoTop->addLayout(grade);
    corpoTop->addStretch();
    baixo->addWidget(pt, 2);
    rolagem->setWidget(detalhe);
    raiz->addWidget(rolagem, 1);

    // `activated` comes only from a choice by the user, also when the same item is chosen again,
    // which reloads it. A setCurrentIndex() in code does not emit it.
    connect(m_periodo, &QComboBox::activated, this, [this](int i) { SetPeriodo(TPeriodo(i)); });
    // Loading and drawing share one guarded step: if the load throws, the drawing is skipped and
    // the panel keeps what it showed.
    connect(m_recarregaGrafico, &QToolButton::clicked, this, [this] { carregarComCuidado([this] { m_logica.carregarGrafico(); mostrarGrafico(); }); });
    connect(m_recarregaTop, &QToolButton::clicked, this, [this] { carregarComCuidado([this] { m_logica.carregarTop10(); mostrarTop(); }); });
}

// Gives nullptr for a name that was never registered.
QLabel* TFDashbordGeral::rotulo(const QString& nome) const
{
    return m_rotulos.value(nome);
}

// Stops the exception here, because it must not travel out through Qt's event loop. What `passo`
// did before the throw is not undone.
void TFDashbordGeral::carregarComCuidado(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
}

void TFDashbordGeral::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // those keep the chosen period and load nothing.
    if (!e->spontaneous())
        entrar();
}

void TFDashbordGeral::entrar(const QDate& hoje)
{
    // The date is stored before SetPeriodo(), which calculates from it. Setting the combo index
    // loads nothing by itself, hence the explicit call after it.
    m_hoje = hoje;
    m_periodo->setCurrentIndex(0);
    SetPeriodo(TPeriodo::pHoje);
}

void TFDashbordGeral::SetPeriodo(TPeriodo p)
{
    // Covers a call made before any entrar(). Once set, the date stays the same through changes of
    // period until the next entrar().
    if (!m_hoje.isValid())
        m_hoje = QDate::currentDate();
    carregarComCuidado([&] {
        // Has to come first: the texts, cards, list and chart below are all read from what it
        // leaves in m_logica.
        m_logica.definirPeriodo(p, m_hoje);
        m_editPeriodo->setText(m_logica.textoPeriodo());
        m_editComparacao->setText(m_logica.textoComparacao());
        mostrarCartoes();
        mostrarTop();
        mostrarGrafico();
    });
}

void TFDashbordGeral::mostrarCartoes()
{
    const std::pair<const char*, const Cartao*> cartoes[] = {
        {"Venda", &m_logica.vendas}, {"Rcbt", &m_logica.recebimentos}, {"Pgto", &m_logica.pagamentos}, {"Caixa", &m_logica.caixa}};
    for (const auto& [p, c] : cartoes) {
        const QString pre = QString::fromLatin1(p);
        rotulo(QStringLiteral("lbl%1Total").arg(pre))->setText(c->total);
        QLabel* perc = rotulo(QStringLiteral("lbl%1Percentual").arg(pre));
        perc->setText(c->percentual);
        QPalette pal = perc->palette();
        pal.setColor(QPalette::WindowText, c->cor);
        perc->setPalette(pal);
        // The cash card has no Anterior label, so this lookup may give null; the other labels
        // exist for all four prefixes.
        if (QLabel* a = rotulo(QStringLiteral("lbl%1Anterior").arg(pre)))
            a->setText(c->anterior);
        rotulo(QStringLiteral("lbl%1Legenda").arg(pre))->setText(c->legenda);
    }
}

void TFDashbordGeral::mostrarTop()
{
    for (int i = 1; i <= 10; ++i) {
        // `i` is a rank from 1 and the list counts from 0. With three products, ranks 1 to 3 read
        // top[0] to top[2], and ranks 4 to 10 go back to the placeholders, which clears rows left
        // from a longer list.
        const ProdutoTop* p = i <= m_logica.top.size() ? &m_logica.top[i - 1] : nullptr;
        rotulo(QStringLiteral("lblTopDesc%1").arg(i))->setText(p ? p->descricao : QStringLiteral("--"));
        rotulo(QStringLiteral("lblTopQtde%1").arg(i))->setText(p ? QString::number(p->quantidade.toDouble()) : QStringLiteral("0"));
        rotulo(QStringLiteral("lblTopValor%1").arg(i))->setText(p ? formatoBr(p->total) : QStringLiteral("0,00"));
    }
}

void TFDashbordGeral::mostrarGrafico()
{
    m_chart->definir(m_logica.grafico);
}

// The second value of each pair is the amount sold, not the height in pixels.
QList<std::pair<QString, double>> TFDashbordGeral::barras() const
{
    QList<std::pair<QString, double>> r;
    for (const auto& b : m_chart->barras())
        r.append({b.descricao, b.valor.toDouble()});
    return r;
}

GraficoBarras::GraficoBarras(QWidget* pai)
    : QWidget(pai)
{
}

void GraficoBarras::definir(const QList<BarraForma>& barras)
{
    m_barras = barras;
    update();
}

void GraficoBarras::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    if (m_barras.isEmpty())
        return;
    // Starting at 0 means that a list with nothing above zero leaves `maior` at 0; the test
    // further down then gives bars of height 0 instead of dividing by zero.
    double maior = 0;
    for (const auto& b : m_barras)
        maior = std::max(maior, b.valor.toDouble());
    const QFontMetrics fm(font());
    const int rotulo = fm.height() * 2 + 6; // the name under the bar, the value over it
    // Example with a height of 260 and a font height of 15: 36 is kept for texts, leaving 216 for
    // the tallest bar. Its foot is at 239 and its top at 23, so the value above it starts at 6,
    // still inside the widget.
    const int alturaUtil = height() - rotulo - 8;
    // Each bar gets an equal slot between side margins of 8. A width of 416 with four bars gives
    // slots of 100 and bars of 60, the first at x = 28 and the second at 128.
    const double passo = double(width() - 16) / m_barras.size();
    const int largura = std::max(8, int(passo * 0.6));
    for (int i = 0; i < m_barras.size(); ++i) {
        const BarraForma& b = m_barras[i];
        const int h = maior > 0 ? int(alturaUtil * b.valor.toDouble() / maior) : 0;
        const int x = 8 + int(passo * i + (passo - largura) / 2);
        const int base = height() - fm.height() - 6;
        const QRect barra(x, base - h, largura, h);
        p.fillRect(barra, b.cor);
        p.setPen(b.cor.darker(130));
        p.drawRect(barra);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect abaixo(int(8 + passo * i), base + 3, int(passo), fm.height());
        // A name wider than its slot is cut with an ellipsis, so it does not run into its
        // neighbour.
        p.drawText(abaixo, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(b.descricao, Qt::ElideRight, int(passo)));
        p.drawText(QRect(int(8 + passo * i), base - h - fm.height() - 2, int(passo), fm.height()), Qt::AlignHCenter | Qt::AlignBottom,
                   formatoBr(b.valor));
    }
}

} // namespace quorel::vendas
