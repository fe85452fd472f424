/*
 * Lays out the dialogs that settle one title or a batch of them; the same code serves receivables
 * and payables through the caption tables at the end. DialogoBaixaTitulo supplies the shared
 * pieces and names the value fields after their columns, so that they can be found again by name.
 * Leaving a value field runs a step of the logic and then mostrar(), which writes the logic's
 * values back into the fields. In the other direction, escrever() first finishes a pending edit
 * and then copies the dialog's choices into the logic. The amounts therefore live in the logic,
 * and the fields only show them.
 */
#include "finance/tela_baixa_titulo.h"

#include "finance/campos_tela.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::financeiro {

// Searches the dialog's children by object name, at any depth. The result is null when no line
// edit bears that name, so callers that cannot be sure of the field have to test it.
QLineEdit* DialogoBaixaTitulo::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

// Hands the form layout back through `f`, already installed on the group box, which is what
// linhaNegrito needs to find a parent for its labels.
QGroupBox* DialogoBaixaTitulo::grupoDadosConta(QFormLayout*& f)
{
    auto* g = new QGroupBox(QStringLiteral("Dados da Conta"), this);
    f = new QFormLayout(g);
    return g;
}

QLabel* DialogoBaixaTitulo::linhaNegrito(QFormLayout* f, const QString& rotulo, const QString& valor)
{
    auto* v = new QLabel(valor, f->parentWidget());
    QFont fonte = v->font();
    fonte.setBold(true);
    v->setFont(fonte);
    f->addRow(rotulo, v);
    return v;
}

QComboBox* DialogoBaixaTitulo::comboPlano(QWidget* pai, const QList<OpcaoCodigo>& planos, int plano, const QString& nome)
{
    m_plano = tela::comboCodigos(pai, planos, plano, nome);
    // Filling the list chooses its first entry; an entry the logic does not name stays unchosen.
    m_plano->setCurrentIndex(plano > 0 ? m_plano->findData(plano) : -1);
    return m_plano;
}

// Returns the row's container, while the two fields come back through the reference parameters.
// `somenteLeitura` applies to both, so a percentage cannot be typed where its amount is fixed.
QWidget* DialogoBaixaTitulo::parPercentualValor(QWidget* pai, QLineEdit*& perc, QLineEdit*& valor, const QString& nomePerc,
                                                const QString& nomeValor, bool somenteLeitura)
{
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    perc = tela::campoValor(w, nomePerc, somenteLeitura);
    perc->setMaximumWidth(70);
    l->addWidget(perc);
    l->addWidget(new QLabel(QStringLiteral("%"), w));
    valor = tela::campoValor(w, nomeValor, somenteLeitura);
    l->addWidget(valor);
    l->addStretch();
    return w;
}

QDateEdit* DialogoBaixaTitulo::caixaData(QWidget* pai, const QDate& d, const QString& nome)
{
    auto* e = new QDateEdit(d, pai);
    e->setObjectName(nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

// The table takes its column count from `titulos`, so a row must not hold more cells than there
// are captions. It is for reading only: cells cannot be edited and the grid takes no focus, which
// keeps the keyboard in the payment fields.
QTableWidget* DialogoBaixaTitulo::gradeTitulos(const QStringList& titulos, const QList<QStringList>& linhas)
{
    auto* g = new QTableWidget(int(linhas.size()), int(titulos.size()), this);
    g->setObjectName(QStringLiteral("gradeContas"));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setFocusPolicy(Qt::NoFocus);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    g->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < linhas.size(); ++i)
        for (int c = 0; c < linhas[i].size(); ++c) {
            auto* it = new QTableWidgetItem(linhas[i][c]);
            // Columns 1 and 2 are the document and the due date and stay left-aligned; the rest
            // are numbers. A column inserted before them would shift this test.
            if (c != 1 && c != 2)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Shading begins with the first row, since i counts from 0: rows 0, 2 and 4 are
            // coloured.
            if (i % 2 == 0)
                it->setBackground(tela::kImpar);
            g->setItem(i, c, it);
        }
    return g;
}

QHBoxLayout* botoesGravarCancelar(DialogoLancamento* d, bool cancelarPergunta)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    QPushButton* gravarB = tela::botaoAcao(d, b, QStringLiteral("F5 | Gravar"));
    gravarB->setObjectName(QStringLiteral("btnGravar"));
    QPushButton* cancelarB = tela::botaoAcao(d, b, QStringLiteral("Esc | Cancelar"));
    for (QPushButton* x : {gravarB, cancelarB})
        x->setMinimumWidth(130);
    // The button is disabled while gravar() runs, so a second click during a message or report
    // opened by it cannot start another save. It is enabled again afterwards because the dialog
    // may stay open, for instance when the save did not go through.
    QObject::connect(gravarB, &QPushButton::clicked, d, [d, gravarB] {
        gravarB->setEnabled(false);
        d->gravar();
        gravarB->setEnabled(true);
    });
    // reject() is virtual, so the call through QDialog still reaches the dialog's own version and
    // its question. done() closes with the same result but passes by that version, hence no
    // question.
    QObject::connect(cancelarB, &QPushButton::clicked, d, [d, cancelarPergunta] {
        // Through QDialog, where it is public: the dialog's own reject() asks the logic.
        if (cancelarPergunta)
            static_cast<QDialog*>(d)->reject();
        else
            d->done(QDialog::Rejected);
    });
    return b;
}

// Runs `passo` with the field's value when the edit ends, by Enter or by loss of focus, then
// redraws. The redraw follows each step because one amount moves others: a new interest percentage
// also changes the interest, the balance with interest and the total.
void DialogoBaixaTitulo::aoSair(QLineEdit* e, std::function<void(Currency)> passo)
{
    connect(e, &QLineEdit::editingFinished, this, [this, e, passo = std::move(passo)] {
        passo(tela::lerValor(e));
        mostrar();
    });
}

// Creates the value rows in their order on screen and keeps the names in m_nomes. It has to run
// before mostrarValores and concluirEdicao, which look the fields up by those names.
void DialogoBaixaTitulo::linhasValores(QFormLayout* f, QWidget* pai, const NomesValores& n, const QString& rotuloTotal,
                                       const QString& rotuloPago, bool jurosSomenteLeitura)
{
    m_nomes = n;
    const auto nome = [](const char* c) { return QString::fromLatin1(c); };
    // These pointers only receive the output of parPercentualValor; later access goes through
    // campo() and the object names.
    QLineEdit *percJuros = nullptr, *juros = nullptr, *percDesconto = nullptr, *desconto = nullptr;
    f->addRow(QStringLiteral("Saldo:"), tela::campoValor(pai, nome(n.saldo), true));
    f->addRow(QStringLiteral(" Juros:"), parPercentualValor(pai, percJuros, juros, nome(n.percJuros), nome(n.juros), jurosSomenteLeitura));
    f->addRow(QStringLiteral("Saldo com Juros:"), tela::campoValor(pai, nome(n.saldoComJuros), true));
    f->addRow(QStringLiteral("Desconto:"), parPercentualValor(pai, percDesconto, desconto, nome(n.percDesconto), nome(n.desconto)));
    f->addRow(rotuloTotal, tela::campoValor(pai, nome(n.total), true));
    // The amount paid can be typed, unlike the balance, the balance with interest and the total,
    // which are results.
    f->addRow(rotuloPago, tela::campoValor(pai, nome(n.pago)));
}

// Pairs each column name with its amount and writes it in Brazilian format. A name without a field
// in this dialog is skipped.
void DialogoBaixaTitulo::mostrarValores(const ValoresBaixa& v) const
{
    const std::pair<const char*, Currency> valores[] = {
        {m_nomes.saldo, v.saldo},
        {m_nomes.percJuros, v.percJuros},
        {m_nomes.juros, v.juros},
        {m_nomes.saldoComJuros, v.saldoComJuros},
        {m_nomes.percDesconto, v.percDesconto},
        {m_nomes.desconto, v.desconto},
        {m_nomes.total, v.total},
        {m_nomes.pago, v.pago},
    };
    // setText does not emit editingFinished, so redrawing from within a field's exit step does not
    // start that step again.
    for (const auto& [nome, valor] : valores)
        if (QLineEdit* e = campo(QString::fromLatin1(nome)))
            e->setText(formatoBR(valor));
}

// Saving from the keyboard can leave the cursor in a field whose new text the logic has not seen.
// Emitting editingFinished for the focused field runs its aoSair step at once, so the logic is up
// to date when this returns. The fields that are results need no such step and are not in the
// list.
void DialogoBaixaTitulo::concluirEdicao() const
{
    for (const char* c : {m_nomes.percJuros, m_nomes.juros, m_nomes.percDesconto, m_nomes.desconto, m_nomes.pago})
        if (QLineEdit* e = campo(QString::fromLatin1(c)); e && e->hasFocus())
            emit e->editingFinished();
}

using namespace tela;

// --- the settlement of one title ----------------------------------------------------------------

namespace {

// Where the side offers a receipt, it is shown on screen unless the caller shows it.
void mostrarRelatorioNaTela(MostrarRelatorio& mostrar, QWidget* pai)
{
    if (!mostrar)
        mostrar = [pai](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
            relatorio::visualizarRelatorio(pai, m, d, v);
        };
}

} // namespace

TfrmBaixaTitulo::TfrmBaixaTitulo(BaixaTituloLogica& logica, const TelaBaixa& tela, QWidget* pai)
    : DialogoBaixa(logica, pai)
{
    setObjectName(tela.objeto);
    setWindowTitle(tela.titulo);
    resize(900, tela.altura);
    mostrarRelatorioNaTela(m_logica.mostrarRelatorio, this);
    auto* l = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);

    const ContaTitulo& c = logica.conta();
    QFormLayout* fc = nullptr;
    QGroupBox* dadosConta = grupoDadosConta(fc);
    // The title's values by TelaBaixa::Dado.
    const QString valores[] = {c.razao, c.doc, dataBR(c.emissao), dataBR(c.vencimento), formatoBR(c.juros), formatoBR(c.valor),
                               formatoBR(c.desconto), formatoBR(c.pago), formatoBR(c.restante)};
    for (const auto& [dado, rotulo] : tela.dados) {
        // Where the side charges interest for delay, the interest row carries a red caption about
        // the delay beside its value. Only then is m_atraso created.
        if (dado == TelaBaixa::Juros && logica.lado().jurosPorAtraso) {
            auto* juros = new QWidget(dadosConta);
            auto* lj = new QHBoxLayout(juros);
            lj->setContentsMargins(0, 0, 0, 0);
            m_atraso = new QLabel(logica.legendaAtraso(), juros);
            m_atraso->setObjectName(QStringLiteral("lblAtraso"));
            m_atraso->setStyleSheet(QStringLiteral("color: red;"));
            lj->addWidget(new QLabel(valores[dado], juros));
            lj->addSpacing(12);
            lj->addWidget(m_atraso);
            lj->addStretch();
            fc->addRow(rotulo, juros);
        } else if (QLabel* valor = linhaNegrito(fc, rotulo, valores[dado]); dado == TelaBaixa::Pessoa) {
            valor->setWordWrap(true);
        }
    }
    corpo->addWidget(dadosConta, 1);

    auto* pagamento = new QGroupBox(tela.grupo, this);
    auto* f = new QFormLayout(pagamento);
    f->addRow(QStringLiteral("Plano de Contas:"), comboPlano(pagamento, logica.planos(), logica.plano, QStringLiteral("FKPLANO")));
    // Without formaECheque neither the payment method nor the cheque number gets a widget, which
    // is why escrever() tests m_forma and m_cheque before reading them.
    if (tela.formaECheque) {
        m_forma = comboCodigos(pagamento, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FORMA_PGTO"));
        f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    }
    m_conta = comboCodigos(pagamento, logica.contas(), logica.contaDestino, QStringLiteral("FKCONTA"));
    f->addRow(tela.conta, m_conta);
    linhasValores(f, pagamento, kValoresBaixa, tela.rotuloTotal, tela.rotuloPago);
    m_data = caixaData(pagamento, logica.data, QStringLiteral("DATA"));
    f->addRow(tela.rotuloData, m_data);
    if (tela.formaECheque) {
        m_cheque = new QLineEdit(logica.numeroCheque, pagamento);
        m_cheque->setObjectName(QStringLiteral("NUMERO_CHEQUE"));
        m_cheque->setMaximumWidth(130);
        f->addRow(QStringLiteral("Número Cheque:"), m_cheque);
    }
    corpo->addWidget(pagamento, 1);
    l->addLayout(botoesGravarCancelar(this, tela.cancelarPergunta));

    // Field exits: the logic recomputes only what a changed value moves.
    aoSairValores<BaixaTituloLogica>(m_logica, &BaixaTituloLogica::sairPercJuros, &BaixaTituloLogica::sairJuros, &BaixaTituloLogica::sairPercDesconto,
                                     &BaixaTituloLogica::sairDesconto, [this](Currency v) { m_logica.sairPago(v); });
    // The value fields are created empty of amounts, so the first display comes from the logic
    // once they exist.
    mostrar();
    m_plano->setFocus();
}

// The amounts go by position, so their order must follow the members of ValoresBaixa. The balance
// shown is the logic's valorParcela, and two of the others are computed on the call.
void TfrmBaixaTitulo::mostrar()
{
    const BaixaTituloLogica& b = m_logica;
    mostrarValores({b.valorParcela, b.percJuros, b.juros, b.saldoComJuros(), b.percDesconto, b.desconto, b.tSaldo(), b.valorPago});
}

void TfrmBaixaTitulo::escrever()
{
    // A pending edit reaches its column first.
    concluirEdicao();
    // Moving the focus to the date makes the value field lose it now. An exit step triggered by
    // that runs here, ahead of the reads below, and not after the values have been taken.
    m_data->setFocus();
    m_logica.plano = codigoEscolhido(m_plano);
    if (m_forma)
        m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.contaDestino = codigoEscolhido(m_conta);
    m_logica.data = m_data->date();
    if (m_cheque)
        m_logica.numeroCheque = m_cheque->text();
    // The paid amount goes through the same step as a field exit instead of being assigned, so the
    // logic treats it as it would a typed value.
    m_logica.sairPago(lerValor(campoPago()));
}

// --- the batch settlement ------------------------------------------------------------------------

TfrmBaixaLote::TfrmBaixaLote(BaixaLoteLogica& logica, const TelaLote& tela, QWidget* pai)
    : DialogoBaixa(logica, pai)
{
    setObjectName(tela.objeto);
    setWindowTitle(tela.titulo);
    resize(900, tela.altura);
    mostrarRelatorioNaTela(m_logica.mostrarRelatorio, this);
    auto* l = new QVBoxLayout(this);
    auto* cab = new QLabel(tela.pessoa + logica.nomePessoa(), this);
    QFont fc = cab->font();
    fc.setBold(true);
    cab->setFont(fc);
    l->addWidget(cab);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);
    QStringList titulos {QStringLiteral("Número"), QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Saldo")};
    // Captions and row cells are extended under the same flag; both must change together to keep
    // the grid's columns matched.
    if (tela.diasEJuros)
        titulos << QStringLiteral("Dias") << QStringLiteral("Juros");
    QList<QStringList> linhas;
    for (const SelecionadaLote& s : logica.selecionadas()) {
        linhas.append({QString::number(s.codigo), s.doc, dataBR(s.vencimento), formatoBR(s.restante)});
        // Rounding is for display only: an interest of 2.345 appears as 2,35, while the logic's
        // own figure is left as it is.
        if (tela.diasEJuros)
            linhas.last() << QString::number(s.diasAtraso) << formatoBR(arred2(s.juros));
    }
    corpo->addWidget(gradeTitulos(titulos, linhas), 1);

    auto* lote = new QGroupBox(tela.grupo, this);
    auto* f = new QFormLayout(lote);
    // The batch number is not among the names in m_nomes, so mostrarValores does not touch it and
    // writing it once is enough.
    auto* numero = campoValor(lote, QStringLiteral("CODIGO"), true);
    numero->setText(QString::number(logica.codigo));
    f->addRow(QStringLiteral("Número do Lote:"), numero);
    // The date box is created once here and put into the form either now or after the values, as
    // dataPrimeiro says. The two tests must stay opposite, or the row would be missing or added
    // twice.
    m_data = caixaData(lote, logica.data, QStringLiteral("DATA"));
    if (tela.dataPrimeiro)
        f->addRow(QStringLiteral("Recebido Em:"), m_data);
    f->addRow(QStringLiteral("Plano de Contas:"), comboPlano(lote, logica.planos(), logica.plano, QStringLiteral("FK_PLANO")));
    m_conta = comboCodigos(lote, logica.contas(), logica.conta, QStringLiteral("FK_CONTA"));
    f->addRow(tela.conta, m_conta);
    m_forma = comboCodigos(lote, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FPG"));
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    // The name of the paid column differs by side, TOTAL_RECEBIDO or TOTAL_PAGO, so the set of
    // names is built from the caption table.
    linhasValores(f, lote, valoresLote(tela.colunaPago), tela.rotuloTotal, tela.rotuloPago, logica.jurosSomenteLeitura());
    if (!tela.dataPrimeiro)
        f->addRow(QStringLiteral("Recebido Em:"), m_data);
    corpo->addWidget(lote, 1);
    l->addLayout(botoesGravarCancelar(this, tela.cancelarPergunta));

    aoSairValores<BaixaLoteLogica>(m_logica, &BaixaLoteLogica::sairJurosPerc, &BaixaLoteLogica::sairJurosValor,
                                   &BaixaLoteLogica::sairDescontoPerc, &BaixaLoteLogica::sairDescontoValor,
                                   [this](Currency v) { m_logica.sairTotalPago(v); });
    mostrar();
    // The cursor starts in the first field of the form that can be changed, which depends on where
    // the date was placed.
    if (tela.dataPrimeiro)
        m_data->setFocus();
    else
        m_plano->setFocus();
}

// By position again, in the order of ValoresBaixa. Here the balance with interest and the total
// are stored in the logic and not computed on the call.
void TfrmBaixaLote::mostrar()
{
    const BaixaLoteLogica& b = m_logica;
    mostrarValores({b.saldo, b.jurosPerc, b.jurosValor, b.totalComJuros, b.descontoPerc, b.descontoValor, b.totalFinal, b.totalPago});
}

// Follows the same order as the single settlement: pending edit, focus away, then the reads. The
// total paid is assigned directly, since a pending edit of it has already gone through
// sairTotalPago.
void TfrmBaixaLote::escrever()
{
    concluirEdicao();
    m_data->setFocus();
    m_logica.data = m_data->date();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.conta = codigoEscolhido(m_conta);
    m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.totalPago = lerValor(campoPago());
}

// --- the two sides' captions ----------------------------------------------------------------------

const TelaBaixa& telaBaixaReceber()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Designated initialisers must follow the order in which TelaBaixa declares its
    // members. The order of `dados` is the order of the rows on screen.
    static const TelaBaixa t {.objeto = QStringLiteral("TfrmBaixaReceber"),
                              .titulo = QStringLiteral("Baixar - Contas à Receber"),
                              .altura = 500,
                              .dados = {{TelaBaixa::Pessoa, QStringLiteral("Cliente:")}, {TelaBaixa::Documento, QStringLiteral("Documento:")}, {TelaBaixa::Emissao, QStringLiteral("Emissão:")}, {TelaBaixa::Vencimento, QStringLiteral("Vencimento:")}, {TelaBaixa::Valor, QStringLiteral("Valor:")}, {TelaBaixa::Juros, QStringLiteral("Juros Recebido:")}, {TelaBaixa::Desconto, QStringLiteral("Desconto Concedido:")}, {TelaBaixa::Pago, QStringLiteral("Valor Recebido:")}, {TelaBaixa::Restante, QStringLiteral("Valor à Recebido:")}},
                              .grupo = QStringLiteral("Recebimento"),
                              .conta = QStringLiteral("Conta de Destino:"),
                              .rotuloTotal = QStringLiteral("Valor à Receber:"),
                              .rotuloPago = QStringLiteral("Valor Recebido:"),
                              .rotuloData = QStringLiteral("Recebido Em:"),
                              .formaECheque = true,
                              .cancelarPergunta = true};
    return t;
}

const TelaBaixa& telaBaixaPagar()
{
    // With formaECheque false the form has two rows fewer than the receivables' one, and the
    // window is lower to match: 460 against 500. With cancelarPergunta false the Cancel button
    // closes the dialog without asking.
    static const TelaBaixa t {.objeto = QStringLiteral("TfrmBaixaPagar"),
                              .titulo = QStringLiteral("Baixar - Contas à Pagar"),
                              .altura = 460,
                              .dados = {{TelaBaixa::Pessoa, QStringLiteral("Fornecedor:")}, {TelaBaixa::Documento, QStringLiteral("Documento:")}, {TelaBaixa::Emissao, QStringLiteral("Emissão:")}, {TelaBaixa::Vencimento, QStringLiteral("Vencimento:")}, {TelaBaixa::Juros, QStringLiteral("Juros Pago:")}, {TelaBaixa::Valor, QStringLiteral("Valor:")}, {TelaBaixa::Desconto, QStringLiteral("Desconto Recebido:")}, {TelaBaixa::Pago, QStringLiteral("Valor Pago:")}, {TelaBaixa::Restante, QStringLiteral("Valor à Pagar:")}},
                              .grupo = QStringLiteral("Pagamento"),
                              .conta = QStringLiteral("Conta de Origem:"),
                              .rotuloTotal = QStringLiteral("Valor à Pagar:"),
                              .rotuloPago = QStringLiteral("Valor Pago:"),
                              .rotuloData = QStringLiteral("Pago Em:"),
                              .formaECheque = false,
                              .cancelarPergunta = false};
    return t;
}

const TelaLote& telaLoteReceber()
{
    // diasEJuros adds the days late and the interest to the grid, giving six columns instead of
    // four.
    static const TelaLote t {.objeto = QStringLiteral("TfrmBaixaReceberLote"),
                             .titulo = QStringLiteral("Baixar - Contas à Receber em Lote"),
                             .altura = 560,
                             .pessoa = QStringLiteral("Cliente: "),
                             .diasEJuros = true,
                             .grupo = QStringLiteral("Recebimento"),
                             .conta = QStringLiteral("Conta de Destino:"),
                             .colunaPago = "TOTAL_RECEBIDO",
                             .rotuloTotal = QStringLiteral("Total à Receber:"),
                             .rotuloPago = QStringLiteral("Total  Recebido:"),
                             .dataPrimeiro = true,
                             .cancelarPergunta = true};
    return t;
}

const TelaLote& telaLotePagar()
{
    // Here the date comes after the values, so the chart-of-accounts box is the first to receive
    // the focus.
    static const TelaLote t {.objeto = QStringLiteral("TfrmBaixaPagarLote"),
                             .titulo = QStringLiteral("Baixar - Contas à Pagar em Lote"),
                             .altura = 540,
                             .pessoa = QStringLiteral("Fornecedor: "),
                             .diasEJuros = false,
                             .grupo = QStringLiteral("Pagamento"),
                             .conta = QStringLiteral("Conta de Origem:"),
                             .colunaPago = "TOTAL_PAGO",
                             .rotuloTotal = QStringLiteral("Total  à Pagar:"),
                             .rotuloPago = QStringLiteral("Total Pago:"),
                             .dataPrimeiro = false,
                             .cancelarPergunta = false};
    return t;
}

} // namespace quorel::financeiro
