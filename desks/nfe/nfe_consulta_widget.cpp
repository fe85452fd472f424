/*
 * Builds the NF-e browser window and wires it to ConsNFeLogica, which holds the list and runs the
 * operations. An operation enters through executar(), which copies the period from the date fields
 * into the logic and runs it there; the logic hands back through outrasAcoes the ones that need
 * the editor, a panel or the DANFE print. Changes return through aoMudar, which redraws both grids
 * from the logic's rows. The voiding, correction letter and month closing panels share one stacked
 * area below the items, so only one shows at a time.
 */
#include "desks/nfe/nfe_consulta_widget.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "issuing/dmnfe.h"
#include "issuing/grade_fiscal.h"
#include "desks/nfe/tela_nfe.h"
#include "report/ui/visualizacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

using grade::celula;
using grade::negrito;
using grade::quantidade;

// The list's columns as fractions of the screen's width.
constexpr double kLargurasConsNFe[] = {0.07, 0.07, 0.08, 0.28, 0.26, 0.09, 0.09}; // the number wide enough for its title with the ordering mark

} // namespace

// The widgets are built first, then the logic's callbacks are set, and FormCreate() runs last, so
// whatever it triggers finds the grids, tabs and handlers in place. The date fields are filled
// after it, from the period the logic then holds.
TfrmConsNFe::TfrmConsNFe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, QWidget* parent)
    : ListaFiscalDe(dados, dialogos, nfe, parent)
    , m_nfe(nfe)
    , m_fechamento(dados, dialogos, nfe, m_logica)
{
    setObjectName(QStringLiteral("frmConsNFe"));
    setWindowTitle(QStringLiteral("NF-e"));
    m_teclaPeriodo = Qt::Key_F1;

    QGroupBox* filtro = montarFiltro(QStringLiteral("F1  | Filtrar "), ConsNFeLogica::kTamanhoPesquisa);
    // The index of a tab is what setAba() receives on a change, so the tabs must keep the order of
    // abas().
    montarAbas(ConsNFeLogica::abas());

    m_grade = grade::nova(this, QStringList(), 7.5);
    // The grid is created without titles; its column count comes from the logic, and
    // kLargurasConsNFe must have no more entries than that.
    m_grade->setColumnCount(int(m_logica.colunas().size()));
    m_grade->horizontalHeader()->setSectionsClickable(true);
    m_grade->horizontalHeader()->setStretchLastSection(false);
    m_itens = grade::nova(this,
                          {QStringLiteral("Item"), QStringLiteral("Cód.Barra"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"),
                           QStringLiteral("Und."), QStringLiteral("Preço"), QStringLiteral("Total")},
                          7.5);
    m_itens->setMaximumHeight(130);

    // The utility area: one page per panel, hidden until its key shows it.
    m_util = new QStackedWidget(this);
    // The order of these three calls fixes the page numbers outraAcao() selects: 0 voiding, 1
    // correction letter, 2 month closing. A page inserted between them would make the keys open
    // the wrong panel.
    m_util->addWidget(montarInutilizacao());
    m_util->addWidget(montarCarta());
    m_util->addWidget(montarFechamento());
    m_util->setVisible(false);

    QHBoxLayout* barra = montarChave(QStringLiteral("CHAVE NF-e:"));
    QHBoxLayout* botoes = montarAcoes(ConsNFeLogica::acoes(), 74);
    botoes->setSpacing(3);

    auto* v = new QVBoxLayout(this);
    v->addWidget(filtro);
    v->addWidget(m_situacoes);
    v->addWidget(m_grade, 1);
    v->addWidget(m_itens);
    v->addWidget(m_util);
    v->addLayout(barra);
    v->addLayout(botoes);

    // A zero timer runs the work once control is back in the event loop, not inside the call that
    // scheduled it. With the window as its context, the work is dropped if the window is destroyed
    // first.
    m_logica.agendar = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
    m_logica.aoMudar = [this] { mostrar(); };
    m_logica.outrasAcoes = [this](ConsNFeLogica&, ConsNFeLogica::Acao a, QWidget*) { return outraAcao(a); };
    m_logica.mostrarRelatorio = [](QWidget* pai, const relatorio::Dados& d, const relatorio::Variaveis& variaveis) {
        relatorio::visualizarRelatorio(pai, QStringLiteral("ListadeNFe.fr3"), d, variaveis);
    };
    // The maximum is kept at 1 or more because QProgressBar treats a range of 0 to 0 as a busy
    // indicator: with nothing to process the bar stays an ordinary, empty one.
    m_fechamento.progresso = [this](int posicao, int maximo) {
        m_progresso->setRange(0, qMax(maximo, 1));
        m_progresso->setValue(posicao);
    };
    // Kept as a replaceable function: outraAcao() calls it with 0 for a new NF-e or with the key
    // of the one to open, and skips it when unset.
    abrirEditor = [this](int codigo) { editor(codigo); };

    ligar();
    // The logic must change tab before the buttons are refreshed, since which ones show depends on
    // its current tab.
    connect(m_situacoes, &QTabBar::currentChanged, this, [this](int aba) {
        m_logica.setAba(aba);
        mostrarBotoes();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmConsNFe::titulo);
    // A double click takes the same path as F3, so it is also ignored while that button is
    // disabled, and the status check still applies.
    connect(m_grade, &QTableWidget::cellDoubleClicked, this, [this] { executar(int(ConsNFeLogica::Acao::Alterar)); });

    m_logica.FormCreate();
    mostrarBotoes();
    m_inicio->setDate(m_logica.dataInicio());
    m_fim->setDate(m_logica.dataFim());

    escutarTeclas();
}

TfrmConsNFe::~TfrmConsNFe()
{
    // The callback holds this window's pointer, so it is cleared while the window's own members
    // still exist.
    m_logica.outrasAcoes = nullptr;
}

// The fields are kept in m_inut under plain names, which outraAcao() uses to fill them and Enviar
// to read them. The names must match in all three places: value() gives a null pointer for a name
// it does not hold.
QWidget* TfrmConsNFe::montarInutilizacao()
{
    auto* g = new QGroupBox(QStringLiteral("Inutilizar NF-e"), this);
    auto* h = new QHBoxLayout(g);
    auto* f = new QFormLayout;
    auto* f2 = new QFormLayout;
    const struct {
        const char* nome;
        const char* rotulo;
        QFormLayout* onde;
    } campos[] = {
        {"ano", "Ano:", f},
        {"modelo", "Modelo:", f},
        {"serie", "Série:", f},
        {"inicial", "Numeração Inicial:", f2},
        {"final", "Numeração Final:", f2},
        {"justificativa", "Justificativa:", f2},
    };
    for (const auto& c : campos) {
        auto* e = new QLineEdit(g);
        m_inut.insert(QString::fromLatin1(c.nome), e);
        // The labels carry accents, as in "Série:", so they are decoded as UTF-8; the map's keys
        // are plain ASCII.
        c.onde->addRow(QString::fromUtf8(c.rotulo), e);
    }
    m_inut.value(QStringLiteral("ano"))->setReadOnly(true);
    m_inut.value(QStringLiteral("justificativa"))->setMinimumWidth(320);
    auto* enviar = new QPushButton(QStringLiteral("Enviar"), g);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), g);
    auto* b = new QVBoxLayout;
    b->addWidget(enviar);
    b->addWidget(fechar);
    h->addLayout(f);
    h->addLayout(f2, 1);
    h->addLayout(b);
    // Enviar and the F5 button are both disabled during the sending, and executar() ignores an
    // operation whose button is disabled, so the key cannot refill the fields meanwhile. The panel
    // stays open with its values whatever the result.
    connect(enviar, &QPushButton::clicked, this, [this, enviar] {
        enviar->setEnabled(false);
        QPushButton* f5 = botao(ConsNFeLogica::Acao::Inutilizar);
        f5->setEnabled(false);
        ConsNFeLogica::Inutilizacao p;
        p.ano = m_inut.value(QStringLiteral("ano"))->text();
        p.modelo = m_inut.value(QStringLiteral("modelo"))->text();
        p.serie = m_inut.value(QStringLiteral("serie"))->text();
        p.inicial = m_inut.value(QStringLiteral("inicial"))->text();
        p.final = m_inut.value(QStringLiteral("final"))->text();
        p.justificativa = m_inut.value(QStringLiteral("justificativa"))->text();
        m_logica.inutilizar(p);
        enviar->setEnabled(true);
        f5->setEnabled(true);
    });
    // The fields are not cleared here, because F5 fills all six again before showing the panel.
    connect(fechar, &QPushButton::clicked, this, [this] {
        m_util->setVisible(false);
        m_loc->setFocus();
    });
    return g;
}

QWidget* TfrmConsNFe::montarCarta()
{
    auto* g = new QGroupBox(QStringLiteral("Carta de Correção"), this);
    auto* h = new QHBoxLayout(g);
    auto* v = new QVBoxLayout;
    v->addWidget(new QLabel(QStringLiteral("  Descrição da Correção"), g));
    m_carta = new QPlainTextEdit(g);
    // Tab moves on to the buttons instead of putting a tab character into the letter's text.
    m_carta->setTabChangesFocus(true);
    v->addWidget(m_carta);
    auto* enviar = new QPushButton(QStringLiteral("Enviar"), g);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), g);
    auto* b = new QVBoxLayout;
    b->addWidget(enviar);
    b->addWidget(fechar);
    h->addLayout(v, 1);
    h->addLayout(b);
    // The text stays in the panel after sending, so it can be sent again after a failure; each
    // attempt that stored its letter has used a sequence number, and the next one takes another.
    // Only a letter the authority registered brings the success message.
    connect(enviar, &QPushButton::clicked, this, [this, enviar] {
        enviar->setEnabled(false);
        if (m_logica.enviarCarta(m_carta->toPlainText()))
            m_dialogos.mensagem(QStringLiteral("Carta de Correção enviada com sucesso!"));
        enviar->setEnabled(true);
    });
    connect(fechar, &QPushButton::clicked, this, [this] {
        m_carta->clear();
        m_util->setVisible(false);
        m_loc->setFocus();
    });
    return g;
}

QWidget* TfrmConsNFe::montarFechamento()
{
    auto* g = new QGroupBox(QStringLiteral("Finalizar Mês Fiscal"), this);
    auto* h = new QHBoxLayout(g);
    auto* esquerda = new QVBoxLayout;
    m_progresso = new QProgressBar(g);
    m_progresso->setRange(0, 1);
    m_progresso->setValue(0);
    auto* gerar = new QPushButton(QStringLiteral("Gerar"), g);
    auto* sair = new QPushButton(QStringLiteral("Sair"), g);
    auto* b = new QHBoxLayout;
    b->addWidget(gerar);
    b->addWidget(sair);
    esquerda->addWidget(m_progresso);
    esquerda->addLayout(b);
    auto* envio = new QGroupBox(QStringLiteral("Enviar Email"), g);
    auto* f = new QFormLayout(envio);
    m_contador = new QComboBox(envio);
    m_contador->setEditable(true);
    m_arquivoZip = new QLineEdit(envio);
    m_caminhoRelatorio = new QLineEdit(envio);
    auto* enviar = new QPushButton(QStringLiteral("Enviar E-mail"), envio);
    f->addRow(QStringLiteral("E-Mail Contador"), m_contador);
    f->addRow(QStringLiteral("Caminho Arquivos  XML e PDF"), m_arquivoZip);
    f->addRow(QStringLiteral("Caminho Relatório"), m_caminhoRelatorio);
    f->addRow(QString(), enviar);
    h->addLayout(esquerda);
    h->addWidget(envio, 1);
    // Both buttons call this first, so that the closing works with what is on the screen,
    // including a typed address and a period changed after the panel was opened. The connections
    // keep their own copies of it, which outlive this function.
    const auto ler = [this] {
        m_fechamento.emailContador = m_contador->currentText();
        m_fechamento.arquivo = m_arquivoZip->text();
        m_fechamento.caminhoRelatorio = m_caminhoRelatorio->text();
        m_logica.setDatas(m_inicio->date(), m_fim->date());
    };
    connect(gerar, &QPushButton::clicked, this, [this, gerar, ler] {
        gerar->setEnabled(false);
        ler();
        // The path is read back because generating may set it; after a failure the typed one
        // stays.
        if (m_fechamento.gerar())
            m_arquivoZip->setText(m_fechamento.arquivo);
        gerar->setEnabled(true);
    });
    connect(enviar, &QPushButton::clicked, this, [this, enviar, ler] {
        enviar->setEnabled(false);
        ler();
        m_fechamento.enviarEmail();
        enviar->setEnabled(true);
    });
    connect(sair, &QPushButton::clicked, this, [this] {
        m_util->setVisible(false);
        m_loc->setFocus();
    });
    return g;
}

// Null for a name that is not one of the six fields.
QLineEdit* TfrmConsNFe::campoInutilizacao(const QString& nome) const
{
    return m_inut.value(nome);
}

// The widths are adjusted at every showing, but the period, the logic's FormShow() and the focus
// are set only at the first, so hiding and showing the window again keeps the dates the user
// chose.
void TfrmConsNFe::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ajustarColunas();
    if (m_mostrado)
        return;
    m_mostrado = true;
    m_inicio->setDate(m_logica.dataInicio());
    m_fim->setDate(m_logica.dataFim());
    m_logica.FormShow();
    m_loc->setFocus();
}

void TfrmConsNFe::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajustarColunas();
}

// Widths are shares of the visible width, taken as at least 600 pixels. At 1000 the number gets 70
// and the client 280, and the seven columns add up to 940. At 400 they are still computed from 600
// and add up to 564, so the grid scrolls sideways instead of squeezing the text.
void TfrmConsNFe::ajustarColunas()
{
    const int w = qMax(m_grade->viewport()->width(), 600);
    for (int i = 0; i < int(std::size(kLargurasConsNFe)); ++i)
        m_grade->setColumnWidth(i, qRound(w * kLargurasConsNFe[i]));
    const int wi = qMax(m_itens->viewport()->width(), 600);
    const double fi[] = {0.06, 0.15, 0.38, 0.1, 0.06, 0.11, 0.12};
    for (int i = 0; i < 7; ++i)
        m_itens->setColumnWidth(i, int(wi * fi[i]));
}

// After sorting by a date the user most likely changes the period, so the focus goes to the start
// date; any other column leads to the search box.
void TfrmConsNFe::titulo(int coluna)
{
    m_logica.tituloClicado(coluna);
    if (coluna == ConsNFeLogica::Emissao || coluna == ConsNFeLogica::Saida)
        m_inicio->setFocus();
    else
        m_loc->setFocus();
}

// The cells follow the order of ConsNFeLogica::Coluna, so the 0 and 6 passed to mostrarLinhas()
// are Numero and Total. A new column has to be added to the enum, these rows and the widths
// together.
void TfrmConsNFe::mostrar()
{
    mostrarTitulos();
    QList<QStringList> linhas;
    for (const LinhaConsNFe& l : m_logica.registros())
        linhas.append({QString::number(l.numero),
                       l.emissao.toString(QStringLiteral("dd/MM/yyyy")),
                       l.saida.toString(QStringLiteral("dd/MM/yyyy")),
                       l.razao,
                       l.chave,
                       l.protocolo,
                       l.total.toStringBR(2)});
    mostrarLinhas(linhas, {0, 6});
    mostrarItens();
}

void TfrmConsNFe::mostrarItens()
{
    const auto& itens = m_logica.itens();
    m_itens->setRowCount(int(itens.size()));
    for (int r = 0; r < itens.size(); ++r) {
        const ItemConsNFe& i = itens[r];
        const QStringList c {QString::number(i.item), i.codBarra, i.descricao, quantidade(i.qtd), i.unidade,
                             i.preco.toStringBR(3), i.total.toStringBR(3)};
        // The flag is set for the numeric columns: 0 item, 3 quantity, 5 price and 6 total.
        for (int k = 0; k < c.size(); ++k)
            celula(m_itens, r, k, c[k], k == 0 || k == 3 || k >= 5);
    }
}

// A key above 0 opens that NF-e, anything else starts a new one. If loading fails, the message is
// shown and the editor never appears. Otherwise the call returns when the editor is closed, which
// lets outraAcao() refresh the list afterwards.
void TfrmConsNFe::editor(int codigo)
{
    TfrmCadNFe tela(m_dados, m_dialogos, this);
    try {
        if (codigo > 0)
            tela.abrir(codigo);
        else
            tela.novaNFe();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return;
    }
    tela.exec();
}

// Runs the operations that need the window and tells the logic whether the work was done. For F5
// and F8, true means only that the panel was opened: the sending starts from its Enviar button.
bool TfrmConsNFe::outraAcao(ConsNFeLogica::Acao a)
{
    using A = ConsNFeLogica::Acao;
    switch (a) {
    case A::Novo:
    case A::Alterar: {
        int codigo = 0;
        // codigoParaAlterar() has already shown its own message when it gives nothing, so the
        // refusal ends here silently. For a new NF-e the key stays 0.
        if (a == A::Alterar) {
            const std::optional<int> c = m_logica.codigoParaAlterar();
            if (!c)
                return false;
            codigo = *c;
        }
        if (abrirEditor)
            abrirEditor(codigo);
        // The search is repeated even when the editor was closed without saving, as the window is
        // not told which happened.
        m_logica.localiza();
        return true;
    }
    case A::Inutilizar: {
        const ConsNFeLogica::Inutilizacao p = m_logica.painelInutilizacao();
        m_inut.value(QStringLiteral("ano"))->setText(p.ano);
        m_inut.value(QStringLiteral("modelo"))->setText(p.modelo);
        m_inut.value(QStringLiteral("serie"))->setText(p.serie);
        m_inut.value(QStringLiteral("inicial"))->setText(p.inicial);
        m_inut.value(QStringLiteral("final"))->setText(p.final);
        m_inut.value(QStringLiteral("justificativa"))->setText(p.justificativa);
        m_util->setCurrentIndex(0);
        m_util->setVisible(true);
        m_inut.value(QStringLiteral("inicial"))->setFocus();
        return true;
    }
    // The copy opens in the editor at once. The list is searched again even when the user declined
    // and the key is 0, but only a real copy counts as done.
    case A::Duplicar: {
        const int copia = m_logica.clonar();
        if (copia > 0 && abrirEditor)
            abrirEditor(copia);
        m_logica.localiza();
        return copia > 0;
    }
    case A::CCe:
        m_carta->clear();
        m_util->setCurrentIndex(1);
        m_util->setVisible(true);
        m_carta->setFocus();
        return true;
    // The period must reach the logic before abrir(), which prepares the closing. If that fails,
    // the panel is not shown and its fields keep their former contents.
    case A::FecharMes:
        try {
            m_logica.setDatas(m_inicio->date(), m_fim->date());
            m_fechamento.abrir();
        } catch (const std::exception& e) {
            m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
            return false;
        }
        m_contador->clear();
        m_contador->addItems(m_fechamento.contadores);
        m_contador->setCurrentText(m_fechamento.emailContador);
        // The last four characters, taken to be the extension, are replaced: "notas.xml" is shown
        // as "notas.ZIP". This text goes back into m_fechamento.arquivo when Gerar or Enviar
        // E-mail is pressed.
        m_arquivoZip->setText(m_fechamento.arquivo.left(m_fechamento.arquivo.size() - 4) + QStringLiteral(".ZIP"));
        m_caminhoRelatorio->setText(m_fechamento.caminhoRelatorio);
        m_progresso->setValue(0);
        m_util->setCurrentIndex(2);
        m_util->setVisible(true);
        m_contador->setFocus();
        return true;
    case A::Imprimir: {
        const LinhaConsNFe* l = m_logica.corrente();
        if (!l)
            return false;
        try {
            // The listed rows do not carry the XML, so it is read here for the selected NF-e,
            // restricted to the current company. The status and the three tax amounts come from
            // the row itself.
            const QString xml = m_dados.Conexao
                                    .valor(QStringLiteral("SELECT XML FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                           {l->codigo, m_dados.idEmpresa})
                                    .toString();
            m_nfe.ImprimirNFe(xml, l->situacao, QStringLiteral("NFe"), l->tribFed, l->tribEst, l->tribMun);
        } catch (const std::exception& e) {
            m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
            return false;
        }
        return true;
    }
    default: return false;
    }
}

// The button is disabled while its operation runs, and a disabled button blocks the operation, so
// a repeated key or double click during a dialog does not start it twice. An operation without a
// button runs without this guard.
void TfrmConsNFe::executar(int acao)
{
    QPushButton* b = botaoDe(acao);
    if (b && !b->isEnabled())
        return;
    if (b)
        b->setEnabled(false);
    // The logic keeps its own period, so the dates on the screen are handed over before every
    // operation.
    m_logica.setDatas(m_inicio->date(), m_fim->date());
    m_logica.executar(ConsNFeLogica::Acao(acao), this);
    if (b)
        b->setEnabled(true);
}

// True when an open panel was closed, which uses up the request; false tells the caller that there
// was nothing to close here. The panel's contents are left as they are.
bool TfrmConsNFe::voltar()
{
    if (!m_util->isVisible())
        return false;
    m_util->setVisible(false);
    m_loc->setFocus();
    return true;
}

} // namespace quorel::issuing
