/*
 * Copies finished sales, quotes or returns into the NF-e open in the editor. Filtra() runs the
 * list query of the chosen source and fills the rows; the user then ticks rows or moves the
 * current one, and importar() turns that choice into items and header fields. The two queries of
 * each source share one column layout, so listing and copying need no code per source. Items are
 * written through the editor, which shares the connection and so takes part in the import's
 * transaction. The NF-e must be stored before that transaction begins, because items and
 * receivables refer to its code.
 */
#include "desks/nfe/nfe_importar.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/like.h"
#include "desks/nfe/editor_nfe.h"

#include <QSqlQuery>

namespace quorel::issuing {

namespace {

// Per kind: the list (company, period, name pattern bound), the items (product, quantity, price,
// the product's description) and the delete question.
struct FonteImportacao {
    const char* lista;
    const char* itens;
};

// The enum value is the index, so the entries must stay in the order OrigemImportacao declares
// them: Pedido 0 to DevolucaoVenda 3. Each list yields code, date, name and total and binds
// company, start, end and pattern. Each item query yields product, quantity, price, description
// and discount and binds the document's code. Filtra() and copiarItens() read these columns by
// position.
const FonteImportacao& fonteImportacao(OrigemImportacao o)
{
    static const FonteImportacao fontes[] = {
        {"SELECT VM.CODIGO, VM.DATA_EMISSAO, VM.NOME, VM.TOTAL FROM VENDAS_MASTER VM WHERE VM.SITUACAO = 'F' AND VM.FKEMPRESA = ? "
         "AND VM.DATA_EMISSAO BETWEEN ? AND ? AND UPPER(COALESCE(VM.NOME, '')) LIKE ? ORDER BY VM.DATA_EMISSAO DESC, VM.CODIGO DESC",
         "SELECT D.ID_PRODUTO, D.QTD, D.PRECO, P.DESCRICAO, 0 FROM VENDAS_DETALHE D LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO "
         "WHERE D.FKVENDA = ? ORDER BY D.ITEM"},
        {"SELECT O.CODIGO, O.DATA, O.CLIENTE, O.TOTAL FROM ORCAMENTO O WHERE O.SITUACAO = 'F' AND O.FKEMPRESA = ? "
         "AND O.DATA BETWEEN ? AND ? AND UPPER(COALESCE(O.CLIENTE, '')) LIKE ? ORDER BY O.DATA DESC, O.CODIGO DESC",
         "SELECT I.FK_PRODUTO, I.QTD, I.PRECO, P.DESCRICAO, CAST(COALESCE(I.DESCONTO, 0) AS VARCHAR(30)) FROM ORCAMENTO_ITEM I LEFT JOIN PRODUTO P ON P.CODIGO = I.FK_PRODUTO "
         "WHERE I.FK_ORCAMENTO = ? ORDER BY I.ITEM"},
        {"SELECT D.CODIGO, D.DATA, F.RAZAO, D.TOTAL FROM DEVOLUCA_COMPRA_M D LEFT JOIN PESSOA F ON F.CODIGO = D.FK_FORNECEDOR "
         "WHERE D.SITUACAO = 'F' AND D.FK_EMPRESA = ? AND D.DATA BETWEEN ? AND ? AND UPPER(COALESCE(F.RAZAO, '')) LIKE ? "
         "ORDER BY D.DATA DESC, D.CODIGO DESC",
         "SELECT D.ID_PRODUTO, D.QTD_DEVOLVIDA, D.PRECO, P.DESCRICAO, 0 FROM DEVOLUCAO_COMPRA_D D LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO "
         "WHERE D.FK_DEVOLUCAO_COMPRA_M = ? ORDER BY D.CODIGO"},
        {"SELECT D.CODIGO, D.DATA, C.RAZAO, D.TOTAL FROM DEVOLUCAO_MASTER D LEFT JOIN PESSOA C ON C.CODIGO = D.FK_CLIENTE "
         "WHERE D.SITUACAO = 'F' AND D.FKEMPRESA = ? AND D.DATA BETWEEN ? AND ? AND UPPER(COALESCE(C.RAZAO, '')) LIKE ? "
         "ORDER BY D.DATA DESC, D.CODIGO DESC",
         "SELECT D.FK_PRODUTO, D.QTD, D.PRECO, P.DESCRICAO, 0 FROM DEVOLUCAO_DETALHE D LEFT JOIN PRODUTO P ON P.CODIGO = D.FK_PRODUTO "
         "WHERE D.FK_DEVOLUCAO = ? ORDER BY D.ITEM"},
    };
    return fontes[int(o)];
}

} // namespace

ImportarNFeLogica::ImportarNFeLogica(TDados& dados, Dialogos& dialogos, EditorNFe& editor)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_editor(editor)
{
}

// The CFOP is asked for only when the company does not take it from the products. A blank field
// reads as 0 and is refused like a missing one. The CFOP message comes first when both are
// missing.
std::optional<QString> ImportarNFeLogica::recusa(TDados& dados, EditorNFe& editor)
{
    const QString puxa = dados.Conexao.valor(QStringLiteral("SELECT PUXA_CFOP_PRODUTO FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa})
                             .toString()
                             .trimmed();
    if (puxa != u"S" && editor.campo(QStringLiteral("CFOP")).toInt() <= 0)
        return QStringLiteral("Informe Natureza de Operação");
    if (editor.campo(QStringLiteral("ID_CLIENTE")).toInt() <= 0)
        return QStringLiteral("Informe o Cliente/Fornecedor");
    return std::nullopt;
}

void ImportarNFeLogica::setOrigem(OrigemImportacao origem)
{
    // The rows belong to the former source's table. Kept, their codes would be looked up in the
    // new source's table and could match an unrelated document.
    m_origem = origem;
    m_docs.clear();
    m_atual = -1;
}

void ImportarNFeLogica::Filtra(const QDate& de, const QDate& ate, const QString& nome, int numero)
{
    // Checked before anything changes, so a bad period leaves the previous list and its ticks in
    // place.
    if (!de.isValid() || !ate.isValid())
        throw Erro(QStringLiteral("Informe um período válido."));
    const bool porParte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                              .toString()
                              .trimmed()
        == u"S";
    // "Ana" gives "ANA%", or "%ANA%" when the company searches by part. A blank name gives a
    // pattern that matches every row, including documents without a name, which the queries turn
    // into ''.
    const QString padrao = (porParte ? QStringLiteral("%") : QString()) + literalLike(nome.trimmed().toUpper()) + QStringLiteral("%");
    QString sql = QString::fromLatin1(fonteImportacao(m_origem).lista);
    // Names the backslash as escape character, so that one placed before % or _ in the pattern
    // makes it plain text. Each list query holds exactly one "LIKE ?"; a new source must keep that
    // wording for the replacement to reach it.
    sql.replace(QLatin1String("LIKE ?"), QLatin1String("LIKE ? ESCAPE '\\'"));
    QSqlQuery q = m_dados.Conexao.executar(sql, {m_dados.idEmpresa, de, ate, padrao});
    // A new search drops the ticks along with the rows; the new rows start unselected.
    m_docs.clear();
    while (q.next())
        m_docs << DocumentoImportacao {q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString().trimmed(),
                                       Currency::fromDouble(q.value(3).toDouble()), false};
    // The first row is current unless the number typed is in the list. With no match, or with
    // numero 0, the first row stays; an empty list gives -1, which importar() refuses for the
    // returns.
    m_atual = m_docs.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_docs.size(); ++i)
        if (numero > 0 && m_docs[i].codigo == numero)
            m_atual = i;
}

void ImportarNFeLogica::setAtual(int linha)
{
    if (linha >= 0 && linha < m_docs.size())
        m_atual = linha;
}

void ImportarNFeLogica::alternarSelecao(int linha)
{
    if (linha >= 0 && linha < m_docs.size())
        m_docs[linha].selecionado = !m_docs[linha].selecionado;
}

void ImportarNFeLogica::selecionarTodos(bool marcar)
{
    for (DocumentoImportacao& d : m_docs)
        d.selecionado = marcar;
}

// Answering No does not stop the import: the existing items stay and the copied ones are added to
// them. The delete runs inside importar()'s transaction, so a later failure brings the items back.
// The editor's list is read again because the delete goes straight to the table.
void ImportarNFeLogica::apagarItensSePedir(const QString& pergunta)
{
    if (m_editor.itens().isEmpty())
        return;
    if (!m_dialogos.confirmar(pergunta, QStringLiteral("Confirmação")))
        return;
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM NFE_DETALHE WHERE FKNFE = ?"), {m_editor.codigo()});
    m_editor.recarregarItens();
}

void ImportarNFeLogica::copiarItens(const QString& sql, int documento)
{
    // The source rows are all read before the first item is saved, and the inner block closes that
    // query. The loop below runs further queries and writes on the same connection.
    QList<QVariantList> linhas;
    {
        QSqlQuery q = m_dados.Conexao.executar(sql, {documento});
        while (q.next())
            linhas << QVariantList {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    }
    for (const QVariantList& l : std::as_const(linhas)) {
        ItemNFe item = m_editor.novoItem();
        item.produto = l[0].toInt();
        // The lookup comes first so that the values set below win over any it fills in: the NF-e
        // takes the source's description, quantity and price, not the register's present ones.
        m_editor.BuscaProduto(item);
        QSqlQuery p = m_dados.Conexao.executar(QStringLiteral("SELECT UNIDADE, CODBARRA FROM PRODUTO WHERE CODIGO = ?"), {item.produto});
        // A product no longer in the register leaves unit and bar code as they were; the line is
        // still copied, since the item queries use a LEFT JOIN.
        if (p.next()) {
            item.unidade = p.value(0).toString().trimmed();
            item.codBarra = p.value(1).toString().trimmed();
        }
        p.finish();
        item.descricao = l[3].toString().trimmed();
        item.qtd = Currency::fromDouble(l[1].toDouble());
        item.preco = Currency::fromDouble(l[2].toDouble());
        item.evenda = QStringLiteral("S");
        // Must run after quantity and price are set and before the discount is taken off, as the
        // subtraction works on the total found here. A total of 20,00 with a discount of 1,50 is
        // saved as 18,50.
        item.recalcularTotal();
        // A quote line keeps its discount: the item is worth what the customer was quoted.
        // The other sources carry none (their fifth column is 0).
        item.imp.total -= dinheiroDe(l[4]);
        m_editor.salvarItem(item);
    }
}

bool ImportarNFeLogica::importar()
{
    // Sales and quotes may bring several ticked documents, in list order; a return brings just the
    // current row.
    QList<DocumentoImportacao> escolhidos;
    if (porSelecao(m_origem)) {
        for (const DocumentoImportacao& d : std::as_const(m_docs))
            if (d.selecionado)
                escolhidos << d;
        if (escolhidos.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Selecione os documentos a importar."), Dialogos::Tipo::Aviso);
            return false;
        }
    } else if (m_atual < 0) {
        m_dialogos.mensagem(m_origem == OrigemImportacao::DevolucaoCompra ? QStringLiteral("Devolução de Compra não está Fechada ou não existe!")
                                                                          : QStringLiteral("Devolução de Venda não está Fechada ou não existe!"),
                            Dialogos::Tipo::Aviso);
        return false;
    } else {
        escolhidos << m_docs[m_atual];
    }

    // The header is stored first (as the editor's first item save would), so a failed import
    // can bring the editor back to the stored NF-e.
    if (!m_editor.gravada() && !m_editor.gravarCabecalho())
        return false;
    // Read once here, as every document of one import comes from the same source.
    const QString sqlItens = QString::fromLatin1(fonteImportacao(m_origem).itens);
    Conexao& c = m_dados.Conexao;
    try {
        // The transaction object lives inside the try block, so it is already gone when the
        // handler runs and the editor reads the NF-e outside it. The header stored above is not
        // part of it: an NF-e saved for the first time here remains after a failed import.
        Transacao t(c);
        switch (m_origem) {
        case OrigemImportacao::Pedido:
            // Asked once, before the loop; inside it, the second document's question would offer
            // to delete the items just copied from the first.
            apagarItensSePedir(QStringLiteral("Deseja Excluir os Itens?"));
            for (const DocumentoImportacao& d : std::as_const(escolhidos)) {
                QSqlQuery v = c.executar(QStringLiteral("SELECT FK_VENDEDOR, DESCONTO FROM VENDAS_MASTER WHERE CODIGO = ?"), {d.codigo});
                v.next();
                m_editor.definir(QStringLiteral("FK_VENDEDOR"), v.value(0));
                m_editor.definir(QStringLiteral("DESCONTO"), Currency::fromDouble(v.value(1).toDouble()));
                v.finish();
                m_editor.definir(QStringLiteral("FKVENDA"), d.codigo);
                m_editor.definir(QStringLiteral("IMPORTOU"), QStringLiteral("S"));
                copiarItens(sqlItens, d.codigo);
                // The sale's receivables belong to the NF-e now.
                c.executar(QStringLiteral("UPDATE CRECEBER SET FK_NFE = ? WHERE FK_VENDA = ? AND FKEMPRESA = ?"),
                           {m_editor.codigo(), d.codigo, m_dados.idEmpresa});
            }
            {
                // The sum covers all receivables linked to the NF-e, including those from earlier
                // imports, so it is taken after the loop, once the links and items are in place.
                // With a total of 500,00 and receivables of 300,00, DINHEIRO becomes 200,00.
                // Without receivables the field is left alone.
                const Currency receber = Currency::fromDouble(
                    c.valor(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM CRECEBER WHERE FK_NFE = ?"), {m_editor.codigo()}).toDouble());
                if (receber > Currency()) {
                    m_editor.definir(QStringLiteral("DINHEIRO"), m_editor.dinheiro(QStringLiteral("TOTAL")) - receber);
                    m_editor.gravarCabecalho();
                }
            }
            break;
        case OrigemImportacao::Orcamento:
            apagarItensSePedir(QStringLiteral("Deseja Excluir os Itens?"));
            for (const DocumentoImportacao& d : std::as_const(escolhidos)) {
                QSqlQuery o = c.executar(QStringLiteral("SELECT FKVENDEDOR, CLIENTE, FK_CLIENTE FROM ORCAMENTO WHERE CODIGO = ?"), {d.codigo});
                o.next();
                // The values are copied out so the query can be finished before the editor is
                // called, which may use the connection itself.
                const QVariant vendedor = o.value(0);
                const QString cliente = o.value(1).toString().trimmed();
                const int fkCliente = o.value(2).toInt();
                o.finish();
                // The recipient is chosen before NOME is set, so the name written on the quote is
                // the one that stays. A quote without a registered customer keeps the recipient
                // already in the NF-e.
                if (fkCliente > 0)
                    m_editor.escolherDestinatario(fkCliente);
                m_editor.definir(QStringLiteral("FK_VENDEDOR"), vendedor);
                m_editor.definir(QStringLiteral("NOME"), cliente);
                copiarItens(sqlItens, d.codigo);
                // The list asks for SITUACAO 'F', so an imported quote no longer appears in the
                // next search. The change is undone with the rest if a later document fails.
                c.executar(QStringLiteral("UPDATE ORCAMENTO SET SITUACAO = 'I' WHERE CODIGO = ?"), {d.codigo});
            }
            break;
        case OrigemImportacao::DevolucaoCompra:
        case OrigemImportacao::DevolucaoVenda: {
            // Both returns share these steps and differ in MOVIMENTO: "S" for a purchase return,
            // "E" for a sale return. The header is saved with these values before the old items
            // are deleted and the new ones copied.
            const bool compra = m_origem == OrigemImportacao::DevolucaoCompra;
            m_editor.definir(QStringLiteral("FK_VENDEDOR"), 1);
            m_editor.definir(QStringLiteral("DESCONTO"), Currency());
            m_editor.definir(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
            m_editor.definir(QStringLiteral("MOVIMENTO"), compra ? QStringLiteral("S") : QStringLiteral("E"));
            m_editor.gravarCabecalho();
            apagarItensSePedir(compra ? QStringLiteral("Deseja Excluir os Itens?") : QStringLiteral("Deseja Excluir  os Itens?"));
            // There is exactly one entry here, because porSelecao() is false for returns and the
            // current row was taken above.
            copiarItens(sqlItens, escolhidos[0].codigo);
            break;
        }
        }
        // Items, header changes, receivable links and quote statuses become permanent together at
        // this point; the success message waits until it has passed.
        t.commit();
    } catch (const std::exception& e) {
        // Nothing was kept: the editor shows the NF-e as it is stored.
        m_editor.abrir(m_editor.codigo());
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Importação realizada com sucesso!"));
    return true;
}

} // namespace quorel::issuing
