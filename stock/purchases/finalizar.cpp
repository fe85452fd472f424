// Finishing a purchase: the checks, then the ST of the stored XML, the prices, the payables, the
// status and the stock in one transaction.
#include "stock/purchases/finalizar.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/data/pagar.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/notasfiscais.h"
#include "stock/purchases/compra.h"
#include "stock/purchases/parcelas_compra.h"

#include <QHash>
#include <QSqlQuery>
#include <QTime>

namespace quorel::compras {

// Each document in the text is read into a fresh TNFe and every item of it gives one entry,
// including an item whose ST base is 0. A document for which LerXml returns false is skipped and
// the others still count, whereas an exception discards the entries of the documents read before
// it as well. Callers therefore take an empty list as nothing to apply.
QList<StDoXml> stDoXml(const QString& xml)
{
    QList<StDoXml> r;
    if (xml.trimmed().isEmpty())
        return r;
    try {
        for (const QString& documento : DividirDocumentosNFe(xml)) {
            TNFe nfe;
            TNFeR leitor(nfe);
            leitor.Leitor.Arquivo = documento;
            if (!leitor.LerXml())
                continue;
            for (const TDetCollectionItem& d : nfe.Det) {
                const TICMS& icms = d.Imposto.ICMS;
                r.append({d.Prod.nItem, icms.vBCST, icms.pICMSST, icms.vICMSST});
            }
        }
    } catch (const std::exception&) {
        // A supplier's file the reader cannot take leaves the lines as they are.
        r.clear();
    }
    return r;
}

namespace {

// The lines each XML item sets, the later items over the earlier ones: among the lines with the
// item's ST base, the line of the item's own number when it has that base, else all of them.
int aplicarST(TDados& dados, int compra, const QList<StDoXml>& itens)
{
    // With no items the lines are not even read, so a purchase without a usable XML costs no query
    // here.
    if (itens.isEmpty())
        return 0;
    struct Linha {
        int id, item;
        Currency base;
    };
    // All lines are held in memory before any update, because every XML item is compared with
    // every line. BASE_ST is rounded to two places here and the XML base below, so 100.004 and
    // 100.00 count as the same base.
    QList<Linha> linhas;
    {
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ID, ITEM, BASE_ST FROM COMPRA_ITENS WHERE FK_COMPRA = ? ORDER BY ID"),
                                             {compra});
        while (q.next())
            linhas.append({q.value(0).toInt(), q.value(1).toInt(), SimpleRoundTo(dinheiroDe(q.value(2)), 2)});
    }
    // The values are gathered per line first, so a line hit by several XML items is updated once,
    // with the last item's values; ordem keeps the lines in the order they were first hit.
    QHash<int, std::pair<Currency, Currency>> novo; // line -> (VL_ST, ALIQ_ST)
    QList<int> ordem;
    for (const StDoXml& s : itens) {
        const Currency base = SimpleRoundTo(s.vBCST, 2);
        QList<int> alvo;
        for (const Linha& l : std::as_const(linhas)) {
            if (l.base != base)
                continue;
            if (l.item == s.nItem && s.nItem > 0) {
                alvo = {l.id};
                break;
            }
            alvo << l.id;
        }
        for (int id : std::as_const(alvo)) {
            // Checked before the insert, otherwise a line hit twice would stand twice in ordem and
            // be counted twice in the result.
            if (!novo.contains(id))
                ordem << id;
            novo.insert(id, {s.vICMSST, s.pICMSST});
        }
    }
    for (int id : std::as_const(ordem)) {
        const auto& [vl, aliq] = novo.value(id);
        // The amounts are bound as text and cast by the database, the ST value with four decimals
        // and the rate rounded to two to fit its cast.
        dados.Conexao.executar(QStringLiteral("UPDATE COMPRA_ITENS SET VL_ST = CAST(? AS NUMERIC(18,4)), "
                                              "ALIQ_ST = CAST(? AS NUMERIC(18,2)) WHERE ID = ?"),
                               {vl.toString(4), SimpleRoundTo(aliq, 2).toString(2), id});
    }
    return int(ordem.size());
}

QString xmlDaCompra(TDados& dados, int compra)
{
    return dados.Conexao.valor(QStringLiteral("SELECT XML FROM COMPRA WHERE ID = ?"), {compra}).toString();
}

} // namespace

// The XML is fetched and parsed before the transaction starts, and no transaction is opened when
// it gives no items. finalizar does not come through here: it parses the XML itself and calls
// aplicarST inside its own transaction.
int AtualizaST(TDados& dados, int compra)
{
    const QList<StDoXml> itens = stDoXml(xmlDaCompra(dados, compra));
    if (itens.isEmpty())
        return 0;
    int n = 0;
    dados.Conexao.emTransacao([&] { n = aplicarST(dados, compra, itens); });
    return n;
}

// The lines go to AjustaPreco in item order, so when a product stands on two lines the later
// line's prices are offered last. The result counts the lines accepted, which means such a product
// can count twice.
int AjustaPreco_Estoque(TDados& dados, int compra)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT FK_PRODUTO, PR_VENDA, VL_UNITARIO FROM COMPRA_ITENS WHERE FK_COMPRA = ? ORDER BY ITEM, ID"), {compra});
    QList<std::tuple<int, Currency, Currency>> linhas;
    while (q.next())
        linhas.append({q.value(0).toInt(), dinheiroDe(q.value(1)), dinheiroDe(q.value(2))});
    // The query is read to its end and closed before AjustaPreco is called for the first line.
    q.finish();
    int n = 0;
    for (const auto& [produto, venda, custo] : linhas)
        if (produto > 0 && dados.AjustaPreco(produto, compra, venda, custo))
            ++n;
    return n;
}

// Only existence matters, so one row is fetched and a valid value means there was one. Paid and
// unpaid payables both count.
bool EncontrouDuplicata(TDados& dados, int compra)
{
    return dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CPAGAR WHERE FK_COMPRA = ?"), {compra}).isValid();
}

// The checks and dialogs come first and return false with the purchase still open; the writing
// then happens in one transaction, where a failure leaves by exception. A line still being edited
// is posted before the checks, so that post remains even when the user then declines to finish.
bool CadCompraLogica::finalizar()
{
    if (!podeFinalizar())
        return false;
    if (m_edicao) {
        if (!gravarLinha())
            return false;
        // The owner confirms the purchase by the total on screen: the line just posted is in it.
        if (mostrarDados)
            mostrarDados();
    }
    if (quantidadeLinhas() == 0) {
        m_dialogos.mensagem(QStringLiteral("Informe os Itens da Compra!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_compra.nota.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o Número da Nota!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_compra.fornecedor <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o fornecedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR COMPRA?")))
        return false;

    // The payables: kept when the XML import wrote them from the invoice's duplicates, replaced
    // by what the instalment dialog concludes, or none for a purchase of no value. Nothing is
    // written before the dialog is accepted.
    enum class Pagar {
        // GERA_CP is not 'S': the transaction leaves CPAGAR and CAIXA alone.
        Intocado,
        // The imported payables stay. The transaction acts on Substituir alone, so this has the
        // same effect there as Intocado.
        Manter,
        // The purchase's CPAGAR and CAIXA rows are deleted and written anew from the dialog's
        // result.
        Substituir
    } pagar
        = Pagar::Intocado;
    CPParcelaLogica parcelas(m_dados, m_dialogos);
    if (m_compra.geraCp == QLatin1String("S")) {
        const Currency total = m_compra.total("TOTAL");
        const QString dup = m_compra.leuDuplicata.trimmed();
        // The dialog is not opened for a total of zero or less, yet the choice is still
        // Substituir, so payables left from an earlier finish of the purchase are removed.
        if (total <= Currency()) {
            // Both signs are needed to keep the payables: the purchase's own mark that duplicates
            // were read, and at least one CPAGAR row that still exists. If the rows are gone, the
            // instalment dialog is opened.
            pagar = Pagar::Substituir;
        } else if (!dup.isEmpty() && dup != QLatin1String("N") && EncontrouDuplicata(m_dados, m_compra.id)) {
            pagar = Pagar::Manter;
        } else {
            parcelas.iniciar(m_compra.id, m_compra.fornecedor, m_compra.empresa, m_compra.nome, total);
            // A missing callback, a closed dialog and a dialog that did not clear the purchase for
            // closing all stop the finish, with no payable touched.
            if (!abrirParcelas || !abrirParcelas(parcelas) || !parcelas.vPodeFecharCompra)
                return false;
            pagar = Pagar::Substituir;
        }
    }
    // The XML is parsed and the dialog's results are taken before the transaction, so the row lock
    // is not held during this work.
    const QList<StDoXml> st = stDoXml(xmlDaCompra(m_dados, m_compra.id));
    const QList<TituloPagar> titulos = parcelas.titulos();
    const Currency entrada = parcelas.entradaDinheiro();

    // A rollback restores the database but not the object in memory, so the header is kept here to
    // put back by hand.
    const CabecalhoCompra antes = m_compra;
    try {
        m_dados.Conexao.emTransacao(
            [&] {
            // Every run of this body starts from the same header, so changes a failed run made to
            // m_compra cannot carry over into another.
            m_compra = antes;
            // Under the lock of the purchase's row: another terminal cannot finish it too.
            const QVariant status = m_dados.Conexao.valorTravado(
                QStringLiteral("SELECT STATUS FROM COMPRA WHERE ID = ? WITH LOCK"), {m_compra.id});
            if (!status.isValid())
                throw Erro(QStringLiteral("A compra %1 foi excluída por outro terminal.").arg(m_compra.id));
            if (status.toString().trimmed() != QLatin1String("A"))
                throw Erro(QStringLiteral("A compra %1 não está aberta: já foi finalizada ou cancelada.").arg(m_compra.id));
            // The header is written only after the status check under the lock, so a purchase
            // finished or cancelled elsewhere is not overwritten.
            escreverCabecalho(false);
            aplicarST(m_dados, m_compra.id, st);
            if (m_compra.ajustaPv == QLatin1String("S"))
                AjustaPreco_Estoque(m_dados, m_compra.id);
            if (pagar == Pagar::Substituir) {
                // A payable already paid (partly) is money on the books: it is not replaced.
                if (m_dados.Conexao
                        .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CPAGAR WHERE FK_COMPRA = ? AND VLPAGO > 0"), {m_compra.id})
                        .isValid())
                    throw Erro(QStringLiteral("Alteração não pode ser realizado!\n"
                                              "Existem contas baixadas no contas a pagar, para esta compra!"));
                // reabrirCompra leaves these rows in place, so a purchase finished a second time
                // would have its payables and cash entry doubled without the two deletes.
                m_dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE FKCOMPRA = ?"), {m_compra.id});
                m_dados.Conexao.executar(QStringLiteral("DELETE FROM CPAGAR WHERE FK_COMPRA = ?"), {m_compra.id});
                gravarTitulosPagar(m_dados, titulos);
                // The down payment is money going out: it is stored in SAIDA with ENTRADA 0. An
                // amount of 150.00 for purchase 57 gives a row with DOC CO.57 and SAIDA 150.00.
                // Its type 'CO' is what cancelarCompra later looks for to total and delete it.
                if (entrada > Currency()) {
                    QSqlQuery e = m_dados.Conexao.executar(
                        QStringLiteral("SELECT ID_CAIXA_GERAL, ID_PLANO_COMPRA FROM EMPRESA WHERE CODIGO = ?"), {m_compra.empresa});
                    e.next();
                    const QVariant conta = e.value(0), plano = e.value(1);
                    e.finish();
                    const QDate hoje = QDate::currentDate();
                    m_dados.Conexao.executar(
                        QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DT_CADASTRO, DOC, TIPO_MOVIMENTO, FKCONTA, "
                                       "FKPLANO, HISTORICO, ENTRADA, SAIDA, EMPRESA, FKCOMPRA, ID_USUARIO) "
                                       "VALUES (?, ?, ?, ?, ?, 'CO', ?, ?, ?, 0, CAST(? AS NUMERIC(18,2)), ?, ?, ?)"),
                        {m_dados.Numerador(QStringLiteral("CAIXA")), hoje, QTime::currentTime(), hoje,
                         QString(QStringLiteral("CO.") + QString::number(m_compra.id)), conta, plano, m_compra.nome.left(50),
                         entrada.toString(2), m_compra.empresa, m_compra.id,
                         m_dados.idUsuario > 0 ? QVariant(m_dados.idUsuario) : QVariant(QMetaType::fromType<int>())});
                }
            }
            m_dados.Conexao.executar(QStringLiteral("UPDATE COMPRA SET STATUS = 'F' WHERE ID = ?"), {m_compra.id});
            // Stock always enters on finishing, whatever GERA_ES holds.
            TDMEstoque& estoque = motor();
            // Stock enters in the same transaction as the status, so a purchase marked 'F' has its
            // stock entered and a failure undoes both. cancelarCompra relies on this when it takes
            // stock back only for status 'F'.
            estoque.AddEstoqueCompra(m_compra.id, m_compra.ehFiscal);
            estoque.AddEstoqueGRadeCompra(m_compra.id);
            estoque.ApagaCompra_GRade(m_compra.id);
            },
            5, ModoTransacao::Preparadas);
    } catch (...) {
        // The error goes on to the caller with the header as it was before the attempt, so the
        // user can correct and try again.
        m_compra = antes;
        throw;
    }
    // Reached only once the transaction has succeeded. The lines are then read again, because
    // aplicarST changed their ST values in the database and not in memory.
    m_gravada = true;
    m_compra.status = QStringLiteral("F");
    carregarLinhas();
    return true;
}

} // namespace quorel::compras
