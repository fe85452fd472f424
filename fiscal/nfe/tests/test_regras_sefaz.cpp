// The business rules against the tax-authority simulator: notes the rules pass are authorised by
// it, and a note the rules refuse for a reason the simulator also judges (totals, payments, the
// clock, the key's code, environment, state) is refused by it with the same code.
#include "testsupport/juizes.h"
#include "apoio_leitura.h"
#include "regras_apoio.h"
#include "dono_simulador.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// Used as the description of the first item of an NFC-e; an NF-e carries its own wording in the
// recipient's name.
const QString kHomologacao = u"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"_s;

// A valid note as the simulator's homologation environment wants it, issued a minute ago.
TNFe notaHomologacao(int modelo, int nNF)
{
    TNFe n = notaValida(modelo);
    // The simulator is started for this issuer, so the note must bear the same CNPJ.
    n.Emit.CNPJCPF = kEmitenteSimulador;
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    n.Ide.dEmi = agoraSP();
    n.Ide.nNF = nNF;
    // Varies with the number and stays different from it: note 501 gets 58204418. A code equal to
    // the number is refused with 897, as a case below shows.
    n.Ide.cNF = 58203917 + nNF;
    if (modelo == 65)
        n.Det[0].Prod.xProd = kHomologacao;
    else
        n.Dest.xNome = u"NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"_s;
    return n;
}

void pagoExato(TNFe& n)
{
    // Reads vNF, so it must run after the total has its final value.
    n.pag[0].vPag = n.Total.ICMSTot.vNF;
    n.pag.vTroco = {};
}

// One note for both judges. The change is a plain function pointer, so the lambdas given to it
// cannot capture anything.
struct CasoSimulador {
    const char* nome;
    int modelo;
    void (*mudar)(TNFe&);
    int cStat; // 100: authorised and no rule fires; otherwise the code both must give
};

// Signs each note, checks it with the rules and posts it; both judgements must agree.
void conferirNoSimulador(const std::vector<CasoSimulador>& casos)
{
    if (!SimuladorSefaz::disponivel())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    // The simulator answers for SP, which is what makes a note from an RJ issuer fail with 226.
    SimuladorSefaz sim(kEmitenteSimulador, opcoesSimulador({u"--uf"_s, u"SP"_s}));
    QString erro;
    ASSERT_TRUE(sim.iniciar(&erro)) << erro;

    // Incremented before use, so the first note is 501 and no two notes in a run share a number,
    // which could be refused as a duplicate.
    int numero = 500;
    for (const CasoSimulador& caso : casos) {
        SCOPED_TRACE(caso.nome);
        DonoSimulador dono(sim.pfx(), sim.ca(), caso.modelo);
        TNotasFiscais notas(dono);
        NotaFiscal& nota = notas.Add();
        nota.NFe() = notaHomologacao(caso.modelo, ++numero);
        // Must come before the signing, because a change made afterwards would no longer match the
        // signature.
        caso.mudar(nota.NFe());
        nota.Assinar();
        // A note that fails the schema ends the whole run here, since neither judge could then say
        // anything about the business rules.
        ASSERT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto;

        const bool passou = nota.ValidarRegrasdeNegocios();
        // Posted even when the rules refuse the note; the point is to compare the two answers.
        const QString resposta = autorizarNoSimulador(sim, dono.SSL(), nota.XMLAssinado());
        const int cStat = cStatProtocolo(resposta);
        if (caso.cStat == 100) {
            EXPECT_TRUE(passou) << nota.ErroRegrasdeNegocios;
        } else {
            EXPECT_FALSE(passou);
            // The line break before the code and the dash after it tie the match to the start of a
            // line, as in 564- after a break, so the same digits inside a message do not count.
            // Other lines may be present too.
            EXPECT_TRUE(nota.ErroRegrasdeNegocios.contains(QStringLiteral("\r\n%1-").arg(caso.cStat)))
                << nota.ErroRegrasdeNegocios;
        }
        EXPECT_EQ(cStat, caso.cStat) << resposta;
    }
}

// Two items, one with a discount and one with other expenses, paid by card and cash with change.
void nfceDoisItens(TNFe& n)
{
    // The second item brings the products to 21.00. Less 0.50 of discount and plus 1.00 of other
    // expenses, the total is 21.50.
    TDetCollectionItem& d = novoItem(n, 2);
    d.Prod.cEAN = d.Prod.cEANTrib = u"7891000315507"_s;
    d.Prod.vOutro = dinheiro("1");
    n.Det[0].Prod.vDesc = dinheiro("0.50");
    TICMSTot& t = n.Total.ICMSTot;
    t.vBC += d.Imposto.ICMS.vBC;
    t.vICMS += d.Imposto.ICMS.vICMS;
    t.vProd += d.Prod.vProd;
    t.vPIS += d.Imposto.PIS.vPIS;
    t.vCOFINS += d.Imposto.COFINS.vCOFINS;
    t.vDesc = dinheiro("0.50");
    t.vOutro = dinheiro("1");
    t.vNF = dinheiro("21.50");
    n.pag[0].tPag = TpcnFormaPagamento::fpCartaoDebito;
    n.pag[0].vPag = dinheiro("5");
    n.pag[0].tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    TpagCollectionItem& dinheiroVivo = n.pag.New();
    dinheiroVivo.tPag = TpcnFormaPagamento::fpDinheiro;
    dinheiroVivo.vPag = dinheiro("20");
    // 5.00 by card and 20.00 in cash make 25.00, and 25.00 - 21.50 = 3.50.
    n.pag.vTroco = dinheiro("3.50");
}

// Freight and insurance on the item, invoiced in two instalments paid by bank slip.
void nfeFreteEFatura(TNFe& n)
{
    n.Transp.modFrete = TpcnModalidadeFrete::mfContaEmitente;
    n.Det[0].Prod.vFrete = n.Total.ICMSTot.vFrete = dinheiro("4");
    n.Det[0].Prod.vSeg = n.Total.ICMSTot.vSeg = dinheiro("1.50");
    // 10.50 of product + 4.00 of freight + 1.50 of insurance = 16.00, the figure the invoice
    // repeats.
    n.Total.ICMSTot.vNF = dinheiro("16");
    TFat& f = n.Cobr.Fat;
    f.nFat = u"FAT1"_s;
    f.vOrig = f.vLiq = dinheiro("16");
    // Instalments 001 and 002 fall due 30 and 60 days after the issue. Two of 8.00 add up to the
    // invoice's net value of 16.00.
    for (int i = 1; i <= 2; ++i) {
        TDupCollectionItem& dup = n.Cobr.Dup.New();
        dup.nDup = QStringLiteral("00%1").arg(i);
        dup.dVenc = QDateTime(n.Ide.dEmi.date().addDays(30 * i), QTime(0, 0));
        dup.vDup = dinheiro("8");
    }
    n.pag[0].tPag = TpcnFormaPagamento::fpBoletoBancario;
    n.pag[0].indPag = TpcnIndicadorPagamento::ipPrazo;
    pagoExato(n);
}

// ICMS relieved under CST 40: the total may keep it or have it taken off.
void nfeDesonerada(TNFe& n)
{
    TICMS& icms = n.Det[0].Imposto.ICMS;
    icms.CST = TpcnCSTIcms::cst40;
    // No ICMS is charged under this CST, so base, rate and value go to zero, and the note's totals
    // follow below to avoid 531 and 532. The 1.89 moves to the relieved amount.
    icms.vBC = icms.pICMS = icms.vICMS = {};
    icms.vICMSDeson = dinheiro("1.89");
    icms.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiOutros;
    TICMSTot& t = n.Total.ICMSTot;
    t.vBC = t.vICMS = {};
    t.vICMSDeson = dinheiro("1.89");
}

TEST(RegrasSimulador, NotasAceitasPelasRegrasSaoAutorizadas)
{
    conferirNoSimulador({
        {"NFC-e de um item", 65, [](TNFe&) {}, 100},
        {"NFC-e de dois itens com desconto, outras despesas e troco", 65, nfceDoisItens, 100},
        {"NFC-e com GTIN", 65, [](TNFe& n) { n.Det[0].Prod.cEAN = n.Det[0].Prod.cEANTrib = u"7891000315507"_s; }, 100},
        {"NF-e com frete, seguro e duas parcelas", 55, nfeFreteEFatura, 100},
        {"NF-e desonerada com o ICMS no total", 55,
         [](TNFe& n) {
        nfeDesonerada(n);
        pagoExato(n);
         },
         100},
        {"NF-e desonerada com o ICMS abatido do total", 55,
         [](TNFe& n) {
        nfeDesonerada(n);
        // 10.50 - 1.89 = 8.61. It comes before pagoExato(), which copies the total into the
        // payment.
        n.Total.ICMSTot.vNF = dinheiro("8.61");
        pagoExato(n);
         },
         100},
        });
}

// Each note has one fault that both judges must name by the same code. The dates are shifted by
// ten minutes or 31 days, far enough that the time spent signing and posting does not alter the
// outcome.
TEST(RegrasSimulador, NotasRecusadasPelasRegrasSaoRecusadasComOMesmoCodigo)
{
    conferirNoSimulador({
        {"total dos produtos a 0,01", 65, [](TNFe& n) { n.Total.ICMSTot.vProd += dinheiro("0.01"); }, 564},
        {"total da nota a 0,10", 65,
         [](TNFe& n) {
        n.Total.ICMSTot.vNF = dinheiro("10.60");
        // 20.00 - 10.60 = 9.40. The change follows the wrong total, so 610 is reported rather than
        // 869.
        n.pag.vTroco = dinheiro("9.40");
         },
         610},
        {"pago a menos", 65,
         [](TNFe& n) {
        n.pag[0].vPag = dinheiro("10");
        n.pag.vTroco = {};
         },
         865},
                        {"pago a mais sem troco", 65, [](TNFe& n) { n.pag.vTroco = {}; }, 866},
                        {"troco errado", 65, [](TNFe& n) { n.pag.vTroco = dinheiro("5"); }, 869},
                        {"NFC-e emitida há 10 minutos", 65, [](TNFe& n) { n.Ide.dEmi = relogioSP().addSecs(-10 * 60); }, 704},
                        {"emitida 10 minutos adiante", 65, [](TNFe& n) { n.Ide.dEmi = relogioSP().addSecs(10 * 60); }, 703},
                        {"NF-e de 31 dias atrás", 55, [](TNFe& n) { n.Ide.dEmi = relogioSP().addDays(-31); }, 228},
                        {"código numérico igual ao número", 65, [](TNFe& n) { n.Ide.cNF = n.Ide.nNF; }, 897},
                        {"ambiente de produção", 65, [](TNFe& n) { n.Ide.tpAmb = TpcnTipoAmbiente::taProducao; }, 252},
                        {"contingência informada em emissão normal", 65,
                         [](TNFe& n) {
        // Contingency data is given while the emission type stays normal, and that contradiction
        // is what 556 refuses.
        n.Ide.dhCont = agoraSP().addSecs(-3600);
        n.Ide.xJust = u"Falha de comunicação com a SEFAZ autorizadora"_s;
                         },
                         556},
        {"emitente do RJ", 65,
         [](TNFe& n) {
        // State code, municipality and address all move to RJ together (3304557 begins with 33),
        // so the note agrees with itself and the state is the one thing to refuse.
        n.Ide.cUF = 33;
        n.Ide.cMunFG = n.Emit.EnderEmit.cMun = 3304557;
        n.Emit.EnderEmit.xMun = u"Rio de Janeiro"_s;
        n.Emit.EnderEmit.UF = u"RJ"_s;
         },
         226},
        });
}

} // namespace
