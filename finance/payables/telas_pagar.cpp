#include "finance/payables/telas_pagar.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "finance/campos_tela.h"
#include "finance/receivables/liquidacao.h"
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
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorel::financeiro {

using namespace tela;

namespace {

QLineEdit* maiusculasPagar(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int c = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(c);
        }
    });
    return e;
}

QLineEdit* campoDataPagar(QWidget* pai, const QDate& d, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setInputMask(QStringLiteral("00/00/0000;_"));
    e->setMaximumWidth(110);
    if (d.isValid())
        e->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    return e;
}

QDate lerDataPagar(const QLineEdit* e)
{
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

QDateEdit* caixaData(QWidget* pai, const QDate& d, const QString& nome)
{
    auto* e = new QDateEdit(d, pai);
    e->setObjectName(nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

// A percentage box and an amount box on one line.
QWidget* parPercentualValor(QWidget* pai, QLineEdit*& perc, QLineEdit*& valor, const QString& nomePerc, const QString& nomeValor)
{
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    perc = campoValor(w, nomePerc);
    perc->setMaximumWidth(70);
    l->addWidget(perc);
    l->addWidget(new QLabel(QStringLiteral("%"), w));
    valor = campoValor(w, nomeValor);
    l->addWidget(valor);
    l->addStretch();
    return w;
}

QHBoxLayout* botoesGravarCancelar(QDialog* d, const std::function<void()>& gravar)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    QPushButton* gravarB = botaoAcao(d, b, QStringLiteral("F5 | Gravar"));
    gravarB->setObjectName(QStringLiteral("btnGravar"));
    QPushButton* cancelarB = botaoAcao(d, b, QStringLiteral("Esc | Cancelar"));
    for (QPushButton* x : { gravarB, cancelarB })
        x->setMinimumWidth(130);
    QObject::connect(gravarB, &QPushButton::clicked, d, [gravarB, gravar] {
        gravarB->setEnabled(false);
        gravar();
        gravarB->setEnabled(true);
    });
    // The button leaves at once; only the Esc key asks first.
    QObject::connect(cancelarB, &QPushButton::clicked, d, [d] { d->done(QDialog::Rejected); });
    return b;
}

} // namespace

// --- register ------------------------------------------------------------------------------------

TfrmCadPagar::TfrmCadPagar(CadPagarLogica& logica, QWidget* pai)
    : DialogoLancamento(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TfrmCadPagar"));
    setWindowTitle(QStringLiteral("Cadastro de Contas à Pagar"));
    resize(640, 400);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    l->addLayout(f);
    auto* codigo = new QLineEdit(logica.inserindo() ? QString() : QString::number(logica.codigo), this);
    codigo->setReadOnly(true);
    codigo->setPlaceholderText(QStringLiteral("(novo)"));
    codigo->setFocusPolicy(Qt::NoFocus);
    codigo->setMaximumWidth(110);
    f->addRow(QStringLiteral("Código"), codigo);
    m_emissao = campoDataPagar(this, logica.data, QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Emissão"), m_emissao);
    m_doc = maiusculasPagar(new QLineEdit(logica.doc, this));
    m_doc->setObjectName(QStringLiteral("DOC"));
    m_doc->setMaxLength(15);
    f->addRow(QStringLiteral("Documento"), m_doc);
    auto* empresa = new QLineEdit(logica.empresa(), this);
    empresa->setReadOnly(true);
    empresa->setFocusPolicy(Qt::NoFocus);
    f->addRow(QStringLiteral("Empresa"), empresa);
    m_fornecedor = comboCodigos(this, logica.fornecedores(), logica.fornecedor, QStringLiteral("FKFORNECE"));
    m_fornecedor->setEnabled(!logica.valorSomenteLeitura());
    f->addRow(QStringLiteral("Fornecedor"), m_fornecedor);
    m_vencimento = campoDataPagar(this, logica.vencimento, QStringLiteral("DTVENCIMENTO"));
    f->addRow(QStringLiteral("Vencimento"), m_vencimento);
    m_historico = maiusculasPagar(new QLineEdit(logica.historico, this));
    m_historico->setObjectName(QStringLiteral("HISTORICO"));
    m_historico->setMaxLength(50);
    f->addRow(QStringLiteral("Histórico"), m_historico);
    m_valor = campoValor(this, QStringLiteral("VALOR"), logica.valorSomenteLeitura());
    m_valor->setText(formatoBR(logica.valor));
    m_valor->setMaximumWidth(160);
    f->addRow(QStringLiteral("Valor"), m_valor);
    m_parcelas = new QSpinBox(this);
    m_parcelas->setObjectName(QStringLiteral("PARCELAS"));
    m_parcelas->setRange(1, 1000);
    m_parcelas->setValue(logica.parcelas);
    m_parcelas->setEnabled(!logica.parcelasSomenteLeitura());
    f->addRow(QStringLiteral("Nº Parcelas"), m_parcelas);
    l->addStretch();
    l->addLayout(botoesGravarCancelar(this, [this] { gravar(); }));
    m_emissao->setFocus();
}

QLineEdit* TfrmCadPagar::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

void TfrmCadPagar::escrever()
{
    m_logica.data = lerDataPagar(m_emissao);
    m_logica.doc = m_doc->text();
    m_logica.fornecedor = codigoEscolhido(m_fornecedor);
    m_logica.vencimento = lerDataPagar(m_vencimento);
    m_logica.historico = m_historico->text();
    m_logica.valor = lerValor(m_valor);
    m_logica.parcelas = m_parcelas->value();
}

bool TfrmCadPagar::gravarLogica()
{
    return m_logica.gravar();
}

bool TfrmCadPagar::sairLogica()
{
    return m_logica.sair();
}

QString TfrmCadPagar::campoRecusado() const
{
    return m_logica.campoFoco;
}

// --- settlement ----------------------------------------------------------------------------------

TfrmBaixaPagar::TfrmBaixaPagar(BaixaPagarLogica& logica, QWidget* pai)
    : DialogoLancamento(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TfrmBaixaPagar"));
    setWindowTitle(QStringLiteral("Baixar - Contas à Pagar"));
    resize(900, 460);
    auto* l = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);
    const ContaPagar& c = logica.conta();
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
    linha(QStringLiteral("Fornecedor:"), c.razao)->setWordWrap(true);
    linha(QStringLiteral("Documento:"), c.doc);
    linha(QStringLiteral("Emissão:"), dataBR(c.emissao));
    linha(QStringLiteral("Vencimento:"), dataBR(c.vencimento));
    linha(QStringLiteral("Juros Pago:"), formatoBR(c.juros));
    linha(QStringLiteral("Valor:"), formatoBR(c.valor));
    linha(QStringLiteral("Desconto Recebido:"), formatoBR(c.desconto));
    linha(QStringLiteral("Valor Pago:"), formatoBR(c.pago));
    linha(QStringLiteral("Valor à Pagar:"), formatoBR(c.restante));
    corpo->addWidget(dadosConta, 1);

    auto* pagamento = new QGroupBox(QStringLiteral("Pagamento"), this);
    auto* f = new QFormLayout(pagamento);
    m_plano = comboCodigos(pagamento, logica.planos(), logica.plano, QStringLiteral("FKPLANO"));
    f->addRow(QStringLiteral("Plano de Contas:"), m_plano);
    m_conta = comboCodigos(pagamento, logica.contas(), logica.contaDestino, QStringLiteral("FKCONTA"));
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    f->addRow(QStringLiteral("Saldo:"), campoValor(pagamento, QStringLiteral("VALOR_PARCELA"), true));
    QLineEdit *percJuros = nullptr, *juros = nullptr, *percDesc = nullptr, *desc = nullptr;
    f->addRow(QStringLiteral(" Juros:"), parPercentualValor(pagamento, percJuros, juros, QStringLiteral("PERC_JUROS"), QStringLiteral("JUROS")));
    f->addRow(QStringLiteral("Saldo com Juros:"), campoValor(pagamento, QStringLiteral("SALDO_C_JUROS"), true));
    f->addRow(QStringLiteral("Desconto:"),
              parPercentualValor(pagamento, percDesc, desc, QStringLiteral("PERC_DESCONTO"), QStringLiteral("DESCONTO")));
    f->addRow(QStringLiteral("Valor à Pagar:"), campoValor(pagamento, QStringLiteral("TSALDO"), true));
    QLineEdit* pago = campoValor(pagamento, QStringLiteral("VALOR_RECEBIDO"));
    f->addRow(QStringLiteral("Valor Pago:"), pago);
    m_data = caixaData(pagamento, logica.data, QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Pago Em:"), m_data);
    corpo->addWidget(pagamento, 1);
    l->addLayout(botoesGravarCancelar(this, [this] { gravar(); }));

    // Field exits: each one recomputes its partner on "Saldo:".
    const auto saida = [this](QLineEdit* e, void (BaixaPagarLogica::*fn)(Currency)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, fn] {
            (m_logica.*fn)(lerValor(e));
            mostrar();
        });
    };
    saida(percJuros, &BaixaPagarLogica::sairPercJuros);
    saida(juros, &BaixaPagarLogica::sairJuros);
    saida(percDesc, &BaixaPagarLogica::sairPercDesconto);
    saida(desc, &BaixaPagarLogica::sairDesconto);
    connect(pago, &QLineEdit::editingFinished, this, [this, pago] {
        m_logica.valorPago = lerValor(pago);
        mostrar();
    });
    mostrar();
    m_plano->setFocus();
}

QLineEdit* TfrmBaixaPagar::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

void TfrmBaixaPagar::mostrar()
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
    por("VALOR_RECEBIDO", m_logica.valorPago);
}

void TfrmBaixaPagar::escrever()
{
    // A pending edit reaches its column first.
    for (const char* c : { "PERC_JUROS", "JUROS", "PERC_DESCONTO", "DESCONTO", "VALOR_RECEBIDO" })
        if (QLineEdit* e = campo(QString::fromLatin1(c)); e && e->hasFocus())
            emit e->editingFinished();
    m_data->setFocus();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.contaDestino = codigoEscolhido(m_conta);
    m_logica.data = m_data->date();
    m_logica.valorPago = lerValor(campo(QStringLiteral("VALOR_RECEBIDO")));
}

bool TfrmBaixaPagar::gravarLogica()
{
    return m_logica.gravar();
}

bool TfrmBaixaPagar::sairLogica()
{
    return m_logica.sair();
}

QString TfrmBaixaPagar::campoRecusado() const
{
    return m_logica.campoFoco;
}

// --- batch settlement ----------------------------------------------------------------------------

TfrmBaixaPagarLote::TfrmBaixaPagarLote(BaixaPagarLoteLogica& logica, QWidget* pai)
    : DialogoLancamento(pai)
    , m_logica(logica)
{
    setObjectName(QStringLiteral("TfrmBaixaPagarLote"));
    setWindowTitle(QStringLiteral("Baixar - Contas à Pagar em Lote"));
    resize(900, 540);
    auto* l = new QVBoxLayout(this);
    auto* cab = new QLabel(QStringLiteral("Fornecedor: ") + logica.nomeFornecedor(), this);
    QFont fc = cab->font();
    fc.setBold(true);
    cab->setFont(fc);
    l->addWidget(cab);
    auto* corpo = new QHBoxLayout;
    l->addLayout(corpo, 1);
    auto* contas = new QTableWidget(int(logica.selecionadas().size()), 4, this);
    contas->setObjectName(QStringLiteral("gradeContas"));
    contas->setHorizontalHeaderLabels({ QStringLiteral("Número"), QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Saldo") });
    contas->verticalHeader()->hide();
    contas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    contas->setFocusPolicy(Qt::NoFocus);
    contas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    contas->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < logica.selecionadas().size(); ++i) {
        const SelecionadaPagar& s = logica.selecionadas()[i];
        const QStringList v { QString::number(s.codigo), s.doc, dataBR(s.vencimento), formatoBR(s.restante) };
        for (int c = 0; c < v.size(); ++c) {
            auto* it = new QTableWidgetItem(v[c]);
            if (c == 0 || c == 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (i % 2 == 0)
                it->setBackground(kImpar);
            contas->setItem(i, c, it);
        }
    }
    corpo->addWidget(contas, 1);

    auto* lote = new QGroupBox(QStringLiteral("Pagamento"), this);
    auto* f = new QFormLayout(lote);
    auto* numero = campoValor(lote, QStringLiteral("CODIGO"), true);
    numero->setText(QString::number(logica.codigo));
    f->addRow(QStringLiteral("Número do Lote:"), numero);
    m_plano = comboCodigos(lote, logica.planos(), logica.plano, QStringLiteral("FK_PLANO"));
    f->addRow(QStringLiteral("Plano de Contas:"), m_plano);
    m_conta = comboCodigos(lote, logica.contas(), logica.conta, QStringLiteral("FK_CONTA"));
    f->addRow(QStringLiteral("Conta de Destino:"), m_conta);
    m_forma = comboCodigos(lote, logica.formas(), logica.formaPagamento, QStringLiteral("FK_FPG"));
    f->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    f->addRow(QStringLiteral("Saldo:"), campoValor(lote, QStringLiteral("SALDO"), true));
    QLineEdit *jurosPerc = nullptr, *jurosValor = nullptr, *descPerc = nullptr, *descValor = nullptr;
    f->addRow(QStringLiteral(" Juros:"), parPercentualValor(lote, jurosPerc, jurosValor, QStringLiteral("JUROS_PERC"), QStringLiteral("JUROS_VALOR")));
    f->addRow(QStringLiteral("Saldo com Juros:"), campoValor(lote, QStringLiteral("TOTAL_C_JUROS"), true));
    f->addRow(QStringLiteral("Desconto:"),
              parPercentualValor(lote, descPerc, descValor, QStringLiteral("DESCONTO_PERC"), QStringLiteral("DESCONTO_VALOR")));
    f->addRow(QStringLiteral("Total  à Pagar:"), campoValor(lote, QStringLiteral("TOTAL_FINAL"), true));
    QLineEdit* pago = campoValor(lote, QStringLiteral("TOTAL_PAGO"));
    f->addRow(QStringLiteral("Total Pago:"), pago);
    m_data = caixaData(lote, logica.data, QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Recebido Em:"), m_data);
    corpo->addWidget(lote, 1);
    l->addLayout(botoesGravarCancelar(this, [this] { gravar(); }));

    const auto saida = [this](QLineEdit* e, void (BaixaPagarLoteLogica::*fn)(Currency)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, fn] {
            (m_logica.*fn)(lerValor(e));
            mostrar();
        });
    };
    saida(jurosPerc, &BaixaPagarLoteLogica::sairJurosPerc);
    saida(jurosValor, &BaixaPagarLoteLogica::sairJurosValor);
    saida(descPerc, &BaixaPagarLoteLogica::sairDescontoPerc);
    saida(descValor, &BaixaPagarLoteLogica::sairDescontoValor);
    saida(pago, &BaixaPagarLoteLogica::sairTotalPago);
    mostrar();
    m_plano->setFocus();
}

QLineEdit* TfrmBaixaPagarLote::campo(const QString& coluna) const
{
    return findChild<QLineEdit*>(coluna);
}

void TfrmBaixaPagarLote::mostrar()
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
    por("TOTAL_PAGO", m_logica.totalPago);
}

void TfrmBaixaPagarLote::escrever()
{
    for (const char* c : { "JUROS_PERC", "JUROS_VALOR", "DESCONTO_PERC", "DESCONTO_VALOR", "TOTAL_PAGO" })
        if (QLineEdit* e = campo(QString::fromLatin1(c)); e && e->hasFocus())
            emit e->editingFinished();
    m_data->setFocus();
    m_logica.data = m_data->date();
    m_logica.plano = codigoEscolhido(m_plano);
    m_logica.conta = codigoEscolhido(m_conta);
    m_logica.formaPagamento = codigoEscolhido(m_forma);
    m_logica.totalPago = lerValor(campo(QStringLiteral("TOTAL_PAGO")));
}

bool TfrmBaixaPagarLote::gravarLogica()
{
    return m_logica.gravar();
}

// --- the list ------------------------------------------------------------------------------------

class ModeloPagar : public QAbstractTableModel {
public:
    ModeloPagar(ConsPagarLogica& logica, QObject* pai)
        : QAbstractTableModel(pai)
        , m_logica(logica)
    {
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_logica.linhas()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(titulosPagar().size()); }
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
        const LinhaPagar& l = m_logica.linha(i.row());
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
            case 10: return formatoBR(l.pago);
            case 11: return dataBR(l.pagamento);
            case 12: return formatoBR(l.restante);
            default: return {};
            }
        case Qt::ToolTipRole:
            // A long description or supplier cut by its column reads whole on the pointer.
            if (c == 3)
                return l.historico;
            if (c == 5)
                return l.razao;
            return {};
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
    QFont fonteTitulo;
    void recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    void linhaMudou(int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); }

private:
    ConsPagarLogica& m_logica;
};

TfrmConsPagar::TfrmConsPagar(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmConsPagar"));
    setWindowTitle(QStringLiteral("Contas Pagar"));
    executarModal = [](QDialog& d) { d.exec(); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);

    auto* filtro = new QGroupBox(QStringLiteral("F12 | Filtro"), this);
    auto* gf = new QGridLayout(filtro);
    gf->setContentsMargins(6, 4, 6, 4);
    gf->addWidget(new QLabel(QStringLiteral("Selecione Fornecedor:"), filtro), 0, 0);
    m_fornecedor = new QComboBox(filtro);
    m_fornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    m_fornecedor->setMinimumWidth(320);
    gf->addWidget(m_fornecedor, 1, 0);
    m_localizar = new QLabel(filtro);
    gf->addWidget(m_localizar, 0, 1);
    m_pesquisa = new QLineEdit(filtro);
    m_pesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    m_pesquisa->setPlaceholderText(QStringLiteral("Digite aqui sua pesquisa"));
    m_pesquisa->setMaxLength(35);
    m_pesquisa->installEventFilter(this);
    gf->addWidget(m_pesquisa, 1, 1);
    m_periodo = new QCheckBox(QStringLiteral("Informar Período"), filtro);
    m_periodo->setChecked(true);
    m_periodo->setFocusPolicy(Qt::NoFocus);
    gf->addWidget(m_periodo, 0, 2, 1, 3);
    m_inicio = caixaData(filtro, QDate(), QStringLiteral("edtInicio"));
    m_fim = caixaData(filtro, QDate(), QStringLiteral("edtFim"));
    gf->addWidget(m_inicio, 1, 2);
    gf->addWidget(m_fim, 1, 3);
    auto* filtrarB = new QPushButton(QStringLiteral("Filtrar Período"), filtro);
    filtrarB->setFocusPolicy(Qt::NoFocus);
    gf->addWidget(filtrarB, 1, 4);
    m_botoes.insert(Qt::Key_F9, filtrarB);
    gf->setColumnStretch(1, 1);
    l->addWidget(filtro);

    m_situacao = new QTabBar(this);
    m_situacao->setObjectName(QStringLiteral("abaSituacao"));
    for (const char* t : { "Todos", "À Pagar", "Atrasadas", "Pagas" })
        m_situacao->addTab(QString::fromUtf8(t));
    m_situacao->setFocusPolicy(Qt::NoFocus);
    l->addWidget(m_situacao);

    m_paginas = new QTabWidget(this);
    m_paginas->setFocusPolicy(Qt::NoFocus);
    auto* pLista = new QWidget(m_paginas);
    auto* ll = new QVBoxLayout(pLista);
    ll->setContentsMargins(0, 0, 0, 0);
    m_grade = new QTableView(pLista);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_modelo = new ModeloPagar(m_logica, this);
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
    rodape->addWidget(new QLabel(QStringLiteral("     Clique na tecla [DELETE] para excluir Conta"), pLista));
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("TOTAL À PAGAR|"), pLista));
    m_totalSaldo = rotuloValor(pLista);
    rodape->addWidget(m_totalSaldo);
    rodape->addSpacing(16);
    rodape->addWidget(new QLabel(QStringLiteral("TOTAL PAGO |"), pLista));
    m_totalPago = rotuloValor(pLista);
    rodape->addWidget(m_totalPago);
    ll->addLayout(rodape);
    m_paginas->addTab(pLista, QStringLiteral("Títulos"));

    auto* pPag = new QWidget(m_paginas);
    auto* lp = new QVBoxLayout(pPag);
    m_detalhe = new QLabel(pPag);
    m_detalhe->setObjectName(QStringLiteral("lblDetalhe"));
    m_detalhe->setTextFormat(Qt::RichText);
    lp->addWidget(m_detalhe);
    m_pagamentos = new QTableWidget(0, 6, pPag);
    m_pagamentos->setObjectName(QStringLiteral("gradePagamentos"));
    m_pagamentos->setHorizontalHeaderLabels({ QStringLiteral("Data do Pagamento"), QStringLiteral("Valor Parcela"), QStringLiteral("Juros"),
                                              QStringLiteral("Desconto"), QStringLiteral("Valor Recebido"), QStringLiteral("Cheque") });
    m_pagamentos->verticalHeader()->hide();
    m_pagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pagamentos->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pagamentos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pagamentos->installEventFilter(this);
    lp->addWidget(m_pagamentos, 1);
    auto* bp = new QHBoxLayout;
    bp->addStretch();
    m_botoes.insert(Qt::Key_F8, botaoAcao(pPag, bp, QStringLiteral("F8 | Estornar")));
    lp->addLayout(bp);
    m_paginas->addTab(pPag, QStringLiteral("Desdobramentos de Parcelas"));
    l->addWidget(m_paginas, 1);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(3);
    const std::pair<int, const char*> teclas[] = {
        { Qt::Key_F2, "F2 | Novo" },
        { Qt::Key_F3, "F3 | Alterar" },
        { Qt::Key_F4, "F4 | Imprimir" },
        { Qt::Key_F5, "F5 | Atualizar" },
        { Qt::Key_F7, "F7\nBaixar" },
        { Qt::Key_F10, "F8\nBaixar\nLote" },
    };
    for (const auto& [tecla, texto] : teclas)
        m_botoes.insert(tecla, botaoAcao(this, botoes, QString::fromUtf8(texto)));
    m_botoes.value(Qt::Key_F10)->setMinimumHeight(54);
    botoes->addStretch();
    l->addLayout(botoes);

    m_logica.supervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos, this); };
    m_logica.abrirCadastro = [this](CadPagarLogica& c) {
        TfrmCadPagar f(c, this);
        executarModal(f);
    };
    m_logica.abrirBaixa = [this](BaixaPagarLogica& b) {
        TfrmBaixaPagar f(b, this);
        executarModal(f);
    };
    m_logica.abrirLote = [this](BaixaPagarLoteLogica& b) {
        TfrmBaixaPagarLote f(b, this);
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
        relatorio::visualizarRelatorio(this, QStringLiteral("RelPagar.fr3"), m_logica.dadosRelatorio(), m_logica.variaveisRelatorio());
    });
    ligar(Qt::Key_F5, [this] { m_logica.filtrar(); });
    ligar(Qt::Key_F7, [this] { m_logica.baixar(); });
    ligar(Qt::Key_F10, [this] { m_logica.baixarLote(); });
    ligar(Qt::Key_F8, [this] {
        const int p = pagamentoSelecionado();
        if (p > 0 && m_logica.estornar(p))
            m_modelo->linhaMudou(int(m_logica.atual));
    });
    ligar(Qt::Key_F9, [this] { m_logica.filtrarPeriodo(m_inicio->date(), m_fim->date(), m_periodo->isChecked()); });
    connect(m_situacao, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_sincronizando)
            executar([this, i] { m_logica.setSituacao(i); });
    });
    connect(m_fornecedor, &QComboBox::activated, this,
            [this] { executar([this] { m_logica.escolherFornecedor(codigoEscolhido(m_fornecedor)); }); });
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
        mostrarPagamentos();
    });
    connect(m_cabecalho, &QCheckBox::clicked, this, [this](bool marcado) { executar([this, marcado] { m_logica.marcarTodos(marcado); }); });
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { atualizar(); });

    m_fornecedor->blockSignals(true);
    for (const OpcaoCodigo& o : m_logica.fornecedores())
        m_fornecedor->addItem(o.texto, o.codigo);
    m_fornecedor->setCurrentIndex(0);
    m_fornecedor->blockSignals(false);
    executar([this] { m_logica.abrir(); });
    m_inicio->setDate(m_logica.filtro.inicio);
    m_fim->setDate(m_logica.filtro.fim);
    m_pesquisa->setFocus();
}

TfrmConsPagar::~TfrmConsPagar() = default;

QPushButton* TfrmConsPagar::botao(int tecla) const
{
    return m_botoes.value(tecla);
}

int TfrmConsPagar::pagamentoSelecionado() const
{
    const int r = m_pagamentos->currentRow();
    if (r < 0 || !m_pagamentos->item(r, 0))
        return 0;
    return m_pagamentos->item(r, 0)->data(Qt::UserRole).toInt();
}

void TfrmConsPagar::executar(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    }
}

void TfrmConsPagar::atualizar()
{
    m_sincronizando = true;
    m_modelo->recarregar();
    m_localizar->setText(m_logica.legendaPesquisa());
    if (m_logica.atual >= 0)
        m_grade->setCurrentIndex(m_modelo->index(int(m_logica.atual), std::max(1, m_grade->currentIndex().column())));
    m_totalSaldo->setText(formatoBR(m_logica.totalSaldo()));
    m_totalPago->setText(formatoBR(m_logica.totalPago()));
    if (m_situacao->currentIndex() != m_logica.filtro.situacao)
        m_situacao->setCurrentIndex(m_logica.filtro.situacao);
    const bool lista = m_paginas->currentIndex() == 0;
    m_botoes.value(Qt::Key_F2)->setVisible(m_logica.podeNovo());
    m_botoes.value(Qt::Key_F3)->setVisible(m_logica.podeAlterar());
    m_botoes.value(Qt::Key_F7)->setVisible(m_logica.podeAlterar() && lista);
    m_botoes.value(Qt::Key_F8)->setVisible(m_logica.podeAlterar() && !lista);
    m_botoes.value(Qt::Key_F10)->setVisible(m_logica.mostraFlags());
    m_botoes.value(Qt::Key_F7)->setEnabled(m_logica.podeBaixar());
    m_grade->setColumnHidden(0, !m_logica.mostraFlags());
    m_cabecalho->setVisible(m_logica.mostraFlags());
    larguras();
    m_sincronizando = false;
    mostrarPagamentos();
}

void TfrmConsPagar::mostrarPagamentos()
{
    const LinhaPagar* c = m_logica.corrente();
    m_botoes.value(Qt::Key_F7)->setEnabled(m_logica.podeBaixar());
    if (!c) {
        m_detalhe->clear();
        m_pagamentos->setRowCount(0);
        return;
    }
    m_detalhe->setText(QStringLiteral("<table cellspacing=4><tr><td>Emissão: <b>%1</b></td><td>Documento: <b>%2</b></td>"
                                      "<td>Histórico: <b>%3</b></td><td>Fornecedor: <b>%4</b></td></tr><tr><td>Vencimento: <b>%5</b></td>"
                                      "<td>Valor: <b>%6</b></td><td>Desconto: <b>%7</b> &nbsp; Juros: <b>%8</b></td>"
                                      "<td>Valor Pago: <b>%9</b> &nbsp; Saldo: <b>%10</b></td></tr></table>")
                           .arg(dataBR(c->data), c->doc.toHtmlEscaped(), c->historico.toHtmlEscaped(), c->razao.toHtmlEscaped(),
                                dataBR(c->vencimento), formatoBR(c->valor), formatoBR(c->desconto), formatoBR(c->juros), formatoBR(c->pago))
                           .arg(formatoBR(c->restante)));
    const QList<PagamentoLinha> ps = m_logica.pagamentos();
    m_pagamentos->setRowCount(int(ps.size()));
    for (int i = 0; i < ps.size(); ++i) {
        const PagamentoLinha& p = ps[i];
        const QStringList v { dataBR(p.data), formatoBR(p.parcela), formatoBR(p.juros), formatoBR(p.desconto), formatoBR(p.pago), p.cheque };
        for (int k = 0; k < v.size(); ++k) {
            auto* it = new QTableWidgetItem(v[k]);
            if (k >= 1 && k <= 4)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            it->setBackground(i % 2 == 0 ? kImpar : QColor(Qt::white));
            if (k == 0)
                it->setData(Qt::UserRole, p.codigo);
            m_pagamentos->setItem(i, k, it);
        }
    }
    if (!ps.isEmpty())
        m_pagamentos->setCurrentCell(int(ps.size()) - 1, 0);
}

void TfrmConsPagar::larguras()
{
    // Dates, numbers, money and the document take what their text needs; the description and
    // the supplier share the rest.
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
    for (int c : { 7, 8, 9, 10, 12 })
        w[c] = justa(c, QStringLiteral("00.000,00"));
    w[4] = justa(4, QStringLiteral("NF 0000000"));
    int fixas = 0;
    for (int c = 0; c < w.size(); ++c)
        if (c != 3 && c != 5 && !m_grade->isColumnHidden(c))
            fixas += w[c];
    const int livre = std::max(200, m_grade->viewport()->width() - fixas - 2);
    w[3] = livre / 3;
    w[5] = livre - w[3];
    for (int c = 0; c < w.size(); ++c)
        m_grade->setColumnWidth(c, w[c]);
    const QRect r(m_grade->horizontalHeader()->sectionViewportPosition(0), 0, m_grade->columnWidth(0), m_grade->horizontalHeader()->height());
    m_cabecalho->setGeometry(r.x() + (r.width() - 16) / 2, (r.height() - 16) / 2, 18, 18);
}

void TfrmConsPagar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    larguras();
}

void TfrmConsPagar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    larguras();
    m_pesquisa->setFocus();
}

void TfrmConsPagar::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    // F8 is the reversal on the payments page and the batch settlement on the list.
    const int tecla = k == Qt::Key_F8 && m_paginas->currentIndex() == 0 ? int(Qt::Key_F10) : k;
    if (k == Qt::Key_F6) {
        m_pesquisa->setFocus();
        return;
    }
    if (k >= Qt::Key_F2 && k <= Qt::Key_F9) {
        if (QPushButton* b = m_botoes.value(tecla); b && b->isVisible() && b->isEnabled())
            b->click();
        return;
    }
    switch (k) {
    case Qt::Key_F12:
        m_fornecedor->setFocus();
        m_fornecedor->showPopup();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmConsPagar::eventFilter(QObject* o, QEvent* e)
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
            mostrarPagamentos();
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
    if (o == m_pagamentos && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))
        return true; // Ctrl+Delete on the payments does nothing
    return QWidget::eventFilter(o, e);
}

// --- transfer ------------------------------------------------------------------------------------

TfrmTransferencia::TfrmTransferencia(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("TfrmTransferencia"));
    setWindowTitle(QStringLiteral("Transferência entre contas"));
    resize(560, 300);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    l->addLayout(f);
    m_origem = comboCodigos(this, m_logica.origens(), 0, QStringLiteral("cbOrigem"));
    m_origem->setCurrentIndex(-1);
    f->addRow(QStringLiteral("Conta de Origem"), m_origem);
    m_destino = new QComboBox(this);
    m_destino->setObjectName(QStringLiteral("cbDestino"));
    f->addRow(QStringLiteral("Conta de Destino"), m_destino);
    m_data = campoDataPagar(this, m_logica.data, QStringLiteral("edtData"));
    f->addRow(QStringLiteral("Data de Emissão"), m_data);
    m_valor = campoValor(this, QStringLiteral("edtValor"));
    m_valor->setText(m_logica.valor);
    m_valor->installEventFilter(this);
    f->addRow(QStringLiteral("Valor"), m_valor);
    l->addStretch();
    auto* b = new QHBoxLayout;
    b->addStretch();
    m_transferir = botaoAcao(this, b, QStringLiteral("F2 | Transferir"));
    m_transferir->setObjectName(QStringLiteral("btnTransferir"));
    QPushButton* sair = botaoAcao(this, b, QStringLiteral("Esc | Sair"));
    for (QPushButton* x : { m_transferir, sair })
        x->setMinimumWidth(140);
    l->addLayout(b);
    connect(m_transferir, &QPushButton::clicked, this, [this] { transferir(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_origem, &QComboBox::currentIndexChanged, this, [this] { recarregarDestinos(); });
    recarregarDestinos();
    m_origem->setFocus();
}

void TfrmTransferencia::recarregarDestinos()
{
    m_logica.origem = codigoEscolhido(m_origem);
    const int antes = codigoEscolhido(m_destino);
    m_destino->clear();
    for (const OpcaoCodigo& o : m_logica.destinos())
        m_destino->addItem(o.texto, o.codigo);
    m_destino->setCurrentIndex(m_destino->findData(antes));
}

void TfrmTransferencia::transferir()
{
    if (!m_transferir->isEnabled())
        return;
    m_transferir->setEnabled(false);
    m_logica.origem = codigoEscolhido(m_origem);
    m_logica.destino = codigoEscolhido(m_destino);
    const QDate d = lerDataPagar(m_data);
    // The date typed, or today when the box holds no date.
    m_logica.data = d.isValid() ? d : QDate::currentDate();
    m_logica.valor = m_valor->text();
    const TransferenciaLogica::Fim fim = m_logica.transferir();
    m_transferir->setEnabled(true);
    if (fim == TransferenciaLogica::Fim::Fecha)
        accept();
}

void TfrmTransferencia::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        transferir();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfrmTransferencia::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_valor && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1 && t[0].isPrint() && !TransferenciaLogica::aceitaCaractere(t[0]))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- registration --------------------------------------------------------------------------------

void registrarTelasPagar()
{
    registrarTela(QStringLiteral("MNCP"), QStringLiteral("TfrmConsPagar"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsPagar(d, g, pai); });
    registrarTela(QStringLiteral("MnTransfConta"), QStringLiteral("TfrmTransferencia"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmTransferencia(d, g, pai); });
}

} // namespace quorel::financeiro
