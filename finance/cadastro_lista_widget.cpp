/*
 * Shows a CadastroListaLogica as two stacked pages and turns clicks and keys into calls on it. The
 * campo helpers each leave a binding in m_vinculos: ler fills the control from the record and, for
 * a field that can be changed, escrever sends the control's value back. Actions run through
 * executar, which takes pending text, reports errors and ends in one atualizar. While atualizar
 * fills the window, m_lendo and m_sincronizando keep the signals this causes from being taken for
 * the operator's input.
 */
#include "finance/cadastro_lista_widget.h"

#include "app/forms/dialogos.h"
#include "app/data/dados.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "finance/valores.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorel::financeiro {

TfrmCadastroLista::TfrmCadastroLista(CadastroListaLogica& logica, const QString& legenda, QWidget* pai)
    : QDialog(pai)
    , m_logica(logica)
{
    setWindowTitle(legenda);
    resize(760, 540);
    auto* raiz = new QVBoxLayout(this);
    m_paginas = new QStackedWidget(this);
    raiz->addWidget(m_paginas);

    // --- "Lista" ---
    auto* lista = new QWidget(m_paginas);
    lista->setObjectName(QStringLiteral("Lista"));
    auto* ll = new QVBoxLayout(lista);
    m_box = new QGroupBox(lista);
    m_box->setObjectName(QStringLiteral("BoxPesquisa"));
    auto* lb = new QHBoxLayout(m_box);
    m_pesquisa = new QLineEdit(m_box);
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->installEventFilter(this);
    lb->addWidget(m_pesquisa);
    ll->addWidget(m_box);
    m_modelo = new ModeloLista(m_logica.lista(), this);
    m_grade = new QTableView(lista);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setModel(m_modelo);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_grade->verticalHeader()->setDefaultSectionSize(22);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->installEventFilter(this);
    ll->addWidget(m_grade, 1);
    auto* botoes = new QHBoxLayout;
    const auto botao = [&](QWidget* dono, QHBoxLayout* l, const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, dono);
        b->setObjectName(QString::fromLatin1(nome));
        b->setMinimumSize(120, 40);
        // Clicking a button leaves the focus in the field being typed, so editingFinished does not
        // fire; executar and gravar fetch that text themselves.
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
        return b;
    };
    botoes->addStretch();
    m_novo = botao(lista, botoes, "btnNovo", QStringLiteral("F2 | Novo"));
    m_alterar = botao(lista, botoes, "btnAlterar", QStringLiteral("F3 | Alterar"));
    m_imprimir = botao(lista, botoes, "btnImprimir", QStringLiteral("F4 | Imprimir"));
    m_imprimir->hide();
    ll->addLayout(botoes);
    m_paginas->addWidget(lista);

    // --- "Cadastro" ---
    auto* cadastro = new QWidget(m_paginas);
    cadastro->setObjectName(QStringLiteral("Cadastro"));
    auto* lc = new QVBoxLayout(cadastro);
    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lc->addLayout(m_form);
    lc->addStretch();
    auto* bc = new QHBoxLayout;
    bc->addStretch();
    m_gravar = botao(cadastro, bc, "btnGravar", QStringLiteral("F5 | Gravar"));
    m_cancelar = botao(cadastro, bc, "btnCancelar", QStringLiteral("Esc | Cancelar"));
    lc->addLayout(bc);
    m_paginas->addWidget(cadastro);

    connect(m_novo, &QPushButton::clicked, this, [this] { executar([this] { m_logica.novo(); }); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { executar([this] { m_logica.alterar(); }); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] {
        if (!m_acaoImprimir)
            return;
        // Disabled while the report runs, enabled again however it ends.
        m_imprimir->setEnabled(false);
        // executar handles Erro and the standard exceptions itself, which is why the line that
        // enables the button again is reached after a failed report.
        executar(m_acaoImprimir);
        m_imprimir->setEnabled(true);
    });
    connect(m_gravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { executar([this] { m_logica.cancelar(); }); });
    connect(m_grade, &QTableView::doubleClicked, this, [this] {
        // A hidden button means the user lacks the right, and click() would work on it all the
        // same.
        if (m_alterar->isVisible())
            m_alterar->click();
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        m_pesquisa->blockSignals(true);
        m_pesquisa->clear();
        m_pesquisa->blockSignals(false);
        executar([&] { m_logica.lista().cliqueTitulo(coluna); });
        m_pesquisa->setFocus();
    });
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // setText moves the cursor to the end and does not emit textEdited, so the position is put
        // back by hand and this slot is not entered again. Typing x after the A of ABC gives AxBC
        // with the cursor at 2, then AXBC with the cursor still at 2.
        if (texto != texto.toUpper()) {
            const int cursor = m_pesquisa->cursorPosition();
            m_pesquisa->setText(texto.toUpper());
            m_pesquisa->setCursorPosition(cursor);
        }
        executar([this] { m_logica.lista().setTexto(m_pesquisa->text()); });
    });
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // A row selected by atualizar comes from the list itself; writing it back, or a passing
        // row during a model reload, could overwrite the list's own current row.
        if (m_sincronizando || !i.isValid())
            return;
        m_logica.lista().setLinhaAtual(i.row());
        if (aoMudarLinha)
            aoMudarLinha();
    });
    m_logica.aoMudar = [this] { atualizar(); };
}

TfrmCadastroLista::~TfrmCadastroLista()
{
    // The callback captures this window, and the logic is held by reference and can live on after
    // it.
    m_logica.aoMudar = nullptr;
}

void TfrmCadastroLista::definirImprimir(const QString& legenda, int tecla, std::function<void()> acao)
{
    m_imprimir->setText(legenda);
    m_imprimir->show();
    m_teclaImprimir = tecla;
    m_acaoImprimir = std::move(acao);
}

// m_adiado is a counter and not a flag, because a message box or a change of focus inside the
// action can start another executar; only the outermost one gets back to 0 and refreshes. If
// writing the pending text throws, the action is skipped and the error is shown instead.
void TfrmCadastroLista::executar(const std::function<void()>& acao)
{
    // The window is refreshed once, after the action: a refresh in the middle would put the
    // record's old values back into controls the operator has just changed.
    ++m_adiado;
    try {
        // Text typed and not yet taken (the field still has the focus) reaches the record first,
        // so the refresh that follows does not put the old value back.
        if (!m_lendo && m_logica.pagina() == CadastroListaLogica::Pagina::Cadastro)
            for (const Vinculo& v : m_vinculos)
                if (auto* e = qobject_cast<QLineEdit*>(v.controle); e && e->isModified() && v.escrever) {
                    e->setModified(false);
                    v.escrever();
                }
        acao();
    } catch (const Erro& e) {
        m_logica.registro().dialogos().mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_logica.registro().dialogos().mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    // Reached after a reported failure too, so the controls go back to what the record holds.
    --m_adiado;
    atualizar();
}

void TfrmCadastroLista::gravar()
{
    // A pending edit reaches its field before the checks.
    for (const Vinculo& v : m_vinculos)
        if (v.escrever)
            v.escrever();
    // The page tells the result: still on the edit page means the save was refused, and the focus
    // goes to the field that failed its check. An error raised by the save itself leaves campoFoco
    // empty, so controle finds nothing and the focus stays.
    executar([this] { m_logica.gravar(); });
    if (m_logica.pagina() == CadastroListaLogica::Pagina::Cadastro) {
        if (QWidget* w = controle(m_logica.campoFoco()))
            w->setFocus();
    } else {
        m_pesquisa->setFocus();
    }
}

void TfrmCadastroLista::mostrarPagina()
{
    const bool cadastro = m_logica.pagina() == CadastroListaLogica::Pagina::Cadastro;
    const int antes = m_paginas->currentIndex();
    m_paginas->setCurrentIndex(cadastro ? 1 : 0);
    // Without a change of page the focus is left alone, as a refresh also comes after a field the
    // operator has just left.
    if (antes == m_paginas->currentIndex())
        return;
    // Bindings are tried in the order the form added them; a read-only box is passed over, and so
    // is a radio group, whose box takes no focus.
    if (cadastro) {
        // Focus on the first field the operator types.
        for (const Vinculo& v : m_vinculos)
            if (v.controle->isEnabled() && v.controle->focusPolicy() != Qt::NoFocus
                && !(qobject_cast<QLineEdit*>(v.controle) && qobject_cast<QLineEdit*>(v.controle)->isReadOnly())) {
                v.controle->setFocus();
                break;
            }
    } else {
        m_pesquisa->setFocus();
    }
}

// The rows are reloaded before the current one is selected, and the fields are filled before
// mostrarPagina turns to the edit page, so the page does not open on the values of the previous
// record.
void TfrmCadastroLista::atualizar()
{
    if (m_adiado > 0)
        return;
    m_sincronizando = true;
    m_modelo->recarregar();
    m_box->setTitle(m_logica.lista().legendaPesquisa());
    for (int i = 0; i < m_logica.lista().colunas().size(); ++i)
        m_grade->setColumnWidth(i, m_logica.lista().colunas()[i].largura);
    const qsizetype atual = m_logica.lista().linhaAtual();
    if (atual >= 0)
        m_grade->selectRow(static_cast<int>(atual));
    m_sincronizando = false;
    m_novo->setVisible(m_logica.podeNovo());
    m_alterar->setVisible(m_logica.podeAlterar());
    // Setting a combo box or a check box emits the same signal as a choice by the operator. With
    // m_lendo set the slots ignore it; otherwise reading a record would also write to it.
    m_lendo = true;
    if (m_logica.pagina() == CadastroListaLogica::Pagina::Cadastro)
        for (const Vinculo& v : m_vinculos)
            v.ler();
    m_lendo = false;
    mostrarPagina();
    if (aoAtualizar)
        aoAtualizar();
}

void TfrmCadastroLista::adicionarLinha(const QString& rotulo, QWidget* w)
{
    m_form->addRow(rotulo, w);
}

// The order of calls decides which field gets the first focus, and which control controle finds
// when two share a field.
void TfrmCadastroLista::vincular(Vinculo v)
{
    v.controle->setObjectName(v.campo);
    v.controle->installEventFilter(this);
    m_vinculos << std::move(v);
}

QWidget* TfrmCadastroLista::controle(const QString& campo) const
{
    for (const Vinculo& v : m_vinculos)
        if (v.campo == campo)
            return v.controle;
    return nullptr;
}

// Typing reaches the record when the field is left or an action starts, not at each key. With
// maximo 0 the box keeps QLineEdit's own limit; a read-only field gets no escrever, so it is only
// filled.
QLineEdit* TfrmCadastroLista::campoTexto(const QString& rotulo, const QString& campo, int maximo, bool somenteLeitura)
{
    auto* e = new QLineEdit(this);
    if (maximo > 0)
        e->setMaxLength(maximo);
    e->setReadOnly(somenteLeitura);
    adicionarLinha(rotulo, e);
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int c = e->cursorPosition();
            // setText clears the modified flag, and executar finds pending text by that flag.
            e->setText(t.toUpper());
            e->setCursorPosition(c);
            e->setModified(true); // still the operator's typing
        }
    });
    Vinculo v {campo, e, [this, e, campo] { e->setText(m_logica.valor(campo).toString()); }, {}};
    if (!somenteLeitura) {
        v.escrever = [this, e, campo] {
            // With the mask 99/99 an untouched box returns "/", which has no letter or digit, so t
            // is emptied.
            QString t = e->text();
            // A masked field left empty shows only its separators: it stays empty.
            if (!e->inputMask().isEmpty() && std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                t.clear();
            // A null field reads as empty text here, so leaving an untouched box does not turn
            // null into an empty string.
            if (t != m_logica.valor(campo).toString())
                m_logica.definir(campo, t);
        };
        connect(e, &QLineEdit::editingFinished, this, [this, escrever = v.escrever] {
            if (!m_lendo)
                executar(escrever);
        });
    }
    vincular(std::move(v));
    return e;
}

QLineEdit* TfrmCadastroLista::campoInteiro(const QString& rotulo, const QString& campo, bool somenteLeitura)
{
    auto* e = new QLineEdit(this);
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura) {
        e->setPlaceholderText(QStringLiteral("(novo)"));
        e->setFocusPolicy(Qt::NoFocus);
    }
    e->setValidator(new QIntValidator(0, 999999, e));
    e->setMaximumWidth(120);
    adicionarLinha(rotulo, e);
    Vinculo v {campo, e, [this, e, campo] {
                   const QVariant x = m_logica.valor(campo);
                   e->setText(x.isNull() ? QString() : QString::number(x.toLongLong()));
               },
               {}};
    if (!somenteLeitura) {
        v.escrever = [this, e, campo] {
            // QIntValidator holds an emptied box to be unfinished, so editingFinished may not come
            // for it; the change then reaches the record through executar or gravar, as null.
            const QString t = e->text().trimmed();
            const QVariant novo = t.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(t.toInt());
            const QVariant atual = m_logica.valor(campo);
            // Null converts to 0, so the null test comes first: typing 0 into a null field is a
            // change, though both numbers are 0.
            if (novo.isNull() != atual.isNull() || novo.toLongLong() != atual.toLongLong())
                m_logica.definir(campo, novo);
        };
        connect(e, &QLineEdit::editingFinished, this, [this, escrever = v.escrever] {
            if (!m_lendo)
                executar(escrever);
        });
    }
    vincular(std::move(v));
    return e;
}

QLineEdit* TfrmCadastroLista::campoDinheiro(const QString& rotulo, const QString& campo)
{
    auto* e = new QLineEdit(this);
    e->setMaximumWidth(140);
    e->setAlignment(Qt::AlignRight);
    adicionarLinha(rotulo, e);
    Vinculo v {campo, e, [this, e, campo] { e->setText(formatoBR(dinheiroDe(m_logica.valor(campo)))); }, {}};
    v.escrever = [this, e, campo] {
        const auto c = valorDigitado(e->text());
        if (!c) {
            // The old amount goes back into the box before the throw, so the refused text is not
            // read again. Inside executar the Erro becomes a warning, and an action that was
            // waiting is skipped.
            e->setText(formatoBR(dinheiroDe(m_logica.valor(campo))));
            throw Erro(mensagemValorForaDoIntervalo(campo));
        }
        if (*c != dinheiroDe(m_logica.valor(campo)))
            m_logica.definir(campo, QVariant(c->toString(2)));
    };
    connect(e, &QLineEdit::editingFinished, this, [this, escrever = v.escrever] {
        if (!m_lendo)
            executar(escrever);
    });
    vincular(std::move(v));
    return e;
}

QLineEdit* TfrmCadastroLista::campoMascara(const QString& rotulo, const QString& campo, const QString& mascara)
{
    // Length 0 leaves the limit to the mask. The mask can be set after the binding because
    // escrever asks for it at the time of writing.
    QLineEdit* e = campoTexto(rotulo, campo, 0);
    e->setInputMask(mascara);
    return e;
}

QComboBox* TfrmCadastroLista::campoLetra(const QString& rotulo, const QString& campo, const QList<LetraRotulo>& letras)
{
    auto* c = new QComboBox(this);
    for (const LetraRotulo& l : letras)
        c->addItem(l.rotulo, l.letra);
    adicionarLinha(rotulo, c);
    // A letter with no item gives index -1 and an empty choice, and escrever skips that index, so
    // a value the list does not know stays in the record. Trimming lets a stored "A " match the
    // item "A".
    Vinculo v {campo, c, [this, c, campo] { c->setCurrentIndex(c->findData(m_logica.valor(campo).toString().trimmed())); },
               [this, c, campo] {
        if (c->currentIndex() >= 0 && c->currentData().toString() != m_logica.valor(campo).toString().trimmed())
            m_logica.definir(campo, c->currentData());
               }};
    connect(c, &QComboBox::currentIndexChanged, this, [this, escrever = v.escrever] {
        if (!m_lendo)
            executar(escrever);
    });
    vincular(std::move(v));
    return c;
}

QComboBox* TfrmCadastroLista::campoCodigo(const QString& rotulo, const QString& campo, const QList<OpcaoCodigo>& opcoes)
{
    auto* c = new QComboBox(this);
    for (const OpcaoCodigo& o : opcoes)
        c->addItem(o.texto, o.codigo);
    adicionarLinha(rotulo, c);
    Vinculo v {campo, c,
               [this, c, campo] {
        // toInt turns null into 0, which may be a real code, so null is shown as no choice, and
        // escrever counts it as different from whatever code is chosen.
        const QVariant x = m_logica.valor(campo);
        c->setCurrentIndex(x.isNull() ? -1 : c->findData(x.toInt()));
               },
               [this, c, campo] {
        const QVariant atual = m_logica.valor(campo);
        if (c->currentIndex() >= 0 && (atual.isNull() || atual.toInt() != c->currentData().toInt()))
            m_logica.definir(campo, c->currentData());
    }};
    connect(c, &QComboBox::currentIndexChanged, this, [this, escrever = v.escrever] {
        if (!m_lendo)
            executar(escrever);
    });
    vincular(std::move(v));
    return c;
}

QCheckBox* TfrmCadastroLista::campoSN(const QString& rotulo, const QString& campo)
{
    auto* c = new QCheckBox(rotulo, this);
    m_form->addRow(QString(), c);
    Vinculo v {campo, c, [this, c, campo] { c->setChecked(m_logica.valor(campo).toString().trimmed() == QLatin1String("S")); },
               [this, c, campo] {
        const QString s = c->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
        // A box never ticked keeps its empty value until the operator changes it.
        const QString atual = m_logica.valor(campo).toString().trimmed();
        // From an empty value, ticking writes "S" and unticking then writes "N"; the empty value
        // does not come back.
        if ((atual == QLatin1String("S")) != c->isChecked())
            m_logica.definir(campo, s);
               }};
    connect(c, &QCheckBox::toggled, this, [this, escrever = v.escrever] {
        if (!m_lendo)
            executar(escrever);
    });
    vincular(std::move(v));
    return c;
}

QGroupBox* TfrmCadastroLista::campoRadio(const QString& rotulo, const QString& campo, const QList<LetraRotulo>& letras,
                                         int colunas)
{
    auto* g = new QGroupBox(rotulo, this);
    auto* l = new QGridLayout(g);
    auto* grupo = new QButtonGroup(g);
    for (int i = 0; i < letras.size(); ++i) {
        auto* r = new QRadioButton(letras[i].rotulo, g);
        r->setProperty("letra", letras[i].letra);
        grupo->addButton(r, i);
        // Fills row by row: with 3 columns, button 4 goes to row 1, column 1, counted from 0.
        // colunas must be at least 1.
        l->addWidget(r, i / colunas, i % colunas);
    }
    m_form->addRow(QString(), g);
    Vinculo v {campo, g,
               [this, grupo, letras, campo] {
        const QString x = m_logica.valor(campo).toString().trimmed();
        // An exclusive group does not let its checked button be cleared, so a record whose letter
        // matches none would keep showing the previous one.
        grupo->setExclusive(false);
        for (QAbstractButton* b : grupo->buttons())
            b->setChecked(b->property("letra").toString() == x);
        grupo->setExclusive(true);
               },
               [this, grupo, campo] {
        if (QAbstractButton* b = grupo->checkedButton())
            if (b->property("letra").toString() != m_logica.valor(campo).toString().trimmed())
                m_logica.definir(campo, b->property("letra"));
    }};
    connect(grupo, &QButtonGroup::idClicked, this, [this, escrever = v.escrever] {
        if (!m_lendo)
            executar(escrever);
    });
    vincular(std::move(v));
    return g;
}

void TfrmCadastroLista::keyPressEvent(QKeyEvent* e)
{
    const bool lista = m_logica.pagina() == CadastroListaLogica::Pagina::Lista;
    const int k = e->key();
    if (lista) {
        // click() works on a hidden button, so visibility is what holds back a user without the
        // right. A disabled button ignores click(), which stops a second print while a report
        // runs.
        if (k == Qt::Key_F2 && m_novo->isVisible())
            m_novo->click();
        else if (k == Qt::Key_F3 && m_alterar->isVisible())
            m_alterar->click();
        else if (m_teclaImprimir && k == m_teclaImprimir && m_imprimir->isVisible())
            m_imprimir->click();
        else if (k == Qt::Key_F6) {
            m_pesquisa->setFocus();
            m_pesquisa->selectAll();
        } else if (k == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            if (m_excluir)
                executar(m_excluir);
        } else if (k == Qt::Key_Escape) {
            // Esc on the list leaves the register, as every other window of the back office.
            reject();
        }
        return;
    }
    // Esc and Enter are taken before QDialog, which would close the window with the record open or
    // press a default button.
    if (k == Qt::Key_F5)
        m_gravar->click();
    else if (k == Qt::Key_Escape)
        m_cancelar->click();
    else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        focusNextChild();
    else
        QDialog::keyPressEvent(e);
}

bool TfrmCadastroLista::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == m_pesquisa)
        return teclaNaPesquisa(k, m_logica.lista(), m_grade, [this] {
            // atualizar selects the row with m_sincronizando set, which silences the slot that
            // calls aoMudarLinha, so the form is told here.
            atualizar();
            if (aoMudarLinha)
                aoMudarLinha();
        });
    if (o == m_grade && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        if (m_alterar->isVisible())
            m_alterar->click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quorel::financeiro
