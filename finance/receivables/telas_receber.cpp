#include "finance/receivables/telas_receber.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/campos_tela.h"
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
    : DialogoLancamento(pai)
    , m_logica(logica)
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

    const ContaReceber& c = logica.conta();
    auto* dadosConta = new QGroupBox(QStringLiteral("Dados da Conta"), this);
    auto* fc = new QFormLayout(dadosConta);
    const auto linha = [&](const QString& rotulo, const QString& valor) {
        auto* v = new QLabel(valor, dadosConta);
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        fc->addRow(rotulo, v);
        return v;
    };
    linha(QStringLiteral("Cliente:"), c.razao)->setWordWrap(true);
    linha(QStringLiteral("Documento:"), c.doc);
    linha(QStringLiteral("Emissão:"), dataBR(c.emissao));
    linha(QStringLiteral("Vencimento:"), dataBR(c.vencimento));
    linha(QStringLiteral("Valor:"), formatoBR(c.valor));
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
    linha(QStringLiteral("Desconto Concedido:"), formatoBR(c.desconto));
    linha(QStringLiteral("Valor Recebido:"), formatoBR(c.recebido));
    linha(QStringLiteral("Valor à Recebido:"), formatoBR(c.restante));
    corpo->addWidget(dadosConta, 1);

    auto* recebimento = new QGroupBox(QStringLiteral("Recebimento"), this);
    auto* f = new QFormLayout(recebimento);
    m_plano = comboCodigos(recebimento, logica.planos(), logica.plano, QStringLiteral("FKPLANO"));
    m_plano->setCurrentIndex(-1);
    if (logica.plano > 0)
        m_plano->setCurrentIndex(m_plano->findData(logica.plano));
    f->addRow(QStringLiteral("Plano de Contas:"), m_plano);
    m_forma = comboCodigos(recebimento, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FORMA_PGTO"));
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    m_conta = comboCodigos(recebimento, logica.contas(), logica.contaDestino, QStringLiteral("FKCONTA"));
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    f->addRow(QStringLiteral("Saldo:"), campoValor(recebimento, QStringLiteral("VALOR_PARCELA"), true));
    auto* jurosCampos = new QWidget(recebimento);
    auto* ljc = new QHBoxLayout(jurosCampos);
    ljc->setContentsMargins(0, 0, 0, 0);
    QLineEdit* percJuros = campoValor(jurosCampos, QStringLiteral("PERC_JUROS"));
    percJuros->setMaximumWidth(70);
    ljc->addWidget(percJuros);
    ljc->addWidget(new QLabel(QStringLiteral("%"), jurosCampos));
    QLineEdit* jurosCampo = campoValor(jurosCampos, QStringLiteral("JUROS"));
    ljc->addWidget(jurosCampo);
    ljc->addStretch();
    f->addRow(QStringLiteral(" Juros:"), jurosCampos);
    f->addRow(QStringLiteral("Saldo com Juros:"), campoValor(recebimento, QStringLiteral("SALDO_C_JUROS"), true));
    auto* descCampos = new QWidget(recebimento);
    auto* ldc = new QHBoxLayout(descCampos);
    ldc->setContentsMargins(0, 0, 0, 0);
    QLineEdit* percDesc = campoValor(descCampos, QStringLiteral("PERC_DESCONTO"));
    percDesc->setMaximumWidth(70);
    ldc->addWidget(percDesc);
    ldc->addWidget(new QLabel(QStringLiteral("%"), descCampos));
    QLineEdit* descCampo = campoValor(descCampos, QStringLiteral("DESCONTO"));
    ldc->addWidget(descCampo);
    ldc->addStretch();
    f->addRow(QStringLiteral("Desconto:"), descCampos);
    f->addRow(QStringLiteral("Valor à Receber:"), campoValor(recebimento, QStringLiteral("TSALDO"), true));
    QLineEdit* recebido = campoValor(recebimento, QStringLiteral("VALOR_RECEBIDO"));
    f->addRow(QStringLiteral("Valor Recebido:"), recebido);
    m_data = new QDateEdit(logica.data, recebimento);
    m_data->setObjectName(QStringLiteral("DATA"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    f->addRow(QStringLiteral("Recebido Em:"), m_data);
    m_cheque = new QLineEdit(logica.numeroCheque, recebimento);
    m_cheque->setObjectName(QStringLiteral("NUMERO_CHEQUE"));
    m_cheque->setMaximumWidth(130);
    m_cheque->setValidator(nullptr);
    f->addRow(QStringLiteral("Número Cheque:"), m_cheque);
    corpo->addWidget(recebimento, 1);

    auto* b = new QHBoxLayout;
    b->addStretch();
    QPushButton* gravarB = botaoAcao(this, b, QStringLiteral("F5 | Gravar"));
    gravarB->setObjectName(QStringLiteral("btnGravar"));
    QPushButton* cancelarB = botaoAcao(this, b, QStringLiteral("Esc | Cancelar"));
    for (QPushButton* x : { gravarB, cancelarB })
        x->setMinimumWidth(130);
    l->addLayout(b);
    connect(gravarB, &QPushButton::clicked, this, [this, gravarB] {
        gravarB->setEnabled(false);
        gravar();
        gravarB->setEnabled(true);
    });
    connect(cancelarB, &QPushButton::clicked, this, [this] { reject(); });

    // Field exits: the logic recomputes only what a changed value moves.
    const auto saida = [this](QLineEdit* e, void (BaixaReceberLogica::*fn)(Currency)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, fn] {
            (m_logica.*fn)(lerValor(e));
            mostrar();
        });
    };
    saida(percJuros, &BaixaReceberLogica::sairPercJuros);
    saida(jurosCampo, &BaixaReceberLogica::sairJuros);
    saida(percDesc, &BaixaReceberLogica::sairPercDesconto);
    saida(descCampo, &BaixaReceberLogica::sairDesconto);
    connect(recebido, &QLineEdit::editingFinished, this, [this, recebido] {
        m_logica.valorRecebido = lerValor(recebido);
        mostrar();
    });
    mostrar();
    m_plano->setFocus();
}

QLineEdit* TfrmBaixaReceber::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

void TfrmBaixaReceber::mostrar()
{
    const auto por = [this](const char* nome, Currency v) {
        if (QLineEdit* e = campo(QString::fromLatin1(nome)))
            e->setText(formatoBR(v));
    };
    por("VALOR_PARCELA", m_logica.valorParcela);
    por("PERC_JUROS", m_logica.percJuros);
    por("JUROS", m_logica.juros);
    por("SALDO_C_JUROS", m_logica.saldoComJuros());
    por("PERC_DESCONTO", m_logica.percDesconto);
    por("DESCONTO", m_logica.desconto);
    por("TSALDO", m_logica.tSaldo());
    por("VALOR_RECEBIDO", m_logica.valorRecebido);
}

void TfrmBaixaReceber::escrever()
{
    // A pending edit reaches its column first.
    for (const char* c : { "PERC_JUROS", "JUROS", "PERC_DESCONTO", "DESCONTO", "VALOR_RECEBIDO" })
        if (QLineEdit* e = campo(QString::fromLatin1(c)); e && e->hasFocus())
            emit e->editingFinished();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.contaDestino = codigoEscolhido(m_conta);
    m_logica.data = m_data->date();
    m_logica.numeroCheque = m_cheque->text();
    m_logica.valorRecebido = lerValor(campo(QStringLiteral("VALOR_RECEBIDO")));
}

bool TfrmBaixaReceber::gravarLogica()
{
    return m_logica.gravar();
}

bool TfrmBaixaReceber::sairLogica()
{
    return m_logica.sair();
}

QString TfrmBaixaReceber::campoRecusado() const
{
    return m_logica.campoFoco;
}

// --- batch settlement ----------------------------------------------------------------------------

TfrmBaixaReceberLote::TfrmBaixaReceberLote(BaixaReceberLoteLogica& logica, QWidget* pai)
    : DialogoLancamento(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TfrmBaixaReceberLote"));
    setWindowTitle(QStringLiteral("Baixar - Contas à Receber em Lote"));
    resize(900, 560);
    if (!m_logica.mostrarRelatorio)
        m_logica.mostrarRelatorio = [this](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
            mostrarNaTela(this, m, d, v);
        };
    auto* l = new QVBoxLayout(this);
    auto* cab = new QLabel(QStringLiteral("Cliente: ") + logica.nomeCliente(), this);
    QFont fc = cab->font();
    fc.setBold(true);
    cab->setFont(fc);
    l->addWidget(cab);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);
    auto* contas = new QTableWidget(int(logica.selecionadas().size()), 6, this);
    contas->setObjectName(QStringLiteral("gradeContas"));
    contas->setHorizontalHeaderLabels({ QStringLiteral("Número"), QStringLiteral("Documento"), QStringLiteral("Vencimento"),
                                        QStringLiteral("Saldo"), QStringLiteral("Dias"), QStringLiteral("Juros") });
    contas->verticalHeader()->hide();
    contas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    contas->setFocusPolicy(Qt::NoFocus);
    contas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    contas->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < logica.selecionadas().size(); ++i) {
        const SelecionadaLote& s = logica.selecionadas()[i];
        const QStringList v { QString::number(s.codigo), s.doc, dataBR(s.vencimento), formatoBR(s.restante),
                              QString::number(s.diasAtraso), formatoBR(arred2(s.juros)) };
        for (int c = 0; c < v.size(); ++c) {
            auto* it = new QTableWidgetItem(v[c]);
            if (c != 1 && c != 2)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (i % 2 == 0)
                it->setBackground(kImpar);
            contas->setItem(i, c, it);
        }
    }
    corpo->addWidget(contas, 1);

    auto* lote = new QGroupBox(QStringLiteral("Recebimento"), this);
    auto* f = new QFormLayout(lote);
    auto* numero = new QLineEdit(QString::number(logica.codigo), lote);
    numero->setReadOnly(true);
    numero->setFocusPolicy(Qt::NoFocus);
    numero->setMaximumWidth(130);
    numero->setStyleSheet(QStringLiteral("background: #ececec;"));
    f->addRow(QStringLiteral("Número do Lote:"), numero);
    m_data = new QDateEdit(logica.data, lote);
    m_data->setObjectName(QStringLiteral("DATA"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    f->addRow(QStringLiteral("Recebido Em:"), m_data);
    m_plano = comboCodigos(lote, logica.planos(), logica.plano, QStringLiteral("FK_PLANO"));
    f->addRow(QStringLiteral("Plano de Contas:"), m_plano);
    m_conta = comboCodigos(lote, logica.contas(), logica.conta, QStringLiteral("FK_CONTA"));
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    m_forma = comboCodigos(lote, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FPG"));
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    f->addRow(QStringLiteral("Saldo:"), campoValor(lote, QStringLiteral("SALDO"), true));
    const bool jurosFixo = logica.jurosSomenteLeitura();
    auto* jurosCampos = new QWidget(lote);
    auto* lj = new QHBoxLayout(jurosCampos);
    lj->setContentsMargins(0, 0, 0, 0);
    QLineEdit* jurosPerc = campoValor(jurosCampos, QStringLiteral("JUROS_PERC"), jurosFixo);
    jurosPerc->setMaximumWidth(70);
    lj->addWidget(jurosPerc);
    lj->addWidget(new QLabel(QStringLiteral("%"), jurosCampos));
    QLineEdit* jurosValor = campoValor(jurosCampos, QStringLiteral("JUROS_VALOR"), jurosFixo);
    lj->addWidget(jurosValor);
    lj->addStretch();
    f->addRow(QStringLiteral(" Juros:"), jurosCampos);
    f->addRow(QStringLiteral("Saldo com Juros:"), campoValor(lote, QStringLiteral("TOTAL_C_JUROS"), true));
    auto* descCampos = new QWidget(lote);
    auto* ld = new QHBoxLayout(descCampos);
    ld->setContentsMargins(0, 0, 0, 0);
    QLineEdit* descPerc = campoValor(descCampos, QStringLiteral("DESCONTO_PERC"));
    descPerc->setMaximumWidth(70);
    ld->addWidget(descPerc);
    ld->addWidget(new QLabel(QStringLiteral("%"), descCampos));
    QLineEdit* descValor = campoValor(descCampos, QStringLiteral("DESCONTO_VALOR"));
    ld->addWidget(descValor);
    ld->addStretch();
    f->addRow(QStringLiteral("Desconto:"), descCampos);
    f->addRow(QStringLiteral("Total à Receber:"), campoValor(lote, QStringLiteral("TOTAL_FINAL"), true));
    QLineEdit* recebido = campoValor(lote, QStringLiteral("TOTAL_RECEBIDO"));
    f->addRow(QStringLiteral("Total  Recebido:"), recebido);
    corpo->addWidget(lote, 1);

    auto* b = new QHBoxLayout;
    b->addStretch();
    QPushButton* gravarB = botaoAcao(this, b, QStringLiteral("F5 | Gravar"));
    QPushButton* cancelarB = botaoAcao(this, b, QStringLiteral("Esc | Cancelar"));
    for (QPushButton* x : { gravarB, cancelarB })
        x->setMinimumWidth(130);
    l->addLayout(b);
    connect(gravarB, &QPushButton::clicked, this, [this, gravarB] {
        gravarB->setEnabled(false);
        gravar();
        gravarB->setEnabled(true);
    });
    connect(cancelarB, &QPushButton::clicked, this, [this] { reject(); });
    const auto saida = [this](QLineEdit* e, void (BaixaReceberLoteLogica::*fn)(Currency)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, fn] {
            (m_logica.*fn)(lerValor(e));
            mostrar();
        });
    };
    saida(jurosPerc, &BaixaReceberLoteLogica::sairJurosPerc);
    saida(jurosValor, &BaixaReceberLoteLogica::sairJurosValor);
    saida(descPerc, &BaixaReceberLoteLogica::sairDescontoPerc);
    saida(descValor, &BaixaReceberLoteLogica::sairDescontoValor);
    connect(recebido, &QLineEdit::editingFinished, this, [this, recebido] {
        m_logica.totalRecebido = lerValor(recebido);
        mostrar();
    });
    mostrar();
    m_data->setFocus();
}

QLineEdit* TfrmBaixaReceberLote::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

void TfrmBaixaReceberLote::mostrar()
{
    const auto por = [this](const char* nome, Currency v) {
        if (QLineEdit* e = campo(QString::fromLatin1(nome)))
            e->setText(formatoBR(v));
    };
    por("SALDO", m_logica.saldo);
    por("JUROS_PERC", m_logica.jurosPerc);
    por("JUROS_VALOR", m_logica.jurosValor);
    por("TOTAL_C_JUROS", m_logica.totalComJuros);
    por("DESCONTO_PERC", m_logica.descontoPerc);
    por("DESCONTO_VALOR", m_logica.descontoValor);
    por("TOTAL_FINAL", m_logica.totalFinal);
    por("TOTAL_RECEBIDO", m_logica.totalRecebido);
}

void TfrmBaixaReceberLote::escrever()
{
    for (const char* c : { "JUROS_PERC", "JUROS_VALOR", "DESCONTO_PERC", "DESCONTO_VALOR", "TOTAL_RECEBIDO" })
        if (QLineEdit* e = campo(QString::fromLatin1(c)); e && e->hasFocus())
            emit e->editingFinished();
    m_logica.data = m_data->date();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.conta = codigoEscolhido(m_conta);
    m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.totalRecebido = lerValor(campo(QStringLiteral("TOTAL_RECEBIDO")));
}

bool TfrmBaixaReceberLote::gravarLogica()
{
    return m_logica.gravar();
}

// --- the list ------------------------------------------------------------------------------------

class ModeloReceber : public QAbstractTableModel {
public:
    ModeloReceber(ConsReceberLogica& logica, QObject* pai)
        : QAbstractTableModel(pai)
        , m_logica(logica)
    {
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_logica.linhas()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(titulosReceber().size()); }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && m_logica.temMais(); }
    void fetchMore(const QModelIndex& p) override
    {
        if (p.isValid() || !m_logica.temMais())
            return;
        const int antes = int(m_logica.linhas());
        m_logica.buscarMais();
        const int depois = int(m_logica.linhas());
        if (depois > antes) {
            beginInsertRows({}, antes, depois - 1);
            endInsertRows();
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override
    {
        if (o != Qt::Horizontal)
            return {};
        if (papel == Qt::DisplayRole)
            return m_logica.titulos().value(s);
        if (papel == Qt::FontRole && s == m_logica.filtro.idx)
            return fonteTitulo;
        return {};
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (!i.isValid() || i.row() >= m_logica.linhas())
            return {};
        const LinhaReceber& l = m_logica.linha(i.row());
        const int c = i.column();
        switch (papel) {
        case Qt::DisplayRole:
            switch (c) {
            case 1: return QString::number(l.codigo);
            case 2: return dataBR(l.data);
            case 3: return l.historico;
            case 4: return l.doc;
            case 5: return l.razao;
            case 6: return dataBR(l.vencimento);
            case 7: return formatoBR(l.valor);
            case 8: return formatoBR(l.desconto);
            case 9: return formatoBR(l.juros);
            case 10: return formatoBR(l.recebido);
            case 11: return dataBR(l.recebimento);
            case 12: return formatoBR(l.restante);
            default: return {};
            }
        case Qt::CheckStateRole:
            if (c == 0)
                return l.flag == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (c == 1 || (c >= 7 && c <= 10) || c == 12)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return i.row() % 2 == 0 ? QVariant(kImpar) : QVariant(QColor(Qt::white));
        case Qt::ForegroundRole:
            if (l.situacao == QLatin1String("T"))
                return kVerde;
            if (l.vencimento.isValid() && l.vencimento < QDate::currentDate())
                return QColor(Qt::red);
            return {};
        default:
            return {};
        }
    }
    QFont fonteTitulo; // the header's font, bold: the search column's title
    void recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    void linhaMudou(int r)
    {
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }

private:
    ConsReceberLogica& m_logica;
};

TfrmConsReceber::TfrmConsReceber(TDados& dados, Dialogos& dialogos, ModoCaixa caixa, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos, caixa)
{
    setObjectName(QStringLiteral("TfrmConsReceber"));
    setWindowTitle(QStringLiteral("Contas à Receber"));
    executarModal = [](QDialog& d) { d.exec(); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);

    auto* filtro = new QGroupBox(QStringLiteral("F12 | Filtro"), this);
    auto* gf = new QGridLayout(filtro);
    gf->setContentsMargins(6, 4, 6, 4);
    gf->addWidget(new QLabel(QStringLiteral("Selecione Cliente:"), filtro), 0, 0);
    m_cliente = new QComboBox(filtro);
    m_cliente->setObjectName(QStringLiteral("cbCliente"));
    m_cliente->setMinimumWidth(320);
    gf->addWidget(m_cliente, 1, 0);
    m_localizar = new QLabel(filtro);
    gf->addWidget(m_localizar, 0, 1);
    m_pesquisa = new QLineEdit(filtro);
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->installEventFilter(this);
    gf->addWidget(m_pesquisa, 1, 1);
    m_periodo = new QCheckBox(QStringLiteral("Informar Período"), filtro);
    m_periodo->setFocusPolicy(Qt::NoFocus);
    gf->addWidget(m_periodo, 0, 2, 1, 3);
    m_inicio = new QDateEdit(filtro);
    m_inicio->setObjectName(QStringLiteral("edtInicio"));
    m_fim = new QDateEdit(filtro);
    m_fim->setObjectName(QStringLiteral("edtFim"));
    for (QDateEdit* d : { m_inicio, m_fim }) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    gf->addWidget(m_inicio, 1, 2);
    gf->addWidget(m_fim, 1, 3);
    auto* filtrarB = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    filtrarB->setFocusPolicy(Qt::NoFocus);
    gf->addWidget(filtrarB, 1, 4);
    gf->setColumnStretch(1, 1);
    l->addWidget(filtro);

    auto* abas = new QHBoxLayout;
    m_situacao = new QTabBar(this);
    m_situacao->setObjectName(QStringLiteral("abaSituacao"));
    for (const char* t : { "Todos", "À Receber", "Atrasadas", "Recebidas" })
        m_situacao->addTab(QString::fromUtf8(t));
    m_situacao->setFocusPolicy(Qt::NoFocus);
    m_tipo = new QTabBar(this);
    m_tipo->setObjectName(QStringLiteral("abaTipo"));
    for (const char* t : { "Todos", "Carteira", "Cheques", "Cartão", "Boleto" })
        m_tipo->addTab(QString::fromUtf8(t));
    m_tipo->setFocusPolicy(Qt::NoFocus);
    abas->addWidget(m_situacao);
    abas->addStretch();
    abas->addWidget(m_tipo);
    l->addLayout(abas);

    m_paginas = new QTabWidget(this);
    m_paginas->setFocusPolicy(Qt::NoFocus);
    auto* pLista = new QWidget(m_paginas);
    auto* ll = new QVBoxLayout(pLista);
    ll->setContentsMargins(0, 0, 0, 0);
    m_grade = new QTableView(pLista);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_modelo = new ModeloReceber(m_logica, this);
    m_grade->setModel(m_modelo);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_grade->verticalHeader()->setDefaultSectionSize(20);
    QFont fonteGrade = m_grade->font();
    fonteGrade.setPointSizeF(std::max(7.0, fonteGrade.pointSizeF() - 1));
    m_grade->setFont(fonteGrade);
    m_grade->horizontalHeader()->setFont(fonteGrade);
    m_modelo->fonteTitulo = fonteGrade;
    m_modelo->fonteTitulo.setBold(true);
    m_grade->horizontalHeader()->setSectionsClickable(true);
    m_grade->horizontalHeader()->setHighlightSections(false);
    m_grade->setStyleSheet(QStringLiteral("QTableView::item:selected { background: #C0C0C0; color: black; font-weight: bold; }"));
    m_grade->installEventFilter(this);
    m_grade->viewport()->installEventFilter(this);
    m_cabecalho = new QCheckBox(m_grade->horizontalHeader());
    m_cabecalho->setObjectName(QStringLiteral("chkTodos"));
    m_cabecalho->setFocusPolicy(Qt::NoFocus);
    ll->addWidget(m_grade, 1);
    auto* rodape = new QHBoxLayout;
    auto* dica = new QLabel(QStringLiteral("     Clique na tecla [DELETE] para excluir Conta"), pLista);
    dica->setObjectName(QStringLiteral("lblDica"));
    rodape->addWidget(dica);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("TOTAL À RECEBER | "), pLista));
    m_totalSaldo = rotuloValor(pLista);
    rodape->addWidget(m_totalSaldo);
    rodape->addSpacing(16);
    rodape->addWidget(new QLabel(QStringLiteral("TOTAL RECEBIDO | "), pLista));
    m_totalRecebido = rotuloValor(pLista);
    rodape->addWidget(m_totalRecebido);
    ll->addLayout(rodape);
    m_paginas->addTab(pLista, QStringLiteral("Dados da Conta"));

    auto* pRec = new QWidget(m_paginas);
    auto* lr = new QVBoxLayout(pRec);
    m_detalhe = new QLabel(pRec);
    m_detalhe->setObjectName(QStringLiteral("lblDetalhe"));
    m_detalhe->setTextFormat(Qt::RichText);
    lr->addWidget(m_detalhe);
    m_recebimentos = new QTableWidget(0, 6, pRec);
    m_recebimentos->setObjectName(QStringLiteral("gradeRecebimentos"));
    m_recebimentos->setHorizontalHeaderLabels({ QStringLiteral("Data do Pagamento"), QStringLiteral("Valor Parcela"),
                                                QStringLiteral("Juros"), QStringLiteral("Desconto"), QStringLiteral("Valor Recebido"),
                                                QStringLiteral("Cheque") });
    m_recebimentos->verticalHeader()->hide();
    m_recebimentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_recebimentos->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recebimentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_recebimentos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_recebimentos->installEventFilter(this);
    lr->addWidget(m_recebimentos, 1);
    auto* br = new QHBoxLayout;
    br->addStretch();
    QPushButton* estornarR = botaoAcao(pRec, br, QStringLiteral("F11 | Estornar"));
    QPushButton* reciboB = botaoAcao(pRec, br, QStringLiteral("Recibo"));
    QPushButton* extratoB = botaoAcao(pRec, br, QStringLiteral("Extrato"));
    lr->addLayout(br);
    m_paginas->addTab(pRec, QStringLiteral("Desdobramentos de Parcelas"));
    l->addWidget(m_paginas, 1);

    m_painelCarne = new QGroupBox(QStringLiteral("Impressão | Carnê"), this);
    auto* lc = new QHBoxLayout(m_painelCarne);
    QPushButton* visualizarC = botaoAcao(m_painelCarne, lc, QStringLiteral("Visualizar"));
    QPushButton* bobinaC = botaoAcao(m_painelCarne, lc, QStringLiteral("Bobina"));
    QPushButton* sairC = botaoAcao(m_painelCarne, lc, QStringLiteral("Sair"));
    m_painelCarne->hide();
    l->addWidget(m_painelCarne);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(3);
    const std::pair<int, const char*> teclas[] = {
        { Qt::Key_F2, "F2 | Novo" },
        { Qt::Key_F3, "F3 | Alterar" },
        { Qt::Key_F4, "F4 | Imprimir" },
        { Qt::Key_F5, "F5 | Atualizar" },
        { Qt::Key_F6, "F6 | Carnê" },
        { Qt::Key_F7, "F7 | Boleto" },
        { Qt::Key_F8, "F8\nBaixar" },
        { Qt::Key_F9, " F9 Baixa\nLote" },
        { Qt::Key_F10, "F10\nCobrança" },
        { Qt::Key_F11, "F11\nEstornar" },
    };
    for (const auto& [tecla, texto] : teclas)
        m_botoes.insert(tecla, botaoAcao(this, botoes, QString::fromUtf8(texto)));
    l->addLayout(botoes);

    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica.mostrarRelatorio = [this](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        mostrarNaTela(this, m, d, v);
    };
    m_logica.abrirCadastro = [this](CadReceberLogica& c) {
        TfrmCadReceber f(c, this);
        executarModal(f);
    };
    m_logica.abrirBaixa = [this](BaixaReceberLogica& b) {
        TfrmBaixaReceber f(b, this);
        executarModal(f);
    };
    m_logica.abrirLote = [this](BaixaReceberLoteLogica& b) {
        TfrmBaixaReceberLote f(b, this);
        executarModal(f);
    };
    m_logica.aoFiltrar = [this] { atualizar(); };

    const auto ligar = [this](int tecla, std::function<void()> acao) {
        QPushButton* b = m_botoes.value(tecla);
        connect(b, &QPushButton::clicked, this, [this, b, acao] {
            if (!b->isVisible() || !b->isEnabled())
                return;
            b->setEnabled(false);
            executar(acao);
            b->setEnabled(true);
            atualizar();
        });
    };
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
    ligar(Qt::Key_F11, [this] {
        const int r = recebimentoSelecionado();
        if (r > 0)
            m_logica.estornar(r);
        else
            m_paginas->setCurrentIndex(1);
    });
    connect(estornarR, &QPushButton::clicked, m_botoes.value(Qt::Key_F11), &QPushButton::click);
    connect(reciboB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.recibo(recebimentoSelecionado()); }); });
    connect(extratoB, &QPushButton::clicked, this, [this] { executar([this] { m_logica.extrato(); }); });
    connect(visualizarC, &QPushButton::clicked, this,
            [this] { executar([this] { mostrarNaTela(this, QStringLiteral("Carne.fr3"), m_logica.dadosCarne(), {}); }); });
    connect(bobinaC, &QPushButton::clicked, this,
            [this] { executar([this] { mostrarNaTela(this, QStringLiteral("CarneBobina.fr3"), m_logica.dadosCarne(), {}); }); });
    connect(sairC, &QPushButton::clicked, m_painelCarne, &QWidget::hide);
    connect(filtrarB, &QPushButton::clicked, this,
            [this] { executar([this] { m_logica.filtrarPeriodo(m_inicio->date(), m_fim->date(), m_periodo->isChecked()); }); });
    connect(m_situacao, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_sincronizando)
            executar([this, i] { m_logica.setSituacao(i); });
    });
    connect(m_tipo, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_sincronizando)
            executar([this, i] { m_logica.setTipo(i); });
    });
    connect(m_cliente, &QComboBox::activated, this, [this] { executar([this] { m_logica.escolherCliente(codigoEscolhido(m_cliente)); }); });
    connect(m_pesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int c = m_pesquisa->cursorPosition();
            m_pesquisa->setText(t.toUpper());
            m_pesquisa->setCursorPosition(c);
        }
        executar([this] { m_logica.setTexto(m_pesquisa->text()); });
    });
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c == 0)
            return;
        m_pesquisa->clear();
        executar([this, c] { m_logica.cliqueTitulo(c); });
        if (c == 2 || c == 6 || c == 11)
            m_inicio->setFocus();
        else
            m_pesquisa->setFocus();
    });
    connect(m_grade, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!m_logica.mostraFlags())
            return;
        executar([this, i] {
            if (m_logica.alternarFlag(i.row()))
                m_modelo->linhaMudou(i.row());
        });
    });
    connect(m_grade, &QTableView::doubleClicked, this, [this] {
        if (m_logica.filtro.idx != 0)
            m_botoes.value(Qt::Key_F3)->click();
    });
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (m_sincronizando)
            return;
        m_logica.atual = i.row();
        mostrarRecebimentos();
    });
    connect(m_cabecalho, &QCheckBox::clicked, this, [this](bool marcado) {
        executar([this, marcado] { m_logica.marcarTodos(marcado); });
    });

    m_cliente->blockSignals(true);
    for (const OpcaoCodigo& o : m_logica.clientes())
        m_cliente->addItem(o.texto, o.codigo);
    m_cliente->setCurrentIndex(0);
    m_cliente->blockSignals(false);
    executar([this] { m_logica.abrir(); });
    m_inicio->setDate(m_logica.filtro.inicio);
    m_fim->setDate(m_logica.filtro.fim);
    m_pesquisa->setFocus();
}

TfrmConsReceber::~TfrmConsReceber() = default;

QPushButton* TfrmConsReceber::botao(int tecla) const
{
    return m_botoes.value(tecla);
}

int TfrmConsReceber::recebimentoSelecionado() const
{
    const int r = m_recebimentos->currentRow();
    if (r < 0 || !m_recebimentos->item(r, 0))
        return 0;
    return m_recebimentos->item(r, 0)->data(Qt::UserRole).toInt();
}

void TfrmConsReceber::executar(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    }
}

void TfrmConsReceber::atualizar()
{
    m_sincronizando = true;
    m_modelo->recarregar();
    m_localizar->setText(m_logica.legendaPesquisa());
    if (m_logica.atual >= 0)
        m_grade->setCurrentIndex(m_modelo->index(int(m_logica.atual), std::max(1, m_grade->currentIndex().column())));
    m_totalSaldo->setText(formatoBR(m_logica.totalSaldo()));
    m_totalRecebido->setText(formatoBR(m_logica.totalRecebido()));
    if (m_situacao->currentIndex() != m_logica.filtro.situacao)
        m_situacao->setCurrentIndex(m_logica.filtro.situacao);
    const bool caixa = m_logica.modoCaixa();
    m_botoes.value(Qt::Key_F2)->setVisible(m_logica.podeNovo());
    m_botoes.value(Qt::Key_F3)->setVisible(m_logica.podeAlterar());
    m_botoes.value(Qt::Key_F4)->setVisible(m_logica.podeImprimir());
    m_botoes.value(Qt::Key_F6)->setVisible(m_logica.mostraBoletoCarne());
    m_botoes.value(Qt::Key_F7)->setVisible(m_logica.mostraBoletoCarne());
    m_botoes.value(Qt::Key_F9)->setVisible(m_logica.mostraFlags());
    m_botoes.value(Qt::Key_F10)->setVisible(m_logica.mostraCobranca());
    m_botoes.value(Qt::Key_F8)->setEnabled(m_logica.podeBaixar());
    m_botoes.value(Qt::Key_F11)->setEnabled(m_logica.podeEstornar());
    m_grade->setColumnHidden(0, !m_logica.mostraFlags());
    m_cabecalho->setVisible(m_logica.mostraFlags());
    if (QLabel* dica = findChild<QLabel*>(QStringLiteral("lblDica")))
        dica->setVisible(!caixa);
    larguras();
    m_sincronizando = false;
    mostrarRecebimentos();
}

void TfrmConsReceber::mostrarRecebimentos()
{
    const LinhaReceber* c = m_logica.corrente();
    m_botoes.value(Qt::Key_F8)->setEnabled(m_logica.podeBaixar());
    m_botoes.value(Qt::Key_F11)->setEnabled(m_logica.podeEstornar());
    if (!c) {
        m_detalhe->clear();
        m_recebimentos->setRowCount(0);
        return;
    }
    m_detalhe->setText(QStringLiteral("<table cellspacing=4><tr><td>Emissão: <b>%1</b></td><td>Documento: <b>%2</b></td>"
                                      "<td>Histórico: <b>%3</b></td><td>Cliente: <b>%4</b></td></tr><tr><td>Vencimento: <b>%5</b></td>"
                                      "<td>Valor: <b>%6</b></td><td>Desconto: <b>%7</b> &nbsp; Juros: <b>%8</b></td>"
                                      "<td>Valor Recebido: <b>%9</b> &nbsp; Saldo: <b>%10</b></td></tr></table>")
                           .arg(dataBR(c->data), c->doc.toHtmlEscaped(), c->historico.toHtmlEscaped(), c->razao.toHtmlEscaped(),
                                dataBR(c->vencimento), formatoBR(c->valor), formatoBR(c->desconto), formatoBR(c->juros),
                                formatoBR(c->recebido))
                           .arg(formatoBR(c->restante)));
    const QList<RecebimentoLinha> rs = m_logica.recebimentos();
    m_recebimentos->setRowCount(int(rs.size()));
    for (int i = 0; i < rs.size(); ++i) {
        const RecebimentoLinha& r = rs[i];
        const QStringList v { dataBR(r.data), formatoBR(r.parcela), formatoBR(r.juros), formatoBR(r.desconto), formatoBR(r.recebido),
                              r.cheque };
        for (int k = 0; k < v.size(); ++k) {
            auto* it = new QTableWidgetItem(v[k]);
            if (k >= 1 && k <= 4)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            it->setBackground(i % 2 == 0 ? kImpar : QColor(Qt::white));
            if (k == 0)
                it->setData(Qt::UserRole, r.codigo);
            m_recebimentos->setItem(i, k, it);
        }
    }
    if (!rs.isEmpty())
        m_recebimentos->setCurrentCell(int(rs.size()) - 1, 0);
}

void TfrmConsReceber::larguras()
{
    // Dates, numbers and money take what their text needs; the note and the customer share the rest.
    QFont negrito = m_grade->horizontalHeader()->font();
    negrito.setBold(true);
    const QFontMetrics fm(m_grade->font()), fh(negrito);
    const QStringList titulos = m_logica.titulos();
    const auto justa = [&](int c, const QString& amostra) {
        return std::max(fh.horizontalAdvance(titulos.value(c)), fm.horizontalAdvance(amostra)) + 12;
    };
    QList<int> w(int(titulos.size()), 0);
    w[0] = 24;
    w[1] = justa(1, QStringLiteral("0000000"));
    for (int c : { 2, 6, 11 })
        w[c] = justa(c, QStringLiteral("00/00/0000"));
    w[3] = justa(3, QStringLiteral("CARTEIRA"));
    for (int c : { 7, 8, 9, 10, 12 })
        w[c] = justa(c, QStringLiteral("00.000,00"));
    int fixas = 0;
    for (int c = 0; c < w.size(); ++c)
        if (c != 4 && c != 5 && !m_grade->isColumnHidden(c))
            fixas += w[c];
    const int livre = std::max(160, m_grade->viewport()->width() - fixas - 2);
    w[4] = livre * 2 / 5;
    w[5] = livre - w[4];
    for (int c = 0; c < w.size(); ++c)
        m_grade->setColumnWidth(c, w[c]);
    const QRect r(m_grade->horizontalHeader()->sectionViewportPosition(0), 0, m_grade->columnWidth(0), m_grade->horizontalHeader()->height());
    m_cabecalho->setGeometry(r.x() + (r.width() - 16) / 2, (r.height() - 16) / 2, 18, 18);
}

void TfrmConsReceber::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    larguras();
}

void TfrmConsReceber::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    larguras();
    m_pesquisa->setFocus();
}

void TfrmConsReceber::keyPressEvent(QKeyEvent* e)
{
    if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F11) {
        if (QPushButton* b = m_botoes.value(e->key()); b && b->isVisible() && b->isEnabled())
            b->click();
        return;
    }
    switch (e->key()) {
    case Qt::Key_F12:
        m_cliente->setFocus();
        m_cliente->showPopup();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmConsReceber::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grade->viewport() && e->type() == QEvent::Resize)
        larguras();
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == m_pesquisa) {
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            m_logica.mover(k->key() == Qt::Key_Up ? -1 : 1);
            m_sincronizando = true;
            if (m_logica.linhas() > m_modelo->rowCount())
                m_modelo->recarregar();
            m_grade->setCurrentIndex(m_modelo->index(int(m_logica.atual), 1));
            m_sincronizando = false;
            mostrarRecebimentos();
            return true;
        }
        const QString t = k->text();
        if (t.size() == 1 && t[0].isPrint() && !m_logica.aceitaCaractere(t[0]))
            return true;
    }
    if (o == m_grade) {
        if (k->key() == Qt::Key_Delete) {
            executar([this] { m_logica.excluir(); });
            return true;
        }
        if (k->key() == Qt::Key_Space && m_logica.mostraFlags()) {
            const int r = m_grade->currentIndex().row();
            executar([this, r] {
                if (m_logica.alternarFlag(r))
                    m_modelo->linhaMudou(r);
            });
            return true;
        }
    }
    if (o == m_recebimentos && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))
        return true; // Ctrl+Delete on the receipts does nothing
    return QWidget::eventFilter(o, e);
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
    l->addWidget(new TfrmConsReceber(dados, dialogos, ModoCaixa { true, lote }, &janela));
    janela.resize(1000, 700);
    janela.exec();
}

} // namespace quorel::financeiro
