/*
 * Shows report parameter dialogs that are built from a description instead of being written one by
 * one. TelaParametros makes a widget for each described field, and on F4 aplicar passes the
 * entered values through the fields' callbacks to a logic object, which is then asked for the
 * report. The tela functions create that logic, owned by a QObject, and a description whose
 * callbacks hold references into it, so the owner has to live as long as the dialog.
 * registrarTelasRelatorios ties each description to a menu item. A field is known by its index,
 * the same in campos, m_widgets and m_listas.
 */
#include "sales/tela_parametros.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "sales/comissao.h"
#include "sales/curva_abc.h"
#include "sales/historico_vendas.h"
#include "pos/cash/fechamento_widget.h"
#include "sales/relatorios_financeiros.h"
#include "sales/relatorios_parametros.h"
#include "sales/vendas_produtos.h"
#include "stock/telas_comum.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorel::vendas {

// Adds exactly one entry to m_widgets and one to m_listas for each field, whatever its type,
// because the other methods find a field's widget and options by its position in campos. A new
// field type has to keep to this, or later fields would point at the wrong widget.
TelaParametros::TelaParametros(Dialogos& dialogos, DescricaoTelaParametros descricao, QWidget* pai)
    : QDialog(pai)
    , m_dialogos(dialogos)
    , m_d(std::move(descricao))
{
    setWindowTitle(m_d.titulo);
    auto* corpo = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    corpo->addLayout(grade);
    int linha = 0;
    for (const auto& c : std::as_const(m_d.campos)) {
        // Fields that are not look-ups keep this empty list, which only holds their place.
        m_listas.append(QList<OpcaoLista>());
        switch (c.tipo) {
        case CampoParametro::Tipo::Lista: {
            auto* cb = new QComboBox(this);
            m_listas.last() = c.lista();
            cb->setMinimumWidth(420);
            grade->addWidget(new QLabel(c.rotulo, this), linha, 0);
            grade->addWidget(cb, linha++, 1, 1, 3);
            m_widgets.append(cb);
            // The combo has to be in m_widgets already, since preencher looks it up by index. The
            // index is then copied into the handler, because the size of m_widgets grows with
            // later fields.
            preencher(int(m_widgets.size()) - 1);
            const int i = int(m_widgets.size()) - 1;
            connect(cb, &QComboBox::currentIndexChanged, this, [this, i] { mudouLista(i); });
            break;
        }
        case CampoParametro::Tipo::Opcoes: {
            auto* cb = new QComboBox(this);
            cb->addItems(c.itens);
            // A field whose choice is taken as text lets the user type a value outside the items;
            // one taken by position does not.
            cb->setEditable(bool(c.escolherTexto));
            grade->addWidget(new QLabel(c.rotulo, this), linha, 0);
            grade->addWidget(cb, linha++, 1, 1, 3);
            m_widgets.append(cb);
            break;
        }
        case CampoParametro::Tipo::Data:
        case CampoParametro::Tipo::Texto: {
            auto* e = new QLineEdit(this);
            if (c.tipo == CampoParametro::Tipo::Data) {
                e->setInputMask(QStringLiteral("99/99/9999;_"));
                // Set before the signal below is connected, so the starting date is not sent back
                // to the logic. While the typed text gives no date, the logic keeps the last one
                // it received.
                e->setText(dataBr(c.inicio));
                // The logic sees the date as it is typed (a list that depends on it reads it).
                connect(e, &QLineEdit::textChanged, this, [f = c.definirData](const QString& t) {
                    if (const auto d = dataDigitada(t))
                        f(*d);
                });
            } else {
                e->setText(c.texto);
            }
            e->setFixedWidth(110);
            grade->addWidget(new QLabel(c.rotulo, this), linha, 0);
            grade->addWidget(e, linha++, 1, 1, 1, Qt::AlignLeft);
            m_widgets.append(e);
            break;
        }
        case CampoParametro::Tipo::Periodo: {
            auto* caixa = new QWidget(this);
            auto* h = new QHBoxLayout(caixa);
            h->setContentsMargins(0, 0, 0, 0);
            // The box and the two date fields are single members of the window, not entries per
            // field, so a description can hold one period at most. Without comCaixa, m_caixa stays
            // unset and aplicar takes the period as marked.
            if (c.comCaixa) {
                m_caixa = new QCheckBox(QStringLiteral("Informar Periodo"), caixa);
                h->addWidget(m_caixa);
            }
            m_inicio = new QLineEdit(dataBr(c.inicio), caixa);
            m_fim = new QLineEdit(dataBr(c.fim), caixa);
            for (auto* e : {m_inicio, m_fim}) {
                e->setInputMask(QStringLiteral("99/99/9999;_"));
                e->setFixedWidth(110);
            }
            h->addWidget(new QLabel(c.rotulo, caixa));
            h->addWidget(m_inicio);
            h->addWidget(new QLabel(c.rotuloFim, caixa));
            h->addWidget(m_fim);
            h->addStretch();
            // Finishing the start date moves the end to the last day of that month, replacing what
            // was there. For 10/02/2024 the month has 29 days, so 29 - 10 = 19 days are added and
            // the end becomes 29/02/2024.
            if (c.fimDoMes)
                connect(m_inicio, &QLineEdit::editingFinished, this, [this] {
                    if (const auto d = dataDigitada(m_inicio->text()))
                        m_fim->setText(dataBr(d->addDays(d->daysInMonth() - d->day())));
                });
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
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter on a focused one
    // would press it instead of moving the focus on as keyPressEvent does.
    for (auto* b : {imprimirBt, sair})
        b->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(imprimirBt);
    botoes->addWidget(sair);
    corpo->addLayout(botoes);
    connect(imprimirBt, &QPushButton::clicked, this, &TelaParametros::imprimir);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The default way to show a report, over this window. It is a replaceable function; if it is
    // emptied, imprimir still builds the report but shows nothing.
    mostrar = [this](const estoque::PedidoRelatorio& r) { estoque::mostrarRelatorio(this, r); };
    resize(640, sizeHint().height());
}

// Gives null for an index out of range and for a field that is not a combo, since value() returns
// a null pointer there and the cast refuses other types. mudouLista relies on this when it walks
// the copy targets.
QComboBox* TelaParametros::combo(int campo) const
{
    return qobject_cast<QComboBox*>(m_widgets.value(campo));
}

QLineEdit* TelaParametros::campoTexto(int campo) const
{
    return qobject_cast<QLineEdit*>(m_widgets.value(campo));
}

// Rebuilds a combo from m_listas, with the code kept as item data for currentData and findData.
// Signals are blocked because clearing and adding change the current index, which would run
// mudouLista in the middle of the refill. The earlier choice is lost and the first item becomes
// current; the logic hears of that only when aplicar runs.
void TelaParametros::preencher(int campo)
{
    QComboBox* cb = combo(campo);
    const QSignalBlocker b(cb);
    cb->clear();
    for (const auto& o : std::as_const(m_listas[campo]))
        cb->addItem(o.texto, o.codigo);
}

// Runs when a look-up's choice changes. It first moves the linked combos to the same code, then,
// on screens with dependent lists, tells the logic at once and refills those lists.
void TelaParametros::mudouLista(int campo)
{
    const auto& c = m_d.campos[campo];
    const QVariant codigo = combo(campo)->currentData();
    for (int alvo : c.copiarPara)
        if (QComboBox* cb = combo(alvo)) {
            // Linked look-ups name each other as targets, so an unblocked change would come back
            // here from each of them. A code the target lacks makes findData return -1, which qMax
            // turns into 0, the first item.
            const QSignalBlocker b(cb);
            cb->setCurrentIndex(qMax(0, cb->findData(codigo)));
        }
    bool algum = false;
    for (const auto& d : std::as_const(m_d.campos))
        algum = algum || d.dependente;
    // With no dependent list on the screen, nothing needs the choice yet and it waits for aplicar.
    if (!algum)
        return;
    // The logic must have the new choice before the lists are asked for, as their contents come
    // from its state. The changed field is left out of the refill even if dependent itself, or the
    // user's pick would jump back to the first item.
    c.escolher(codigo.toInt());
    for (int i = 0; i < m_d.campos.size(); ++i)
        if (i != campo && m_d.campos[i].dependente) {
            m_listas[i] = m_d.campos[i].lista();
            preencher(i);
        }
}

// Hands the fields' values to the logic in field order. It stops at the first bad date with a
// message and the focus on that field, and returns false; the fields before it have been handed
// over by then. The order matters where one callback changes what a later one sets, as with the
// user and the session in telaResumoCaixa.
bool TelaParametros::aplicar()
{
    for (int i = 0; i < m_d.campos.size(); ++i) {
        const auto& c = m_d.campos[i];
        if (c.tipo == CampoParametro::Tipo::Periodo) {
            // An unmarked period is not checked: its callback still runs, with false and with a
            // null QDate in place of a date that cannot be read. A callback that uses the dates
            // must look at the flag first.
            const bool marcado = !m_caixa || m_caixa->isChecked();
            const auto a = dataDigitada(m_inicio->text()), b = dataDigitada(m_fim->text());
            // The focus goes to the start when it is bad, also when both are, and to the end only
            // when the start is good.
            if (marcado && (!a || !b)) {
                m_dialogos.mensagem(kDataInvalida, Dialogos::Tipo::Aviso);
                (a ? m_fim : m_inicio)->setFocus();
                return false;
            }
            c.periodo(marcado, a.value_or(QDate()), b.value_or(QDate()));
        } else if (c.tipo == CampoParametro::Tipo::Data) {
            const auto d = dataDigitada(campoTexto(i)->text());
            if (!d) {
                m_dialogos.mensagem(kDataInvalida, Dialogos::Tipo::Aviso);
                campoTexto(i)->setFocus();
                return false;
            }
            c.definirData(*d);
        } else if (c.tipo == CampoParametro::Tipo::Texto) {
            c.definirTexto(campoTexto(i)->text());
        } else if (c.tipo == CampoParametro::Tipo::Lista) {
            c.escolher(combo(i)->currentData().toInt());
        } else if (c.escolherTexto) {
            c.escolherTexto(combo(i)->currentText());
        } else {
            c.escolherIndice(combo(i)->currentIndex());
        }
    }
    return true;
}

// Nothing is run unless every field was accepted. An empty result from the description means there
// is no report to show, which is how a screen that opens its own window ends.
void TelaParametros::imprimir()
{
    if (!aplicar())
        return;
    estoque::executarAcao(m_dialogos, [&] {
        if (const auto r = m_d.imprimir(); r && mostrar)
            mostrar(*r);
    });
}

bool TelaParametros::event(QEvent* e)
{
    // Coming back to the window, for instance after a report was shown, resets a screen that has a
    // reativar callback. The first activation only sets m_ativada, so the starting values from the
    // description stay. reativar runs before the lists are read again, so that they show what the
    // logic has just reloaded.
    if (e->type() == QEvent::WindowActivate && m_d.reativar) {
        if (m_ativada) {
            m_d.reativar();
            for (int i = 0; i < m_d.campos.size(); ++i)
                if (m_d.campos[i].tipo == CampoParametro::Tipo::Lista) {
                    m_listas[i] = m_d.campos[i].lista();
                    preencher(i);
                    combo(i)->setCurrentIndex(0);
                }
            // Only screens with a period have these fields, and both are created together. The
            // period goes back to the current month, ending today, whatever was typed before.
            if (m_inicio) {
                const QDate hoje = QDate::currentDate();
                m_inicio->setText(dataBr(inicioDoMes(hoje)));
                m_fim->setText(dataBr(hoje));
            }
        }
        m_ativada = true;
    }
    return QDialog::event(e);
}

// Enter steps to the next field like Tab and is not passed on, so it does not accept the dialog.
// Keys not handled here keep their usual QDialog meaning.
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
    // T need not be a QObject: this wrapper gives it a place in the ownership tree, and the
    // remaining arguments go to T's constructor unchanged.
    template <typename... A>
    Dono(QObject* pai, A&&... a)
        : QObject(pai)
        , logica(std::forward<A>(a)...)
    {
    }
    T logica;
};

// The reference points into a heap object that dies with dono. The callbacks of a description keep
// this reference, so they must not be called after dono is gone.
template <typename T, typename... A>
T& logicaDe(QObject* dono, A&&... a)
{
    return (new Dono<T>(dono, std::forward<A>(a)...))->logica;
}

CampoParametro novoCampo(CampoParametro::Tipo tipo, const QString& rotulo)
{
    CampoParametro c;
    c.tipo = tipo;
    c.rotulo = rotulo;
    return c;
}

// The options are copied when the field is built, so the logic's lists must be loaded before this
// call, and a later refill gives the same items. A list that may change needs listaDe or its own
// lista callback.
CampoParametro lista(const QString& rotulo, const QList<OpcaoLista>& opcoes, std::function<void(int)> escolher)
{
    auto c = novoCampo(CampoParametro::Tipo::Lista, rotulo);
    c.lista = [opcoes] { return opcoes; };
    c.escolher = std::move(escolher);
    return c;
}

// The callback receives the row, counted from 0, not a code. Callers cast it to an enum or compare
// it with 1, so the items have to stand in the order those values expect.
CampoParametro opcoes(const QString& rotulo, const QStringList& itens, std::function<void(int)> escolher)
{
    auto c = novoCampo(CampoParametro::Tipo::Opcoes, rotulo);
    c.itens = itens;
    c.escolherIndice = std::move(escolher);
    return c;
}

CampoParametro periodo(const QString& rotulo, bool comCaixa, const QDate& i, const QDate& f,
                       std::function<void(bool, const QDate&, const QDate&)> definir)
{
    auto c = novoCampo(CampoParametro::Tipo::Periodo, rotulo);
    c.comCaixa = comCaixa;
    c.inicio = i;
    c.fim = f;
    c.periodo = std::move(definir);
    return c;
}

// definir is called on each edit that gives a date and once more by aplicar, so it should cost
// little and bear being repeated with the same value.
CampoParametro campoDeData(const QString& rotulo, const QDate& inicio, std::function<void(const QDate&)> definir)
{
    auto c = novoCampo(CampoParametro::Tipo::Data, rotulo);
    c.inicio = inicio;
    c.definirData = std::move(definir);
    return c;
}

CampoParametro texto(const QString& rotulo, const QString& inicial, std::function<void(const QString&)> definir)
{
    auto c = novoCampo(CampoParametro::Tipo::Texto, rotulo);
    c.texto = inicial;
    c.definirTexto = std::move(definir);
    return c;
}

// The period box of a logic's PeriodoRelatorio.
CampoParametro periodoDe(PeriodoRelatorio& p, bool comCaixa = true, const QString& rotulo = {})
{
    // Unchecking the box only clears informar; the logic keeps the dates it had. Since p is held
    // by reference, it has to be a member of the logic and not a local copy.
    return periodo(rotulo, comCaixa, p.inicio, p.fim, [&p](bool m, const QDate& i, const QDate& f) {
        p.informar = m;
        if (m) {
            p.inicio = i;
            p.fim = f;
        }
    });
}

// The report a logic puts together, without a message of its own.
template <typename L>
std::function<std::optional<estoque::PedidoRelatorio>()> imprimirDe(L& l)
{
    // The return type is written out so that a relatorio() giving a plain request and one giving
    // an optional both fit the same callback.
    return [&l]() -> std::optional<estoque::PedidoRelatorio> { return l.relatorio(); };
}

CampoParametro lista(const QString& rotulo, const QList<OpcaoLista>& opcoes, int& destino)
{
    return lista(rotulo, opcoes, [&destino](int c) { destino = c; });
}

// A look-up over a list the logic may reload (read again at each refill).
CampoParametro listaDe(const QString& rotulo, const QList<OpcaoLista>& opcoes, int& destino)
{
    // Replaces the copying callback set by lista with one that reads the caller's list itself at
    // each call. opcoes must therefore be a member of the logic; a temporary would be gone by the
    // first refill.
    auto c = lista(rotulo, opcoes, destino);
    c.lista = [&opcoes] { return opcoes; };
    return c;
}

CampoParametro resumidoDetalhado(bool& detalhado)
{
    // Row 0 gives false and row 1 true, so swapping the two texts would swap the reports.
    return opcoes(QStringLiteral("Tipo"), {QStringLiteral("RESUMIDO"), QStringLiteral("DETALHADO")}, [&detalhado](int i) { detalhado = i == 1; });
}

// A new logic owned by the window, its look-ups loaded.
template <typename T, typename... A>
T& carregada(QObject* dono, A&&... a)
{
    // Loading comes before the return because lista copies the options as soon as the caller
    // builds its fields.
    auto& l = logicaDe<T>(dono, std::forward<A>(a)...);
    l.carregarListas();
    return l;
}

// The caption and fields of a screen whose F4 is its logic's report.
template <typename L>
DescricaoTelaParametros descricao(L& l, const QString& titulo, QList<CampoParametro> campos)
{
    // reativar is not set here, so these screens keep what the user entered when the window is
    // activated again.
    DescricaoTelaParametros d;
    d.titulo = titulo;
    d.campos = std::move(campos);
    d.imprimir = imprimirDe(l);
    return d;
}

} // namespace

DescricaoTelaParametros telaComissao(TDados& dados, Dialogos& dialogos, QObject* dono)
{
    auto& l = logicaDe<ComissaoLogica>(dono, dados);
    l.carregarListas();
    DescricaoTelaParametros d;
    d.titulo = QStringLiteral("Parâmetros - Comissão");
    d.campos << lista(QStringLiteral("Vendedor"), l.vendedores, [&l](int c) { l.vendedor = c; })
             << opcoes(QStringLiteral("Tipo Relatório"), {QStringLiteral("Resumido"), QStringLiteral("Detalhado")},
                       [&l](int i) { l.tipo = ComissaoLogica::Tipo(i); })
             << lista(QStringLiteral("Empresa"), l.empresas, [&l](int c) { l.empresa = c; })
             << periodo(QStringLiteral("Período de"), false, l.inicio, l.fim, [&l](bool, const QDate& i, const QDate& f) {
                    l.inicio = i;
                    l.fim = f;
                });
    // This report takes the dialogs as an argument, which imprimirDe does not pass, so the
    // callback is written out. dialogos is held by reference and must outlive the window.
    d.imprimir = [&l, &dialogos] { return l.relatorio(dialogos); };
    return d;
}

DescricaoTelaParametros telaCurvaAbc(TDados& dados, Dialogos& dialogos, QObject* dono)
{
    // This logic keeps its period as text: the dates are parsed to fill the boxes and turned back
    // into text by dataBr when they are applied.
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

// The look-ups shown depend on what the logic says about vtipo, so a field's index differs from
// one type to another. They use listaDe because ativar, run through reativar when the window is
// activated again, may change the lists.
DescricaoTelaParametros telaHistoricoVendas(TDados& dados, const QString& vtipo, QObject* dono)
{
    auto& l = logicaDe<HistoricoVendasLogica>(dono, dados, vtipo);
    DescricaoTelaParametros d;
    d.titulo = l.titulo();
    if (l.mostraCliente())
        d.campos << listaDe(QStringLiteral("Selecione Cliente"), l.clientes, l.cliente);
    if (l.mostraVendedor())
        d.campos << listaDe(QStringLiteral("Selecione Vendedor"), l.vendedores, l.vendedor);
    if (l.compras())
        d.campos << listaDe(QStringLiteral("Selecione Fornecedor"), l.fornecedores, l.fornecedor);
    d.campos << opcoes(QStringLiteral("Tipo"), {QStringLiteral("RESUMIDO"), QStringLiteral("DETALHADO")}, [&l](int i) { l.detalhado = i == 1; })
             << periodo(QString(), true, l.inicio, l.fim, [&l](bool m, const QDate& i, const QDate& f) {
                    l.informarPeriodo = m;
                    if (m) {
                        l.inicio = i;
                        l.fim = f;
                    }
                })
             << opcoes(QStringLiteral("Ordernado Por"), l.ordens(), [&l](int i) { l.definirOrdem(i); });
    d.imprimir = imprimirDe(l);
    d.reativar = [&l] { l.ativar(); };
    return d;
}

DescricaoTelaParametros telaTitulos(TDados& dados, bool receber, QObject* dono)
{
    // One logic class serves both screens; the descriptor chosen here is what tells receivables
    // from payables. The rows of situacoes() and tiposPeriodo() are cast straight to enums below,
    // so their order must follow those enums.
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

DescricaoTelaParametros telaVendasProdutos(TDados& dados, int visao, QObject* dono)
{
    using V = VendasProdutosLogica::Visao;
    auto& l = logicaDe<VendasProdutosLogica>(dono, dados, V(visao));
    l.carregarListas();
    DescricaoTelaParametros d;
    d.titulo = l.titulo();
    auto produto = lista(QStringLiteral("Selecione Produto"), l.produtos, l.produto);
    auto cliente = lista(QStringLiteral("Cliente"), l.clientes, l.cliente);
    auto grupo = lista(QStringLiteral("Grupo"), l.grupos, l.grupo);
    auto vendedor = lista(QStringLiteral("Vendedor"), l.vendedores, l.vendedor);
    // The dates are stored also while the box is unchecked, unlike with periodoDe, and
    // informarPeriodo alone tells whether they were asked for.
    auto per = periodo(QString(), true, l.inicio, l.fim, [&l](bool m, const QDate& i, const QDate& f) {
        l.informarPeriodo = m;
        l.inicio = i;
        l.fim = f;
    });
    if (l.visao() == V::Geral) {
        // The code and reference look-ups choose in the description look-up, the one filtered by.
        auto referencia = lista(QStringLiteral("Referência"), l.referencias, [](int) {});
        auto codigo = lista(QStringLiteral("Código"), l.codigos, [](int) {});
        // These numbers are positions in campos, so the three look-ups must stay its first fields:
        // product 0, reference 1, code 2. Picking code 57 in field 2 moves fields 0 and 1 to 57,
        // and aplicar then stores 57 from the product field. The other two callbacks are empty, as
        // they only help to find the product.
        produto.copiarPara = {1, 2};
        referencia.copiarPara = {2, 0};
        codigo.copiarPara = {0, 1};
        d.campos << produto << referencia << codigo << grupo << lista(QStringLiteral("Exceto Grupo"), l.grupos, l.excetoGrupo) << cliente
                 << vendedor << opcoes(QStringLiteral("Tipo de Relatório"), l.tipos(), [&l](int i) { l.tipo = VendasProdutosLogica::Tipo(i); })
                 << per;
    } else {
        d.campos << cliente << grupo;
        if (l.visao() == V::Vendedor)
            d.campos << vendedor;
        // The index callback is left empty because the text one set next takes its place in
        // aplicar; it also makes the combo editable.
        auto tipo = opcoes(QStringLiteral("Tipo"), l.tipos(), {});
        tipo.escolherTexto = [&l](const QString& t) { l.definirTipo(t); };
        d.campos << produto << tipo << per;
    }
    d.imprimir = imprimirDe(l);
    return d;
}

DescricaoTelaParametros telaOrcamentos(TDados& dados, QObject* dono)
{
    auto& l = carregada<OrcamentosRelatorioLogica>(dono, dados);
    return descricao(l, QStringLiteral("Parâmetros - Orçamento"),
                     {lista(QStringLiteral("Empresa"), l.empresas, l.empresa), lista(QStringLiteral("Cliente"), l.clientes, l.cliente),
                      lista(QStringLiteral("Vendedor"), l.vendedores, l.vendedor), periodoDe(l.periodo)});
}

DescricaoTelaParametros telaRanking(TDados& dados, Dialogos& dialogos, int tag, QObject* dono)
{
    // No lists are loaded, as the screen has only a text, a period and at most one option field.
    // The quantity reaches the logic exactly as typed; this window does not check it.
    auto& l = logicaDe<RankingProdutosLogica>(dono, dados, tag);
    auto per = periodoDe(l.periodo);
    per.fimDoMes = true;
    DescricaoTelaParametros d;
    d.titulo = l.titulo();
    d.campos << texto(QStringLiteral("Quantidade"), l.quantidade, [&l](const QString& t) { l.quantidade = t; }) << per;
    if (l.porVendas())
        d.campos << opcoes(QStringLiteral("Ordenado Por"), {QStringLiteral("Quantidade"), QStringLiteral("Valor")},
                           [&l](int i) { l.ordem = RankingProdutosLogica::Ordem(i); });
    d.imprimir = [&l, &dialogos] { return l.relatorio(dialogos); };
    return d;
}

DescricaoTelaParametros telaDiario(TDados& dados, QObject* dono)
{
    auto& l = carregada<DiarioRelatorioLogica>(dono, dados);
    // Neither look-up is marked as dependent, so both keep the items loaded at the start whatever
    // date is typed.
    return descricao(l, QStringLiteral("Parâmetros - Diário de Caixa"),
                     {campoDeData(QStringLiteral("Data"), l.data, [&l](const QDate& x) { l.data = x; }), lista(QStringLiteral("Caixa"), l.contas, l.conta),
                      lista(QStringLiteral("Usuário"), l.usuarios, l.usuario)});
}

DescricaoTelaParametros telaVendasFpg(TDados& dados, QObject* dono)
{
    auto& l = carregada<VendasFpgRelatorioLogica>(dono, dados);
    // The pickers' dates reach the parameter line also while the box is unchecked.
    auto per = periodo(QString(), true, l.periodo.inicio, l.periodo.fim, [&l](bool m, const QDate& i, const QDate& f) {
        l.periodo.informar = m;
        l.periodo.inicio = i;
        l.periodo.fim = f;
    });
    return descricao(l, QStringLiteral("Parâmetros - Vendas por Forma de Pgto"),
                     {lista(QStringLiteral("Empresa"), l.empresas, l.empresa), per, resumidoDetalhado(l.detalhado)});
}

DescricaoTelaParametros telaCartao(TDados& dados, QObject* dono)
{
    auto& l = carregada<CartaoRelatorioLogica>(dono, dados);
    return descricao(l, QStringLiteral("Parâmetros - Financeiro Cartão"),
                     {lista(QStringLiteral("Empresa"), l.empresas, l.empresa), periodoDe(l.periodo),
                      opcoes(QStringLiteral("Local"), {QStringLiteral("CAIXA"), QStringLiteral("CONTAS À RECEBER")},
                             [&l](int i) { l.local = CartaoRelatorioLogica::Local(i); })});
}

DescricaoTelaParametros telaPlanoConta(TDados& dados, QObject* dono)
{
    auto& l = carregada<PlanoContaRelatorioLogica>(dono, dados);
    return descricao(l, QStringLiteral("Parâmetros - Financeiro Plano Conta"),
                     {lista(QStringLiteral("Empresa"), l.empresas, l.empresa), lista(QStringLiteral("Plano de Contas"), l.planos, l.plano),
                      periodoDe(l.periodo), resumidoDetalhado(l.detalhado)});
}

DescricaoTelaParametros telaPrecoAlterado(TDados& dados, QObject* dono)
{
    // There is no look-up on this screen, so the logic is made without loading lists.
    auto& l = logicaDe<PrecoAlteradoRelatorioLogica>(dono, dados);
    return descricao(l, QStringLiteral("Produto Preço Alterado"), {periodoDe(l.periodo)});
}

DescricaoTelaParametros telaResumoFinanceiro(TDados& dados, QObject* dono)
{
    auto& l = carregada<ResumoFinanceiroLogica>(dono, dados);
    return descricao(l, QStringLiteral("Parâmetros - Resumo Financeiro"),
                     {campoDeData(QStringLiteral("Data"), l.data, [&l](const QDate& x) { l.data = x; }),
                      lista(QStringLiteral("Selecione Empresa"), l.empresas, l.empresa)});
}

DescricaoTelaParametros telaBalanco(TDados& dados, QObject* dono)
{
    auto& l = carregada<BalancoLogica>(dono, dados);
    // The flag is ignored because a period without a box is always passed as marked, with both
    // dates readable.
    auto per = periodo(QStringLiteral("Período de"), false, l.inicio, l.fim, [&l](bool, const QDate& i, const QDate& f) {
        l.inicio = i;
        l.fim = f;
    });
    return descricao(l, QStringLiteral("Parâmetros - Balanço Financeiro"), {per, lista(QStringLiteral("Selecione Empresa"), l.empresas, l.empresa)});
}

DescricaoTelaParametros telaResumoCaixa(TDados& dados, Dialogos& dialogos, QObject* dono, std::function<void(int, int)> abrir)
{
    auto& l = logicaDe<ResumoCaixaParametrosLogica>(dono, dados);
    // Callers may pass their own way to open the closing window. The default builds it on the
    // stack and runs it modally, over whichever window is active at that moment, so it is gone
    // when the call returns.
    if (!abrir)
        abrir = [&dados, &dialogos](int lote, int usuario) {
            pos::TfrmResumoCaixa f(dados, dialogos, lote, usuario, 2, true, QString(), QApplication::activeWindow());
            f.setWindowTitle(QStringLiteral("Fechamento de Caixa - Usuário:") + dados.vUsuario);
            f.exec();
        };
    DescricaoTelaParametros d;
    d.titulo = QStringLiteral("Parâmetros - Resumo  Caixa");
    // aplicar sends the user again at every F4, so without this test the sessions would be
    // reloaded each time, even with the same user. On a real change they are reloaded before
    // mudouLista asks for the dependent list.
    auto usuario = lista(QStringLiteral("Usuário"), l.usuarios, [&l](int c) {
        if (c != l.usuario) {
            l.usuario = c;
            l.recarregarSessoes();
        }
    });
    // Built with no options, then given a callback that asks the logic for the sessions at each
    // refill. Being dependent, it is refilled when another user is picked. It stands after the
    // user in campos so that aplicar sets lote last, after any reload.
    auto caixa = lista(QStringLiteral("Caixa"), {}, l.lote);
    caixa.lista = [&l] { return l.listaSessoes(); };
    caixa.dependente = true;
    d.campos << campoDeData(QStringLiteral("Data"), l.data, [&l](const QDate& x) { l.data = x; }) << usuario << caixa;
    // The window opened by abrir takes the place of a report, so the result is empty either way
    // and imprimir shows nothing more. abrir is captured by value because the parameter ends with
    // this function.
    d.imprimir = [&l, &dialogos, abrir]() -> std::optional<estoque::PedidoRelatorio> {
        if (l.conferir(dialogos))
            abrir(l.lote, l.usuario);
        return std::nullopt;
    };
    return d;
}

void registrarTelasRelatorios()
{
    using Fabrica = std::function<DescricaoTelaParametros(TDados&, Dialogos&, QObject*)>;
    // Registers a factory, not a window: f is copied into the inner function and runs at each
    // opening, so each window gets a new logic with its own starting values.
    const auto registrar = [](const char* item, const char* classe, Fabrica f) {
        registrarTela(QString::fromLatin1(item), QString::fromLatin1(classe), [f](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* {
            // The description needs its logic before the window exists, so the owner starts
            // without a parent and is handed to the window afterwards. The window then deletes it
            // with its other children, after its own members, and so after the callbacks that
            // refer to the logic.
            auto* dono = new QObject;
            auto* t = new TelaParametros(g, f(d, g, dono), pai);
            dono->setParent(t);
            return t;
        });
    };
    registrar("MNComissodeVendedores", "TfrmParComissao", [](TDados& d, Dialogos& g, QObject* o) { return telaComissao(d, g, o); });
    registrar("MNCurvaABC", "TfrmParCurvaABC", [](TDados& d, Dialogos& g, QObject* o) { return telaCurvaAbc(d, g, o); });
    // These three items open the same screen and differ only in the type text. It is copied into
    // the factory, since the loop's pair no longer exists when the menu item is used.
    for (const auto& [item, tipo] : {std::pair {"MNHistoricodeVendas1", "1"}, std::pair {"MNHistoricodeVendas2", "2"},
                                     std::pair {"MnListagemdeVendas", "4"}})
        registrar(item, "TFrmParametros",
                  [t = QString::fromLatin1(tipo)](TDados& d, Dialogos&, QObject* o) { return telaHistoricoVendas(d, t, o); });
    registrar("MnRelatriodeContasReceber", "TfrmParReceber", [](TDados& d, Dialogos&, QObject* o) { return telaTitulos(d, true, o); });
    registrar("MnRelatriodeContasPagar", "TfrmParPagar", [](TDados& d, Dialogos&, QObject* o) { return telaTitulos(d, false, o); });
    registrar("MnRelatriodeLivroCaixa", "TfrmParCaixa", [](TDados& d, Dialogos&, QObject* o) { return telaCaixa(d, o); });
    // Both purchase items pass type 3 and so open the same screen.
    for (const auto& [item, tipo] : {std::pair {"MNHistoricodeCompras1", "3"}, std::pair {"MnListagemdeCompras", "3"}})
        registrar(item, "TFrmParametros",
                  [t = QString::fromLatin1(tipo)](TDados& d, Dialogos&, QObject* o) { return telaHistoricoVendas(d, t, o); });
    // The position in this array is the view number that telaVendasProdutos casts to its enum, so
    // the rows cannot be reordered freely. Row 0, for example, gives V(0).
    const std::pair<const char*, const char*> produtos[] = {{"MNRelvendaProd", "TfrmHistoricoVendaProduto"},
                                                            {"MnRelVendasProdClie", "TfrmHistoricoVendaProduto_Cliente"},
                                                            {"MnRelVendasProdVdd", "TfrmHistoricoVendaProduto_VDD"}};
    for (int v = 0; v < 3; ++v)
        registrar(produtos[v].first, produtos[v].second, [v](TDados& d, Dialogos&, QObject* o) { return telaVendasProdutos(d, v, o); });
    const char* ranking[] = {"MNProdutosMaisVendidos", "MNProdutosmenosvendidos", "MNProdutosmaislucrativos", "MNProdutosmenoslucrativos"};
    // Tags run from 1 to 4 while the array starts at 0, hence the minus one: tag 3 takes
    // ranking[2], MNProdutosmaislucrativos.
    for (int tag = 1; tag <= 4; ++tag)
        registrar(ranking[tag - 1], "TfrmParProduto", [tag](TDados& d, Dialogos& g, QObject* o) { return telaRanking(d, g, tag, o); });
    // The item and class names are passed to registrarTela as they stand, so correcting a spelling
    // here would register the screen under another name.
    registrar("MnListadeOramento", "TfrmParOrcamento", [](TDados& d, Dialogos&, QObject* o) { return telaOrcamentos(d, o); });
    registrar("MNDiriodeCaixa", "TfrmParDiario", [](TDados& d, Dialogos&, QObject* o) { return telaDiario(d, o); });
    registrar("MNMapadeAnliseFinanceira", "TfrmParFPG", [](TDados& d, Dialogos&, QObject* o) { return telaVendasFpg(d, o); });
    registrar("MNRelatriodeCartao", "TfrmParFinanceiroCartao", [](TDados& d, Dialogos&, QObject* o) { return telaCartao(d, o); });
    registrar("RelatrioporPlanodeContas1", "TfrmParPlanoConta", [](TDados& d, Dialogos&, QObject* o) { return telaPlanoConta(d, o); });
    registrar("MnRelProdPrecoAlterados1", "TfrmPrecoAlterado", [](TDados& d, Dialogos&, QObject* o) { return telaPrecoAlterado(d, o); });
    registrar("MNFluxodeCaixa", "TfrmParFinanceiro", [](TDados& d, Dialogos&, QObject* o) { return telaResumoFinanceiro(d, o); });
    registrar("MNBalanoFinanceiro", "TfrmParBalanco", [](TDados& d, Dialogos&, QObject* o) { return telaBalanco(d, o); });
    registrar("ResumoCaixa1", "TfrmParResumoCaixa", [](TDados& d, Dialogos& g, QObject* o) { return telaResumoCaixa(d, g, o); });
}

} // namespace quorel::vendas
