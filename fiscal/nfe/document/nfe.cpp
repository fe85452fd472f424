/*
 * Holds the parts of the NF-e document model that need real code: two text conversions, the deep
 * copy of a whole note and loading from XML. Loading is delegated to the TNFeR reader, which fills
 * the note it was built on.
 */
#include "fiscal/nfe/document/nfe.h"

#include "fiscal/nfe/document/nfer.h"

#include <cmath>

namespace quorel {

QString TInfNFe::VersaoStr() const
{
    // Two fixed decimals, so 4 gives versao="4.00".
    return QStringLiteral("versao=\"") + QString::number(Versao(), 'f', 2) + u'"';
}

QString TveicProd::CombDescricao() const
{
    static constexpr QStringView kTextos[] = {
        u"01 - ALCOOL", u"02 - GASOLINA", u"03 - DIESEL", u"04 - GASOGENIO", u"05 - GAS METANO",
        u"06 - ELETRICO/FONTE INTERNA", u"07 - ELETRICO/FONTE EXTERNA", u"08 - GASOL/GAS NATURAL COMBUSTIVEL",
        u"09 - ALCOOL/GAS NATURAL COMBUSTIVEL", u"10 - DIESEL/GAS NATURAL COMBUSTIVEL",
        u"11 - VIDE/CAMPO/OBSERVACAO", u"12 - ALCOOL/GAS NATURAL VEICULAR", u"13 - GASOLINA/GAS NATURAL VEICULAR",
        u"14 - DIESEL/GAS NATURAL VEICULAR", u"15 - GAS NATURAL VEICULAR", u"16 - ALCOOL/GASOLINA",
        u"17 - GASOLINA/ALCOOL/GAS NATURAL", u"18 - GASOLINA/ELETRICO"};
    bool ok = false;
    const int codigo = tpComb.trimmed().toInt(&ok);
    // "2" and "02" both give "02 - GASOLINA"; text that is not a number from 1 to 18 comes back
    // unchanged.
    if (ok && codigo >= 1 && codigo <= 18) return kTextos[codigo - 1].toString();
    return tpComb;
}

// Copies member by member, so a new TNFe member must be added here or copies will lack it.
void TNFe::Assign(const TNFe& s)
{
    if (&s == this) return;
    infNFe.Assign(s.infNFe);
    Ide = s.Ide;
    Emit = s.Emit;
    Avulsa = s.Avulsa;
    Dest = s.Dest;
    Retirada = s.Retirada;
    Entrega = s.Entrega;
    autXML.Assign(s.autXML);
    Det.Assign(s.Det);
    Total = s.Total;
    Transp = s.Transp;
    Cobr = s.Cobr;
    pag.Assign(s.pag);
    // The change amount sits beside the payment list's items and is copied separately.
    pag.vTroco = s.pag.vTroco;
    infIntermed = s.infIntermed;
    InfAdic = s.InfAdic;
    exporta = s.exporta;
    compra = s.compra;
    cana = s.cana;
    infNFeSupl = s.infNFeSupl;
    signature.Assign(s.signature);
    procNFe.Assign(s.procNFe);
    infRespTec = s.infRespTec;
}

bool TNFe::SetXMLString(const QString& AValue)
{
    TNFeR leitor(*this);
    leitor.Leitor.Arquivo = AValue;
    return leitor.LerXml();
}

} // namespace quorel
