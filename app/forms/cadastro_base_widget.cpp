/*
 * Runs the modal dialog in which one record is added, changed, deleted or viewed. executar gets
 * the form from a factory, has its CadastroLogica begin the operation and only then shows it;
 * showing it fills the bound line edits from the Dataset. After that each edit goes straight to
 * the logic as it is typed, so saving only has to ask the logic to confirm. The form owns the
 * logic object, and the caller's result is read from it too. m_encerrando marks a close already
 * decided, so that reject does not ask about it again.
 */
#include "app/forms/cadastro_base.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorel {

namespace {

// Enter (without Ctrl) in a field moves to the next field in every form of the family.
bool ehEnterDeCampo(QWidget* janela, QKeyEvent* k)
{
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & Qt::ControlModifier))
        return false;
    // A focused push button does not count as a field, so its Enter goes on to the dialog's usual
    // handling.
    QWidget* foco = janela->focusWidget();
    return foco && janela->isAncestorOf(foco) && !qobject_cast<QPushButton*>(foco);
}

} // namespace

TfrmDefaultCadastro::TfrmDefaultCadastro(std::unique_ptr<CadastroLogica> logica, const QString& legenda, QWidget* pai)
    : QDialog(pai)
    , m_logica(std::move(logica))
    , m_legendaBase(legenda)
{
    // A register form without its record has nothing to show.
    if (!m_logica)
        throw Erro(QStringLiteral("DataSet não foi setado na tela de cadastro, favor corrigir."));
    m_logica->dtsDefault();
    setObjectName(QStringLiteral("frmDefaultCadastro"));
    setWindowTitle(legenda);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    setFont(f);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("pageDefault"));
    // Keeps the tab strip out of the focus chain, which Enter walks from field to field.
    m_paginas->setFocusPolicy(Qt::NoFocus);
    m_principal = new QWidget(m_paginas);
    m_principal->setObjectName(QStringLiteral("tabDefault"));
    m_campos = new QFormLayout(m_principal);
    m_campos->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_paginas->addTab(m_principal, QStringLiteral("Principal"));
    l->addWidget(m_paginas, 1);

    auto* comandos = new QWidget(this);
    comandos->setObjectName(QStringLiteral("pnlComandos"));
    auto* lc = new QHBoxLayout(comandos);
    lc->setContentsMargins(0, 4, 0, 0);
    m_confirmar = new QPushButton(QStringLiteral("F5 | Gravar"), comandos);
    m_confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    m_cancelar = new QPushButton(QStringLiteral("F11 | Cancelar"), comandos);
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {m_confirmar, m_cancelar}) {
        b->setMinimumSize(100, 32);
        // QDialog makes its push buttons auto-default, and Enter could then press one of them.
        b->setAutoDefault(false);
        lc->addWidget(b);
    }
    lc->addStretch(1);
    l->addWidget(comandos);
    connect(m_confirmar, &QPushButton::clicked, this, &TfrmDefaultCadastro::btnConfirmarClick);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmDefaultCadastro::btnCancelarClick);
}

TfrmDefaultCadastro::~TfrmDefaultCadastro() = default;

// Adds a labelled line edit to the main page and binds it to the dataset field `campo`. The page
// owns the edit, and the pair kept in m_vinculos is what preencherCampos later fills.
QLineEdit* TfrmDefaultCadastro::adicionarCampo(const QString& rotulo, const QString& campo, OpcoesCampo opcoes)
{
    auto* e = new QLineEdit(m_principal);
    e->setObjectName(QStringLiteral("edt") + campo);
    // Zero means no limit was given; passing it to setMaxLength would leave a field that accepts
    // no text.
    if (opcoes.maximo > 0)
        e->setMaxLength(opcoes.maximo);
    // The width is given in characters, measured by the wide W: with a W of 11 pixels, largura 10
    // gives 10 * 11 + 12 = 122 pixels.
    if (opcoes.largura > 0)
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * opcoes.largura + 12);
    e->setReadOnly(opcoes.somenteLeitura);
    m_campos->addRow(rotulo, e);
    m_vinculos.append({e, campo});
    const bool maiusculas = opcoes.maiusculas;
    const std::optional<MascaraEdicao> mascara = opcoes.mascara;
    // textEdited comes from the user's typing and not from setText, so the corrections below do
    // not call this slot again. The options are captured by value because `opcoes` is gone when
    // the slot runs.
    connect(e, &QLineEdit::textEdited, this, [this, e, campo, maiusculas, mascara](const QString& texto) {
        if (m_preenchendo)
            return;
        // A mask takes precedence over upper case. Either way the caret is set again, since
        // setText moves it to the end.
        if (mascara) {
            const TextoMascarado m = mascarar(*mascara, texto);
            e->setText(m.texto);
            e->setCursorPosition(m.cursor);
        } else if (maiusculas && texto != texto.toUpper()) {
            const int cursor = e->cursorPosition();
            e->setText(texto.toUpper());
            e->setCursorPosition(cursor);
        }
        // The corrected text is read back from the edit, and an empty field goes in as a null
        // QVariant, not as an empty string. An exception is turned into a warning here because it
        // must not escape into Qt's event loop.
        try {
            m_logica->definir(campo, e->text().isEmpty() ? QVariant() : QVariant(e->text()));
        } catch (const std::exception& ex) {
            m_logica->dialogos().mensagem(mensagemErroBanco(ex), Dialogos::Tipo::Aviso);
        }
    });
    return e;
}

// Masks an edit without binding it to the record. Slots run in the order they were connected, so
// on a field from adicionarCampo this would run after the record was written; such fields take
// their mask through OpcoesCampo.
void TfrmDefaultCadastro::aplicarMascara(QLineEdit* edit, MascaraEdicao mascara)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, mascara](const QString& texto) {
        const TextoMascarado m = mascarar(mascara, texto);
        if (m.texto != texto)
            edit->setText(m.texto);
        edit->setCursorPosition(m.cursor);
    });
}

// Copies the current record into the bound edits. A field is left blank when the dataset is
// closed, has no rows or lacks that column, so a form may bind a field its query does not bring.
void TfrmDefaultCadastro::preencherCampos()
{
    m_preenchendo = true;
    Dataset& ds = m_logica->dtsDefault();
    for (const auto& [edit, campo] : std::as_const(m_vinculos))
        edit->setText(ds.ativo() && !ds.vazio() && ds.temCampo(campo) ? ds.texto(campo) : QString());
    m_preenchendo = false;
}

void TfrmDefaultCadastro::PosOnShow()
{
    setWindowTitle(m_logica->legenda(m_legendaBase));
    // Delete and view: nothing can be edited.
    m_principal->setEnabled(!m_logica->somenteLeitura());
    // Page 0 is the main page handled above; the loop covers pages added after it.
    for (int i = 1; i < m_paginas->count(); ++i)
        m_paginas->widget(i)->setEnabled(!m_logica->somenteLeitura());
    preencherCampos();
    const QScreen* tela = screen();
    if (tela && abreNoCanto(tela->size(), height()))
        move(0, 0);
    else if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr)
        move(w->geometry().center() - rect().center());
    // Focus goes to the first editable field of the main page, or to the confirm button when the
    // operation is read-only or no such field exists.
    QWidget* primeiro = m_confirmar;
    if (!m_logica->somenteLeitura())
        for (QLineEdit* e : m_principal->findChildren<QLineEdit*>())
            if (!e->isReadOnly()) {
                primeiro = e;
                break;
            }
    primeiro->setFocus();
}

void TfrmDefaultCadastro::showEvent(QShowEvent* e)
{
    // The base class may place the dialog itself, so it runs first and PosOnShow has the last word
    // on the position.
    QDialog::showEvent(e);
    PosOnShow();
}

void TfrmDefaultCadastro::btnConfirmarClick()
{
    try {
        m_logica->confirmar();
    } catch (const std::exception& ex) {
        // The form stays open with the record as it was.
        m_logica->dialogos().mensagem(mensagemErroBanco(ex), Dialogos::Tipo::Erro);
        return;
    }
    m_encerrando = true;
    accept();
}

void TfrmDefaultCadastro::btnCancelarClick()
{
    m_logica->cancelar();
    m_encerrando = true;
    // The base version is called directly, since the override would ask whether to leave.
    QDialog::reject();
}

void TfrmDefaultCadastro::reject()
{
    // Esc and the window's close button: leave only when the user confirms.
    if (m_encerrando || m_logica->sair()) {
        m_encerrando = true;
        QDialog::reject();
    }
}

void TfrmDefaultCadastro::keyPressEvent(QKeyEvent* e)
{
    // A field passes Enter on; it moves to the next field instead of pressing a button.
    if (ehEnterDeCampo(this, e)) {
        focusNextChild();
        return;
    }
    switch (e->key()) {
    case Qt::Key_F5:
    case Qt::Key_F10:
        btnConfirmarClick();
        return;
    case Qt::Key_F11:
        btnCancelarClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

RetornoCadastro TfrmDefaultCadastro::executar(const Fabrica& fabrica, OperacaoCadastro op, const QVariant& chave,
                                              QWidget* pai)
{
    // The unique_ptr destroys the form on return even though it may also have a parent widget.
    std::unique_ptr<TfrmDefaultCadastro> f(fabrica(pai));
    if (!f)
        throw Erro(QStringLiteral("DataSet não foi assinalado no formulário de cadastro, favor corrigir."));
    CadastroLogica& l = f->logica();
    l.dtsDefault();
    // The operation starts before exec() because PosOnShow reads the title, the read-only state
    // and the record from the logic. If it throws, the form is not shown and the caller gets the
    // exception.
    switch (op) {
    case OperacaoCadastro::Inclusao:
        l.incluir();
        break;
    case OperacaoCadastro::Alteracao:
        l.alterar(chave);
        break;
    case OperacaoCadastro::Exclusao:
        l.excluir(chave);
        break;
    case OperacaoCadastro::Consulta:
        l.consultar(chave);
        break;
    case OperacaoCadastro::RegistroDefault:
        l.registroDefault(chave);
        break;
    }
    f->exec();
    // The dialog code from exec() is not used; the outcome is taken from the logic while the form
    // that owns it still exists.
    return l.retorno();
}

RetornoCadastro TfrmDefaultCadastro::incluir(const Fabrica& fabrica, QWidget* pai)
{
    // A new record has no key yet, and the Inclusao branch does not read it.
    return executar(fabrica, OperacaoCadastro::Inclusao, {}, pai);
}

RetornoCadastro TfrmDefaultCadastro::alterar(const Fabrica& fabrica, const QVariant& chave, QWidget* pai)
{
    return executar(fabrica, OperacaoCadastro::Alteracao, chave, pai);
}

RetornoCadastro TfrmDefaultCadastro::excluir(const Fabrica& fabrica, const QVariant& chave, QWidget* pai)
{
    return executar(fabrica, OperacaoCadastro::Exclusao, chave, pai);
}

} // namespace quorel
