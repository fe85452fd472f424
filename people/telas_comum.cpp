/*
 * Gives record screens their shared parts: a striped grid model, widgets bound to dataset columns,
 * lookups run on a worker thread, and a base dialog that saves or leaves one record. Each binding
 * in VinculoCampos stores a reader and connects a writer. carregar() runs the readers from row to
 * widgets, and the writers go through escrever(), which ignores them while m_carregando is set or
 * the dataset is not being edited. A field must therefore be bound before the carregar() that is
 * to fill it. The lookups wait in a nested event loop and receive their result through a shared
 * pointer.
 */
#include "people/telas_comum.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/valor_digitado.h"
#include "db/dataset.h"
#include "people/comum.h"
#include "people/servicos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QThread>
#include <algorithm>

namespace quorel::pessoas {

// --- grid ----------------------------------------------------------------------------------------

ModeloDataset::ModeloDataset(std::function<Dataset&()> dataset, const QList<ColunaGrade>& colunas, QObject* pai)
    : ModeloGradeDataset(std::move(dataset), membros(colunas, &ColunaGrade::campo), membros(colunas, &ColunaGrade::titulo), true, pai)
{
}

QVariant ModeloDataset::data(const QModelIndex& i, int papel) const
{
    if (!i.isValid() || !temLinha(i.row()))
        return {};
    // Row 0 and the other even rows get the darker shade. Roles other than background and display
    // fall through to an empty variant, which leaves the view's defaults in place.
    if (papel == Qt::BackgroundRole)
        return i.row() % 2 == 0 ? QColor(231, 236, 241) : QColor(245, 248, 250);
    if (papel != Qt::DisplayRole)
        return {};
    const QVariant v = valorDaLinha(i.row(), i.column());
    // The type is tested on the variant itself, so a typed but null date still comes here and
    // formats as empty text.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return v.toString();
}

// --- bound fields --------------------------------------------------------------------------------

VinculoCampos::VinculoCampos(std::function<Dataset&()> dataset, QObject* pai)
    : QObject(pai)
    , m_dataset(std::move(dataset))
{
}

// The one way from a widget to the row. The dataset is fetched anew on each call, so the bindings
// follow whatever m_dataset returns at that moment.
void VinculoCampos::escrever(const QString& campo, const QVariant& valor)
{
    // Filling a memo, combo or check box from code fires the same signal as a user's change;
    // without this test, loading would write back into the row.
    if (m_carregando)
        return;
    Dataset& ds = m_dataset();
    if (!ds.editando())
        return;
    ds.definir(campo, valor);
    // Called after definir(), so a handler that reads the row already finds the new value.
    if (aoAlterar)
        aoAlterar(campo);
}

void VinculoCampos::texto(QLineEdit* e, const QString& campo, bool maiusculas)
{
    // Binding a second widget to the same column replaces what widget() returns, but the reader
    // and writer of the first stay connected.
    m_widgets.insert(campo, e);
    // textEdited fires only for the user's edits, so the setText() below does not call this
    // handler again.
    connect(e, &QLineEdit::textEdited, this, [this, e, campo, maiusculas](const QString& t) {
        if (maiusculas && t != t.toUpper()) {
            // setText() sends the cursor to the end; restoring it lets the user go on typing in
            // the middle of a word.
            const int cursor = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(cursor);
        }
        escrever(campo, e->text());
    });
    // With the dataset closed or the column absent, the reader blanks the field instead of asking
    // for a value that does not exist.
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        e->setText(ds.ativo() && ds.temCampo(campo) ? ds.texto(campo) : QString());
    };
}

void VinculoCampos::decimal(QLineEdit* e, const QString& campo)
{
    m_widgets.insert(campo, e);
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo] {
        // Money goes through Currency, never a double: a value it cannot hold (twenty digits,
        // "1e300") is refused with a message and the field shows the row's value again.
        const std::optional<Currency> v = valorDigitado(e->text());
        if (!v) {
            if (aoRecusar)
                aoRecusar(campo, mensagemValorForaDoIntervalo(campo));
            // The former state is restored rather than forced to false, so a refusal that happens
            // during carregar() does not lift its guard early.
            const bool antes = m_carregando;
            m_carregando = true;
            Dataset& ds = m_dataset();
            e->setText((ds.ativo() && ds.temCampo(campo) ? ds.dinheiro(campo) : Currency()).toStringBR(2));
            m_carregando = antes;
            return;
        }
        escrever(campo, QVariant(v->toString(2)));
    });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        e->setText((ds.ativo() && ds.temCampo(campo) ? ds.dinheiro(campo) : Currency()).toStringBR(2));
    };
}

void VinculoCampos::data(QLineEdit* e, const QString& campo)
{
    m_widgets.insert(campo, e);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo] {
        const QDate d = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
        // A complete but impossible date, such as 31/02/2024, does not parse and is written as a
        // null that still carries the QDate type.
        escrever(campo, d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
    });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        const QDate d = ds.ativo() && ds.temCampo(campo) ? ds.valor(campo).toDate() : QDate();
        e->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    };
}

void VinculoCampos::memo(QPlainTextEdit* e, const QString& campo)
{
    m_widgets.insert(campo, e);
    connect(e, &QPlainTextEdit::textChanged, this, [this, e, campo] { escrever(campo, e->toPlainText()); });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        e->setPlainText(ds.ativo() && ds.temCampo(campo) ? ds.texto(campo) : QString());
    };
}

void VinculoCampos::combo(QComboBox* c, const QString& campo, const QStringList& valores)
{
    m_widgets.insert(campo, c);
    // Item i stands for valores[i], so the list must match the combo's items in order and number.
    // Index -1, no selection, writes an empty string.
    connect(c, &QComboBox::currentIndexChanged, this, [this, campo, valores](int i) {
        escrever(campo, i >= 0 && i < valores.size() ? valores[i] : QString());
    });
    m_leitores << [this, c, campo, valores] {
        Dataset& ds = m_dataset();
        // With valores "A", "B" a row holding "B" selects item 1. A value not in the list gives -1
        // and shows no selection, and the loading guard keeps the stored value from being
        // overwritten with an empty string.
        c->setCurrentIndex(ds.ativo() && ds.temCampo(campo) ? int(valores.indexOf(ds.texto(campo))) : -1);
    };
}

void VinculoCampos::marca(QCheckBox* c, const QString& campo)
{
    m_widgets.insert(campo, c);
    connect(c, &QCheckBox::toggled, this, [this, campo](bool v) { escrever(campo, v ? QStringLiteral("S") : QStringLiteral("N")); });
    m_leitores << [this, c, campo] {
        Dataset& ds = m_dataset();
        // Anything but exactly "S", an empty column included, shows as unchecked.
        c->setChecked(ds.ativo() && ds.temCampo(campo) && ds.texto(campo) == QLatin1String("S"));
    };
}

void VinculoCampos::carregar()
{
    m_carregando = true;
    for (const auto& ler : std::as_const(m_leitores))
        ler();
    m_carregando = false;
}

// --- keys ----------------------------------------------------------------------------------------

EnterComoTab::EnterComoTab(QWidget* janela)
    : QObject(janela)
    , m_janela(janela)
{
}

bool EnterComoTab::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    // Enter combined with Ctrl, Shift or Alt is passed on untouched.
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->modifiers() != Qt::NoModifier)
        return false;
    if (!qobject_cast<QLineEdit*>(o) && !qobject_cast<QComboBox*>(o) && !qobject_cast<QCheckBox*>(o))
        return false;
    // While the list is dropped down, Enter has to choose the highlighted item.
    if (auto* combo = qobject_cast<QComboBox*>(o); combo && combo->view() && combo->view()->isVisible())
        return false;
    // A Tab sent to the field moves along the window's own focus chain.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event can live on the stack. Returning true
    // then consumes the Enter, which would otherwise go on to the field and could press the
    // dialog's default button.
    QCoreApplication::sendEvent(o, &tab);
    return true;
}

bool esperarEmSegundoPlano(QWidget* pai, const QString& texto, std::function<void()> trabalho)
{
    // Shared with the worker, because after a cancel this function returns while the work is still
    // running and may yet store an exception.
    auto erro = std::make_shared<std::exception_ptr>();
    QThread* linha = QThread::create([erro, trabalho = std::move(trabalho)] {
        try {
            trabalho();
        } catch (...) {
            *erro = std::current_exception();
        }
    });
    QEventLoop laco;
    bool abandonado = false;
    // Minimum and maximum both 0 give a busy indicator with no percentage. It appears only after
    // the 400 ms set below, so quick work shows no dialog.
    QProgressDialog espera(texto, QStringLiteral("Cancelar"), 0, 0, pai);
    espera.setWindowTitle(QStringLiteral("Aguarde"));
    espera.setWindowModality(Qt::WindowModal);
    espera.setMinimumDuration(400);
    // The finished signal comes from the worker and is queued: it quits the loop even when the
    // work ends before the loop starts.
    QObject::connect(linha, &QThread::finished, &laco, &QEventLoop::quit);
    // The thread object frees itself when the work ends, also after a cancel, when nobody waits
    // for it any more.
    QObject::connect(linha, &QThread::finished, linha, &QObject::deleteLater);
    QObject::connect(&espera, &QProgressDialog::canceled, &laco, [&] {
        abandonado = true;
        laco.quit();
    });
    linha->start();
    laco.exec();
    // Tested before the exception: after a cancel the worker may still be writing *erro, so it
    // must not be read here.
    if (abandonado)
        return false;
    if (*erro)
        std::rethrow_exception(*erro);
    return true;
}

// Only exceptions derived from std::exception become a message and false; others pass through to
// the caller.
bool executar(Dialogos& dialogos, const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const std::exception& e) {
        dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    return false;
}

bool consultarCEP(QWidget* pai, Dialogos& dialogos, const ServicosPessoa& servicos, const QString& cep,
                  QList<TEnderecoCEP>& enderecos)
{
    // The worker fills this list and not `enderecos`, which may be gone by the time an abandoned
    // search ends. The search function and the CEP are copied into the lambda for the same reason.
    auto achados = std::make_shared<QList<TEnderecoCEP>>();
    bool respondeu = false;
    try {
        respondeu = esperarEmSegundoPlano(pai, QStringLiteral("Consultando o CEP..."),
                                          [achados, busca = servicos.buscaCEP, cep] { *achados = busca(cep); });
    } catch (const std::exception& e) {
        dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
    }
    // The caller's list changes only on an answer; after a cancel or a failure it keeps what it
    // had.
    if (respondeu)
        enderecos = *achados;
    return respondeu;
}

bool consultarCNPJ(QWidget* pai, Dialogos& dialogos, const ServicosPessoa& servicos, const QString& digitos,
                   TPessoaCNPJ& resposta)
{
    auto achado = std::make_shared<TPessoaCNPJ>();
    bool respondeu = false;
    // The result of executar() does not serve as the answer: it is true for a cancelled wait too.
    // `respondeu` becomes true only when the lookup finished without an exception.
    executar(dialogos, [&] {
        respondeu = esperarEmSegundoPlano(pai, QStringLiteral("Consultando dados do CNPJ..."),
                                          [achado, busca = servicos.buscaCNPJ, digitos] { *achado = busca(digitos); });
    });
    if (respondeu)
        resposta = *achado;
    return respondeu;
}

void carregarCidades(TDados& dados, QComboBox* cidades)
{
    cidades->clear();
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO, UF FROM CIDADE ORDER BY DESCRICAO, UF"));
    // escreverCidade() splits this text at " - ", so the separator and the order of the two parts
    // must stay the same in both functions.
    while (q.next())
        cidades->addItem(q.value(1).toString().trimmed() + QStringLiteral(" - ") + q.value(2).toString().trimmed(), q.value(0));
}

// For the item "SANTOS - SP" and a `tamanho` of 4, the name column receives "SANT" and UF receives
// "SP". The state column is always named UF, whatever the other two are called. An index of -1
// gives an invalid code and empty texts, which are written as they are.
void escreverCidade(Dataset& ds, const QComboBox* cidades, int i, const QString& campoCodigo, const QString& campoNome,
                    int tamanho)
{
    if (!campoCodigo.isEmpty())
        ds.definir(campoCodigo, cidades->itemData(i));
    ds.definir(campoNome, cidades->itemText(i).section(QStringLiteral(" - "), 0, 0).left(tamanho));
    ds.definir(QStringLiteral("UF"), cidades->itemText(i).section(QStringLiteral(" - "), 1, 1));
}

// --- editor of one record ------------------------------------------------------------------------

DialogoRegistro::DialogoRegistro(Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dialogosRegistro(dialogos)
{
}

// An exception in gravarRegistro() is shown by executar() and leaves `fechar` false, so a failed
// save ends like a refused one: the window stays open and the record is shown again.
void DialogoRegistro::gravar()
{
    bool fechar = false;
    executar(m_dialogosRegistro, [this, &fechar] { fechar = gravarRegistro(); });
    if (fechar) {
        // Set before accept(), so that a reject() arriving while the window closes does not ask
        // sairDoRegistro() about a record already saved.
        m_fechando = true;
        accept();
        return;
    }
    mostrarRegistro();
}

void DialogoRegistro::reject()
{
    if (!m_fechando && !sairDoRegistro())
        return;
    m_fechando = true;
    QDialog::reject();
}

void DialogoRegistro::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        gravar();
        return;
    }
    // Other keys must reach QDialog, which turns Esc into reject().
    QDialog::keyPressEvent(e);
}

// Column widths as fractions of the screen width; 0 keeps the design width.
void larguras(QTableView* grade, const PesquisaLista& p)
{
    // The fallback of 1024 pixels serves a session with no primary screen.
    const int tela = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 1024;
    // A fraction too narrow for the title or the values at this screen width grows to fit them.
    for (int i = 0; i < p.colunas().size(); ++i)
        if (p.colunas()[i].largura > 0) {
            // The measured width is applied first and read back through columnWidth() on the next
            // line. On a 1366 pixel screen a fraction of 0.1 asks for 137; if the contents need
            // 160, the column gets 160. The grid needs its model and rows beforehand, or there is
            // nothing to measure.
            grade->resizeColumnToContents(i);
            grade->setColumnWidth(i, std::max(qRound(p.colunas()[i].largura * tela), grade->columnWidth(i)));
        }
}

// Keeps the order of p.colunas(), which larguras() relies on when it uses the same index for the
// search column and the grid column.
QList<ColunaGrade> colunasGrade(const PesquisaLista& p)
{
    QList<ColunaGrade> r;
    for (const ColunaPesquisa& c : p.colunas())
        r << ColunaGrade {c.campo, c.titulo};
    return r;
}

void prepararGrade(QTableView* grade)
{
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->setVisible(false);
    // The hidden vertical header still sets the row height, here 22 pixels.
    grade->verticalHeader()->setDefaultSectionSize(22);
    // The selected row needs its own colours to stand out from the stripes that ModeloDataset
    // paints as background.
    grade->setStyleSheet(QStringLiteral("QTableView::item:selected { background: rgb(192,192,192); color: black; font-weight: bold; }"));
}

} // namespace quorel::pessoas
