/*
 * Turns the stored NFC-e rows into plain structures and answers questions about their status
 * letter. Both master readers go through one query helper that limits the search to the company in
 * use and throws when no row matches; the line reader takes a master's code and returns its rows
 * in order. The results are copies detached from the dataset, so they can be used after the query
 * is gone. Nothing here writes to the database.
 */
#include "issuing/registros_nfce.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "db/dataset.h"

namespace quorel::issuing {

const QList<SituacaoNFCe>& situacoesNFCe()
{
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // into it stay valid. The order of the entries is part of the result.
    static const QList<SituacaoNFCe> kSituacoes {
        {u'G', QStringLiteral("GRAVADO"), QStringLiteral("Gravados"), QStringLiteral("GRAVADO")},
        {u'O', QStringLiteral("OFF Line"), QStringLiteral("Contingência"), QStringLiteral("OFF LINE")},
        {u'T', QStringLiteral("TRANSMITIDO"), QStringLiteral("Transmitidos"), QStringLiteral("TRANSMITIDO")},
        {u'D', QStringLiteral("DUPLICIDADE"), QStringLiteral("Duplicidade"), QStringLiteral("DUPLICIDADE")},
        {u'C', QStringLiteral("CANCELADO"), QStringLiteral("Cancelados"), QStringLiteral("CANCELADO")},
        {u'I', QStringLiteral("INUTILIZADO"), QStringLiteral("Inutilizados"), QStringLiteral("INUTILIZADO")},
        {u'X', QStringLiteral("DENEGADO"), QStringLiteral("Denegado"), QStringLiteral("DENEGADO")},
    };
    return kSituacoes;
}

// Returns a pointer into the shared table, which the caller must not delete. The match is exact:
// "t", "T " and an empty text all give nullptr.
const SituacaoNFCe* situacaoNFCe(const QString& letra)
{
    // The size test comes first because at(0) needs at least one character.
    if (letra.size() != 1)
        return nullptr;
    for (const SituacaoNFCe& s : situacoesNFCe())
        if (s.letra == letra.at(0))
            return &s;
    return nullptr;
}

bool podeReenviarNFCe(const QString& letra)
{
    return letra == u"D" || letra == u"O" || letra == u"G";
}

// The same set as for resending: a letter added to podeReenviarNFCe also starts blocking the
// archiving of its month.
bool impedeArquivamentoNFCe(const QString& letra)
{
    return podeReenviarNFCe(letra);
}

// Drops only the listed characters, so "12.345-678" becomes "12345678" while letters and any other
// sign stay: "ISENTO" comes back unchanged.
QString DigitosDoTexto(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar ch : texto)
        if (!QStringView(u" (),-./").contains(ch))
            r.append(ch);
    return r;
}

int empresaEmUso(TDados& dados)
{
    if (dados.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        // CODIGO is read only once the dataset is known to be open, not empty and standing on a
        // row; a null code also falls through to the session's company.
        if (e.ativo() && !e.vazio() && e.posicao() >= 0 && !e.nulo(QStringLiteral("CODIGO")))
            return int(e.inteiro(QStringLiteral("CODIGO")));
    }
    return dados.idEmpresa;
}

namespace {

// Copies the row the dataset stands on, so the caller must have opened it and checked that it is
// not empty.
MestreNFCe mestreDe(const Dataset& d)
{
    const auto t = [&](const char* c) { return d.texto(QString::fromLatin1(c)); };
    const auto i = [&](const char* c) { return int(d.inteiro(QString::fromLatin1(c))); };
    const auto m = [&](const char* c) { return d.dinheiro(QString::fromLatin1(c)); };
    MestreNFCe r;
    r.codigo = i("CODIGO");
    r.numero = i("NUMERO");
    r.serie = t("SERIE");
    r.modelo = t("MODELO");
    r.cnf = t("CNF");
    r.chave = t("CHAVE");
    r.cpfNota = t("CPF_NOTA");
    r.observacoes = t("OBSERVACOES");
    r.situacao = t("SITUACAO");
    r.fkEmpresa = i("FKEMPRESA");
    // Kept as a QVariant so that a null customer is not confused with code 0.
    r.idCliente = d.valor(QStringLiteral("ID_CLIENTE"));
    r.fkVenda = i("FK_VENDA");
    r.subtotal = m("SUBTOTAL");
    r.desconto = m("DESCONTO");
    r.outros = m("OUTROS");
    r.total = m("TOTAL");
    r.dinheiro = m("DINHEIRO");
    r.troco = m("TROCO");
    r.baseIcms = m("BASEICMS");
    r.totalIcms = m("TOTALICMS");
    r.totalPis = m("TOTALICMSPIS");
    r.totalCofins = m("TOTALICMSCOFINS");
    r.tribFed = m("TRIB_FED");
    r.tribEst = m("TRIB_EST");
    r.tribMun = m("TRIB_MUN");
    r.tribImp = m("TRIB_IMP");
    return r;
}

MestreNFCe lerMestre(TDados& dados, const QString& coluna, int valor, const QString& semRegistro)
{
    Dataset d(dados.Conexao);
    // A column name cannot be a bound parameter, so it is put into the text; pass only fixed names
    // from the code, never input. With several rows for one sale, the order makes the lowest
    // CODIGO the one returned.
    d.setSql(QStringLiteral("SELECT * FROM NFCE_MASTER WHERE %1 = :VALOR AND FKEMPRESA = :EMPRESA ORDER BY CODIGO")
                 .arg(coluna));
    d.setParametro(QStringLiteral("VALOR"), valor);
    d.setParametro(QStringLiteral("EMPRESA"), empresaEmUso(dados));
    d.abrir();
    if (d.vazio())
        throw Erro(semRegistro);
    return mestreDe(d);
}

} // namespace

MestreNFCe lerMestreNFCe(TDados& dados, int codigo)
{
    return lerMestre(dados, QStringLiteral("CODIGO"), codigo,
                     QStringLiteral("NFC-e de código %1 não encontrada.").arg(codigo));
}

MestreNFCe lerMestreNFCeDaVenda(TDados& dados, int venda)
{
    return lerMestre(dados, QStringLiteral("FK_VENDA"), venda,
                     QStringLiteral("Nenhuma NFC-e gravada para a venda %1.").arg(venda));
}

// There is no company filter here and no error for an unknown code, which gives an empty list;
// take the code from a master row already read for the company in use.
QList<LinhaNFCe> lerLinhasNFCe(TDados& dados, int codigoMestre)
{
    Dataset d(dados.Conexao);
    // The left join keeps a line whose product no longer exists. ND.CODIGO settles the order of
    // lines sharing an ITEM. FKVENDA is matched with the master's code, not with the sale number
    // that the master holds in FK_VENDA.
    d.setSql(QStringLiteral("SELECT ND.*, PRO.DESCRICAO AS DESCRICAO_PRODUTO FROM NFCE_DETALHE ND "
                            "LEFT JOIN PRODUTO PRO ON PRO.CODIGO = ND.ID_PRODUTO "
                            "WHERE ND.FKVENDA = :NFCE ORDER BY ND.ITEM, ND.CODIGO"));
    d.setParametro(QStringLiteral("NFCE"), codigoMestre);
    d.abrir();
    QList<LinhaNFCe> linhas;
    for (d.primeiro(); !d.eof(); d.proximo()) {
        const auto t = [&](const char* c) { return d.texto(QString::fromLatin1(c)); };
        const auto m = [&](const char* c) { return d.dinheiro(QString::fromLatin1(c)); };
        LinhaNFCe l;
        l.item = int(d.inteiro(QStringLiteral("ITEM")));
        l.idProduto = int(d.inteiro(QStringLiteral("ID_PRODUTO")));
        l.codBarra = t("COD_BARRA");
        // The description comes from the product's current record, so renaming a product changes
        // what is read for older documents.
        l.descricao = t("DESCRICAO_PRODUTO");
        l.unidade = t("UNIDADE");
        l.ncm = t("NCM");
        l.cfop = t("CFOP");
        l.cest = t("CEST");
        l.cst = t("CST");
        l.csosn = t("CSOSN");
        l.cstPis = t("CST_PIS");
        l.cstCofins = t("CST_COFINS");
        l.qtd = m("QTD");
        l.preco = m("PRECO");
        l.valorItem = m("VALOR_ITEM");
        l.vDesconto = m("VDESCONTO");
        l.outros = m("OUTROS");
        l.total = m("TOTAL");
        l.baseIcms = m("BASE_ICMS");
        l.aliqIcms = m("ALIQ_ICMS");
        l.valorIcms = m("VALOR_ICMS");
        l.basePis = m("BASE_PIS_ICMS");
        l.aliqPis = m("ALIQ_PIS_ICMS");
        l.valorPis = m("VALOR_PIS_ICMS");
        l.baseCofins = m("BASE_COFINS_ICMS");
        l.aliqCofins = m("ALIQ_COFINS_ICMS");
        l.valorCofins = m("VALOR_COFINS_ICMS");
        l.tribFed = m("TRIB_FED");
        l.tribEst = m("TRIB_EST");
        l.tribMun = m("TRIB_MUN");
        l.tribImp = m("TRIB_IMP");
        linhas << l;
    }
    return linhas;
}

} // namespace quorel::issuing
