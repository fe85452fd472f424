/*
 * Builds the CT-e OS windows: a modal editor for one document, and a browser that lists documents
 * and runs the actions on them. In the editor one table of columns creates the boxes, fills them
 * from the logic object and writes them back, so a box, its database column and its sheet are tied
 * by the column name. The browser sends button and function-key actions through acao, which calls
 * the logic with the shared data module and authority, then searches again and puts the selection
 * back. Voiding and the correction letter differ: their keys only open a lower panel, and its send
 * buttons do the work. An editor must be given novo() or abrir() before carregar().
 */
#include "desks/transport/telas_cteos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "db/conexao.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/espera_cte.h"
#include "desks/transport/telas_cte.h"
#include "desks/transport/telas_transporte.h"
#include "people/telas_comum.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::cte {

using transporte::executarComAviso;

namespace {

// The editor's boxes as data: column, label, kind, sheet (-1 above the sheets), length.
struct CampoOS {
    // Plain ASCII, since it is read with fromLatin1. The same text is the key in m_campos, the
    // object name of the widget and the column passed to valor() and definir(), so all of them
    // must agree.
    const char* coluna;
    // Read as UTF-8 because the labels carry accents, unlike the column name.
    const char* rotulo;
    // Picks the widget and its conversion. Lista, Codigos and Uf become combo boxes, the rest line
    // edits; carregar and escrever branch on the same value, so a new kind needs handling in all
    // three places.
    enum Tipo {
        Texto,
        Numero,
        Dinheiro,
        Lista,
        Codigos,
        Uf
    } tipo;
    // Sheets count from 0 in the order the constructor adds the tabs. The number indexes both
    // m_paginas and the list of form layouts, so reordering the tabs means renumbering here.
    int folha;
    // The longest text a line edit accepts; 0 sets no limit. Combo boxes ignore it.
    int tamanho;
};

// The order matters: boxes are created in it, which sets the path Enter follows, and the rows
// above the sheets are counted from it. Each city must come right before its UF, because the pair
// shares one row.
const CampoOS kCamposOS[] = {
    {"NUMERO", "Número CTe", CampoOS::Numero, -1, 9},
    {"FKTOMADOR", "Tomador do Serviço", CampoOS::Lista, -1, 0},
    {"FKTRANSPORTADOR", "Transportadora", CampoOS::Lista, -1, 0},
    {"CFOP", "CFOP", CampoOS::Lista, -1, 0},
    {"CODMUNINI", "Municípo de Origem", CampoOS::Lista, -1, 0},
    {"UFINI", "UF Origem", CampoOS::Uf, -1, 0},
    {"CODMUNFIM", "Municípo de Destino", CampoOS::Lista, -1, 0},
    {"UFFIM", "UF Destino", CampoOS::Uf, -1, 0},
    {"DESCRICAOSERVICO", "Descrição do Serviço", CampoOS::Texto, 0, 30},
    {"QTD", "Quantidade", CampoOS::Dinheiro, 0, 18},
    {"TIPOSERVICO", "Tipo de Serviço", CampoOS::Codigos, 0, 0},
    {"TOTAL", "Total Serviço:", CampoOS::Dinheiro, 1, 18},
    {"RECEBIDO", "Valor à Receber:", CampoOS::Dinheiro, 1, 18},
    {"VPIS", "Valor Pis:", CampoOS::Dinheiro, 1, 18},
    {"VCOFINS", "Valor Cofins:", CampoOS::Dinheiro, 1, 18},
    {"VINSS", "Valor INSS:", CampoOS::Dinheiro, 1, 18},
    {"VIR", "Valor IR:", CampoOS::Dinheiro, 1, 18},
    {"VCLSS", "Valor CLSS", CampoOS::Dinheiro, 1, 18},
    {"VTOTTIRB", "Totais de Tributo:", CampoOS::Dinheiro, 1, 18},
    {"RESPSEG", "Responsavel Seguro", CampoOS::Codigos, 2, 0},
    {"NAPOLICE", "Nº Apólice", CampoOS::Texto, 2, 20},
    {"XSEG", "Seguradora", CampoOS::Texto, 2, 50},
    {"TAF", "TAF", CampoOS::Texto, 2, 12},
    {"NROREGESTADUAL", "Nº Registro Estadual", CampoOS::Texto, 2, 25},
};

// The lookup lists: code and what the box shows. Takers are each company's own.
QString consultaDaListaOS(const QString& coluna)
{
    // A query with a "?" gets the current company as its single parameter; one without gets none.
    // Column 0 becomes the item's stored data and column 1 its text, so each query must select
    // exactly in that order.
    static const QHash<QString, QString> t {
        {QStringLiteral("FKTOMADOR"), QStringLiteral("SELECT CODIGO, RAZAO FROM TOMADOR WHERE FKEMPRESA = ? ORDER BY RAZAO")},
        {QStringLiteral("FKTRANSPORTADOR"), QStringLiteral("SELECT CODIGO, NOME FROM TRANSPORTADORA ORDER BY NOME")},
        {QStringLiteral("CFOP"), QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || DESCRICAO FROM CFOP WHERE ATIVO = 'S' AND TIPO = 'S' ORDER BY CODIGO")},
        {QStringLiteral("CODMUNINI"), QStringLiteral("SELECT CODIGO, DESCRICAO || ' - ' || UF FROM CIDADE ORDER BY DESCRICAO")},
        {QStringLiteral("CODMUNFIM"), QStringLiteral("SELECT CODIGO, DESCRICAO || ' - ' || UF FROM CIDADE ORDER BY DESCRICAO")},
    };
    // A column outside the table yields an empty string, so each new Lista entry in kCamposOS
    // needs its query here.
    return t.value(coluna);
}

// Goes through the same parser as typed amounts, then formats with the given number of decimals. A
// value the parser rejects is shown as a default Currency instead of raising an error.
QString dinheiroMostrado(const QVariant& v, int casas)
{
    return valorDigitado(v.toString()).value_or(Currency()).toStringBR(casas);
}

} // namespace

// ---- Editor --------------------------------------------------------------------------------

TfrmCadCTeOS::TfrmCadCTeOS(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setWindowTitle(QStringLiteral("Cadastro de CTe OS"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    m_paginas = new QTabWidget(this);
    // Kept next to the tab pages so that folhas[n] is the layout of m_paginas->widget(n).
    QList<QFormLayout*> folhas;
    for (const char* f : {"Descrição do Serviço", "Totais", "Adicionais"}) {
        auto* w = new QWidget(m_paginas);
        folhas << new QFormLayout(w);
        m_paginas->addTab(w, QString::fromUtf8(f));
    }
    int linhaTopo = 0;
    for (const CampoOS& c : kCamposOS) {
        const QString coluna = QString::fromLatin1(c.coluna);
        // The parent decides where the box lives: the dialog itself for folha -1, otherwise the
        // tab page. eventFilter later uses this ancestry to tell which sheet a box is on.
        QWidget* folha = c.folha < 0 ? static_cast<QWidget*>(this) : m_paginas->widget(c.folha);
        QWidget* w = nullptr;
        if (c.tipo == CampoOS::Lista || c.tipo == CampoOS::Codigos || c.tipo == CampoOS::Uf) {
            auto* cb = new QComboBox(folha);
            // Long names (cities, CFOP descriptions) must not widen the window past the screen.
            cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            cb->setMinimumContentsLength(c.tipo == CampoOS::Uf ? 3 : 20);
            // Item 0 is blank with null data and means "no choice"; escrever counts on that by
            // accepting only an index above 0 for lists and UFs.
            cb->addItem(QString(), QVariant());
            if (c.tipo == CampoOS::Lista) {
                const QString sql = consultaDaListaOS(coluna);
                // Runs once per list while the window is built, so rows added to these tables
                // later do not appear in an editor that is already open.
                QSqlQuery q = m_dados.Conexao.executar(sql, sql.contains(u'?') ? QVariantList {m_dados.idEmpresa} : QVariantList {});
                while (q.next())
                    cb->addItem(q.value(1).toString().trimmed(), q.value(0));
                // Editable so the user can type to find an entry, while NoInsert stops Enter from
                // adding the typed text as a new item that has no code behind it.
                cb->setEditable(true);
                cb->setInsertPolicy(QComboBox::NoInsert);
            } else if (c.tipo == CampoOS::Uf) {
                for (const QString& uf : ufsCTeOS())
                    cb->addItem(uf, uf);
            } else {
                const auto& codigos = coluna == QLatin1String("TIPOSERVICO") ? tiposServicoCTeOS() : responsaveisSeguroCTeOS();
                // Drops the blank item added above: a code box always holds one of its options, so
                // here index 0 is a real choice.
                cb->clear();
                for (const auto& [codigo, rotulo] : codigos)
                    cb->addItem(rotulo, codigo);
            }
            w = cb;
        } else {
            auto* e = new QLineEdit(folha);
            if (c.tamanho)
                e->setMaxLength(c.tamanho);
            if (c.tipo == CampoOS::Dinheiro || c.tipo == CampoOS::Numero)
                e->setAlignment(Qt::AlignRight);
            w = e;
        }
        w->setObjectName(coluna);
        // The filter sits on the box itself, so Enter is caught before the box or the dialog
        // handles it, and the city boxes report when they lose focus.
        w->installEventFilter(this);
        m_campos.insert(coluna, w);
        if (c.folha >= 0) {
            folhas[c.folha]->addRow(QString::fromUtf8(c.rotulo), w);
            continue;
        }
        // Above the sheets: the number, taker, carrier and CFOP one a line; each city with its UF.
        const bool uf = c.tipo == CampoOS::Uf;
        // UF labels and boxes take grid columns 2 and 3, everything else 0 and 1, which puts a UF
        // to the right of its city.
        topo->addWidget(new QLabel(QString::fromUtf8(c.rotulo), this), linhaTopo, uf ? 2 : 0);
        topo->addWidget(w, linhaTopo, uf ? 3 : 1);
        // A city does not advance the row, its UF does. NUMERO, FKTOMADOR, FKTRANSPORTADOR and
        // CFOP take rows 0 to 3, then CODMUNINI and UFINI share row 4, and CODMUNFIM and UFFIM
        // share row 5.
        if (!coluna.startsWith(QLatin1String("CODMUN")))
            ++linhaTopo;
    }
    topo->setColumnStretch(1, 1);
    raiz->addLayout(topo);
    raiz->addWidget(m_paginas, 1);
    auto* botoes = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("F5 | Gravar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Esc | Cancelar"), this);
    for (QPushButton* b : {m_gravar, cancelar}) {
        // Without this a QDialog could press one of these buttons on Enter, which here moves
        // between boxes. NoFocus keeps the keyboard in the current box when a button is clicked.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(36);
    }
    botoes->addStretch();
    botoes->addWidget(m_gravar);
    botoes->addWidget(cancelar);
    raiz->addLayout(botoes);
    connect(m_gravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    for (const char* c : {"CODMUNINI", "CODMUNFIM"}) {
        auto* cb = static_cast<QComboBox*>(m_campos.value(QString::fromLatin1(c)));
        const bool origem = qstrcmp(c, "CODMUNINI") == 0;
        // The activated signal fires only for a choice made by the user, so carregar can set the
        // index without copying the city's UF over the one stored in the document.
        connect(cb, &QComboBox::activated, this, [this, origem] { escolherCidade(origem); });
    }
    resize(720, 560);
}

// Shows the logic's current header in the boxes. It reads only from m_logica, so novo() or abrir()
// has to run first.
void TfrmCadCTeOS::carregar()
{
    for (const CampoOS& c : kCamposOS) {
        const QString coluna = QString::fromLatin1(c.coluna);
        const QVariant v = m_logica.valor(coluna);
        if (auto* cb = qobject_cast<QComboBox*>(m_campos.value(coluna))) {
            // findData compares with the stored item data, so the search value takes the form the
            // list was filled with: trimmed text for UFs, an integer for the rest. Trimming
            // matters because a padded value would match nothing.
            const int i = v.isNull() ? 0 : cb->findData(c.tipo == CampoOS::Uf ? QVariant(v.toString().trimmed()) : QVariant(v.toInt()));
            // A value that is not in the list falls back to item 0, which is the blank entry for
            // lists and UFs but the first option for code boxes.
            cb->setCurrentIndex(i < 0 ? 0 : i);
        } else if (auto* e = qobject_cast<QLineEdit*>(m_campos.value(coluna))) {
            // QTD is a quantity with three decimals, though it shares the money kind; the other
            // money boxes show two.
            e->setText(c.tipo == CampoOS::Dinheiro ? dinheiroMostrado(v, coluna == QLatin1String("QTD") ? 3 : 2) : v.toString().trimmed());
        }
    }
    m_paginas->setCurrentIndex(0);
    m_gravar->setEnabled(true);
    m_campos.value(QStringLiteral("FKTOMADOR"))->setFocus();
}

// Hands the chosen city to the logic, then reads the UF back from it, so the rule that links the
// two stays in the logic. Reached by picking an item, by Enter and by leaving the box with a
// different city.
void TfrmCadCTeOS::escolherCidade(bool origem)
{
    const QString coluna = origem ? QStringLiteral("CODMUNINI") : QStringLiteral("CODMUNFIM");
    auto* cb = static_cast<QComboBox*>(m_campos.value(coluna));
    executarComAviso(m_dialogos, [&] {
        m_logica.escolherCidade(origem, cb->currentData());
        auto* uf = static_cast<QComboBox*>(m_campos.value(origem ? QStringLiteral("UFINI") : QStringLiteral("UFFIM")));
        const int i = uf->findData(m_logica.valor(origem ? QStringLiteral("UFINI") : QStringLiteral("UFFIM")).toString().trimmed());
        // A UF missing from the box leaves the present choice alone rather than blanking it.
        if (i >= 0)
            uf->setCurrentIndex(i);
    });
}

// Copies each box into the logic's header, the reverse of carregar. It does not validate or save;
// gravar calls it first so that the save sees what is on the screen.
void TfrmCadCTeOS::escrever()
{
    for (const CampoOS& c : kCamposOS) {
        const QString coluna = QString::fromLatin1(c.coluna);
        // Index 0 counts as a choice only for code boxes, which have no blank item.
        if (auto* cb = qobject_cast<QComboBox*>(m_campos.value(coluna))) {
            // An editable box whose typed text matches no item holds no choice.
            const bool escolhido = cb->currentIndex() > 0 || c.tipo == CampoOS::Codigos;
            const bool coincide = !cb->isEditable() || cb->currentText() == cb->itemText(cb->currentIndex());
            m_logica.definir(coluna, escolhido && coincide ? cb->currentData() : QVariant());
        } else if (auto* e = qobject_cast<QLineEdit*>(m_campos.value(coluna))) {
            // Empty text becomes 0 through toInt. The nine-character limit keeps the largest
            // entry, 999999999, within a 32-bit int. The other line edits pass their text as
            // typed, amounts included.
            if (c.tipo == CampoOS::Numero)
                m_logica.definir(coluna, e->text().trimmed().toInt());
            else
                m_logica.definir(coluna, e->text());
        }
    }
}

// The logic returns the column of the box that needs attention, or an empty string once saved. The
// window closes only in the second case; otherwise it stays open with everything typed still in
// place.
void TfrmCadCTeOS::gravar()
{
    QString foco;
    // Starts false so that an error raised while writing or saving leaves the dialog open. In that
    // case foco is still empty, no box matches it and the focus stays where it was.
    bool ok = false;
    executarComAviso(m_dialogos, [&] {
        escrever();
        foco = m_logica.gravar();
        ok = foco.isEmpty();
    });
    if (ok) {
        accept();
        return;
    }
    if (QWidget* w = m_campos.value(foco)) {
        for (const CampoOS& c : kCamposOS)
            if (foco == QLatin1String(c.coluna) && c.folha >= 0)
                m_paginas->setCurrentIndex(c.folha);
        w->setFocus();
    }
}

// Receives the keys the boxes did not use, so F5 and Esc work from any of them.
void TfrmCadCTeOS::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmCadCTeOS::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter takes the choice of a city box (its UF follows) and moves on, to the next
            // sheet's first box after the last of a sheet.
            if (o == m_campos.value(QStringLiteral("CODMUNINI")) || o == m_campos.value(QStringLiteral("CODMUNFIM")))
                escolherCidade(o == m_campos.value(QStringLiteral("CODMUNINI")));
            QWidget* w = static_cast<QWidget*>(o);
            // Stays -1 for the boxes above the sheets, which are children of the dialog and not of
            // a tab page.
            int pagina = -1;
            for (int i = 0; i < m_paginas->count(); ++i)
                if (m_paginas->widget(i)->isAncestorOf(w))
                    pagina = i;
            QWidget* proximo = w->nextInFocusChain();
            // The focus chain also holds labels, tab pages and buttons, so the walk skips whatever
            // is not one of the enabled boxes. Stopping at w ends the loop after a full circle
            // when no other box qualifies.
            while (proximo && proximo != w && (!m_campos.values().contains(proximo) || !proximo->isEnabled()))
                proximo = proximo->nextInFocusChain();
            if (proximo && pagina >= 0 && !m_paginas->widget(pagina)->isAncestorOf(proximo)) {
                m_paginas->setCurrentIndex((pagina + 1) % m_paginas->count());
                proximo = m_paginas->currentWidget()->nextInFocusChain();
                while (proximo && !m_campos.values().contains(proximo))
                    proximo = proximo->nextInFocusChain();
            } else if (proximo && pagina < 0 && m_paginas->isAncestorOf(proximo)) {
                // Going from the last box above, UFFIM, to DESCRICAOSERVICO: the first sheet may
                // be hidden behind another and has to be shown before its box can take focus.
                m_paginas->setCurrentIndex(0);
            }
            if (proximo)
                proximo->setFocus();
            // Consumes Enter, so neither the combo box nor the dialog acts on it as well.
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && (o == m_campos.value(QStringLiteral("CODMUNINI")) || o == m_campos.value(QStringLiteral("CODMUNFIM")))) {
        auto* cb = static_cast<QComboBox*>(o);
        const bool origem = o == m_campos.value(QStringLiteral("CODMUNINI"));
        // Leaving the box with another city copies its UF; the same city leaves a UF typed after.
        if (cb->currentData() != m_logica.valor(origem ? QStringLiteral("CODMUNINI") : QStringLiteral("CODMUNFIM")))
            escolherCidade(origem);
    }
    // Focus changes are passed on and not swallowed, because the box still needs the event for its
    // own handling.
    return QDialog::eventFilter(o, e);
}

// ---- Browser -------------------------------------------------------------------------------

// The list's columns, with the status digit shown as its text and the total as money.
class ModeloListaCTeOS : public pessoas::ModeloDataset {
public:
    // The dataset comes through a function, so the model asks for the logic's list when needed.
    // The order of the columns is fixed: data() refers to 4 (TOTAL) and 5 (SITUACAO) by number,
    // and the browser sizes columns 0 to 5 by the same positions.
    ModeloListaCTeOS(std::function<Dataset&()> ds, QObject* pai)
        : pessoas::ModeloDataset(std::move(ds),
                                 {{QStringLiteral("NUMERO"), QStringLiteral("Número")},
                                  {QStringLiteral("DATA"), QStringLiteral("Data")},
                                  {QStringLiteral("CHAVE"), QStringLiteral("Chave")},
                                  {QStringLiteral("PROTOCOLO"), QStringLiteral("Protocolo")},
                                  {QStringLiteral("TOTAL"), QStringLiteral("Total")},
                                  {QStringLiteral("SITUACAO"), QStringLiteral("Situação")}},
                                 pai)
    {
    }
    // The current row is tested before the striping, so its grey background wins over the
    // alternating colours. Roles and columns not handled here fall through to the base model.
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (!i.isValid() || !temLinha(i.row()))
            return {};
        if (i.row() == linhaAtual() && papel == Qt::BackgroundRole)
            return QColor(192, 192, 192);
        if (i.row() == linhaAtual() && papel == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (papel == Qt::BackgroundRole)
            return i.row() % 2 == 0 ? QColor(231, 235, 241) : QColor(245, 249, 250);
        if (papel == Qt::TextAlignmentRole && i.column() == 4)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (papel == Qt::DisplayRole && i.column() == 5)
            return situacaoCTeOS(valorDaLinha(i.row(), 5).toString());
        if (papel == Qt::DisplayRole && i.column() == 4)
            return dinheiroMostrado(valorDaLinha(i.row(), 4), 2);
        return pessoas::ModeloDataset::data(i, papel);
    }
};

// The rights are loaded before the buttons are built, because mostrarPorDireitos reads them to
// decide which ones appear.
TfrmConsCTe::TfrmConsCTe(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : MesaDe(dados, dialogos, pai)
{
    setWindowTitle(QStringLiteral("CTe OS"));
    m_avisaTerminal = true;
    m_tituloDeDataVaiAoPeriodo = true;
    m_logica.carregarDireitos();
    montarBotoes({{Qt::Key_F2, QStringLiteral("F2 | Novo")},
                  {Qt::Key_F3, QStringLiteral("F3 | Alterar")},
                  {Qt::Key_F4, QStringLiteral("F4 | Transmitir")},
                  {Qt::Key_F5, QStringLiteral("F5 | Inutilizar")},
                  {Qt::Key_F6, QStringLiteral("F6 | Cancelar")},
                  {Qt::Key_F7, QStringLiteral("F7 | Recuperar")},
                  {Qt::Key_F8, QStringLiteral("F8 | CCe")},
                  {Qt::Key_F9, QStringLiteral("F9 | Gerar PDF")},
                  {Qt::Key_F10, QStringLiteral("F10 | Imprimir")},
                  {Qt::Key_F11, QStringLiteral("F11 Enviar")}},
                 40);
    mostrarPorDireitos(m_logica.direitos(), {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8});
    m_botoes.value(Qt::Key_F11)->setVisible(false);
    montarFiltro();
    montarGrade(new ModeloListaCTeOS([this]() -> Dataset& { return m_logica.lista(); }, this));
    m_chave = montarChave(QStringLiteral("CHAVE CT-e:"));

    // The lower panel: voiding and correction letter, one sheet at a time.
    m_painel = new QFrame(this);
    m_painel->setFrameShape(QFrame::StyledPanel);
    auto* lp = new QVBoxLayout(m_painel);
    m_folhas = new QTabWidget(m_painel);
    lp->addWidget(m_folhas);
    // Builds one sheet of the panel. The boxes go into destino under their short names and the
    // send button comes back through enviar, so the caller can connect it afterwards.
    auto folha = [this](const QString& titulo, const QList<QPair<QString, QString>>& campos, QHash<QString, QLineEdit*>& destino,
                        QPushButton*& enviar) {
        auto* w = new QWidget(m_folhas);
        auto* g = new QGridLayout(w);
        QList<QPair<QString, QWidget*>> caixas;
        for (const auto& [rotulo, nome] : campos) {
            auto* e = new QLineEdit(w);
            destino.insert(nome, e);
            caixas.append({rotulo, e});
        }
        transporte::camposEmLinhas(g, caixas, 0, this);
        QPushButton* fechar = nullptr;
        // The row for the buttons is the number of box rows at three to a row, rounded up: six
        // boxes give (6 + 2) / 3 = 2 and three give (3 + 2) / 3 = 1.
        std::tie(enviar, fechar) = transporte::botoesDoPainel(g, (int(campos.size()) + 2) / 3);
        connect(fechar, &QPushButton::clicked, this, [this] { fecharPainel(); });
        m_folhas->addTab(w, titulo);
    };
    folha(QStringLiteral("Inutilizar CTe"),
          {{QStringLiteral("Ano:"), QStringLiteral("ANO")},
           {QStringLiteral("Modelo:"), QStringLiteral("MODELO")},
           {QStringLiteral("Série:"), QStringLiteral("SERIE")},
           {QStringLiteral("Numeração Inicial:"), QStringLiteral("INICIAL")},
           {QStringLiteral("Numeração Final:"), QStringLiteral("FINAL")},
           {QStringLiteral("Justificativa:"), QStringLiteral("JUSTIFICATIVA")}},
          m_inu, m_enviarInu);
    folha(QStringLiteral("Carta de Correção"),
          {{QStringLiteral("Grupo"), QStringLiteral("GRUPO")},
           {QStringLiteral("Campo"), QStringLiteral("CAMPO")},
           {QStringLiteral("Valor"), QStringLiteral("VALOR")}},
          m_cce, m_enviarCce);
    // The year is filled in when the panel opens. Read-only stops typing, and without focus the
    // box is passed over by Tab and Enter.
    m_inu.value(QStringLiteral("ANO"))->setReadOnly(true);
    m_inu.value(QStringLiteral("ANO"))->setFocusPolicy(Qt::NoFocus);
    // Accepts at most nine digits and nothing else; an empty box is allowed by the pattern.
    for (const char* c : {"INICIAL", "FINAL"})
        m_inu.value(QString::fromLatin1(c))->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    connect(m_enviarInu, &QPushButton::clicked, this, [this] { enviarInutilizacao(); });
    connect(m_enviarCce, &QPushButton::clicked, this, [this] { enviarCarta(); });
    m_painel->hide();
    raiz()->addWidget(m_painel);
}

// Reads the list again, sizes the columns and only then restores the selection and the state of
// the buttons, which depend on the current row.
void TfrmConsCTe::atualizar()
{
    const qsizetype posicao = relerLista(true);
    // Each column its share of the screen's width, and never narrower than what it shows.
    const int w = screen() ? screen()->geometry().width() : 1024;
    for (int c = 0; c < 6; ++c) {
        m_grade->resizeColumnToContents(c);
        // The larger of the two widths wins. With a share of 0.05 on a 1920-pixel screen the share
        // gives 96, which beats a content width of 80 plus 12; a content width of 100 would win
        // with 112.
        m_grade->setColumnWidth(c, qMax(m_grade->columnWidth(c) + 12, qRound(w * ConsultaCTeOS::largura(c))));
    }
    selecionar(posicao);
    atualizarBotoes();
}

// Depends on the current row: altering and transmitting need an open document; cancelling, PDF and
// printing need a transmitted one. F2, F5, F7 and F8 are not touched here. With no current
// document the key label is emptied.
void TfrmConsCTe::atualizarBotoes()
{
    const bool aberta = m_logica.aberta(), transmitida = m_logica.transmitida();
    m_botoes.value(Qt::Key_F3)->setEnabled(aberta);
    m_botoes.value(Qt::Key_F4)->setEnabled(aberta);
    for (int t : {Qt::Key_F6, Qt::Key_F9, Qt::Key_F10})
        m_botoes.value(t)->setEnabled(transmitida);
    m_chave->setText(m_logica.codigoAtual() ? m_logica.lista().texto(QStringLiteral("CHAVE")) : QString());
}

// The editor lives on the stack and is gone when this returns, so a test hook must not keep the
// reference. When the hook is set it runs in place of exec(), and no modal window opens.
void TfrmConsCTe::abrirEditor(bool novo)
{
    TfrmCadCTeOS editor(m_dados, m_dialogos, this);
    if (novo)
        editor.logica().novo();
    else
        editor.logica().abrir(m_logica.codigoAtual());
    editor.carregar();
    if (aoAbrirEditor)
        aoAbrirEditor(editor);
    else
        editor.exec();
}

void TfrmConsCTe::acao(int tecla)
{
    const Direitos& d = m_logica.direitos();
    // A function key works on a disabled button too; a hidden one's action does nothing.
    if (tecla >= Qt::Key_F2 && tecla <= Qt::Key_F8 && (tecla == Qt::Key_F2 ? !d.incluir : !d.editar))
        return;
    // Taken before the action, since the list is searched again afterwards and this code is what
    // finds the same row.
    const int codigo = m_logica.codigoAtual();
    executarComAviso(m_dialogos, [&] {
        TdmCTe& dm = dmCTe(m_dados);
        switch (tecla) {
        // The braces give the guard object its own scope: it lasts for the action and ends at the
        // break, and C++ does not let a later case jump past its initialisation.
        case Qt::Key_F2: {
            transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F2));
            abrirEditor(true);
            break;
        }
        case Qt::Key_F3:
            // Asked again here because the F3 key arrives even when the button is disabled.
            if (m_logica.podeAlterar()) {
                transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F3));
                abrirEditor(false);
            }
            break;
        case Qt::Key_F4: {
            AutoridadeComEspera a(this, dm, autoridadeCTe());
            m_logica.transmitir(dm, a);
            break;
        }
        case Qt::Key_F5:
            // The data module is shared with the road CT-e windows, so the model is set to CT-e OS
            // before the panel is used.
            dm.ConfiguraCTe(TModeloCTe::moCTeOS);
            m_inu.value(QStringLiteral("ANO"))->setText(QString::number(QDate::currentDate().year()));
            // Uses the model of the current document, or 67 when the list has no current row.
            m_inu.value(QStringLiteral("MODELO"))->setText(codigo ? m_logica.lista().texto(QStringLiteral("MODELO")) : QStringLiteral("67"));
            m_inu.value(QStringLiteral("SERIE"))->setText(m_dados.Conexao.valor(QStringLiteral("SELECT CTE_SERIE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa}).toString().trimmed());
            m_inu.value(QStringLiteral("JUSTIFICATIVA"))->setText(QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
            // The wanted sheet is shown before the other is hidden, so the tab widget is never
            // left without a visible tab.
            m_folhas->setTabVisible(0, true);
            m_folhas->setTabVisible(1, false);
            m_folhas->setCurrentIndex(0);
            m_painel->show();
            m_inu.value(QStringLiteral("INICIAL"))->setFocus();
            // Leaves only the lambda; the test on F5 and F8 after it is what ends the method.
            return;
        case Qt::Key_F6: {
            transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F6));
            AutoridadeComEspera a(this, dm, autoridadeCTe());
            m_logica.cancelar(dm, a);
            break;
        }
        case Qt::Key_F7: {
            transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F7));
            AutoridadeComEspera a(this, dm, autoridadeCTe());
            m_logica.recuperar(dm, a);
            break;
        }
        case Qt::Key_F8:
            if (!codigo)
                return;
            dm.ConfiguraCTe(TModeloCTe::moCTeOS);
            // Forgets the letter of an earlier use; enviarCarta sets the new code when it stores
            // one.
            m_carta = 0;
            for (QLineEdit* e : m_cce)
                e->clear();
            m_folhas->setTabVisible(1, true);
            m_folhas->setTabVisible(0, false);
            m_folhas->setCurrentIndex(1);
            m_painel->show();
            m_cce.value(QStringLiteral("GRUPO"))->setFocus();
            return;
        case Qt::Key_F9: {
            transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F9));
            m_logica.gerarArquivos(dm);
            break;
        }
        case Qt::Key_F10: {
            transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F10));
            m_logica.imprimir(dm);
            break;
        }
        case Qt::Key_F11: m_logica.whatsapp(dm); break;
        default: return;
        }
    });
    // These two only opened the panel. Refreshing the list is skipped, as nothing has changed yet
    // and the user is about to type in the panel.
    if (tecla == Qt::Key_F5 || tecla == Qt::Key_F8)
        return;
    executarComAviso(m_dialogos, [this] { m_logica.localiza(); });
    // The new search may move the current row, so the document is found again by its code before
    // atualizar reads the position.
    if (codigo)
        m_logica.lista().localizar(QStringLiteral("CODIGO"), codigo);
    atualizar();
}

// Runs from the send button and from Enter in the last box. The panel closes only when the logic
// reports success; after a refusal or an error it stays open with its values for another try.
void TfrmConsCTe::enviarInutilizacao()
{
    transporte::BotaoOcupado ocupado(m_enviarInu);
    bool ok = false;
    executarComAviso(m_dialogos, [&] {
        AutoridadeComEspera a(this, dmCTe(m_dados), autoridadeCTe());
        ok = m_logica.inutilizar(dmCTe(m_dados), a, m_inu.value(QStringLiteral("ANO"))->text(), m_inu.value(QStringLiteral("SERIE"))->text(),
                                 m_inu.value(QStringLiteral("INICIAL"))->text(), m_inu.value(QStringLiteral("FINAL"))->text(),
                                 m_inu.value(QStringLiteral("JUSTIFICATIVA"))->text());
    });
    if (ok)
        fecharPainel();
}

// If storing the letter raises an error, the sending below is not reached. The panel stays open in
// either case, and the user closes it.
void TfrmConsCTe::enviarCarta()
{
    transporte::BotaoOcupado ocupado(m_enviarCce);
    executarComAviso(m_dialogos, [&] {
        // The letter is stored before it is sent, so it stays whatever the authority answers.
        m_carta = m_logica.novaCarta(m_cce.value(QStringLiteral("GRUPO"))->text(), m_cce.value(QStringLiteral("CAMPO"))->text(),
                                     m_cce.value(QStringLiteral("VALOR"))->text());
        AutoridadeComEspera a(this, dmCTe(m_dados), autoridadeCTe());
        m_logica.enviarCarta(dmCTe(m_dados), a, m_carta);
    });
}

// Gives the keyboard to the search box, since the box that had it is now hidden.
void TfrmConsCTe::fecharPainel()
{
    m_painel->hide();
    m_pesquisa->setFocus();
}

void TfrmConsCTe::keyPressEvent(QKeyEvent* e)
{
    // While the panel is open Esc closes just that; with it hidden the key goes to the base
    // window.
    if (e->key() == Qt::Key_Escape && m_painel->isVisible()) {
        fecharPainel();
        return;
    }
    MesaDe::keyPressEvent(e);
}

// The base class gets the event first. Past that, only key presses in line edits inside the panel
// matter, so the search box keeps its own Enter.
bool TfrmConsCTe::eventFilter(QObject* o, QEvent* e)
{
    if (MesaDe::eventFilter(o, e))
        return true;
    if (e->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(o) || !m_painel->isAncestorOf(static_cast<QWidget*>(o)))
        return false;
    // Enter advances through a sheet's boxes; on its last one it sends.
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    // JUSTIFICATIVA and VALOR are the last boxes of their sheets. A box added after either one
    // means changing the test here, or Enter would send too early.
    if (o == m_inu.value(QStringLiteral("JUSTIFICATIVA")))
        enviarInutilizacao();
    else if (o == m_cce.value(QStringLiteral("VALOR")))
        enviarCarta();
    else
        focusNextChild();
    return true;
}

// Ties the menu item to a function that creates the browser, so no window exists until it is
// called. The new window belongs to the parent widget it is given.
void registrarTelasCTeOS()
{
    registrarTela(QStringLiteral("MnCTEOS"), QStringLiteral("TfrmConsCTe"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsCTe(d, g, pai); });
}

} // namespace quorel::cte
