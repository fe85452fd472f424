#include "finance/tela_baixa_titulo.h"

#include "finance/campos_tela.h"
#include "finance/valores.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace quorel::financeiro {

QLineEdit* DialogoBaixaTitulo::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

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
            if (c != 1 && c != 2)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    QObject::connect(gravarB, &QPushButton::clicked, d, [d, gravarB] {
        gravarB->setEnabled(false);
        d->gravar();
        gravarB->setEnabled(true);
    });
    QObject::connect(cancelarB, &QPushButton::clicked, d, [d, cancelarPergunta] {
        // Through QDialog, where it is public: the dialog's own reject() asks the logic.
        if (cancelarPergunta)
            static_cast<QDialog*>(d)->reject();
        else
            d->done(QDialog::Rejected);
    });
    return b;
}

void DialogoBaixaTitulo::aoSair(QLineEdit* e, std::function<void(Currency)> passo)
{
    connect(e, &QLineEdit::editingFinished, this, [this, e, passo = std::move(passo)] {
        passo(tela::lerValor(e));
        mostrar();
    });
}

void DialogoBaixaTitulo::linhasValores(QFormLayout* f, QWidget* pai, const NomesValores& n, const QString& rotuloTotal,
                                       const QString& rotuloPago, bool jurosSomenteLeitura)
{
    m_nomes = n;
    const auto nome = [](const char* c) { return QString::fromLatin1(c); };
    QLineEdit *percJuros = nullptr, *juros = nullptr, *percDesconto = nullptr, *desconto = nullptr;
    f->addRow(QStringLiteral("Saldo:"), tela::campoValor(pai, nome(n.saldo), true));
    f->addRow(QStringLiteral(" Juros:"), parPercentualValor(pai, percJuros, juros, nome(n.percJuros), nome(n.juros), jurosSomenteLeitura));
    f->addRow(QStringLiteral("Saldo com Juros:"), tela::campoValor(pai, nome(n.saldoComJuros), true));
    f->addRow(QStringLiteral("Desconto:"), parPercentualValor(pai, percDesconto, desconto, nome(n.percDesconto), nome(n.desconto)));
    f->addRow(rotuloTotal, tela::campoValor(pai, nome(n.total), true));
    f->addRow(rotuloPago, tela::campoValor(pai, nome(n.pago)));
}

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
    for (const auto& [nome, valor] : valores)
        if (QLineEdit* e = campo(QString::fromLatin1(nome)))
            e->setText(formatoBR(valor));
}

void DialogoBaixaTitulo::concluirEdicao() const
{
    for (const char* c : {m_nomes.percJuros, m_nomes.juros, m_nomes.percDesconto, m_nomes.desconto, m_nomes.pago})
        if (QLineEdit* e = campo(QString::fromLatin1(c)); e && e->hasFocus())
            emit e->editingFinished();
}

} // namespace quorel::financeiro
