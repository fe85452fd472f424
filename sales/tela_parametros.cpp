#include "sales/tela_parametros.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "sales/comissao.h"
#include "sales/curva_abc.h"
#include "sales/historico_vendas.h"
#include "sales/relatorios_financeiros.h"
#include "stock/telas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel::vendas {

TelaParametros::TelaParametros(Dialogos& dialogos, DescricaoTelaParametros descricao, QWidget* pai)
    : QDialog(pai), m_dialogos(dialogos), m_d(std::move(descricao))
{
    setWindowTitle(m_d.titulo);
    auto* corpo = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    corpo->addLayout(grade);
    int linha = 0;
    for (const auto& c : std::as_const(m_d.campos)) {
        m_listas.append(QList<OpcaoLista>());
        switch (c.tipo) {
        case CampoParametro::Tipo::Lista: {
            auto* cb = new QComboBox(this);
            m_listas.last() = c.lista();
            for (const auto& o : std::as_const(m_listas.last()))
                cb->addItem(o.texto, o.codigo);
            cb->setMinimumWidth(420);
            grade->addWidget(new QLabel(c.rotulo, this), linha, 0);
            grade->addWidget(cb, linha++, 1, 1, 3);
            m_widgets.append(cb);
            break;
        }
        case CampoParametro::Tipo::Opcoes: {
            auto* cb = new QComboBox(this);
            cb->addItems(c.itens);
            grade->addWidget(new QLabel(c.rotulo, this), linha, 0);
            grade->addWidget(cb, linha++, 1, 1, 3);
            m_widgets.append(cb);
            break;
        }
        case CampoParametro::Tipo::Periodo: {
            auto* caixa = new QWidget(this);
            auto* h = new QHBoxLayout(caixa);
            h->setContentsMargins(0, 0, 0, 0);
            if (c.comCaixa) {
                m_caixa = new QCheckBox(QStringLiteral("Informar Periodo"), caixa);
                h->addWidget(m_caixa);
            }
            m_inicio = new QLineEdit(dataBr(c.inicio), caixa);
            m_fim = new QLineEdit(dataBr(c.fim), caixa);
            for (auto* e : { m_inicio, m_fim }) {
                e->setInputMask(QStringLiteral("99/99/9999;_"));
                e->setFixedWidth(110);
            }
            h->addWidget(new QLabel(c.rotulo, caixa));
            h->addWidget(m_inicio);
            h->addWidget(new QLabel(c.rotuloFim, caixa));
            h->addWidget(m_fim);
            h->addStretch();
            grade->addWidget(caixa, linha++, 0, 1, 4);
            m_widgets.append(caixa);
            break;
        }
        }
    }
    corpo->addStretch();
    auto* botoes = new QHBoxLayout;
    auto* imprimirBt = new QPushButton(QStringLiteral("F4 | Imprimir"), this);
    auto* sair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    for (auto* b : { imprimirBt, sair })
        b->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(imprimirBt);
    botoes->addWidget(sair);
    corpo->addLayout(botoes);
    connect(imprimirBt, &QPushButton::clicked, this, &TelaParametros::imprimir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    mostrar = [this](const estoque::PedidoRelatorio& r) { estoque::mostrarRelatorio(this, r); };
    resize(640, sizeHint().height());
}

QComboBox* TelaParametros::combo(int campo) const
{
    return qobject_cast<QComboBox*>(m_widgets.value(campo));
}

bool TelaParametros::aplicar()
{
    for (int i = 0; i < m_d.campos.size(); ++i) {
        const auto& c = m_d.campos[i];
        if (c.tipo == CampoParametro::Tipo::Periodo) {
            const bool marcado = !m_caixa || m_caixa->isChecked();
            const auto a = dataDigitada(m_inicio->text()), b = dataDigitada(m_fim->text());
            if (marcado && (!a || !b)) {
                m_dialogos.mensagem(kDataInvalida, Dialogos::Tipo::Aviso);
                (a ? m_fim : m_inicio)->setFocus();
                return false;
            }
            c.periodo(marcado, a.value_or(QDate()), b.value_or(QDate()));
        } else if (c.tipo == CampoParametro::Tipo::Lista) {
            c.escolher(combo(i)->currentData().toInt());
        } else {
            c.escolherIndice(combo(i)->currentIndex());
        }
    }
    return true;
}

void TelaParametros::imprimir()
{
    if (!aplicar())
        return;
    estoque::executarAcao(m_dialogos, [&] {
        if (const auto r = m_d.imprimir(); r && mostrar)
            mostrar(*r);
    });
}

void TelaParametros::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        imprimir();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// --- the family -------------------------------------------------------------------------------

namespace {

// A logic object owned by the window that shows it.
template <typename T>
struct Dono : QObject {
    template <typename... A>
    Dono(QObject* pai, A&&... a) : QObject(pai), logica(std::forward<A>(a)...) {}
    T logica;
};

template <typename T, typename... A>
T& logicaDe(QObject* dono, A&&... a)
{
    return (new Dono<T>(dono, std::forward<A>(a)...))->logica;
}

CampoParametro lista(const QString& rotulo, const QList<OpcaoLista>& opcoes, std::function<void(int)> escolher)
{
    CampoParametro c;
    c.tipo = CampoParametro::Tipo::Lista;
    c.rotulo = rotulo;
    c.lista = [opcoes] { return opcoes; };
    c.escolher = std::move(escolher);
    return c;
}

CampoParametro opcoes(const QString& rotulo, const QStringList& itens, std::function<void(int)> escolher)
{
    CampoParametro c;
    c.tipo = CampoParametro::Tipo::Opcoes;
    c.rotulo = rotulo;
    c.itens = itens;
    c.escolherIndice = std::move(escolher);
    return c;
}

CampoParametro periodo(const QString& rotulo, bool comCaixa, const QDate& i, const QDate& f,
                       std::function<void(bool, const QDate&, const QDate&)> definir)
{
    CampoParametro c;
    c.tipo = CampoParametro::Tipo::Periodo;
    c.rotulo = rotulo;
    c.comCaixa = comCaixa;
    c.inicio = i;
    c.fim = f;
    c.periodo = std::move(definir);
    return c;
}

} // namespace

DescricaoTelaParametros telaComissao(TDados& dados, Dialogos& dialogos, QObject* dono)
{
    auto& l = logicaDe<ComissaoLogica>(dono, dados);
    l.carregarListas();
    DescricaoTelaParametros d;
    d.titulo = QStringLiteral("Parâmetros - Comissão");
    d.campos << lista(QStringLiteral("Vendedor"), l.vendedores, [&l](int c) { l.vendedor = c; })
             << opcoes(QStringLiteral("Tipo Relatório"), { QStringLiteral("Resumido"), QStringLiteral("Detalhado") },
                       [&l](int i) { l.tipo = ComissaoLogica::Tipo(i); })
             << lista(QStringLiteral("Empresa"), l.empresas, [&l](int c) { l.empresa = c; })
             << periodo(QStringLiteral("Período de"), false, l.inicio, l.fim, [&l](bool, const QDate& i, const QDate& f) {
                    l.inicio = i;
                    l.fim = f;
                });
    d.imprimir = [&l, &dialogos] { return l.relatorio(dialogos); };
    return d;
}

DescricaoTelaParametros telaCurvaAbc(TDados& dados, Dialogos& dialogos, QObject* dono)
{
    auto& l = logicaDe<CurvaAbcLogica>(dono, dados);
    l.carregarListas();
    DescricaoTelaParametros d;
    d.titulo = QStringLiteral("Parâmentros Produtos");
    d.campos << lista(QStringLiteral("Selecione Empresa"), l.empresas, [&l](int c) { l.empresa = c; })
             << periodo(QString(), true, *dataDigitada(l.inicio), *dataDigitada(l.fim), [&l](bool m, const QDate& i, const QDate& f) {
                    l.informarPeriodo = m;
                    l.inicio = dataBr(i);
                    l.fim = dataBr(f);
                });
    d.imprimir = [&l, &dialogos] { return l.relatorio(dialogos); };
    return d;
}

DescricaoTelaParametros telaHistoricoVendas(TDados& dados, const QString& vtipo, QObject* dono)
{
    auto& l = logicaDe<HistoricoVendasLogica>(dono, dados, vtipo);
    DescricaoTelaParametros d;
    d.titulo = l.titulo();
    if (l.mostraCliente())
        d.campos << lista(QStringLiteral("Selecione Cliente"), l.clientes, [&l](int c) { l.cliente = c; });
    if (l.mostraVendedor())
        d.campos << lista(QStringLiteral("Selecione Vendedor"), l.vendedores, [&l](int c) { l.vendedor = c; });
    d.campos << opcoes(QStringLiteral("Tipo"), { QStringLiteral("RESUMIDO"), QStringLiteral("DETALHADO") }, [&l](int i) { l.detalhado = i == 1; })
             << periodo(QString(), true, l.inicio, l.fim, [&l](bool m, const QDate& i, const QDate& f) {
                    l.informarPeriodo = m;
                    if (m) {
                        l.inicio = i;
                        l.fim = f;
                    }
                })
             << opcoes(QStringLiteral("Ordernado Por"), { QStringLiteral("DATA"), QStringLiteral("VALOR") },
                       [&l](int i) { l.ordem = HistoricoVendasLogica::Ordem(i); });
    d.imprimir = [&l]() -> std::optional<estoque::PedidoRelatorio> { return l.relatorio(); };
    return d;
}

DescricaoTelaParametros telaTitulos(TDados& dados, bool receber, QObject* dono)
{
    auto& l = logicaDe<TitulosRelatorioLogica>(dono, dados, receber ? titulosReceber() : titulosPagar());
    l.carregarListas();
    DescricaoTelaParametros d;
    d.titulo = receber ? QStringLiteral("Parâmetros - Contas à Receber") : QStringLiteral("Parâmetros - Contas à Pagar");
    d.campos << lista(QStringLiteral("Selecione Cliente"), l.pessoas, [&l](int c) { l.pessoa = c; })
             << opcoes(QStringLiteral("Situação"), l.situacoes(), [&l](int i) { l.situacao = TitulosRelatorioLogica::Situacao(i); })
             << lista(QStringLiteral("Empresa"), l.empresas, [&l](int c) { l.empresa = c; })
             << opcoes(QStringLiteral("Tipo de Período"), l.tiposPeriodo(),
                       [&l](int i) { l.tipoPeriodo = TitulosRelatorioLogica::TipoPeriodo(i); })
             << periodo(QStringLiteral("Período de"), false, l.inicio, l.fim, [&l](bool, const QDate& i, const QDate& f) {
                    l.inicio = i;
                    l.fim = f;
                });
    d.imprimir = [&l]() -> std::optional<estoque::PedidoRelatorio> { return l.relatorio(); };
    return d;
}

DescricaoTelaParametros telaCaixa(TDados& dados, QObject* dono)
{
    auto& l = logicaDe<CaixaRelatorioLogica>(dono, dados);
    l.carregarListas();
    DescricaoTelaParametros d;
    d.titulo = QStringLiteral("Parâmetros - Caixa");
    d.campos << lista(QStringLiteral(" Selecione Conta:"), l.contas, [&l](int c) { l.conta = c; })
             << lista(QStringLiteral(" Selecione Plano de Conta:"), l.planos, [&l](int c) { l.plano = c; })
             << lista(QStringLiteral(" Selecione a Empresa:"), l.empresas, [&l](int c) { l.empresa = c; })
             << periodo(QString(), true, l.inicio, l.fim, [&l](bool m, const QDate& i, const QDate& f) {
                    l.informarPeriodo = m;
                    if (m) {
                        l.inicio = i;
                        l.fim = f;
                    }
                });
    d.imprimir = [&l]() -> std::optional<estoque::PedidoRelatorio> { return l.relatorio(); };
    return d;
}

void registrarTelasRelatorios()
{
    using Fabrica = std::function<DescricaoTelaParametros(TDados&, Dialogos&, QObject*)>;
    const auto registrar = [](const char* item, const char* classe, Fabrica f) {
        registrarTela(QString::fromLatin1(item), QString::fromLatin1(classe), [f](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
            auto* dono = new QObject;
            auto* t = new TelaParametros(g, f(d, g, dono), pai);
            dono->setParent(t);
            return t;
        });
    };
    registrar("MNComissodeVendedores", "TfrmParComissao", [](TDados& d, Dialogos& g, QObject* o) { return telaComissao(d, g, o); });
    registrar("MNCurvaABC", "TfrmParCurvaABC", [](TDados& d, Dialogos& g, QObject* o) { return telaCurvaAbc(d, g, o); });
    for (const auto& [item, tipo] : { std::pair { "MNHistoricodeVendas1", "1" }, std::pair { "MNHistoricodeVendas2", "2" },
                                      std::pair { "MnListagemdeVendas", "4" } })
        registrar(item, "TFrmParametros",
                  [t = QString::fromLatin1(tipo)](TDados& d, Dialogos&, QObject* o) { return telaHistoricoVendas(d, t, o); });
    registrar("MnRelatriodeContasReceber", "TfrmParReceber", [](TDados& d, Dialogos&, QObject* o) { return telaTitulos(d, true, o); });
    registrar("MnRelatriodeContasPagar", "TfrmParPagar", [](TDados& d, Dialogos&, QObject* o) { return telaTitulos(d, false, o); });
    registrar("MnRelatriodeLivroCaixa", "TfrmParCaixa", [](TDados& d, Dialogos&, QObject* o) { return telaCaixa(d, o); });
}

} // namespace quorel::vendas
