#include "program/dia/terminal.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "issuing/dmnfe.h"
#include "issuing/tests/simulador_nfce.h"
#include "pos/cash/fechamento.h"
#include "pos/cash/suprimento.h"
#include "pos/payment/pagamento.h"
#include "pos/payment/parcelas.h"
#include "pos/printing/impressao.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "pos/sale/variantes.h"
#include "program/dia/loja.h"
#include "program/dia/razao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <csignal>
#include <cstdio>

namespace quorel::dia {

namespace {

void dizer(const QString& texto)
{
    std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
    std::fflush(stderr);
}

QString s(const char* t)
{
    return QString::fromLatin1(t);
}

Currency valorDe(const QJsonObject& o, const char* campo)
{
    return Currency::parse(o.value(QLatin1String(campo)).toString()).value_or(Currency());
}

class DiaDoTerminal {
public:
    DiaDoTerminal(TDados& dados, DialogosRoteiro& dialogos, Razao& r, const OpcoesTerminal& opcoes)
        : t(dados)
        , d(dialogos)
        , razao(r)
        , o(opcoes)
        , estoque(dados)
        , impressao(dados)
        , pdv(dados, dialogos, estoque)
    {
    }

    int rodar();

private:
    TDados& t;
    DialogosRoteiro& d;
    Razao& razao;
    const OpcoesTerminal& o;
    TDMEstoque estoque;
    pos::TDMImpressao impressao;
    pos::PDVLogica pdv;
    int tentativasDaVenda = 0;
    int vendaTentada = 0;
    QSet<int> vistas; // sales this run has already written down as it found them

    QList<QJsonObject> doDia() const
    {
        QList<QJsonObject> r;
        for (const QJsonObject& l : razao.linhas())
            if (l.value(QStringLiteral("dia")).toInt() == o.dia)
                r << l;
        return r;
    }
    bool temNoDia(const QString& op, const QString& estado = {}) const
    {
        for (const QJsonObject& l : doDia())
            if (l.value(QStringLiteral("op")).toString() == op
                && (estado.isEmpty() || l.value(QStringLiteral("estado")).toString() == estado))
                return true;
        return false;
    }
    // Sales of the day closed or cancelled, as the ledger has them.
    int concluidas() const
    {
        int n = 0;
        for (const QJsonObject& l : doDia()) {
            const QString op = l.value(QStringLiteral("op")).toString();
            if (op == QLatin1String("venda-fechada") || op == QLatin1String("venda-cancelada"))
                ++n;
        }
        return n;
    }
    QString ultimas(int n = 3) const
    {
        QStringList r;
        for (qsizetype i = std::max<qsizetype>(0, d.registros.size() - n); i < d.registros.size(); ++i)
            r << d.registros[i].texto;
        return r.join(QStringLiteral(" | "));
    }
    QString id(const QString& o2, int k) const { return QStringLiteral("t%1-d%2-%3-%4").arg(o.numero).arg(o.dia).arg(o2).arg(k); }
    QJsonArray itensNaTela() const;
    QString situacaoVenda(int venda) const
    {
        return t.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?"), {venda}).toString().trimmed();
    }
    void registrarNFCe(int venda, bool retomado);
    void resolverPendentes();
    bool abrirSessao();
    void movimentarCaixa(int k, QRandomGenerator& g);
    void lancarItens(int venda, QRandomGenerator& g);
    void olharVenda(int venda);
    bool pagar(int venda, QRandomGenerator& g);
    bool fecharSessao();
};

// One line on the standard output per sale ended, as the terminal has always told whoever runs it
// (its output file is the run's readable trace; the script counts the ledger, which survives a kill).
void anunciar(const char* fim, int venda)
{
    std::printf("%s %d\n", fim, venda);
    std::fflush(stdout);
}

QJsonArray DiaDoTerminal::itensNaTela() const
{
    QJsonArray r;
    for (const pos::ItemVenda& i : pdv.itens()) {
        // The variant a line was sold in, as the item's variant column shows it.
        const int grade = t.Conexao.valor(QStringLiteral("SELECT COALESCE(FK_GRADE, 0) FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = ?"),
                                          {pdv.venda().codigo, i.item})
                              .toInt();
        r.append(QJsonObject {{s("item"), i.item}, {s("produto"), i.produto}, {s("grade"), grade}, {s("qtd"), i.qtd.toString(3)}, {s("preco"), i.preco.toString(2)}, {s("total"), i.total.toString(2)}});
    }
    return r;
}

// The NFC-e the sale screen says the sale got (its number and key, printed on the receipt).
void DiaDoTerminal::registrarNFCe(int venda, bool retomado)
{
    QSqlQuery q = t.Conexao.executar(
        QStringLiteral("SELECT CODIGO, NUMERO, CHAVE, SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ? ORDER BY CODIGO"), {venda});
    while (q.next()) {
        QJsonObject n {{s("venda"), venda}, {s("codigo"), q.value(0).toInt()}, {s("numero"), q.value(1).toInt()}, {s("chave"), q.value(2).toString().trimmed()}, {s("situacao"), q.value(3).toString().trimmed()}};
        if (retomado)
            n.insert(s("retomado"), true);
        razao.registrar(s("nfce"), n);
    }
}

// What a kill left without an answer, settled from what the program now shows.
void DiaDoTerminal::resolverPendentes()
{
    // The sale the terminal was on.
    int emCurso = 0;
    for (const QJsonObject& l : doDia()) {
        const QString op = l.value(s("op")).toString();
        const int v = l.value(s("venda")).toInt();
        if (v <= 0)
            continue;
        if (op == QLatin1String("venda-fechada") || op == QLatin1String("venda-cancelada"))
            emCurso = emCurso == v ? 0 : emCurso;
        else if (op == QLatin1String("item") || op == QLatin1String("pagamento") || op == QLatin1String("cancelamento")
                 || op == QLatin1String("venda-retomada") || op == QLatin1String("f10") || op == QLatin1String("f4"))
            emCurso = v;
    }
    if (emCurso > 0) {
        const QString sit = situacaoVenda(emCurso);
        if (sit == QLatin1String("F")) {
            // Closed by the payment the ledger wrote last.
            QJsonObject pago;
            for (const QJsonObject& l : doDia())
                if (l.value(s("op")).toString() == QLatin1String("pagamento") && l.value(s("venda")).toInt() == emCurso)
                    pago = l;
            registrarNFCe(emCurso, true);
            razao.registrar(s("venda-fechada"), {{s("venda"), emCurso}, {s("retomado"), true}, {s("total"), pago.value(s("total"))}, {s("dinheiro"), pago.value(s("dinheiro"))}});
            anunciar("venda-fim", emCurso);
        } else if (sit == QLatin1String("C")) {
            razao.registrar(s("venda-cancelada"), {{s("venda"), emCurso}, {s("retomado"), true}});
            anunciar("venda-cancelada", emCurso);
        }
    }
    for (const QJsonObject& p : razao.pendentes()) {
        if (p.value(s("dia")).toInt() != o.dia)
            continue;
        const QString op = p.value(s("op")).toString();
        QJsonObject r = p;
        r.insert(s("retomado"), true);
        if (op == QLatin1String("suprimento") || op == QLatin1String("sangria")) {
            const bool feito = t.Conexao
                                   .valor(QStringLiteral("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE ID_USUARIO = ? AND HISTORICO = ?"),
                                          {t.idUsuario, p.value(s("historico")).toString()})
                                   .toInt()
                > 0;
            r.insert(s("estado"), feito ? s("feito") : s("recusado"));
            razao.registrar(op, r);
        } else if (op == QLatin1String("fechamento")) {
            // The closing is done once the session is no longer open on the drawer's account:
            // closed under its batch, or already cleared for the next opening (batch 0), which
            // the screen does in a step of its own right after the closing.
            const int lote = p.value(s("lote")).toInt();
            const bool feito = t.Conexao
                                   .valor(QStringLiteral("SELECT COUNT(*) FROM CONTAS WHERE CODIGO = ? AND NOT (LOTE = ? AND SITUACAO = 'A')"),
                                          {contaDoTerminal(o.numero), lote})
                                   .toInt()
                > 0;
            r.insert(s("estado"), feito ? s("feito") : s("recusado"));
            razao.registrar(op, r);
        } else if (op == QLatin1String("abertura")) {
            // Settled by abrirSessao: the screen says whether the session is open.
        }
    }
}

bool DiaDoTerminal::abrirSessao()
{
    pdv.FormCreate();
    pdv.FormShow();
    const auto abertaNoRazao = [&] { return temNoDia(s("abertura"), s("feito")); };
    if (pdv.SituacaoCaixa()) {
        if (!abertaNoRazao())
            razao.registrar(s("abertura"), {{s("id"), id(s("abertura"), 0)}, {s("estado"), s("feito")}, {s("retomado"), true}, {s("conta"), contaDoTerminal(o.numero)}, {s("lote"), t.Lote}, {s("valor"), Currency::parse(QString::fromLatin1(kAberturaCaixa)).value().toString(2)}});
        return true;
    }
    const Currency abertura = Currency::parse(QString::fromLatin1(kAberturaCaixa)).value();
    razao.registrar(s("abertura"), {{s("id"), id(s("abertura"), 0)}, {s("estado"), s("pedido")}, {s("conta"), contaDoTerminal(o.numero)}, {s("valor"), abertura.toString(2)}});
    pos::AbreCaixaLogica abre(t, d, &pdv);
    if (!abre.AbrePDV(contaDoTerminal(o.numero), QString::fromLatin1(kAberturaCaixa))) {
        razao.registrar(s("abertura"), {{s("id"), id(s("abertura"), 0)}, {s("estado"), s("recusado")}, {s("mensagem"), ultimas(1)}});
        dizer(QStringLiteral("abertura do caixa recusada: %1").arg(ultimas()));
        return false;
    }
    razao.registrar(s("abertura"), {{s("id"), id(s("abertura"), 0)}, {s("estado"), s("feito")}, {s("conta"), contaDoTerminal(o.numero)}, {s("lote"), t.Lote}, {s("valor"), abertura.toString(2)}});
    return true;
}

// A supply every ninth sale and a withdrawal every thirteenth, each recorded once for its sale
// number.
void DiaDoTerminal::movimentarCaixa(int k, QRandomGenerator& g)
{
    const auto uma = [&](const char* tipo, const QString& op, const QString& historico, Currency quantia) {
        const QString ident = id(op, k);
        for (const QJsonObject& l : razao.linhas())
            if (l.value(s("id")).toString() == ident)
                return; // asked before (a kill in between is settled by resolverPendentes)
        pos::SuprimentoSangriaLogica sup(t, d, impressao, QString::fromLatin1(tipo));
        if (sup.retirada() && sup.saldo() < quantia)
            return;
        razao.registrar(op, {{s("id"), ident}, {s("estado"), s("pedido")}, {s("historico"), historico}, {s("valor"), quantia.toString(2)}, {s("lote"), t.Lote}});
        sup.historico = historico;
        sup.valor = quantia.toStringBR(2);
        sup.plano = 7;
        sup.vConta = pdv.vConta();
        d.confirmacoes = {false}; // no voucher
        const bool ok = sup.btnGravarClick();
        razao.registrar(op, {{s("id"), ident}, {s("estado"), ok ? s("feito") : s("recusado")}, {s("historico"), historico}, {s("valor"), quantia.toString(2)}, {s("lote"), t.Lote}});
        if (!ok)
            dizer(QStringLiteral("%1 recusado: %2").arg(historico, ultimas()));
    };
    if (k % 9 == 4)
        uma("2", s("suprimento"), QStringLiteral("SUPRIMENTO D%1 V%2").arg(o.dia).arg(k), Currency::fromInt(20 + g.bounded(80)));
    if (k % 13 == 7)
        uma("1", s("sangria"), QStringLiteral("SANGRIA D%1 V%2").arg(o.dia).arg(k), Currency::fromInt(10 + g.bounded(60)));
}

// The sale as the screen shows it. A read the screen could not make is said on screen (never an
// empty sale): the cashier looks again, and that read opens a link the server dropped anew (a
// server still away ends the terminal, as a kill does, and its start settles the item).
void DiaDoTerminal::olharVenda(int venda)
{
    try {
        pdv.AbreVenda(venda);
    } catch (const ErroBanco& e) {
        dizer(QStringLiteral("venda %1: a tela não leu a venda: %2").arg(venda).arg(e.mensagem()));
        pdv.AbreVenda(venda);
    }
}

void DiaDoTerminal::lancarItens(int venda, QRandomGenerator& g)
{
    pos::ItensLogica itens(t, d, estoque, pdv);
    itens.carregarConfiguracao();
    int variante = 1, varianteEscolhida = 0;
    itens.dialogoGrade = [&](pos::GradeLogica& grade) {
        if (grade.variantes().isEmpty())
            return;
        grade.setAtual((variante - 1) % grade.variantes().size());
        if (const pos::Variante* v = grade.varianteAtual())
            varianteEscolhida = v->codigo;
        grade.confirmar();
    };
    const int n = 1 + g.bounded(6);
    for (int i = 0; i < n; ++i) {
        const int produto = 1 + g.bounded(kProdutos);
        const TipoProduto tipo = tipoProduto(produto);
        variante = 1 + g.bounded(kVariantesPorProduto);
        varianteEscolhida = 0;
        const bool porBarras = g.bounded(2) == 0;
        QString quantidade;
        if (tipo == TipoProduto::Pesado)
            quantidade = QStringLiteral("%1,%2").arg(g.bounded(3)).arg(50 + g.bounded(900), 3, 10, QLatin1Char('0'));
        else
            quantidade = QString::number(g.bounded(10) < 7 ? 1 : 2 + g.bounded(4));
        const QString ident = QStringLiteral("t%1-v%2-i%3").arg(o.numero).arg(venda).arg(razao.linhas().size());
        razao.registrar(s("item"), {{s("id"), ident}, {s("estado"), s("pedido")}, {s("venda"), venda}, {s("produto"), produto}, {s("qtd"), quantidade}});
        const int antes = pdv.itens().isEmpty() ? 0 : pdv.itens().last().item;
        try {
            itens.limparEntrada();
            itens.EdtProdutoPChange(porBarras ? codigoBarras(produto) : QString::number(produto));
            const pos::AposEnter depois = itens.EdtProdutoPEnter();
            if (depois == pos::AposEnter::Quantidade) {
                itens.entrada.quantidade = quantidade;
                itens.edtQtdPExit();
                if (!itens.edtPrecoPExit())
                    dizer(QStringLiteral("item %1 recusado: %2").arg(produto).arg(ultimas()));
            } else if (depois != pos::AposEnter::Inserido) {
                dizer(QStringLiteral("item %1 não entrou (%2): %3").arg(produto).arg(static_cast<int>(depois)).arg(ultimas()));
            }
        } catch (const Erro& e) {
            dizer(QStringLiteral("item %1: %2").arg(produto).arg(e.mensagem()));
        }
        // The line the screen shows now, if one was added.
        olharVenda(venda);
        const pos::ItemVenda* nova = nullptr;
        for (const pos::ItemVenda& l : pdv.itens())
            if (l.item > antes)
                nova = &l;
        if (nova)
            razao.registrar(s("item"), {{s("id"), ident}, {s("estado"), s("feito")}, {s("venda"), venda}, {s("item"), nova->item}, {s("produto"), nova->produto}, {s("grade"), varianteEscolhida}, {s("qtd"), nova->qtd.toString(3)}, {s("preco"), nova->preco.toString(2)}, {s("total"), nova->total.toString(2)}});
        else
            razao.registrar(s("item"), {{s("id"), ident}, {s("estado"), s("recusado")}, {s("venda"), venda}, {s("mensagem"), ultimas(1)}});
    }
    // Now and then the operator takes an item back (Del), keeping at least one.
    olharVenda(venda);
    if (pdv.itens().size() > 1 && g.bounded(6) == 0) {
        const int item = pdv.itens().at(g.bounded(static_cast<int>(pdv.itens().size()))).item;
        const QString ident = QStringLiteral("t%1-v%2-x%3").arg(o.numero).arg(venda).arg(item);
        razao.registrar(s("remocao"), {{s("id"), ident}, {s("estado"), s("pedido")}, {s("venda"), venda}, {s("item"), item}});
        d.confirmacoes = {true};
        const bool ok = itens.btnDelItemClick(item);
        olharVenda(venda);
        bool ainda = false;
        for (const pos::ItemVenda& l : pdv.itens())
            ainda = ainda || l.item == item;
        razao.registrar(s("remocao"), {{s("id"), ident}, {s("estado"), ainda ? s("recusado") : s("feito")}, {s("venda"), venda}, {s("item"), item}});
        if (!ok)
            dizer(QStringLiteral("exclusão de item recusada: %1").arg(ultimas()));
    }
}

// The payment screen's questions as the cashier answers them: a sale to a customer with overdue
// instalments, over the credit limit or with notes open goes on ("Deseja continuar a venda?"), as
// the supervisor at the counter lets it; every other question, and what is shown, goes to the
// script, which records it for the ledger.
class DialogosDoPagamento : public Dialogos {
public:
    explicit DialogosDoPagamento(DialogosRoteiro& roteiro)
        : d(roteiro)
    {
    }
    void mensagem(const QString& texto, Tipo tipo, const QString& titulo) override { d.mensagem(texto, tipo, titulo); }
    void mensagemDetalhada(const QString& texto, const QString& detalhe, Tipo tipo) override { d.mensagemDetalhada(texto, detalhe, tipo); }
    bool confirmar(const QString& texto, const QString& titulo) override
    {
        if (texto == QLatin1String("Deseja continuar a venda?")) {
            d.registros.append({QStringLiteral("confirmar"), texto});
            return true;
        }
        return d.confirmar(texto, titulo);
    }
    std::optional<QString> perguntar(const QString& titulo, const QString& rotulo, const QString& valor, bool senha) override
    {
        return d.perguntar(titulo, rotulo, valor, senha);
    }
    std::optional<QString> abrirArquivo(const QString& titulo, const QString& filtro, const QString& pasta) override
    {
        return d.abrirArquivo(titulo, filtro, pasta);
    }
    std::optional<QString> salvarArquivo(const QString& titulo, const QString& filtro, const QString& pasta) override
    {
        return d.salvarArquivo(titulo, filtro, pasta);
    }
    std::optional<QString> selecionarPasta(const QString& titulo, const QString& pasta) override { return d.selecionarPasta(titulo, pasta); }

private:
    DialogosRoteiro& d;
};

bool DiaDoTerminal::pagar(int venda, QRandomGenerator& g)
{
    DialogosDoPagamento caixa(d);
    pos::PagamentoLogica p(t, caixa);
    QJsonArray parcelas;
    p.abrirParcelas = [&](pos::ParcelasLogica& par) {
        d.confirmacoes.prepend(true); // "Deseja Gerar Parcelas?"
        par.abrir();
        par.concluir();
        QJsonArray l;
        for (const pos::ParcelaVenda& pv : par.linhas())
            l.append(QJsonObject {{s("receber"), pv.codigo}, {s("vencimento"), pv.vencimento.toString(Qt::ISODate)}, {s("valor"), pv.valor.toString(2)}});
        parcelas.append(QJsonObject {{s("forma"), par.idForma}, {s("cliente"), par.idCliente}, {s("parcelas"), l}});
    };
    p.supervisor = [this] {
        t.vAutorizar = true;
        return true;
    };
    if (!p.abrir(venda)) {
        dizer(QStringLiteral("venda %1: a tela de pagamento não abriu: %2").arg(venda).arg(ultimas()));
        return false;
    }
    // 0-3 cash, 4 debit, 5-6 credit card, 7 instalments, 8 bank slip, 9 mixed
    const int modo = g.bounded(10);
    Currency desconto;
    if (g.bounded(5) == 0) {
        // A discount of a few percent of the lines (before any discount typed earlier), to the cent.
        const Currency base = p.venda().subtotal > Currency() ? p.venda().subtotal : p.venda().total;
        desconto = Currency::fromRaw((base.raw() * (1 + g.bounded(8)) / 100) / 100 * 100);
        try {
            if (desconto > Currency() && desconto < base)
                p.edtDescontoExit(desconto);
            else
                desconto = Currency();
        } catch (const Erro& e) {
            // A sale taken up again whose NFC-e the authority may hold keeps its value: the
            // cashier reads why and goes on with the payment.
            dizer(QStringLiteral("venda %1: desconto recusado: %2").arg(venda).arg(e.mensagem()));
            desconto = Currency();
        }
    }
    const int cliente = modo == 7 || modo == 8 ? 1 + g.bounded(kClientes) : 0;
    if (cliente > 0) {
        const auto achados = p.pesquisarClientes(QStringLiteral("CLIENTE CREDIARIO %1").arg(cliente, 3, 10, QLatin1Char('0')));
        if (!achados.isEmpty())
            p.GetCliente(&achados.first());
    }
    const Currency total = p.venda().total;
    for (int i = 0; i < p.linhas().size(); ++i)
        p.definirValor(i, Currency());
    QJsonArray formas;
    const auto por = [&](int forma, Currency valor) {
        for (int i = 0; i < p.linhas().size(); ++i)
            if (p.linhas()[i].forma == forma)
                p.definirValor(i, valor);
        formas.append(QJsonObject {{s("forma"), forma}, {s("valor"), valor.toString(2)}});
    };
    Currency dinheiro;
    if (modo <= 3) {
        // Paid with a note above the total now and then: change.
        const qint64 reais = total.raw() / 10000 + 1;
        dinheiro = g.bounded(2) ? total : Currency::fromInt(((reais + 9) / 10) * 10);
        por(kDinheiro, dinheiro);
    } else if (modo == 4) {
        por(kCartaoDebito, total);
    } else if (modo <= 6) {
        por(kCartaoCredito, total);
    } else if (modo == 7) {
        por(kCrediario, total);
    } else if (modo == 8) {
        por(kBoleto, total);
    } else {
        dinheiro = Currency::fromRaw(total.raw() / 2 / 100 * 100);
        por(kDinheiro, dinheiro);
        por(g.bounded(2) ? kCartaoDebito : kCartaoCredito, total - dinheiro);
    }
    const Currency troco = p.troco();
    // The customer the payment screen shows (one chosen in an attempt a kill cut short stays).
    // The discount as the screen shows it (one typed in an attempt a kill cut short stays).
    razao.registrar(s("pagamento"), {{s("venda"), venda}, {s("total"), total.toString(2)}, {s("desconto"), p.venda().desconto.toString(2)}, {s("cliente"), p.venda().cliente}, {s("formas"), formas}, {s("troco"), troco.toString(2)}, {s("dinheiro"), (dinheiro - troco).toString(2)}, {s("valorTravado"), !p.valoresLivres()}});
    const bool concluiu = p.btnConcluirClick();
    razao.registrar(s("f10"), {{s("venda"), venda}, {s("ok"), concluiu}, {s("parcelas"), parcelas}, {s("mensagem"), concluiu ? QString() : ultimas(1)}});
    if (!concluiu) {
        dizer(QStringLiteral("venda %1: F10 recusado: %2").arg(venda).arg(ultimas()));
        return false;
    }
    QElapsedTimer relogio;
    relogio.start();
    p.btnTransmitirClick();
    const qint64 ms = relogio.elapsed();
    if (!o.arquivoTempos.isEmpty()) {
        QFile f(o.arquivoTempos);
        if (f.open(QIODevice::Append))
            f.write(QByteArray::number(ms) + '\n');
    }
    razao.registrar(s("f4"), {{s("venda"), venda}, {s("finalizou"), p.vFinalizou}, {s("ms"), static_cast<double>(ms)}, {s("mensagem"), ultimas(1)}});
    if (!p.vFinalizou) {
        dizer(QStringLiteral("venda %1: F4 não finalizou: %2").arg(venda).arg(ultimas()));
        return false;
    }
    registrarNFCe(venda, false);
    return true;
}

bool DiaDoTerminal::fecharSessao()
{
    const Currency contado = gavetaDoDia(razao.linhas(), o.dia);
    const QString ident = id(s("fechamento"), 0);
    const bool primeiroFechamento = !temNoDia(s("fechamento"));
    razao.registrar(s("fechamento"), {{s("id"), ident}, {s("estado"), s("pedido")}, {s("conta"), contaDoTerminal(o.numero)}, {s("lote"), t.Lote}, {s("contado"), contado.toString(2)}});
    pdv.resumoCaixa = [&] {
        pos::ResumoCaixaLogica r(t, d, t.Lote, t.idUsuario, 1, false);
        r.vConta = pdv.vConta();
        r.FormShow();
        // The operator counts what the drawer holds: the cash the ledger says went in and out.
        r.Finalizar(contado);
        return r.finalizado();
    };
    const int lote = t.Lote;
    pdv.FecharCaixa();
    if (o.morrerAposFechar && primeiroFechamento && pdv.vPodeFecharCaixa) {
        std::fflush(nullptr);
        ::raise(SIGKILL);
    }
    razao.registrar(s("fechamento"), {{s("id"), ident}, {s("estado"), pdv.vPodeFecharCaixa ? s("feito") : s("recusado")}, {s("conta"), contaDoTerminal(o.numero)}, {s("lote"), lote}, {s("contado"), contado.toString(2)}, {s("mensagem"), ultimas(1)}});
    if (!pdv.vPodeFecharCaixa)
        dizer(QStringLiteral("fechamento do caixa recusado: %1").arg(ultimas()));
    return pdv.vPodeFecharCaixa;
}

int DiaDoTerminal::rodar()
{
    razao.registrar(s("inicio"), {{s("terminal"), o.numero}});
    resolverPendentes();
    if (temNoDia(s("fechamento"), s("feito"))) {
        std::printf("dia já fechado\n");
        return 0;
    }
    if (!abrirSessao())
        return 3;
    for (int k = concluidas(); k < o.vendas; k = concluidas()) {
        QRandomGenerator g(static_cast<quint32>(o.semente * 1000003u + static_cast<quint64>(o.dia) * 104729u
                                                + static_cast<quint64>(o.numero) * 7919u + static_cast<quint64>(k)));
        movimentarCaixa(k, g);
        pdv.VendaExiste();
        const int venda = pdv.venda().codigo;
        if (venda <= 0) {
            dizer(QStringLiteral("sem venda aberta: %1").arg(ultimas()));
            return 3;
        }
        if (venda != vendaTentada) {
            vendaTentada = venda;
            tentativasDaVenda = 0;
        }
        if (++tentativasDaVenda > 4) {
            dizer(QStringLiteral("venda %1: desisto depois de %2 tentativas").arg(venda).arg(tentativasDaVenda - 1));
            return 4;
        }
        // A sale found with items is one a kill interrupted: its lines are written down as the
        // screen shows them, and it goes on to its payment.
        if (!vistas.contains(venda)) {
            vistas.insert(venda);
            if (!pdv.itens().isEmpty())
                razao.registrar(s("venda-retomada"), {{s("venda"), venda}, {s("itens"), itensNaTela()}});
        }
        if (pdv.itens().isEmpty())
            lancarItens(venda, g);
        olharVenda(venda);
        if (pdv.itens().isEmpty())
            continue;
        if (g.bounded(20) == 0) {
            razao.registrar(s("cancelamento"), {{s("venda"), venda}});
            d.confirmacoes = {true, true};
            pdv.btnCancVendaClick();
            // The cancellation asks one or two questions depending on the sale: an answer it did not
            // use must not answer the next screen's question.
            d.confirmacoes.clear();
            // A sale whose NFC-e was issued before a kill cannot be cancelled ("Existe NFC-e emitida
            // para esta venda!"): the cashier finishes it instead, as the program asks.
            if (situacaoVenda(venda) == QLatin1String("C")) {
                razao.registrar(s("venda-cancelada"), {{s("venda"), venda}});
                anunciar("venda-cancelada", venda);
                continue;
            }
            dizer(QStringLiteral("venda %1: cancelamento recusado, segue para o pagamento: %2").arg(venda).arg(ultimas(1)));
            pdv.VendaExiste();
        }
        // F7: the sale screen's checks, then the payment screen (F10 and F4), then the sale
        // screen's own finish.
        // The payment's choices: drawn on from the sale's draws (a sale taken up again after a kill
        // may then be paid otherwise, with another discount), or from the sale alone.
        QRandomGenerator gp(static_cast<quint32>(o.semente * 2654435761u + static_cast<quint64>(o.dia) * 97u
                                                 + static_cast<quint64>(o.numero) * 131u + static_cast<quint64>(k)));
        QRandomGenerator& escolhas = o.sem.contains(QStringLiteral("repagamento-diferente")) ? gp : g;
        pdv.pagamento = [&](int v) { return pagar(v, escolhas); };
        try {
            pdv.btnFinalizaClick();
        } catch (const Erro& e) {
            dizer(QStringLiteral("venda %1: F7: %2").arg(venda).arg(e.mensagem()));
        }
        pdv.pagamento = nullptr;
        if (situacaoVenda(venda) == QLatin1String("F")) {
            QJsonObject pago;
            for (const QJsonObject& l : doDia())
                if (l.value(s("op")).toString() == QLatin1String("pagamento") && l.value(s("venda")).toInt() == venda)
                    pago = l;
            razao.registrar(s("venda-fechada"), {{s("venda"), venda}, {s("total"), pago.value(s("total"))}, {s("dinheiro"), pago.value(s("dinheiro"))}});
            anunciar("venda-fim", venda);
        }
    }
    return fecharSessao() ? 0 : 5;
}

} // namespace

Currency gavetaDoDia(const QList<QJsonObject>& linhas, int dia)
{
    Currency gaveta;
    for (const QJsonObject& l : linhas) {
        if (l.value(s("dia")).toInt() != dia)
            continue;
        const QString op = l.value(s("op")).toString();
        const bool feito = l.value(s("estado")).toString() == QLatin1String("feito");
        if (op == QLatin1String("abertura") && feito)
            gaveta = valorDe(l, "valor");
        else if (op == QLatin1String("suprimento") && feito)
            gaveta += valorDe(l, "valor");
        else if (op == QLatin1String("sangria") && feito)
            gaveta -= valorDe(l, "valor");
        else if (op == QLatin1String("venda-fechada"))
            gaveta += valorDe(l, "dinheiro");
    }
    return gaveta;
}

int rodarTerminal(TDados& t, DialogosRoteiro& d, Razao& razao, const OpcoesTerminal& o)
{
    t.idEmpresa = 1;
    t.idUsuario = operadorDoTerminal(o.numero);
    t.vUsuario = QStringLiteral("OPERADOR%1").arg(o.numero);
    t.nometerminal = nomeTerminal(o.numero);
    t.TerminalCaixa = true;
    t.tela = QStringLiteral("PDV");
    t.FTIpoPDV = QStringLiteral("PDV");
    t.eSupervisor = true;
    t.vRetaguarda = true;
    razao.definirDia(o.dia);
    issuing::TdmNFe& nfe = issuing::TdmNFe::global(t);
    nfe.aoConfigurar = [&o](issuing::ComponentesNFe& c) { teste::apontarParaSimulador(c, o.urlSimulador, o.caSimulador, o.timeoutMs); };
    const int r = DiaDoTerminal(t, d, razao, o).rodar();
    nfe.aoConfigurar = nullptr;
    nfe.VORaPosPrinter1().Desativar();
    return r;
}

} // namespace quorel::dia
