/*
 * Builds the texts and data of a sale's printouts from the database without printing anything
 * itself: tagged lines for the roll and the tickets, datasets and variables for the A4 report, and
 * a one-line payment summary. The free functions shape fixed-width columns and numbers. The
 * ImpressaoPedido methods each query by sale number and share just the TDados connection and
 * company number, so they can be called in any order. Where a method formats an amount itself, the
 * SQL casts it to text and dinheiroDe turns it into Currency, so it is not read as a
 * floating-point number.
 */
#include "pos/printing/pedido_impressao.h"

#include "app/data/dados.h"
#include "finance/valores.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QDate>
#include <QSqlQuery>

namespace quorel::pos {

using financeiro::dinheiroDe;

// Cuts first and pads second, so the result has exactly `largura` characters and the next column
// starts in the same place on each line.
QString campoEsquerda(const QString& texto, int largura)
{
    return texto.left(largura).leftJustified(largura, u' ');
}

// Pads on the left, so amounts line up at their last digit: "10,00" in 8 characters gets three
// blanks before it.
QString campoDireita(const QString& texto, int largura)
{
    return texto.left(largura).rightJustified(largura, u' ');
}

QString centralizado(const QString& texto, int largura)
{
    // A text as wide as the line or wider goes out whole; the fill counts below would otherwise
    // turn negative.
    if (texto.size() >= largura)
        return texto;
    // An odd remainder puts the extra '*' on the right: "NOTA No. 0012" has 13 characters, so 42
    // columns leave 29, split as 14 before and 15 after.
    const int esquerda = int(largura - texto.size()) / 2;
    return QString(esquerda, u'*') + texto + QString(largura - esquerda - texto.size(), u'*');
}

QString formatoPedido(Currency valor, const QString& mascara)
{
    // Thousands are grouped when the mask has a comma before its dot. A mask without a dot gives
    // index -1 and so never groups.
    const bool agrupa = mascara.contains(u',') && mascara.indexOf(u',') < mascara.indexOf(u'.');
    QString t = agrupa ? valor.toStringBR(2) : valor.toString(2).replace(u'.', u',');
    // "##00.00" and "###,##00.00" both contain this piece, while "0.00" does not and keeps a
    // single whole digit.
    if (mascara.contains(QLatin1String("00.00"))) {
        // At least two whole digits.
        const bool negativo = t.startsWith(u'-');
        // The sign is set aside so that the zero goes between it and the digits: -5 becomes
        // "5,00", then "05,00", then "-05,00".
        QString corpo = negativo ? t.mid(1) : t;
        if (corpo.indexOf(u',') == 1)
            corpo.prepend(u'0');
        t = negativo ? QStringLiteral("-") + corpo : corpo;
    }
    return t;
}

QString textoQuantidade(Currency qtd)
{
    QString t = qtd.toString(4);
    // Stops once the point is gone, which keeps the zeros of whole numbers: "10.0000" shrinks to
    // "10." and then "10", not "1".
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    return t.replace(u'.', u',');
}

ImpressaoPedido::ImpressaoPedido(TDados& dados)
    : m_dados(dados)
{
}

// Reads the company, the sale, its items, payments and instalments in printing order and appends a
// tagged line for each piece. Nothing is sent to a printer; the caller gets the list.
QStringList ImpressaoPedido::linhasPedido(int venda, bool endereco, bool caixa, int colunas, const QTime& agora) const
{
    // Zero or a negative width falls back to 42 columns. It governs the '*' centred titles; the
    // item columns have fixed widths of their own.
    const int largura = colunas > 0 ? colunas : 42;
    QStringList l;
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    // Seven empty texts stand ready, so a company row that is not found gives blank header fields
    // instead of an index out of range.
    QStringList emp(7);
    if (e.next())
        for (int i = 0; i < 7; ++i)
            emp[i] = e.value(i).toString();
    e.finish();
    l << QStringLiteral("<n>") + emp[0] + QStringLiteral("</n>");
    l << emp[1] + u',' + emp[2];
    l << emp[3].trimmed() + QStringLiteral(" - ") + emp[4].trimmed() + u'-' + emp[5].trimmed();
    l << QStringLiteral("Fone: ") + emp[6].trimmed();
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<n>") + centralizado(QStringLiteral("NOTA No. %1").arg(venda, 4, 10, QChar(u'0')), largura) + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");

    QSqlQuery v = m_dados.Conexao.executar(
        QStringLiteral("SELECT VM.ID_CLIENTE, P.RAZAO, P.CNPJ, P.ENDERECO, P.NUMERO, P.COMPLEMENTO, P.BAIRRO, P.MUNICIPIO, P.UF, P.CEP, "
                       "P.FONE1, P.CELULAR1, VM.DATA_EMISSAO, VE.NOME, CAST(VM.SUBTOTAL AS VARCHAR(30)), CAST(VM.DESCONTO AS VARCHAR(30)), "
                       "CAST(VM.TOTAL AS VARCHAR(30)), CAST(VM.DINHEIRO AS VARCHAR(30)), CAST(VM.TROCO AS VARCHAR(30)), VM.OBSERVACOES "
                       "FROM VENDAS_MASTER VM LEFT JOIN PESSOA P ON P.CODIGO = VM.ID_CLIENTE "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR WHERE VM.CODIGO = ?"),
        {venda});
    // An unknown sale gives an empty list; the company header already gathered in `l` is dropped
    // with it.
    if (!v.next())
        return {};
    // The row is copied out by position, so the query can be finished before the next ones run.
    // The indexes used on `s` below follow the SELECT order, from 0 (ID_CLIENTE) to 19
    // (OBSERVACOES); a new column in the middle shifts them all.
    QVariantList s;
    for (int i = 0; i < 20; ++i)
        s << v.value(i);
    v.finish();
    // The client number gets at least four digits, 7 as "0007". The LEFT JOIN keeps a sale whose
    // client is not found, with the name left empty.
    l << QStringLiteral("</ae>Cliente...: ") + QStringLiteral("%1").arg(s[0].toInt(), 4, 10, QChar(u'0')) + QStringLiteral("=>")
            + s[1].toString();
    if (endereco) {
        l << QStringLiteral("CNPJ/CPF..:") + s[2].toString();
        l << QStringLiteral("Endereco..: ") + s[3].toString() + u',' + s[4].toString();
        l << QStringLiteral("Comp......:") + s[5].toString();
        l << QStringLiteral("Bairro....: ") + s[6].toString();
        l << QStringLiteral("Cidade....: ") + s[7].toString() + u'-' + s[8].toString();
        l << QStringLiteral("CEP.......: ") + s[9].toString();
    }
    l << QStringLiteral("Telefone..: ") + s[10].toString() + u' ' + s[11].toString();
    l << QStringLiteral("Emitido em:") + s[12].toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The hour comes from the `agora` argument while the date comes from the sale, so a later
    // printing shows the sale's date with the new time.
    l << QStringLiteral("Hora......:") + agora.toString(QStringLiteral("HH:mm:ss"));
    l << QStringLiteral("Vendedor..:") + s[13].toString();
    l << QStringLiteral("</linha_simples>");
    // The widths 5, 26, 6, 8 and 10 make 55 characters and must match those of the item loop
    // below, or headings and values drift apart.
    l << QStringLiteral("<c>") + campoEsquerda(QStringLiteral("COD"), 5) + campoEsquerda(QStringLiteral("PRODUTO"), 26)
            + campoEsquerda(QStringLiteral("QTD"), 6) + campoDireita(QStringLiteral("VALOR"), 8) + campoDireita(QStringLiteral("TOTAL"), 10)
            + QStringLiteral("</c>");
    l << QStringLiteral("</linha_simples>");
    // The LEFT JOIN keeps an item whose product row is gone; it prints with a blank description
    // and the total stays explained by the lines.
    QSqlQuery it = m_dados.Conexao.executar(
        QStringLiteral("SELECT VD.ID_PRODUTO, PRO.DESCRICAO, CAST(VD.QTD AS VARCHAR(30)), CAST(VD.PRECO AS VARCHAR(30)), "
                       "CAST(VD.VALOR_ITEM AS VARCHAR(30)) FROM VENDAS_DETALHE VD LEFT JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO "
                       "WHERE VD.FKVENDA = ? ORDER BY VD.ITEM"),
        {venda});
    while (it.next())
        l << QStringLiteral("<c>") + campoEsquerda(it.value(0).toString(), 5) + campoEsquerda(it.value(1).toString(), 26)
                + campoEsquerda(textoQuantidade(dinheiroDe(it.value(2))), 6)
                + campoDireita(formatoPedido(dinheiroDe(it.value(3)), QStringLiteral("0.00")), 8)
                + campoDireita(formatoPedido(dinheiroDe(it.value(4)), QStringLiteral("0.00")), 10) + QStringLiteral("</c>");
    it.finish();
    l << QStringLiteral("</linha_simples>");
    const QString grande = QStringLiteral("###,##00.00");
    // Subtotal and discount print just for a cash terminal; the total after them prints in both
    // cases.
    if (caixa) {
        l << QStringLiteral("</ae>SubtTotal..: ") + formatoPedido(dinheiroDe(s[14]), grande);
        l << QStringLiteral("Desconto...: ") + formatoPedido(dinheiroDe(s[15]), QStringLiteral("##00.00"));
    }
    l << QStringLiteral("Total......: ") + formatoPedido(dinheiroDe(s[16]), grande);
    if (caixa) {
        l << QStringLiteral("Valor Pago.: ") + formatoPedido(dinheiroDe(s[17]), grande);
        l << QStringLiteral("Troco......: ") + formatoPedido(dinheiroDe(s[18]), grande);
        l << QStringLiteral("<n>") + centralizado(QStringLiteral("Forma de pagamento"), largura) + QStringLiteral("</n>");
        QSqlQuery f = m_dados.Conexao.executar(
            QStringLiteral("SELECT F.DESCRICAO, CAST(FPG.VALOR AS VARCHAR(30)) FROM VENDAS_FPG FPG "
                           "LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = FPG.ID_FORMA WHERE FPG.VENDAS_MASTER = ? AND FPG.VALOR > 0 "
                           "ORDER BY FPG.CODIGO"),
            {venda});
        // The name is cut or filled with dots to 20 characters, so the colons line up: "Dinheiro"
        // is followed by 12 dots.
        while (f.next())
            l << f.value(0).toString().left(20).leftJustified(20, u'.') + QStringLiteral(": ") + dinheiroDe(f.value(1)).toStringBR(2);
    }
    QSqlQuery cr = m_dados.Conexao.executar(
        QStringLiteral("SELECT CR.DTVENCIMENTO, CAST(CR.VALOR AS VARCHAR(30)) FROM CRECEBER CR WHERE CR.FK_VENDA = ? ORDER BY CR.DTVENCIMENTO, CR.CODIGO"),
        {venda});
    // Instalments are gathered before printing, since the title should appear only when there is
    // at least one. They do not depend on `caixa`.
    QStringList parcelas;
    while (cr.next())
        parcelas << cr.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")) + u' '
                + formatoPedido(dinheiroDe(cr.value(1)), QStringLiteral("0.00"));
    if (!parcelas.isEmpty()) {
        l << QStringLiteral("<n>") + centralizado(QStringLiteral("Parcelas"), largura) + QStringLiteral("</n>");
        // Two instalments share a line and an odd last one stands alone: three give one line with
        // the first two and one with the third.
        for (int i = 0; i < parcelas.size(); i += 2)
            l << (i + 1 < parcelas.size() ? parcelas[i] + u' ' + parcelas[i + 1] : parcelas[i]);
    }
    const QString obs = s[19].toString();
    // Notes made of blanks alone are skipped together with their rule; other notes print
    // untrimmed.
    if (!obs.trimmed().isEmpty()) {
        l << QStringLiteral("</linha_simples>");
        l << obs;
    }
    l << QStringLiteral("</linha_simples>") << QStringLiteral("</ae>Declaro ter recebido a mercadoria, ") << QStringLiteral("Assinatura:")
      << QStringLiteral("</linha_simples>") << QStringLiteral("<ce><n>DOCUMENTO NAO FISCAL</n></ce>")
      << QStringLiteral("<ce>**Obrigado Pela Preferência**</ce>") << QStringLiteral("</linha_dupla>") << QStringLiteral("</corte>");
    return l;
}

// Each inner list is one complete ticket ending in its own cut tag. The plain JOIN on PRODUTO
// leaves out items without a product row.
QList<QStringList> ImpressaoPedido::tickets(int venda, int colunas, const QTime& agora) const
{
    QList<QStringList> r;
    const QString fantasia
        = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VM.DATA_EMISSAO, VD.CODIGO, PRO.DESCRICAO, CAST(VD.QTD AS VARCHAR(30)), VE.NOME FROM VENDAS_DETALHE VD "
                       "JOIN VENDAS_MASTER VM ON VM.CODIGO = VD.FKVENDA JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR "
                       "WHERE VD.FKVENDA = ? AND PRO.IMPRIME_TICKET = 'S' ORDER BY VD.ITEM"),
        {venda});
    while (q.next()) {
        // Whole tickets, halves to even.
        const qint64 n = RoundHalfEven(dinheiroDe(q.value(3)), 0).raw() / Currency::Escala;
        // The raw value divided by the scale gives the whole count, so 0.5 rounds to 0 and prints
        // no ticket. Copies for the same item carry the same number, the CODIGO of the sale's
        // detail row.
        for (qint64 i = 0; i < n; ++i)
            r << QStringList {QStringLiteral("<n>") + fantasia + QStringLiteral("</n>"), QStringLiteral("</linha_simples>"),
                              QStringLiteral("<n>") + centralizado(QStringLiteral("TICKET No. %1").arg(q.value(1).toInt(), 4, 10, QChar(u'0')), colunas > 0 ? colunas : 42)
                                  + QStringLiteral("</n>"),
                              QString(QStringLiteral("DATA:") + q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"))).left(33),
                              QStringLiteral("Hora:") + agora.toString(QStringLiteral("HH:mm:ss")),
                              QStringLiteral("Vendedor:") + q.value(4).toString(), QStringLiteral("</linha_simples>"),
                              QStringLiteral("<n>") + q.value(2).toString() + QStringLiteral("</n>"), QStringLiteral("</linha_simples>"),
                              QStringLiteral("</corte>")};
    }
    return r;
}

// Starts from a lone "|", which is also the result when there are no payments. "Dinheiro:10,00|"
// adds 15 characters, so after 240 it would reach 255 and the loop ends there; later payments are
// not tried, even shorter ones.
QString ImpressaoPedido::Parcelas(int venda) const
{
    QString t = QStringLiteral("|");
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT F.DESCRICAO, CAST(FPG.VALOR AS VARCHAR(30)) FROM VENDAS_FPG FPG LEFT JOIN FORMA_PAGAMENTO F "
                       "ON F.CODIGO = FPG.ID_FORMA WHERE FPG.VENDAS_MASTER = ? AND FPG.VALOR > 0 ORDER BY FPG.CODIGO"),
        {venda});
    while (q.next()) {
        const QString parte = q.value(0).toString().trimmed() + u':' + dinheiroDe(q.value(1)).toStringBR(2) + u'|';
        // The column holds 250 characters: a payment that does not fit whole is left out.
        if (t.size() + parte.size() > 250)
            break;
        t += parte;
    }
    return t;
}

// Gathers four named datasets for the report. An unknown sale is not checked for here, unlike in
// linhasPedido.
relatorio::Dados ImpressaoPedido::dadosA4(int venda) const
{
    relatorio::Dados d;
    QSqlQuery pv = m_dados.Conexao.executar(
        QStringLiteral("SELECT PV.*, PES.RAZAO, VE.NOME AS VENDEDOR, CO.DESCRICAO AS CONTA FROM VENDAS_MASTER PV "
                       "LEFT JOIN PESSOA PES ON PES.CODIGO = PV.ID_CLIENTE LEFT JOIN CONTAS CO ON CO.CODIGO = PV.FK_CAIXA "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = PV.FK_VENDEDOR WHERE PV.CODIGO = ?"),
        {venda});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBPV"), pv));
    QSqlQuery it = m_dados.Conexao.executar(
        QStringLiteral("SELECT VD.*, PRO.DESCRICAO AS DESCRICAO, PRO.UNIDADE AS UNIDADE FROM VENDAS_DETALHE VD "
                       "LEFT JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO WHERE VD.FKVENDA = ? ORDER BY VD.ITEM"),
        {venda});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), it));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    // Starts from PESSOA with a plain JOIN, so a sale without a matching client yields no row
    // here, although "frxDBPV" still has its row.
    QSqlQuery c = m_dados.Conexao.executar(
        QStringLiteral("SELECT P.CODIGO, P.CNPJ, P.IE, P.RAZAO, P.FANTASIA, P.ENDERECO, P.NUMERO, P.BAIRRO, P.CEP, P.UF, P.MUNICIPIO, "
                       "P.COMPLEMENTO, P.FONE1, P.CELULAR1, P.REFERENCIA FROM PESSOA P JOIN VENDAS_MASTER VM ON VM.ID_CLIENTE = P.CODIGO "
                       "WHERE VM.CODIGO = ?"),
        {venda});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBCliente"), c));
    return d;
}

// Runs the queries once, up front, and returns a lookup function over the two finished texts.
relatorio::Variaveis ImpressaoPedido::variaveisA4(int venda) const
{
    const Currency total = dinheiroDe(
        m_dados.Conexao.valor(QStringLiteral("SELECT CAST(TOTAL AS VARCHAR(30)) FROM VENDAS_MASTER WHERE CODIGO = ?"), {venda}));
    // Each payment brings its own leading blank, as in " Dinheiro:10,00 PIX:5,00"; with no
    // payments and no instalments the text stays empty.
    QString ffpg;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT F.DESCRICAO, CAST(FPG.VALOR AS VARCHAR(30)) FROM VENDAS_FPG FPG LEFT JOIN FORMA_PAGAMENTO F "
                       "ON F.CODIGO = FPG.ID_FORMA WHERE FPG.VENDAS_MASTER = ? AND FPG.VALOR > 0 ORDER BY FPG.CODIGO"),
        {venda});
    while (q.next())
        ffpg += u' ' + q.value(0).toString().trimmed() + u':' + dinheiroDe(q.value(1)).toStringBR(2);
    q.finish();
    const QString parcelas = m_dados.GetParcelas(venda);
    if (!parcelas.isEmpty())
        ffpg += QStringLiteral(" Parc:") + parcelas;
    const QString fpg = QStringLiteral(" TOTAL:") + total.toStringBR(2);
    // Captures both texts by value, since the function outlives this call. Names match in either
    // case, and an unknown name gives nullopt, which the caller can tell apart from an empty text.
    return [fpg, ffpg](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("FPG"), Qt::CaseInsensitive) == 0)
            return fpg;
        if (nome.compare(QLatin1String("FFPG"), Qt::CaseInsensitive) == 0)
            return ffpg;
        return std::nullopt;
    };
}

} // namespace quorel::pos
