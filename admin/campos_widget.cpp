/*
 * Builds the widgets of a settings page from its field table and keeps them in step with the
 * source through a list of bindings. For each bound field, criarCampos registers one closure that
 * reads the source into the control and one that writes a pending edit back. recarregar runs the
 * readers, gravarPendentes runs the writers, and direct user changes go through escrever, which
 * reports a refusal and reloads. The m_carregando flag is up during a reload so that signals
 * caused by filling the controls are not taken for edits. The closures keep references to the
 * Campo entries, so the page tables must outlive this object.
 */
#include "admin/campos_widget.h"

#include "app/forms/dialogos.h"
#include "base/currency.h"
#include "base/errors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorel::admin {

namespace {

// An Erro carries its text as a QString; the what() of other exceptions is read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// Null or blank gives an empty string. Text that Currency cannot parse is returned unchanged, so
// the user sees what is stored instead of an empty box.
QString textoDecimal(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return {};
    const auto c = Currency::parse(v.toString());
    return c ? c->toStringBR(2) : v.toString();
}

} // namespace

PaginasCampos::PaginasCampos(FonteCampos& fonte, Dialogos& dialogos, QObject* pai)
    : QObject(pai)
    , m_fonte(fonte)
    , m_dialogos(dialogos)
{
}

// The order of the tests decides: a page marked emConstrucao shows just that text, even if it has
// sub-pages or fields, and a page with sub-pages does not show fields of its own. Sub-pages
// recurse, so tabs can nest.
QWidget* PaginasCampos::criarPagina(const Pagina& pagina, QWidget* pai)
{
    if (pagina.emConstrucao) {
        auto* l = new QLabel(QString::fromUtf8(pagina.emConstrucao), pai);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 1.5);
        l->setFont(f);
        return l;
    }
    if (!pagina.subpaginas.empty()) {
        auto* abas = new QTabWidget(pai);
        for (const Pagina& p : pagina.subpaginas)
            abas->addTab(criarPagina(p, abas), p.legenda());
        return abas;
    }
    return criarCampos(pagina, pai);
}

QWidget* PaginasCampos::criarPaginaRolavel(const Pagina& pagina, QWidget* pai)
{
    auto* rolagem = new QScrollArea(pai);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    // Tab goes from the page list straight to the first field, not to the scrolling frame.
    rolagem->setFocusPolicy(Qt::NoFocus);
    rolagem->setWidget(criarPagina(pagina, rolagem));
    return rolagem;
}

// Walks the fields in table order and opens a new section whenever the group changes. Two grids
// are involved: secoes places the sections on the page, and grade places the caption/control pairs
// inside the current section.
QWidget* PaginasCampos::criarCampos(const Pagina& definicao, QWidget* pai)
{
    const std::span<const Campo> campos = definicao.campos;
    auto* pagina = new QWidget(pai);
    auto* vbox = new QVBoxLayout(pagina);
    // The sections (group boxes, or the fields outside any) in a grid of their own.
    auto* secoes = new QGridLayout;
    vbox->addLayout(secoes);
    const int colunasGrupos = qMax(1, definicao.colunasGrupos);
    int linhaSecao = 0, colunaSecao = 0;
    // Set by novaSecao. primeiro starts true, so the first visible field opens a section before
    // grade is used.
    QGridLayout* grade = nullptr;
    const char* grupoAtual = nullptr;
    bool primeiro = true;
    int linha = 0, coluna = 0;
    int colunas = definicao.colunas;

    // Starts the box for a run of neighbouring fields with the same group and resets the position
    // inside it. A group name that comes back after another group gets a second box, so a group's
    // fields must stand together in the table.
    const auto novaSecao = [&](const char* grupo) {
        colunas = definicao.colunas;
        // Fields outside a group take the full width, as does any section when the page has a
        // single column of groups.
        bool inteiro = !grupo || colunasGrupos == 1;
        for (const Grupo& g : definicao.grupos)
            if (grupo && qstrcmp(g.nome, grupo) == 0) {
                // The group's own entry replaces the page's number of pairs; a group without an
                // entry keeps the page's.
                colunas = g.colunas;
                inteiro = inteiro || g.inteiro;
            }
        QWidget* caixa = nullptr;
        if (grupo) {
            caixa = new QGroupBox(QString::fromUtf8(grupo), pagina);
            grade = new QGridLayout(caixa);
        } else {
            caixa = new QWidget(pagina);
            grade = new QGridLayout(caixa);
            grade->setContentsMargins(0, 0, 0, 0);
        }
        if (inteiro) {
            // A partly filled row is closed first. With two group columns and one box already in
            // row 0, a full-width section goes to row 1 across both columns, and the next one
            // starts row 2.
            if (colunaSecao > 0) {
                ++linhaSecao;
                colunaSecao = 0;
            }
            secoes->addWidget(caixa, linhaSecao++, 0, 1, colunasGrupos);
        } else {
            secoes->addWidget(caixa, linhaSecao, colunaSecao, Qt::AlignTop);
            if (++colunaSecao >= colunasGrupos) {
                colunaSecao = 0;
                ++linhaSecao;
            }
        }
        // Pair i uses grid column 2i for the caption and 2i+1 for the control. Stretching just the
        // odd columns gives the spare width to the controls.
        for (int i = 0; i < colunas; ++i)
            grade->setColumnStretch(2 * i + 1, 1);
        linha = coluna = 0;
    };
    // A field that takes `largura` pairs (the whole line when it is more than what is left).
    const auto posicionar = [&](int largura) -> std::pair<int, int> {
        // With 3 pairs per line and the position at 2, a field of width 2 does not fit (2 + 2 >
        // 3), so it moves to the start of the next line and leaves the position at 2 there.
        if (largura >= colunas || coluna + largura > colunas) {
            if (coluna > 0) {
                ++linha;
                coluna = 0;
            }
        }
        // The cell is remembered before the position advances, because advancing may already wrap
        // to the next line.
        const int l = linha, c = coluna;
        coluna += qMin(largura, colunas);
        if (coluna >= colunas) {
            ++linha;
            coluna = 0;
        }
        return {l, c};
    };

    for (const Campo& c : campos) {
        if (c.oculto)
            continue;
        // A change between no group and a group counts as a new section too. Names are compared by
        // content, so equal names held at different addresses stay in one box.
        const bool mudou = primeiro || (grupoAtual == nullptr) != (c.grupo == nullptr)
            || (grupoAtual && c.grupo && qstrcmp(grupoAtual, c.grupo) != 0);
        if (mudou)
            novaSecao(c.grupo);
        primeiro = false;
        grupoAtual = c.grupo;
        QWidget* secao = grade->parentWidget();
        const QString col = c.nome();
        const int largura = qMax(1, c.largura);
        // A width of 2 gives 2 * 2 - 1 = 3 cells: its own control cell plus the caption and
        // control cells of the pair it covers. The caption's cell is not included, which is why a
        // mark, having no caption, spans vao + 1.
        const int vao = qMin(largura, colunas) * 2 - 1; // grid cells of the control

        // Fields without a caption of their own.
        if (c.tipo == TipoCampo::Marca) {
            auto* m = new QCheckBox(c.legenda(), secao);
            m->setObjectName(col);
            const auto [l, k] = posicionar(largura);
            grade->addWidget(m, l, 2 * k, 1, vao + 1);
            vincular(
                c, m, [this, &c, m] { m->setChecked(m_fonte.valorCampo(c).toString().trimmed() == QLatin1String("S")); },
                [this, &c, m] {
                const QString v = m->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
                const QString atual = m_fonte.valorCampo(c).toString().trimmed();
                // An empty stored value counts as "N": saving pending edits does not write to a
                // mark that was never chosen and is still unchecked.
                return (atual == v || (atual.isEmpty() && v == QLatin1String("N"))) ? true : escrever(c, v);
                });
            // clicked is emitted for the user's action and not by setChecked, so a reload does not
            // write the value back.
            connect(m, &QCheckBox::clicked, this, [this, &c, m] { escrever(c, m->isChecked() ? QStringLiteral("S") : QStringLiteral("N")); });
            m->installEventFilter(this);
            continue;
        }
        if (c.tipo == TipoCampo::Botao) {
            auto* b = new QPushButton(c.legenda(), secao);
            b->setObjectName(col);
            // Inside a dialog an auto-default button could be pressed by Enter, which here is
            // meant to move between fields.
            b->setAutoDefault(false);
            m_botoes.insert(col, b);
            // A button takes one pair, caption cell included, whatever width its field declares.
            const auto [l, k] = posicionar(1);
            grade->addWidget(b, l, 2 * k, 1, 2);
            connect(b, &QPushButton::clicked, this, [this, &c] { executarAcao(c); });
            continue;
        }
        if (c.tipo == TipoCampo::Nota) {
            auto* n = new QLabel(c.legenda(), secao);
            n->setWordWrap(true);
            const auto [l, k] = posicionar(colunas);
            grade->addWidget(n, l, 2 * k, 1, 2 * colunas);
            continue;
        }
        if (c.tipo == TipoCampo::Quadro) {
            auto* q = new QPlainTextEdit(secao);
            q->setObjectName(col);
            q->setReadOnly(true);
            q->setMaximumHeight(110);
            q->setFocusPolicy(Qt::NoFocus);
            const auto [l, k] = posicionar(colunas);
            grade->addWidget(q, l, 2 * k, 1, 2 * colunas);
            // The panel is display only: its writer has nothing to store and reports success, so
            // it does not stop gravarPendentes.
            vincular(
                c, q, [this, &c, q] { q->setPlainText(m_fonte.valorCampo(c).toStringList().join(u'\n')); },
                [] { return true; });
            continue;
        }

        auto* rotulo = new QLabel(c.legenda(), secao);
        // From here on l is the grid row and k the index of the pair, not of the grid column.
        const auto [l, k] = posicionar(largura);
        grade->addWidget(rotulo, l, 2 * k, Qt::AlignRight | Qt::AlignVCenter);
        QWidget* controle = nullptr;
        switch (c.tipo) {
        case TipoCampo::Texto:
        case TipoCampo::Senha:
        case TipoCampo::Inteiro:
        case TipoCampo::Decimal:
        case TipoCampo::Pasta:
        case TipoCampo::Arquivo: {
            auto* e = new QLineEdit(secao);
            e->setObjectName(col);
            if (c.tipo == TipoCampo::Senha)
                e->setEchoMode(QLineEdit::Password);
            if (const int max = m_fonte.tamanhoMaximo(c); max > 0)
                e->setMaxLength(max);
            if (c.tipo == TipoCampo::Inteiro)
                e->setValidator(new QIntValidator(e));
            // Numbers and codes of a few characters need no wide box.
            if (c.tipo == TipoCampo::Inteiro || c.tipo == TipoCampo::Decimal
                || (c.tipo == TipoCampo::Texto && m_fonte.tamanhoMaximo(c) > 0 && m_fonte.tamanhoMaximo(c) <= 3))
                e->setMaximumWidth(110);
            // Turns the typed text into the value to store. A blank number becomes null, and a
            // decimal is normalised to Currency's text with an argument of 4. A decimal that does
            // not parse is passed on as typed, leaving the decision to the source.
            const auto valorDoControle = [t = c.tipo, e]() -> QVariant {
                const QString txt = e->text();
                if (t == TipoCampo::Inteiro)
                    return txt.trimmed().isEmpty() ? QVariant() : QVariant(txt.trimmed().toInt());
                if (t == TipoCampo::Decimal) {
                    if (txt.trimmed().isEmpty())
                        return {};
                    const auto v = Currency::parse(txt);
                    return v ? QVariant(v->toString(4)) : QVariant(txt);
                }
                return txt;
            };
            const auto mostrado = [this, &c]() -> QString {
                const QVariant v = m_fonte.valorCampo(c);
                return c.tipo == TipoCampo::Decimal ? textoDecimal(v) : v.toString();
            };
            // The edit is detected by comparing displayed texts, not values, so a difference that
            // comes from formatting a decimal for display does not count as a change. The helper
            // lambdas are copied into the closures because they outlive this loop pass.
            vincular(
                c, e, [e, mostrado] { e->setText(mostrado()); },
                [this, &c, e, valorDoControle, mostrado] {
                return e->text() == mostrado() ? true : escrever(c, valorDoControle());
                });
            // The signal comes on losing focus even if nothing was typed, so unchanged text is
            // filtered out here as well.
            connect(e, &QLineEdit::editingFinished, this, [this, &c, e, valorDoControle, mostrado] {
                if (!m_carregando && e->text() != mostrado())
                    escrever(c, valorDoControle());
            });
            controle = e;
            // The line edit shares a container with its button, so the container goes into the
            // grid while the line edit itself is registered for lookup, focus and events. The
            // continue skips the common ending, which would place the line edit in the grid in
            // place of the container.
            if (c.tipo == TipoCampo::Pasta || c.tipo == TipoCampo::Arquivo) {
                auto* caixa = new QWidget(secao);
                auto* h = new QHBoxLayout(caixa);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(e, 1);
                auto* b = new QToolButton(caixa);
                b->setText(QStringLiteral("..."));
                b->setObjectName(QStringLiteral("btn") + col);
                // Clicking the button leaves the focus in the line edit. Text still being typed is
                // then written by gravarPendentes, which executarAcao calls first.
                b->setFocusPolicy(Qt::NoFocus);
                b->setToolTip(c.tipo == TipoCampo::Pasta ? QStringLiteral("Escolher pasta") : QStringLiteral("Escolher arquivo"));
                h->addWidget(b);
                connect(b, &QToolButton::clicked, this, [this, &c] { executarAcao(c); });
                grade->addWidget(caixa, l, 2 * k + 1, 1, vao);
                rotulo->setBuddy(e);
                m_controles.insert(col, e);
                m_saidas.insert(e, &c);
                e->installEventFilter(this);
                continue;
            }
            break;
        }
        case TipoCampo::Lista:
        case TipoCampo::ListaEditavel: {
            auto* cb = new QComboBox(secao);
            cb->setObjectName(col);
            const bool editavel = c.tipo == TipoCampo::ListaEditavel;
            cb->setEditable(editavel);
            // Typed text must not become a new item, since the items mirror the valores and textos
            // lists.
            if (editavel)
                cb->setInsertPolicy(QComboBox::NoInsert);
            QStringList valores, textos;
            for (const Opcao& o : c.opcoes) {
                valores << QString::fromUtf8(o.valor);
                textos << QString::fromUtf8(o.texto);
            }
            // Without fixed options the source supplies the list, and each entry is both the
            // stored value and the displayed text.
            if (c.opcoes.empty())
                valores = textos = m_fonte.opcoesDinamicas(c);
            cb->addItems(textos);
            if (editavel) {
                if (const int max = m_fonte.tamanhoMaximo(c); max > 0)
                    cb->lineEdit()->setMaxLength(max);
                // Text equal to an option's caption is stored as that option's value; anything
                // else is stored as typed. mostrado does the reverse, showing a value that matches
                // no option as it is.
                const auto valorDoControle = [cb, valores, textos]() -> QVariant {
                    const int i = textos.indexOf(cb->currentText());
                    return i >= 0 ? valores[i] : cb->currentText();
                };
                const auto mostrado = [this, &c, valores, textos]() -> QString {
                    const QString v = m_fonte.valorCampo(c).toString();
                    const int i = valores.indexOf(v.trimmed());
                    return i >= 0 ? textos[i] : v;
                };
                vincular(
                    c, cb, [cb, mostrado] { cb->setEditText(mostrado()); },
                    [this, &c, cb, valorDoControle, mostrado] {
                    return cb->currentText() == mostrado() ? true : escrever(c, valorDoControle());
                    });
                connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [this, &c, cb, valorDoControle, mostrado] {
                    if (!m_carregando && cb->currentText() != mostrado())
                        escrever(c, valorDoControle());
                });
                // activated reports a choice by the user and not a change made by code, so setting
                // the text or index during a reload does not trigger a write.
                connect(cb, &QComboBox::activated, this, [this, &c, valorDoControle] {
                    if (!m_carregando)
                        escrever(c, valorDoControle());
                });
            } else {
                // A stored value that is not in the list gives index -1, which shows no selection.
                // Choices are written as soon as they are made, so there is never a pending edit
                // to report.
                vincular(
                    c, cb, [this, &c, cb, valores] { cb->setCurrentIndex(valores.indexOf(m_fonte.valorCampo(c).toString().trimmed())); },
                    [] { return true; });
                connect(cb, &QComboBox::activated, this, [this, &c, valores](int i) {
                    if (!m_carregando && i >= 0 && i < valores.size())
                        escrever(c, valores[i]);
                });
            }
            controle = cb;
            break;
        }
        case TipoCampo::Radio: {
            auto* caixa = new QWidget(secao);
            caixa->setObjectName(col);
            auto* h = new QHBoxLayout(caixa);
            h->setContentsMargins(0, 0, 0, 0);
            auto* grupo = new QButtonGroup(caixa);
            int i = 0;
            for (const Opcao& o : c.opcoes) {
                auto* r = new QRadioButton(QString::fromUtf8(o.texto), caixa);
                r->setObjectName(col + u'_' + QString::fromUtf8(o.valor));
                // The button's id is the option's index in c.opcoes; the click handler below
                // relies on this to find the value.
                grupo->addButton(r, i++);
                h->addWidget(r);
            }
            h->addStretch(1);
            vincular(
                c, caixa,
                [this, &c, grupo] {
                const int marcado = indiceDaOpcao(c.opcoes, m_fonte.valorCampo(c));
                // An exclusive group does not let its checked button be unchecked directly.
                // Lifting the rule for a moment allows the reload to leave all buttons off when
                // marcado matches none of them.
                grupo->setExclusive(false);
                for (QAbstractButton* b : grupo->buttons())
                    b->setChecked(grupo->id(b) == marcado);
                grupo->setExclusive(true);
                },
                [] { return true; });
            connect(grupo, &QButtonGroup::idClicked, this, [this, &c](int id) {
                if (!m_carregando && id >= 0 && std::size_t(id) < c.opcoes.size())
                    escrever(c, QString::fromUtf8(c.opcoes[std::size_t(id)].valor));
            });
            controle = caixa;
            break;
        }
        default:
            break;
        }
        // A type without a case above keeps its caption but gets no control.
        if (!controle)
            continue;
        grade->addWidget(controle, l, 2 * k + 1, 1, vao);
        rotulo->setBuddy(controle);
        m_controles.insert(col, controle);
        m_saidas.insert(controle, &c);
        controle->installEventFilter(this);
    }
    vbox->addStretch(1);
    return pagina;
}

// Registers the two directions of one field. The order of registration is the order in which
// gravarPendentes writes, so fields earlier in the tables reach the source first.
void PaginasCampos::vincular(const Campo& c, QWidget* w, std::function<void()> ler, std::function<bool()> escrever)
{
    // The first control of a given name is kept here, but criarCampos later overwrites the entry
    // for captioned controls.
    if (!m_controles.contains(c.nome()))
        m_controles.insert(c.nome(), w);
    // Entries are not removed, and their closures use the widget directly, so the pages built must
    // still exist whenever a reload or a save of pending edits runs.
    m_vinculos.append({&c, w, std::move(ler), std::move(escrever)});
}

// Single route by which control values reach definirCampo. It returns false after a refusal, once
// the message has been shown and the controls have gone back to the source's values.
bool PaginasCampos::escrever(const Campo& c, const QVariant& valor)
{
    try {
        m_fonte.definirCampo(c, valor);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemDe(e), Dialogos::Tipo::Aviso);
        recarregar();
        return false;
    }
    // One field may change others (the library choice, the tax regime): all are shown again,
    // unless several pending fields are being written one after the other.
    if (!m_gravandoPendentes)
        recarregar();
    return true;
}

void PaginasCampos::recarregar()
{
    // Filling controls or disabling the focused one can raise editing and focus signals; with the
    // flag up, the handlers that test it ignore them.
    m_carregando = true;
    const bool editavel = m_fonte.editavel();
    for (const Vinculo& v : std::as_const(m_vinculos)) {
        v.ler();
        // A text panel stays enabled when the source is not editable, so its content can still be
        // read and scrolled. Action buttons have no binding and are not touched here.
        if (v.campo->tipo != TipoCampo::Quadro)
            v.widget->setEnabled(editavel);
    }
    m_carregando = false;
}

bool PaginasCampos::gravarPendentes()
{
    // Holds back the reload after each write. With fields A and B both pending, reloading after A
    // would put B's old value back in its control, and B's writer would then find nothing to
    // store.
    m_gravandoPendentes = true;
    bool ok = true;
    for (const Vinculo& v : std::as_const(m_vinculos)) {
        if (!v.escrever()) {
            // Stops at the first refusal; values written before it stay in the source.
            ok = false;
            break;
        }
    }
    m_gravandoPendentes = false;
    recarregar();
    return ok;
}

void PaginasCampos::focar(const QString& coluna)
{
    QWidget* w = m_controles.value(coluna);
    if (!w)
        return;
    // The pages that hold it come forward first (tabs, and the screen's own page list).
    for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget()) {
        // Climbs from the control to the window. When a parent is a stack, p is the page in it
        // that holds the control, so nested tabs are handled level by level.
        auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (!pilha)
            continue;
        // A tab widget keeps its pages in an inner stack. The change is made through the tab
        // widget so that its tab bar follows.
        if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()))
            abas->setCurrentWidget(p);
        else
            pilha->setCurrentWidget(p);
    }
    w->setFocus(Qt::OtherFocusReason);
}

void PaginasCampos::executarAcao(const Campo& c)
{
    // What is being typed counts before the action reads the row.
    if (!gravarPendentes())
        return;
    try {
        // A handler set by the screen replaces the source's action altogether. Its return value is
        // not used: the controls are reloaded in either case, and after an exception too.
        if (acionar)
            acionar(c);
        else
            m_fonte.acaoCampo(c);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemDe(e), Dialogos::Tipo::Erro);
    }
    recarregar();
}

bool PaginasCampos::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next field (an open list takes it for itself).
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            auto* cb = qobject_cast<QComboBox*>(o);
            if (!cb || !cb->view()->isVisible()) {
                // The Tab is delivered at once to the same object and passes through this filter
                // again, where it matches no test and goes on to move the focus. Returning true
                // keeps the Enter from the control and from a dialog's default button.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(o, &tab);
                return true;
            }
        }
    }
    if (e->type() == QEvent::FocusOut && !m_carregando) {
        // Marks have this filter installed for Enter but are not in m_saidas, so leaving one does
        // not reach saiuCampo.
        if (const Campo* c = m_saidas.value(o)) {
            bool mudou = false;
            try {
                // A filter sees the event before its target does, so a line edit has not yet
                // emitted editingFinished and the source may still hold the previous value.
                mudou = m_fonte.saiuCampo(*c);
            } catch (const std::exception& erro) {
                m_dialogos.mensagem(mensagemDe(erro), Dialogos::Tipo::Aviso);
            }
            // Shown after the control being left has written its own value.
            if (mudou)
                QMetaObject::invokeMethod(
                    this, [this] { recarregar(); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(o, e);
}

} // namespace quorel::admin
