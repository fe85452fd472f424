/*
 * Holds what the stock screens share: number and date formatting, the grid model, the binding of
 * input fields to a dataset row, and the wrapper that turns exceptions into messages. Each binding
 * method of Vinculos connects a handler that writes the user's input to the row and adds a reader
 * to m_leitores that shows the row's value. Most handlers go through escrever() and then sair(),
 * which ends in carregar(), so that values changed by an exit step appear in the other fields.
 * m_carregando is raised while the readers run, to keep their changes from being written back as
 * input.
 */
#include "stock/telas_comum.h"

#include "app/forms/dialogos.h"
#include "base/currency.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "db/dataset.h"
#include "report/ui/visualizacao.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <cmath>

namespace quorel::estoque {

namespace {

// Built on the first call and shared afterwards. It gives real() the decimal comma whatever the
// system's locale is.
const QLocale& br()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

} // namespace

// Empty text gives no value, the same as text that cannot be read; callers that must tell the two
// apart look at the text again.
std::optional<Currency> numeroDigitado(QString t)
{
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Dots are taken as thousands separators and the comma as the decimal sign: "1.234,56" becomes
    // "1234.56", and "12.5" is read as 125.
    t.remove(u'.').replace(u',', u'.');
    return valorDigitado(t, Currency::Decimais);
}

QString formatar(const QVariant& v, Formato formato)
{
    // A null shows as an empty cell; without this test the conversions below would turn it into 0
    // or 0,00.
    if (v.isNull() || !v.isValid())
        return {};
    switch (formato) {
    case Formato::Inteiro:
        return QString::number(v.toLongLong());
    case Formato::Moeda:
        return Currency::fromDouble(v.toDouble()).toStringBR(2);
    case Formato::Quantidade:
        return Currency::fromDouble(v.toDouble()).toStringBR(3);
    case Formato::Data:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Formato::Texto:
        break;
    }
    return v.toString().trimmed();
}

// --- grid ---------------------------------------------------------------------------------------

ModeloGrade::ModeloGrade(std::function<Dataset&()> dataset, QList<ColunaGrade> colunas, QObject* pai)
    : ModeloGradeDataset(std::move(dataset), membros(colunas, &ColunaGrade::campo), membros(colunas, &ColunaGrade::titulo), false, pai)
    , m_colunas(std::move(colunas))
{
}

// data() takes the format from m_colunas while the base class holds the fields and titles, so both
// must be replaced together. The argument is moved from first, which is why the lists are then
// made from the member.
void ModeloGrade::setColunas(QList<ColunaGrade> colunas)
{
    m_colunas = std::move(colunas);
    definirColunas(membros(m_colunas, &ColunaGrade::campo), membros(m_colunas, &ColunaGrade::titulo));
}

QVariant ModeloGrade::data(const QModelIndex& i, int papel) const
{
    // A view can still ask for a row or column that is gone after a reload or a change of columns;
    // it gets an empty value.
    if (!i.isValid() || !temLinha(i.row()) || i.column() >= m_colunas.size())
        return {};
    const ColunaGrade& c = m_colunas[i.column()];
    switch (papel) {
    case Qt::DisplayRole:
        return formatar(valorDaLinha(i.row(), i.column()), c.formato);
    case Qt::TextAlignmentRole:
        // Dates line up on the left with text; numbers go to the right so that their decimals
        // stand under each other.
        return c.formato == Formato::Texto || c.formato == Formato::Data ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                                         : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Odd records (1, 3, ...) on the list colour, even ones on white.
        return i.row() % 2 == 0 ? QColor(0xE7, 0xEB, 0xF1) : QColor(Qt::white);
    default:
        return {};
    }
}

// Makes a read-only grid that selects one whole row at a time. Without a parent, the caller has to
// put it in a layout or tab that takes ownership.
QTableView* novaGrade(QWidget* pai)
{
    auto* g = new QTableView(pai);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    // A default for screens that set no width for the last column; a screen that shares out the
    // whole width itself has to switch it off.
    g->horizontalHeader()->setStretchLastSection(true);
    // Only the sorted column's title is bold, whatever row is selected.
    g->horizontalHeader()->setHighlightSections(false);
    g->setStyleSheet(QStringLiteral("QTableView::item:selected { background: rgb(192,192,192); color: black; font-weight: bold; }"));
    return g;
}

QPushButton* novoBotao(const QString& texto, QWidget* pai)
{
    return botaoComando(texto, 30, pai);
}

// --- bound fields ---------------------------------------------------------------------------------

Vinculos::Vinculos(std::function<Dataset&()> dataset, std::function<void()> editar, QObject* pai)
    : QObject(pai)
    , m_dataset(std::move(dataset))
    , m_editar(std::move(editar))
{
}

// Returns true only when the value went into the row. On false the callers skip their exit step,
// so it never works with a refused value.
bool Vinculos::escrever(const QString& campo, const QVariant& valor)
{
    // Input signals raised by the readers stop here; writing them would put the row in edit mode
    // just by showing it.
    if (m_carregando)
        return false;
    Dataset& ds = m_dataset();
    if (!ds.ativo() || ds.vazio())
        return false;
    try {
        // Edit mode is entered with the first real change, not when a field is visited. A failure
        // in m_editar is handled like a refused value.
        if (!ds.editando() && m_editar)
            m_editar();
        ds.definir(campo, valor);
    } catch (const std::exception& e) {
        if (erro)
            erro(QString::fromUtf8(e.what()));
        // Puts the row's value back in the field, so the refused input does not stay on screen.
        carregar();
        return false;
    }
    return true;
}

// Runs after a field is accepted, changed or not. An exit step that throws is reported, yet depois
// and the reload still run, so the screen shows the row as the step left it; the value written
// before is not undone here.
void Vinculos::sair(const std::function<void()>& saida)
{
    if (saida) {
        try {
            saida();
        } catch (const std::exception& e) {
            if (erro)
                erro(QString::fromUtf8(e.what()));
        }
    }
    if (depois)
        depois();
    carregar();
}

// Binds a text field; saida is the step to run once the field is left.
void Vinculos::texto(QLineEdit* e, const QString& campo, bool maiusculas, std::function<void()> saida)
{
    m_widgets.insert(campo, e);
    if (maiusculas)
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            if (t != t.toUpper()) {
                const int cursor = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(cursor);
            }
        });
    // editingFinished comes on Enter and on losing focus, so it also arrives for fields nobody
    // changed.
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo, saida] {
        if (m_carregando)
            return;
        Dataset& ds = m_dataset();
        if (!ds.ativo() || ds.vazio())
            return;
        const QString t = e->text();
        const QVariant atual = ds.valor(campo);
        // Empty text equals both null and an empty string, so passing through a blank field writes
        // nothing. A field that had text and was emptied is written as null.
        const bool igual = t.isEmpty() ? (atual.isNull() || atual.toString().isEmpty()) : atual.toString() == t;
        if (!igual && !escrever(campo, t.isEmpty() ? QVariant() : QVariant(t)))
            return;
        sair(saida);
    });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        e->setText(ds.ativo() && !ds.vazio() && ds.temCampo(campo) ? ds.texto(campo).trimmed() : QString());
        // Long text is shown from its beginning; setText alone would leave the cursor, and so the
        // visible part, at the end.
        e->setCursorPosition(0);
    };
}

// Binds an amount held as Currency, which is compared and written without passing through a
// double.
void Vinculos::numero(QLineEdit* e, const QString& campo, int decimais, std::function<void()> saida)
{
    m_widgets.insert(campo, e);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo, decimais, saida] {
        if (m_carregando)
            return;
        Dataset& ds = m_dataset();
        if (!ds.ativo() || ds.vazio())
            return;
        const std::optional<Currency> lido = numeroDigitado(e->text());
        if (!lido && !e->text().trimmed().isEmpty()) {
            // Not an amount, or beyond what the column holds: said, and the field shows the
            // row's value again; nothing is written.
            if (erro)
                erro(mensagemValorForaDoIntervalo(campo));
            carregar();
            return;
        }
        const bool nulo = ds.nulo(campo);
        // The input is rounded to the field's places before comparing: 2,345 with two places
        // becomes 2,35. Emptying a field that had a value gives zero, while a null left empty
        // stays null.
        const Currency novo = lido ? arredondar(*lido, decimais, Arredondamento::MeioParaCima) : Currency();
        const bool igual = (!lido && nulo) || (!nulo && ds.dinheiro(campo) == novo);
        if (!igual && !escrever(campo, !lido && nulo ? QVariant() : QVariant(novo.toString(decimais))))
            return;
        sair(saida);
    });
    m_leitores << [this, e, campo, decimais] {
        Dataset& ds = m_dataset();
        e->setText(ds.ativo() && !ds.vazio() && ds.temCampo(campo) && !ds.nulo(campo) ? ds.dinheiro(campo).toStringBR(decimais)
                                                                                      : QString());
    };
}

// Binds a floating-point column. Unlike numero(), it decides whether the field changed by its text
// and not by its value.
void Vinculos::real(QLineEdit* e, const QString& campo, int decimais, std::function<void()> saida)
{
    m_widgets.insert(campo, e);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo, decimais, saida] {
        if (m_carregando)
            return;
        Dataset& ds = m_dataset();
        if (!ds.ativo() || ds.vazio())
            return;
        const std::optional<Currency> lido = numeroDigitado(e->text());
        const double novo = lido ? lido->toDouble() : 0.0;
        // The field shows `decimais` places: an untouched field must not round the stored value.
        const QString mostrado = br().toString(ds.real(campo), 'f', decimais);
        // Text that is not a number is replaced by the row's value, and neither the write nor the
        // exit step runs.
        if (!lido && !e->text().trimmed().isEmpty()) {
            carregar();
            return;
        }
        // A stored 1.23456 shown with two places reads "1,23"; leaving that text alone keeps all
        // the digits in the row.
        if (e->text().trimmed() != mostrado && !escrever(campo, novo))
            return;
        sair(saida);
    });
    m_leitores << [this, e, campo, decimais] {
        Dataset& ds = m_dataset();
        e->setText(ds.ativo() && !ds.vazio() && ds.temCampo(campo) && !ds.nulo(campo) ? br().toString(ds.real(campo), 'f', decimais)
                                                                                      : QString());
    };
}

// Binds a whole number. Empty text, or text that is not an integer, is written as null and not as
// 0.
void Vinculos::inteiro(QLineEdit* e, const QString& campo, std::function<void()> saida)
{
    m_widgets.insert(campo, e);
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo, saida] {
        if (m_carregando)
            return;
        Dataset& ds = m_dataset();
        if (!ds.ativo() || ds.vazio())
            return;
        bool ok = false;
        const qint64 n = e->text().trimmed().toLongLong(&ok);
        const QVariant novo = ok ? QVariant(n) : QVariant();
        const QVariant atual = ds.valor(campo);
        // Null and 0 count as different: typing 0 over a null is written, and so is emptying a
        // field that holds 0.
        const bool igual = (!ok && atual.isNull()) || (ok && !atual.isNull() && atual.toLongLong() == n);
        if (!igual && !escrever(campo, novo))
            return;
        sair(saida);
    });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        e->setText(ds.ativo() && !ds.vazio() && ds.temCampo(campo) && !ds.nulo(campo) ? QString::number(ds.inteiro(campo))
                                                                                      : QString());
    };
}

void Vinculos::data(QLineEdit* e, const QString& campo)
{
    m_widgets.insert(campo, e);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo] {
        if (m_carregando)
            return;
        Dataset& ds = m_dataset();
        if (!ds.ativo() || ds.vazio())
            return;
        // The mask admits digits that form no date: 31/02/2024 gives an invalid QDate, which over
        // a stored date is written as a null of date type.
        const QDate d = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
        if (d != ds.valor(campo).toDate())
            escrever(campo, d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
        if (depois)
            depois();
    });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        const QDate d = ds.ativo() && !ds.vazio() && ds.temCampo(campo) ? ds.valor(campo).toDate() : QDate();
        e->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    };
}

// Writes at every change of the text instead of on leaving the field, and has no exit step.
void Vinculos::memo(QPlainTextEdit* e, const QString& campo)
{
    m_widgets.insert(campo, e);
    connect(e, &QPlainTextEdit::textChanged, this, [this, e, campo] {
        // setPlainText in the reader emits textChanged, so without this test loading a row would
        // call the handler for each memo.
        if (m_carregando)
            return;
        Dataset& ds = m_dataset();
        if (ds.ativo() && !ds.vazio() && ds.texto(campo) != e->toPlainText())
            escrever(campo, e->toPlainText());
    });
    m_leitores << [this, e, campo] {
        Dataset& ds = m_dataset();
        e->setPlainText(ds.ativo() && !ds.vazio() && ds.temCampo(campo) ? ds.texto(campo) : QString());
    };
}

// Binds a combo whose item i stands for valores[i], so both must have the same order and length.
// The list is copied into the handlers when bound.
void Vinculos::combo(QComboBox* c, const QString& campo, const QVariantList& valores, std::function<void()> saida)
{
    m_widgets.insert(campo, c);
    // activated comes from the user's choice and not from setCurrentIndex, so the reader cannot
    // trigger it. Choosing the same item again writes nothing but still runs the exit step.
    connect(c, &QComboBox::activated, this, [this, campo, valores, saida](int i) {
        if (i < 0 || i >= valores.size())
            return;
        Dataset& ds = m_dataset();
        if (!ds.ativo() || ds.vazio())
            return;
        if (ds.valor(campo).toString().trimmed() != valores[i].toString() && !escrever(campo, valores[i]))
            return;
        sair(saida);
    });
    m_leitores << [this, c, campo, valores] {
        Dataset& ds = m_dataset();
        const QString v = ds.ativo() && !ds.vazio() && ds.temCampo(campo) ? ds.texto(campo).trimmed() : QString();
        // With the values S and N, a field holding "N " is trimmed and gives index 1. A value not
        // in the list leaves -1, which shows no item instead of a wrong one.
        int indice = -1;
        for (int i = 0; i < valores.size(); ++i)
            if (valores[i].toString().trimmed() == v) {
                indice = i;
                break;
            }
        c->setCurrentIndex(indice);
    };
}

// Like combo(), but the values are the items' own data, read at the time of use. The items may
// thus be filled or changed after binding; carregar() must then run again to find the row's value
// among them.
void Vinculos::lista(QComboBox* c, const QString& campo, std::function<void()> saida)
{
    m_widgets.insert(campo, c);
    connect(c, &QComboBox::activated, this, [this, c, campo, saida](int i) {
        const QVariant v = c->itemData(i);
        Dataset& ds = m_dataset();
        if (i < 0 || !ds.ativo() || ds.vazio())
            return;
        if (ds.valor(campo).toString().trimmed() != v.toString().trimmed() && !escrever(campo, v))
            return;
        sair(saida);
    });
    m_leitores << [this, c, campo] {
        Dataset& ds = m_dataset();
        const QString v = ds.ativo() && !ds.vazio() && ds.temCampo(campo) ? ds.texto(campo).trimmed() : QString();
        int indice = -1;
        for (int i = 0; i < c->count(); ++i)
            if (c->itemData(i).toString().trimmed() == v) {
                indice = i;
                break;
            }
        c->setCurrentIndex(indice);
    };
}

// Stores S or N. When read, anything other than S, null included, shows as unchecked. If the write
// throws, the reload in escrever() sets the box back.
void Vinculos::marca(QCheckBox* c, const QString& campo, std::function<void()> saida)
{
    m_widgets.insert(campo, c);
    connect(c, &QCheckBox::clicked, this, [this, campo, saida](bool marcado) {
        if (!escrever(campo, marcado ? QStringLiteral("S") : QStringLiteral("N")))
            return;
        sair(saida);
    });
    m_leitores << [this, c, campo] {
        Dataset& ds = m_dataset();
        c->setChecked(ds.ativo() && !ds.vazio() && ds.temCampo(campo) && ds.texto(campo).trimmed() == QLatin1String("S"));
    };
}

// The binding methods only register their readers, so this must be called once after binding, and
// again whenever the row changes from outside. Without an open dataset, a row or the field itself,
// the readers blank their widgets.
void Vinculos::carregar()
{
    m_carregando = true;
    for (const auto& ler : std::as_const(m_leitores))
        ler();
    m_carregando = false;
}

// respostas is called here, when the report is opened, and spreadsheet export is enabled for
// reports shown this way.
void mostrarRelatorio(QWidget* pai, const PedidoRelatorio& pedido)
{
    relatorio::OpcoesVisualizacao op;
    op.exportaPlanilha = true;
    relatorio::visualizarRelatorio(pai, pedido.modelo, pedido.dados, pedido.respostas(), op);
}

// Runs the action before returning, so callers can capture locals by reference. True means it ran
// to its end; on false a message has been shown, and whatever the action did before throwing
// remains.
bool executarAcao(Dialogos& dialogos, const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const Erro& e) {
        dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const std::exception& e) {
        dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    return false;
}

} // namespace quorel::estoque
