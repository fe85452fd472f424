/*
 * Shows the closing summary of one session and turns buttons, keys and the typed amount into calls
 * on ResumoCaixaLogica, which does the sums and the database work. The constructor only builds the
 * widgets; the first show loads the data, and atualizar then copies lines, totals and display
 * flags to the screen. Printing and the receipt read the counted cash, have the closing line
 * stored, refresh the screen and only then open a report. Finalising closes the dialog on success.
 * Errors raised by the logic's loading, checks and writes appear as messages.
 */
#include "pos/cash/fechamento_widget.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "report/ui/visualizacao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel::pos {

TfrmResumoCaixa::TfrmResumoCaixa(TDados& dados, Dialogos& dialogos, int lote, int usuario, int tag, bool vwResumo,
                                 const QString& vConta, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, lote, usuario, tag, vwResumo)
{
    m_logica.vConta = vConta;
    setObjectName(QStringLiteral("frmResumoCaixa"));
    setWindowTitle((tag == 1 ? QStringLiteral("Resumo Caixa - Usuário:") : QStringLiteral("Fechamento de Caixa - Usuário:"))
                   + dados.vUsuario);
    resize(760, 600);
    setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; font-weight: bold; min-height: 38px; min-width: 140px; }"
                                 "QLineEdit#edtValor { font-size: 20px; min-height: 36px; }"));
    // The data is gathered at each call, so a report shows the lines as last reloaded. Names the
    // layout asks for are answered by the logic's variavel.
    visualizar = [this](const QString& modelo) {
        relatorio::visualizarRelatorio(this, modelo, m_logica.dadosRelatorio(),
                                       [this](const QString& nome) { return m_logica.variavel(nome); });
    };

    auto* raiz = new QVBoxLayout(this);
    // The counter runs without window frames: the caption is repeated inside.
    auto* titulo = new QLabel(windowTitle());
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: white; padding: 6px; background: #1d2a36;"));
    raiz->addWidget(titulo);
    m_grade = new QTableWidget(0, 3);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Histórico"), QStringLiteral("Entrada"), QStringLiteral("Saída")});
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->verticalHeader()->setVisible(false);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid takes no focus, so typing stays in the amount field.
    m_grade->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(m_grade, 1);

    m_totais = new QWidget;
    m_totais->setObjectName(QStringLiteral("pnTotais"));
    auto* gt = new QGridLayout(m_totais);
    // Adds a caption and its value label in one row and returns the value label, which atualizar
    // fills later.
    const auto rotulo = [&](int linha, const QString& texto) {
        gt->addWidget(new QLabel(texto), linha, 0);
        auto* v = new QLabel;
        v->setAlignment(Qt::AlignRight);
        v->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        gt->addWidget(v, linha, 1);
        return v;
    };
    m_entrada = rotulo(0, QStringLiteral("Total de Entrada:"));
    m_saida = rotulo(1, QStringLiteral("Total de Saída:"));
    m_total = rotulo(2, QStringLiteral("Saldo Total:"));
    m_dinheiro = rotulo(3, QStringLiteral("Saldo em Dinheiro:"));
    m_dinheiro->setObjectName(QStringLiteral("Label3"));
    raiz->addWidget(m_totais);

    auto* linhaValor = new QHBoxLayout;
    m_rotuloValor = new QLabel(QStringLiteral("Informe o dinheiro em Caixa:"));
    m_rotuloValor->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    m_valor = new QLineEdit;
    m_valor->setObjectName(QStringLiteral("edtValor"));
    m_valor->setAlignment(Qt::AlignRight);
    linhaValor->addWidget(m_rotuloValor);
    linhaValor->addWidget(m_valor, 1);
    raiz->addLayout(linhaValor);

    auto* botoes = new QHBoxLayout;
    m_imprimir = new QPushButton(QStringLiteral("F2 Imprimir"));
    m_recibo = new QPushButton(QStringLiteral("F2 Recibo"));
    m_finalizar = new QPushButton(QStringLiteral("F10 Finalizar"));
    auto* sairTela = new QPushButton(QStringLiteral("Esc | Sair"));
    connect(sairTela, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {m_imprimir, m_recibo, m_finalizar, sairTela}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the amount
        // field could then press one of them.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(m_imprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(m_recibo, &QPushButton::clicked, this, [this] { btnReciboClick(); });
    connect(m_finalizar, &QPushButton::clicked, this, [this] { btnFinalizarClick(); });

    // The print choices of "F2 Imprimir".
    m_painelImpressao = new QWidget;
    m_painelImpressao->setObjectName(QStringLiteral("pnImpressao"));
    auto* lp = new QHBoxLayout(m_painelImpressao);
    lp->addWidget(new QLabel(QStringLiteral("Impressão | Resumo Caixa")));
    auto* ver = new QPushButton(QStringLiteral("Visualizar"));
    auto* bobina = new QPushButton(QStringLiteral("Bobina"));
    auto* sair = new QPushButton(QStringLiteral("Sair"));
    // The cashier picks with Tab or the arrows and Enter; Esc leaves the choice, not the summary.
    for (QPushButton* b : {ver, bobina, sair}) {
        // Unlike the main buttons, these react to Enter while focused. The button handles the key
        // itself, so the dialog's keyPressEvent, which swallows Enter, does not get in the way.
        b->setAutoDefault(true);
        b->installEventFilter(this);
        lp->addWidget(b);
    }
    // This order is the one the arrows follow, and the first button gets the focus when the panel
    // opens.
    m_botoesPainel = {ver, bobina, sair};
    connect(ver, &QPushButton::clicked, this, [this] {
        // Hidden before the report opens, so the operator returns to the summary and not to the
        // choice.
        esconderPainel();
        visualizar(QStringLiteral("RelResumoCaixa.fr3"));
    });
    connect(bobina, &QPushButton::clicked, this, [this] {
        esconderPainel();
        visualizar(QStringLiteral("RelResumoCaixaBobina.fr3"));
    });
    connect(sair, &QPushButton::clicked, this, [this] { esconderPainel(); });
    m_painelImpressao->hide();
    raiz->addWidget(m_painelImpressao);
}

// The numbers are positions in the list below, so both must keep the same order. The static table
// holds positions and not pointers because it is shared by all windows of this class, while the
// list is built from this one. An unknown name gives nullptr.
QWidget* TfrmResumoCaixa::componente(const QString& nome) const
{
    static const QHash<QString, int> indices {{QStringLiteral("btnImprimir"), 0}, {QStringLiteral("btnRecibo"), 1}, {QStringLiteral("btnFinalizar"), 2}, {QStringLiteral("pnTotais"), 3}, {QStringLiteral("lblValor"), 4}, {QStringLiteral("pnImpressao"), 5}};
    const QList<QWidget*> w {m_imprimir, m_recibo, m_finalizar, m_totais, m_rotuloValor, m_painelImpressao};
    return indices.contains(nome) ? w[indices.value(nome)] : nullptr;
}

void TfrmResumoCaixa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can receive further show events, for example when restored. Loading again would
    // rebuild the summary and overwrite the amount already typed.
    if (m_mostrado)
        return;
    m_mostrado = true;
    try {
        m_logica.FormShow();
    } catch (const std::exception& ex) {
        // The window stays open after a failed load, with whatever the logic holds at that point.
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
    }
    // The counted-cash field starts with the expected cash.
    m_valor->setText(m_logica.Dinheiro().toStringBR(2));
    atualizar();
    // The text is selected so that the first digit typed replaces it.
    if (m_logica.mostraContado) {
        m_valor->setFocus();
        m_valor->selectAll();
    }
}

// Copies the state of the logic to the widgets without computing anything, so it must be called
// after each operation that reloads the lines.
void TfrmResumoCaixa::atualizar()
{
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        m_grade->setItem(i, 0, new QTableWidgetItem(l.historico));
        for (int c = 1; c <= 2; ++c) {
            auto* it = new QTableWidgetItem((c == 1 ? l.entrada : l.saida).toStringBR(2));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns its items and deletes the one replaced, so refreshing does not pile
            // them up.
            m_grade->setItem(i, c, it);
        }
    }
    m_entrada->setText(m_logica.TEntrada().toStringBR(2));
    m_saida->setText(m_logica.TSaida().toStringBR(2));
    m_total->setText(m_logica.TTotal().toStringBR(2));
    m_dinheiro->setText(m_logica.Dinheiro().toStringBR(2));
    m_totais->setVisible(m_logica.mostraTotais);
    // The amount columns go with the totals panel; otherwise a blind closing would still reveal
    // the amounts line by line.
    m_grade->setColumnHidden(1, !m_logica.mostraTotais);
    m_grade->setColumnHidden(2, !m_logica.mostraTotais);
    m_rotuloValor->setVisible(m_logica.mostraContado);
    m_valor->setVisible(m_logica.mostraContado);
    // These visibilities also decide what F2 and F10 do, since keyPressEvent asks the buttons.
    m_imprimir->setVisible(m_logica.mostraImprimir);
    m_recibo->setVisible(m_logica.mostraRecibo);
    m_finalizar->setVisible(m_logica.mostraFinalizar);
}

// On false the operator has already been told, so callers just return. The amount is assigned only
// after a successful reading and is otherwise left unchanged.
bool TfrmResumoCaixa::contado(Currency& valor)
{
    try {
        valor = ResumoCaixaLogica::lerContado(m_valor->text());
        return true;
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Aviso);
        return false;
    }
}

void TfrmResumoCaixa::btnImprimirClick()
{
    try {
        // Only the sale screen's summary stores a counted amount before printing; from the report
        // screen the stored lines are printed as they are.
        if (m_logica.tag() == 1) {
            Currency v;
            if (!contado(v))
                return;
            m_logica.prepararImpressao(v);
            atualizar();
        }
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Aviso);
        return;
    }
    // With tag 1 the closing line just written guarantees a line here. With tag 2 a session
    // without stored lines opens no panel.
    if (!m_logica.linhas().isEmpty()) {
        m_painelImpressao->show();
        m_botoesPainel.first()->setFocus();
    }
}

void TfrmResumoCaixa::esconderPainel()
{
    m_painelImpressao->hide();
    // From the report screen the amount field is hidden and cannot take the focus back.
    if (m_valor->isVisible()) {
        m_valor->setFocus();
        m_valor->selectAll();
    }
}

bool TfrmResumoCaixa::eventFilter(QObject* obj, QEvent* e)
{
    // Inside the print choice the arrows and Tab go round its three buttons only.
    const int i = int(m_botoesPainel.indexOf(qobject_cast<QPushButton*>(obj)));
    // An object that is not one of the three buttons gives index -1 and goes on to the base class.
    if (e->type() == QEvent::KeyPress && i >= 0) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        const int passo = k == Qt::Key_Right || k == Qt::Key_Tab ? 1 : k == Qt::Key_Left || k == Qt::Key_Backtab ? -1
                                                                                                                 : 0;
        if (passo != 0) {
            const int n = int(m_botoesPainel.size());
            // Adding n keeps the index from going negative: with three buttons, left from the
            // first gives (0 - 1 + 3) % 3 = 2, and right from the last gives (2 + 1 + 3) % 3 = 0.
            // Returning true stops Qt from moving the focus a second time.
            m_botoesPainel[(i + passo + n) % n]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

// Stores the closing line as printing does, but goes straight to its single layout without the
// choice panel.
void TfrmResumoCaixa::btnReciboClick()
{
    try {
        Currency v;
        if (!contado(v))
            return;
        m_logica.prepararImpressao(v);
        atualizar();
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Aviso);
        return;
    }
    esconderPainel();
    visualizar(QStringLiteral("RelReciboCaixaBobina.fr3"));
}

// On an error the dialog stays open with the typed amount, ready for another try. accept is
// reached only after the closing succeeded, so the dialog's result tells the caller whether the
// session was closed here.
void TfrmResumoCaixa::btnFinalizarClick()
{
    try {
        Currency v;
        if (!contado(v))
            return;
        m_logica.Finalizar(v);
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Aviso);
        return;
    }
    accept();
}

void TfrmResumoCaixa::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        // F2 serves whichever of the two buttons is shown and does nothing when both are hidden,
        // so a key cannot reach an action that the window withholds.
        if (m_imprimir->isVisible())
            btnImprimirClick();
        else if (m_recibo->isVisible())
            btnReciboClick();
        return;
    case Qt::Key_F10:
        if (m_finalizar->isVisible())
            btnFinalizarClick();
        return;
    case Qt::Key_Escape:
        // The first Esc closes only the print choice; without the panel, QDialog handles the key
        // and rejects the dialog.
        if (m_painelImpressao->isVisible()) {
            esconderPainel();
            return;
        }
        QDialog::keyPressEvent(e);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // Enter never closes the summary
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace quorel::pos
