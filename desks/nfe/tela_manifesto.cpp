/*
 * Shows the supplier notes as a grid with a period and text filter, situation tabs and one button
 * per function key. ManifestoLogica holds the filter, the tab, the marked column, the rows and the
 * current row: handlers copy the widgets' values into it, ask it to act, and atualizar() redraws
 * the screen from it. estados() then sets the buttons that fit the current row. A registration
 * function puts the screen in the menu and gives the purchases desk its XML import window.
 */
#include "desks/nfe/telas_nfe_entrada.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "stock/purchases/lista_compras.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

void registrarNotasFornecedor()
{
    registrarTela(QStringLiteral("MNNotasFornecedorLerXML"), QStringLiteral("TFrmManifesto"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TFrmManifesto(d, g, servicoManifestoNFe(d), pai); });
    // The import window lives on the stack and exec() blocks until it closes, so the caller gets
    // control back after the import is over.
    compras::definirImportacaoXmlCompra([](TDados& d, Dialogos& g, QWidget* pai) {
        TFrmXml tela(d, g, pai);
        tela.exec();
    });
}

// Takes ownership of servico, which must not be null. The logic is built from *m_servico, and
// members are initialized in declaration order, so m_servico has to be declared before m_logica.
TFrmManifesto::TFrmManifesto(TDados& dados, Dialogos& dialogos, std::unique_ptr<ServicoManifesto> servico, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_servico(std::move(servico))
    , m_logica(dados, dialogos, *m_servico)
{
    setObjectName(QStringLiteral("FrmManifesto"));
    setWindowTitle(QStringLiteral("Notas de Fornecedor"));
    auto* raiz = new QVBoxLayout(this);

    auto* filtro = new QGroupBox(QStringLiteral("F12 Filtro"));
    auto* lf = new QHBoxLayout(filtro);
    m_de = new QDateEdit(m_logica.de);
    m_ate = new QDateEdit(m_logica.ate);
    for (QDateEdit* d : {m_de, m_ate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar Período"));
    m_rotuloTexto = new QLabel;
    m_texto = new QLineEdit;
    // 44 characters hold a whole NF-e key.
    m_texto->setMaxLength(44);
    m_texto->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_texto->setToolTip(QStringLiteral("Digite aqui sua pesquisa"));
    lf->addWidget(new QLabel(QStringLiteral("Período de")));
    lf->addWidget(m_de);
    lf->addWidget(new QLabel(QStringLiteral("até")));
    lf->addWidget(m_ate);
    lf->addWidget(filtrar);
    lf->addSpacing(12);
    lf->addWidget(m_rotuloTexto);
    lf->addWidget(m_texto, 1);
    raiz->addWidget(filtro);

    m_abas = new QTabBar;
    // The tab index is cast straight to ManifestoLogica::Aba below, so the labels have to follow
    // the order of that enum.
    for (const char* a : {"Pendentes", "Gerou Compras", "Aceitas", "Desconhecidas", "Todas"})
        m_abas->addTab(QString::fromUtf8(a));
    m_abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_abas);

    m_grade = new QTableWidget(0, 8);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setAlternatingRowColors(true);
    m_grade->setStyleSheet(QStringLiteral("QTableWidget { background: #e7ecf1; alternate-background-color: #f5f5fa; }"
                                          "QTableWidget::item:selected { background: silver; color: black; font-weight: bold; }"));
    m_grade->verticalHeader()->hide();
    // Every column as wide as what it shows (a key's 44 digits, a 15-digit NSU); the name takes
    // what is left.
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grade->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    raiz->addWidget(m_grade, 1);

    auto* rodape = new QHBoxLayout;
    m_chave = new QLabel;
    m_total = new QLabel;
    QFont negrito = m_total->font();
    negrito.setBold(true);
    m_total->setFont(negrito);
    rodape->addWidget(m_chave, 1);
    rodape->addWidget(m_total);
    raiz->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    // Key, label and action of each button. The click handler ignores the bool the action returns
    // and redraws in either case.
    const struct {
        int tecla;
        const char* texto;
        std::function<bool()> acao;
    } lista[] = {
        {Qt::Key_F2, "F2 Consulta Chave", [this] { return m_logica.consultaChave(); }},
        {Qt::Key_F3, "F3 Consulta Lote", [this] { return m_logica.consultaLote(); }},
        {Qt::Key_F4, "F4 Confirmar", [this] { return m_logica.confirmar(); }},
        {Qt::Key_F5, "F5  Confirmar Todos", [this] { return m_logica.confirmarTodos(); }},
        {Qt::Key_F6, "F6 Desconhecer", [this] { return m_logica.desconhecer(); }},
        {Qt::Key_F7, "F7 Ler XML", [this] { return m_logica.lerXml(); }},
    };
    for (const auto& b : lista) {
        auto* p = new QPushButton(QString::fromUtf8(b.texto));
        p->setFocusPolicy(Qt::NoFocus);
        // The action is copied into the handler because the table is a local of the constructor
        // and is gone when a click comes.
        connect(p, &QPushButton::clicked, this, [this, p, acao = b.acao] {
            p->setEnabled(false);
            try {
                acao();
            } catch (const std::exception& e) {
                m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
            }
            // Switched on before the redraw, because estados() in atualizar() has the last word on
            // the buttons for the current row.
            p->setEnabled(true);
            // An action may move the logic to another tab; changing the tab bar then fires
            // currentChanged, which reloads the list.
            if (m_abas->currentIndex() != m_logica.aba)
                m_abas->setCurrentIndex(m_logica.aba);
            atualizar();
        });
        botoes->addWidget(p);
        m_botoes.insert(b.tecla, p);
    }
    botoes->addStretch(1);
    raiz->addLayout(botoes);

    // F7's hand-over: the import screen with the document staged at once.
    m_logica.importarXml = [this](const QString& xml) {
        TFrmXml tela(m_dados, m_dialogos, this);
        tela.importar(true, xml);
        tela.exec();
    };
    // The one path by which the date and text fields reach the logic. They are copied together
    // before localiza() runs, so a tab change or a typed letter also picks up dates edited
    // meanwhile.
    auto refazer = [this] {
        m_logica.de = m_de->date();
        m_logica.ate = m_ate->date();
        m_logica.texto = m_texto->text();
        m_logica.localiza();
        atualizar();
    };
    connect(filtrar, &QPushButton::clicked, this, refazer);
    connect(m_texto, &QLineEdit::textEdited, this, [this, refazer](const QString& t) {
        // setText puts the cursor at the end; without restoring it, typing in the middle of the
        // text would make it jump.
        const int pos = m_texto->cursorPosition();
        m_texto->setText(t.toUpper());
        m_texto->setCursorPosition(pos);
        refazer();
    });
    connect(m_abas, &QTabBar::currentChanged, this, [this, refazer](int i) {
        m_logica.aba = static_cast<ManifestoLogica::Aba>(i);
        refazer();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        m_logica.clicarTitulo(c);
        atualizar();
    });
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        m_logica.atual = linha;
        estados();
    });
    m_logica.clicarTitulo(0);
    atualizar();
}

QPushButton* TFrmManifesto::botao(int tecla) const { return m_botoes.value(tecla); }

void TFrmManifesto::atualizar()
{
    QStringList titulos;
    for (int c = 0; c < 8; ++c)
        titulos << (c == m_logica.idx ? QStringLiteral(">>") : QString()) + ManifestoLogica::tituloColuna(c);
    m_grade->setHorizontalHeaderLabels(titulos);
    // setHorizontalHeaderLabels above creates the missing header items, so horizontalHeaderItem is
    // not null here.
    for (int c = 0; c < 8; ++c) {
        QFont f = m_grade->horizontalHeaderItem(c)->font();
        f.setBold(c == m_logica.idx);
        m_grade->horizontalHeaderItem(c)->setFont(f);
    }
    m_rotuloTexto->setText(QStringLiteral("Localizar <<") + ManifestoLogica::tituloColuna(m_logica.idx) + QStringLiteral(">>"));
    const auto& l = m_logica.linhas();
    const int atual = m_logica.atual;
    // Blocked so that filling the rows does not write a passing current row back into
    // m_logica.atual; estados() is called by hand at the end for the same reason.
    m_grade->blockSignals(true);
    m_grade->setRowCount(static_cast<int>(l.size()));
    for (int i = 0; i < l.size(); ++i) {
        const LinhaManifesto& r = l[i];
        // Order of the columns: 5 is the stretched name and 7 the right-aligned value, both
        // addressed by number elsewhere.
        const QString v[] = {r.entrada.toString(QStringLiteral("dd/MM/yyyy")), r.emissao.toString(QStringLiteral("dd/MM/yyyy")), r.numero,
                             r.chave, r.cnpj, r.nome, r.nsu, r.valor.toStringBR(2)};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(v[c]);
            if (c == 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(i, c, item);
        }
    }
    if (atual >= 0 && atual < l.size())
        m_grade->setCurrentCell(atual, 0);
    m_grade->blockSignals(false);
    m_total->setText(QStringLiteral("TOTAL DE NF-E  |  ") + m_logica.total().toStringBR(2));
    estados();
}

void TFrmManifesto::estados()
{
    const LinhaManifesto* r = m_logica.corrente();
    m_chave->setText(QStringLiteral("CHAVE NF-e: ") + (r ? r->chave : QString()));
    if (!r)
        return;
    // F4, F5 and F6 work on a row in situation P, F7 on one in situation M.
    if (r->situacao == QLatin1String("P") || r->situacao == QLatin1String("M")) {
        const bool p = r->situacao == QLatin1String("P");
        m_botoes[Qt::Key_F4]->setEnabled(p);
        m_botoes[Qt::Key_F5]->setEnabled(p);
        m_botoes[Qt::Key_F6]->setEnabled(p);
        m_botoes[Qt::Key_F7]->setEnabled(!p);
    }
}

void TFrmManifesto::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        m_de->setFocus();
        return;
    }
    // A disabled button's key goes on to the base class, so a shortcut cannot do what the button
    // refuses.
    if (QPushButton* b = m_botoes.value(e->key()); b && b->isEnabled()) {
        b->click();
        return;
    }
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        // With no rows the upper bound is max(0, -1) = 0, which keeps the clamp range valid; with
        // no current row (-1), Down gives row 0.
        const int linha = std::clamp(m_grade->currentRow() + (e->key() == Qt::Key_Down ? 1 : -1), 0, std::max(0, m_grade->rowCount() - 1));
        m_grade->setCurrentCell(linha, 0);
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace quorel::issuing
