/*
 * Edits a product in a tabbed window whose fields are mostly bound by column name to the current
 * record of one dataset, while the logic object holds the rules and the detail tables. The
 * constructor builds the pages and then installs the key filters; data arrive in showEvent(),
 * where the lists are filled before the fields are loaded. Actions run in the logic through
 * executarAcao, and most then redraw everything with atualizarTela(). Closing passes through
 * m_fechando, which tells reject() that the logic is already closed and no question is needed.
 */
#include "app/web/consulta_gtin.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "db/dataset.h"
#include "people/telas_comum.h"
#include "stock/regras.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::estoque {

namespace {

// The object name is "edt" plus the column, which campo() and eventFilter() rely on to find the
// field. The edit has no parent until a layout takes it. A maximo of 0 leaves Qt's own length
// limit.
QLineEdit* linha(const QString& nome, int maximo = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("edt") + nome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

// eventFilter() compares these "cb" names to choose the F2 action and the lists that open by
// keyboard. The box is sized for six characters, not for its longest item, so long code
// descriptions cannot stretch the form; carregarListas() widens the drop-down instead.
QComboBox* lista(const QString& nome)
{
    auto* c = new QComboBox;
    c->setObjectName(QStringLiteral("cb") + nome);
    c->setMinimumContentsLength(6);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// A caption above its field, as every form of the program lays them out.
QWidget* rotulado(const QString& rotulo, QWidget* campo, QWidget* botao = nullptr)
{
    // The wrapper becomes the parent of the caption, the field and the button through its layout.
    // Callers place the wrapper in their grid and keep their own pointer to the field.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto* r = new QLabel(rotulo);
    r->setBuddy(campo);
    l->addWidget(r);
    if (botao) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(campo, 1);
        h->addWidget(botao);
        l->addLayout(h);
    } else {
        l->addWidget(campo);
    }
    return w;
}

// Takes no focus, so a click leaves the cursor in the field being edited, and is not auto-default,
// so Enter in a field cannot press it. The F2 key itself is handled in eventFilter().
QPushButton* botaoF2(const QString& dica)
{
    auto* b = new QPushButton(QStringLiteral("F2"));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setToolTip(dica);
    b->setFixedWidth(30);
    return b;
}

} // namespace

TFrmCadProduto::TFrmCadProduto(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("FrmCadProduto"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    // Has to exist before the pages are built, because the page methods bind their fields to it.
    // The second callback lets a binding put the record in edit before it writes.
    m_campos = std::make_unique<Vinculos>([this]() -> Dataset& { return m_logica.qryProdutos(); },
                                          [this] { m_logica.garantirEdicao(); });
    m_campos->erro = [this](const QString& m) { m_dialogos.mensagem(m, Dialogos::Tipo::Aviso); };
    // A field can decide which tabs exist, so their visibility is asked from the logic again after
    // a change.
    m_campos->depois = [this] { atualizarPaginas(); };

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    m_abas = new QTabWidget;
    m_abas->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_abas, 1);
    // Builds a page, adds it as a tab and returns it. The four pages that come and go are kept by
    // pointer, not by index, so a tab added or moved later does not upset atualizarPaginas().
    const auto pagina = [this](const QString& titulo, void (TFrmCadProduto::*montar)(QWidget*)) {
        auto* p = new QWidget;
        (this->*montar)(p);
        m_abas->addTab(p, titulo);
        return p;
    };
    pagina(QStringLiteral("Dados Básico"), &TFrmCadProduto::montarBasico);
    pagina(QStringLiteral("Impostos"), &TFrmCadProduto::montarImpostos);
    m_pgComposicao = pagina(QStringLiteral("Composição"), &TFrmCadProduto::montarComposicao);
    m_pgGrade = pagina(QStringLiteral("Grade"), &TFrmCadProduto::montarGrade);
    pagina(QStringLiteral("Promoção"), &TFrmCadProduto::montarPromocao);
    pagina(QStringLiteral("Imagem"), &TFrmCadProduto::montarImagem);
    m_pgRestaurante = pagina(QStringLiteral("Restaurante/Delivery"), &TFrmCadProduto::montarRestaurante);
    m_pgSerial = pagina(QStringLiteral("Serial"), &TFrmCadProduto::montarSerial);

    auto* barra = new QHBoxLayout;
    barra->addStretch();
    m_gravar = novoBotao(QStringLiteral("F5  | Gravar"));
    m_gravar->setObjectName(QStringLiteral("btnGravar"));
    auto* sair = novoBotao(QStringLiteral("Esc | Sair"));
    sair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {m_gravar, sair}) {
        b->setMinimumWidth(110);
        barra->addWidget(b);
    }
    raiz->addLayout(barra);
    connect(m_gravar, &QPushButton::clicked, this, &TFrmCadProduto::gravar);
    connect(sair, &QPushButton::clicked, this, [this] {
        // The exit button closes without asking (Esc asks).
        executarAcao(m_dialogos, [this] {
            // If closing raises an error, the two lines after it are skipped: the window stays
            // open and Esc still asks. The qualified QDialog::reject() goes around this class's
            // own reject() and its question.
            m_logica.fechar();
            m_fechando = true;
            QDialog::reject();
        });
    });

    // Enter moves on; the F-keys reach the window from every field.
    auto* enter = new pessoas::EnterComoTab(this);
    // Runs after all pages are built, since findChildren() sees only widgets that exist by then.
    // It also finds the edit inside the CEST box. Qt calls the filter installed last first, so
    // EnterComoTab sees a key before eventFilter(). Tables get just the window's filter and keep
    // their own use of Enter.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)
            || qobject_cast<QTableView*>(w)) {
            w->installEventFilter(this);
            if (!qobject_cast<QTableView*>(w))
                w->installEventFilter(enter);
        }
    }
    resize(1000, 680);
}

TFrmCadProduto::~TFrmCadProduto() = default;

// Bound fields are found by column name, whatever their object name. The fallback serves edits
// outside the bindings, such as CEST, and does not find an unbound combo named with "cb". The
// result may be null, so test it before use.
QWidget* TFrmCadProduto::campo(const QString& nome) const
{
    if (QWidget* w = m_campos->widget(nome))
        return w;
    return findChild<QWidget*>(QStringLiteral("edt") + nome);
}

// --- pages ---------------------------------------------------------------------------------------

void TFrmCadProduto::montarBasico(QWidget* p)
{
    Vinculos& v = *m_campos;
    auto* g = new QGridLayout(p);
    g->setVerticalSpacing(4);
    auto* codigo = linha(QStringLiteral("CODIGO"));
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::NoFocus);
    v.inteiro(codigo, QStringLiteral("CODIGO"));
    auto* barra = linha(QStringLiteral("CODBARRA"), 13);
    // A blank barcode gets the internal EAN-13; a new product is looked up once.
    v.texto(barra, QStringLiteral("CODBARRA"), true, [this, barra] {
        if (m_logica.saidaCodigoBarras(barra->text()))
            consultarOnline();
    });
    auto* referencia = linha(QStringLiteral("REFERENCIA"), 20);
    v.texto(referencia, QStringLiteral("REFERENCIA"), true, [this] { m_logica.saidaReferencia(); });
    auto* balanca = linha(QStringLiteral("PREFIXO_BALANCA"), 7);
    v.texto(balanca, QStringLiteral("PREFIXO_BALANCA"), true, [this] {
        // Leaving the scale code runs the barcode's exit rule again, with the barcode held in the
        // record and not the text of this field.
        if (m_logica.saidaCodigoBarras(m_logica.qryProdutos().texto(QStringLiteral("CODBARRA"))))
            consultarOnline();
    });
    auto* consultar = novoBotao(QStringLiteral("Consultar dados Online"));
    consultar->setObjectName(QStringLiteral("btnConsultar"));
    connect(consultar, &QPushButton::clicked, this, &TFrmCadProduto::consultarOnline);
    g->addWidget(rotulado(QStringLiteral("Código"), codigo), 0, 0);
    g->addWidget(rotulado(QStringLiteral("Cód.Barras"), barra), 0, 1, 1, 2);
    g->addWidget(rotulado(QStringLiteral("Referência"), referencia), 0, 3);
    g->addWidget(rotulado(QStringLiteral("Cód.Barras Balança"), balanca), 0, 4);
    g->addWidget(consultar, 0, 5, 1, 3, Qt::AlignBottom);

    auto* descricao = linha(QStringLiteral("DESCRICAO"), 100);
    v.texto(descricao, QStringLiteral("DESCRICAO"));
    auto* tipo = lista(QStringLiteral("TIPO"));
    // The caption is trimmed for display, while the item's data keeps the string as tiposProduto()
    // gives it, spaces included, for the binding.
    for (const QString& t : tiposProduto())
        tipo->addItem(t.trimmed(), t);
    v.lista(tipo, QStringLiteral("TIPO"));
    g->addWidget(rotulado(QStringLiteral("Descrição"), descricao), 1, 0, 1, 5);
    g->addWidget(rotulado(QStringLiteral("Tipo do Produto"), tipo), 1, 5, 1, 3);

    auto* grupo = lista(QStringLiteral("GRUPO"));
    auto* bGrupo = botaoF2(QStringLiteral("Cadastro de grupos (F2)"));
    v.lista(grupo, QStringLiteral("GRUPO"));
    // Ties the combo to the option list that carregarListas() fills it from. The list name need
    // not be the column: FK_MARCA uses MARCA, and both unit columns share UNIDADE. A lookup combo
    // left out of m_listas stays empty.
    m_listas.append({grupo, QStringLiteral("GRUPO")});
    auto* marca = lista(QStringLiteral("FK_MARCA"));
    auto* bMarca = botaoF2(QStringLiteral("Cadastro de marcas (F2)"));
    v.lista(marca, QStringLiteral("FK_MARCA"));
    m_listas.append({marca, QStringLiteral("MARCA")});
    auto* localizacao = linha(QStringLiteral("LOCALIZACAO"), 40);
    v.texto(localizacao, QStringLiteral("LOCALIZACAO"));
    g->addWidget(rotulado(QStringLiteral("Grupo"), grupo, bGrupo), 2, 0, 1, 3);
    g->addWidget(rotulado(QStringLiteral("Marca"), marca, bMarca), 2, 3, 1, 3);
    g->addWidget(rotulado(QStringLiteral("Localização"), localizacao), 2, 6, 1, 2);

    auto* unidade = lista(QStringLiteral("UNIDADE"));
    auto* bUnidade = botaoF2(QStringLiteral("Cadastro de unidades (F2)"));
    v.lista(unidade, QStringLiteral("UNIDADE"));
    m_listas.append({unidade, QStringLiteral("UNIDADE")});
    auto* compra = lista(QStringLiteral("UNIDADE_COMPRA"));
    auto* bCompra = botaoF2(QStringLiteral("Cadastro de unidades (F2)"));
    v.lista(compra, QStringLiteral("UNIDADE_COMPRA"));
    m_listas.append({compra, QStringLiteral("UNIDADE")});
    auto* fator = linha(QStringLiteral("FATOR_CONVERSAO"));
    // Shares its exit rule with the reference field, so a change to saidaReferencia() affects
    // both.
    v.numero(fator, QStringLiteral("FATOR_CONVERSAO"), 3, [this] { m_logica.saidaReferencia(); });
    auto* ncm = linha(QStringLiteral("NCM"), 8);
    v.texto(ncm, QStringLiteral("NCM"), false, [this] { m_logica.saidaNcm(); });
    // CEST stays out of m_campos and m_listas because its choices depend on the product's NCM.
    // atualizarTela() fills it, and escreverCest below writes it back.
    auto* cest = new QComboBox;
    cest->setObjectName(QStringLiteral("edtCEST"));
    cest->setEditable(true);
    cest->lineEdit()->setMaxLength(7);
    // A typed code must not become a new entry, as the list holds just the codes offered for the
    // NCM.
    cest->setInsertPolicy(QComboBox::NoInsert);
    // The CEST list of the NCM; what is chosen or typed is the code before " - ".
    const auto escreverCest = [this, cest] {
        // "1234567 - Texto" gives 1234567. A typed code without the separator comes through whole,
        // since section 0 is then the entire text.
        const QString escolhido = cest->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
        Dataset& ds = m_logica.qryProdutos();
        // One choice can arrive twice, through activated and again through editingFinished when
        // the focus leaves. The second time the value is equal and nothing happens. It also keeps
        // a mere pass through the field from putting the record in edit.
        if (!ds.ativo() || ds.vazio() || ds.texto(QStringLiteral("CEST")).trimmed() == escolhido)
            return;
        executarAcao(m_dialogos, [this, &ds, escolhido] {
            m_logica.garantirEdicao();
            // An emptied field is stored as null, not as an empty string.
            ds.definir(QStringLiteral("CEST"), escolhido.isEmpty() ? QVariant() : QVariant(escolhido));
        });
        // Refilling the box from here emits neither activated nor editingFinished, so this handler
        // does not start itself again.
        atualizarTela();
    };
    connect(cest, &QComboBox::activated, this, escreverCest);
    connect(cest->lineEdit(), &QLineEdit::editingFinished, this, escreverCest);
    g->addWidget(rotulado(QStringLiteral("Unidade"), unidade, bUnidade), 3, 0, 1, 2);
    g->addWidget(rotulado(QStringLiteral("Unidade Compra"), compra, bCompra), 3, 2, 1, 2);
    g->addWidget(rotulado(QStringLiteral("Fator de Conversão"), fator), 3, 4);
    g->addWidget(rotulado(QStringLiteral("NCM"), ncm), 3, 5);
    g->addWidget(rotulado(QStringLiteral("CEST"), cest), 3, 6, 1, 2);

    // One number field of the form. real chooses the binding, v.real() or v.numero(), and saida
    // may be empty for a field without an exit rule.
    struct Num {
        const char* campo;
        const char* rotulo;
        int decimais;
        bool real;
        std::function<void()> saida;
    };
    const QList<Num> linha4 = {
        {"QTD_MIN", "Estoque Mínimo", 3, false, {}},
        {"QTD_ATUAL", "Estoque Atual", 3, false, {}},
        {"COMISSAO", "% Comissão", 2, true, {}},
        {"DESCONTO", "% Desconto", 2, true, {}},
        {"PESO_B", "Peso Bruto", 4, false, {}},
        {"PESO_L", "Peso Líquido", 4, false, {}},
        {"QTD_ATACADO", "Qtd. Atacado", 3, false, [this] { m_logica.saidaPrecoVenda(); }},
        {"PRECO_ATACADO", "Preço Atacado", 2, false, [this] { m_logica.saidaPrecoVenda(); }},
    };
    // Each field of the price row has its own exit rule, so the field the user leaves decides
    // which calculation the logic runs. PR_VENDA shares its rule with the two wholesale fields of
    // the row above.
    const QList<Num> linha5 = {
        {"PR_CUSTO", "Preço Compra", 2, false, [this] { m_logica.saidaPrecoCompra(); }},
        {"PERC_CUSTO", "% Custos", 2, false, [this] { m_logica.saidaPercCustos(); }},
        {"PR_CUSTO2", "Preço Custo", 2, false, [this] { m_logica.saidaPrecoCusto(); }},
        {"MARGEM", "% Lucro", 2, true, [this] { m_logica.saidaMargem(); }},
        {"PR_VENDA", "Preço Venda", 2, false, [this] { m_logica.saidaPrecoVenda(); }},
    };
    // The position in the list is also the grid column. The eight entries of linha4 fill columns 0
    // to 7; the five of linha5 fill 0 to 4 and leave 5 to 7 for APLICACAO, so another entry there
    // would overlap it.
    const auto numeros = [&](const QList<Num>& l, int linhaGrade) {
        for (int i = 0; i < l.size(); ++i) {
            auto* e = linha(QString::fromLatin1(l[i].campo));
            if (l[i].real)
                v.real(e, QString::fromLatin1(l[i].campo), l[i].decimais, l[i].saida);
            else
                v.numero(e, QString::fromLatin1(l[i].campo), l[i].decimais, l[i].saida);
            // Captions contain accents and are read as UTF-8; column names are plain ASCII.
            g->addWidget(rotulado(QString::fromUtf8(l[i].rotulo), e), linhaGrade, i);
        }
    };
    numeros(linha4, 4);
    numeros(linha5, 5);
    auto* aplicacao = linha(QStringLiteral("APLICACAO"), 50);
    v.texto(aplicacao, QStringLiteral("APLICACAO"));
    g->addWidget(rotulado(QStringLiteral("Aplicação"), aplicacao), 5, 5, 1, 3);

    auto* marcas = new QGroupBox;
    auto* gm = new QGridLayout(marcas);
    // The first string is the database column exactly as it is bound. Spellings such as
    // RESTAUTANTE and CHATBOOT are part of the name and cannot be changed here alone.
    const QList<std::pair<const char*, const char*>> caixas = {
        {"SERVICO", "Serviço"},
        {"IMPRIME_TICKET", "Imprime Ticket"},
        {"GRADE", "Grade"},
        {"SERIAL", "Serial"},
        {"RESTAUTANTE", "Restaurante"},
        {"PRODUTO_PESADO", "Ler Peso"},
        {"COMBUSTIVEL", "Gás"},
        {"PRECO_VARIAVEL", "Preço Variavel"},
        {"COMPOSICAO", "Composição"},
        {"PAGA_COMISSAO", "Paga Comissão"},
        {"EFISCAL", "Permite Venda"},
        {"ATIVO", "Ativo"},
        {"FABRICADO", "Fabricado"},
        {"CHATBOOT", "Chatbot"},
    };
    for (int i = 0; i < caixas.size(); ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(caixas[i].second));
        c->setObjectName(QStringLiteral("edt") + QString::fromLatin1(caixas[i].first));
        v.marca(c, QString::fromLatin1(caixas[i].first));
        // Seven boxes to a row: PAGA_COMISSAO has index 9 and lands in row 1, column 2.
        gm->addWidget(c, i / 7, i % 7);
    }
    g->addWidget(marcas, 6, 0, 1, 8);
    g->setRowStretch(7, 1);

    connect(bGrupo, &QPushButton::clicked, this, [this, unidade] { abrirCadastro(TipoAuxiliar::Grupo, QStringLiteral("GRUPO"), unidade); });
    connect(bMarca, &QPushButton::clicked, this, [this, marca] { abrirCadastro(TipoAuxiliar::Marca, QStringLiteral("FK_MARCA"), marca); });
    connect(bUnidade, &QPushButton::clicked, this, [this] {
        // The purchase price edit was created inside numeros and has no variable here, so it is
        // looked up by name when the button is clicked.
        abrirCadastro(TipoAuxiliar::Unidade, QStringLiteral("UNIDADE"), campo(QStringLiteral("PR_CUSTO")));
    });
    connect(bCompra, &QPushButton::clicked, this, [this] {
        abrirCadastro(TipoAuxiliar::Unidade, QStringLiteral("UNIDADE_COMPRA"), campo(QStringLiteral("PR_CUSTO")));
    });
}

void TFrmCadProduto::montarImpostos(QWidget* p)
{
    Vinculos& v = *m_campos;
    auto* raiz = new QVBoxLayout(p);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    auto* origem = lista(QStringLiteral("ORIGEM"));
    // The position is also the stored value: the entry at index 3 is stored as 3, so the order of
    // origens() is part of the data.
    for (int i = 0; i < origens().size(); ++i)
        origem->addItem(origens()[i], i);
    v.lista(origem, QStringLiteral("ORIGEM"));
    auto* mono = new QCheckBox(QStringLiteral("Produto com tributação monofásica"));
    mono->setObjectName(QStringLiteral("edtTRIBUTACAO_MONOFASICA"));
    v.marca(mono, QStringLiteral("TRIBUTACAO_MONOFASICA"));
    g->addWidget(rotulado(QStringLiteral("Origem"), origem), 0, 0, 1, 4);
    g->addWidget(mono, 0, 4, Qt::AlignBottom);
    // The CSOSN column gets 3 of the 6 parts, half of the spare width, because its descriptions
    // are the longest. Column 0 takes no share.
    for (const auto& [coluna, peso] : {std::pair {1, 1}, {2, 1}, {3, 3}, {4, 1}})
        g->setColumnStretch(coluna, peso);

    // Inside and outside the state.
    const auto icms = [&](int linhaGrade, const QString& titulo, const char* cfop, const char* cst, const char* csosn,
                          const char* aliquota, bool cfopInteiro) {
        auto* rot = new QLabel(QStringLiteral("<b>%1</b>").arg(titulo));
        g->addWidget(rot, linhaGrade, 0, Qt::AlignBottom);
        auto* eCfop = linha(QString::fromLatin1(cfop), 4);
        // The two rows are bound differently: CFOP as text, CFOP_EXTERNO as a whole number. Keep
        // the flag in step with the column.
        if (cfopInteiro)
            v.inteiro(eCfop, QString::fromLatin1(cfop));
        else
            v.texto(eCfop, QString::fromLatin1(cfop), false);
        auto* eCst = linha(QString::fromLatin1(cst), 3);
        v.texto(eCst, QString::fromLatin1(cst), false);
        auto* bCst = botaoF2(QStringLiteral("Informações ICMS (F2)"));
        connect(bCst, &QPushButton::clicked, this, &TFrmCadProduto::mostrarTabelaIcms);
        auto* eCsosn = lista(QString::fromLatin1(csosn));
        v.lista(eCsosn, QString::fromLatin1(csosn));
        m_listas.append({eCsosn, QStringLiteral("CSOSN")});
        auto* eAliq = linha(QString::fromLatin1(aliquota));
        // Both sides are wrapped because a bare == on char pointers would compare addresses and
        // not the text.
        if (QLatin1String(aliquota) == QLatin1String("ALIQ_ICM"))
            v.real(eAliq, QString::fromLatin1(aliquota), 2);
        else
            v.numero(eAliq, QString::fromLatin1(aliquota), 2);
        g->addWidget(rotulado(QStringLiteral("CFOP"), eCfop), linhaGrade, 1);
        g->addWidget(rotulado(QStringLiteral("CST"), eCst, bCst), linhaGrade, 2);
        g->addWidget(rotulado(QStringLiteral("CSOSN"), eCsosn), linhaGrade, 3);
        g->addWidget(rotulado(QStringLiteral("Alíquota ICMS %"), eAliq), linhaGrade, 4);
    };
    icms(1, QStringLiteral("Dentro do Estado"), "CFOP", "CSTICMS", "CSOSN", "ALIQ_ICM", false);
    icms(2, QStringLiteral("Fora do Estado"), "CFOP_EXTERNO", "CST_EXTERNO", "CSOSN_EXTERNO", "ALIQ_ICMS_EXTERNO", true);

    struct Campo {
        const char* campo;
        const char* rotulo;
        int decimais; // -1 text, -2 lookup list
        const char* lista;
    };
    // The order here is the order on screen, four to a row: MOTIVO_DESONERACAO has index 13 and
    // lands in row 3, column 1. lista is read only when decimais is -2, and then it has to be set.
    const QList<Campo> campos = {
        {"CSTE", "CST PIS/COFINS Entrada", -2, "PIS_COFINS"},
        {"CSTS", "CST PIS/COFINS Saída", -2, "PIS_COFINS"},
        {"ALIQ_PIS", "Alíquota PIS %", 2, nullptr},
        {"ALIQ_COF", "Alíquota COFINS %", 2, nullptr},
        {"CSTIPI", "CST IPI", -2, "IPI"},
        {"ALIQ_IPI", "Alíquota IPI %", 2, nullptr},
        {"COD_ENQ_IPI", "Cód. Enquadramento IPI", -1, nullptr},
        {"FCP", "Fundo Pobreza %", 2, nullptr},
        {"REDUCAO_BASE", "% Redução Base", 2, nullptr},
        {"MVA", "% MVA Simples", 2, nullptr},
        {"MVA_NORMAL", "% MVA Normal", 4, nullptr},
        {"ICMS_DIFERIDO", "% ICMS Diferenciado", 4, nullptr},
        {"ALIQ_DESON", "Alíquota Desoneração %", 4, nullptr},
        {"MOTIVO_DESONERACAO", "Motivo Desoneração", -2, "DESONERACAO"},
        {"COD_BENEFICIO", "Cód. Benefício Fiscal", -1, nullptr},
        {"ANP", "Código ANP", -1, nullptr},
        {"GLP", "% GLP", 4, nullptr},
        {"GNN", "% Gás Natural Nacional", 4, nullptr},
        {"GNI", "% Gás Natural Importado", 4, nullptr},
        {"PESO_LIQ", "Valor p/ Kg sem ICMS", 4, nullptr},
    };
    // The other taxes in four even columns.
    auto* outros = new QGridLayout;
    raiz->addLayout(outros);
    int i = 0;
    for (const Campo& c : campos) {
        const QString nome = QString::fromLatin1(c.campo);
        QWidget* w = nullptr;
        if (c.decimais == -2) {
            auto* cb = lista(nome);
            v.lista(cb, nome);
            m_listas.append({cb, QString::fromLatin1(c.lista)});
            w = cb;
        } else {
            // Text entries are cut at 20 characters; number entries get no limit here and are left
            // to their binding.
            auto* e = linha(nome, c.decimais == -1 ? 20 : 0);
            if (c.decimais == -1)
                v.texto(e, nome);
            else if (nome == QLatin1String("ALIQ_PIS") || nome == QLatin1String("ALIQ_COF"))
                v.real(e, nome, c.decimais);
            else
                v.numero(e, nome, c.decimais);
            w = e;
        }
        outros->addWidget(rotulado(QString::fromUtf8(c.rotulo), w), i / 4, i % 4);
        ++i;
    }
    for (int c = 0; c < 4; ++c)
        outros->setColumnStretch(c, 1);

    // The tax situation: a user's choice copies the company's preset.
    auto* situacao = new QGroupBox(QStringLiteral("Situação Tributária"));
    auto* hs = new QHBoxLayout(situacao);
    auto* grupo = new QButtonGroup(this);
    for (const Situacao& s : situacoesTributarias()) {
        auto* r = new QRadioButton(s.legenda);
        r->setObjectName(QStringLiteral("rbSituacao") + s.letra);
        grupo->addButton(r);
        hs->addWidget(r);
        // clicked fires for the user's click and not for setChecked(), so atualizarPaginas() can
        // mark a button without copying the preset over the record again. The letter is captured
        // by value because the slot runs long after the loop.
        connect(r, &QRadioButton::clicked, this, [this, letra = s.letra] {
            executarAcao(m_dialogos, [this, &letra] { m_logica.escolherSituacao(letra); });
            atualizarTela();
        });
    }
    raiz->addWidget(situacao);
    raiz->addStretch();
}

void TFrmCadProduto::montarComposicao(QWidget* p)
{
    auto* l = new QVBoxLayout(p);
    m_gradeComposicao = novaGrade();
    m_gradeComposicao->setObjectName(QStringLiteral("gradeComposicao"));
    m_modeloComposicao = new ModeloGrade([this]() -> Dataset& { return m_logica.qryComposicao(); },
                                         {{QStringLiteral("ID_PRODUTO"), QStringLiteral("Cód."), Formato::Inteiro},
                                          {QStringLiteral("VIRTUAL_PRODUTO"), QStringLiteral("Descrição")},
                                          {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtd"), Formato::Quantidade},
                                          {QStringLiteral("PRECO"), QStringLiteral("P.Venda"), Formato::Moeda},
                                          {QStringLiteral("TOTAL"), QStringLiteral("Total"), Formato::Moeda}},
                                         this);
    m_gradeComposicao->setModel(m_modeloComposicao);
    m_gradeComposicao->setColumnWidth(1, 420);
    l->addWidget(m_gradeComposicao, 1);
    auto* h = new QHBoxLayout;
    // Nine digits keep toInt() in range, since 999999999 is below 2147483647. Ten digits could
    // overflow, and toInt() would then give 0.
    m_compCodigo = linha(QStringLiteral("CompCodigo"), 9);
    m_compCodigo->setMaximumWidth(90);
    m_compDescricao = new QLabel;
    m_compDescricao->setMinimumWidth(260);
    m_compQtd = linha(QStringLiteral("CompQtd"));
    m_compQtd->setMaximumWidth(90);
    m_compQtd->setText(QStringLiteral("1"));
    auto* incluir = novoBotao(QStringLiteral("Incluir"));
    auto* excluir = novoBotao(QStringLiteral("Ctrl+Del | Excluir"));
    m_totalComposicao = new QLabel;
    h->addWidget(rotulado(QStringLiteral("Produto"), m_compCodigo));
    h->addWidget(m_compDescricao, 1, Qt::AlignBottom);
    h->addWidget(rotulado(QStringLiteral("Qtd"), m_compQtd));
    h->addWidget(incluir, 0, Qt::AlignBottom);
    h->addWidget(excluir, 0, Qt::AlignBottom);
    h->addWidget(m_totalComposicao, 0, Qt::AlignBottom);
    l->addLayout(h);
    connect(m_compCodigo, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Runs at every keystroke. Text that is no number is looked up as 0, and a code without a
        // product empties the description.
        const auto c = m_logica.componente(t.toInt());
        m_compDescricao->setText(c ? c->descricao + QStringLiteral("  (") + c->venda.toStringBR(2) + u')' : QString());
    });
    const auto adicionar = [this] {
        bool ok = false;
        executarAcao(m_dialogos, [&] {
            // A blank quantity goes to the logic as a default Currency(), while text that cannot
            // be read throws before incluirComponente() is called.
            const std::optional<Currency> q = numeroDigitado(m_compQtd->text());
            if (!q && !m_compQtd->text().trimmed().isEmpty())
                throw Erro(mensagemValorForaDoIntervalo(QStringLiteral("Quantidade")));
            ok = m_logica.incluirComponente(m_compCodigo->text().toInt(), q.value_or(Currency()));
        });
        // ok stays false after an error or a refusal, so what was typed remains there to be
        // corrected.
        if (ok) {
            m_compCodigo->clear();
            m_compQtd->setText(QStringLiteral("1"));
        }
        atualizarTela();
        // The focus returns to the code whether or not the item went in, ready for the next one.
        m_compCodigo->setFocus();
    };
    connect(incluir, &QPushButton::clicked, this, adicionar);
    connect(m_compQtd, &QLineEdit::returnPressed, this, adicionar);
    connect(excluir, &QPushButton::clicked, this, [this] {
        // The grid's selection and the dataset's position are separate things. excluirComponente()
        // takes no row, so the selected one has to be made current first, or another record could
        // be deleted.
        if (m_gradeComposicao->currentIndex().isValid())
            m_modeloComposicao->irPara(m_gradeComposicao->currentIndex().row());
        executarAcao(m_dialogos, [this] { m_logica.excluirComponente(); });
        atualizarTela();
    });
}

void TFrmCadProduto::montarGrade(QWidget* p)
{
    auto* l = new QVBoxLayout(p);
    m_gradeGrade = novaGrade();
    m_gradeGrade->setObjectName(QStringLiteral("gradeGrade"));
    m_modeloGrade = new ModeloGrade([this]() -> Dataset& { return m_logica.qryGrade(); },
                                    {{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                                     {QStringLiteral("QTD"), QStringLiteral("Quantidade"), Formato::Quantidade},
                                     {QStringLiteral("PRECO"), QStringLiteral("Preço"), Formato::Moeda}},
                                    this);
    m_gradeGrade->setModel(m_modeloGrade);
    m_gradeGrade->setColumnWidth(0, 300);
    l->addWidget(m_gradeGrade, 1);
    auto* h = new QHBoxLayout;
    m_gradeDescricao = linha(QStringLiteral("GradeDescricao"), 20);
    m_gradeQtd = linha(QStringLiteral("GradeQtd"));
    m_gradePreco = linha(QStringLiteral("GradePreco"));
    auto* incluir = novoBotao(QStringLiteral("Incluir"));
    auto* alterar = novoBotao(QStringLiteral("Alterar"));
    auto* excluir = novoBotao(QStringLiteral("Ctrl+Del | Excluir"));
    m_totalGrade = new QLabel;
    h->addWidget(rotulado(QStringLiteral("Descrição"), m_gradeDescricao), 2);
    h->addWidget(rotulado(QStringLiteral("Quantidade"), m_gradeQtd), 1);
    h->addWidget(rotulado(QStringLiteral("Preço"), m_gradePreco), 1);
    for (QPushButton* b : {incluir, alterar, excluir})
        h->addWidget(b, 0, Qt::AlignBottom);
    h->addWidget(m_totalGrade, 1, Qt::AlignBottom);
    l->addLayout(h);
    // A quantity or price that is no number (or is out of range) stops the action with the
    // message, before anything is written.
    const auto numero = [](QLineEdit* e, const QString& rotulo) {
        // A blank edit counts as a default Currency() and raises no message. Just text that cannot
        // be read does.
        if (e->text().trimmed().isEmpty())
            return Currency();
        const std::optional<Currency> v = numeroDigitado(e->text());
        if (!v)
            throw Erro(mensagemValorForaDoIntervalo(rotulo));
        return *v;
    };
    const auto limpar = [this] {
        m_gradeDescricao->clear();
        m_gradeQtd->clear();
        m_gradePreco->clear();
        m_gradeDescricao->setFocus();
    };
    // numero and limpar are copied into the slots, because these locals are gone by the time a
    // button is clicked. The edits are emptied only after success, so a refused entry can be
    // corrected.
    const auto incluirGrade = [this, numero, limpar] {
        if (executarAcao(m_dialogos, [&] { m_logica.incluirGrade(m_gradeDescricao->text(), numero(m_gradeQtd, QStringLiteral("Quantidade")), numero(m_gradePreco, QStringLiteral("Preço"))); }))
            limpar();
        atualizarTela();
    };
    connect(incluir, &QPushButton::clicked, this, incluirGrade);
    connect(m_gradePreco, &QLineEdit::returnPressed, this, incluirGrade);
    connect(alterar, &QPushButton::clicked, this, [this, numero, limpar] {
        // alterarGrade() writes to the dataset's current record, so the selected row is made
        // current before the edits are sent.
        if (m_gradeGrade->currentIndex().isValid())
            m_modeloGrade->irPara(m_gradeGrade->currentIndex().row());
        if (executarAcao(m_dialogos, [&] { m_logica.alterarGrade(m_gradeDescricao->text(), numero(m_gradeQtd, QStringLiteral("Quantidade")), numero(m_gradePreco, QStringLiteral("Preço"))); }))
            limpar();
        atualizarTela();
    });
    // Loads the row into the three edits, quantity with three decimals and price with two. The
    // grid itself does not change until Alterar is pressed.
    connect(m_gradeGrade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        m_modeloGrade->irPara(i.row());
        Dataset& g = m_logica.qryGrade();
        m_gradeDescricao->setText(g.texto(QStringLiteral("DESCRICAO")));
        m_gradeQtd->setText(g.dinheiro(QStringLiteral("QTD")).toStringBR(3));
        m_gradePreco->setText(g.dinheiro(QStringLiteral("PRECO")).toStringBR(2));
    });
    connect(excluir, &QPushButton::clicked, this, [this] {
        if (m_gradeGrade->currentIndex().isValid())
            m_modeloGrade->irPara(m_gradeGrade->currentIndex().row());
        executarAcao(m_dialogos, [this] { m_logica.excluirGrade(); });
        atualizarTela();
    });
}

void TFrmCadProduto::montarPromocao(QWidget* p)
{
    // These four fields are bound to the product record without exit rules, so they are saved
    // together with it and need no buttons of their own.
    Vinculos& v = *m_campos;
    auto* g = new QGridLayout(p);
    auto* varejo = linha(QStringLiteral("PRECO_PROMO_VAREJO"));
    v.numero(varejo, QStringLiteral("PRECO_PROMO_VAREJO"), 2);
    auto* atacado = linha(QStringLiteral("PRECO_PROMO_ATACADO"));
    v.numero(atacado, QStringLiteral("PRECO_PROMO_ATACADO"), 2);
    auto* inicio = linha(QStringLiteral("INICIO_PROMOCAO"));
    v.data(inicio, QStringLiteral("INICIO_PROMOCAO"));
    auto* fim = linha(QStringLiteral("FIM_PROMOCAO"));
    v.data(fim, QStringLiteral("FIM_PROMOCAO"));
    g->addWidget(rotulado(QStringLiteral("Preço Promoção Varejo"), varejo), 0, 0);
    g->addWidget(rotulado(QStringLiteral("Preço Promoção Atacado"), atacado), 0, 1);
    g->addWidget(rotulado(QStringLiteral("Início da Promoção"), inicio), 1, 0);
    g->addWidget(rotulado(QStringLiteral("Fim da Promoção"), fim), 1, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(2, 1);
}

void TFrmCadProduto::montarImagem(QWidget* p)
{
    auto* l = new QVBoxLayout(p);
    m_foto = new QLabel(QStringLiteral("Clique aqui ou em \"Carregar Imagem\" para escolher a imagem do produto."));
    m_foto->setObjectName(QStringLiteral("imgFoto"));
    m_foto->setAlignment(Qt::AlignCenter);
    m_foto->setMinimumSize(320, 240);
    m_foto->setFrameShape(QFrame::StyledPanel);
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release. The
    // constructor's filter loop skips labels, which is why the filter is installed here.
    m_foto->installEventFilter(this);
    l->addWidget(m_foto, 1);
    auto* h = new QHBoxLayout;
    auto* carregar = novoBotao(QStringLiteral("Carregar Imagem"));
    auto* remover = novoBotao(QStringLiteral("Remover Imagem"));
    h->addWidget(carregar);
    h->addWidget(remover);
    h->addStretch();
    l->addLayout(h);
    connect(carregar, &QPushButton::clicked, this, &TFrmCadProduto::escolherFoto);
    connect(remover, &QPushButton::clicked, this, [this] {
        executarAcao(m_dialogos, [this] {
            // The record has to be in edit before definir() may write. The empty QVariant sets
            // FOTO to null, and mostrarFoto() then goes back to the hint text.
            m_logica.garantirEdicao();
            m_logica.qryProdutos().definir(QStringLiteral("FOTO"), QVariant());
        });
        mostrarFoto();
    });
}

void TFrmCadProduto::montarRestaurante(QWidget* p)
{
    Vinculos& v = *m_campos;
    auto* g = new QGridLayout(p);
    auto* complemento = linha(QStringLiteral("COMPLEMENTO"), 100);
    v.texto(complemento, QStringLiteral("COMPLEMENTO"));
    auto* sabores = linha(QStringLiteral("QTD_SABORES"));
    v.inteiro(sabores, QStringLiteral("QTD_SABORES"));
    g->addWidget(rotulado(QStringLiteral("Descrição Complementar"), complemento), 0, 0, 1, 3);
    g->addWidget(rotulado(QStringLiteral("Quantidade Sabores"), sabores), 1, 0);
    g->setColumnStretch(2, 1);
    g->setRowStretch(2, 1);
}

void TFrmCadProduto::montarSerial(QWidget* p)
{
    auto* l = new QVBoxLayout(p);
    m_gradeSerial = novaGrade();
    m_gradeSerial->setObjectName(QStringLiteral("gradeSerial"));
    m_modeloSerial = new ModeloGrade([this]() -> Dataset& { return m_logica.qrySerial(); },
                                     {{QStringLiteral("NUMERO_SERIE"), QStringLiteral("Número de Série")},
                                      {QStringLiteral("DOC_SAIDA"), QStringLiteral("Doc.Saída")},
                                      {QStringLiteral("DATA_BAIXA"), QStringLiteral("Baixa"), Formato::Data}},
                                     this);
    m_gradeSerial->setModel(m_modeloSerial);
    m_gradeSerial->setColumnWidth(0, 420);
    l->addWidget(m_gradeSerial, 1);
    auto* h = new QHBoxLayout;
    m_serialNumero = linha(QStringLiteral("SerialNumero"), 200);
    auto* incluir = novoBotao(QStringLiteral("Incluir"));
    auto* excluir = novoBotao(QStringLiteral("Ctrl+Del | Excluir"));
    h->addWidget(rotulado(QStringLiteral("Número de Série"), m_serialNumero), 1);
    h->addWidget(incluir, 0, Qt::AlignBottom);
    h->addWidget(excluir, 0, Qt::AlignBottom);
    l->addLayout(h);
    const auto adicionar = [this] {
        bool ok = false;
        // A number that is refused or raises an error leaves ok false and stays in the edit.
        executarAcao(m_dialogos, [&] { ok = m_logica.incluirSerial(m_serialNumero->text()); });
        if (ok)
            m_serialNumero->clear();
        atualizarTela();
        m_serialNumero->setFocus();
    };
    connect(incluir, &QPushButton::clicked, this, adicionar);
    connect(m_serialNumero, &QLineEdit::returnPressed, this, adicionar);
    connect(excluir, &QPushButton::clicked, this, [this] {
        // As in the other detail grids, the selected row becomes the dataset's current one before
        // the delete, which takes no row.
        if (m_gradeSerial->currentIndex().isValid())
            m_modeloSerial->irPara(m_gradeSerial->currentIndex().row());
        executarAcao(m_dialogos, [this] { m_logica.excluirSerial(); });
        atualizarTela();
    });
}

// --- behaviour -----------------------------------------------------------------------------------

void TFrmCadProduto::carregarListas()
{
    // clear() also drops the current choice, so callers follow with atualizarTela() to select the
    // record's values again. as_const keeps the loop from detaching Qt's shared list.
    for (const auto& [combo, nome] : std::as_const(m_listas)) {
        combo->clear();
        for (const auto& [valor, texto] : m_logica.opcoes(nome))
            combo->addItem(texto, valor);
    }
    // The codes' descriptions are longer than a column of the form: every list drops down as wide
    // as its longest item (as far as the screen goes), and the box's tip shows the whole choice.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->count() == 0)
            continue;
        // Longest item, plus the scroll bar, both frame edges and a margin of 8: 400 + 17 + 2 * 1
        // + 8 gives 427 pixels.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + combo->view()->verticalScrollBar()->sizeHint().width()
                                       + 2 * combo->view()->frameWidth() + 8);
        combo->setToolTip(combo->currentText());
        // This method runs at every refill, and a plain connection would add one more tip update
        // each time. UniqueConnection prevents that, but works only with a member function as the
        // slot, not with a lambda.
        connect(combo, &QComboBox::currentTextChanged, combo, &QWidget::setToolTip, Qt::UniqueConnection);
    }
    if (auto* ncm = qobject_cast<QLineEdit*>(campo(QStringLiteral("NCM")))) {
        QStringList codigos;
        for (const auto& [valor, texto] : m_logica.opcoes(QStringLiteral("NCM")))
            codigos << valor.toString();
        // The edit is the completer's parent, and QLineEdit deletes its own old completer when a
        // new one is set, so refills do not pile them up. It completes on the codes alone, not on
        // their descriptions.
        auto* completer = new QCompleter(codigos, ncm);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        ncm->setCompleter(completer);
    }
}

void TFrmCadProduto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    executarAcao(m_dialogos, [this] {
        // Comes before atualizarTela() loads the fields, since a combo can select only a value
        // already in its list.
        carregarListas();
        m_logica.abrirDetalhes();
    });
    m_abas->setCurrentIndex(0);
    m_dados.GetComponentes(this);
    atualizarTela();
    // estoqueSomenteLeitura, like Tag below, is read at this moment, so the opener has to set both
    // before the window is shown.
    if (QWidget* c = campo(QStringLiteral("QTD_ATUAL")))
        c->setEnabled(!m_logica.estoqueSomenteLeitura);
    // A product from a supplier's item starts on its purchase price.
    QWidget* foco = campo(m_logica.Tag == 1 ? QStringLiteral("PR_CUSTO") : QStringLiteral("CODBARRA"));
    if (foco)
        foco->setFocus();
}

void TFrmCadProduto::atualizarPaginas()
{
    const auto mostrar = [this](QWidget* pagina, bool visivel, const QString& titulo = {}) {
        const int i = m_abas->indexOf(pagina);
        // A hidden tab keeps its page and widgets, so its bound fields go on being loaded. The
        // index is looked up at each call and not stored.
        m_abas->setTabVisible(i, visivel);
        if (!titulo.isEmpty())
            m_abas->setTabText(i, titulo);
    };
    mostrar(m_pgComposicao, m_logica.mostraComposicao(), m_logica.legendaComposicao());
    mostrar(m_pgGrade, m_logica.mostraGrade());
    mostrar(m_pgRestaurante, m_logica.mostraRestaurante());
    mostrar(m_pgSerial, m_logica.mostraSerial());
    // A closed or empty dataset has no record to read, so the situation is then an empty string.
    const QString situacao = m_logica.qryProdutos().ativo() && !m_logica.qryProdutos().vazio()
        ? m_logica.qryProdutos().texto(QStringLiteral("SITUACAO_TRIBUTARIA")).trimmed()
        : QString();
    // The button is matched by name: a stored X selects rbSituacaoX. The loop covers every radio
    // button in the window, so a second group added to the form would be changed by it too.
    for (QRadioButton* r : findChildren<QRadioButton*>())
        r->setChecked(r->objectName() == QStringLiteral("rbSituacao") + situacao);
}

void TFrmCadProduto::atualizarTela()
{
    // Replaces what the widgets show by what the record holds, so text not yet written to the
    // record is lost here. That is why gravar() ends the pending field before anything else reads
    // the record.
    m_campos->carregar();
    if (auto* cest = findChild<QComboBox*>(QStringLiteral("edtCEST"))) {
        cest->clear();
        // The " - " written here is where escreverCest cuts the code off, so the two have to
        // change together.
        for (const auto& [codigo, descricao] : m_logica.cestsDoNcm())
            cest->addItem(codigo + QStringLiteral(" - ") + descricao.left(60));
        const Dataset& p = m_logica.qryProdutos();
        // Has to follow the filling: adding the first item to an empty box selects it and puts its
        // text in the edit, which would show a CEST the product does not have.
        cest->setEditText(p.ativo() && !p.vazio() ? p.texto(QStringLiteral("CEST")).trimmed() : QString());
    }
    atualizarPaginas();
    mostrarFoto();
    // All three grids are reloaded whatever tab is showing, as atualizarPaginas() may just have
    // revealed another.
    for (ModeloGrade* m : {m_modeloGrade, m_modeloComposicao, m_modeloSerial})
        m->recarregar();
    m_totalGrade->setText(QStringLiteral("Quantidade: ") + m_logica.totalGrade().toStringBR(3));
    m_totalComposicao->setText(QStringLiteral("Total: ") + m_logica.totalComposicao().toStringBR(2));
}

void TFrmCadProduto::mostrarFoto()
{
    const Dataset& p = m_logica.qryProdutos();
    // Without a record there are no bytes. fromData() then gives a null image, as it does for
    // bytes in no known format, and both cases end in the hint text.
    const QByteArray bytes = p.ativo() && !p.vazio() ? p.valor(QStringLiteral("FOTO")).toByteArray() : QByteArray();
    const QImage img = QImage::fromData(bytes);
    if (img.isNull()) {
        // A QLabel shows either a picture or text, and the last call decides which.
        m_foto->setPixmap(QPixmap());
        m_foto->setText(QStringLiteral("Clique aqui ou em \"Carregar Imagem\" para escolher a imagem do produto."));
        return;
    }
    // The picture fits the label but never exceeds 640 by 480: an image of 1000 by 500 in a label
    // of 900 by 500 is drawn at 640 by 320. Small images are enlarged by the same rule.
    m_foto->setPixmap(QPixmap::fromImage(img.scaled(m_foto->size().boundedTo(QSize(640, 480)), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation)));
}

void TFrmCadProduto::escolherFoto()
{
    // Unlike the removal button, this does not start an edit: outside one, a click on the picture
    // does nothing.
    if (!m_logica.editando())
        return;
    const std::optional<QString> arquivo = m_dialogos.abrirArquivo(
        QStringLiteral("Imagem do produto"), QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp *.gif)"));
    // No value and an empty name both mean that no file was chosen, and the current picture stays.
    if (!arquivo || arquivo->isEmpty())
        return;
    executarAcao(m_dialogos, [this, &arquivo] { m_logica.carregarFoto(*arquivo); });
    mostrarFoto();
}

void TFrmCadProduto::consultarOnline()
{
    Dataset& p = m_logica.qryProdutos();
    if (!p.ativo() || p.vazio())
        return;
    // Copied before the wait, so the request and aplicarConsulta() work with the same code even if
    // the record changes meanwhile.
    const QString gtin = p.texto(QStringLiteral("CODBARRA")).trimmed();
    // The catalogue is asked on a worker thread: the window stays painted and the wait can be
    // abandoned.
    auto busca = m_logica.buscaGtin ? m_logica.buscaGtin
                                    : std::function<TProdutoGTIN(const QString&)>([](const QString& g) {
                                          // Used when the logic has no buscaGtin of its own. The
                                          // client is created inside the call, so it lives on the
                                          // thread that runs the request.
                                          return ConsultaGTINWeb().BuscaGtim(g, true);
                                      });
    // The result is shared with the worker, and the function and the code are copied into it. If
    // the wait is abandoned, this method can return while the request still runs, and a result on
    // this stack would then be written after its end.
    auto resposta = std::make_shared<TProdutoGTIN>();
    bool esperou = false;
    executarAcao(m_dialogos, [&] {
        esperou = pessoas::esperarEmSegundoPlano(this, QStringLiteral("Consultando dados do produto [") + gtin + u']' + QStringLiteral("..."),
                                                 [busca, gtin, resposta] { *resposta = busca(gtin); });
    });
    // Set whether or not an answer came, so an abandoned lookup counts as made.
    m_logica.bConsultouGtin = true;
    // The answer is read only when the wait ran to its end. Before that the worker may still be
    // writing it.
    if (esperou)
        executarAcao(m_dialogos, [&] { m_logica.aplicarConsulta(gtin, *resposta); });
    carregarListas();
    atualizarTela();
}

void TFrmCadProduto::abrirCadastro(TipoAuxiliar tipo, const QString& campoProduto, QWidget* proximo)
{
    // The slots are connected with this window as receiver, so sender() gives the clicked button.
    // When F2 comes through eventFilter() there is no sender and nothing to disable.
    auto* botao = qobject_cast<QPushButton*>(sender());
    if (botao)
        botao->setEnabled(false);
    TfrmCadastroAuxiliar cadastro(m_dados, m_dialogos, tipo, this);
    // mostrarCadastro, when set, replaces the modal exec(). It should return only when the user is
    // done, because the register's row is read right after it and the register itself ends with
    // this method.
    if (mostrarCadastro)
        mostrarCadastro(cadastro);
    else
        cadastro.exec();
    // The register's current row is taken, chosen or not.
    Dataset& l = cadastro.logica().lista();
    // Nothing is copied when the product is not in edit, the register has no rows, or its row is
    // still being edited, since such a row may never be saved.
    if (m_logica.editando() && l.ativo() && !l.vazio() && !l.editando())
        executarAcao(m_dialogos, [&] { m_logica.qryProdutos().definir(campoProduto, l.valor(QStringLiteral("CODIGO"))); });
    if (botao)
        botao->setEnabled(true);
    // The register may have changed the choices, so the lists are refilled first. atualizarTela()
    // can then select a code that was created a moment ago.
    carregarListas();
    atualizarTela();
    if (proximo)
        proximo->setFocus();
}

void TFrmCadProduto::mostrarTabelaIcms()
{
    // Created at the first use and then kept, as its own button only hides it. This window is its
    // parent and destroys it. raise() brings forward a table that is already open behind the form.
    if (!m_tabela)
        m_tabela = new TFrmTabela(this);
    m_tabela->show();
    m_tabela->raise();
}

void TFrmCadProduto::gravar()
{
    // A save returns to the first page; a refused one moves on below to the page that holds the
    // field in question.
    m_abas->setCurrentIndex(0);
    // Pending field exits run first.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // Starting as Parado makes an error thrown by gravar() count as a refusal, so the window stays
    // open with the data in it.
    CadProdutoLogica::Resultado r = CadProdutoLogica::Resultado::Parado;
    executarAcao(m_dialogos, [&] { r = m_logica.gravar(); });
    atualizarTela();
    if (r == CadProdutoLogica::Resultado::Parado) {
        // focoErro() names a column, so the page is found by asking which tab contains its widget.
        // That tab has to be current before setFocus(), since a hidden field cannot take the
        // focus. With no such widget, the first page stays.
        if (QWidget* w = campo(m_logica.focoErro())) {
            for (int i = 0; i < m_abas->count(); ++i)
                if (m_abas->widget(i)->isAncestorOf(w))
                    m_abas->setCurrentIndex(i);
            w->setFocus();
        }
        return;
    }
    // Saved, or nothing to save: the window closes by the closing rule.
    executarAcao(m_dialogos, [this] {
        m_logica.fechar();
        // Set once fechar() has succeeded and before the dialog ends, so a later reject() does not
        // ask again.
        m_fechando = true;
        accept();
    });
}

void TFrmCadProduto::reject()
{
    // Esc and the title bar's close button both arrive here, because QDialog turns a close into
    // reject(). Returning without closing keeps the window open.
    if (m_fechando) {
        QDialog::reject();
        return;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"), QStringLiteral("Confirmação")))
        return;
    executarAcao(m_dialogos, [this] {
        // An error here skips the rest, so the window stays open and the next attempt asks again.
        m_logica.fechar();
        m_fechando = true;
        QDialog::reject();
    });
}

void TFrmCadProduto::keyPressEvent(QKeyEvent* e)
{
    // eventFilter() already takes F5 in the filtered fields. This serves the buttons and other
    // widgets without the filter, whose unused keys climb up to the window.
    if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Returning true means the widget does not receive the event, so that is done only for what was
// handled here. Focus events are passed on in every case, because the field needs them too.
bool TFrmCadProduto::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_foto && e->type() == QEvent::MouseButtonRelease) {
        escolherFoto();
        return true;
    }
    // The tax-code lists drop down when the keyboard reaches them.
    if (e->type() == QEvent::FocusIn) {
        static const QStringList abrem = {QStringLiteral("cbCSTE"), QStringLiteral("cbCSTS"), QStringLiteral("cbCSTIPI"),
                                          QStringLiteral("cbCSOSN"), QStringLiteral("cbCSOSN_EXTERNO"),
                                          QStringLiteral("cbMOTIVO_DESONERACAO")};
        const auto* f = static_cast<QFocusEvent*>(e);
        auto* combo = qobject_cast<QComboBox*>(o);
        // Only Tab and Shift+Tab open the list. A mouse click opens it by itself, and a setFocus()
        // from code, as after a refused save, carries another reason and leaves it closed.
        if (combo && abrem.contains(o->objectName()) && (f->reason() == Qt::TabFocusReason || f->reason() == Qt::BacktabFocusReason))
            QTimer::singleShot(0, combo, [combo] {
                // The popup waits until the focus change is complete, and by then the focus may
                // have moved on, hence the test. With the combo as context, the call is dropped if
                // the combo is destroyed first.
                if (combo->hasFocus())
                    combo->showPopup();
            });
        return QDialog::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F5) {
        gravar();
        return true;
    }
    if (k->key() == Qt::Key_F2) {
        // The action follows from the name given by linha() or lista(), so renaming a field here
        // breaks its F2. mid(2) cuts the "cb": cbUNIDADE_COMPRA writes to UNIDADE_COMPRA.
        const QString nome = o->objectName();
        if (nome == QLatin1String("cbGRUPO"))
            abrirCadastro(TipoAuxiliar::Grupo, QStringLiteral("GRUPO"), campo(QStringLiteral("UNIDADE")));
        else if (nome == QLatin1String("cbFK_MARCA"))
            abrirCadastro(TipoAuxiliar::Marca, QStringLiteral("FK_MARCA"), campo(QStringLiteral("FK_MARCA")));
        else if (nome == QLatin1String("cbUNIDADE") || nome == QLatin1String("cbUNIDADE_COMPRA"))
            abrirCadastro(TipoAuxiliar::Unidade, nome.mid(2), campo(QStringLiteral("PR_CUSTO")));
        else if (nome == QLatin1String("edtCSTICMS") || nome == QLatin1String("edtCST_EXTERNO"))
            mostrarTabelaIcms();
        else
            return QDialog::eventFilter(o, e);
        return true;
    }
    // The composition grid keeps Esc (Delete removes its current row).
    if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
        // Does what the grid's Excluir button does. From other widgets the key is passed on, so
        // Ctrl+Del keeps its usual meaning in a text field.
        if (o == m_gradeComposicao)
            executarAcao(m_dialogos, [this] { m_logica.excluirComponente(); });
        else if (o == m_gradeGrade)
            executarAcao(m_dialogos, [this] { m_logica.excluirGrade(); });
        else if (o == m_gradeSerial)
            executarAcao(m_dialogos, [this] { m_logica.excluirSerial(); });
        else
            return QDialog::eventFilter(o, e);
        // Reached only after one of the three deletes. It also brings the totals up to date.
        atualizarTela();
        return true;
    }
    if (k->key() == Qt::Key_Escape && o == m_gradeComposicao)
        return true;
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::estoque
