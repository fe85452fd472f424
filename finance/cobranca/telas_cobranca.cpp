/*
 * Builds the windows of bank collection: a settings dialog, the list of remittances with its
 * editor, and the list of returns. Each window works on a logic object that keeps the data; the
 * widgets show it and pass actions back. In both lists a function key or its button goes to
 * executar(), which calls the logic's tecla() and then refills the window, whether the action
 * worked or threw. Grid rows match the logic's list by position, and a flag raised while refilling
 * mutes the grid's own signals. The classes are local to this unit, so other code gets them
 * through the factory functions at the end.
 */
#include "finance/cobranca/telas_cobranca.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "finance/cobranca/config_cbr.h"
#include "finance/cobranca/dmcbr.h"
#include "finance/cobranca/remessa.h"
#include "finance/cobranca/retorno.h"
#include "finance/valores.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorel::financeiro {

namespace {

// Runs `f` and turns a std::exception into an error message on screen, so that it doesn't escape
// into Qt's event loop. The result says only whether `f` came to its end without throwing; a value
// returned by `f` is dropped. An exception of another type still passes through.
template <class F>
bool tentar(Dialogos& d, F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        d.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
}

// A read-only grid with no rows, where a click selects one whole row. Sorting is left off, and
// must stay off: the windows use the grid's row number as the index into the logic's list, so a
// reordered grid would act on the wrong record.
QTableWidget* novaGrade(const QStringList& titulos, QWidget* pai)
{
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setHighlightSections(false);
    g->setAlternatingRowColors(true);
    return g;
}

// Puts a new item in the cell, right-aligned for numbers. The grid owns the item and deletes the
// one it replaces, so refilling the same rows leaks nothing. The row has to exist already, which
// is why the callers set the row count before filling.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool numero = false)
{
    auto* item = new QTableWidgetItem(texto);
    if (numero)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, item);
}

// A date and time never set shows as an empty cell, which is how the lists tell a step that has
// not happened yet, such as a remittance not generated.
QString dataHora(const QDateTime& d) { return d.isNull() ? QString() : d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

// Qt reports the main Enter key as Key_Return and the one of the numeric keypad as Key_Enter; both
// must count, or the keypad would not walk the fields.
bool ehEnter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// --- settings ----------------------------------------------------------------------------------------

class TfrmCBRconfig : public QDialog {
public:
    // Builds the fields, loads them from the logic's `valores` through mostrar(), and only then
    // starts to watch the kind of collection. Edits stay in the widgets until ler() copies them
    // back, which happens on saving and before a folder is chosen.
    TfrmCBRconfig(TDados& dados, Dialogos& dialogos, QWidget* pai)
        : QDialog(pai)
        , m_logica(dados, dialogos)
    {
        setObjectName(QStringLiteral("TfrmCBRconfig"));
        setWindowTitle(QStringLiteral("Configurações da Cobrança"));
        auto* raiz = new QVBoxLayout(this);
        auto* pastas = new QGroupBox(QStringLiteral("Diretórios"), this);
        auto* gp = new QGridLayout(pastas);
        // The position in this list is the folder's number everywhere in the dialog: 0 remittance,
        // 1 return, 2 backup. pastaDe(), ler() and escolherPasta() are given the same number, so
        // the orders have to change together.
        const char* const rotulos[] = {"Remessa", "Retorno", "Diretório de backup do recebimento"};
        for (int i = 0; i < 3; ++i) {
            gp->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), pastas), i, 0);
            m_pasta[i] = new QLineEdit(pastas);
            m_pasta[i]->setObjectName(QStringLiteral("pasta%1").arg(i));
            gp->addWidget(m_pasta[i], i, 1);
            auto* b = new QToolButton(pastas);
            b->setText(QStringLiteral("..."));
            b->setObjectName(QStringLiteral("btnPasta%1").arg(i));
            gp->addWidget(b, i, 2);
            connect(b, &QToolButton::clicked, this, [this, i] {
                // What was typed goes to `valores` first, since the chosen folder is read back
                // from there. Only the field of the chosen folder is refreshed, and only when
                // escolherPasta() returns true; otherwise the typed text stays.
                ler();
                if (m_logica.escolherPasta(i))
                    m_pasta[i]->setText(pastaDe(i));
            });
        }
        gp->addWidget(new QLabel(QStringLiteral("Numeração Inicial"), pastas), 3, 0);
        m_numero = new QLineEdit(pastas);
        m_numero->setObjectName(QStringLiteral("NUMERO_BOLETO"));
        m_numero->setValidator(nullptr);
        gp->addWidget(m_numero, 3, 1);
        gp->addWidget(new QLabel(QStringLiteral("Layout"), pastas), 4, 0);
        m_cnab = new QComboBox(pastas);
        m_cnab->setObjectName(QStringLiteral("CNAB"));
        m_cnab->addItems(ConfigCBRLogica::layouts());
        gp->addWidget(m_cnab, 4, 1);
        raiz->addWidget(pastas);

        auto* cob = new QGroupBox(QStringLiteral("Cobrança"), this);
        auto* gc = new QGridLayout(cob);
        m_tipo = new QComboBox(cob);
        m_tipo->setObjectName(QStringLiteral("TIPOCOBRANCA"));
        // The bank in words; the kind's stored name rides along as the item's data.
        const QStringList nomes = ConfigCBRLogica::tipos();
        // The item's position is also used as the index of the kind, for its label here and for
        // its bank number when the choice changes. So the items must keep the order of tipos(),
        // with none skipped or sorted.
        for (int i = 0; i < nomes.size(); ++i)
            m_tipo->addItem(ConfigCBRLogica::rotuloTipo(i), nomes[i]);
        m_tipo->setMaxVisibleItems(20);
        int linha = 0;
        // Adds one labelled row and moves `linha` on to the next. A field alone takes columns 1
        // and 2; with a second field each takes one. Since `linha` has already advanced on return,
        // a label that belongs to the row just added, such as "Modalidade", is placed at `linha -
        // 1`, in column 3.
        const auto par = [&](const QString& rotulo, QWidget* a, QWidget* b = nullptr) {
            gc->addWidget(new QLabel(rotulo, cob), linha, 0);
            gc->addWidget(a, linha, 1, 1, b ? 1 : 2);
            if (b)
                gc->addWidget(b, linha, 2);
            ++linha;
        };
        // A width of 0 means no limit, so the field grows with the column.
        const auto edit = [cob](int largura = 0) {
            auto* e = new QLineEdit(cob);
            if (largura)
                e->setMaximumWidth(largura);
            return e;
        };
        // Made one by one, in screen order: Enter walks them as they stand.
        m_banco = edit(90);
        m_agencia = edit();
        m_agenciaD = edit(60);
        m_conta = edit();
        m_contaD = edit(60);
        m_cedente = edit();
        m_convenio = edit();
        m_carteira = edit();
        m_modalidade = edit(120);
        m_especie = edit(90);
        m_moeda = edit(90);
        m_aceite = edit(90);
        m_local = edit();
        const std::pair<QLineEdit*, const char*> nomesCampos[] = {
            {m_banco, "CODBANCO"},
            {m_agencia, "AGENCIA"},
            {m_agenciaD, "AGENCIAD"},
            {m_conta, "CONTA"},
            {m_contaD, "CONTADIG"},
            {m_cedente, "CODCEDENTE"},
            {m_convenio, "CONVENIO"},
            {m_carteira, "CARTEIRA"},
            {m_modalidade, "MODALIDADE"},
            {m_especie, "ESPECIEDOC"},
            {m_moeda, "COBMOEDA"},
            {m_aceite, "COBACEITE"},
            {m_local, "LOCALPAGTO"},
        };
        for (const auto& [e, nome] : nomesCampos)
            e->setObjectName(QString::fromLatin1(nome));
        par(QStringLiteral("Tipo"), m_tipo);
        par(QStringLiteral("Banco"), m_banco);
        par(QStringLiteral("Agência"), m_agencia, m_agenciaD);
        par(QStringLiteral("Conta"), m_conta, m_contaD);
        par(QStringLiteral("Código Cedente"), m_cedente);
        par(QStringLiteral("Convenio"), m_convenio);
        par(QStringLiteral("Carteira"), m_carteira, m_modalidade);
        gc->addWidget(new QLabel(QStringLiteral("Modalidade"), cob), linha - 1, 3);
        par(QStringLiteral("Espécie"), m_especie, m_moeda);
        gc->addWidget(new QLabel(QStringLiteral("Moeda"), cob), linha - 1, 3);
        par(QStringLiteral("Aceite"), m_aceite);
        par(QStringLiteral("Local de Pagamento"), m_local);
        // From here the rows are not made by par(), so `linha` is advanced by hand: the label and
        // the text below it each take a row across all four columns.
        gc->addWidget(new QLabel(QStringLiteral("Instrução 1 (Texto de responsabilidade do beneficiário.)  286 Caracteres"), cob), linha++, 0, 1, 4);
        m_instrucao = new QPlainTextEdit(cob);
        m_instrucao->setObjectName(QStringLiteral("INSTRUCAO1"));
        m_instrucao->setMaximumHeight(60);
        // The text box keeps Enter for itself, as a line break, so the dialog's Enter never moves
        // on from here. With this set, Tab leaves the box instead of typing a tab into the text.
        m_instrucao->setTabChangesFocus(true);
        gc->addWidget(m_instrucao, linha++, 0, 1, 4);
        raiz->addWidget(cob);

        auto* botoes = new QHBoxLayout;
        botoes->addStretch();
        auto* gravar = new QPushButton(QStringLiteral("F5 Gravar"), this);
        gravar->setObjectName(QStringLiteral("btnGravar"));
        auto* cancelar = new QPushButton(QStringLiteral("Esc Cancelar"), this);
        cancelar->setObjectName(QStringLiteral("btnCancelar"));
        // In a dialog push buttons are auto-default unless told otherwise, and Enter on a focused
        // one would click it. Turned off, Enter reaches keyPressEvent() and just moves to the next
        // field, so walking through the form can't save or cancel it.
        gravar->setAutoDefault(false);
        cancelar->setAutoDefault(false);
        botoes->addWidget(gravar);
        botoes->addWidget(cancelar);
        raiz->addLayout(botoes);
        connect(gravar, &QPushButton::clicked, this, [this] { confirmar(); });
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

        // The order matters: abrir() fills `valores`, mostrar() copies them to the fields, and the
        // handler of the kind is connected last. Connected earlier, it would run while mostrar()
        // sets the stored kind and could take the bank number from the wrong comparison.
        m_logica.abrir();
        mostrar();
        // The bank's number follows the bank chosen (the remittance compares the two): a number
        // left empty, or the one the former bank had, takes the new bank's.
        connect(m_tipo, &QComboBox::currentIndexChanged, this, [this](int i) {
            // Suppose the former kind has bank number 1 and the new one 237. A field with "1" or
            // "001" reads as 1 and becomes "237"; an empty field, or text that is no number, reads
            // as 0 and becomes "237" too; a field with "341" was typed on purpose and stays. A
            // kind with no bank number, 0 or less, empties the field.
            const int antes = ConfigCBRLogica::numeroBanco(m_tipoAnterior);
            const int numero = m_banco->text().trimmed().toInt();
            if (numero == 0 || numero == antes) {
                const int novo = ConfigCBRLogica::numeroBanco(i);
                m_banco->setText(novo > 0 ? QString::number(novo) : QString());
            }
            // Updated on every change, even when the number was kept, so that the next change
            // compares with the kind left just now.
            m_tipoAnterior = i;
        });
        resize(760, 640);
    }

    ConfigCBRLogica& logica() { return m_logica; }

protected:
    // F5 saves and Enter walks the fields; both stop here, so that QDialog's own handling of Enter
    // doesn't see the key. The other keys go on to QDialog, which closes the dialog as rejected on
    // Esc.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_F5) {
            confirmar();
            return;
        }
        if (ehEnter(e)) {
            focusNextChild();
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    // The pointers are taken anew on each call, so the text is the one `valores` has now. `i` must
    // be 0 to 2; it is not checked.
    QString pastaDe(int i) const
    {
        const QString* const p[] = {&m_logica.valores.dirEnvia, &m_logica.valores.dirRecebe, &m_logica.valores.dirRecebeBkp};
        return *p[i];
    }
    // Copies `valores` to the fields; ler() is its inverse, and a setting added to one has to be
    // added to the other. A boleto number or bank number of 0 shows as an empty field, which ler()
    // reads back as 0.
    void mostrar()
    {
        const ConfigCBR& v = m_logica.valores;
        for (int i = 0; i < 3; ++i)
            m_pasta[i]->setText(pastaDe(i));
        m_numero->setText(v.numeroBoleto > 0 ? QString::number(v.numeroBoleto) : QString());
        m_cnab->setCurrentIndex(v.cnab400() ? 1 : 0);
        // A stored kind that is not recognised, giving a negative index, shows as the first kind
        // of the list instead of leaving the box with none. Saving then stores that first kind,
        // because ler() takes whatever is selected.
        m_tipo->setCurrentIndex(std::max(0, StrToTipoCobranca(v.tipoCobranca)));
        // Taken from the box after it was set, so the first change by the user is compared with
        // the kind really shown.
        m_tipoAnterior = m_tipo->currentIndex();
        m_banco->setText(v.codBanco > 0 ? QString::number(v.codBanco) : QString());
        m_agencia->setText(v.agencia);
        m_agenciaD->setText(v.agenciaDigito);
        m_conta->setText(v.conta);
        m_contaD->setText(v.contaDigito);
        m_cedente->setText(v.codCedente);
        m_convenio->setText(v.convenio);
        m_carteira->setText(v.carteira);
        m_modalidade->setText(v.modalidade);
        m_especie->setText(v.especieDoc);
        m_moeda->setText(v.cobMoeda);
        m_aceite->setText(v.cobAceite);
        m_local->setText(v.localPagto);
        m_instrucao->setPlainText(v.instrucao1);
    }
    // Copies the fields to `valores` without checking them. The two numbers go through toInt(), so
    // empty text, letters or a number too large for an int all become 0, and leading zeros are
    // lost: "033" is kept as 33. The other texts are taken as typed, outer spaces included.
    void ler()
    {
        ConfigCBR& v = m_logica.valores;
        QString* const p[] = {&v.dirEnvia, &v.dirRecebe, &v.dirRecebeBkp};
        for (int i = 0; i < 3; ++i)
            *p[i] = m_pasta[i]->text();
        v.numeroBoleto = m_numero->text().trimmed().toInt();
        v.cnab = m_cnab->currentText();
        // The stored name of the kind comes from the item's data; the text shown is only its label
        // and would not be recognised when loaded again.
        v.tipoCobranca = m_tipo->currentData().toString();
        v.codBanco = m_banco->text().trimmed().toInt();
        v.agencia = m_agencia->text();
        v.agenciaDigito = m_agenciaD->text();
        v.conta = m_conta->text();
        v.contaDigito = m_contaD->text();
        v.codCedente = m_cedente->text();
        v.convenio = m_convenio->text();
        v.carteira = m_carteira->text();
        v.modalidade = m_modalidade->text();
        v.especieDoc = m_especie->text();
        v.cobMoeda = m_moeda->text();
        v.cobAceite = m_aceite->text();
        v.localPagto = m_local->text();
        v.instrucao1 = m_instrucao->toPlainText();
    }
    // The dialog closes as accepted only when gravar() returns true. On false it stays open with
    // the fields as typed, and the user can correct them and press F5 again.
    void confirmar()
    {
        ler();
        if (m_logica.gravar())
            accept();
    }

    ConfigCBRLogica m_logica;
    QLineEdit* m_pasta[3] = {};
    QLineEdit *m_numero, *m_banco, *m_agencia, *m_agenciaD, *m_conta, *m_contaD, *m_cedente, *m_convenio, *m_carteira, *m_modalidade,
        *m_especie, *m_moeda, *m_aceite, *m_local;
    QComboBox *m_cnab, *m_tipo;
    QPlainTextEdit* m_instrucao;
    // The kind selected before the current change, as an index into the box and not a bank number.
    // The handler needs it because the signal tells only the new index.
    int m_tipoAnterior = 0;
};

// --- the bar of function-key buttons ------------------------------------------------------------------

class BarraTeclas : public QWidget {
public:
    explicit BarraTeclas(QWidget* pai)
        : QWidget(pai)
    {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(4, 4, 4, 4);
    }
    // Makes the button of one key and remembers it under that key, so a key can have only one
    // button here. The object name is worked out from the key code: Key_F3 minus Key_F1 plus 1
    // gives "btnF3".
    QPushButton* botao(int tecla, const QString& texto, std::function<void()> acao)
    {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QStringLiteral("btnF%1").arg(tecla - Qt::Key_F1 + 1));
        b->setAutoDefault(false);
        // A click must not take the focus from the grid; the arrows go on moving through the rows
        // after a button is used.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(34);
        m_layout->addWidget(b);
        m_botoes.insert(tecla, b);
        connect(b, &QPushButton::clicked, this, std::move(acao));
        return b;
    }
    // Called after the last button: the stretch takes the space left over and keeps the buttons
    // together on the left.
    void fim() { m_layout->addStretch(); }
    // Asks the two functions about each key that has a button. The hash has no fixed order, which
    // does no harm, as the place on screen was settled when each button was added.
    void atualizar(const std::function<bool(int)>& visivel, const std::function<bool(int)>& habilitado)
    {
        for (auto it = m_botoes.cbegin(); it != m_botoes.cend(); ++it) {
            it.value()->setVisible(visivel(it.key()));
            it.value()->setEnabled(habilitado(it.key()));
        }
    }

private:
    QHBoxLayout* m_layout;
    QHash<int, QPushButton*> m_botoes;
};

// --- remittance editor ---------------------------------------------------------------------------------

class TfrmREMESSAcadastro : public QDialog {
public:
    // Edits the remittance `c`, which is borrowed: titles are added and removed on it directly,
    // and it must outlive the dialog. Closing with Esc only rejects the dialog and does not undo
    // those changes on the object.
    TfrmREMESSAcadastro(RemessaCadastro& c, Dialogos& dialogos, QWidget* pai)
        : QDialog(pai)
        , m_c(c)
        , m_dialogos(dialogos)
    {
        setObjectName(QStringLiteral("TfrmREMESSAcadastro"));
        setWindowTitle(QStringLiteral("REMESSA"));
        auto* raiz = new QVBoxLayout(this);
        auto* dadosBox = new QGroupBox(QStringLiteral("Dados da REMESSA"), this);
        auto* f = new QGridLayout(dadosBox);
        const RemessaResumo& h = c.cabecalho();
        const QList<std::pair<QString, QString>> campos = {
            {QStringLiteral("Remessa"), c.novo() ? QStringLiteral("(nova)") : QString::number(c.id())},
            {QStringLiteral("Banco"), QString::number(h.banco)},
            {QStringLiteral("Agência"), h.agencia},
            {QStringLiteral("Conta"), h.conta},
            {QStringLiteral("Cód. Cedente"), h.codCedente},
            {QStringLiteral("Convênio"), h.convenio},
            {QStringLiteral("Modalidade"), h.modalidade},
            {QStringLiteral("Local de Pagamento"), h.localPagamento},
        };
        for (int i = 0; i < campos.size(); ++i) {
            // Two fields to a row, each with its label on the left. Item 5, "Convênio", goes to
            // row 5 / 2 = 2, with the label in column (5 % 2) * 2 = 2 and the text in column 3.
            f->addWidget(new QLabel(campos[i].first, dadosBox), i / 2, (i % 2) * 2);
            auto* e = new QLineEdit(campos[i].second, dadosBox);
            e->setReadOnly(true);
            // A text longer than its field shows from its start (the edit puts the cursor at the
            // end), and whole when pointed at.
            e->setCursorPosition(0);
            e->setToolTip(campos[i].second);
            f->addWidget(e, i / 2, (i % 2) * 2 + 1);
        }
        raiz->addWidget(dadosBox);
        auto* lista = new QGroupBox(QStringLiteral("Lista de Títulos da Remessa"), this);
        auto* ll = new QVBoxLayout(lista);
        m_grade = novaGrade({QStringLiteral("Cód."), QStringLiteral("Razão"), QStringLiteral("Valor R$"), QStringLiteral("Dt. Vencimento"),
                             QStringLiteral("Histórico"), QStringLiteral("Reenvio")},
                            lista);
        m_grade->setObjectName(QStringLiteral("gradeTitulos"));
        m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        ll->addWidget(m_grade);
        auto* bl = new QHBoxLayout;
        m_incluir = new QPushButton(QStringLiteral("Incluir Títulos"), lista);
        m_excluir = new QPushButton(QStringLiteral("Excluir"), lista);
        m_limpar = new QPushButton(QStringLiteral("Limpar"), lista);
        for (QPushButton* b : {m_incluir, m_excluir, m_limpar}) {
            b->setAutoDefault(false);
            bl->addWidget(b);
        }
        bl->addStretch();
        ll->addLayout(bl);
        raiz->addWidget(lista, 1);
        auto* rodape = new QHBoxLayout;
        rodape->addStretch();
        m_gravar = new QPushButton(QStringLiteral("F5  | Gravar"), this);
        auto* sair = new QPushButton(QStringLiteral("Esc | Sair"), this);
        m_gravar->setAutoDefault(false);
        sair->setAutoDefault(false);
        rodape->addWidget(m_gravar);
        rodape->addWidget(sair);
        raiz->addLayout(rodape);
        // The comma runs atualizar() after the action in either case, so the grid shows the titles
        // that `m_c` really has even when including them failed.
        connect(m_incluir, &QPushButton::clicked, this, [this] { tentar(m_dialogos, [this] { m_c.incluirTitulos(); }), atualizar(); });
        connect(m_excluir, &QPushButton::clicked, this, [this] { m_c.excluir(m_grade->currentRow()), atualizar(); });
        connect(m_limpar, &QPushButton::clicked, this, [this] { m_c.limpar(), atualizar(); });
        connect(m_gravar, &QPushButton::clicked, this, [this] { confirmar(); });
        connect(sair, &QPushButton::clicked, this, &QDialog::reject);
        atualizar();
        resize(900, 560);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The key is checked against the button because F5 doesn't pass through it: with no titles
        // the button is hidden and F5 does nothing. It is still taken here and not handed on.
        if (e->key() == Qt::Key_F5) {
            if (m_gravar->isVisible() && m_gravar->isEnabled())
                confirmar();
            return;
        }
        if (ehEnter(e)) {
            focusNextChild();
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    // Refills the grid from `m_c` and then sets the buttons. It has to run after every change to
    // the titles, as the row number given to excluir() is a position in that list.
    void atualizar()
    {
        const auto& t = m_c.titulos();
        m_grade->setRowCount(static_cast<int>(t.size()));
        for (int i = 0; i < t.size(); ++i) {
            celula(m_grade, i, 0, QString::number(t[i].codigo), true);
            celula(m_grade, i, 1, t[i].razao);
            celula(m_grade, i, 2, formatoBR(t[i].valor), true);
            celula(m_grade, i, 3, dataBR(t[i].vencimento));
            celula(m_grade, i, 4, t[i].historico);
            celula(m_grade, i, 5, t[i].reenvio ? QStringLiteral("Sim") : QStringLiteral("Não"));
        }
        m_grade->resizeColumnsToContents();
        m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        // With titles but no current row, the first is selected, so that "Excluir" has a row to
        // act on. A current row that survived the refill is left alone.
        if (!t.isEmpty() && m_grade->currentRow() < 0)
            m_grade->selectRow(0);
        m_incluir->setVisible(m_c.direitos.incluir);
        m_excluir->setVisible(m_c.direitos.excluir && m_c.temTitulos());
        m_limpar->setVisible(m_c.direitos.excluir && m_c.temTitulos());
        m_gravar->setVisible(m_c.temTitulos());
    }
    // If gravar() throws, tentar() shows why and the dialog stays open with its titles. The caller
    // of exec() sees Accepted only after a gravar() that didn't throw.
    void confirmar()
    {
        if (tentar(m_dialogos, [this] { m_c.gravar(); }))
            accept();
    }
    RemessaCadastro& m_c;
    Dialogos& m_dialogos;
    QTableWidget* m_grade;
    QPushButton *m_incluir, *m_excluir, *m_limpar, *m_gravar;
};

// --- remittance list -------------------------------------------------------------------------------------

class TfrmREMESSAmanutencao : public QWidget {
public:
    TfrmREMESSAmanutencao(TDados& dados, Dialogos& dialogos, QWidget* pai)
        : QWidget(pai)
        , m_l(dados, dialogos)
        , m_dialogos(dialogos)
    {
        setObjectName(QStringLiteral("TfrmREMESSAmanutencao"));
        setWindowTitle(QStringLiteral("Remessa Manutenção"));
        // The logic opens the editor through this function, without knowing any window, and gets
        // true when the user saved. It is set before any key can reach the logic. The unique_ptr
        // deletes the dialog on return, although it has a parent, so closed editors don't pile up
        // until the list is closed. The cast holds because criarEditorRemessa() makes a QDialog.
        m_l.editor = [this](RemessaCadastro& c) {
            std::unique_ptr<QWidget> w(criarEditorRemessa(c, m_dialogos, this));
            return static_cast<QDialog*>(w.get())->exec() == QDialog::Accepted;
        };
        auto* raiz = new QVBoxLayout(this);
        m_grade = novaGrade({QStringLiteral("Cód."), QStringLiteral("Dt. e Hr. Cadastro"), QStringLiteral("Banco"), QStringLiteral("Agência"),
                             QStringLiteral("Conta"), QStringLiteral("Cód. Cedente"), QStringLiteral("Convênio"), QStringLiteral("Modalidade"),
                             QStringLiteral("Local de Pagamento"), QStringLiteral("Arquivo Gerado"), QStringLiteral("Dt. e Hr. Geração"),
                             QStringLiteral("Dt. e Hr. Proc. Banco")},
                            this);
        m_grade->setObjectName(QStringLiteral("gradeRemessas"));
        raiz->addWidget(m_grade, 3);
        raiz->addWidget(new QLabel(QStringLiteral("Títulos da remessa selecionada"), this));
        m_titulos = novaGrade({QStringLiteral("Cód.Tit."), QStringLiteral("Boleto"), QStringLiteral("Valor R$"), QStringLiteral("Vencimento"),
                               QStringLiteral("Cliente"), QStringLiteral("CPF/CNPJ")},
                              this);
        raiz->addWidget(m_titulos, 2);
        m_barra = new BarraTeclas(this);
        const auto acao = [this](int t) { return [this, t] { executar(t); }; };
        m_barra->botao(Qt::Key_F2, QStringLiteral("F2 | Novo"), acao(Qt::Key_F2));
        m_barra->botao(Qt::Key_F3, QStringLiteral("F3 | Alterar"), acao(Qt::Key_F3));
        m_barra->botao(Qt::Key_F4, QStringLiteral("F4 | Cancelar"), acao(Qt::Key_F4));
        m_barra->botao(Qt::Key_F5, QStringLiteral("F5 | Atualizar"), acao(Qt::Key_F5));
        m_barra->botao(Qt::Key_F6, QStringLiteral("F6 |  Remessa"), acao(Qt::Key_F6));
        m_barra->botao(Qt::Key_F7, QStringLiteral("F7 | Processada"), acao(Qt::Key_F7));
        m_barra->botao(Qt::Key_F8, QStringLiteral("F8 | Imprimir"), acao(Qt::Key_F8));
        m_barra->fim();
        raiz->addWidget(m_barra);
        // The user moved to another row: the logic is told first, since the titles and the state
        // of the buttons are both read from its selection. The signals the grid sends while
        // atualizar() fills it are ignored.
        connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
            if (m_preenchendo)
                return;
            m_l.setAtual(linha);
            mostrarTitulos();
            m_barra->atualizar([this](int t) { return m_l.visivel(t); }, [this](int t) { return m_l.habilitado(t); });
        });
        // The rights are read before the first atualizar(), which asks the logic which buttons to
        // show. A failure of abrir() is reported and the window still opens, with whatever list
        // the logic has.
        m_l.carregarDireitos();
        tentar(m_dialogos, [this] { m_l.abrir(); });
        atualizar();
        m_grade->setFocus();
    }

    RemessaLogica& logica() { return m_l; }

protected:
    // The codes of the function keys are consecutive in Qt, so one range covers F2 to F8. The keys
    // are taken here whatever their buttons show; it is left to the logic's tecla() to decide
    // whether they act.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F8) {
            executar(e->key());
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    void executar(int t)
    {
        tentar(m_dialogos, [this, t] { m_l.tecla(t); });
        atualizar();
    }
    // Refills the list, restores the selection from the logic, then brings titles and buttons up
    // to date once. The logic's current row is the one that counts; the grid only follows it.
    void atualizar()
    {
        m_preenchendo = true;
        const auto& lista = m_l.lista();
        m_grade->setRowCount(static_cast<int>(lista.size()));
        for (int i = 0; i < lista.size(); ++i) {
            const RemessaResumo& r = lista[i];
            // One text for each of the twelve columns, in the order of the headers; the loop's 12
            // and the two right-aligned columns, 0 and 2, depend on that order.
            const QString valores[] = {QString::number(r.id), dataHora(r.data), QString::number(r.banco), r.agencia, r.conta, r.codCedente,
                                       r.convenio, r.modalidade, r.localPagamento, r.localArquivo, dataHora(r.geracao), dataHora(r.procBanco)};
            for (int c = 0; c < 12; ++c)
                celula(m_grade, i, c, valores[c], c == 0 || c == 2);
        }
        m_grade->resizeColumnsToContents();
        // A negative index means no remittance is selected, and then the grid's selection is left
        // as it is. This comes before the flag is lowered, because selectRow() also reports a
        // change of cell.
        if (m_l.atual() >= 0)
            m_grade->selectRow(m_l.atual());
        m_preenchendo = false;
        mostrarTitulos();
        m_barra->atualizar([this](int t) { return m_l.visivel(t); }, [this](int t) { return m_l.habilitado(t); });
    }
    // With nothing selected the lower grid is emptied, so it never goes on showing the titles of a
    // remittance that left the list.
    void mostrarTitulos()
    {
        const RemessaResumo* r = m_l.selecionada();
        const QList<TituloArquivoRemessa> t = r ? m_l.titulosDoArquivo(r->id) : QList<TituloArquivoRemessa>();
        m_titulos->setRowCount(static_cast<int>(t.size()));
        for (int i = 0; i < t.size(); ++i) {
            celula(m_titulos, i, 0, QString::number(t[i].titulo), true);
            celula(m_titulos, i, 1, QString::number(t[i].nboleto), true);
            celula(m_titulos, i, 2, formatoBR(t[i].valor), true);
            celula(m_titulos, i, 3, dataBR(t[i].vencimento));
            celula(m_titulos, i, 4, t[i].razao);
            celula(m_titulos, i, 5, t[i].cnpjcpf);
        }
        m_titulos->resizeColumnsToContents();
    }
    RemessaLogica m_l;
    Dialogos& m_dialogos;
    QTableWidget *m_grade, *m_titulos;
    BarraTeclas* m_barra;
    // True while atualizar() fills the grid. Changing the row count or selecting a row can send
    // currentCellChanged, and without the flag a passing row would become the logic's selection
    // and its titles be read for nothing.
    bool m_preenchendo = false;
};

// --- returns ---------------------------------------------------------------------------------------------

class TfrmRETORNOmanutencao : public QWidget {
public:
    TfrmRETORNOmanutencao(TDados& dados, Dialogos& dialogos, QWidget* pai)
        : QWidget(pai)
        , m_l(dados, dialogos)
        , m_dialogos(dialogos)
    {
        setObjectName(QStringLiteral("TfrmRETORNOmanutencao"));
        setWindowTitle(QStringLiteral("Retorno Manutenção"));
        auto* raiz = new QVBoxLayout(this);
        m_paginas = new QTabWidget(this);
        m_grade = novaGrade({QStringLiteral("Cód."), QStringLiteral("Dt. e Hr. Cadastro"), QStringLiteral("Dt. Arquivo"), QStringLiteral("Arq. Nome"),
                             QStringLiteral("Sit."), QStringLiteral("Dt. e Hr. Processamento"), QStringLiteral("Dt. e Hr. Arquivamento"),
                             QStringLiteral("Arq. Local"), QStringLiteral("Arq. MD5")},
                            m_paginas);
        m_grade->setObjectName(QStringLiteral("gradeRetornos"));
        m_itens = novaGrade({QStringLiteral("Nosso Núm.."), QStringLiteral("Valor Doc."), QStringLiteral("Valor Pago"), QStringLiteral("Valor Recebido"),
                             QStringLiteral("Valor Juros"), QStringLiteral("Valor Desc."), QStringLiteral("Valor Despesa"), QStringLiteral("Localizado"),
                             QStringLiteral("Já Liquidado"), QStringLiteral("Liq.Lim.Prazo"), QStringLiteral("Recusado"), QStringLiteral("Sem Registro"),
                             QStringLiteral("Tipo Ocorrência"), QStringLiteral("Hist. Proc.")},
                            m_paginas);
        m_itens->setObjectName(QStringLiteral("gradeItens"));
        m_paginas->addTab(m_grade, QStringLiteral("Arquivo"));
        m_paginas->addTab(m_itens, QStringLiteral("Itens do Arquivo"));
        raiz->addWidget(m_paginas, 1);
        m_abas = new QTabBar(this);
        m_abas->setObjectName(QStringLiteral("abasSituacao"));
        // The tabs must keep the order of RetornoLogica::Aba, because the tab's index is cast to
        // it: index 2, "Não Processados", becomes NaoProcessados.
        for (const char* a : {"Todos", "Processados", "Não Processados", "Arquivados"})
            m_abas->addTab(QString::fromUtf8(a));
        m_abas->setFocusPolicy(Qt::NoFocus);
        raiz->addWidget(m_abas);
        m_barra = new BarraTeclas(this);
        const auto acao = [this](int t) { return [this, t] { executar(t); }; };
        m_barra->botao(Qt::Key_F2, QStringLiteral("F2 | Novo"), acao(Qt::Key_F2));
        m_f3 = m_barra->botao(Qt::Key_F3, QStringLiteral("F3 | Processar"), acao(Qt::Key_F3));
        m_barra->botao(Qt::Key_F4, QStringLiteral("F4 | Cancelar"), acao(Qt::Key_F4));
        m_barra->botao(Qt::Key_F5, QStringLiteral("F5 | Atualizar"), acao(Qt::Key_F5));
        m_barra->botao(Qt::Key_F7, QStringLiteral("F7 | Imprimir"), acao(Qt::Key_F7));
        m_barra->fim();
        raiz->addWidget(m_barra);
        // Connected only after the tabs were added and the bar exists. A tab bar reports a change
        // when its first tab is added, and atualizar() at that moment would use a bar not built
        // yet.
        connect(m_abas, &QTabBar::currentChanged, this, [this](int i) {
            tentar(m_dialogos, [this, i] { m_l.setAba(static_cast<RetornoLogica::Aba>(i)); });
            atualizar();
        });
        connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
            if (m_preenchendo)
                return;
            m_l.setAtual(linha);
            mostrarItens();
            m_barra->atualizar([this](int t) { return m_l.visivel(t); }, [this](int t) { return m_l.habilitado(t); });
        });
        // A double click processes the return when the button is there.
        const auto duplo = [this] {
            // Only visibility is asked here; a return no longer open is turned down by tecla(),
            // which acts only on an enabled key. A double click on an item processes the whole
            // return selected in the first tab, not that title.
            if (m_f3->isVisible())
                executar(Qt::Key_F3);
        };
        connect(m_grade, &QTableWidget::cellDoubleClicked, this, duplo);
        connect(m_itens, &QTableWidget::cellDoubleClicked, this, duplo);
        m_l.carregarDireitos();
        tentar(m_dialogos, [this] { m_l.abrir(); });
        atualizar();
        m_grade->setFocus();
    }

    RetornoLogica& logica() { return m_l; }
    QTabWidget* paginas() const { return m_paginas; }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // F6 has no button in this window but lies in the range, so it also goes to the logic and
        // is followed by a refill.
        if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F7) {
            executar(e->key());
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    void executar(int t)
    {
        tentar(m_dialogos, [this, t] { m_l.tecla(t); });
        atualizar();
    }
    // Same steps as in the list of remittances: fill under the flag, select the logic's current
    // row, lower the flag, then load the items and set the buttons once.
    void atualizar()
    {
        m_preenchendo = true;
        const auto& lista = m_l.lista();
        m_grade->setRowCount(static_cast<int>(lista.size()));
        for (int i = 0; i < lista.size(); ++i) {
            const RetornoResumo& r = lista[i];
            // Nine texts in the order of the headers. The date of the file is shown without its
            // time, and one that was not set gives an empty text.
            const QString v[] = {QString::number(r.id), dataHora(r.cadastro), r.dataArquivo.date().toString(QStringLiteral("dd/MM/yyyy")),
                                 r.nome, r.situacaoDescricao(), dataHora(r.processamento), dataHora(r.arquivamento), r.local, r.md5};
            for (int c = 0; c < 9; ++c)
                celula(m_grade, i, c, v[c], c == 0);
        }
        m_grade->resizeColumnsToContents();
        if (m_l.atual() >= 0)
            m_grade->selectRow(m_l.atual());
        m_preenchendo = false;
        mostrarItens();
        m_barra->atualizar([this](int t) { return m_l.visivel(t); }, [this](int t) { return m_l.habilitado(t); });
    }
    void mostrarItens()
    {
        const RetornoResumo* r = m_l.selecionada();
        const QList<RetornoTitulo> t = r ? m_l.titulos(r->id) : QList<RetornoTitulo>();
        m_itens->setRowCount(static_cast<int>(t.size()));
        for (int i = 0; i < t.size(); ++i) {
            const RetornoTitulo& x = t[i];
            // Fourteen texts in the order of the headers, with the money in columns 1 to 6, which
            // are right-aligned below. The column "Tipo Ocorrência" shows the occurrence's text,
            // not the number in `tipoOcorrencia`.
            const QString v[] = {x.nossoNumero, formatoBR(x.valorDocumento), formatoBR(x.valorPago), formatoBR(x.valorRecebido),
                                 formatoBR(x.juros), formatoBR(x.desconto), formatoBR(x.despesa), x.localizado, x.jaLiquidado,
                                 x.limite, x.recusado, x.semRegistro, x.ocorrencia, x.historico};
            for (int c = 0; c < 14; ++c)
                celula(m_itens, i, c, v[c], c >= 1 && c <= 6);
        }
        m_itens->resizeColumnsToContents();
    }
    RetornoLogica m_l;
    Dialogos& m_dialogos;
    QTabWidget* m_paginas;
    QTableWidget *m_grade, *m_itens;
    QTabBar* m_abas;
    BarraTeclas* m_barra;
    QPushButton* m_f3;
    bool m_preenchendo = false;
};

} // namespace

// The factories return a window not yet shown. Given a parent, Qt deletes the window with it; with
// none, the caller has to.
QWidget* criarTelaConfigCBR(TDados& dados, Dialogos& dialogos, QWidget* pai) { return new TfrmCBRconfig(dados, dialogos, pai); }
QWidget* criarTelaRemessa(TDados& dados, Dialogos& dialogos, QWidget* pai) { return new TfrmREMESSAmanutencao(dados, dialogos, pai); }
QWidget* criarTelaRetorno(TDados& dados, Dialogos& dialogos, QWidget* pai) { return new TfrmRETORNOmanutencao(dados, dialogos, pai); }
// Not registered with the menu, since it needs a remittance to edit; the list opens it through its
// `editor` function. It must go on returning a QDialog, because that caller casts the result and
// runs exec().
QWidget* criarEditorRemessa(RemessaCadastro& cadastro, Dialogos& dialogos, QWidget* pai)
{
    return new TfrmREMESSAcadastro(cadastro, dialogos, pai);
}

// Gives access to the logic behind a screen made by criarTelaRemessa(), whose class is not visible
// outside. A null pointer or another kind of window gives nullptr. The logic is part of the
// window, so the pointer is valid only as long as the window lives.
RemessaLogica* logicaRemessa(QWidget* tela)
{
    auto* t = dynamic_cast<TfrmREMESSAmanutencao*>(tela);
    return t ? &t->logica() : nullptr;
}

RetornoLogica* logicaRetorno(QWidget* tela)
{
    auto* t = dynamic_cast<TfrmRETORNOmanutencao*>(tela);
    return t ? &t->logica() : nullptr;
}

// Ties each menu item to its window's name and factory. The names are keys: "Retorno1" is also the
// menu item under which RetornoLogica reads the user's rights, so a change here has to be made
// there too.
void registrarTelasCobranca()
{
    TdtmCBR::registrar();
    registrarTela(QStringLiteral("Configurao1"), QStringLiteral("TfrmCBRconfig"), criarTelaConfigCBR);
    registrarTela(QStringLiteral("Remessa1"), QStringLiteral("TfrmREMESSAmanutencao"), criarTelaRemessa);
    registrarTela(QStringLiteral("Retorno1"), QStringLiteral("TfrmRETORNOmanutencao"), criarTelaRetorno);
}

} // namespace quorel::financeiro
