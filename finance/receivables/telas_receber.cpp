#include "finance/receivables/telas_receber.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/campos_tela.h"
#include "finance/tela_baixa_titulo.h"
#include "finance/receber_widget.h"
#include "finance/telas.h"
#include "finance/valores.h"
#include "report/ui/visualizacao.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace quorel::financeiro {

using namespace tela;

namespace {

void mostrarNaTela(QWidget* pai, const QString& modelo, const relatorio::Dados& d, const relatorio::Variaveis& v)
{
    relatorio::visualizarRelatorio(pai, modelo, d, v);
}

} // namespace

// --- settlement ----------------------------------------------------------------------------------

TfrmBaixaReceber::TfrmBaixaReceber(BaixaReceberLogica& logica, QWidget* pai)
    : DialogoBaixa(logica, pai)
{
    setObjectName(QStringLiteral("TfrmBaixaReceber"));
    setWindowTitle(QStringLiteral("Baixar - Contas à Receber"));
    resize(900, 500);
    if (!m_logica.mostrarRelatorio)
        m_logica.mostrarRelatorio = [this](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
            mostrarNaTela(this, m, d, v);
        };
    auto* l = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);

    const ContaTitulo& c = logica.conta();
    QFormLayout* fc = nullptr;
    QGroupBox* dadosConta = grupoDadosConta(fc);
    linhaNegrito(fc, QStringLiteral("Cliente:"), c.razao)->setWordWrap(true);
    linhaNegrito(fc, QStringLiteral("Documento:"), c.doc);
    linhaNegrito(fc, QStringLiteral("Emissão:"), dataBR(c.emissao));
    linhaNegrito(fc, QStringLiteral("Vencimento:"), dataBR(c.vencimento));
    linhaNegrito(fc, QStringLiteral("Valor:"), formatoBR(c.valor));
    auto* juros = new QWidget(dadosConta);
    auto* lj = new QHBoxLayout(juros);
    lj->setContentsMargins(0, 0, 0, 0);
    auto* jurosRec = new QLabel(formatoBR(c.juros), juros);
    m_atraso = new QLabel(logica.legendaAtraso(), juros);
    m_atraso->setObjectName(QStringLiteral("lblAtraso"));
    m_atraso->setStyleSheet(QStringLiteral("color: red;"));
    lj->addWidget(jurosRec);
    lj->addSpacing(12);
    lj->addWidget(m_atraso);
    lj->addStretch();
    fc->addRow(QStringLiteral("Juros Recebido:"), juros);
    linhaNegrito(fc, QStringLiteral("Desconto Concedido:"), formatoBR(c.desconto));
    linhaNegrito(fc, QStringLiteral("Valor Recebido:"), formatoBR(c.pago));
    linhaNegrito(fc, QStringLiteral("Valor à Recebido:"), formatoBR(c.restante));
    corpo->addWidget(dadosConta, 1);

    auto* recebimento = new QGroupBox(QStringLiteral("Recebimento"), this);
    auto* f = new QFormLayout(recebimento);
    f->addRow(QStringLiteral("Plano de Contas:"), comboPlano(recebimento, logica.planos(), logica.plano, QStringLiteral("FKPLANO")));
    m_forma = comboCodigos(recebimento, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FORMA_PGTO"));
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    m_conta = comboCodigos(recebimento, logica.contas(), logica.contaDestino, QStringLiteral("FKCONTA"));
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    linhasValores(f, recebimento, kValoresBaixa, QStringLiteral("Valor à Receber:"), QStringLiteral("Valor Recebido:"));
    m_data = caixaData(recebimento, logica.data, QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Recebido Em:"), m_data);
    m_cheque = new QLineEdit(logica.numeroCheque, recebimento);
    m_cheque->setObjectName(QStringLiteral("NUMERO_CHEQUE"));
    m_cheque->setMaximumWidth(130);
    m_cheque->setValidator(nullptr);
    f->addRow(QStringLiteral("Número Cheque:"), m_cheque);
    corpo->addWidget(recebimento, 1);
    l->addLayout(botoesGravarCancelar(this, true));

    // Field exits: the logic recomputes only what a changed value moves.
    aoSairValores<BaixaTituloLogica>(m_logica, &BaixaTituloLogica::sairPercJuros, &BaixaTituloLogica::sairJuros, &BaixaTituloLogica::sairPercDesconto,
                                     &BaixaTituloLogica::sairDesconto, [this](Currency v) { m_logica.sairPago(v); });
    mostrar();
    m_plano->setFocus();
}

void TfrmBaixaReceber::mostrar()
{
    const BaixaReceberLogica& b = m_logica;
    mostrarValores({b.valorParcela, b.percJuros, b.juros, b.saldoComJuros(), b.percDesconto, b.desconto, b.tSaldo(), b.valorPago});
}

void TfrmBaixaReceber::escrever()
{
    // A pending edit reaches its column first.
    concluirEdicao();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.contaDestino = codigoEscolhido(m_conta);
    m_logica.data = m_data->date();
    m_logica.numeroCheque = m_cheque->text();
    m_logica.sairPago(lerValor(campoPago()));
}

// --- batch settlement ----------------------------------------------------------------------------

TfrmBaixaReceberLote::TfrmBaixaReceberLote(BaixaReceberLoteLogica& logica, QWidget* pai)
    : DialogoBaixa(logica, pai)
{
    setObjectName(QStringLiteral("TfrmBaixaReceberLote"));
    setWindowTitle(QStringLiteral("Baixar - Contas à Receber em Lote"));
    resize(900, 560);
    if (!m_logica.mostrarRelatorio)
        m_logica.mostrarRelatorio = [this](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
            mostrarNaTela(this, m, d, v);
        };
    auto* l = new QVBoxLayout(this);
    auto* cab = new QLabel(QStringLiteral("Cliente: ") + logica.nomePessoa(), this);
    QFont fc = cab->font();
    fc.setBold(true);
    cab->setFont(fc);
    l->addWidget(cab);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);
    QList<QStringList> linhas;
    for (const SelecionadaLote& s : logica.selecionadas())
        linhas.append({QString::number(s.codigo), s.doc, dataBR(s.vencimento), formatoBR(s.restante), QString::number(s.diasAtraso),
                       formatoBR(arred2(s.juros))});
    corpo->addWidget(gradeTitulos({QStringLiteral("Número"), QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Saldo"),
                                   QStringLiteral("Dias"), QStringLiteral("Juros")},
                                  linhas),
                     1);

    auto* lote = new QGroupBox(QStringLiteral("Recebimento"), this);
    auto* f = new QFormLayout(lote);
    auto* numero = new QLineEdit(QString::number(logica.codigo), lote);
    numero->setReadOnly(true);
    numero->setFocusPolicy(Qt::NoFocus);
    numero->setMaximumWidth(130);
    numero->setStyleSheet(QStringLiteral("background: #ececec;"));
    f->addRow(QStringLiteral("Número do Lote:"), numero);
    m_data = caixaData(lote, logica.data, QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Recebido Em:"), m_data);
    f->addRow(QStringLiteral("Plano de Contas:"), comboPlano(lote, logica.planos(), logica.plano, QStringLiteral("FK_PLANO")));
    m_conta = comboCodigos(lote, logica.contas(), logica.conta, QStringLiteral("FK_CONTA"));
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    m_forma = comboCodigos(lote, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FPG"));
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    linhasValores(f, lote, valoresLote("TOTAL_RECEBIDO"), QStringLiteral("Total à Receber:"), QStringLiteral("Total  Recebido:"),
                  logica.jurosSomenteLeitura());
    corpo->addWidget(lote, 1);
    l->addLayout(botoesGravarCancelar(this, true));

    aoSairValores<BaixaLoteLogica>(m_logica, &BaixaLoteLogica::sairJurosPerc, &BaixaLoteLogica::sairJurosValor,
                                   &BaixaLoteLogica::sairDescontoPerc, &BaixaLoteLogica::sairDescontoValor,
                                   [this](Currency v) { m_logica.sairTotalPago(v); });
    mostrar();
    m_data->setFocus();
}

void TfrmBaixaReceberLote::mostrar()
{
    const BaixaReceberLoteLogica& b = m_logica;
    mostrarValores({b.saldo, b.jurosPerc, b.jurosValor, b.totalComJuros, b.descontoPerc, b.descontoValor, b.totalFinal, b.totalPago});
}

void TfrmBaixaReceberLote::escrever()
{
    concluirEdicao();
    m_logica.data = m_data->date();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.conta = codigoEscolhido(m_conta);
    m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.totalPago = lerValor(campoPago());
}

// --- the list ------------------------------------------------------------------------------------

namespace {

TextosListaTitulos textosReceber()
{
    TextosListaTitulos t;
    t.objeto = QStringLiteral("TfrmConsReceber");
    t.titulo = QStringLiteral("Contas à Receber");
    t.pessoa = QStringLiteral("Selecione Cliente:");
    t.nomePessoa = QStringLiteral("cbCliente");
    t.situacoes = {QStringLiteral("Todos"), QStringLiteral("À Receber"), QStringLiteral("Atrasadas"), QStringLiteral("Recebidas")};
    t.paginaLista = QStringLiteral("Dados da Conta");
    t.totalSaldo = QStringLiteral("TOTAL À RECEBER | ");
    t.totalBaixado = QStringLiteral("TOTAL RECEBIDO | ");
    t.nomeBaixas = QStringLiteral("gradeRecebimentos");
    t.pessoaDetalhe = QStringLiteral("Cliente");
    t.baixadoDetalhe = QStringLiteral("Valor Recebido");
    // The description and the customer share what is left; the document is sized to its text.
    t.livre1 = 3;
    t.livre2 = 5;
    t.numerador = 1;
    t.denominador = 2;
    t.colunaAmostra = 4;
    t.amostra = QStringLiteral("0000000/000");
    t.livreMinimo = 160;
    return t;
}

} // namespace

TfrmConsReceber::TfrmConsReceber(TDados& dados, Dialogos& dialogos, ModoCaixa caixa, QWidget* pai)
    : TelaListaTitulos(dados, dialogos, textosReceber(), pai, caixa)
{
    m_tipo = new QTabBar(this);
    m_tipo->setObjectName(QStringLiteral("abaTipo"));
    for (const char* t : {"Todos", "Carteira", "Cheques", "Cartão", "Boleto"})
        m_tipo->addTab(QString::fromUtf8(t));
    m_tipo->setFocusPolicy(Qt::NoFocus);
    m_abas->addWidget(m_tipo);

    QWidget* pRec = m_baixas->parentWidget();
    QPushButton* estornarR = botaoAcao(pRec, m_botoesBaixas, QStringLiteral("F11 | Estornar"));
    QPushButton* reciboB = botaoAcao(pRec, m_botoesBaixas, QStringLiteral("Recibo"));
    QPushButton* extratoB = botaoAcao(pRec, m_botoesBaixas, QStringLiteral("Extrato"));

    m_painelCarne = new QGroupBox(QStringLiteral("Impressão | Carnê"), this);
    auto* lc = new QHBoxLayout(m_painelCarne);
    QPushButton* visualizarC = botaoAcao(m_painelCarne, lc, QStringLiteral("Visualizar"));
    QPushButton* bobinaC = botaoAcao(m_painelCarne, lc, QStringLiteral("Bobina"));
    QPushButton* sairC = botaoAcao(m_painelCarne, lc, QStringLiteral("Sair"));
    m_painelCarne->hide();
    m_layout->addWidget(m_painelCarne);

    m_layout->addLayout(barraDeBotoes({
        {Qt::Key_F2, "F2 | Novo"},
        {Qt::Key_F3, "F3 | Alterar"},
        {Qt::Key_F4, "F4 | Imprimir"},
        {Qt::Key_F5, "F5 | Atualizar"},
        {Qt::Key_F6, "F6 | Carnê"},
        {Qt::Key_F7, "F7 | Boleto"},
        {Qt::Key_F8, "F8\nBaixar"},
        {Qt::Key_F9, " F9 Baixa\nLote"},
        {Qt::Key_F10, "F10\nCobrança"},
        {Qt::Key_F11, "F11\nEstornar"},
    }));

    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica.mostrarRelatorio = [this](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        mostrarNaTela(this, m, d, v);
    };
    ligarFormularios<TfrmCadReceber, TfrmBaixaReceber, TfrmBaixaReceberLote>();
    ligar(Qt::Key_F2, [this] { m_logica.novo(); });
    ligar(Qt::Key_F3, [this] { m_logica.alterar(); });
    ligar(Qt::Key_F4, [this] {
        m_logica.filtrar();
        mostrarNaTela(this, QStringLiteral("RelReceber.fr3"), m_logica.dadosRelatorio(), m_logica.variaveisRelatorio());
    });
    ligar(Qt::Key_F5, [this] { m_logica.filtrar(); });
    ligar(Qt::Key_F6, [this] {
        if (!m_logica.podeCarne())
            return;
        m_logica.filtrar();
        if (m_logica.linhas() > 0)
            m_painelCarne->show();
    });
    ligar(Qt::Key_F7, [this] { m_logica.boleto(); });
    ligar(Qt::Key_F8, [this] { m_logica.baixar(); });
    ligar(Qt::Key_F9, [this] { m_logica.baixarLote(); });
    ligar(Qt::Key_F10, [this] { m_logica.cobranca(); });
    ligar(Qt::Key_F11, [this] { estornar(); });
    // The instalments page's button runs the same reversal, whatever the state of the bar's.
    connect(estornarR, &QPushButton::clicked, this, [this] {
        executar([this] { estornar(); });
        atualizar();
    });
    connect(reciboB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.recibo(baixaSelecionada()); }); });
    connect(extratoB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.extrato(); }); });
    connect(visualizarC, &QPushButton::clicked, this,
            [this] { executar([this] { mostrarNaTela(this, QStringLiteral("Carne.fr3"), m_logica.dadosCarne(), {}); }); });
    connect(bobinaC, &QPushButton::clicked, this,
            [this] { executar([this] { mostrarNaTela(this, QStringLiteral("CarneBobina.fr3"), m_logica.dadosCarne(), {}); }); });
    connect(sairC, &QPushButton::clicked, m_painelCarne, &QWidget::hide);
    connect(m_filtrarPeriodo, &QPushButton::clicked, this,
            [this] { executar([this] { m_logica.filtrarPeriodo(m_inicio->date(), m_fim->date(), m_periodo->isChecked()); }); });
    connect(m_tipo, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_sincronizando)
            executar([this, i] { m_logica.setTipo(i); });
    });
    connect(m_pessoa, &QComboBox::activated, this, [this] { executar([this] { m_logica.escolherCliente(codigoEscolhido(m_pessoa)); }); });
    abrirLista(m_logica.clientes());
}

TfrmConsReceber::~TfrmConsReceber() = default;

void TfrmConsReceber::atualizarBotoes()
{
    m_botoes.value(Qt::Key_F2)->setVisible(m_logica.podeNovo());
    m_botoes.value(Qt::Key_F3)->setVisible(m_logica.podeAlterar());
    m_botoes.value(Qt::Key_F4)->setVisible(m_logica.podeImprimir());
    m_botoes.value(Qt::Key_F6)->setVisible(m_logica.mostraBoletoCarne());
    m_botoes.value(Qt::Key_F7)->setVisible(m_logica.mostraBoleto());
    m_botoes.value(Qt::Key_F9)->setVisible(m_logica.mostraFlags());
    m_botoes.value(Qt::Key_F10)->setVisible(m_logica.mostraCobranca());
    m_dica->setVisible(!m_logica.modoCaixa());
}

void TfrmConsReceber::botoesDaLinha()
{
    m_botoes.value(Qt::Key_F8)->setEnabled(m_logica.podeBaixar());
    m_botoes.value(Qt::Key_F11)->setEnabled(m_logica.podeEstornar());
}

void TfrmConsReceber::estornar()
{
    const int r = baixaSelecionada();
    if (r <= 0 && m_logica.corrente())
        m_paginas->setCurrentIndex(1); // the receipts to choose from
    m_logica.estornar(r);
}

void TfrmConsReceber::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F11) {
        // F11 answers on every receivable: the reversal, or why there is none to make.
        executar([this] { estornar(); });
        atualizar();
        return;
    }
    if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F11) {
        clicar(e->key());
        return;
    }
    TelaListaTitulos::keyPressEvent(e);
}

// --- registration --------------------------------------------------------------------------------

void registrarTelasReceber()
{
    registrarTela(QStringLiteral("MnCR"), QStringLiteral("TfrmConsReceber"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsReceber(d, g, {}, pai); });
}

void abrirReceberCaixa(TDados& dados, Dialogos& dialogos, int lote, QWidget* pai)
{
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("TfrmConsReceberCaixa"));
    janela.setWindowTitle(QStringLiteral("Contas à Receber"));
    auto* l = new QVBoxLayout(&janela);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new TfrmConsReceber(dados, dialogos, ModoCaixa {true, lote}, &janela));
    janela.resize(1000, 700);
    janela.exec();
}

} // namespace quorel::financeiro
