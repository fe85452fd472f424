#include "program/dia/retaguarda.h"

#include "admin/configuracao.h"
#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "desks/bookkeeping/sintegra_geracao.h"
#include "desks/bookkeeping/sped_geracao.h"
#include "finance/cobranca.h"
#include "finance/cobranca/remessa.h"
#include "finance/cobranca/retorno.h"
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/cons_pagar.h"
#include "finance/payables/transferencia.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/cons_receber.h"
#include "issuing/dmnfe.h"
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/financeiro_nfe.h"
#include "desks/nfe/importacao_lote.h"
#include "desks/nfe/nfe_consulta.h"
#include "desks/nfe/nfe_entrada.h"
#include "desks/nfe/transmissao_nfe.h"
#include "issuing/tests/simulador_nfce.h"
#include "fiscal/nfe/impressao/danfe_base.h"
#include "report/pintor.h"
#include "people/lista_os.h"
#include "people/ordem_servico.h"
#include "program/dia/fornecedor.h"
#include "program/dia/loja.h"
#include "program/dia/razao.h"
#include "sales/devolucao.h"
#include "stock/acerta.h"
#include "stock/purchases/compra.h"
#include "stock/purchases/devolucao_compra.h"
#include "stock/purchases/parcelas_compra.h"
#include "stock/saldos.h"
#include "testsupport/banco_ficticio.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace quorel::dia {

namespace {

QString s(const char* t)
{
    return QString::fromLatin1(t);
}

void dizer(const QString& texto)
{
    std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
    std::fflush(stderr);
}

// The answers of an operator who goes on with what was asked: every question answered yes,
// every prompt with the text the operation prepared, every message kept to be written down.
class DialogosRetaguarda : public Dialogos {
public:
    QStringList mensagens;
    // Answers are taken from the front, one a prompt. With the list empty a prompt gets no value,
    // as if the operator had closed it.
    QList<std::optional<QString>> respostas;
    QStringList recusar; // questions (by their start) answered no

    void mensagem(const QString& texto, Tipo, const QString&) override { mensagens << texto; }
    bool confirmar(const QString& texto, const QString&) override
    {
        // Matched by prefix, so a question that goes on with a number or a name is still
        // recognised by its fixed start.
        for (const QString& r : std::as_const(recusar))
            if (texto.startsWith(r))
                return false;
        return true;
    }
    std::optional<QString> perguntar(const QString&, const QString&, const QString&, bool) override { return proxima(); }
    std::optional<QString> abrirArquivo(const QString&, const QString&, const QString&) override { return proxima(); }
    std::optional<QString> salvarArquivo(const QString&, const QString&, const QString&) override { return proxima(); }
    std::optional<QString> selecionarPasta(const QString&, const QString&) override { return proxima(); }
    QString ultima() const { return mensagens.isEmpty() ? QString() : mensagens.last(); }

private:
    std::optional<QString> proxima() { return respostas.isEmpty() ? std::nullopt : respostas.takeFirst(); }
};

// What an operation answers: its outcome written to the ledger.
struct Recusada : Erro {
    using Erro::Erro;
};

// Quantities go in as text with three decimals, the same form the descriptions read back from the
// database use, so the two can be compared as they stand.
QJsonArray listaItens(const QList<std::pair<int, Currency>>& itens)
{
    QJsonArray r;
    for (const auto& [produto, qtd] : itens)
        r.append(QJsonObject {{s("produto"), produto}, {s("qtd"), qtd.toString(3)}});
    return r;
}

// One back-office run over one database session and one ledger. It keeps references to the
// session, the ledger and the options, so the caller's objects must outlive it. The random
// generator, the dialogs and the step counter belong to the run and start afresh with a new
// object.
class Retaguarda {
public:
    // The seed of g mixes the shop's seed with the day and keeps the low 32 bits: seed 1 and day 2
    // give 2654435761 + 2 * 40503 = 2654516767. The same pair therefore draws the same sequence
    // again, which a restarted day relies on.
    Retaguarda(TDados& dados, Razao& r, const OpcoesRetaguarda& opcoes)
        : t(dados)
        , razao(r)
        , o(opcoes)
        , estoque(dados)
        , g(static_cast<quint32>(opcoes.semente * 2654435761u + static_cast<quint64>(opcoes.dia) * 40503u))
    {
        // Puts the session in the state of a signed-in supervisor of company 1. The logic classes
        // are handed t and no user of their own, so this comes before the first of them is built
        // by a step.
        t.idEmpresa = 1;
        t.idUsuario = kOperadorRetaguarda;
        t.vUsuario = QStringLiteral("RETAGUARDA");
        t.nometerminal = QStringLiteral("RETAGUARDA");
        t.eSupervisor = true;
        t.vAutorizar = true;
        t.vRetaguarda = true;
        // Has to come before the first registrar(), or the lines would carry day 0.
        razao.definirDia(o.dia);
        // From here on the NF-e components are pointed at the simulator with its address, CA and
        // timeout when they are configured. The lambda holds this object's address, so it must not
        // stay in place after the object is gone.
        issuing::TdmNFe::global(t).aoConfigurar = [this](issuing::ComponentesNFe& c) {
            teste::apontarParaSimulador(c, this->o.urlSimulador, this->o.caSimulador, this->o.timeoutMs);
            // The back office's printer is a PDF printer: every DANFE and event printout lands in a file.
            if (auto* danfe = dynamic_cast<RAVOrIViDANFeReport*>(c.VORaNFe.DANFE()))
                danfe->OnImprimirDocumento = [this](const relatorio::Documento& documento) {
                    const QString pasta = this->o.pastaSaida + QStringLiteral("/impressos");
                    QDir().mkpath(pasta);
                    // Day 3, step 5 and the first printout give d3-p5-1.pdf. The last number goes
                    // on counting through the run, so two printouts of one step (a document and
                    // its event, say) do not share a name.
                    relatorio::salvarPdf(documento, QStringLiteral("%1/d%2-p%3-%4.pdf").arg(pasta).arg(this->o.dia).arg(passo).arg(++impressos));
                };
        };
    }
    // Takes out the hook, which would otherwise call into a destroyed object at the next
    // configuration.
    ~Retaguarda() { issuing::TdmNFe::global(t).aoConfigurar = nullptr; }

    int rodar();
    int fecharMes(const QDate& mes);

private:
    TDados& t;
    Razao& razao;
    // A reference to the caller's options, not a copy.
    const OpcoesRetaguarda& o;
    TDMEstoque estoque;
    QRandomGenerator g;
    // Shared by the steps. executar() empties its messages before an operation, so ultima() inside
    // a step speaks of that step.
    DialogosRetaguarda d;
    // Number of the current step, raised at the start of a step even when it finds nothing to do.
    // It is part of the ledger ids and of the marks typed into documents.
    int passo = 0;
    int impressos = 0;

    // One operation: its intent, then what the program answered. An operation already answered
    // in the ledger (an earlier run of this day) is skipped.
    // `id` names the operation in the ledger; empty: the day's plan step (passo) and the operation.
    void executar(const QString& op, QJsonObject pedido, const std::function<QJsonObject()>& fazer, const QString& id = {});
    // Day 3, step 5 and operation "nfe" give "r-d3-5-nfe". resolver() cuts the step out again as
    // the third part between hyphens, so the layout of the first three parts must stay.
    QString idDe(const QString& op) const { return QStringLiteral("r-d%1-%2-%3").arg(o.dia).arg(passo).arg(op); }
    void resolverPendentes();
    // An operation an unasked error stopped, settled from what the database holds.
    QJsonObject depoisDeUmErro(const QJsonObject& p, const QString& mensagem);
    QJsonObject resolver(const QJsonObject& pendente);

    QVariant valor(const QString& sql, const QVariantList& p = {}) { return t.Conexao.valor(sql, p); }
    // Reads the whole result into memory, so a caller can run other statements while it walks the
    // rows. `colunas` must cover the highest index the caller uses: a query read up to l[7] passes
    // 8.
    QList<QVariantList> linhas(const QString& sql, const QVariantList& p = {}, int colunas = 1)
    {
        QList<QVariantList> r;
        QSqlQuery q = t.Conexao.executar(sql, p);
        while (q.next()) {
            QVariantList l;
            for (int i = 0; i < colunas; ++i)
                l << q.value(i);
            r << l;
        }
        return r;
    }
    // Day 3, step 5 and "NFE" give "NFE D3 P5". The text goes into a free field of the document,
    // where resolver() looks for the "D3 P5" part; changing one side means changing the other.
    QString marca(const char* tipo) const { return QStringLiteral("%1 D%2 P%3").arg(QString::fromLatin1(tipo)).arg(o.dia).arg(passo); }
    int produtoSimples()
    {
        // A product sold by the unit (no kit, variants or weighing): purchases, orders and adjustments.
        for (;;) {
            // bounded(n) gives 0 to n - 1, hence the 1 added to reach the product codes. A product
            // of another kind is drawn again, so the catalogue must hold at least one sold by the
            // unit or the loop would not end.
            const int p = 1 + g.bounded(kProdutos);
            if (tipoProduto(p) == TipoProduto::Unidade)
                return p;
        }
    }
    void formaEmissaoNFe(const QString& forma);
    bool simuladorRecusaProxima();

    // --- operations ---
    void compraDigitada();
    void compraXml();
    void compraLote();
    void devolucaoCompra();
    void nfe(bool aPrazo, bool recusada, bool contingencia);
    void cancelarNFe();
    void reenviarNFe();
    void cartaCorrecao();
    QJsonObject enviarCarta(int codigo);
    void devolucaoVenda();
    void abrirOS();
    void fecharOS();
    void cancelarOS();
    void ajusteEstoque(bool fiscal);
    void recalcularEstoque();
    void baixaReceber();
    void baixaLote();
    void boletos();
    void remessa();
    void retornoDoBanco();
    void pagar();
    void transferir();

    QJsonObject finalizarCompraAberta(int id);
    QJsonObject descreverCompra(int id);
    QJsonObject descreverNFe(int codigo);
};

// Runs one operation at most once for its id. The intent is on disk before `fazer` starts, and the
// outcome, whatever it is, goes out under the same id, which is what closes the intent. `fazer`
// runs before this returns, so the steps can let it capture their locals by reference.
void Retaguarda::executar(const QString& op, QJsonObject pedido, const std::function<QJsonObject()>& fazer, const QString& idDado)
{
    const QString id = idDado.isEmpty() ? idDe(op) : idDado;
    // An operation listed in o.sem leaves no line at all. Its caller has already counted the step
    // and made its draws, so leaving it out does not renumber the steps that follow.
    if (o.sem.contains(op) || razao.concluido(id))
        return;
    for (const QJsonObject& l : razao.linhas())
        if (l.value(s("id")).toString() == id)
            return; // asked by a run that was killed: settled by resolverPendentes
    // The id must be in the intent itself: pendentes() passes over lines without one.
    pedido.insert(s("id"), id);
    pedido.insert(s("estado"), s("pedido"));
    razao.registrar(op, pedido);
    // Keeps messages of the operation before out of this one's refusal texts and out of its
    // outcome line.
    d.mensagens.clear();
    QJsonObject r;
    try {
        // A step may name its own state, such as "recusado" with a description of the document or
        // "vazio" for a remittance without titles. A result without a state means the step went
        // through.
        r = fazer();
        if (!r.contains(s("estado")))
            r.insert(s("estado"), s("feito"));
    } catch (const Recusada& e) {
        // Must stand before the handler for Erro, its base class. The step itself saw the program
        // say no, so the message is the whole outcome and the database is not asked.
        r = {{s("estado"), s("recusado")}, {s("mensagem"), e.mensagem()}};
    } catch (const Erro& e) {
        dizer(QStringLiteral("%1: %2").arg(id, e.mensagem()));
        // An error the step did not ask for (the server restarting between two of an
        // operation's actions) may come after part of it was committed: an NF-e written with its
        // instalments, say, before its emission was switched. The database says what is left,
        // as it does for an operation whose process was killed, once it answers again.
        QJsonObject p = pedido;
        // registrar() added op and dia to its own copy of the intent, not to this one. resolver()
        // picks its branch by op, so both are put in by hand to give it the shape of a line read
        // back from the ledger.
        p.insert(s("op"), op);
        p.insert(s("dia"), o.dia);
        r = depoisDeUmErro(p, e.mensagem());
    }
    // Set after the step's result, so an id in that result cannot break the link to the intent.
    r.insert(s("id"), id);
    if (!d.mensagens.isEmpty())
        r.insert(s("mensagens"), QJsonArray::fromStringList(d.mensagens));
    razao.registrar(op, r);
}

// ---------------------------------------------------------------------------------------------
// Purchases

QJsonObject Retaguarda::descreverCompra(int id)
{
    // Describes a purchase as the database holds it. The steps and resolver() both use this, so an
    // outcome settled after a kill has the same fields as a normal one. Amounts are fetched as
    // text and parsed by dinheiroDe(). For an id without a row the header fields are missing,
    // while itens and parcelas are still there, empty.
    QJsonObject r {{s("compra"), id}};
    QSqlQuery c = t.Conexao.executar(QStringLiteral("SELECT FORNECEDOR, NR_NOTA, CAST(TOTAL AS VARCHAR(30)), EHFISCAL, STATUS, CHAVE, "
                                                    "LEUXML FROM COMPRA WHERE ID = ?"),
                                     {id});
    if (c.next()) {
        r.insert(s("fornecedor"), c.value(0).toInt());
        r.insert(s("nota"), c.value(1).toString().trimmed());
        r.insert(s("total"), dinheiroDe(c.value(2)).toString(2));
        r.insert(s("fiscal"), c.value(3).toString().trimmed() == QLatin1String("S"));
        r.insert(s("situacao"), c.value(4).toString().trimmed());
        r.insert(s("chave"), c.value(5).toString().trimmed());
    }
    // Closes the cursor before the next statements run on the same connection.
    c.finish();
    QJsonArray itens;
    for (const QVariantList& l : linhas(QStringLiteral("SELECT FK_PRODUTO, CAST(QTD AS VARCHAR(30)), CAST(VL_ITEM AS VARCHAR(30)), CFOP, "
                                                       "CST_ICM, CAST(COALESCE(ALIQ_ICMS, 0) AS VARCHAR(30)), "
                                                       "CAST(COALESCE(BASE_ICMS, 0) AS VARCHAR(30)), CAST(COALESCE(VL_ICMS, 0) AS VARCHAR(30)) "
                                                       "FROM COMPRA_ITENS WHERE FK_COMPRA = ? ORDER BY ITEM"),
                                        {id}, 8))
        itens.append(QJsonObject {{s("produto"), l[0].toInt()}, {s("qtd"), dinheiroDe(l[1]).toString(3)}, {s("total"), dinheiroDe(l[2]).toString(2)}, {s("cfop"), l[3].toString().trimmed()}, {s("cst"), l[4].toString().trimmed()}, {s("aliquota"), dinheiroDe(l[5]).toString(2)}, {s("base"), dinheiroDe(l[6]).toString(2)}, {s("icms"), dinheiroDe(l[7]).toString(2)}});
    // The order by ITEM keeps the lines as they were entered, so they can be set beside the list
    // in the intent.
    r.insert(s("itens"), itens);
    QJsonArray pagar;
    for (const QVariantList& l : linhas(QStringLiteral("SELECT CODIGO, DTVENCIMENTO, CAST(VALOR AS VARCHAR(30)) FROM CPAGAR WHERE FK_COMPRA = ? "
                                                       "ORDER BY CODIGO"),
                                        {id}, 3))
        pagar.append(QJsonObject {{s("pagar"), l[0].toInt()}, {s("vencimento"), l[1].toDate().toString(Qt::ISODate)}, {s("valor"), dinheiroDe(l[2]).toString(2)}});
    r.insert(s("parcelas"), pagar);
    return r;
}

void Retaguarda::compraDigitada()
{
    // Types a purchase by hand: supplier, note number, an access key when it is fiscal, the lines,
    // then the instalments. All draws are made before executar(), because the intent carries them
    // and resolver() finds the purchase by its note number and supplier.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const int fornecedor = 1 + g.bounded(kFornecedores);
    // Day 3, step 1 gives 100000 + 300 + 1 + 1 = 100302. The typed, XML and batch purchases start
    // from 100000, 200000 and 300000, which keeps their numbers apart.
    const QString nota = QString::number(100000 + o.dia * 100 + passo + 1);
    const bool fiscal = g.bounded(2) == 0;
    const int parcelas = 1 + g.bounded(3);
    QList<std::pair<int, Currency>> itens;
    // One to four lines of 5 to 24 units. The number of lines is drawn once, in the loop's first
    // part, before the products.
    for (int i = 0, n = 1 + g.bounded(4); i < n; ++i)
        itens << std::pair {produtoSimples(), Currency::fromInt(5 + g.bounded(20))};
    executar(s("compra-digitada"), {{s("fornecedor"), kPrimeiroFornecedor + fornecedor}, {s("nota"), nota}, {s("fiscal"), fiscal}, {s("itens"), listaItens(itens)}},
             [&] {
        compras::CadCompraLogica c(t, d, &estoque);
        c.abrir(compras::ModoCompra::Novo);
        c.pesquisarFornecedor(QString());
        // The supplier is picked from the search result by code, as the screen would have it.
        // `fornecedor` is a position from 1, and the registered code is that position added to
        // kPrimeiroFornecedor.
        for (int i = 0; i < c.fornecedores().size(); ++i)
            if (c.fornecedores()[i].codigo == kPrimeiroFornecedor + fornecedor)
                c.escolherFornecedor(i);
        // If the code was not in the list nothing was chosen above, and the purchase would go on
        // under a wrong supplier.
        if (c.compra().fornecedor != kPrimeiroFornecedor + fornecedor)
            throw Recusada(QStringLiteral("fornecedor não encontrado na lista"));
        c.definirNota(nota);
        // An access key begins with the issuer's state code: 31 for Minas Gerais, and 35 (São
        // Paulo) for the other suppliers. Model 55 is the NF-e. The note number inside the key is
        // the one typed above, so the two agree. A purchase that is not fiscal gets no key.
        if (fiscal && !c.definirChave(chaveAcesso(ufFornecedor(fornecedor) == QLatin1String("MG") ? 31 : 35, QDate::currentDate(), cnpjFornecedor(fornecedor), 55, 1, nota.toInt(), 12345678 + passo)))
            throw Recusada(d.ultima());
        for (const auto& [produto, qtd] : itens) {
            if (!c.novaLinha())
                throw Recusada(QStringLiteral("nova linha recusada: ") + d.ultima());
            c.definirProduto(produto);
            c.definirCelula(compras::ColQtd, qtd.toStringBR(0));
            // The price typed is the cost the product has at this moment. The intent does not know
            // it, which is why the amounts are found in the outcome, through descreverCompra().
            const Currency custo = dinheiroDe(valor(QStringLiteral("SELECT CAST(PR_CUSTO AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?"), {produto}));
            c.definirCelula(compras::ColPreco, custo.toStringBR(2));
            if (!c.gravarLinha())
                throw Recusada(QStringLiteral("linha recusada: ") + d.ultima());
        }
        // Takes the place of the instalments dialog: one to three instalments 15 days apart with
        // nothing paid on entry. It answers true when they were both generated and accepted.
        c.abrirParcelas = [&](compras::CPParcelaLogica& p) {
            p.parcelas = QString::number(parcelas);
            p.intervalo = QStringLiteral("15");
            p.entrada = QStringLiteral("0,00");
            p.sairEntrada();
            return p.gerar() && p.concluir();
        };
        // Taken before finalizar(), since the refusal text and the description both need it
        // afterwards.
        const int id = c.compra().id;
        if (!c.finalizar())
            throw Recusada(QStringLiteral("compra %1 não finalizada: %2").arg(id).arg(d.ultima()));
        return descreverCompra(id);
    });
}

QJsonObject Retaguarda::finalizarCompraAberta(int id)
{
    // Finishes a purchase the XML import left open, accepting the instalments as the dialog
    // proposes them. It serves compraXml() and also resolver(), when a kill fell between the
    // import and the finish. A refusal comes out as Recusada, which resolver() turns into
    // "aberto".
    compras::CadCompraLogica c(t, d, &estoque);
    c.abrir(compras::ModoCompra::DepoisDoXml, id);
    c.abrirParcelas = [](compras::CPParcelaLogica& p) { return p.gerar() && p.concluir(); };
    if (!c.finalizar())
        throw Recusada(QStringLiteral("compra %1 do XML não finalizada: %2").arg(id).arg(d.ultima()));
    return descreverCompra(id);
}

void Retaguarda::compraXml()
{
    // Brings in a supplier's NF-e from its XML and finishes the purchase it creates. The XML is
    // built and stored before executar(), because the intent names its key, its file and its
    // lines. A restarted day therefore writes the file again even when the operation itself is
    // skipped.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    NotaFornecedor n;
    n.fornecedor = 1 + g.bounded(kFornecedores);
    n.numero = 200000 + o.dia * 100 + passo + 1;
    n.emissao = QDate::currentDate();
    n.parcelas = 1 + g.bounded(3);
    // One to four items of 6 to 35 units. The raw unit price runs from 200 * 100 = 20000 to 4199 *
    // 100 = 419900 in steps of 100, which keeps finer fractions out of it.
    for (int i = 0, k = 1 + g.bounded(4); i < k; ++i)
        n.itens << ItemFornecedor {produtoSimples(), Currency::fromInt(6 + g.bounded(30)), Currency::fromRaw((200 + g.bounded(4000)) * 100)};
    const NotaEscrita nota = escreverNotaFornecedor(n);
    const QString arquivo = QStringLiteral("%1/fornecedor/%2-nfe.xml").arg(o.pastaSaida, nota.chave);
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    if (f.open(QIODevice::WriteOnly))
        f.write(nota.xml.toUtf8());
    // Closed by hand because f lives on to the end of the step, and the file should be complete on
    // disk while the import runs.
    f.close();
    QJsonArray linhasNota;
    for (const LinhaNotaFornecedor& l : nota.linhas)
        linhasNota.append(QJsonObject {{s("produto"), l.produto}, {s("qtd"), l.qtd.toString(3)}, {s("total"), l.total.toString(2)}, {s("base"), l.base.toString(2)}, {s("icms"), l.icms.toString(2)}, {s("aliquota"), l.aliquota}, {s("cst"), l.cst}, {s("cfop"), l.cfop}});
    executar(s("compra-xml"), {{s("chave"), nota.chave}, {s("arquivo"), arquivo}, {s("fornecedor"), kPrimeiroFornecedor + n.fornecedor}, {s("nota"), QString::number(n.numero)}, {s("totalNota"), nota.total.toString(2)}, {s("linhas"), linhasNota}},
             [&] {
        issuing::EntradaNFe e(t, d);
        e.abrir();
        e.importarXml(nota.xml);
        // Each item linked to the shop's product through the search, by the bar code it carries.
        for (int i = 0; i < e.itens().size(); ++i) {
            // The import has already recognised this item's product, so there is nothing to search
            // for.
            if (e.itens()[i].idProdutoLoc >= 1)
                continue;
            const QString barras = e.itens()[i].codbarra.trimmed();
            // Set anew for each item because it captures this turn's bar code. It returns false
            // when the search finds nothing, and the whole import is then refused with the item's
            // number and code.
            e.pesquisaProduto = [&](issuing::PesquisaProdutoEntrada& ps, const QString&) {
                ps.idx = 1;
                ps.localiza(barras);
                return !ps.linhas().isEmpty() && ps.vincular(0);
            };
            if (!e.pesquisar(i))
                throw Recusada(QStringLiteral("item %1 (%2) não vinculado: %3").arg(i + 1).arg(barras, d.ultima()));
        }
        // The entry CFOP depends on where the goods come from: 1102 for a purchase inside the
        // shop's own state, 2102 for one from another state.
        e.definirCfopEntrada(ufFornecedor(n.fornecedor) == QLatin1String("MG") ? QStringLiteral("1102") : QStringLiteral("2102"));
        int aberta = 0;
        e.abrirCompra = [&](int id, const QString&) { aberta = id; };
        // This creates the purchase but leaves it open; finishing it is a second action. A kill
        // between the two leaves a purchase in situation "A", which resolver() looks for by the
        // key and finishes.
        const int id = e.finalizar();
        if (id <= 0)
            throw Recusada(QStringLiteral("importação não finalizada: ") + d.ultima());
        QJsonObject r = finalizarCompraAberta(id);
        r.insert(s("chave"), nota.chave);
        return r;
    });
}

void Retaguarda::compraLote()
{
    // Imports two supplier notes at once from a folder, as the batch import does. The keys go into
    // the intent, and after the import they are what tells which notes arrived.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    QStringList chaves;
    QJsonArray notas;
    // A folder of its own for the step, since the import lists what the folder holds: another
    // batch's files in it would be taken in again. Day 3, step 3 gives lote-d3-p4.
    const QString pasta = QStringLiteral("%1/lote-d%2-p%3").arg(o.pastaSaida).arg(o.dia).arg(passo + 1);
    QDir().mkpath(pasta);
    for (int k = 0; k < 2; ++k) {
        NotaFornecedor n;
        n.fornecedor = 1 + g.bounded(kFornecedores);
        // Day 3, step 3 gives 300000 + 300 + 6 + 0 + 1 = 300307 for the first note and 300308 for
        // the second. Doubling the step leaves room for two numbers in each.
        n.numero = 300000 + o.dia * 100 + passo * 2 + k + 1;
        n.emissao = QDate::currentDate();
        n.parcelas = 1;
        for (int i = 0, q = 1 + g.bounded(3); i < q; ++i)
            n.itens << ItemFornecedor {produtoSimples(), Currency::fromInt(4 + g.bounded(10)), Currency::fromRaw((300 + g.bounded(2000)) * 100)};
        const NotaEscrita nota = escreverNotaFornecedor(n);
        // f ends with this turn of the loop, which closes the file before the import opens it.
        QFile f(QStringLiteral("%1/%2-nfe.xml").arg(pasta, nota.chave));
        if (f.open(QIODevice::WriteOnly))
            f.write(nota.xml.toUtf8());
        chaves << nota.chave;
        QJsonArray l;
        for (const LinhaNotaFornecedor& x : nota.linhas)
            l.append(QJsonObject {{s("produto"), x.produto}, {s("qtd"), x.qtd.toString(3)}, {s("total"), x.total.toString(2)}, {s("base"), x.base.toString(2)}, {s("icms"), x.icms.toString(2)}, {s("aliquota"), x.aliquota}, {s("cst"), x.cst}, {s("cfop"), x.cfop}});
        notas.append(QJsonObject {{s("chave"), nota.chave}, {s("fornecedor"), kPrimeiroFornecedor + n.fornecedor}, {s("nota"), QString::number(n.numero)}, {s("total"), nota.total.toString(2)}, {s("linhas"), l}});
    }
    executar(s("compra-lote"), {{s("pasta"), pasta}, {s("notas"), notas}}, [&] {
        issuing::ImportacaoXml imp(t, d, issuing::TipoImportacaoXml::Compra);
        imp.caminho = pasta;
        imp.notas = issuing::ListarArquivos(pasta);
        const auto r = imp.processar();
        QJsonArray compras;
        // Each key is looked up in the database instead of trusting the import's counters. A note
        // that failed is missing from `compras` but still counted in `falhas`, and the operation
        // as a whole stays "feito".
        for (const QString& chave : std::as_const(chaves)) {
            const QVariant id = valor(QStringLiteral("SELECT ID FROM COMPRA WHERE CHAVE = ? AND EMPRESA = 1"), {chave});
            if (id.isValid())
                compras.append(descreverCompra(id.toInt()));
        }
        return QJsonObject {{s("importados"), r.importados}, {s("falhas"), r.falhas}, {s("compras"), compras}, {s("erros"), QJsonArray::fromStringList(imp.erros)}};
    });
}

void Retaguarda::devolucaoCompra()
{
    // Returns part of a finished purchase to its supplier. The mark in the observation is what
    // resolver() finds the return by.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // A finished purchase of this month with something left to return, as the purchase list shows it.
    const QList<QVariantList> candidatas = linhas(
        QStringLiteral("SELECT C.ID FROM COMPRA C WHERE C.EMPRESA = 1 AND C.STATUS = 'F' AND C.LEUXML = 'N' AND EXISTS (SELECT 1 "
                       "FROM COMPRA_ITENS I WHERE I.FK_COMPRA = C.ID AND I.QTD > COALESCE(I.QTD_DEVOLVIDA, 0)) ORDER BY C.ID"));
    if (candidatas.isEmpty())
        return;
    const int compra = candidatas.at(g.bounded(static_cast<int>(candidatas.size()))).first().toInt();
    executar(s("devolucao-compra"), {{s("compra"), compra}}, [&] {
        compras::DevolucaoCompraLogica dv(t, d);
        dv.abrir(compras::ModoDevolucao::Novo);
        dv.definirObservacao(marca("DEVOLUCAO COMPRA"));
        if (!dv.importar(QString::number(compra)))
            throw Recusada(QStringLiteral("importar: ") + d.ultima());
        if (dv.itens().isEmpty())
            throw Recusada(QStringLiteral("compra sem itens a devolver"));
        QJsonArray itens;
        for (qsizetype i = 0; i < dv.itens().size(); ++i) {
            const compras::ItemDevolucao& it = dv.itens()[i];
            const Currency resta = it.comprada - it.devolvida;
            // Half of what is left of the first line, in whole units and at least one; the other
            // lines get zero and are skipped below. With 7 left, 7 / 2 gives 3; with 1 left, 0 is
            // raised to 1; with half a unit left, 1 is more than the rest and the line is skipped.
            const Currency q = i == 0 ? Currency::fromInt(std::max<qint64>(1, resta.raw() / Currency::Escala / 2)) : Currency();
            if (q <= Currency() || q > resta)
                continue;
            if (!dv.definirQuantidade(i, q.toStringBR(0)))
                throw Recusada(QStringLiteral("quantidade: ") + d.ultima());
            itens.append(QJsonObject {{s("produto"), it.produto}, {s("qtd"), q.toString(3)}});
        }
        if (!dv.finalizar())
            throw Recusada(QStringLiteral("finalizar: ") + d.ultima());
        // Code and total are read from the header after finalizar(), so they are the ones the
        // finished return has.
        return QJsonObject {{s("devolucao"), dv.cabecalho().codigo}, {s("compra"), compra}, {s("itens"), itens}, {s("total"), dv.cabecalho().total.toString(2)}};
    });
}

// ---------------------------------------------------------------------------------------------
// NF-e

void Retaguarda::formaEmissaoNFe(const QString& forma)
{
    // Changes the form of emission the way the settings screen does: load, find the field, set,
    // save. It throws a plain Erro, not Recusada, because nfe() calls it when the NF-e is already
    // written: executar() then asks the database what is left instead of noting a bare refusal.
    admin::ConfigLogica c(t, d);
    c.abrir();
    // A std::function because the lambda calls itself: it captures its own name by reference to go
    // down into the subpages.
    std::function<const admin::Campo*(std::span<const admin::Pagina>)> achar = [&](std::span<const admin::Pagina> ps) -> const admin::Campo* {
        for (const admin::Pagina& p : ps) {
            for (const admin::Campo& campo : p.campos)
                if (campo.nome() == QLatin1String("FORMAEMISSAO"))
                    return &campo;
            // A page's own fields are looked at before its subpages, and the first match ends the
            // search.
            if (const admin::Campo* x = achar(p.subpaginas))
                return x;
        }
        return nullptr;
    };
    const admin::Campo* campo = achar(admin::ConfigLogica::paginas());
    if (!campo)
        throw Erro(QStringLiteral("campo FORMAEMISSAO não encontrado nas configurações"));
    c.definirCampo(*campo, forma);
    if (!c.gravar())
        throw Erro(QStringLiteral("configurações não gravadas: ") + d.ultima());
}

// The authority refuses the next authorisation (a fault of the simulator set through its control
// address, answered once).
bool Retaguarda::simuladorRecusaProxima()
{
    // Without a control address no fault can be set. nfe() turns the false into a refusal, so a
    // normal authorisation is not recorded as a refused one.
    if (o.controleSimulador.isEmpty())
        return false;
    QNetworkAccessManager rede;
    QNetworkRequest pedido(QUrl(o.controleSimulador + QStringLiteral("/faults")));
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    QNetworkReply* r = rede.post(pedido, QByteArrayLiteral("cstat,once,service=NFeAutorizacao4,code=215"));
    // Waits here for the answer in a local event loop, ten seconds at the longest. The timer is
    // tied to the loop object, so it cannot fire after this function has returned. After a timeout
    // the reply is not finished and the result is false.
    QEventLoop laco;
    QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(10000, &laco, &QEventLoop::quit);
    laco.exec();
    const bool ok = r->isFinished() && r->error() == QNetworkReply::NoError;
    r->deleteLater();
    return ok;
}

QJsonObject Retaguarda::descreverNFe(int codigo)
{
    // The NF-e's counterpart of descreverCompra(), used by the steps and by resolver(). `situacao`
    // is the field others build on: reenviarNFe() reads it back from the ledger to find the
    // documents still to be sent.
    QJsonObject r {{s("nfe"), codigo}};
    QSqlQuery q = t.Conexao.executar(QStringLiteral("SELECT NUMERO, SERIE, CHAVE, SITUACAO, ID_CLIENTE, CAST(TOTAL AS VARCHAR(30)), "
                                                    "CAST(COALESCE(DINHEIRO, 0) AS VARCHAR(30)), INDPAG FROM NFE_MASTER WHERE CODIGO = ?"),
                                     {codigo});
    if (q.next()) {
        r.insert(s("numero"), q.value(0).toInt());
        r.insert(s("serie"), q.value(1).toString().trimmed());
        r.insert(s("chave"), q.value(2).toString().trimmed());
        r.insert(s("situacao"), q.value(3).toString().trimmed());
        r.insert(s("cliente"), q.value(4).toInt());
        r.insert(s("total"), dinheiroDe(q.value(5)).toString(2));
        r.insert(s("dinheiro"), dinheiroDe(q.value(6)).toString(2));
        r.insert(s("indpag"), q.value(7).toInt());
    }
    // Frees the cursor before the item and instalment queries.
    q.finish();
    QJsonArray itens;
    for (const QVariantList& l : linhas(QStringLiteral("SELECT ID_PRODUTO, CAST(QTD AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) FROM NFE_DETALHE "
                                                       "WHERE FKNFE = ? ORDER BY ITEM"),
                                        {codigo}, 3))
        itens.append(QJsonObject {{s("produto"), l[0].toInt()}, {s("qtd"), dinheiroDe(l[1]).toString(3)}, {s("total"), dinheiroDe(l[2]).toString(2)}});
    r.insert(s("itens"), itens);
    QJsonArray receber;
    for (const QVariantList& l : linhas(QStringLiteral("SELECT CODIGO, DTVENCIMENTO, CAST(VALOR AS VARCHAR(30)) FROM CRECEBER WHERE FK_NFE = ? "
                                                       "ORDER BY CODIGO"),
                                        {codigo}, 3))
        receber.append(QJsonObject {{s("receber"), l[0].toInt()}, {s("vencimento"), l[1].toDate().toString(Qt::ISODate)}, {s("valor"), dinheiroDe(l[2]).toString(2)}});
    r.insert(s("parcelas"), receber);
    return r;
}

void Retaguarda::nfe(bool aPrazo, bool recusada, bool contingencia)
{
    // Writes an NF-e in the editor, adds instalments when it is sold on credit, and transmits it.
    // `recusada` has the authority refuse it. `contingencia` issues it offline and then sends it
    // in normal emission. If both were set, the operation would carry the contingency name.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // Company customers are numbered from kPrimeiraEmpresaCliente + 1 up to
    // kPrimeiraEmpresaCliente + kEmpresasClientes.
    const int cliente = kPrimeiraEmpresaCliente + 1 + g.bounded(kEmpresasClientes);
    QList<std::pair<int, Currency>> itens;
    for (int i = 0, n = 1 + g.bounded(3); i < n; ++i)
        itens << std::pair {produtoSimples(), Currency::fromInt(1 + g.bounded(5))};
    const QString op = contingencia ? s("nfe-contingencia") : recusada ? s("nfe-recusada")
                                                                       : s("nfe");
    executar(op, {{s("cliente"), cliente}, {s("aprazo"), aPrazo}, {s("itens"), listaItens(itens)}}, [&] {
        int codigo = 0;
        {
            // The editor lives in this inner block so that it is gone before the instalments and
            // the transmission work on the same NF-e through its code.
            issuing::EditorNFe e(t, d);
            e.novaNFe();
            e.escolherDestinatario(cliente);
            // Set before the header is saved, so even an NF-e whose process was killed right after
            // that save can be found by its mark.
            e.definir(QStringLiteral("OBSCONTRIBUINTE"), marca("NFE"));
            if (!e.gravarCabecalho())
                throw Recusada(QStringLiteral("cabeçalho: ") + d.ultima());
            // Items are typed as at the desk, quantity, asterisk and bar code: 3 units become "3*"
            // followed by the code.
            for (const auto& [produto, qtd] : itens)
                e.inserirPorCodigoBarras(qtd.toStringBR(0) + u'*' + codigoBarras(produto));
            codigo = e.codigo();
            // Payment is set after the items, because a cash sale copies the total they add up to
            // into DINHEIRO. INDPAG is 0 at sight and 1 in instalments.
            if (!aPrazo) {
                e.definir(QStringLiteral("INDPAG"), 0);
                e.definir(QStringLiteral("DINHEIRO"), e.dinheiro(QStringLiteral("TOTAL")));
            } else {
                e.definir(QStringLiteral("INDPAG"), 1);
            }
            // The desk asks why before a document leaves in contingency: the authority refuses it without.
            if (contingencia)
                e.definir(QStringLiteral("MOTIVO_CONTIGENCIA"), QStringLiteral("SEM COMUNICACAO COM A SEFAZ DO ESTADO"));
            if (!e.gravarNFe())
                throw Recusada(QStringLiteral("gravar NF-e: ") + d.ultima());
        }
        if (aPrazo) {
            // The instalments hang on the NF-e's code, so they come after gravarNFe(). A kill in
            // between leaves an NF-e on credit without its instalments.
            issuing::FinanceiroNFe f(t, d);
            if (!f.gerarParcelas(codigo, QStringLiteral("2")))
                throw Recusada(QStringLiteral("parcelas: ") + d.ultima());
        }
        // The form of emission is a saved setting, not a property of this document. It is switched
        // as late as possible, and the ways out of the transmission below switch it back, or later
        // NF-e would leave in contingency too.
        if (contingencia)
            formaEmissaoNFe(s("4"));
        // The fault is answered once, so it is set right before the transmission it is meant for;
        // another authorisation in between would use it up.
        if (recusada && !simuladorRecusaProxima())
            throw Recusada(QStringLiteral("o simulador não aceitou a falha pedida"));
        issuing::TransmissaoNFe tr(t, d, issuing::TdmNFe::global(t));
        issuing::ResultadoTransmissaoNFe r = issuing::ResultadoTransmissaoNFe::Recusada;
        try {
            r = tr.transmitir(codigo);
        } catch (...) {
            // Puts normal emission back before the error goes on to executar(), which settles the
            // operation from the database.
            if (contingencia)
                formaEmissaoNFe(s("0"));
            throw;
        }
        // Taken before the second transmission below, so for a contingency document it still shows
        // the key it was printed with.
        QJsonObject resposta = descreverNFe(codigo);
        resposta.insert(s("resultado"), static_cast<int>(r));
        resposta.insert(s("cstat"), tr.resposta().cStat);
        if (contingencia) {
            // Back in normal emission, the document printed in contingency goes as it was signed.
            formaEmissaoNFe(s("0"));
            resposta.insert(s("chaveContingencia"), resposta.value(s("chave")));
            issuing::TransmissaoNFe envio(t, d, issuing::TdmNFe::global(t));
            // The second transmission sends the document now that emission is normal. `resultado`
            // and `cstat` stay those of the first one, `resultadoEnvio` is this one's, and
            // situation and key are overwritten with what the NF-e has at the end.
            const issuing::ResultadoTransmissaoNFe r2 = envio.transmitir(codigo);
            const QJsonObject depois = descreverNFe(codigo);
            resposta.insert(s("resultadoEnvio"), static_cast<int>(r2));
            resposta.insert(s("situacao"), depois.value(s("situacao")));
            resposta.insert(s("chave"), depois.value(s("chave")));
        }
        return resposta;
    });
}

// The NF-e an earlier day left open or in contingency (no answer from the authority, a refusal)
// go to the authority again, as F4 on the desk does.
void Retaguarda::reenviarNFe()
{
    // The ledger is read in order, so a later line replaces an earlier status of the same NF-e.
    // Intents carry no situation and do not count. The map is a separate copy, so the lines
    // written while resending do not disturb the loop, which goes by rising NF-e code.
    QMap<int, QString> ultima; // NF-e -> its last known status
    for (const QJsonObject& l : razao.linhas()) {
        const QString op = l.value(s("op")).toString();
        if (op.startsWith(QLatin1String("nfe")) && l.contains(s("nfe")) && l.contains(s("situacao")))
            ultima.insert(l.value(s("nfe")).toInt(), l.value(s("situacao")).toString());
    }
    for (auto it = ultima.cbegin(); it != ultima.cend(); ++it) {
        // Situations 1 and 7 are the ones still waiting for the authority; a document in another
        // one has been settled.
        if (it.value() != QLatin1String("1") && it.value() != QLatin1String("7"))
            continue;
        const int codigo = it.key();
        // This takes no step of the plan. The id is made of the day and the NF-e, as in
        // "r-d4-reenvio-12", so the number of documents waiting does not shift the numbers of the
        // steps, and an NF-e is sent again at most once in a simulated day.
        executar(
            s("nfe-reenvio"), {{s("nfe"), codigo}}, [&] {
                issuing::TransmissaoNFe tr(t, d, issuing::TdmNFe::global(t));
                const issuing::ResultadoTransmissaoNFe r = tr.transmitir(codigo);
                QJsonObject resposta = descreverNFe(codigo);
                resposta.insert(s("resultado"), static_cast<int>(r));
                resposta.insert(s("cstat"), tr.resposta().cStat);
                return resposta;
            },
            QStringLiteral("r-d%1-reenvio-%2").arg(o.dia).arg(codigo));
    }
}

void Retaguarda::cancelarNFe()
{
    // Cancels the newest authorised NF-e issued today of which nothing was received. A day without
    // one still uses up its step number.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // The day's last authorised NF-e at sight or in instalments nothing was received of.
    const QList<QVariantList> c = linhas(QStringLiteral("SELECT N.CODIGO FROM NFE_MASTER N WHERE N.FKEMPRESA = 1 AND N.SITUACAO = '2' "
                                                        "AND N.DATA_EMISSAO = CURRENT_DATE AND NOT EXISTS (SELECT 1 FROM CRECEBER R WHERE "
                                                        "R.FK_NFE = N.CODIGO AND COALESCE(R.VRECEBIDO, 0) > 0) ORDER BY N.CODIGO DESC"));
    if (c.isEmpty())
        return;
    const int codigo = c.first().first().toInt();
    executar(s("nfe-cancelamento"), {{s("nfe"), codigo}}, [&] {
        // The cancellation goes through the consultation screen, which works on its current row,
        // so the NF-e has to be found in the list and selected first.
        issuing::ConsNFeLogica l(t, d, issuing::TdmNFe::global(t));
        l.FormCreate();
        l.setAba(0);
        bool achou = false;
        for (qsizetype i = 0; i < l.registros().size(); ++i)
            if (l.registros()[i].codigo == codigo) {
                l.setAtual(i);
                achou = true;
            }
        if (!achou)
            throw Recusada(QStringLiteral("NF-e %1 não listada").arg(codigo));
        // The justification the cancellation asks for. The list is assigned, not added to, so an
        // answer left from before cannot be used in its place.
        d.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA NO MESMO DIA")};
        // A refused cancellation is not thrown: the outcome is "recusado" but still describes the
        // NF-e, so the ledger shows the situation it stayed in.
        const bool ok = l.cancelar();
        QJsonObject r = descreverNFe(codigo);
        if (!ok)
            r.insert(s("estado"), s("recusado"));
        return r;
    });
}

void Retaguarda::cartaCorrecao()
{
    // Sends a correction letter for the newest authorised NF-e, whatever its date. On a day that
    // also cancels one, the cancellation comes first in the plan, so the letter goes to a document
    // that is still authorised.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const QList<QVariantList> c = linhas(QStringLiteral("SELECT CODIGO FROM NFE_MASTER WHERE FKEMPRESA = 1 AND SITUACAO = '2' ORDER BY CODIGO DESC"));
    if (c.isEmpty())
        return;
    const int codigo = c.first().first().toInt();
    executar(s("nfe-carta"), {{s("nfe"), codigo}}, [&] { return enviarCarta(codigo); });
}

QJsonObject Retaguarda::enviarCarta(int codigo)
{
    // Shared with resolver(), which sends a new letter after a kill.
    issuing::ConsNFeLogica l(t, d, issuing::TdmNFe::global(t));
    l.FormCreate();
    l.setAba(0);
    for (qsizetype i = 0; i < l.registros().size(); ++i)
        if (l.registros()[i].codigo == codigo)
            l.setAtual(i);
    // The loop above changes nothing when the code is not listed, so the current row is checked
    // before a letter is sent for the wrong document.
    if (!l.corrente() || l.corrente()->codigo != codigo)
        throw Recusada(QStringLiteral("NF-e %1 não listada").arg(codigo));
    // Read before sending, because the send takes this number for its own letter.
    const int sequencia = l.proximaSequenciaCarta(codigo);
    const bool ok = l.enviarCarta(QStringLiteral("CORRIGE O VOLUME TRANSPORTADO PARA DUAS CAIXAS DE PAPELAO"));
    QJsonObject r = descreverNFe(codigo);
    r.insert(s("sequencia"), sequencia);
    if (!ok)
        r.insert(s("estado"), s("recusado"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Sale returns

void Retaguarda::devolucaoVenda()
{
    // Returns goods of one of the 40 newest counter sales without a return. How the customer is
    // repaid follows from how the sale was paid.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // A sale closed by the counter with something still returnable, as the sales list shows it.
    const QList<QVariantList> vendas = linhas(QStringLiteral(
                                                  "SELECT V.CODIGO, CAST(COALESCE(V.DINHEIRO, 0) - COALESCE(V.TROCO, 0) AS VARCHAR(30)), "
                                                  "(SELECT COUNT(*) FROM CRECEBER R WHERE R.FK_VENDA = V.CODIGO AND R.VL_RESTANTE > 0 AND COALESCE(R.NBOLETO, 0) = 0) "
                                                  "FROM VENDAS_MASTER V WHERE V.SITUACAO = 'F' AND V.FKEMPRESA = 1 AND V.FK_USUARIO >= 100 AND V.FK_USUARIO < 200 "
                                                  "AND NOT EXISTS (SELECT 1 FROM DEVOLUCAO_MASTER D WHERE D.FK_VENDA = V.CODIGO) ORDER BY V.CODIGO DESC ROWS 40"),
                                              {}, 3);
    if (vendas.isEmpty())
        return;
    const QVariantList escolhida = vendas.at(g.bounded(static_cast<int>(vendas.size())));
    const int venda = escolhida[0].toInt();
    // Cash the shop kept: 50.00 handed over with 8.00 change gives 42.00.
    const Currency dinheiro = dinheiroDe(escolhida[1]);
    // Counts open instalments without a slip number; those with a slip are left out of the choice.
    const bool parcelas = escolhida[2].toInt() > 0;
    // Open instalments are reversed first; without them cash is given back if the sale brought
    // some in; otherwise the goods are exchanged. A sale with both instalments and cash is thus
    // treated as an instalment sale.
    const QString tipo = parcelas ? vendas::kEstornaParcela : dinheiro > Currency() ? vendas::kDevolveDinheiro
                                                                                    : vendas::kTrocaMercadoria;
    // A return that reverses instalments is an operation of its own name (it may be left out alone).
    executar(parcelas ? s("devolucao-venda-parcelas") : s("devolucao-venda"), {{s("venda"), venda}, {s("tipo"), tipo}}, [&] {
        vendas::DevolucaoLogica dv(t, d);
        if (!dv.abrir(vendas::DevolucaoLogica::Modo::Novo))
            throw Recusada(QStringLiteral("abrir: ") + d.ultima());
        dv.vendaDigitada = QString::number(venda);
        dv.obs = marca("DEVOLUCAO VENDA");
        if (!dv.importarVenda())
            throw Recusada(QStringLiteral("importar: ") + d.ultima());
        QJsonArray itens;
        Currency total;
        for (int i = 0; i < dv.linhas().size(); ++i) {
            // A copy, since its fields are still read after salvarLinha() has worked on the list.
            const vendas::LinhaDevolucao l = dv.linhas()[i];
            // The first line comes back whole; weighed ones by half.
            Quantidade q = i == 0 ? l.qtdVendida : Quantidade();
            // Half of the weight, cut to a multiple of 10 raw units: 12350 / 2 = 6175 becomes
            // 6170. The last digit is dropped so the quantity fits three decimals.
            if (q > Currency() && tipoProduto(l.produto) == TipoProduto::Pesado)
                q = Currency::fromRaw(q.raw() / 2 / 10 * 10);
            // Called for the other lines too, with zero, so the quantity they return is set and
            // not left to whatever the import put there.
            if (!dv.salvarLinha(i, q))
                throw Recusada(QStringLiteral("linha: ") + d.ultima());
            if (q > Currency())
                itens.append(QJsonObject {{s("produto"), l.produto}, {s("grade"), l.grade}, {s("qtd"), q.toString(3)}, {s("preco"), l.preco.toString(2)}});
        }
        dv.tipo = tipo;
        // No more cash is given back than the sale brought in. With 42.00 kept and 60.00 returned
        // it becomes an exchange, so the type in the outcome can differ from the one in the
        // intent.
        if (tipo == vendas::kDevolveDinheiro && dv.total > dinheiro)
            dv.tipo = vendas::kTrocaMercadoria;
        if (!dv.finalizar())
            throw Recusada(QStringLiteral("finalizar: ") + d.ultima());
        return QJsonObject {{s("devolucao"), dv.codigo}, {s("venda"), venda}, {s("tipo"), dv.tipo}, {s("cliente"), dv.cliente}, {s("total"), dv.total.toString(2)}, {s("itens"), itens}};
    });
}

// ---------------------------------------------------------------------------------------------
// Service orders

void Retaguarda::abrirOS()
{
    // Opens a service order with one or two parts, 1 to 3 units of each, and one service. The
    // parts are listed in the outcome, the service is named in the intent.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const int cliente = kPrimeiroCliente + 1 + g.bounded(kClientes);
    QList<std::pair<int, Currency>> pecas;
    for (int i = 0, n = 1 + g.bounded(2); i < n; ++i)
        pecas << std::pair {produtoSimples(), Currency::fromInt(1 + g.bounded(3))};
    const int servico = kPrimeiroServico + g.bounded(kServicos);
    executar(s("os-abertura"), {{s("cliente"), cliente}, {s("pecas"), listaItens(pecas)}, {s("servico"), servico}}, [&] {
        pessoas::OrdemServico os(t, d);
        os.nova();
        if (!os.escolherCliente(cliente))
            throw Recusada(QStringLiteral("cliente: ") + d.ultima());
        // The mark goes in before the header is first saved, so an order cut short by a kill can
        // already be found.
        os.definir(QStringLiteral("OBSERVACOES"), marca("OS"));
        // The header is saved before the lines, which are added to an order that already exists.
        os.gravarMestre();
        QJsonArray itens;
        for (const auto& [produto, qtd] : pecas) {
            pessoas::LinhaOS l = os.novaLinha(pessoas::AbaOS::Pecas);
            if (!os.escolherProduto(l, produto))
                throw Recusada(QStringLiteral("produto %1").arg(produto));
            l.qtd = qtd;
            // Price and quantity are both scaled by Escala, so their raw product is scaled twice
            // and is divided once: 2.50 times 3 gives 7.50 and not 7.50 times Escala. The division
            // drops what is left over.
            l.total = Currency::fromRaw(l.preco.raw() * qtd.raw() / Currency::Escala);
            if (!os.gravarLinha(l, pessoas::AbaOS::Pecas))
                throw Recusada(QStringLiteral("peça: ") + d.ultima());
            itens.append(QJsonObject {{s("produto"), produto}, {s("qtd"), qtd.toString(3)}});
        }
        pessoas::LinhaOS l = os.novaLinha(pessoas::AbaOS::Servicos);
        // The service line keeps the quantity and total it has after escolherProduto(); just the
        // parts have theirs set by hand.
        if (!os.escolherProduto(l, servico) || !os.gravarLinha(l, pessoas::AbaOS::Servicos))
            throw Recusada(QStringLiteral("serviço: ") + d.ultima());
        return QJsonObject {{s("os"), os.codigo()}, {s("cliente"), cliente}, {s("itens"), itens}, {s("total"), os.dinheiro(QStringLiteral("TOTAL_GERAL")).toString(2)}};
    });
}

void Retaguarda::fecharOS()
{
    // Finishes the oldest open order. The plan calls this from the second day on and after
    // abrirOS(), so the order opened today is normally the last in the queue.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const QList<QVariantList> abertas = linhas(QStringLiteral("SELECT CODIGO FROM OS_MASTER WHERE SITUACAO = 'A' AND FK_EMPRESA = 1 ORDER BY CODIGO"));
    if (abertas.isEmpty())
        return;
    const int codigo = abertas.first().first().toInt();
    executar(s("os-finalizacao"), {{s("os"), codigo}}, [&] {
        pessoas::OrdemServico os(t, d);
        if (!os.abrir(codigo))
            throw Recusada(QStringLiteral("OS %1 não encontrada").arg(codigo));
        if (!os.finalizar())
            throw Recusada(QStringLiteral("finalizar: ") + d.ultima());
        return QJsonObject {{s("os"), codigo}, {s("situacao"), os.situacao().trimmed()}};
    });
}

void Retaguarda::cancelarOS()
{
    // Cancels the newest order that is open or finished, the opposite end from fecharOS(). On the
    // days it runs this can be the order opened a few steps earlier.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const QList<QVariantList> c = linhas(QStringLiteral("SELECT CODIGO FROM OS_MASTER WHERE SITUACAO IN ('A', 'F') AND FK_EMPRESA = 1 "
                                                        "ORDER BY CODIGO DESC"));
    if (c.isEmpty())
        return;
    const int codigo = c.first().first().toInt();
    executar(s("os-cancelamento"), {{s("os"), codigo}}, [&] {
        pessoas::CicloOS ciclo(t, d);
        // Takes the place of the supervisor's approval: it sets the authorisation in the session
        // and answers yes.
        ciclo.supervisor = [this] {
            t.vAutorizar = true;
            return true;
        };
        if (!ciclo.cancelar(codigo))
            throw Recusada(QStringLiteral("cancelar: ") + d.ultima());
        return QJsonObject {{s("os"), codigo}};
    });
}

// ---------------------------------------------------------------------------------------------
// Stock

void Retaguarda::ajusteEstoque(bool fiscal)
{
    // Adjusts one product by 1 to 4 units, in or out, in the real or the fiscal stock. Direction
    // and quantity are written in the intent alone, so a reader of the ledger needs both lines of
    // the operation.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const int produto = produtoSimples();
    const bool entrada = g.bounded(2) == 0;
    const Currency qtd = Currency::fromInt(1 + g.bounded(4));
    executar(fiscal ? s("ajuste-fiscal") : s("ajuste-real"),
             {{s("produto"), produto}, {s("es"), entrada ? s("E") : s("S")}, {s("qtd"), qtd.toString(3)}}, [&] {
                 // Menu entry and stock kind are passed through the session, so both must be set
                 // before the object is built and loads its rights.
                 t.aMenu = s("MNAcerta");
                 t.aTag = fiscal ? estoque::AcertaLogica::Fiscal : estoque::AcertaLogica::Real;
                 estoque::AcertaLogica a(t, d, &estoque);
                 a.carregarDireitos();
                 if (!a.novo())
                     throw Recusada(QStringLiteral("sem direito de incluir"));
                 a.setProduto(produto);
                 a.setTipo(s("A"));
                 a.setDirecao(entrada ? s("E") : s("S"));
                 // resolver() recognises a finished adjustment by this mark.
                 a.setObservacao(marca("AJUSTE"));
                 a.setQuantidade(qtd.toStringBR(0));
                 if (!a.gravar())
                     throw Recusada(QStringLiteral("ajuste recusado (%1): %2").arg(a.focoErro(), d.ultima()));
                 return QJsonObject {{s("produto"), produto}};
             });
}

void Retaguarda::recalcularEstoque()
{
    // Rebuilds the real balances first and the fiscal ones after, and notes how many were changed
    // in each.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    executar(s("recalculo-estoque"), {}, [&] {
        estoque::AcertaSaldoLogica real(t, d, estoque::AcertaSaldoLogica::Real);
        const int alterados = real.executar();
        estoque::AcertaSaldoLogica fiscal(t, d, estoque::AcertaSaldoLogica::Fiscal);
        const int fiscais = fiscal.executar();
        return QJsonObject {{s("alterados"), alterados}, {s("alteradosFiscal"), fiscais}};
    });
}

// ---------------------------------------------------------------------------------------------
// Receivables, slips, payables, transfers

void Retaguarda::baixaReceber()
{
    // Receives one of the 20 open instalments due first, leaving out what the bank collects
    // through slips. One in four is paid in part, and one in three goes to the bank account
    // instead of the general one.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // An open instalment of a store-credit sale or of an NF-e, the oldest due first.
    const QList<QVariantList> abertas = linhas(
        QStringLiteral("SELECT FIRST 20 CODIGO FROM CRECEBER WHERE FKEMPRESA = 1 AND SITUACAO IN ('A', 'P') AND VL_RESTANTE > 0 "
                       "AND COALESCE(NBOLETO, 0) = 0 AND COALESCE(FPG_VENDA, 0) <> ? ORDER BY DTVENCIMENTO, CODIGO"),
        {kBoleto});
    if (abertas.isEmpty())
        return;
    const int receber = abertas.at(g.bounded(static_cast<int>(abertas.size()))).first().toInt();
    const bool parcial = g.bounded(4) == 0;
    const int conta = g.bounded(3) == 0 ? kContaBanco : kContaGeral;
    executar(s("baixa-receber"), {{s("receber"), receber}, {s("parcial"), parcial}, {s("conta"), conta}}, [&] {
        financeiro::BaixaReceberLogica b(t, d);
        if (!b.abrir(receber))
            throw Recusada(QStringLiteral("abrir: ") + d.ultima());
        // Read before the fields below are changed; half of it is the base of a partial payment.
        const Currency restante = b.conta().restante;
        b.contaDestino = conta;
        b.formaPagamento = kDinheiro;
        b.plano = 9;
        // What the customer hands over: the whole amount due, or half of what remains.
        if (parcial) {
            // Half, cut to a multiple of 100 raw units: 100100 / 2 = 50050 becomes 50000. The
            // amount paid is set to exactly this, so a partial receipt adds nothing beyond the
            // part it settles.
            b.valorParcela = Currency::fromRaw(restante.raw() / 2 / 100 * 100);
            b.sairJuros(Currency());
            b.valorPago = b.valorParcela;
        } else {
            // The full payment takes the amount due as the logic works it out, not the bare
            // remaining value.
            b.valorPago = b.tSaldo();
        }
        // Copied before gravar(), so the ledger tells what was handed in even if saving changes
        // these fields.
        const Currency recebido = b.valorPago, juros = b.juros, desconto = b.desconto, parcela = b.valorParcela;
        if (!b.gravar())
            throw Recusada(QStringLiteral("gravar (%1): %2").arg(b.campoFoco, d.ultima()));
        return QJsonObject {{s("receber"), receber}, {s("cliente"), b.conta().pessoa}, {s("recebido"), recebido.toString(2)}, {s("parcela"), parcela.toString(2)}, {s("juros"), juros.toString(2)}, {s("desconto"), desconto.toString(2)}, {s("conta"), conta}, {s("recebimento"), b.baixa()}};
    });
}

void Retaguarda::baixaLote()
{
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // A customer with two or more open instalments that are not bank slips (the bank settles those).
    const QString elegiveis = QStringLiteral("FKEMPRESA = 1 AND SITUACAO IN ('A', 'P') AND VL_RESTANTE > 0 AND COALESCE(NBOLETO, 0) = 0 "
                                             "AND COALESCE(FPG_VENDA, 0) <> %1")
                                  .arg(kBoleto);
    // The same condition text serves this query and the one below, so a customer chosen here for
    // two or more instalments has them in the set that the screen's rows are checked against.
    const QList<QVariantList> clientes = linhas(
        QStringLiteral("SELECT FKCLIENTE FROM CRECEBER WHERE %1 GROUP BY FKCLIENTE HAVING COUNT(*) >= 2 ORDER BY FKCLIENTE").arg(elegiveis));
    if (clientes.isEmpty())
        return;
    const int cliente = clientes.at(g.bounded(static_cast<int>(clientes.size()))).first().toInt();
    // The screen is filtered by customer and open state only, so instalments paid by slip can show
    // up in it. This set keeps them from being flagged.
    QSet<int> permitidos;
    for (const QVariantList& x : linhas(QStringLiteral("SELECT CODIGO FROM CRECEBER WHERE FKCLIENTE = ? AND %1").arg(elegiveis), {cliente}))
        permitidos.insert(x.first().toInt());
    executar(s("baixa-lote"), {{s("cliente"), cliente}, {s("conta"), kContaGeral}}, [&] {
        t.aMenu = s("MnCR");
        financeiro::ConsReceberLogica l(t, d);
        l.abrir();
        // From the year 2000 to a year ahead, wide enough that the due date does not hide an
        // instalment of the shop.
        l.filtrarPeriodo(QDate(2000, 1, 1), QDate::currentDate().addYears(1), false);
        l.setSituacao(financeiro::FiltroTitulos::Abertas);
        l.escolherPessoa(cliente);
        // The list comes in pages; it is loaded to the end first, so that eligible rows on a later
        // page are found.
        while (l.temMais())
            l.buscarMais();
        int marcadas = 0;
        QJsonArray titulos;
        // Flags the first two eligible rows. A row that refuses the flag does not count and the
        // search goes on.
        for (qsizetype i = 0; i < l.linhas() && marcadas < 2; ++i) {
            const financeiro::LinhaTitulo& r = l.linha(i);
            if (r.pessoa != cliente || !permitidos.contains(r.codigo))
                continue;
            if (l.alternarFlag(i)) {
                ++marcadas;
                titulos.append(r.codigo);
            }
        }
        if (marcadas < 2)
            throw Recusada(QStringLiteral("menos de dois títulos para a baixa em lote"));
        QJsonObject r;
        // Takes the place of the batch dialog that baixarLote() opens: it pays the full total in
        // cash into the general account. The result is left in r, outside the lambda, because the
        // callback has no way to return it.
        l.abrirLote = [&](financeiro::BaixaLoteLogica& b) {
            b.conta = kContaGeral;
            b.formaPagamento = kDinheiro;
            b.plano = 9;
            b.totalPago = b.totalFinal;
            const Currency recebido = b.totalPago;
            if (!b.gravar())
                throw Recusada(QStringLiteral("gravar: ") + d.ultima());
            QJsonArray recebimentos;
            for (int x : b.baixas())
                recebimentos.append(x);
            r = {{s("cliente"), cliente}, {s("recebido"), recebido.toString(2)}, {s("juros"), b.jurosValor.toString(2)}, {s("desconto"), b.descontoValor.toString(2)}, {s("conta"), kContaGeral}, {s("recebimentos"), recebimentos}, {s("titulos"), titulos}};
        };
        // An empty r means the dialog was not reached, even if baixarLote() answered true.
        if (!l.baixarLote() || r.isEmpty())
            throw Recusada(QStringLiteral("baixa em lote não feita: ") + d.ultima());
        return r;
    });
}

void Retaguarda::boletos()
{
    // Prints the slips of the open instalments from slip sales that have no number yet. Numbering
    // them is what lets a remittance later in the same day carry them.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    // The slip sales' instalments still without their slip, printed (numbered) together.
    const QList<QVariantList> semNumero = linhas(
        QStringLiteral("SELECT R.CODIGO FROM CRECEBER R JOIN FORMA_PAGAMENTO F ON F.CODIGO = R.FPG_VENDA WHERE R.FKEMPRESA = 1 "
                       "AND F.TIPO = 'B' AND R.NBOLETO IS NULL AND R.SITUACAO = 'A' ORDER BY R.CODIGO"));
    if (semNumero.isEmpty())
        return;
    QList<int> receber;
    QJsonArray lista;
    for (const QVariantList& l : semNumero) {
        receber << l.first().toInt();
        lista.append(l.first().toInt());
    }
    executar(s("boletos"), {{s("receber"), lista}}, [&] {
        financeiro::ImpressaoBoletos imp(t, d);
        // Nothing is shown and no e-mail leaves: both outlets are replaced by empty ones, and the
        // question about sending the slip is answered no.
        imp.mostrar = [](const relatorio::Documento&) {};
        imp.enviarEmail = [](const QString&, const QString&, const QByteArray&) { return QString(); };
        d.recusar = {QStringLiteral("Deseja enviar boleto")};
        const int n = imp.imprimir(receber);
        // Emptied again so that later operations get yes to their questions.
        d.recusar.clear();
        QJsonArray numeros;
        // The numbers are read back from the database because printing gives them out.
        for (int r : std::as_const(receber))
            numeros.append(QJsonObject {{s("receber"), r}, {s("nboleto"), valor(QStringLiteral("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = ?"), {r}).toInt()}});
        return QJsonObject {{s("impressos"), n}, {s("boletos"), numeros}};
    });
}

void Retaguarda::remessa()
{
    // Writes the file that registers slips with the bank. The intent is empty, since the titles
    // are known only once the editor has gathered them; after a kill resolver() looks for a
    // remittance the ledger does not know.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    executar(s("remessa"), {}, [&] {
        financeiro::RemessaLogica l(t, d);
        // The four rights of the screen are granted here by hand, not loaded from the user's.
        l.direitos = {true, true, true, true};
        QJsonArray titulos;
        // Takes the place of the remittance editor: it pulls in the titles, notes them and
        // confirms. Without titles it answers false and nothing is saved.
        l.editor = [&](financeiro::RemessaCadastro& c) {
            c.incluirTitulos();
            for (const financeiro::TituloRemessa& x : c.titulos())
                titulos.append(QJsonObject {{s("receber"), x.codigo}, {s("valor"), x.valor.toString(2)}, {s("vencimento"), x.vencimento.toString(Qt::ISODate)}});
            if (!c.temTitulos())
                return false;
            c.gravar(); // the editor's confirm
            return true;
        };
        const qint64 id = l.novo();
        // With nothing to send the state is "vazio", neither done nor refused. retornoDoBanco()
        // waits for answers to remittances marked "feito" and so passes over this one.
        if (id <= 0)
            return QJsonObject {{s("estado"), s("vazio")}, {s("mensagem"), d.ultima()}};
        QString arquivo;
        for (const QVariantList& x : linhas(QStringLiteral("SELECT LOCAL_ARQUIVO FROM CBR_REMESSA WHERE ID_CBR_REMESSA = ?"), {id}))
            arquivo = x.first().toString();
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far beyond the
        // ids expected here.
        return QJsonObject {{s("remessa"), static_cast<double>(id)}, {s("arquivo"), arquivo}, {s("titulos"), titulos}};
    });
}

// The bank's answer to the remittances of earlier days: the bank stand-in reads each remittance
// file and writes its return into the folder the program reads; the return screen reads them.
void Retaguarda::retornoDoBanco()
{
    // Has two parts: the bank's answer to remittances of earlier days, written as files, and the
    // program's reading of those files. It runs before remessa() in the plan, and today's
    // remittances are left out by their day as well.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const QString recebe = valor(QStringLiteral("SELECT DIRRECEBE FROM CBR_CONFIG WHERE ID_EMPRESA = 1")).toString();
    // Remittances this ledger wrote on earlier days and has not answered yet.
    QStringList arquivos;
    QSet<QString> respondidos;
    // One pass gathers the remittances sent and the ones already answered. A remittance settled
    // after a kill counts too, since it is written as "feito" with its file.
    for (const QJsonObject& l : razao.linhas()) {
        const QString op = l.value(s("op")).toString();
        if (op == QLatin1String("remessa") && l.value(s("estado")).toString() == QLatin1String("feito") && l.value(s("dia")).toInt() < o.dia)
            arquivos << l.value(s("arquivo")).toString();
        if (op == QLatin1String("banco-retorno") && l.value(s("estado")).toString() == QLatin1String("feito"))
            respondidos << l.value(s("remessaArquivo")).toString();
    }
    for (const QString& arquivo : std::as_const(arquivos)) {
        if (respondidos.contains(arquivo) || arquivo.isEmpty())
            continue;
        QFile f(arquivo);
        // No line is written for a missing file, so the remittance is tried again on the next day.
        if (!f.open(QIODevice::ReadOnly)) {
            dizer(QStringLiteral("remessa não encontrada: %1").arg(arquivo));
            continue;
        }
        const teste::RemessaLida remessaLida = teste::lerRemessaBB400(f.readAll());
        // Day 3 and a hash ending in 7 give 1000 + 30 + 7 = 1037, and the file RET1037.RET.
        const int numeroArquivo = 1000 + o.dia * 10 + static_cast<int>(qHash(arquivo) % 10);
        QList<teste::TituloRespondido> respostas;
        // A generator of its own takes a single draw from g, however many titles the remittance
        // has. The steps after this one then do not depend on the size of the file.
        QRandomGenerator sorte(g.generate());
        const QByteArray retorno = teste::retornoBB400(
            remessaLida, [&](const teste::TituloRemetido&) {
                // Of ten outcomes, 0 to 5 are paid, 6 to 8 paid late and 9 refused.
                const int x = sorte.bounded(10);
                return x < 6 ? teste::RespostaBanco::Pago : x < 9 ? teste::RespostaBanco::PagoComAtraso
                                                                  : teste::RespostaBanco::Recusado;
            },
            QDate::currentDate(), numeroArquivo, &respostas);
        QJsonArray titulos;
        for (const teste::TituloRespondido& r : std::as_const(respostas))
            titulos.append(QJsonObject {{s("nboleto"), r.titulo.numeroDocumento.toInt()}, {s("ocorrencia"), r.ocorrencia}, {s("documento"), r.titulo.documentoSacado}, {s("valor"), r.titulo.valor.toString(2)}, {s("juros"), r.juros.toString(2)}, {s("recebido"), r.recebido.toString(2)}, {s("pagamento"), r.pagamento.toString(Qt::ISODate)}});
        const QString nome = QStringLiteral("RET%1.RET").arg(numeroArquivo);
        // The bank's answer is the outside world's: written down before the program reads it.
        executar(
            s("banco-retorno"), {{s("remessaArquivo"), arquivo}, {s("retorno"), nome}, {s("titulos"), titulos}}, [&] {
                // Refused means not answered: the next day finds this remittance without a "feito"
                // and tries again under that day's id.
                if (!remessaLida.erro.isEmpty())
                    throw Recusada(QStringLiteral("o banco não leu a remessa: ") + remessaLida.erro);
                QFile r(recebe + u'/' + nome);
                // Fewer bytes written than the answer has counts as a failure too.
                if (!r.open(QIODevice::WriteOnly) || r.write(retorno) != retorno.size())
                    throw Erro(QStringLiteral("retorno não escrito: ") + r.fileName());
                return QJsonObject {{s("remessaArquivo"), arquivo}, {s("retorno"), nome}, {s("titulos"), titulos}};
            },
            QStringLiteral("r-d%1-banco-%2").arg(o.dia).arg(QFileInfo(arquivo).fileName()));
    }
    // Nothing to read, so no operation is recorded. The folder is checked and not the list above,
    // so a file left there by an earlier run is read as well.
    if (QDir(recebe).entryList({QStringLiteral("*.RET")}, QDir::Files).isEmpty())
        return;
    executar(
        s("retorno"), {}, [&] {
            financeiro::RetornoLogica l(t, d);
            l.direitos = {true, true, true, true};
            const int n = l.lerArquivos();
            QJsonArray lidos;
            l.abrir();
            // Lists the returns still in situation 0, with what the program made of each title.
            // The others are passed over.
            for (const financeiro::RetornoResumo& r : l.lista()) {
                if (r.situacao != 0)
                    continue;
                QJsonArray titulos;
                for (const financeiro::RetornoTitulo& x : l.titulos(r.id))
                    titulos.append(QJsonObject {{s("nosso"), x.nossoNumero}, {s("receber"), x.receber}, {s("ocorrencia"), x.tipoOcorrencia}, {s("recebido"), x.valorRecebido.toString(2)}, {s("historico"), x.historico}});
                lidos.append(QJsonObject {{s("retorno"), static_cast<double>(r.id)}, {s("nome"), r.nome}, {s("titulos"), titulos}});
            }
            return QJsonObject {{s("arquivos"), n}, {s("lidos"), lidos}};
        },
        QStringLiteral("r-d%1-retorno").arg(o.dia));
}

void Retaguarda::pagar()
{
    // Pays one of the ten open payables due first, in full, from the bank or the general account
    // with equal chance.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const QList<QVariantList> abertas = linhas(
        QStringLiteral("SELECT FIRST 10 CODIGO FROM CPAGAR WHERE FKEMPRESA = 1 AND SITUACAO IN ('A', 'P') AND VL_RESTANTE > 0 "
                       "ORDER BY DTVENCIMENTO, CODIGO"));
    if (abertas.isEmpty())
        return;
    const int pagar = abertas.at(g.bounded(static_cast<int>(abertas.size()))).first().toInt();
    const int conta = g.bounded(2) == 0 ? kContaBanco : kContaGeral;
    executar(s("baixa-pagar"), {{s("pagar"), pagar}, {s("conta"), conta}}, [&] {
        financeiro::BaixaPagarLogica b(t, d);
        if (!b.abrir(pagar))
            throw Recusada(QStringLiteral("abrir: ") + d.ultima());
        b.contaDestino = conta;
        b.plano = 11;
        b.valorPago = b.tSaldo();
        // Copied before gravar(), as in baixaReceber().
        const Currency pago = b.valorPago, juros = b.juros, desconto = b.desconto, parcela = b.valorParcela;
        if (!b.gravar())
            throw Recusada(QStringLiteral("gravar (%1): %2").arg(b.campoFoco, d.ultima()));
        return QJsonObject {{s("pagar"), pagar}, {s("fornecedor"), b.conta().pessoa}, {s("pago"), pago.toString(2)}, {s("parcela"), parcela.toString(2)}, {s("juros"), juros.toString(2)}, {s("desconto"), desconto.toString(2)}, {s("conta"), conta}, {s("pagamento"), b.baixa()}};
    });
}

void Retaguarda::transferir()
{
    // Moves 50 to 249, in whole units, from the general account to the bank account.
    ++passo; // the step is the plan's, taken whether or not there is work for it
    const Currency valorTransferido = Currency::fromInt(50 + g.bounded(200));
    // The cash book's last row before: a transfer a kill cut short is the one written after it.
    const int ultimoAntes = valor(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM CAIXA")).toInt();
    executar(s("transferencia"), {{s("origem"), kContaGeral}, {s("destino"), kContaBanco}, {s("valor"), valorTransferido.toString(2)}, {s("caixaAntes"), ultimoAntes}}, [&] {
        financeiro::TransferenciaLogica tr(t, d);
        tr.origem = kContaGeral;
        tr.destino = kContaBanco;
        // The field takes text with a decimal comma, and the dots that group thousands are taken
        // out.
        tr.valor = valorTransferido.toStringBR(2).remove(u'.');
        tr.transferir();
        if (!tr.transferido())
            throw Recusada(QStringLiteral("transferência recusada: ") + d.ultima());
        return QJsonObject {{s("saida"), tr.codigoSaida()}, {s("entrada"), tr.codigoEntrada()}};
    });
}

// ---------------------------------------------------------------------------------------------
// A kill between an intent and its answer: what the program shows now.

QJsonObject Retaguarda::resolver(const QJsonObject& p)
{
    // Finds out what became of an operation whose outcome was not written, and completes it where
    // a half-done state can be carried on. A result without "estado" means done, and the callers
    // fill in "feito"; the branches set "recusado", "aberto" or "incerto" themselves. It can act
    // on the database and the authority, so it is more than a query.
    const QString op = p.value(s("op")).toString();
    const QString id = p.value(s("id")).toString();
    // The mark typed into the document: "<TIPO> D<dia> P<passo>" with the step of the id.
    const QString passoTexto = id.section(u'-', 2, 2);
    // From "r-d3-5-nfe" the step is 5 and the text looked for is "D3 P5", part of the mark "NFE D3
    // P5". The day comes from the options and not from the id, so an intent of another day must
    // not be passed in.
    const QString marcaDia = QStringLiteral("D%1 %2").arg(o.dia).arg(QStringLiteral("P") + passoTexto);
    const auto naoFeito = [] { return QJsonObject {{s("estado"), s("recusado")}, {s("mensagem"), s("não chegou ao banco")}}; };
    if (op == QLatin1String("compra-digitada")) {
        // A typed purchase carries no mark; note number and supplier, both in the intent, identify
        // it.
        const QVariant compra = valor(QStringLiteral("SELECT ID FROM COMPRA WHERE NR_NOTA = ? AND FORNECEDOR = ? AND EMPRESA = 1"),
                                      {p.value(s("nota")).toString(), p.value(s("fornecedor")).toInt()});
        if (!compra.isValid())
            return naoFeito();
        QJsonObject r = descreverCompra(compra.toInt());
        if (r.value(s("situacao")).toString() != QLatin1String("F")) {
            // The kill came before the finish: the purchase stays open, as the list shows it.
            r.insert(s("estado"), s("aberto"));
        }
        return r;
    }
    if (op == QLatin1String("compra-xml")) {
        const QVariant compra = valor(QStringLiteral("SELECT ID FROM COMPRA WHERE CHAVE = ? AND EMPRESA = 1"), {p.value(s("chave")).toString()});
        if (!compra.isValid()) {
            // No purchase was created, but the killed import may have left its document loaded in
            // the entry screen. It is cleared so the next import starts empty.
            issuing::EntradaNFe e(t, d);
            e.abrir();
            if (e.temDocumento())
                e.LimpaXML();
            return naoFeito();
        }
        QJsonObject r = descreverCompra(compra.toInt());
        // The import was through and the finish was not: it is done now. If that fails the
        // purchase is recorded as "aberto" with the reason, and not as an error of the settling.
        if (r.value(s("situacao")).toString() == QLatin1String("A")) {
            try {
                r = finalizarCompraAberta(compra.toInt());
            } catch (const Erro& e) {
                r.insert(s("estado"), s("aberto"));
                r.insert(s("mensagem"), e.mensagem());
            }
        }
        r.insert(s("chave"), p.value(s("chave")));
        return r;
    }
    if (op == QLatin1String("compra-lote")) {
        // There is no refusal in this branch: the list holds those notes of the batch that
        // arrived, perhaps none.
        QJsonArray compras;
        for (const QJsonValue& n : p.value(s("notas")).toArray()) {
            const QVariant compra = valor(QStringLiteral("SELECT ID FROM COMPRA WHERE CHAVE = ? AND EMPRESA = 1"), {n.toObject().value(s("chave")).toString()});
            if (compra.isValid())
                compras.append(descreverCompra(compra.toInt()));
        }
        return QJsonObject {{s("compras"), compras}};
    }
    if (op == QLatin1String("devolucao-compra")) {
        // Looks for a finished return, so one that was started and not finished counts as not
        // done.
        const QVariant dv = valor(QStringLiteral("SELECT CODIGO FROM DEVOLUCA_COMPRA_M WHERE OBSERVACAO CONTAINING ? AND SITUACAO = 'F'"),
                                  {marcaDia});
        if (!dv.isValid())
            return naoFeito();
        QJsonArray itens;
        for (const QVariantList& l : linhas(QStringLiteral("SELECT ID_PRODUTO, CAST(QTD_DEVOLVIDA AS VARCHAR(30)) FROM DEVOLUCAO_COMPRA_D "
                                                           "WHERE FK_DEVOLUCAO_COMPRA_M = ? AND QTD_DEVOLVIDA > 0"),
                                            {dv}, 2))
            itens.append(QJsonObject {{s("produto"), l[0].toInt()}, {s("qtd"), dinheiroDe(l[1]).toString(3)}});
        return QJsonObject {{s("devolucao"), dv.toInt()}, {s("compra"), p.value(s("compra"))}, {s("itens"), itens}};
    }
    // Covers the operations that create an NF-e: "nfe", "nfe-recusada" and "nfe-contingencia". The
    // three named here work on an existing one and have branches of their own.
    if (op.startsWith(QLatin1String("nfe")) && op != QLatin1String("nfe-cancelamento") && op != QLatin1String("nfe-carta")
        && op != QLatin1String("nfe-reenvio")) {
        const QVariant nfe = valor(QStringLiteral("SELECT CODIGO FROM NFE_MASTER WHERE OBSCONTRIBUINTE CONTAINING ?"), {marcaDia});
        // Done before looking at the document: the kill may have come while emission was switched
        // to contingency, and the setting must go back even if no NF-e is found.
        if (op == QLatin1String("nfe-contingencia"))
            formaEmissaoNFe(s("0"));
        if (!nfe.isValid())
            return naoFeito();
        // What is still open or in contingency goes (again) to the authority, as F4 on the desk.
        const QString sit = valor(QStringLiteral("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = ?"), {nfe}).toString().trimmed();
        if (sit == QLatin1String("1") || sit == QLatin1String("7")) {
            // Not sent are the NF-e meant to be refused, which a new transmission could get
            // authorised, and one without items, whose process stopped right after the header was
            // saved.
            if (op == QLatin1String("nfe-recusada") || !valor(QStringLiteral("SELECT FIRST 1 1 FROM NFE_DETALHE WHERE FKNFE = ?"), {nfe}).isValid()) {
                // Left open: the ledger says so.
            } else {
                issuing::TransmissaoNFe tr(t, d, issuing::TdmNFe::global(t));
                tr.transmitir(nfe.toInt());
            }
        }
        return descreverNFe(nfe.toInt());
    }
    if (op == QLatin1String("nfe-reenvio")) {
        const int nfe = p.value(s("nfe")).toInt();
        const QString sit = valor(QStringLiteral("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = ?"), {nfe}).toString().trimmed();
        // Sent again only if it is still waiting. If the killed run got its answer stored, the
        // description below is enough.
        if (sit == QLatin1String("1") || sit == QLatin1String("7")) {
            issuing::TransmissaoNFe tr(t, d, issuing::TdmNFe::global(t));
            tr.transmitir(nfe);
        }
        return descreverNFe(nfe);
    }
    if (op == QLatin1String("nfe-cancelamento") || op == QLatin1String("nfe-carta")) {
        QJsonObject r = descreverNFe(p.value(s("nfe")).toInt());
        // Situation 2 means the NF-e still stands as authorised here, so the cancellation is tried
        // once more.
        if (op == QLatin1String("nfe-cancelamento") && r.value(s("situacao")).toString() == QLatin1String("2")) {
            // The authority may hold the cancellation already: the next attempt records it.
            issuing::ConsNFeLogica l(t, d, issuing::TdmNFe::global(t));
            l.FormCreate();
            l.setAba(0);
            for (qsizetype i = 0; i < l.registros().size(); ++i)
                if (l.registros()[i].codigo == p.value(s("nfe")).toInt())
                    l.setAtual(i);
            d.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA NO MESMO DIA")};
            // Cancels only if the row selected is the NF-e of the intent; otherwise another
            // document would be cancelled.
            if (l.corrente() && l.corrente()->codigo == p.value(s("nfe")).toInt())
                l.cancelar();
            r = descreverNFe(p.value(s("nfe")).toInt());
        }
        // The letter's row is written before it is sent, so a killed send leaves a number whose
        // registration nobody knows: the owner sends the correction again (the next number; the
        // latest letter is the one that stands).
        if (op == QLatin1String("nfe-carta"))
            return enviarCarta(p.value(s("nfe")).toInt());
        // Situation 3 is the cancelled one. With another situation after the second try, the
        // cancellation is recorded as refused.
        if (op == QLatin1String("nfe-cancelamento") && r.value(s("situacao")).toString() != QLatin1String("3"))
            r.insert(s("estado"), s("recusado"));
        return r;
    }
    if (op.startsWith(QLatin1String("devolucao-venda"))) {
        const QVariant dv = valor(QStringLiteral("SELECT CODIGO FROM DEVOLUCAO_MASTER WHERE OBS CONTAINING ?"), {marcaDia});
        if (!dv.isValid())
            return naoFeito();
        vendas::DevolucaoLogica x(t, d);
        // Opened for viewing, so the return is read through the same logic that wrote it and is
        // not changed.
        x.abrir(vendas::DevolucaoLogica::Modo::Visualizar, dv.toInt());
        // Found but not finished: noted as "aberto" with its code, without amounts.
        if (x.situacao.trimmed() != QLatin1String("F"))
            return QJsonObject {{s("estado"), s("aberto")}, {s("devolucao"), dv.toInt()}};
        QJsonArray itens;
        for (const vendas::LinhaDevolucao& l : x.linhas())
            if (l.qtd > Currency())
                itens.append(QJsonObject {{s("produto"), l.produto}, {s("grade"), l.grade}, {s("qtd"), l.qtd.toString(3)}, {s("preco"), l.preco.toString(2)}});
        return QJsonObject {{s("devolucao"), dv.toInt()}, {s("venda"), x.venda}, {s("tipo"), x.tipo}, {s("cliente"), x.cliente}, {s("total"), x.total.toString(2)}, {s("itens"), itens}};
    }
    if (op == QLatin1String("os-abertura")) {
        const QVariant os = valor(QStringLiteral("SELECT CODIGO FROM OS_MASTER WHERE OBSERVACOES CONTAINING ?"), {marcaDia});
        if (!os.isValid())
            return naoFeito();
        QJsonArray itens;
        // Services are left out, because the list abrirOS() writes holds the parts alone.
        for (const QVariantList& l : linhas(QStringLiteral("SELECT D.FK_PRODUTO, CAST(D.QTD AS VARCHAR(30)) FROM OS_DETALHE D JOIN PRODUTO P "
                                                           "ON P.CODIGO = D.FK_PRODUTO WHERE D.FK_OS_MASTER = ? AND P.SERVICO = 'N'"),
                                            {os}, 2))
            itens.append(QJsonObject {{s("produto"), l[0].toInt()}, {s("qtd"), dinheiroDe(l[1]).toString(3)}});
        return QJsonObject {{s("os"), os.toInt()}, {s("cliente"), p.value(s("cliente"))}, {s("itens"), itens}};
    }
    if (op == QLatin1String("os-finalizacao") || op == QLatin1String("os-cancelamento")) {
        const QString sit = valor(QStringLiteral("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = ?"), {p.value(s("os")).toInt()}).toString().trimmed();
        // Each operation has its own target: F for a finish, C for a cancellation.
        const bool feito = op == QLatin1String("os-finalizacao") ? sit == QLatin1String("F") : sit == QLatin1String("C");
        return feito ? QJsonObject {{s("os"), p.value(s("os"))}, {s("situacao"), sit}} : naoFeito();
    }
    if (op == QLatin1String("ajuste-real") || op == QLatin1String("ajuste-fiscal")) {
        const QVariant a = valor(QStringLiteral("SELECT CODIGO FROM ACERTA_ESTOQUE WHERE OBERVACAO CONTAINING ?"), {marcaDia});
        return a.isValid() ? QJsonObject {{s("produto"), p.value(s("produto"))}} : naoFeito();
    }
    if (op == QLatin1String("recalculo-estoque"))
        return QJsonObject {{s("estado"), s("incerto")}}; // a rebuild changes nothing the books did not already hold
    if (op == QLatin1String("baixa-receber")) {
        // A receipt carries no mark, so the newest one of this receivable dated today is taken.
        const QVariant rec = valor(QStringLiteral("SELECT MAX(CODIGO) FROM CRRECEBIMENTO WHERE FKRECEBER = ? AND DATA = CURRENT_DATE"),
                                   {p.value(s("receber")).toInt()});
        // MAX over no rows still gives one row, holding NULL. The answer can therefore be valid
        // and yet mean that there is no receipt, which the test for 0 catches.
        if (!rec.isValid() || rec.toInt() <= 0)
            return naoFeito();
        QSqlQuery q = t.Conexao.executar(QStringLiteral("SELECT CAST(VALOR_RECEBIDO AS VARCHAR(30)), CAST(VALOR_PARCELA AS VARCHAR(30)), "
                                                        "CAST(COALESCE(JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(DESCONTO, 0) AS VARCHAR(30)) "
                                                        "FROM CRRECEBIMENTO WHERE CODIGO = ?"),
                                         {rec});
        q.next();
        return QJsonObject {{s("receber"), p.value(s("receber"))},
                            {s("cliente"), valor(QStringLiteral("SELECT FKCLIENTE FROM CRECEBER WHERE CODIGO = ?"), {p.value(s("receber")).toInt()}).toInt()},
                            {s("recebido"), dinheiroDe(q.value(0)).toString(2)},
                            {s("parcela"), dinheiroDe(q.value(1)).toString(2)},
                            {s("juros"), dinheiroDe(q.value(2)).toString(2)},
                            {s("desconto"), dinheiroDe(q.value(3)).toString(2)},
                            {s("conta"), p.value(s("conta"))},
                            {s("recebimento"), rec.toInt()}};
    }
    if (op == QLatin1String("baixa-pagar")) {
        // Mirrors the receivable branch above on the payables' table.
        const QVariant pg = valor(QStringLiteral("SELECT MAX(CODIGO) FROM CPPAGAMENTO WHERE FKPAGAR = ? AND DATA = CURRENT_DATE"),
                                  {p.value(s("pagar")).toInt()});
        if (!pg.isValid() || pg.toInt() <= 0)
            return naoFeito();
        QSqlQuery q = t.Conexao.executar(QStringLiteral("SELECT CAST(VALOR_RECEBIDO AS VARCHAR(30)), CAST(VALOR_PARCELA AS VARCHAR(30)), "
                                                        "CAST(COALESCE(JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(DESCONTO, 0) AS VARCHAR(30)) "
                                                        "FROM CPPAGAMENTO WHERE CODIGO = ?"),
                                         {pg});
        q.next();
        return QJsonObject {{s("pagar"), p.value(s("pagar"))},
                            {s("fornecedor"), valor(QStringLiteral("SELECT FKFORNECE FROM CPAGAR WHERE CODIGO = ?"), {p.value(s("pagar")).toInt()}).toInt()},
                            {s("pago"), dinheiroDe(q.value(0)).toString(2)},
                            {s("parcela"), dinheiroDe(q.value(1)).toString(2)},
                            {s("juros"), dinheiroDe(q.value(2)).toString(2)},
                            {s("desconto"), dinheiroDe(q.value(3)).toString(2)},
                            {s("conta"), p.value(s("conta"))},
                            {s("pagamento"), pg.toInt()}};
    }
    if (op == QLatin1String("transferencia")) {
        // The transfer's two rows, if they were written after the last row the intent saw.
        const QVariant saida = valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CAIXA WHERE CODIGO > ? AND TIPO_MOVIMENTO = 'TS' AND FKCONTA = ? "
                                                    "AND SAIDA = CAST(? AS NUMERIC(18,2)) ORDER BY CODIGO"),
                                     {p.value(s("caixaAntes")).toInt(), p.value(s("origem")).toInt(), p.value(s("valor")).toString()});
        if (!saida.isValid())
            return naoFeito();
        return QJsonObject {{s("saida"), saida.toInt()}};
    }
    if (op == QLatin1String("boletos")) {
        // The slips numbered are the ones printed.
        QJsonArray numeros;
        int numerados = 0;
        // NBOLETO is NULL until a slip is printed and reads as 0, so the count takes the numbered
        // ones.
        for (const QJsonValue& r : p.value(s("receber")).toArray()) {
            const QVariant n = valor(QStringLiteral("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = ?"), {r.toInt()});
            numeros.append(QJsonObject {{s("receber"), r.toInt()}, {s("nboleto"), n.toInt()}});
            numerados += n.toInt() > 0 ? 1 : 0;
        }
        return QJsonObject {{s("impressos"), numerados}, {s("boletos"), numeros}};
    }
    if (op == QLatin1String("banco-retorno")) {
        // The bank's answer was written to the return folder (or already read and moved to BKP).
        const QString recebe = valor(QStringLiteral("SELECT DIRRECEBE FROM CBR_CONFIG WHERE ID_EMPRESA = 1")).toString();
        const QString nome = p.value(s("retorno")).toString();
        if (!QFile::exists(recebe + u'/' + nome) && !QFile::exists(recebe + QStringLiteral("/BKP/") + nome))
            return naoFeito();
        // The titles come from the intent, where the bank's answer was fixed before the file was
        // written.
        return QJsonObject {{s("remessaArquivo"), p.value(s("remessaArquivo"))}, {s("retorno"), nome}, {s("titulos"), p.value(s("titulos"))}};
    }
    if (op == QLatin1String("retorno")) {
        // Reading the return folder again reads what the killed run did not commit. A file is moved
        // out of the folder only after its read was committed: an empty folder means the killed run
        // had read everything.
        const QString recebe = valor(QStringLiteral("SELECT DIRRECEBE FROM CBR_CONFIG WHERE ID_EMPRESA = 1")).toString();
        if (QDir(recebe).entryList({QStringLiteral("*.RET")}, QDir::Files).isEmpty())
            return QJsonObject {{s("arquivos"), 0}};
        financeiro::RetornoLogica l(t, d);
        l.direitos = {true, true, true, true};
        // Gives the number of files read now; the list of titles a normal run adds is not rebuilt.
        return QJsonObject {{s("arquivos"), l.lerArquivos()}};
    }
    if (op == QLatin1String("remessa")) {
        // The newest remittance of the company not yet in the ledger.
        QSet<qint64> conhecidas;
        for (const QJsonObject& l : razao.linhas())
            if (l.value(s("op")).toString() == QLatin1String("remessa") && l.contains(s("remessa")))
                conhecidas.insert(static_cast<qint64>(l.value(s("remessa")).toDouble()));
        for (const QVariantList& r : linhas(QStringLiteral("SELECT ID_CBR_REMESSA, LOCAL_ARQUIVO FROM CBR_REMESSA WHERE ID_EMPRESA = 1 AND "
                                                           "COALESCE(CANCELADA, 'N') = 'N' ORDER BY ID_CBR_REMESSA DESC"),
                                            {}, 2)) {
            // Rows come newest first, and the loop looks at the first one alone. If the ledger
            // already knows it, the killed run had not saved a remittance.
            if (conhecidas.contains(r[0].toLongLong()))
                break;
            QString arquivo = r[1].toString();
            // The remittance was saved but its file was not written before the kill. It is
            // generated now, since retornoDoBanco() needs the path.
            if (arquivo.trimmed().isEmpty()) {
                financeiro::RemessaLogica l(t, d);
                l.direitos = {true, true, true, true};
                l.abrir();
                if (l.localizar(r[0].toLongLong()))
                    arquivo = l.gerarArquivo();
            }
            return QJsonObject {{s("remessa"), static_cast<double>(r[0].toLongLong())}, {s("arquivo"), arquivo}};
        }
        return naoFeito();
    }
    if (op == QLatin1String("baixa-lote")) {
        // The receipts of the flagged receivables written today.
        QSqlQuery q = t.Conexao.executar(QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR_RECEBIDO), 0) AS VARCHAR(30)), CAST(COALESCE(SUM(JUROS), 0) "
                                                        "AS VARCHAR(30)), CAST(COALESCE(SUM(DESCONTO), 0) AS VARCHAR(30)), COUNT(*) FROM CRRECEBIMENTO "
                                                        "WHERE FKCLIENTE = ? AND DATA = CURRENT_DATE AND FKLOTE IS NOT NULL"),
                                         {p.value(s("cliente")).toInt()});
        q.next();
        // The sums come back as 0 when there is nothing to add, so the count is what tells that no
        // batch receipt was written today.
        if (q.value(3).toInt() == 0)
            return naoFeito();
        return QJsonObject {{s("cliente"), p.value(s("cliente"))}, {s("recebido"), dinheiroDe(q.value(0)).toString(2)}, {s("juros"), dinheiroDe(q.value(1)).toString(2)}, {s("desconto"), dinheiroDe(q.value(2)).toString(2)}, {s("conta"), p.value(s("conta"))}};
    }
    // A stock rebuild leaves nothing to settle: the books do not change by it.
    return QJsonObject {{s("estado"), s("incerto")}};
}

QJsonObject Retaguarda::depoisDeUmErro(const QJsonObject& p, const QString& mensagem)
{
    // Waits for the database to answer (a restarting server comes back within seconds), at most
    // a minute; then settles the operation from what it holds.
    QDeadlineTimer limite(60000);
    for (;;) {
        try {
            // RDB$DATABASE is Firebird's system table with exactly one row, a cheap way to see
            // that the server answers.
            t.Conexao.valor(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            break;
        } catch (const Erro&) {
            // Checked after a failed try, so the database is asked at least once. When the time is
            // up the operation is recorded as refused with the error that stopped it.
            if (limite.hasExpired())
                return {{s("estado"), s("recusado")}, {s("mensagem"), mensagem}};
            QThread::msleep(100);
        }
    }
    const QJsonObject recusado {{s("estado"), s("recusado")}, {s("mensagem"), mensagem}};
    QJsonObject r;
    try {
        // If settling fails as well, the first error is the one kept, since it is the one that
        // stopped the operation.
        r = resolver(p);
    } catch (const Erro&) {
        return recusado;
    }
    // An operation the database cannot settle keeps the answer it had: refused.
    if (r.value(s("estado")).toString() == QLatin1String("incerto"))
        return recusado;
    if (!r.contains(s("estado")))
        r.insert(s("estado"), s("feito"));
    // The error stays in the line even when the operation turns out done, and "depoisDeErro" marks
    // that the outcome came from the database and not from the step.
    if (!r.contains(s("mensagem")))
        r.insert(s("mensagem"), mensagem);
    r.insert(s("depoisDeErro"), true);
    return r;
}

void Retaguarda::resolverPendentes()
{
    // pendentes() returns a list of its own, so the lines written in the loop do not change what
    // it walks.
    for (const QJsonObject& p : razao.pendentes()) {
        // The marks are built with the day of this run, so an intent of another day could not be
        // found by them.
        if (p.value(s("dia")).toInt() != o.dia)
            continue;
        d.mensagens.clear();
        QJsonObject r;
        try {
            r = resolver(p);
        } catch (const Erro& e) {
            // An outcome is written even when settling fails; otherwise the intent would stay
            // pending and be tried again at the next start.
            r = {{s("estado"), s("incerto")}, {s("mensagem"), e.mensagem()}};
        }
        if (!r.contains(s("estado")))
            r.insert(s("estado"), s("feito"));
        r.insert(s("id"), p.value(s("id")));
        r.insert(s("retomado"), true);
        razao.registrar(p.value(s("op")).toString(), r);
    }
}

// The order of the steps is part of the ids: passo counts them, and the conditions depend on the
// day alone, so a restarted day gives each step the same number. Adding or moving a step changes
// the ids of those after it, and a ledger begun before the change would no longer match.
int Retaguarda::rodar()
{
    razao.registrar(s("inicio"), {{s("processo"), s("retaguarda")}});
    // Comes before the plan because executar() skips an operation that has an intent, answered or
    // not. The settled state of the database is also what the steps then choose their work from.
    resolverPendentes();
    // The day's plan, drawn from (seed, day): the same seed replays the same work.
    QRandomGenerator plano(static_cast<quint32>(o.semente * 2246822519u + static_cast<quint64>(o.dia) * 3266489917u));
    const bool rebuild = plano.bounded(4) == 0;
    const int dia = o.dia;
    reenviarNFe();
    compraDigitada();
    compraXml();
    // The rarer operations are spread by the day's number. Day 2, for instance, has the
    // contingency NF-e, the purchase return, the correction letter and the finish of a service
    // order, and day 3 the batch import and both cancellations.
    if (dia % 3 == 0)
        compraLote();
    nfe(false, false, false);
    nfe(true, false, false);
    if (dia % 4 == 1)
        nfe(false, true, false);
    if (dia % 5 == 2)
        nfe(true, false, true);
    abrirOS();
    ajusteEstoque(false);
    baixaReceber();
    devolucaoVenda();
    compraDigitada();
    if (dia % 2 == 0)
        devolucaoCompra();
    if (dia % 2 == 1)
        cancelarNFe();
    if (dia % 3 == 2)
        cartaCorrecao();
    ajusteEstoque(true);
    if (dia > 1)
        fecharOS();
    if (dia % 3 == 0)
        cancelarOS();
    baixaLote();
    boletos();
    // The bank answers before the new remittance is made, and the slips printed just above go into
    // that remittance.
    retornoDoBanco();
    remessa();
    pagar();
    transferir();
    baixaReceber();
    if (rebuild)
        recalcularEstoque();
    razao.registrar(s("fim"), {{s("passos"), passo}});
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The month's end: the three tax files of the month through the screens' logic.

int Retaguarda::fecharMes(const QDate& mes)
{
    // Whole calendar month: any date in February 2024 gives 1 to 29 February.
    const QDate ini(mes.year(), mes.month(), 1), fim(mes.year(), mes.month(), mes.daysInMonth());
    // Before closing the month the owner sends once more what is still open: an NF-e whose answer
    // was lost on the last day (the authority holds it, the shop does not know yet) is taken up
    // here, as F4 on the desk would, and the files then carry it.
    reenviarNFe();
    int falhas = 0;
    for (const auto tipo : {GeracaoSped::Arquivo::Fiscal, GeracaoSped::Arquivo::Contribuicoes}) {
        const QString op = tipo == GeracaoSped::Arquivo::Fiscal ? s("sped-fiscal") : s("sped-contribuicoes");
        // The ids of the closing carry no day, so a second call on the same ledger does not make
        // the files again.
        executar(
            op, {{s("inicio"), ini.toString(Qt::ISODate)}, {s("fim"), fim.toString(Qt::ISODate)}}, [&] {
                GeracaoSped gs(t, d, tipo);
                gs.campos.dtIni = ini;
                gs.campos.dtFim = fim;
                gs.campos.Inventario = false;
                const GeracaoSped::Resultado r = gs.executar();
                QJsonObject o2 {{s("arquivo"), gs.arquivoGerado}, {s("resultado"), static_cast<int>(r)}, {s("erros"), QJsonArray::fromStringList(gs.erros)}};
                // The file decides: without one on disk the operation is refused, whatever result
                // the generator gave, and the errors go into the same line.
                if (gs.arquivoGerado.isEmpty() || !QFile::exists(gs.arquivoGerado))
                    o2.insert(s("estado"), s("recusado"));
                return o2;
            },
            QStringLiteral("r-mes-%1").arg(op));
        // Reads the outcome from the ledger's last line, where executar() puts it. Anything but
        // "feito" counts as a failure, and the remaining files are still made.
        if (razao.linhas().last().value(s("estado")).toString() != QLatin1String("feito"))
            ++falhas;
    }
    executar(
        s("sintegra"), {{s("inicio"), ini.toString(Qt::ISODate)}, {s("fim"), fim.toString(Qt::ISODate)}}, [&] {
            SintegraLogica si(t, d);
            // The screen is opened as on the day after the month's end. The period is set
            // afterwards, so it is the one that holds.
            si.aoMostrar(fim.addDays(1));
            si.inicial = ini.toString(QStringLiteral("dd/MM/yyyy"));
            si.final_ = fim.toString(QStringLiteral("dd/MM/yyyy"));
            // The date handed over is the later of the month's end and today.
            if (!si.gerar(std::max(fim, QDate::currentDate())))
                throw Recusada(QStringLiteral("Sintegra: ") + d.ultima());
            return QJsonObject {{s("arquivo"), si.arquivo()}};
        },
        QStringLiteral("r-mes-sintegra"));
    if (razao.linhas().last().value(s("estado")).toString() != QLatin1String("feito"))
        ++falhas;
    // 0 when the three files were made, 1 when at least one was not.
    return falhas == 0 ? 0 : 1;
}

} // namespace

int rodarRetaguarda(TDados& t, Razao& razao, const OpcoesRetaguarda& o)
{
    // The object lives for this call alone, so the hook on the NF-e components is in place while
    // the day runs and is taken out when it ends, by an exception too.
    return Retaguarda(t, razao, o).rodar();
}

int fecharMes(TDados& t, Razao& razao, const OpcoesRetaguarda& o, const QDate& mes)
{
    // A new object as well, with its step counter at 0; the closing takes no numbered steps and
    // its operations have ids of their own.
    return Retaguarda(t, razao, o).fecharMes(mes);
}

} // namespace quorel::dia
