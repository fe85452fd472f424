#include "program/dia/terminal.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/tests/simulador_nfce.h"
#include "pos/cash/fechamento.h"
#include "pos/cash/suprimento.h"
#include "pos/payment/pagamento.h"
#include "pos/payment/parcelas.h"
#include "pos/printing/impressao.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "pos/sale/variantes.h"
#include "program/dia/loja.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

namespace quorel::dia {

namespace {

void dizer(const QString& texto)
{
    std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
    std::fflush(stderr);
}

class DiaDoTerminal {
public:
    DiaDoTerminal(TDados& t, DialogosRoteiro& d, const OpcoesTerminal& o)
        : t(t)
        , d(d)
        , o(o)
        , estoque(t)
        , impressao(t)
        , pdv(t, d, estoque)
    {
    }

    int rodar();

private:
    TDados& t;
    DialogosRoteiro& d;
    const OpcoesTerminal& o;
    TDMEstoque estoque;
    pos::TDMImpressao impressao;
    pos::PDVLogica pdv;
    int tentativasDaVenda = 0;
    int vendaTentada = 0;

    int feitas()
    {
        return t.Conexao
            .valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_USUARIO = ? AND SITUACAO IN ('F', 'C')"), { t.idUsuario })
            .toInt();
    }
    int itensDaVenda(int venda)
    {
        return t.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?"), { venda }).toInt();
    }
    QString ultimas(int n = 3) const
    {
        QStringList r;
        for (qsizetype i = std::max<qsizetype>(0, d.registros.size() - n); i < d.registros.size(); ++i)
            r << d.registros[i].texto;
        return r.join(QStringLiteral(" | "));
    }
    bool abrirSessao();
    void movimentarCaixa(int k, QRandomGenerator& g);
    void lancarItens(int venda, QRandomGenerator& g);
    bool pagar(int venda, QRandomGenerator& g);
    bool fecharSessao();
};

bool DiaDoTerminal::abrirSessao()
{
    pdv.FormCreate();
    pdv.FormShow();
    if (pdv.SituacaoCaixa())
        return true;
    pos::AbreCaixaLogica abre(t, d, &pdv);
    if (!abre.AbrePDV(contaDoTerminal(o.numero), QString::fromLatin1(kAberturaCaixa))) {
        dizer(QStringLiteral("abertura do caixa recusada: %1").arg(ultimas()));
        return false;
    }
    return true;
}

// A supply every ninth sale and a withdrawal every thirteenth, each recorded once for its sale
// number (a terminal started again finds it by its history).
void DiaDoTerminal::movimentarCaixa(int k, QRandomGenerator& g)
{
    const auto uma = [&](const char* tipo, const QString& historico, Currency quantia) {
        if (t.Conexao
                .valor(QStringLiteral("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE ID_USUARIO = ? AND LOTE = ? AND HISTORICO = ?"),
                       { t.idUsuario, t.Lote, historico })
                .toInt()
            > 0)
            return;
        pos::SuprimentoSangriaLogica s(t, d, impressao, QString::fromLatin1(tipo));
        if (s.retirada() && s.saldo() < quantia)
            return;
        s.historico = historico;
        s.valor = quantia.toStringBR(2);
        s.plano = 7;
        s.vConta = pdv.vConta();
        d.confirmacoes = { false }; // no voucher
        if (!s.btnGravarClick())
            dizer(QStringLiteral("%1 recusado: %2").arg(historico, ultimas()));
    };
    if (k % 9 == 4)
        uma("2", QStringLiteral("SUPRIMENTO V%1").arg(k), Currency::fromInt(20 + g.bounded(80)));
    if (k % 13 == 7)
        uma("1", QStringLiteral("SANGRIA V%1").arg(k), Currency::fromInt(10 + g.bounded(60)));
}

void DiaDoTerminal::lancarItens(int venda, QRandomGenerator& g)
{
    pos::ItensLogica itens(t, d, estoque, pdv);
    itens.carregarConfiguracao();
    int variante = 1;
    itens.dialogoGrade = [&](pos::GradeLogica& grade) {
        if (grade.variantes().isEmpty())
            return;
        grade.setAtual((variante - 1) % grade.variantes().size());
        grade.confirmar();
    };
    const int n = 1 + g.bounded(6);
    for (int i = 0; i < n; ++i) {
        const int produto = 1 + g.bounded(kProdutos);
        const TipoProduto tipo = tipoProduto(produto);
        variante = 1 + g.bounded(kVariantesPorProduto);
        const bool porBarras = g.bounded(2) == 0;
        QString quantidade;
        if (tipo == TipoProduto::Pesado)
            quantidade = QStringLiteral("%1,%2").arg(g.bounded(3)).arg(50 + g.bounded(900), 3, 10, QLatin1Char('0'));
        else
            quantidade = QString::number(g.bounded(10) < 7 ? 1 : 2 + g.bounded(4));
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
    }
    // Now and then the operator takes an item back (Del), keeping at least one.
    if (itensDaVenda(venda) > 1 && g.bounded(6) == 0) {
        QSqlQuery q = t.Conexao.executar(QStringLiteral("SELECT ITEM FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"), { venda });
        QList<int> numeros;
        while (q.next())
            numeros << q.value(0).toInt();
        q.finish();
        d.confirmacoes = { true };
        if (!itens.btnDelItemClick(numeros.at(g.bounded(static_cast<int>(numeros.size())))))
            dizer(QStringLiteral("exclusão de item recusada: %1").arg(ultimas()));
    }
}

bool DiaDoTerminal::pagar(int venda, QRandomGenerator& g)
{
    pos::PagamentoLogica p(t, d);
    p.abrirParcelas = [this](pos::ParcelasLogica& par) {
        d.confirmacoes.prepend(true); // "Deseja Gerar Parcelas?"
        par.abrir();
        par.concluir();
    };
    p.supervisor = [this] {
        t.vAutorizar = true;
        return true;
    };
    if (!p.abrir(venda)) {
        dizer(QStringLiteral("venda %1: a tela de pagamento não abriu: %2").arg(venda).arg(ultimas()));
        return false;
    }
    const int modo = g.bounded(10); // 0-3 cash, 4 debit, 5-6 credit card, 7-8 instalments, 9 mixed
    if (g.bounded(5) == 0) {
        // A discount of a few percent, to the cent.
        const Currency desconto = Currency::fromRaw((p.venda().total.raw() * (1 + g.bounded(8)) / 100) / 100 * 100);
        if (desconto > Currency() && desconto < p.venda().total)
            p.edtDescontoExit(desconto);
    }
    if (modo == 7 || modo == 8) {
        const auto achados = p.pesquisarClientes(QStringLiteral("CLIENTE CREDIARIO %1").arg(1 + g.bounded(kClientes), 3, 10, QLatin1Char('0')));
        if (!achados.isEmpty())
            p.GetCliente(&achados.first());
    }
    const Currency total = p.venda().total;
    for (int i = 0; i < p.linhas().size(); ++i)
        p.definirValor(i, Currency());
    const auto por = [&](int forma, Currency valor) {
        for (int i = 0; i < p.linhas().size(); ++i)
            if (p.linhas()[i].forma == forma)
                p.definirValor(i, valor);
    };
    if (modo <= 3) {
        // Paid with a note above the total now and then: change.
        const qint64 reais = total.raw() / 10000 + 1;
        const Currency pago = g.bounded(2) ? total : Currency::fromInt(((reais + 9) / 10) * 10);
        por(kDinheiro, pago);
    } else if (modo == 4) {
        por(kCartaoDebito, total);
    } else if (modo <= 6) {
        por(kCartaoCredito, total);
    } else if (modo <= 8) {
        por(kCrediario, total);
    } else {
        const Currency dinheiro = Currency::fromRaw(total.raw() / 2 / 100 * 100);
        por(kDinheiro, dinheiro);
        por(g.bounded(2) ? kCartaoDebito : kCartaoCredito, total - dinheiro);
    }
    if (!p.btnConcluirClick()) {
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
    if (!p.vFinalizou) {
        dizer(QStringLiteral("venda %1: F4 não finalizou: %2").arg(venda).arg(ultimas()));
        return false;
    }
    return true;
}

bool DiaDoTerminal::fecharSessao()
{
    pdv.resumoCaixa = [this] {
        pos::ResumoCaixaLogica r(t, d, t.Lote, t.idUsuario, 1, false);
        r.vConta = pdv.vConta();
        r.FormShow();
        // The operator counts what the drawer holds: the simulated drawer holds what the summary
        // expects, and the checker proves that sum against the day's rows.
        r.Finalizar(r.Dinheiro());
        return r.finalizado();
    };
    pdv.FecharCaixa();
    if (!pdv.vPodeFecharCaixa)
        dizer(QStringLiteral("fechamento do caixa recusado: %1").arg(ultimas()));
    return pdv.vPodeFecharCaixa;
}

int DiaDoTerminal::rodar()
{
    if (t.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE USUARIO = ? AND FLAG = 'B'"), { t.idUsuario }).toInt() > 0) {
        std::printf("dia já fechado\n");
        return 0;
    }
    if (!abrirSessao())
        return 3;
    for (int k = feitas(); k < o.vendas; k = feitas()) {
        QRandomGenerator g(static_cast<quint32>(o.semente * 1000003u + static_cast<quint64>(o.numero) * 7919u + static_cast<quint64>(k)));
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
        // A sale found with items is one a kill interrupted: it goes on to its payment.
        if (itensDaVenda(venda) == 0)
            lancarItens(venda, g);
        if (itensDaVenda(venda) == 0)
            continue;
        if (g.bounded(20) == 0) {
            d.confirmacoes = { true, true };
            pdv.btnCancVendaClick();
            // A sale whose NFC-e was issued before a kill cannot be cancelled ("Existe NFC-e emitida
            // para esta venda!"): the cashier finishes it instead, as the program asks.
            if (t.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?"), { venda }).toString().trimmed()
                == QLatin1String("C")) {
                std::printf("venda-cancelada %d\n", venda);
                std::fflush(stdout);
                continue;
            }
            dizer(QStringLiteral("venda %1: cancelamento recusado, segue para o pagamento: %2").arg(venda).arg(ultimas(1)));
            pdv.VendaExiste();
        }
        // F7: the sale screen's checks, then the payment screen (F10 and F4), then the sale
        // screen's own finish.
        pdv.pagamento = [&](int v) { return pagar(v, g); };
        try {
            pdv.btnFinalizaClick();
        } catch (const Erro& e) {
            dizer(QStringLiteral("venda %1: F7: %2").arg(venda).arg(e.mensagem()));
        }
        pdv.pagamento = nullptr;
        std::printf("venda-fim %d\n", venda);
        std::fflush(stdout);
    }
    return fecharSessao() ? 0 : 5;
}

} // namespace

int rodarTerminal(TDados& t, DialogosRoteiro& d, const OpcoesTerminal& o)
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
    issuing::TdmNFe& nfe = issuing::TdmNFe::global(t);
    nfe.aoConfigurar = [&o](issuing::ComponentesNFe& c) { teste::apontarParaSimulador(c, o.urlSimulador, o.caSimulador, o.timeoutMs); };
    const int r = DiaDoTerminal(t, d, o).rodar();
    nfe.aoConfigurar = nullptr;
    nfe.VORaPosPrinter1().Desativar();
    return r;
}

} // namespace quorel::dia
