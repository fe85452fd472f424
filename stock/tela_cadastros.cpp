/*
 * Builds a two-page register window from a definition object: a searchable grid first, then a form
 * generated field by field. Grid and form work on the same dataset, so the row selected in the
 * grid is made the dataset's current one (irPara) before an action that needs it. The logic
 * decides whether an edit starts or a save succeeds, and the window changes page on its answer.
 * Hiding a button for lack of a right or a report also turns off its key. A second, non-modal
 * window shows a read-only ICMS text.
 */
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "db/dataset.h"
#include "people/telas_comum.h"
#include "stock/telas.h"
#include "stock/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::estoque {

TfrmCadastroAuxiliar::TfrmCadastroAuxiliar(TDados& dados, Dialogos& dialogos, TipoAuxiliar tipo, QWidget* pai)
    : DialogoListaEdicao(pai)
    , m_logica(dados, dialogos, tipo)
    , m_dialogos(dialogos)
{
    const DefinicaoAuxiliar& def = m_logica.definicao();
    // Works on a copy, because replace() changes the string in place. Just the first character is
    // replaced: FrmGrupo would become frmGrupo.
    setObjectName(QString(def.nomeForm).replace(0, 1, QLatin1Char('f')));
    setWindowTitle(def.legenda);

    // "Lista": grid, search, buttons.
    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    m_grade = novaGrade();
    // The model gets a function and not a reference, so it asks the logic for the dataset whenever
    // it needs it. titulos.value() gives an empty heading where the definition has too few titles,
    // while [] would read past the end.
    m_modelo = new ModeloGrade([this]() -> Dataset& { return m_logica.lista(); },
                               {{def.colunaCodigo, def.titulos.value(0),
                                 def.codigoNumerico ? Formato::Inteiro : Formato::Texto},
                                {def.colunaDescricao, def.titulos.value(1), Formato::Texto}},
                               this);
    m_grade->setModel(m_modelo);
    m_grade->setColumnWidth(0, 90);
    ll->addWidget(m_grade, 1);
    // The tab bar exists only for registers with situations, so code that uses m_situacoes has to
    // test it first, as the connection further down does.
    if (def.situacoes) {
        m_situacoes = new QTabBar;
        for (const QString& s : CadastroAuxiliarLogica::legendasSituacao())
            m_situacoes->addTab(s);
        m_situacoes->setFocusPolicy(Qt::NoFocus);
        ll->addWidget(m_situacoes);
    }
    auto* baixo = new QHBoxLayout;
    m_lista = new PesquisaGrade(this);
    m_pesquisa = m_lista->linha();
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    baixo->addWidget(m_lista->box(), 1);
    m_novo = novoBotao(QStringLiteral("F2 | Novo"));
    m_alterar = novoBotao(QStringLiteral("F3 | Alterar"));
    m_imprimir = novoBotao(QStringLiteral("F4 | Imprimir"));
    auto* sair = novoBotao(QStringLiteral("Esc | Sair"));
    for (QPushButton* b : {m_novo, m_alterar, m_imprimir, sair})
        baixo->addWidget(b);
    m_imprimir->setVisible(!def.relatorio.isEmpty());
    ll->addLayout(baixo);
    m_paginas->addWidget(lista);

    // "Cadastro": the fields of the register.
    auto* edicao = new QWidget;
    auto* el = new QVBoxLayout(edicao);
    auto* form = new QFormLayout;
    // The second argument, with which the product form puts its record in edit, is null here:
    // paginaEdicao() is called after novo() or alterar() has already started the edit.
    m_campos = std::make_unique<Vinculos>([this]() -> Dataset& { return m_logica.lista(); }, nullptr);
    m_campos->erro = [this](const QString& m) { m_dialogos.mensagem(m, Dialogos::Tipo::Aviso); };
    for (const CampoAuxiliar& c : def.campos) {
        QWidget* w = nullptr;
        switch (c.tipo) {
        case CampoAuxiliar::Tipo::Leitura: {
            auto* e = new QLineEdit;
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setMaximumWidth(120);
            m_campos->texto(e, c.campo, false);
            w = e;
            break;
        }
        case CampoAuxiliar::Tipo::Texto: {
            auto* e = new QLineEdit;
            // A maximo of 0 stands for no limit of its own. Passed to setMaxLength(), it would
            // give a field that accepts no text.
            if (c.maximo > 0)
                e->setMaxLength(c.maximo);
            m_campos->texto(e, c.campo);
            w = e;
            break;
        }
        case CampoAuxiliar::Tipo::Marca: {
            auto* m = new QCheckBox;
            m_campos->marca(m, c.campo);
            w = m;
            break;
        }
        case CampoAuxiliar::Tipo::Lista: {
            auto* cb = new QComboBox;
            cb->addItems(c.legendas);
            // The stored values run parallel to the captions, so both lists of the definition need
            // the same length and order.
            QVariantList valores;
            for (const QString& v : c.valores)
                valores << v;
            m_campos->combo(cb, c.campo, valores);
            w = cb;
            break;
        }
        }
        // w is used without a test, so a new field type needs a case above that sets it.
        w->setObjectName(QStringLiteral("edt") + c.campo);
        form->addRow(c.rotulo, w);
    }
    el->addLayout(form);
    el->addStretch();
    QPushButton *gravar = nullptr, *cancelar = nullptr;
    el->addLayout(botoesEdicao(gravar, cancelar, 30));
    m_paginas->addWidget(edicao);
    // Enter moves to the next field; the keys of the page reach the window from every field.
    auto* enter = new pessoas::EnterComoTab(this);
    // Has to come after the layouts are attached to the page, since that is what makes the fields
    // its children. Qt runs the filter installed last first, so EnterComoTab sees a key before the
    // window's own eventFilter().
    for (QWidget* w : edicao->findChildren<QWidget*>()) {
        w->installEventFilter(this);
        w->installEventFilter(enter);
    }

    m_logica.aoAbrir = [this] { atualizarTela(); };
    m_logica.mostrarRelatorio = [this](const PedidoRelatorio& p) { mostrarRelatorio(this, p); };
    // The rights are loaded before podeNovo() and podeAlterar() are asked.
    executarAcao(m_dialogos, [this] { m_logica.carregarDireitos(); });
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.podeAlterar());

    m_lista->ligar(m_grade, m_modelo);
    m_lista->aoDigitar([this](const QString& t) { executarAcao(m_dialogos, [this, &t] { m_logica.setTexto(t); }); });
    m_lista->aoOrdenar([this](int c) { executarAcao(m_dialogos, [this, c] { m_logica.cliqueTitulo(c); }); });
    m_lista->aceita = [this](QChar c) { return m_logica.aceitaCaractere(c); };
    connect(m_grade, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // alterar() takes no row, so the clicked one is made current first. The visibility test
        // keeps a user without the right to alter from getting in by double-click.
        m_modelo->irPara(i.row());
        if (m_alterar->isVisible() && m_logica.alterar())
            paginaEdicao();
    });
    if (m_situacoes)
        connect(m_situacoes, &QTabBar::currentChanged, this, [this](int i) { m_logica.setSituacao(i); });
    connect(m_novo, &QPushButton::clicked, this, [this] {
        // Two tests, because novo() may run through without error and still not have started a
        // record.
        if (executarAcao(m_dialogos, [this] { m_logica.novo(); }) && m_logica.editando())
            paginaEdicao();
    });
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        if (m_grade->currentIndex().isValid())
            m_modelo->irPara(m_grade->currentIndex().row());
        if (m_logica.alterar())
            paginaEdicao();
    });
    connect(m_imprimir, &QPushButton::clicked, this, [this] {
        // While disabled, the button ignores clicks and the click() sent by F4, so a second report
        // cannot start during the first.
        m_imprimir->setEnabled(false);
        executarAcao(m_dialogos, [this] { m_logica.imprimir(); });
        m_imprimir->setEnabled(true);
    });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gravar, &QPushButton::clicked, this, &TfrmCadastroAuxiliar::gravar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_pesquisa->installEventFilter(this);
    m_grade->installEventFilter(this);
    resize(640, 480);
}

TfrmCadastroAuxiliar::~TfrmCadastroAuxiliar() = default;

QWidget* TfrmCadastroAuxiliar::campo(const QString& nome) const
{
    return m_campos->widget(nome);
}

// Runs at each show, so a window shown again starts on the list page.
void TfrmCadastroAuxiliar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    executarAcao(m_dialogos, [this] { m_logica.aoMostrar(); });
    m_logica.dados().GetComponentes(this);
    paginaLista();
}

void TfrmCadastroAuxiliar::atualizarTela()
{
    m_lista->mostrar(m_logica.titulos(), m_logica.colunaOrdem(), m_logica.legendaPesquisa());
}

// Call it with the record already in edit: the fields are loaded from the dataset before the page
// appears. The focus comes last, as a field on a hidden page cannot hold it.
void TfrmCadastroAuxiliar::paginaEdicao()
{
    m_campos->carregar();
    m_paginas->setCurrentIndex(1);
    if (QWidget* foco = m_campos->widget(m_logica.definicao().focoEdicao))
        foco->setFocus();
}

void TfrmCadastroAuxiliar::gravar()
{
    // A field still being typed is written first.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // Stays false when the action fails, so a save that raised an error and one the logic refused
    // both stay on the form, at the field named by focoErro().
    bool voltou = false;
    executarAcao(m_dialogos, [this, &voltou] { voltou = m_logica.gravar(); });
    if (voltou) {
        paginaLista();
        return;
    }
    if (QWidget* foco = m_campos->widget(m_logica.focoErro()))
        foco->setFocus();
}

bool TfrmCadastroAuxiliar::deixarEdicao()
{
    return m_logica.sair();
}

void TfrmCadastroAuxiliar::keyPressEvent(QKeyEvent* e)
{
    const bool edicao = naEdicao();
    if (!edicao) {
        // The keys go through click(), so a disabled button does nothing. The key of a hidden
        // button is swallowed, not passed on.
        switch (e->key()) {
        case Qt::Key_F2:
            if (m_novo->isVisible())
                m_novo->click();
            return;
        case Qt::Key_F3:
            if (m_alterar->isVisible())
                m_alterar->click();
            return;
        case Qt::Key_F4:
            if (m_imprimir->isVisible())
                m_imprimir->click();
            return;
        case Qt::Key_F6:
            m_pesquisa->setFocus();
            m_pesquisa->selectAll();
            return;
        default:
            break;
        }
    } else if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmCadastroAuxiliar::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Relies on Qt numbering F2 to F6 in sequence. They are taken before the field can use them,
    // as a combo box would open its list on F4.
    if (k->key() >= Qt::Key_F2 && k->key() <= Qt::Key_F6) {
        keyPressEvent(k);
        return true;
    }
    if (o == m_grade && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
        // Units and CFOP delete the current row after the grid's confirmation; the others ignore it.
        if (m_grade->currentIndex().isValid())
            m_modelo->irPara(m_grade->currentIndex().row());
        executarAcao(m_dialogos, [this] { m_logica.excluir(); });
        return true;
    }
    if (o == m_pesquisa && m_lista->tecla(k))
        return true;
    return QDialog::eventFilter(o, e);
}

// --- ICMS tables ----------------------------------------------------------------------------------

TFrmTabela::TFrmTabela(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("FrmTabela"));
    setWindowTitle(QStringLiteral("Informações ICMS"));
    setModal(false);
    auto* l = new QVBoxLayout(this);
    auto* texto = new QPlainTextEdit(textoTabelaIcms());
    texto->setReadOnly(true);
    texto->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    l->addWidget(texto);
    auto* fechar = novoBotao(QStringLiteral("Esc | Fechar"));
    // Hiding keeps the window alive, so its owner can show the same one again.
    connect(fechar, &QPushButton::clicked, this, &QDialog::hide);
    l->addWidget(fechar, 0, Qt::AlignRight);
    resize(620, 520);
}

} // namespace quorel::estoque
