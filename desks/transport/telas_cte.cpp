/*
 * Gives the carrier's freight document (CT-e) its windows: a browser with panels for voiding
 * number ranges and sending correction letters, an editor for one document, and a small import
 * dialog. The browser opens the editor on a code or on a new document, and the editor hands its
 * own logic object to the import dialog. Editor widgets are keyed by column name: edits go to the
 * logic through definir, and carregar copies the logic's values back while m_carregando stops that
 * copy from counting as typing. Key presses meet in each window's acao, which ends by refreshing
 * the screen. One TdmCTe and one AutoridadeCTe are kept at file level and shared by these windows.
 */
#include "desks/transport/telas_cte.h"

#include "desks/transport/espera_cte.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/shell/menu.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "desks/transport/autoridade_cte.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/telas.h"
#include "desks/transport/telas_transporte.h"
#include "people/telas.h"
#include "people/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QRegularExpressionValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QHash>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::cte {

namespace {

// Tied to a single TDados at a time; dmCTe replaces it when it is called with another one.
std::unique_ptr<TdmCTe> g_dm;
// Null until the first autoridadeCTe() call, unless definirAutoridadeCTe has put an object here
// before that.
std::unique_ptr<AutoridadeCTe> g_autoridade;

using transporte::executarComAviso;

// One labelled box of the editor. The column name does double duty: it is the key in m_campos and
// the name given to the logic's definir and valor, so a misspelling breaks both loading and
// storing.
struct Campo {
    const char* coluna;
    const char* rotulo;
    enum Tipo {
        Texto,
        Dinheiro,
        Lista,
        Data,
        Memo
    } tipo;
    // Pairs of stored value and shown text, in that order, read only for Lista rows. The empty
    // default lets the other rows leave it out.
    QList<QPair<QString, QString>> opcoes = {};
};

// The editor's lookup lists by column: filled when the editor opens and again after the register
// that feeds one closes (F5, F6, F7, F8, F9), so what was just registered can be chosen.
QString consultaDaLista(const QString& coluna)
{
    // Built once, on the first call. Each query returns the code to store first and the text to
    // show second. The two party queries carry a ? for the company; the others list the whole
    // table.
    static const QHash<QString, QString> kConsultas {
        {QStringLiteral("CFOP"), QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || DESCRICAO FROM CFOP WHERE ATIVO = 'S' AND TIPO = 'S' ORDER BY CODIGO")},
        {QStringLiteral("FKTRANSPORTADOR"), QStringLiteral("SELECT CODIGO, NOME FROM TRANSPORTADORA ORDER BY NOME")},
        {QStringLiteral("FK_VEICULO"), QStringLiteral("SELECT PLACA, PLACA || ' - ' || COALESCE(DESCRICAO, '') FROM VEICULOS_CAVALO ORDER BY PLACA")},
        {QStringLiteral("FK_DESTINATARIO"), QStringLiteral("SELECT CODIGO, NOME FROM CTE_DESTINATARIO WHERE FK_EMPRESA = ? ORDER BY NOME")},
        {QStringLiteral("FK_REMETENTE"), QStringLiteral("SELECT CODIGO, NOME FROM CTE_REMETENTE WHERE FK_EMPRESA = ? ORDER BY NOME")},
        {QStringLiteral("CODMUNINI"), QStringLiteral("SELECT CODIGO, DESCRICAO || ' - ' || UF FROM CIDADE ORDER BY DESCRICAO")},
        {QStringLiteral("CODMUNFIM"), QStringLiteral("SELECT CODIGO, DESCRICAO || ' - ' || UF FROM CIDADE ORDER BY DESCRICAO")},
    };
    // A column without an entry yields an empty string, which recarregarLista takes to mean that
    // there is no list to refill.
    return kConsultas.value(coluna);
}

// Senders and consignees are each company's own: their lists take the company in use.
using transporte::listaDeCodigos;

} // namespace

// Creates the data module on first use and again when the TDados passed is a different object,
// compared by address. The rebuild destroys the former module, so a reference kept from an earlier
// call must not be used after a call with another TDados.
TdmCTe& dmCTe(TDados& dados)
{
    if (!g_dm || &g_dm->dados() != &dados)
        g_dm = std::make_unique<TdmCTe>(dados);
    return *g_dm;
}

// Falls back to AutoridadeMotorCTe only when nothing has been installed, so a substitute has to be
// set before the first transmission, or it will replace an object already in use.
AutoridadeCTe& autoridadeCTe()
{
    if (!g_autoridade)
        g_autoridade = std::make_unique<AutoridadeMotorCTe>();
    return *g_autoridade;
}

// Takes ownership and destroys the previous authority, so it must not run while an action still
// holds the reference from autoridadeCTe(). Passing null is allowed: the next autoridadeCTe() then
// builds the default again.
void definirAutoridadeCTe(std::unique_ptr<AutoridadeCTe> autoridade)
{
    g_autoridade = std::move(autoridade);
}

// ---- Import --------------------------------------------------------------------------------

TfrmImportarCTe::TfrmImportarCTe(TDados& dados, Dialogos& dialogos, EditorCTe& editor, QWidget* pai)
    : JanelaImportacao(dados, dialogos, pai)
    , m_logica(dados, dialogos, editor)
{
    setWindowTitle(QStringLiteral(" CTe - Importar"));
    auto* g = new QGridLayout(this);
    // Comes before the layout and the connections below, which use m_lerXml, m_procurar and the
    // other shared boxes.
    criarCampos(false);
    auto* bImportar = transporte::botaoTecla(QStringLiteral("F2"), QStringLiteral("Importar"), this);
    auto* sair = transporte::botaoTecla(QStringLiteral("Esc"), QStringLiteral("Sair"), this);
    posicionar(g, 0);
    g->addWidget(m_lerXml, 2, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(bImportar);
    b->addWidget(sair);
    g->addLayout(b, 3, 0, 1, 3);
    connect(m_lerXml, &QCheckBox::toggled, this, [this] { alternar(); });
    connect(m_procurar, &QPushButton::clicked, this, [this] {
        // A cancelled file dialog returns no value, and the path already typed stays as it was.
        const std::optional<QString> a = m_dialogos.abrirArquivo(QStringLiteral("Arquivo XML da NF-e"), QStringLiteral("XML (*.xml)"));
        if (a)
            m_caminho->setText(*a);
    });
    connect(bImportar, &QPushButton::clicked, this, [this] { importar(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The toggled signal fires only on a change, so the starting mode has to be applied once by
    // hand.
    alternar();
    resize(520, 170);
}

// Matches the form to the check box, then puts the cursor where the chosen mode needs input: the
// path when reading an XML file, the number when fetching a stored invoice.
void TfrmImportarCTe::alternar()
{
    mostrarModo();
    (m_lerXml->isChecked() ? m_caminho : m_numero)->setFocus();
}

void TfrmImportarCTe::importar()
{
    // The form closes after the import, also after a message; a refusal leaves it open.
    try {
        // The check box picks the source. The XML route needs only the path; the other one needs
        // the company, taken from the combo's stored data and not from its shown text, plus the
        // number typed.
        if (m_lerXml->isChecked())
            m_logica.ImportaXml(m_caminho->text());
        else
            m_logica.ImportaNFe(m_empresa->currentData().toInt(), m_numero->text());
    } catch (const Erro& e) {
        // Returning here skips accept(), so the user can correct what was typed and try again.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return;
    }
    accept();
}

// Enter has to be caught before QDialog sees it, because QDialog would press the default button
// with it. Here it only moves to the next box, and F2 alone starts the import from the keyboard.
void TfrmImportarCTe::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F2) {
        importar();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- Editor --------------------------------------------------------------------------------

TfrmCadCTe::TfrmCadCTe(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : EditorDaMesa(dados, dialogos, pai)
    , m_logica(dados, dialogos)
{
    setWindowTitle(QStringLiteral("Emissao de CTe"));
    // Only builds the widgets. The values appear when the caller runs carregar(), after abrir() or
    // novo() on the logic.
    montar();
    resize(1000, 700);
}

// Builds the window from top to bottom: key row, header grid, tabs. Every widget bound to a column
// is entered in m_campos, which is all carregar needs to fill it, so a new field requires a row in
// one of the tables and no separate loading code unless its text needs special formatting.
void TfrmCadCTe::montar()
{
    Conexao& c = m_dados.Conexao;
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(montarTeclas(true));

    // A widget of its own, so that atualizarBotoes can lock the whole header with one setEnabled
    // call.
    m_cabecalho = new QWidget(this);
    auto* g = new QGridLayout(m_cabecalho);
    g->setContentsMargins(0, 0, 0, 0);
    const auto ufs = [] {
        // The blank first pair lets a state be left unset: choosing it stores a null, and a
        // document without a state shows it, since carregar falls back to entry 0.
        QList<QPair<QString, QString>> r {{QString(), QString()}};
        for (const char* uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                               "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
            r << qMakePair(QString::fromLatin1(uf), QString::fromLatin1(uf));
        return r;
    }();
    // The order is the layout, two fields to a row. FK_VEICULO, for example, has index 5 and so
    // lands in row 2 on the right. The list queries run here, while the window is being built.
    const QList<Campo> cabecalho {
        {"NUMERO", "Nº CTe", Campo::Texto},
        {"DATA", "Data de Emissão", Campo::Data},
        {"CFOP", "Natureza de Operação / CFOP", Campo::Lista,
         listaDeCodigos(c, consultaDaLista(QStringLiteral("CFOP")), m_dados.idEmpresa)},
        {"FKTRANSPORTADOR", "Transportador", Campo::Lista, listaDeCodigos(c, consultaDaLista(QStringLiteral("FKTRANSPORTADOR")), m_dados.idEmpresa)},
        {"DATA_ENTREGA", "Data de Entrega", Campo::Data},
        {"FK_VEICULO", "Placa Principal", Campo::Lista,
         listaDeCodigos(c, consultaDaLista(QStringLiteral("FK_VEICULO")), m_dados.idEmpresa)},
        {"FK_DESTINATARIO", "Destinatário", Campo::Lista, listaDeCodigos(c, consultaDaLista(QStringLiteral("FK_DESTINATARIO")), m_dados.idEmpresa)},
        {"TOMADOR", "Tomador Serviço", Campo::Lista, {{"0", "REMETENTE"}, {"1", "DESTINATÁRIO"}}},
        {"FK_REMETENTE", "Remetente", Campo::Lista, listaDeCodigos(c, consultaDaLista(QStringLiteral("FK_REMETENTE")), m_dados.idEmpresa)},
        {"FINALIDADE", "Tipo", Campo::Lista, {{"0", "NORMAL"}, {"1", "COMPLEMENTAR"}}},
        {"CODMUNINI", "Origem do Carregamento", Campo::Lista,
         listaDeCodigos(c, consultaDaLista(QStringLiteral("CODMUNINI")), m_dados.idEmpresa)},
        {"UFINI", "UF", Campo::Lista, ufs},
        {"CODMUNFIM", "Destino Final do Carregamento", Campo::Lista,
         listaDeCodigos(c, consultaDaLista(QStringLiteral("CODMUNFIM")), m_dados.idEmpresa)},
        {"UFFIM", "UF", Campo::Lista, ufs},
    };
    // Laid out four to a row on the totals tab. For METRAGEM, TOMADOR and FINALIDADE alike the
    // digit is what gets stored; the word beside it is only shown, so renaming a label is harmless
    // while renumbering changes the meaning of stored documents.
    const QList<Campo> totais {
        {"QTD", "Quantidade", Campo::Dinheiro},
        {"METRAGEM", "Unidade", Campo::Lista, {{"0", "M3"}, {"1", "KG"}, {"2", "TON"}, {"3", "UNIDADE"}, {"4", "LITROS"}}},
        {"VALOR_CARGA", "Valor da Carga", Campo::Dinheiro},
        {"BASE_ICMS", "Base Calculo", Campo::Dinheiro},
        {"ALIQUOTA_ICMS", "Alíquota", Campo::Dinheiro},
        {"VALOR_SERVICO", "Valor do Serviço", Campo::Dinheiro},
        {"RECEBIDO", "Valor Recebido", Campo::Dinheiro},
        {"VALOR_ICMS", "Valor ICMS", Campo::Dinheiro},
        {"OUTROS_TRIBUTOS", "Outros Tributos", Campo::Dinheiro},
        {"CST_ICMS", "CST", Campo::Texto},
    };
    // Makes the widget for one field, connects its edits to the logic, lets this window filter its
    // keys and enters it in m_campos. The caller only has to place it in a layout.
    auto criar = [this](const Campo& f, QWidget* pai) -> QWidget* {
        const QString col = QString::fromLatin1(f.coluna);
        QWidget* w = nullptr;
        if (f.tipo == Campo::Lista) {
            auto* cb = new QComboBox(pai);
            // Long names (a CFOP's description) must not widen the window past the screen.
            cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            cb->setMinimumContentsLength(10);
            // Filled before the signal is connected: the first addItem moves the index from -1 to
            // 0, which would otherwise be stored as a choice of the user.
            for (const auto& [v, t] : f.opcoes)
                cb->addItem(t, v);
            // Stores the code held as item data, never the label. A blank code becomes a null
            // instead of an empty string. While carregar or recarregarLista is filling the combo
            // nothing is stored.
            connect(cb, &QComboBox::currentIndexChanged, this, [this, cb, col] {
                if (!m_carregando)
                    m_logica.definir(col, cb->currentData().toString().isEmpty() ? QVariant() : cb->currentData());
                atualizarBotoes();
            });
            w = cb;
        } else {
            auto* e = new QLineEdit(pai);
            // These two are shown but cannot be typed in; carregar is what fills them.
            const bool soLeitura = col == QLatin1String("NUMERO") || col == QLatin1String("DATA");
            e->setReadOnly(soLeitura);
            if (f.tipo == Campo::Data)
                e->setInputMask(QStringLiteral("99/99/9999;_"));
            if (col == QLatin1String("CST_ICMS"))
                e->setMaxLength(3);
            // textEdited reports typing only, not setText. The type is copied into the lambda
            // because the Campo it comes from is gone once montar returns.
            connect(e, &QLineEdit::textEdited, this, [this, e, col, tipo = f.tipo] {
                if (m_carregando)
                    return;
                if (tipo == Campo::Dinheiro) {
                    // Turns Brazilian notation into a plain decimal: "1.234,56" loses its dot and
                    // becomes "1234,56", then "1234.56". Text that gives no amount is not passed
                    // on, so the logic keeps the last valid value while the user is still typing.
                    // QTD keeps three decimals, the other amounts two.
                    const std::optional<Currency> v = Currency::parse(QString(e->text()).remove(u'.').replace(u',', u'.'));
                    if (v)
                        m_logica.definir(col, v->toString(col == QLatin1String("QTD") ? 3 : 2));
                } else if (tipo == Campo::Data) {
                    // A half-typed or impossible date, such as 31/02/2024, does not parse and is
                    // stored as null, so the logic never holds a date different from the one on
                    // screen.
                    const QDate d = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
                    m_logica.definir(col, d.isValid() ? QVariant(d) : QVariant());
                } else {
                    m_logica.definir(col, e->text().toUpper());
                }
                atualizarBotoes();
            });
            w = e;
        }
        // Needed for Enter to move on to the next field; see eventFilter.
        w->installEventFilter(this);
        m_campos.insert(col, w);
        return w;
    };
    int linha = 0, coluna = 0;
    for (const Campo& f : cabecalho) {
        g->addWidget(new QLabel(QString::fromUtf8(f.rotulo), m_cabecalho), linha, coluna * 2);
        QWidget* w = criar(f, m_cabecalho);
        // The names are char pointers, so they are compared by content; == would compare
        // addresses.
        if (qstrcmp(f.coluna, "FK_VEICULO") == 0) {
            // The tractor's trailers, their plates in a row beside it.
            auto* caixa = new QWidget(m_cabecalho);
            auto* h = new QHBoxLayout(caixa);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(w, 1);
            m_reboques = new QListWidget(caixa);
            m_reboques->setObjectName(QStringLiteral("reboques"));
            m_reboques->setFlow(QListView::LeftToRight);
            m_reboques->setFocusPolicy(Qt::NoFocus);
            m_reboques->setToolTip(QStringLiteral("Reboques"));
            m_reboques->setFixedHeight(w->sizeHint().height());
            m_reboques->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_reboques->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            h->addWidget(m_reboques, 1);
            // This second connection on the combo is made after the one in criar, and Qt runs
            // slots in connection order. The new plate has therefore reached the logic by the time
            // mostrarReboques asks it for the trailers.
            connect(qobject_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, this, [this] { mostrarReboques(); });
            // The grid gets the box that holds both widgets, while m_campos keeps pointing at the
            // combo itself, which is what carregar must find.
            w = caixa;
        }
        g->addWidget(w, linha, coluna * 2 + 1);
        if (++coluna == 2) {
            coluna = 0;
            ++linha;
        }
    }
    auto* avulsos = new QCheckBox(QStringLiteral("Informar Documentos Avulso"), m_cabecalho);
    // toggled also fires for setChecked, so without the guard loading a document would write its
    // own flag back as an edit.
    connect(avulsos, &QCheckBox::toggled, this, [this](bool v) {
        if (!m_carregando)
            m_logica.definir(QStringLiteral("DOCUMENTO"), v ? QStringLiteral("S") : QStringLiteral("N"));
    });
    m_campos.insert(QStringLiteral("DOCUMENTO"), avulsos);
    // The fourteen header fields fill rows 0 to 6 and leave linha at 7, so this goes in row 8. The
    // + 1 also keeps it clear of the last row should the number of fields become odd.
    g->addWidget(avulsos, linha + 1, 1);
    m_situacao = new QLabel(m_cabecalho);
    QFont f = m_situacao->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_situacao->setFont(f);
    g->addWidget(m_situacao, linha + 1, 3);
    raiz->addWidget(m_cabecalho);

    m_paginas = new QTabWidget(this);
    auto* itens = new QWidget(m_paginas);
    auto* li = new QVBoxLayout(itens);
    // Builds a grid for one kind of child row from three member functions of EditorCTe, so that
    // documents and insurers behave alike. The callbacks capture this window and reach the logic
    // when called, so they act on the current state and not on the state at construction.
    const auto grade = [this](const QList<ColunaGrade>& colunas, auto linhas, auto gravar, auto excluir, QWidget* pai) {
        GradeCTe::Acoes a;
        // Until the document itself has been stored the grid is given no rows, and the logic is
        // not asked for them.
        a.linhas = [this, linhas] { return m_logica.gravado() ? (m_logica.*linhas)() : QList<QVariantMap>(); };
        // Storing a row can change what the document allows, so the buttons are brought up to date
        // before the code is returned to the grid.
        a.gravar = [this, gravar](int codigo, const QStringList& textos) {
            const int r = (m_logica.*gravar)(codigo, textos);
            atualizarBotoes();
            return r;
        };
        a.excluir = [this, excluir](int codigo) { (m_logica.*excluir)(codigo); };
        a.editavel = [this] { return m_logica.editavel(); };
        return new GradeCTe(colunas, m_dialogos, std::move(a), pai);
    };
    m_documentos = grade(colunasDocumentos(), &EditorCTe::documentos, &EditorCTe::gravarDocumento, &EditorCTe::excluirDocumento, itens);
    // Columns are addressed by position, here and for the insurers below, so these calls have to
    // follow any reordering of colunasDocumentos or colunasSeguradoras.
    m_documentos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_documentos->setColumnWidth(1, 220);
    m_documentos->setToolTip(QStringLiteral("Dê Duplo Click para Alterar os Dados Produto"));
    li->addWidget(m_documentos);
    li->addWidget(new QLabel(QStringLiteral("     Clique nas teclas [CTRL + Delete] para excluir ITEM"), itens));
    // Has to remain tab 0: atualizarBotoes locks the tabs from index 1 on and leaves this one
    // enabled.
    m_paginas->addTab(itens, QStringLiteral("Itens"));
    for (const auto& [col, titulo] : QList<QPair<const char*, const char*>> {{"OBS_FISCO", "Informações do Fisco"},
                                                                             {"OBS_CONTRIBUINTE", "Informações do Contribuinte"}}) {
        auto* m = new QPlainTextEdit(m_paginas);
        const QString campo = QString::fromLatin1(col);
        // textChanged has no counterpart for typing only and also fires for setPlainText, so
        // m_carregando is the one thing that keeps loading apart from editing.
        connect(m, &QPlainTextEdit::textChanged, this, [this, m, campo] {
            if (!m_carregando)
                m_logica.definir(campo, m->toPlainText());
        });
        m_campos.insert(campo, m);
        m_paginas->addTab(m, QString::fromUtf8(titulo));
    }
    m_seguradoras = grade(colunasSeguradoras(), &EditorCTe::seguradoras, &EditorCTe::gravarSeguradora, &EditorCTe::excluirSeguradora, m_paginas);
    m_seguradoras->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_seguradoras->setColumnWidth(0, 170);
    m_paginas->addTab(m_seguradoras, QStringLiteral("Seguradora"));
    auto* tot = new QWidget(m_paginas);
    auto* gt = new QGridLayout(tot);
    int i = 0;
    // Field i goes to row i / 4, with its label in column (i % 4) * 2 and its box in the next one.
    // CST_ICMS has i = 9, which gives row 2, columns 2 and 3.
    for (const Campo& t : totais) {
        gt->addWidget(new QLabel(QString::fromUtf8(t.rotulo), tot), i / 4, (i % 4) * 2);
        gt->addWidget(criar(t, tot), i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    // The ten fields use rows 0 to 2; the empty row 3 takes the spare height and keeps them
    // together at the top. More than twelve fields would run into it.
    gt->setRowStretch(3, 1);
    m_paginas->addTab(tot, QStringLiteral("Totais / Impostos"));
    auto* ref = new QWidget(m_paginas);
    auto* lr = new QFormLayout(ref);
    auto* chaveRef = new QLineEdit(ref);
    // The length of the access key of a Brazilian electronic fiscal document.
    chaveRef->setMaxLength(44);
    // No m_carregando test is needed, as textEdited does not fire for the setText in carregar.
    connect(chaveRef, &QLineEdit::textEdited, this, [this](const QString& t) { m_logica.definir(QStringLiteral("CHAVE_REFERENCIADA"), t); });
    m_campos.insert(QStringLiteral("CHAVE_REFERENCIADA"), chaveRef);
    lr->addRow(QStringLiteral("Chave Referenciada"), chaveRef);
    m_paginas->addTab(ref, QStringLiteral("Chave Referenciada"));
    raiz->addWidget(m_paginas, 1);
}

// Shows the logic's current values in every registered widget, then the trailers, the two grids
// and the buttons. Widgets are told apart by their class. It can be run at any time, since nothing
// it does is stored back.
void TfrmCadCTe::carregar()
{
    m_carregando = true;
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QVariant v = m_logica.valor(it.key());
        if (auto* cb = qobject_cast<QComboBox*>(it.value())) {
            // A value that is not in the list selects entry 0 on screen only; m_carregando keeps
            // the logic's own value unchanged.
            const int i = cb->findData(v.toString());
            cb->setCurrentIndex(i < 0 ? 0 : i);
        } else if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            // The DATA prefix catches dates that are null and so carry no date type; they come out
            // as empty text. Whatever is neither a date nor named in the next test is formatted as
            // an amount, so a new text column must be added to that test.
            if (v.typeId() == QMetaType::QDate || it.key().startsWith(QLatin1String("DATA")))
                e->setText(v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
            else if (it.key() == QLatin1String("NUMERO") || it.key() == QLatin1String("CST_ICMS") || it.key() == QLatin1String("CHAVE_REFERENCIADA"))
                e->setText(v.toString());
            else
                e->setText(dinheiroDe(v).toStringBR(it.key() == QLatin1String("QTD") ? 3 : 2));
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value())) {
            m->setPlainText(v.toString());
        } else if (auto* ch = qobject_cast<QCheckBox*>(it.value())) {
            ch->setChecked(v.toString() == QLatin1String("S"));
        }
    }
    m_carregando = false;
    // Called directly because the combo's signal stays silent when the plate is the same as
    // before.
    mostrarReboques();
    lerDocumentos();
    atualizarBotoes();
}

void TfrmCadCTe::mostrarReboques()
{
    if (!m_reboques)
        return;
    // Cleared before the read, so that a failure leaves the row empty instead of showing the
    // trailers of the previous tractor.
    m_reboques->clear();
    executarComAviso(m_dialogos, [this] { m_reboques->addItems(m_logica.reboques()); });
}

// Refills one combo from its query after a register has closed, so that a new entry can be chosen,
// then selects the document's value again. A column without a combo or without a query is ignored.
void TfrmCadCTe::recarregarLista(const QString& coluna)
{
    auto* cb = qobject_cast<QComboBox*>(m_campos.value(coluna));
    const QString sql = consultaDaLista(coluna);
    if (!cb || sql.isEmpty())
        return;
    // Clearing moves the index to -1 and the first addItem to 0. Without the flag both moves would
    // overwrite the document's chosen code.
    m_carregando = true;
    cb->clear();
    for (const auto& [v, t] : listaDeCodigos(m_dados.Conexao, sql, m_dados.idEmpresa))
        cb->addItem(t, v);
    m_carregando = false;
    // The refilled combo now stands on its first entry; loading from the logic puts the real
    // choice back.
    carregar();
}

void TfrmCadCTe::lerDocumentos()
{
    m_documentos->recarregar();
    m_seguradoras->recarregar();
}

// Derives every button and locked area from the logic's answers, so it has to run after anything
// that may change the document's state. The keys looked up here must have buttons, since value()
// gives a null pointer for an absent key.
void TfrmCadCTe::atualizarBotoes()
{
    const bool editavel = m_logica.editavel();
    m_botoes.value(Qt::Key_F2)->setEnabled(m_logica.podeGravar());
    m_botoes.value(Qt::Key_F3)->setEnabled(m_logica.podeTransmitir());
    m_botoes.value(Qt::Key_F4)->setEnabled(m_logica.podeImprimir());
    m_botoes.value(Qt::Key_F5)->setEnabled(editavel);
    // Hidden and not just disabled when the consignee register is closed to this user. acao tests
    // the same condition, so the key is covered too.
    m_botoes.value(Qt::Key_F6)->setVisible(m_logica.liberaDestinatario());
    m_botoes.value(Qt::Key_F7)->setEnabled(editavel);
    m_cabecalho->setEnabled(editavel);
    // Starts at 1 so that the items tab stays open for reading in a locked document; its grid asks
    // editavel for itself.
    for (int i = 1; i < m_paginas->count(); ++i)
        m_paginas->widget(i)->setEnabled(editavel);
    m_situacao->setText(situacaoEditor(m_logica.situacao()));
}

// Carries out one function key for both the buttons and the keyboard. Since a key can arrive
// without its button, the import and the consignee register repeat the conditions that
// atualizarBotoes applies to their buttons.
void TfrmCadCTe::acao(int tecla)
{
    executarComAviso(m_dialogos, [&] {
        TdmCTe& dm = dmCTe(m_dados);
        // A grid row still being typed is stored (or refused) before the header's actions.
        if ((tecla == Qt::Key_F2 || tecla == Qt::Key_F3) && (!m_documentos->gravarLinhaAtual() || !m_seguradoras->gravarLinhaAtual()))
            return;
        switch (tecla) {
        case Qt::Key_F2: m_logica.gravar(); break;
        case Qt::Key_F3: {
            // Wraps the shared authority for this one transmission, with this window as its
            // parent, and goes away at the end of the case.
            AutoridadeComEspera a(this, dm, autoridadeCTe());
            m_logica.transmitir(dm, a);
            break;
        }
        case Qt::Key_F4: m_logica.imprimir(dm); break;
        case Qt::Key_F5: {
            // The import changes the document, so one that is locked is left alone even if the key
            // gets here.
            if (!m_logica.editavel())
                break;
            // The import is held back until the document has a CFOP, and the cursor goes to the
            // box that is missing it.
            if (m_logica.valor(QStringLiteral("CFOP")).toString().trimmed().isEmpty()) {
                m_dialogos.mensagem(QStringLiteral("Informe a Natureza de operação, antes de importar"));
                m_campos.value(QStringLiteral("CFOP"))->setFocus();
                break;
            }
            TfrmImportarCTe imp(m_dados, m_dialogos, m_logica, this);
            imp.exec();
            // Read again whether the dialog was accepted or cancelled; exec's result is not looked
            // at.
            recarregarLista(QStringLiteral("FK_DESTINATARIO"));
            break;
        }
        case Qt::Key_F6:
        case Qt::Key_F9:
            // The consignee register is the people screen's: its key is as closed as its button.
            if (tecla == Qt::Key_F6 && !m_logica.liberaDestinatario())
                break;
            // When this hook is set it receives the key in place of the modal window. The list is
            // reread afterwards in both cases.
            if (abrirCadastro) {
                abrirCadastro(tecla);
            } else {
                TfrmParte r(m_dados, m_dialogos, tecla == Qt::Key_F6 ? Parte::Destinatario : Parte::Remetente, this);
                r.exec();
            }
            recarregarLista(tecla == Qt::Key_F6 ? QStringLiteral("FK_DESTINATARIO") : QStringLiteral("FK_REMETENTE"));
            break;
        case Qt::Key_F8:
            if (abrirCadastro) {
                abrirCadastro(tecla);
            } else {
                TfrmVeiculos v(m_dados, m_dialogos, this);
                // Set before exec(), which is what shows the window.
                v.logica().novoAoMostrar = true;
                v.exec();
            }
            recarregarLista(QStringLiteral("FK_VEICULO"));
            break;
        case Qt::Key_F7: {
            QPushButton* b = m_botoes.value(Qt::Key_F7);
            // Leaving at this point comes before Reabrir exists, so transportadoraFechada is
            // called only when the preparation succeeded.
            if (!m_logica.prepararTransportadora())
                break;
            b->setEnabled(false);
            // Undoes the preparation on every way out, an exception included. It is declared
            // before the register opens, so it is destroyed at the end of the case, after the list
            // has been reread. The carregar below then sets the button to its proper state.
            struct Reabrir {
                TfrmCadCTe* f;
                QPushButton* b;
                ~Reabrir()
                {
                    f->logica().transportadoraFechada();
                    b->setEnabled(true);
                }
            } r {this, b};
            if (abrirCadastro) {
                abrirCadastro(tecla);
            } else {
                pessoas::TfrmCadTransp t(m_dados, m_dialogos, this);
                t.exec();
            }
            recarregarLista(QStringLiteral("FKTRANSPORTADOR"));
            break;
        }
        default: break;
        }
    });
    // Runs after every key, also when the action stopped early, so the screen shows what the logic
    // really holds.
    carregar();
}

// Makes Enter go to the next field. The memo tabs are left out, since there Enter has to start a
// new line. Returning true consumes the key, which keeps QDialog from pressing its default button.
bool TfrmCadCTe::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (!qobject_cast<QPlainTextEdit*>(o)) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- Browser -------------------------------------------------------------------------------

TfrmConsCTe_Rodo::TfrmConsCTe_Rodo(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : MesaDe(dados, dialogos, pai)
{
    setWindowTitle(QStringLiteral("CTe"));
    m_avisaTerminal = true;
    m_tituloDeDataVaiAoPeriodo = true;
    // Comes before mostrarPorDireitos, which decides from these rights which buttons are seen.
    m_logica.carregarDireitos();
    montarBotoes({{Qt::Key_F2, QStringLiteral("F2\nNovo")},
                  {Qt::Key_F3, QStringLiteral("F3 |\nAlterar")},
                  {Qt::Key_F4, QStringLiteral("F4 |\nCancelar")},
                  {Qt::Key_F5, QStringLiteral("F5 |\nInutilizar")},
                  {Qt::Key_F6, QStringLiteral("F6 |\nRecuperar")},
                  {Qt::Key_F7, QStringLiteral("F7 |\nImprimir")},
                  {Qt::Key_F8, QStringLiteral("F8 |\nCCe")},
                  {Qt::Key_F9, QStringLiteral("F9 |\nEmail")},
                  {Qt::Key_F10, QStringLiteral("F10 |\nRelatório")}},
                 44);
    // F2 is not in this list; its right is tested when the key is pressed. acao also tests the
    // right to edit again for F3, F5 and F8.
    mostrarPorDireitos(m_logica.direitos(), {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F8});
    montarFiltro();
    montarAbas(ConsultaCTe::abas());
    m_chave = new QLabel(this);
    raiz()->addWidget(m_chave);
    // The model is given a function and not the dataset itself, so it asks the logic for the list
    // when it needs it. The five columns must keep the order of the widths in
    // antesDaPrimeiraLista.
    montarGrade(new pessoas::ModeloDataset([this]() -> Dataset& { return m_logica.lista(); },
                                           {{QStringLiteral("NUMERO"), QStringLiteral("Número")},
                                            {QStringLiteral("DATA"), QStringLiteral("Data")},
                                            {QStringLiteral("CHAVE"), QStringLiteral("Chave")},
                                            {QStringLiteral("PROTOCOLO"), QStringLiteral("Protocolo")},
                                            {QStringLiteral("TOTAL"), QStringLiteral("Total")}},
                                           this));
    m_total = new QLabel(this);
    m_total->setAlignment(Qt::AlignRight);
    raiz()->addWidget(m_total);

    // The voiding panel.
    m_inutilizar = new QFrame(this);
    m_inutilizar->setFrameShape(QFrame::StyledPanel);
    auto* gi = new QGridLayout(m_inutilizar);
    gi->addWidget(new QLabel(QStringLiteral("<b>Inutilizar CT-e</b>"), m_inutilizar), 0, 0, 1, 4);
    m_ano = new QLineEdit(m_inutilizar);
    m_serie = new QLineEdit(m_inutilizar);
    m_numIni = new QLineEdit(m_inutilizar);
    m_numFim = new QLineEdit(m_inutilizar);
    m_justificativa = new QLineEdit(QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"), m_inutilizar);
    // 57 is the fiscal model number of the CT-e. The box is for display only: it is read-only and
    // is not passed on by enviarInutilizacao.
    auto* modelo = new QLineEdit(QStringLiteral("57"), m_inutilizar);
    modelo->setReadOnly(true);
    transporte::camposEmLinhas(gi,
                               {{QStringLiteral("Ano:"), m_ano},
                                {QStringLiteral("Modelo:"), modelo},
                                {QStringLiteral("Série:"), m_serie},
                                {QStringLiteral("Numeração Inicial:"), m_numIni},
                                {QStringLiteral("Numeração Final:"), m_numFim},
                                {QStringLiteral("Justificativa:"), m_justificativa}},
                               1, this);
    const auto [enviarInu, fecharInu] = transporte::botoesDoPainel(gi, 3);
    connect(enviarInu, &QPushButton::clicked, this, [this] { enviarInutilizacao(); });
    connect(fecharInu, &QPushButton::clicked, m_inutilizar, &QWidget::hide);
    // The panel is built once and then only shown or hidden, so the number range and the reason
    // typed are still there when it opens again; F5 rewrites just the year and the series.
    m_inutilizar->hide();
    raiz()->addWidget(m_inutilizar);

    // The correction-letter panel.
    m_carta = new QFrame(this);
    m_carta->setFrameShape(QFrame::StyledPanel);
    auto* gc = new QGridLayout(m_carta);
    gc->addWidget(new QLabel(QStringLiteral("<b>Carta de Correção</b>"), m_carta), 0, 0, 1, 6);
    m_grupo = new QLineEdit(m_carta);
    m_campo = new QLineEdit(m_carta);
    m_valor = new QLineEdit(m_carta);
    transporte::camposEmLinhas(gc, {{QStringLiteral("Grupo"), m_grupo}, {QStringLiteral("Campo"), m_campo}, {QStringLiteral("Valor"), m_valor}},
                               1, this);
    // Shows the corrections already recorded for the document, with its columns in the same order
    // as the three boxes above it.
    m_linhasCarta = new QTableWidget(0, 3, m_carta);
    m_linhasCarta->setHorizontalHeaderLabels({QStringLiteral("Grupo"), QStringLiteral("Campo"), QStringLiteral("Valor")});
    m_linhasCarta->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_linhasCarta->setMaximumHeight(110);
    gc->addWidget(m_linhasCarta, 2, 0, 1, 6);
    const auto [enviarCC, fecharCC] = transporte::botoesDoPainel(gc, 3);
    connect(enviarCC, &QPushButton::clicked, this, [this] { enviarCarta(); });
    connect(fecharCC, &QPushButton::clicked, m_carta, &QWidget::hide);
    m_carta->hide();
    raiz()->addWidget(m_carta);
}

// Shares the window's width among the columns, with 1000 standing in while there is no width yet.
// At 1000 they get 80, 100, 500, 160 and 100 pixels, which leaves 6% unassigned.
void TfrmConsCTe_Rodo::antesDaPrimeiraLista()
{
    const int w = width() > 0 ? width() : 1000;
    // The key takes what the number, date, protocol and total leave.
    const double larguras[] = {0.08, 0.10, 0.50, 0.16, 0.10};
    for (int c = 0; c < 5; ++c)
        m_grade->setColumnWidth(c, int(w * larguras[c]));
}

void TfrmConsCTe_Rodo::aposLinha()
{
    m_chave->setText(QStringLiteral("CHAVE CT-e: ") + m_logica.lista().texto(QStringLiteral("CHAVE")));
}

// Rereads the list, adds up VALOR_SERVICO over all its rows and brings the labels into line. A
// dataset that is not active counts as a total of zero and an empty key.
void TfrmConsCTe_Rodo::atualizar()
{
    relerLista(false);
    Currency total;
    Dataset& l = m_logica.lista();
    if (l.ativo()) {
        for (l.primeiro(); !l.eof(); l.proximo())
            total = total + l.dinheiro(QStringLiteral("VALOR_SERVICO"));
        // Adding up leaves the dataset past its last row; the cursor goes back to the first one,
        // so that the key read below belongs to the row selected in the grid.
        l.primeiro();
    }
    m_total->setText(QStringLiteral("TOTAL DE CT-e  | ") + total.toStringBR(2));
    if (l.ativo() && !l.vazio())
        m_grade->selectRow(0);
    // Written here as well as in aposLinha, because an empty list has no row to select and the
    // previous key would stay on screen.
    m_chave->setText(QStringLiteral("CHAVE CT-e: ") + (l.ativo() && !l.vazio() ? l.texto(QStringLiteral("CHAVE")) : QString()));
}

// Opens the editor on a stored document, or on a new one when the code is 0. The call returns once
// the editor has been closed or the hook is done.
void TfrmConsCTe_Rodo::abrirEditor(int codigo)
{
    TfrmCadCTe editor(m_dados, m_dialogos, this);
    if (codigo)
        editor.logica().abrir(codigo);
    else
        editor.logica().novo();
    // Has to follow abrir or novo: the constructor leaves the boxes unfilled.
    editor.carregar();
    // The hook is lent an editor that lives on this function's stack, so it must not keep the
    // reference after it returns.
    if (aoAbrirEditor)
        aoAbrirEditor(editor);
    else
        editor.exec();
}

// Carries out one function key of the browser, then refreshes the list. F5 and F8 only prepare and
// open their panels; the sending is done by enviarInutilizacao and enviarCarta.
void TfrmConsCTe_Rodo::acao(int tecla)
{
    const Direitos& d = m_logica.direitos();
    executarComAviso(m_dialogos, [&] {
        TdmCTe& dm = dmCTe(m_dados);
        switch (tecla) {
        case Qt::Key_F2:
            if (d.incluir) {
                // Lives until the end of this block, so it covers the whole time the editor is
                // open.
                transporte::BotaoOcupado ocupado(m_botoes.value(Qt::Key_F2));
                abrirEditor(0);
            }
            break;
        case Qt::Key_F3:
            // A code of 0 means that no row is current, and the key then does nothing.
            if (d.editar && m_logica.codigoAtual()) {
                // Situation "A" is the only one that opens for changes; any other gets the message
                // instead.
                if (m_logica.situacaoAtual() != QLatin1String("A"))
                    m_dialogos.mensagem(QStringLiteral("Não é possivel alterar CTe!"));
                else
                    abrirEditor(m_logica.codigoAtual());
            }
            break;
        case Qt::Key_F4: {
            AutoridadeComEspera a(this, dm, autoridadeCTe());
            m_logica.cancelar(dm, a);
            break;
        }
        case Qt::Key_F5:
            if (d.editar) {
                // Done before anything is shown, so that an exception in the configuration leaves
                // the panel closed. The same holds for F8.
                dm.ConfiguraCTe();
                // The current year and the company's series are only proposals; both boxes can be
                // changed before sending.
                m_ano->setText(QString::number(QDate::currentDate().year()));
                m_serie->setText(m_dados.Conexao.valor(QStringLiteral("SELECT CTE_SERIE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                                                       {m_dados.idEmpresa})
                                     .toString()
                                     .trimmed());
                // The two panels take turns: opening one hides the other, here and under F8.
                m_carta->hide();
                m_inutilizar->show();
                m_numIni->setFocus();
            }
            break;
        case Qt::Key_F6: {
            AutoridadeComEspera a(this, dm, autoridadeCTe());
            m_logica.recuperar(dm, a);
            break;
        }
        case Qt::Key_F7: m_logica.imprimir(dm); break;
        case Qt::Key_F8:
            if (d.editar && m_logica.codigoAtual()) {
                dm.ConfiguraCTe();
                m_inutilizar->hide();
                // The parameter has to be set before reabrir, which runs the query for that
                // document.
                m_logica.correcoes().setParametro(QStringLiteral("ID"), m_logica.codigoAtual());
                m_logica.correcoes().reabrir();
                Dataset& c = m_logica.correcoes();
                // Drops the rows of the document shown before; without it the letters of several
                // documents would pile up.
                m_linhasCarta->setRowCount(0);
                for (c.primeiro(); !c.eof(); c.proximo()) {
                    const int r = m_linhasCarta->rowCount();
                    m_linhasCarta->insertRow(r);
                    m_linhasCarta->setItem(r, 0, new QTableWidgetItem(c.texto(QStringLiteral("GRUPO"))));
                    m_linhasCarta->setItem(r, 1, new QTableWidgetItem(c.texto(QStringLiteral("CAMPO"))));
                    m_linhasCarta->setItem(r, 2, new QTableWidgetItem(c.texto(QStringLiteral("VALOR"))));
                }
                m_carta->show();
                m_grupo->setFocus();
            }
            break;
        case Qt::Key_F10: m_logica.relatorio(this); break;
        case Qt::Key_F9:
            // Without a stored XML there is nothing to attach, so the key does nothing.
            if (m_logica.codigoAtual() && !m_logica.lista().texto(QStringLiteral("XML")).trimmed().isEmpty()) {
                Dataset& l = m_logica.lista();
                const QString fantasia = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"),
                                                               {m_dados.idEmpresa})
                                             .toString();
                // The lambda fills in the message's data before the user sees it. It uses the
                // dataset and the trade name by reference, which is sound as long as it runs
                // within this call.
                abrirDialogoEmail(m_dados, m_dialogos, this, [&](EmailLogica& e) {
                    e.vNumero = int(l.inteiro(QStringLiteral("CODIGO")));
                    e.vNome = fantasia;
                    e.vTipo = QStringLiteral("CTE");
                    e.eNotaFiscal = false;
                    e.eCTe = true;
                    e.AnexaArquivo = false;
                    e.anexos = {l.texto(QStringLiteral("CHAVE"))};
                    // Emptied first, so that the message carries this document alone.
                    e.VORaCTe().Conhecimentos().Clear();
                    e.VORaCTe().Conhecimentos().LoadFromString(l.texto(QStringLiteral("XML")));
                    // The recipient is left blank for the user to fill in.
                    e.email.clear();
                    e.assunto = QStringLiteral("CTE nº") + l.texto(QStringLiteral("NUMERO"));
                    e.mensagem = QStringLiteral("SEGUE EM ANEXO XML E DACTE CTE nº") + l.texto(QStringLiteral("NUMERO"));
                });
            }
            break;
        default: break;
        }
    });
    // F5 and F8 just open a panel, so the search is not run again for them. Any other key may have
    // changed a document or its situation.
    if (tecla != Qt::Key_F5 && tecla != Qt::Key_F8)
        executarComAviso(m_dialogos, [this] { m_logica.localiza(); });
    atualizar();
}

// Sends the range exactly as typed; turning the texts into numbers and checking them is left to
// the logic. The F5 button stays disabled during the exchange, so that the panel is not reopened
// halfway.
void TfrmConsCTe_Rodo::enviarInutilizacao()
{
    m_botoes.value(Qt::Key_F5)->setEnabled(false);
    executarComAviso(m_dialogos, [this] {
        AutoridadeComEspera a(this, dmCTe(m_dados), autoridadeCTe());
        m_logica.inutilizar(dmCTe(m_dados), a, m_ano->text(), m_serie->text(), m_numIni->text(), m_numFim->text(),
                            m_justificativa->text());
    });
    m_botoes.value(Qt::Key_F5)->setEnabled(true);
}

void TfrmConsCTe_Rodo::enviarCarta()
{
    executarComAviso(m_dialogos, [this] {
        // With the group left blank no correction is added, and what is already recorded is sent
        // as it stands. If adding the line throws, the sending below is skipped.
        if (!m_grupo->text().trimmed().isEmpty())
            m_logica.novaCorrecao(m_grupo->text(), m_campo->text(), m_valor->text());
        AutoridadeComEspera a(this, dmCTe(m_dados), autoridadeCTe());
        m_logica.enviarCorrecao(dmCTe(m_dados), a);
    });
    // Runs the F8 steps again to reread the corrections, so the line just added appears in the
    // table.
    acao(Qt::Key_F8);
}

// While a panel is open Escape closes it and nothing more; a further Escape goes to the base
// class. The focus moves to the search box because the box that had it is now hidden.
void TfrmConsCTe_Rodo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && (m_inutilizar->isVisible() || m_carta->isVisible())) {
        m_inutilizar->hide();
        m_carta->hide();
        m_pesquisa->setFocus();
        return;
    }
    MesaDe::keyPressEvent(e);
}

// The base class has the first say, and what it consumes is not looked at again. After that only
// Enter in a line edit is handled; every other event returns false and takes its normal course.
bool TfrmConsCTe_Rodo::eventFilter(QObject* o, QEvent* e)
{
    if (MesaDe::eventFilter(o, e))
        return true;
    if (e->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(o))
        return false;
    // Enter advances through the boxes; on a panel's last one it sends.
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    if (o == m_justificativa)
        enviarInutilizacao();
    else if (o == m_valor)
        enviarCarta();
    else
        focusNextChild();
    return true;
}

// Makes the browser known under its menu name, together with a function that creates it on demand.
// The new window belongs to the parent passed in, which deletes it as Qt does with child widgets.
// Has to run before the menu looks the name up.
void registrarTelasCTe()
{
    registrarTela(QStringLiteral("MNCTe"), QStringLiteral("TfrmConsCTe_Rodo"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsCTe_Rodo(d, g, pai); });
}

} // namespace quorel::cte
