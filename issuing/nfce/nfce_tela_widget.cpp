#include "issuing/nfce/nfce_tela_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "issuing/grade_fiscal.h"
#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

using grade::celula;
using grade::negrito;
using grade::quantidade;

constexpr NFCeLogica::Acao kAcoes[] = {
    NFCeLogica::Acao::Cancelar,
    NFCeLogica::Acao::Inutilizar,
    NFCeLogica::Acao::Recuperar,
    NFCeLogica::Acao::Transmitir,
    NFCeLogica::Acao::Imprimir,
    NFCeLogica::Acao::Relatorio,
    NFCeLogica::Acao::Email,
    NFCeLogica::Acao::Agrupar,
    NFCeLogica::Acao::FecharMes,
    NFCeLogica::Acao::Whats,
};

} // namespace

TfrmNFCe::TfrmNFCe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent)
    : ListaFiscalDe(dados, dialogos, nfe, parent)
{
    setObjectName(QStringLiteral("frmNFCe"));
    setWindowTitle(QStringLiteral("NFC-e"));

    QGroupBox* filtro = montarFiltro(QStringLiteral("F12  | Filtrar "), NFCeLogica::kTamanhoPesquisa);
    m_loc->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));

    // Status tabs.
    montarAbas(NFCeLogica::abas());
    m_situacoes->setToolTip(QStringLiteral("Ctrl+Tab / Ctrl+Shift+Tab: outra aba; Ctrl+P: Contingência (pendentes de envio)"));

    // The two pages, their tabs on the right.
    m_paginas = new QTabWidget(this);
    m_paginas->setTabPosition(QTabWidget::East);
    m_paginas->setFocusPolicy(Qt::NoFocus);
    m_grade = grade::nova(m_paginas, QStringList(), 7.5);
    m_grade->setColumnCount(int(m_logica.colunas().size()));
    m_grade->horizontalHeader()->setSectionsClickable(true);
    // The names (cash account, user, salesperson) share what the figures and the key leave.
    m_grade->horizontalHeader()->setStretchLastSection(false);
    for (const int i : {6, 7, 8})
        m_grade->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
    m_paginas->addTab(m_grade, QStringLiteral("Vendas"));

    auto* itens = new QWidget(m_paginas);
    m_itens = grade::nova(itens, grade::titulosItens(), 7.5);
    m_recuperar = new QPushButton(QStringLiteral("Recuperar NFCe"), itens);
    m_recuperar->setAutoDefault(false);
    m_totalDoc = negrito(QString(), itens);
    m_totalItens = negrito(QString(), itens);
    auto* ri = new QHBoxLayout;
    ri->addWidget(m_recuperar);
    ri->addStretch();
    ri->addWidget(m_totalDoc);
    ri->addSpacing(24);
    ri->addWidget(m_totalItens);
    auto* vi = new QVBoxLayout(itens);
    vi->setContentsMargins(0, 0, 0, 0);
    vi->addWidget(m_itens, 1);
    vi->addLayout(ri);
    m_paginas->addTab(itens, QStringLiteral("Itens"));

    // Key and total of the list, and the buttons.
    QHBoxLayout* barra = montarChave(QStringLiteral("CHAVE NFC-e:"));
    QHBoxLayout* botoes = montarAcoes(QList<NFCeLogica::Acao>(std::begin(kAcoes), std::end(kAcoes)), 84);

    // NFC-e replaced in contingency still open: what is left to cancel each, or that the
    // accountant is needed, above the list until they are resolved.
    m_aviso = new QLabel(this);
    m_aviso->setObjectName(QStringLiteral("lblAvisoSubstituidas"));
    m_aviso->setWordWrap(true);
    m_aviso->setStyleSheet(QStringLiteral("QLabel { background: #fdebd0; color: #922b21; font-weight: bold; padding: 4px 8px; "
                                          "border: 1px solid #c0392b; }"));
    m_aviso->setVisible(false);

    auto* v = new QVBoxLayout(this);
    v->addWidget(filtro);
    v->addWidget(m_aviso);
    v->addWidget(m_situacoes);
    v->addWidget(m_paginas, 1);
    v->addLayout(barra);
    v->addLayout(botoes);

    // Searches run from the event loop: typing fast asks for several, the last one runs.
    m_logica.agendar = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
    m_logica.aoMudar = [this] { mostrar(); };
    m_logica.mostrarRelatorio = [](QWidget* pai, const relatorio::Dados& d, const relatorio::Variaveis& var) {
        relatorio::visualizarRelatorio(pai, QStringLiteral("ListadeNFCe.fr3"), d, var);
    };

    ligar();
    connect(m_situacoes, &QTabBar::currentChanged, this, [this](int aba) { m_logica.setAba(aba); });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmNFCe::titulo);
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { m_paginas->setCurrentIndex(1); });
    // The lines' columns are sized when their page shows (a hidden page has no width yet).
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { ajustarColunas(); });
    connect(m_itens, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        m_logica.abrirProduto(linha, this);
        mostrarItens();
    });
    connect(m_recuperar, &QPushButton::clicked, this, [this] {
        m_recuperar->setEnabled(false);
        m_logica.recuperarNFCe();
        m_recuperar->setEnabled(true);
        mostrarItens();
    });

    m_logica.FormCreate();
    mostrarBotoes();
    m_inicio->setDate(m_logica.inicio());
    m_fim->setDate(m_logica.fim());

    // The form sees its keys before its controls.
    escutarTeclas();
}

void TfrmNFCe::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ajustarColunas();
    if (m_mostrado)
        return;
    m_mostrado = true;
    m_logica.FormShow();
    m_loc->setFocus();
}

void TfrmNFCe::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajustarColunas();
}

void TfrmNFCe::ajustarColunas()
{
    // Numbers, dates and the key as wide as what they show (the key's 44 digits whole), so the
    // list fits 1024 pixels.
    // Only the search column's title carries ">>": the others keep their own width, so the names
    // keep room for their titles. Titles are measured bold (the header draws them so) with the
    // header's margins.
    const QFontMetrics fm(m_grade->font());
    QFont negritoFonte = m_grade->horizontalHeader()->font();
    negritoFonte.setBold(true);
    const QFontMetrics fc(negritoFonte);
    const QStringList titulos = m_logica.titulos();
    const auto largura = [&](const QString& amostra, int coluna) {
        return qMax(fm.horizontalAdvance(amostra) + 8, fc.horizontalAdvance(titulos.value(coluna)) + 12);
    };
    const QString amostras[] = {QStringLiteral("999"), QStringLiteral("999999"), QStringLiteral("00/00/0000"),
                                QString(44, u'0'), QStringLiteral("135260000012345"), QStringLiteral("000.000.000-00"),
                                QString(), QString(), QString(),
                                QStringLiteral("9.999,99"), QStringLiteral("999999")};
    for (const int i : {0, 1, 2, 3, 4, 5, 9, 10})
        m_grade->setColumnWidth(i, largura(amostras[i], i));
    // The lines: the description takes what the figures leave.
    const int wi = qMax(m_itens->viewport()->width(), 600);
    const double fi[] = {0.05, 0.14, 0.06, 0.27, 0.09, 0.05, 0.08, 0.08, 0.08, 0.08};
    for (int i = 0; i < 10; ++i)
        m_itens->setColumnWidth(i, int(wi * fi[i]));
}

void TfrmNFCe::titulo(int coluna)
{
    m_logica.tituloClicado(coluna);
    if (coluna == NFCeLogica::Emissao)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

void TfrmNFCe::mostrar()
{
    mostrarTitulos();
    ajustarColunas();
    QList<QStringList> linhas;
    for (const LinhaListaNFCe& l : m_logica.registros())
        linhas.append({l.serie,
                       QString::number(l.numero),
                       l.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                       l.chave,
                       l.protocolo,
                       l.cpf,
                       l.caixa,
                       l.usuario,
                       l.vendedor,
                       l.total.toStringBR(2),
                       l.venda > 0 ? QString::number(l.venda) : QString()});
    mostrarLinhas(linhas, {1, 9, 10});
    m_aviso->setText(m_logica.avisoSubstituidas());
    m_aviso->setVisible(!m_logica.avisoSubstituidas().isEmpty());
    mostrarItens();
}

void TfrmNFCe::mostrarItens()
{
    const auto& itens = m_logica.itens();
    m_itens->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const LinhaNFCe& i = itens[r];
        const QStringList c {QString::number(i.item), i.codBarra, QString::number(i.idProduto), i.descricao,
                             quantidade(i.qtd), i.unidade, i.preco.toStringBR(2), i.valorItem.toStringBR(2),
                             i.vDesconto.toStringBR(2), i.total.toStringBR(2)};
        for (int k = 0; k < c.size(); ++k)
            celula(m_itens, r, k, c[k], k == 0 || k == 2 || k == 4 || k >= 6);
    }
    m_totalDoc->setText(QStringLiteral("Total (Sem Desconto)>>  ") + m_logica.totalDocumento().toStringBR(2));
    m_totalItens->setText(QStringLiteral("Total Items (Sem Desconto)>>  ") + m_logica.totalItens().toStringBR(2));
}

void TfrmNFCe::executar(int acao)
{
    QPushButton* b = botaoDe(acao);
    if (!b || !b->isVisible() || !b->isEnabled())
        return;
    b->setEnabled(false);
    m_logica.setDatas(m_inicio->date(), m_fim->date());
    m_logica.executar(NFCeLogica::Acao(acao), this);
    b->setEnabled(true);
}

void TfrmNFCe::enterNaLista()
{
    // Enter on a document shows its lines.
    m_paginas->setCurrentIndex(1);
    m_itens->setFocus();
}

bool TfrmNFCe::voltar()
{
    // From the lines back to the list first.
    if (m_paginas->currentIndex() != 1)
        return false;
    m_paginas->setCurrentIndex(0);
    m_grade->setFocus();
    return true;
}

bool TfrmNFCe::outraTecla(int tecla, bool ctrl)
{
    // The documents waiting for the authority (contingency), one key away.
    if (ctrl && tecla == Qt::Key_P) {
        m_situacoes->setCurrentIndex(int(NFCeLogica::abas().indexOf(QStringLiteral("Contingência"))));
        return true;
    }
    if (!ctrl && tecla == Qt::Key_F10) {
        m_loc->setFocus();
        return true;
    }
    return false;
}

} // namespace quorel::issuing
