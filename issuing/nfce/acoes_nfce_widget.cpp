/*
 * Builds the dialogs for voiding, batch coupon and month's archive, and connects them and the row
 * actions to the NFC-e screen. A dialog keeps only widgets and a reference to a logic object owned
 * elsewhere, which must outlive it. A button or F key hands the typed text to that object, and its
 * answer decides whether the dialog is accepted or its fields are refreshed. instalarAcoesNFCe is
 * the way in: it stores one callback in the screen's logic, which chooses the action, runs it
 * directly or through a dialog, and then has the list located again after the actions that may
 * change rows.
 */
#include "issuing/nfce/acoes_nfce_widget.h"

#include "issuing/dmnfe.h"
#include "issuing/nfce/acoes_nfce.h"
#include "issuing/nfce/arquivo_mensal.h"
#include "issuing/nfce/cupom_lote.h"
#include "issuing/nfce/nfce_tela_widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

QPushButton* botao(const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a field
    // would then click one. Here Enter moves to the next field or adds a row, so this must stay
    // off.
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}

// Enter moves to the next field, as on every form of the program.
void enterAvanca(QDialog* d, const QList<QLineEdit*>& campos)
{
    // The last field gets no link and an empty list makes no connection: four fields give three
    // links. The target is captured as a pointer copy because the list itself is a temporary of
    // the caller.
    for (qsizetype i = 0; i + 1 < campos.size(); ++i)
        QObject::connect(campos[i], &QLineEdit::returnPressed, d, [c = campos[i + 1]] { c->setFocus(); });
}

} // namespace

// ---- Voiding --------------------------------------------------------------------------------

TfrmInutilizarNFCe::TfrmInutilizarNFCe(AcoesNFCe& acoes, const LinhaListaNFCe* linha, QWidget* pai)
    : QDialog(pai)
    , m_acoes(acoes)
{
    setWindowTitle(QStringLiteral("Inutilizar NFC-e"));
    // linha can be null, since the screen opens this panel even without a current row; the row's
    // data is read nowhere else in the dialog.
    const AcoesNFCe::Inutilizacao p = AcoesNFCe::painelInutilizacao(linha);
    auto* form = new QFormLayout;
    // Creates one field and its labelled row. The order of the calls below sets both the display
    // order and the tab order.
    const auto campo = [&](const QString& rotulo, const QString& valor) {
        auto* e = new QLineEdit(valor, this);
        form->addRow(rotulo, e);
        return e;
    };
    ano = campo(QStringLiteral("Ano:"), p.ano);
    ano->setReadOnly(true);
    modelo = campo(QStringLiteral("Modelo:"), p.modelo);
    modelo->setReadOnly(true);
    serie = campo(QStringLiteral("Série:"), p.serie);
    inicial = campo(QStringLiteral("Numeração Inicial:"), p.inicial);
    final = campo(QStringLiteral("Numeração Final:"), p.final);
    justificativa = campo(QStringLiteral("Justificativa:"), p.justificativa);
    // Nine digits at most keep each number within a 32-bit int (999999999 against 2147483647).
    // Empty text also matches, which matters because returnPressed is not emitted while the
    // validator refuses the text: Enter still moves on from an empty field.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    for (QLineEdit* e : {serie, inicial, final})
        e->setValidator(digitos);
    justificativa->setMaxLength(255);
    justificativa->setMinimumWidth(420);
    btnEnviar = botao(QStringLiteral("F5 | Enviar"), this);
    btnFechar = botao(QStringLiteral("Esc | Fechar"), this);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(btnEnviar);
    barra->addWidget(btnFechar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(barra);
    enterAvanca(this, {serie, inicial, final, justificativa});
    // Enter on the reason stops at the button instead of sending, so the range goes to the
    // authority only by an explicit press or F5.
    connect(justificativa, &QLineEdit::returnPressed, btnEnviar, [this] { btnEnviar->setFocus(); });
    connect(btnEnviar, &QPushButton::clicked, this, &TfrmInutilizarNFCe::enviar);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { enviar(); });
    inicial->setFocus();
}

void TfrmInutilizarNFCe::enviar()
{
    btnEnviar->setEnabled(false);
    hide();
    // The six texts fill AcoesNFCe::Inutilizacao by position. All are QString, so a changed member
    // order in the struct would still compile and send, say, the series as the first number.
    const bool ok = m_acoes.inutilizar({ano->text(), modelo->text(), serie->text(), inicial->text(), final->text(), justificativa->text()});
    btnEnviar->setEnabled(true);
    if (ok)
        accept();
    else
        show();
}

// ---- Batch coupon ---------------------------------------------------------------------------

TfrmLoteNFCe::TfrmLoteNFCe(CupomLote& lote, QWidget* pai)
    : QDialog(pai)
    , m_lote(lote)
{
    setWindowTitle(QStringLiteral("Importar Documentos"));
    tipo = new QComboBox(this);
    // The chosen text itself goes back to CupomLote::adicionar as the kind, so the entries must
    // stay exactly as tipos() gives them; a translated or decorated label would break that match.
    tipo->addItems(CupomLote::tipos());
    numero = new QLineEdit(this);
    numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    btnAdicionar = botao(QStringLiteral("Adicionar"), this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    topo->addWidget(tipo);
    topo->addWidget(new QLabel(QStringLiteral("Numero"), this));
    topo->addWidget(numero, 1);
    topo->addWidget(btnAdicionar);
    grade = new QTableWidget(0, 3, this);
    grade->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Total")});
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sits on the grid alone, so Delete removes a row only while the grid has the focus
    // and still edits text in the number field.
    grade->installEventFilter(this);
    total = new QLabel(this);
    total->setAlignment(Qt::AlignRight);
    btnTransmitir = botao(QStringLiteral("F5 | Transmitir"), this);
    btnSair = botao(QStringLiteral("Esc | Sair"), this);
    auto* barra = new QHBoxLayout;
    barra->addWidget(total, 1);
    barra->addWidget(btnTransmitir);
    barra->addWidget(btnSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(grade, 1);
    v->addLayout(barra);
    resize(560, 380);
    connect(numero, &QLineEdit::returnPressed, this, &TfrmLoteNFCe::adicionar);
    connect(btnAdicionar, &QPushButton::clicked, this, &TfrmLoteNFCe::adicionar);
    connect(btnTransmitir, &QPushButton::clicked, this, &TfrmLoteNFCe::transmitir);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { transmitir(); });
    // The lote is opened before this dialog is built, so the list is drawn at once and the total
    // label gets its first text here.
    mostrar();
    numero->setFocus();
}

// Redraws the whole grid from the lote, which is the only holder of the data. Grid row i is always
// list entry i, and eventFilter relies on that to delete the right one. With three rows and the
// second removed, the row count drops to two and both are refilled; setItem takes ownership and
// frees the item it replaces.
void TfrmLoteNFCe::mostrar()
{
    const auto& l = m_lote.lista();
    grade->setRowCount(int(l.size()));
    for (int i = 0; i < l.size(); ++i) {
        grade->setItem(i, 0, new QTableWidgetItem(l[i].rotuloTipo()));
        grade->setItem(i, 1, new QTableWidgetItem(QString::number(l[i].numero)));
        auto* t = new QTableWidgetItem(l[i].total.toStringBR());
        t->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(i, 2, t);
    }
    total->setText(QStringLiteral("Total: ") + m_lote.total().toStringBR());
}

// The number is cleared only when it was accepted, so a refused one stays for correction. The
// focus returns to it either way, ready for the next document.
void TfrmLoteNFCe::adicionar()
{
    if (m_lote.adicionar(tipo->currentText(), numero->text()))
        numero->clear();
    mostrar();
    numero->setFocus();
}

// A result above zero is the coupon issued and closes the dialog; zero or less leaves it open with
// the list as it was.
void TfrmLoteNFCe::transmitir()
{
    btnTransmitir->setEnabled(false);
    const int cupom = m_lote.transmitir();
    btnTransmitir->setEnabled(true);
    if (cupom > 0)
        accept();
}

// currentRow() serves directly as the list index because mostrar fills the grid in list order.
// Returning true keeps the table from handling the same key; everything else goes to QDialog.
bool TfrmLoteNFCe::eventFilter(QObject* o, QEvent* e)
{
    if (o == grade && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        m_lote.excluir(grade->currentRow());
        mostrar();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- Month's archive ------------------------------------------------------------------------

TfrmArquivoMensal::TfrmArquivoMensal(ArquivoMensal& a, QWidget* pai)
    : QDialog(pai)
    , m_arquivo(a)
{
    setWindowTitle(QStringLiteral("Gerar PDF / XML"));
    contador = new QComboBox(this);
    contador->setEditable(true);
    contador->addItems(a.contadores);
    // The combo is editable, so an address that is not among contadores still appears. It must be
    // set after addItems, which selects the first entry of a combo that was empty.
    contador->setCurrentText(a.emailContador);
    arquivo = new QLineEdit(a.arquivo, this);
    caminho = new QLineEdit(a.caminhoRelatorio, this);
    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("<b>Enviar Email</b>"), this));
    form->addRow(QStringLiteral("E-Mail Contador"), contador);
    form->addRow(QStringLiteral("Arquivo"), arquivo);
    form->addRow(QStringLiteral("Caminho Relatório"), caminho);
    arquivo->setMinimumWidth(520);
    progresso = new QProgressBar(this);
    progresso->setValue(0);
    btnGerar = botao(QStringLiteral("F5 | Gerar"), this);
    btnEnviar = botao(QStringLiteral("F6 | Enviar E-mail"), this);
    btnSair = botao(QStringLiteral("Esc | Sair"), this);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(btnGerar);
    barra->addWidget(btnEnviar);
    barra->addWidget(btnSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(progresso);
    v->addLayout(barra);
    // The maximum goes first because QProgressBar ignores a value outside its range: 150 of 200
    // would be dropped against the default maximum of 100. processEvents lets the bar repaint
    // while the work holds the thread. The callback captures this dialog, so the ArquivoMensal
    // must not run its work after the dialog is gone.
    a.progresso = [this](int pos, int max) {
        progresso->setMaximum(max);
        progresso->setValue(pos);
        QCoreApplication::processEvents();
    };
    connect(btnGerar, &QPushButton::clicked, this, &TfrmArquivoMensal::gerar);
    connect(btnEnviar, &QPushButton::clicked, this, &TfrmArquivoMensal::enviar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { gerar(); });
    new QShortcut(QKeySequence(Qt::Key_F6), this, [this] { enviar(); });
}

// Copies the typed texts into the logic object. Both actions call it first, because edits reach
// that object nowhere else.
void TfrmArquivoMensal::ler()
{
    m_arquivo.emailContador = contador->currentText();
    m_arquivo.arquivo = arquivo->text();
    m_arquivo.caminhoRelatorio = caminho->text();
}

void TfrmArquivoMensal::gerar()
{
    ler();
    btnGerar->setEnabled(false);
    m_arquivo.gerar();
    // On success this shows the standard path of the ZIP just written, replacing whatever was
    // typed; on failure the typed text comes back unchanged.
    arquivo->setText(m_arquivo.arquivo);
    btnGerar->setEnabled(true);
}

// Sends the file named in the field, which the user may have changed since the archive was
// generated.
void TfrmArquivoMensal::enviar()
{
    ler();
    btnEnviar->setEnabled(false);
    m_arquivo.enviarEmail();
    btnEnviar->setEnabled(true);
}

// ---- The screen's hook ----------------------------------------------------------------------

void instalarAcoesNFCe(TfrmNFCe& tela, TDados& dados, Dialogos& dialogos, TdmNFe& nfe)
{
    // Shared because std::function needs a copyable callable; the captured pointer keeps the
    // actions alive as long as the screen holds the callback. dados, dialogos and nfe are captured
    // by reference and must outlive it.
    auto acoes = std::make_shared<AcoesNFCe>(dados, dialogos, nfe);
    tela.logica().outrasAcoes = [acoes, &dados, &dialogos, &nfe](NFCeLogica& l, NFCeLogica::Acao a, QWidget* pai) -> bool {
        const LinhaListaNFCe* atual = l.corrente();
        bool feito = false;
        switch (a) {
        case NFCeLogica::Acao::Cancelar:
            if (!atual)
                return false;
            feito = acoes->cancelar(*atual);
            break;
        case NFCeLogica::Acao::Inutilizar: {
            TfrmInutilizarNFCe d(*acoes, atual, pai);
            feito = d.exec() == QDialog::Accepted;
            break;
        }
        case NFCeLogica::Acao::Recuperar:
            if (!atual)
                return false;
            {
                // recuperar wants a position, so the current row is looked up by codigo. With
                // codes 12, 15 and 19 listed and 15 current, i is 1, and recovering all covers 15
                // and 19.
                int i = 0;
                while (i < l.registros().size() && l.registros()[i].codigo != atual->codigo)
                    ++i;
                feito = acoes->recuperar(l.registros(), i);
            }
            break;
        // Printing, e-mail and WhatsApp return at once, without locating the list again.
        case NFCeLogica::Acao::Imprimir: return atual && acoes->imprimir(*atual);
        case NFCeLogica::Acao::Email: return atual && acoes->email(*atual, pai);
        case NFCeLogica::Acao::Whats: return atual && acoes->whats(*atual);
        case NFCeLogica::Acao::Agrupar: {
            CupomLote lote(dados, dialogos);
            // Must come before the dialog, whose constructor already draws the list.
            lote.abrir();
            nfe.ConfiguraNFCe();
            TfrmLoteNFCe d(lote, pai);
            feito = d.exec() == QDialog::Accepted;
            break;
        }
        case NFCeLogica::Acao::FecharMes: {
            ArquivoMensal arq(dados, dialogos, nfe, l);
            // abrir has already shown its own message on each path that returns false. arq is
            // declared before the dialog so that it is destroyed after it, and the result is true
            // however the dialog is closed.
            if (!arq.abrir())
                return false;
            TfrmArquivoMensal d(arq, pai);
            d.exec();
            return true;
        }
        default: return false;
        }
        // Runs even when the action failed, since a recovery of several rows that ended in an
        // error may already have changed the earlier ones.
        l.localiza();
        return feito;
    };
}

} // namespace quorel::issuing
