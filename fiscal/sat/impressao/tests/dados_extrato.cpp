/*
 * Builds fixed sale and cancellation documents in memory, so that tests can compare printed
 * receipts with exact texts. Each sale starts from the same issuer data, then gets its own
 * numbers, date, signature and key, its items, and totals written out by hand. The cancellation is
 * derived from a finished sale, so changes made to that sale beforehand carry over where its
 * fields are copied. Nothing here computes totals: a changed price or quantity has to be followed
 * through by hand.
 */
#include "testsupport/fontes.h"
#include "dados_extrato.h"

#include "fiscal/core/tables/chave.h"
#include "testsupport/referencias.h"

namespace quorel::teste {

// The text must be one that Currency::parse accepts, because its result is dereferenced directly.
Currency moeda(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

// The same seed yields the same text on every run, while the sales and the cancellation use
// different seeds, so a test can tell whose signature was printed.
QString assinaturaQRCode(char semente)
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString r;
    // Going through unsigned char keeps the start value independent of whether char is signed.
    unsigned v = static_cast<unsigned char>(semente);
    for (int i = 0; i < 342; ++i) {
        // Unsigned arithmetic wraps around by definition; the character is then picked from the
        // bits above the low 16.
        v = v * 1103515245u + 12345u;
        r += QLatin1Char(alfabeto[(v >> 16) % 64]);
    }
    return r + QStringLiteral("==");
}

QString chaveCFe(int nCFe, int cNF)
{
    // These parts add up to 43 digits: 2+4+14+2+9+6+6. Padding turns 12 into 000012 but does not
    // shorten, so a number above 999999 would make the key too long.
    const QString sem = QStringLiteral("35") + QStringLiteral("2405") + QStringLiteral("11222333000181")
        + QStringLiteral("59") + QStringLiteral("900004019")
        + QString::number(nCFe).rightJustified(6, QLatin1Char('0'))
        + QString::number(cNF).rightJustified(6, QLatin1Char('0'));
    int digito = 0;
    // The check digit is computed over the 43 digits and appended as the 44th.
    GerarDigito(digito, sem);
    return sem + QString::number(digito);
}

namespace {

// State, model, SAT series and issuer CNPJ repeat the literals in chaveCFe; change them together
// or key and document disagree.
void emitente(cfe::TCFe& c)
{
    c.ide.cUF = 35;
    c.ide.modelo = 59;
    c.ide.nserieSAT = 900004019;
    c.ide.numeroCaixa = 1;
    c.ide.tpAmb = TpcnTipoAmbiente::taProducao;
    c.ide.CNPJ = QStringLiteral("16716114000172");
    c.Emit.CNPJ = QStringLiteral("11222333000181");
    c.Emit.xNome = QStringLiteral("MERCADO BOM PREÇO LTDA");
    c.Emit.xFant = QStringLiteral("MERCADO BOM PREÇO");
    c.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    c.Emit.EnderEmit.nro = QStringLiteral("7");
    c.Emit.EnderEmit.xCpl = QStringLiteral("LOJA 2");
    c.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    c.Emit.EnderEmit.xMun = QStringLiteral("SÃO PAULO");
    // The integer drops the leading zero; the receipt is expected to show 01001-000.
    c.Emit.EnderEmit.CEP = 1001000;
    c.Emit.IE = QStringLiteral("111111111111");
    c.Emit.IM = QStringLiteral("123456");
    c.Emit.cRegTrib = TpcnRegTrib::RTSimplesNacional;
}

// Returns the stored item so that the caller can add discounts, surcharges or taxes to it.
cfe::TDetCollectionItem& item(cfe::TCFe& c, const char* codigo, const QString& descricao, const char* quantidade,
                              const char* unidade, double unitario, const char* total)
{
    cfe::TDetCollectionItem& d = c.Det.New();
    // Counted after New(), so numbering starts at 1.
    d.nItem = int(c.Det.Count());
    d.Prod.cProd = QString::fromLatin1(codigo);
    d.Prod.xProd = descricao;
    d.Prod.qCom = moeda(quantidade);
    d.Prod.uCom = QString::fromLatin1(unidade);
    d.Prod.vUnCom = unitario;
    d.Prod.vProd = moeda(total);
    d.Prod.CFOP = QStringLiteral("5102");
    return d;
}

} // namespace

cfe::TCFe cfeVenda()
{
    cfe::TCFe c;
    emitente(c);
    c.ide.nCFe = 1234;
    c.ide.cNF = 123456;
    c.ide.setDEmi(QDate(2024, 5, 10));
    c.ide.setHEmi(QTime(9, 1, 2));
    c.ide.assinaturaQRCODE = assinaturaQRCode('v');
    c.infCFe.ID = chaveCFe(1234, 123456);
    c.Dest.CNPJCPF = QStringLiteral("12345678909");
    c.Dest.xNome = QStringLiteral("JOSÉ DA SILVA");

    // Line totals are rounded to cents: 10.532 x 5.879 = 61.917628 gives 61.92, and 0.350 x 15.99
    // = 5.5965 gives 5.60.
    cfe::TDetCollectionItem& cafe = item(c, "001", QStringLiteral("CAFÉ TORRADO 500G"), "2", "UN", 12.90, "25.80");
    cafe.Prod.cEAN = QStringLiteral("7891000315507");
    cafe.Prod.vDesc = moeda("0.80");
    cafe.Imposto.vItem12741 = moeda("3.10");
    cfe::TDetCollectionItem& gasolina = item(c, "002", QStringLiteral("GASOLINA COMUM"), "10.532", "L", 5.879, "61.92");
    gasolina.Prod.EhCombustivel = true;
    gasolina.Imposto.vItem12741 = moeda("15.00");
    cfe::TDetCollectionItem& pao = item(c, "003", QStringLiteral("PÃO FRANCÊS"), "0.350", "KG", 15.99, "5.60");
    pao.Prod.vOutro = moeda("0.40");

    // 25.80 + 61.92 + 5.60 = 93.32; less 0.80 and plus 0.40 gives 92.92. The item taxes 3.10 +
    // 15.00 give 18.10, and 100.00 paid leaves 7.08 change.
    c.Total.ICMSTot.vProd = moeda("93.32");
    c.Total.ICMSTot.vDesc = moeda("0.80");
    c.Total.ICMSTot.vOutro = moeda("0.40");
    c.Total.vCFe = moeda("92.92");
    c.Total.vCFeLei12741 = moeda("18.10");
    cfe::TMPCollectionItem& dinheiro = c.Pagto.New();
    dinheiro.cMP = TpcnCodigoMP::mpDinheiro;
    dinheiro.vMP = moeda("50.00");
    cfe::TMPCollectionItem& cartao = c.Pagto.New();
    cartao.cMP = TpcnCodigoMP::mpCartaodeCredito;
    cartao.vMP = moeda("50.00");
    c.Pagto.vTroco = moeda("7.08");
    // The semicolon is expected to print as a line break.
    c.InfAdic.infCpl = QStringLiteral("Pedido 123;Volte sempre");
    cfe::TobsFiscoCollectionItem& obs = c.obsFisco.New();
    obs.xCampo = QStringLiteral("xCampo1");
    obs.xTexto = QStringLiteral("Texto ao fisco");
    c.Entrega.xLgr = QStringLiteral("AV PAULISTA");
    c.Entrega.nro = QStringLiteral("1000");
    c.Entrega.xCpl = QStringLiteral("AP 12");
    c.Entrega.xBairro = QStringLiteral("BELA VISTA");
    c.Entrega.xMun = QStringLiteral("SÃO PAULO");
    c.Entrega.UF = QStringLiteral("SP");
    return c;
}

cfe::TCFe cfeSimples()
{
    cfe::TCFe c;
    emitente(c);
    // Has to follow emitente(), which fills this field in.
    c.Emit.IM.clear();
    c.ide.nCFe = 12;
    c.ide.cNF = 654321;
    c.ide.setDEmi(QDate(2024, 5, 10));
    c.ide.setHEmi(QTime(14, 5, 9));
    c.ide.assinaturaQRCODE = assinaturaQRCode('s');
    c.infCFe.ID = chaveCFe(12, 654321);
    item(c, "10", QStringLiteral("REFRIGERANTE 2L"), "1", "UN", 10.50, "10.50");
    c.Total.ICMSTot.vProd = moeda("10.50");
    c.Total.vCFe = moeda("10.50");
    c.Pagto.New().vMP = moeda("10.50");
    return c;
}

cfe::TCFeCanc cfeCancelamento(const cfe::TCFe& venda)
{
    cfe::TCFeCanc c;
    // The cancellation takes the number after the sale's, so 1234 gives 1235.
    const int nCFe = venda.ide.nCFe + 1;
    c.infCFe.ID = chaveCFe(nCFe, 777888);
    // The reference to the sale carries the CFe prefix, unlike the bare digits kept in both ID
    // fields.
    c.infCFe.chCanc = QStringLiteral("CFe") + venda.infCFe.ID;
    c.infCFe.setDEmi(QDate(2024, 5, 10));
    c.infCFe.setHEmi(QTime(9, 10, 0));
    c.ide.cUF = 35;
    c.ide.modelo = 59;
    c.ide.nserieSAT = 900004019;
    c.ide.nCFe = nCFe;
    c.ide.cNF = 777888;
    c.ide.setDEmi(QDate(2024, 5, 10));
    c.ide.setHEmi(QTime(9, 10, 0));
    c.ide.assinaturaQRCODE = assinaturaQRCode('c');
    c.Emit.CNPJ = venda.Emit.CNPJ;
    c.Emit.xNome = venda.Emit.xNome;
    // Consumer and total come from the sale because the cancellation's own QR code content
    // includes them.
    c.Dest.CNPJCPF = venda.Dest.CNPJCPF;
    c.Total.vCFe = venda.Total.vCFe;
    return c;
}

// Callers expect an empty string when the text matches its reference.
QString referencia(const QString& nome, const QString& texto)
{
    return compararComReferencia(caminhoFonte(u"/fiscal/sat/impressao/tests/golden"), nome, texto);
}

} // namespace quorel::teste
