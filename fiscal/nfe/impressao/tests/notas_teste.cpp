/*
 * Builds notes and events from fixed data and hands rendered texts on for comparison with stored
 * references. Each note starts in identificar, which fills the header, issuer and authorisation
 * and derives the access key; its builder then adds items, totals and payments whose amounts have
 * to agree with one another. The event builders copy the key, issuer and protocol out of a
 * finished note, so the note must be built first. Dates, numbers and key inputs are constants, so
 * a layout sees the same data on every run.
 */
#include "testsupport/fontes.h"
#include "notas_teste.h"

#include "fiscal/core/tables/chave.h"
#include "testsupport/referencias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorel::teste {

// The text must be a valid amount with a point as decimal separator, such as "51.80": the parse
// result is dereferenced without a check.
Currency c(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

// Keeps just the digits of infNFe.ID, which drops the "NFe" prefix. The ID must already be set;
// with an empty one the result is empty.
QString chaveDe(const TNFe& nfe)
{
    QString d;
    for (const QChar ch : nfe.infNFe.ID)
        if (ch.isDigit())
            d += ch;
    return d;
}

namespace {

// Must run before the access key is generated, because the key takes the CNPJ set here.
void emitente(TNFe& n)
{
    TEmit& e = n.Emit;
    e.CNPJCPF = QStringLiteral("11222333000181");
    e.xNome = QStringLiteral("MERCEARIA SÃO JOÃO LTDA");
    e.xFant = QStringLiteral("MERCEARIA SÃO JOÃO");
    e.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    e.EnderEmit.nro = QStringLiteral("100");
    e.EnderEmit.xCpl = QStringLiteral("LOJA 2");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    // The municipality code starts with 35, the same state code that identificar puts in cUF and
    // in the key.
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QStringLiteral("SÃO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    // The postcode is a number, so the leading zero of 01001-000 is dropped; written in the
    // source, that zero would make the literal octal.
    e.EnderEmit.CEP = 1001000;
    e.EnderEmit.fone = QStringLiteral("1133334444");
    e.IE = QStringLiteral("110042490114");
    e.CRT = TpcnCRT::crtRegimeNormal;
}

// Everything the two note models have in common. The order matters: Ide and the issuer feed the
// key, the key becomes the ID, and chNFe is read back from that ID.
void identificar(TNFe& n, int modelo, int numero)
{
    n.infNFe.setVersao(4.0);
    TIde& ide = n.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = numero;
    ide.dEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 30, 0));
    ide.dSaiEnt = QDateTime(QDate(2026, 7, 15), QTime(11, 0, 0));
    ide.tpNF = TpcnTipoNFe::tnSaida;
    ide.cMunFG = 3550308;
    // Model 65 gets the NFC-e print type; any other model falls to the portrait DANFE.
    ide.tpImp = modelo == 65 ? TpcnTipoImpressao::tiNFCe : TpcnTipoImpressao::tiRetrato;
    ide.tpEmis = TpcnTipoEmissao::teNormal;
    ide.tpAmb = TpcnTipoAmbiente::taProducao;
    ide.indFinal = TpcnConsumidorFinal::cfConsumidorFinal;
    ide.verProc = QStringLiteral("Quorel 1.0");
    emitente(n);
    n.infNFe.ID = QStringLiteral("NFe")
        + GerarChaveAcesso(35, ide.dEmi, n.Emit.CNPJCPF, ide.serie, ide.nNF, 1, ide.cNF, modelo);
    n.procNFe.cStat = 100;
    n.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    n.procNFe.nProt = QStringLiteral("135260000123456");
    n.procNFe.dhRecbto = QDateTime(QDate(2026, 7, 15), QTime(10, 30, 5));
    // Taken from the ID rather than typed again, so the protocol refers to the same key as the
    // note even if a key input changes.
    n.procNFe.chNFe = chaveDe(n);
    n.signature.DigestValue = QStringLiteral("2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
}

// Appends one item and returns a reference to it, so the caller can override single fields. The
// total is not calculated: the caller must pass qtd times unitario, as in 2 x 25.9 = "51.80". The
// ICMS base is that full total, and the tax is 18% of it, 9.324 before conversion to Currency.
TDetCollectionItem& item(TNFe& n, int numero, const QString& descricao, const char* qtd, double unitario,
                         const char* total)
{
    TDetCollectionItem& d = n.Det.New();
    TProd& p = d.Prod;
    p.nItem = numero;
    p.cProd = QString::number(1000 + numero);
    p.cEAN = QStringLiteral("SEM GTIN");
    p.xProd = descricao;
    p.NCM = QStringLiteral("21069090");
    p.CFOP = QStringLiteral("5102");
    p.uCom = p.uTrib = QStringLiteral("UN");
    p.qCom = p.qTrib = c(qtd);
    p.vUnCom = p.vUnTrib = unitario;
    p.vProd = c(total);
    d.Imposto.ICMS.CST = TpcnCSTIcms::cst00;
    d.Imposto.ICMS.vBC = c(total);
    d.Imposto.ICMS.pICMS = c("18");
    d.Imposto.ICMS.vICMS = Currency::fromDouble(c(total).toDouble() * 0.18);
    return d;
}

} // namespace

// The amounts are written by hand and must be changed together: 51.80 + 8.49 = 60.29 in products,
// less 0.49 of discount gives 59.80, and 50 + 20 paid leaves 10.20 of change.
TNFe nfceAutorizada()
{
    TNFe n;
    identificar(n, 65, 4242);
    TDetCollectionItem& a = item(n, 1, QStringLiteral("ARROZ TIPO 1 5KG"), "2", 25.9, "51.80");
    a.Prod.cEAN = QStringLiteral("7891234567895");
    TDetCollectionItem& b = item(n, 2, QStringLiteral("FEIJÃO CARIOCA 1KG"), "1", 8.49, "8.49");
    // The discount stays out of vProd, which remains 8.49; it is taken off in the note total.
    b.Prod.vDesc = c("0.49");
    TICMSTot& t = n.Total.ICMSTot;
    t.vBC = c("60.29");
    t.vICMS = c("10.85");
    t.vProd = c("60.29");
    t.vDesc = c("0.49");
    t.vNF = c("59.80");
    t.vTotTrib = c("12.34");
    TpagCollectionItem& p1 = n.pag.New();
    p1.tPag = TpcnFormaPagamento::fpDinheiro;
    p1.vPag = c("50");
    TpagCollectionItem& p2 = n.pag.New();
    // Brand and authorisation code are both filled, so each option of DescricaoPagamentos has
    // something to print for this payment.
    p2.tPag = TpcnFormaPagamento::fpCartaoCredito;
    p2.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    p2.tBand = TpcnBandeiraCartao::bcVisa;
    p2.cAut = QStringLiteral("123456");
    p2.vPag = c("20");
    n.pag.vTroco = c("10.20");
    n.Dest.CNPJCPF = QStringLiteral("12345678909");
    n.Dest.xNome = QStringLiteral("JOSÉ DA SILVA");
    n.InfAdic.infCpl = QStringLiteral("Volte sempre!;Troca em até 7 dias.");
    // Embeds the key through chaveDe, so this has to follow identificar.
    n.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + chaveDe(n)
        + QStringLiteral("|2|1|1|0C2B6A0E3F1D5C7B9A8E6F4D2C0B1A3E5F7D9C8B");
    n.infNFeSupl.urlChave = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta");
    return n;
}

// Totals follow from the item count. With itens = 2, products come to 27.00, ICMS to 4.86 and,
// with 25 of freight, the note to 52.00. With zero or less the loop adds no item, while the other
// groups are still filled.
TNFe nfeCompleta(int itens)
{
    TNFe n;
    identificar(n, 55, 1234);
    TDest& d = n.Dest;
    d.CNPJCPF = QStringLiteral("04252011000110");
    d.xNome = QStringLiteral("DISTRIBUIDORA BOA VISTA COMÉRCIO DE ALIMENTOS LTDA");
    d.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
    d.EnderDest.nro = QStringLiteral("2000");
    d.EnderDest.xCpl = QStringLiteral("GALPÃO 3");
    d.EnderDest.xBairro = QStringLiteral("JARDIM AMÉRICA");
    d.EnderDest.xMun = QStringLiteral("RIO DE JANEIRO");
    d.EnderDest.UF = QStringLiteral("RJ");
    d.EnderDest.CEP = 20040002;
    d.EnderDest.fone = QStringLiteral("2125550000");
    d.IE = QStringLiteral("86123456");
    Currency soma;
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& it = item(n, i, QStringLiteral("PRODUTO DE TESTE NÚMERO %1 EMBALAGEM COM 12 UNIDADES").arg(i),
                                      "3", 4.5, "13.50");
        // Replaces the numeric code given by item() with a zero-padded one: item 7 becomes P00007.
        it.Prod.cProd = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        soma += it.Prod.vProd;
    }
    TICMSTot& t = n.Total.ICMSTot;
    t.vProd = soma;
    t.vBC = soma;
    t.vICMS = Currency::fromDouble(soma.toDouble() * 0.18);
    t.vFrete = c("25");
    // Invoice, instalments and payment below all read vNF, so it must be final here.
    t.vNF = soma + t.vFrete;
    n.Transp.modFrete = TpcnModalidadeFrete::mfContaDestinatario;
    n.Transp.Transporta.CNPJCPF = QStringLiteral("33000167000101");
    n.Transp.Transporta.xNome = QStringLiteral("TRANSPORTES RÁPIDOS LTDA");
    n.Transp.Transporta.xEnder = QStringLiteral("RODOVIA DUTRA KM 10");
    n.Transp.Transporta.xMun = QStringLiteral("GUARULHOS");
    n.Transp.Transporta.UF = QStringLiteral("SP");
    n.Transp.Transporta.IE = QStringLiteral("336123456117");
    n.Transp.veicTransp.placa = QStringLiteral("ABC1D23");
    n.Transp.veicTransp.UF = QStringLiteral("SP");
    for (int v = 1; v <= 2; ++v) {
        TVolCollectionItem& vol = n.Transp.Vol.New();
        vol.qVol = 10 * v;
        vol.esp = QStringLiteral("CAIXA");
        vol.marca = QStringLiteral("BOA VISTA");
        vol.nVol = QString::number(v);
        vol.pesoB = c("120.5");
        vol.pesoL = c("110.25");
    }
    n.Cobr.Fat.nFat = QStringLiteral("1234");
    n.Cobr.Fat.vOrig = t.vNF;
    n.Cobr.Fat.vLiq = t.vNF;
    for (int i = 1; i <= 3; ++i) {
        TDupCollectionItem& dup = n.Cobr.Dup.New();
        dup.nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        // Due dates fall 30, 60 and 90 days after issue: 14 August, 13 September and 13 October
        // 2026. The null QTime becomes midnight, since the date is valid.
        dup.dVenc = QDateTime(QDate(2026, 7, 15).addDays(30 * i), QTime());
        dup.vDup = Currency::fromDouble(t.vNF.toDouble() / 3.0);
    }
    TpagCollectionItem& p = n.pag.New();
    p.tPag = TpcnFormaPagamento::fpBoletoBancario;
    p.vPag = t.vNF;
    // The semicolon gives ManterInformacoesDadosAdicionais a line break to make.
    n.InfAdic.infCpl = QStringLiteral("PEDIDO 5566; ENTREGA AGENDADA");
    n.InfAdic.infAdFisco = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP");
    return n;
}

namespace {
// Empties the list before adding, so the event is always at index 0, where both callers go on to
// fill it. The id joins the type code 110111, the note's key and the sequence 01, which has to
// match nSeqEvento.
void eventoBase(TEventoNFe& lista, const TNFe& nfe, TpcnTpEvento tipo)
{
    lista.Evento.Clear();
    TInfEventoCollectionItem& e = lista.Evento.New();
    e.InfEvento.id = QStringLiteral("ID110111") + chaveDe(nfe) + QStringLiteral("01");
    e.InfEvento.chNFe = chaveDe(nfe);
    e.InfEvento.CNPJ = nfe.Emit.CNPJCPF;
    e.InfEvento.tpEvento = tipo;
    e.InfEvento.nSeqEvento = 1;
    e.InfEvento.versaoEvento = QStringLiteral("1.00");
    e.InfEvento.dhEvento = QDateTime(QDate(2026, 7, 15), QTime(11, 15, 0));
    e.RetInfEvento.tpAmb = TpcnTipoAmbiente::taProducao;
    e.RetInfEvento.cStat = 135;
    e.RetInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
    e.RetInfEvento.nProt = QStringLiteral("135260000999888");
    e.RetInfEvento.dhRegEvento = QDateTime(QDate(2026, 7, 15), QTime(11, 15, 30));
}
} // namespace

void eventoCancelamento(TEventoNFe& lista, const TNFe& nfe)
{
    eventoBase(lista, nfe, TpcnTpEvento::teCancelamento);
    // This is the protocol that authorised the note; the one in RetInfEvento belongs to the
    // registration of the event itself.
    lista.Evento[0].InfEvento.detEvento.nProt = nfe.procNFe.nProt;
    lista.Evento[0].InfEvento.detEvento.xJust = QStringLiteral("Venda cancelada a pedido do cliente");
}

void eventoCartaCorrecao(TEventoNFe& lista, const TNFe& nfe)
{
    eventoBase(lista, nfe, TpcnTpEvento::teCCe);
    // eventoBase writes the id with the cancellation code 110111, so it is rebuilt here with
    // 110110 to agree with teCCe.
    lista.Evento[0].InfEvento.id = QStringLiteral("ID110110") + chaveDe(nfe) + QStringLiteral("01");
    lista.Evento[0].InfEvento.detEvento.xCorrecao = QStringLiteral("Onde se lê CAIXA leia-se FARDO;Peso bruto 121,0 kg");
    lista.Evento[0].InfEvento.detEvento.setxCondUso(QString());
}

QString pastaCompartilhada()
{
    return caminhoFonte();
}

// nome is the reference's name within the golden folder, which is resolved through caminhoFonte
// like the shared folder above.
QString compararReferencia(const QString& nome, const QString& texto)
{
    return compararComReferencia(caminhoFonte(u"/fiscal/nfe/impressao/tests/golden"), nome, texto);
}

} // namespace quorel::teste
