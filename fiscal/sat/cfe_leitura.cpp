#include "fiscal/sat/cfe_leitura.h"

#include "base/errors.h"
#include "fiscal/sat/cfe_comum.h"

namespace quorel::cfe {

namespace {

constexpr Currency kVersao007 = Currency::fromRaw(700);
constexpr Currency kVersao008 = Currency::fromRaw(800);

// Field readers over the tag reader's current group.
struct Campos {
    TLeitor& l;
    QString texto(const QString& tag) const { return l.rCampo(tcStr, tag).toString(); }
    int inteiro(const QString& tag) const { return l.rCampo(tcInt, tag).toInt(); }
    // Numbers are kept with the model's four places.
    Currency decimal(const QString& tag) const { return Currency::fromDouble(l.rCampo(tcDe4, tag).toDouble()); }
    QDate data(const QString& tag) const { return l.rCampo(tcDatCFe, tag).toDateTime().date(); }
    QTime hora(const QString& tag) const
    {
        const QDateTime dt = l.rCampo(tcHorCFe, tag).toDateTime();
        return dt.isNull() ? QTime(0, 0) : dt.time();
    }
};

// The item text: from the first "<det nItem=" of the stretch to the end of its first "</det>".
QString proximoItem(const QString& trecho)
{
    const qsizetype inicio = trecho.indexOf(u"<det nItem=");
    const qsizetype fim = trecho.indexOf(u"</det>");
    if (inicio < 0 || fim < 0 || fim < inicio) return {};
    return trecho.mid(inicio, fim + 6 - inicio);
}

int paraInteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

} // namespace

bool TCFeR::LerXml()
{
    TCFe& cfe = *CFe;
    const Campos c{Leitor};
    const QString documento = Leitor.Arquivo;

    // 1. The quote of the attributes decides how item numbers are cut.
    const QChar aspas = documento.contains(u"versao='") ? u'\'' : u'"';

    // 2. A signed text replaces the model.
    if (documento.contains(u"<nserieSAT>")) cfe.Clear();

    // 3.
    if (!Leitor.rExtrai(1, QStringLiteral("infCFe")).isEmpty()) {
        cfe.infCFe.ID = Leitor.rAtributo(QStringLiteral("Id")).toUpper().remove(QStringLiteral("CFE"));
        if (const auto v = Currency::parse(Leitor.rAtributo(QStringLiteral("versao")))) cfe.infCFe.versao = *v;
        if (const auto v = Currency::parse(Leitor.rAtributo(QStringLiteral("versaoDadosEnt"))))
            cfe.infCFe.versaoDadosEnt = *v;
        bool ok = false;
        const int sb = Leitor.rAtributo(QStringLiteral("versaoSB")).toInt(&ok);
        if (ok) cfe.infCFe.versaoSB = sb;
    }

    // 4.
    if (!Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
        Tide& ide = cfe.ide;
        ide.cUF = c.inteiro(QStringLiteral("cUF"));
        ide.cNF = c.inteiro(QStringLiteral("cNF"));
        ide.modelo = c.inteiro(QStringLiteral("mod"));
        ide.nserieSAT = c.inteiro(QStringLiteral("nserieSAT"));
        ide.nCFe = c.inteiro(QStringLiteral("nCFe"));
        ide.setDEmi(c.data(QStringLiteral("dEmi")));
        ide.setHEmi(c.hora(QStringLiteral("hEmi")));
        ide.cDV = c.inteiro(QStringLiteral("cDV"));
        bool ok = false;
        ide.tpAmb = StrToTpAmb(ok, c.texto(QStringLiteral("tpAmb")));
        if (!ok) ide.tpAmb = TpcnTipoAmbiente::taProducao;
        ide.CNPJ = c.texto(QStringLiteral("CNPJ"));
        ide.signAC = c.texto(QStringLiteral("signAC"));
        ide.assinaturaQRCODE = c.texto(QStringLiteral("assinaturaQRCODE"));
        ide.numeroCaixa = c.inteiro(QStringLiteral("numeroCaixa"));
    }

    // 5. The issuer's texts replace the model's only when the text holds them.
    if (!Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
        TEmit& emitente = cfe.Emit;
        auto seHouver = [](QString& destino, const QString& lido) {
            if (!lido.trimmed().isEmpty()) destino = lido;
        };
        seHouver(emitente.CNPJ, Leitor.rCampoCNPJCPF());
        seHouver(emitente.xNome, c.texto(QStringLiteral("xNome")));
        seHouver(emitente.xFant, c.texto(QStringLiteral("xFant")));
        seHouver(emitente.IE, c.texto(QStringLiteral("IE")));
        seHouver(emitente.IM, c.texto(QStringLiteral("IM")));
        bool ok = false;
        if (const QString s = c.texto(QStringLiteral("cRegTrib")); !s.isEmpty()) emitente.cRegTrib = StrToRegTrib(ok, s);
        if (const QString s = c.texto(QStringLiteral("cRegTribISSQN")); !s.isEmpty())
            emitente.cRegTribISSQN = StrToRegTribISSQN(ok, s);
        if (const QString s = c.texto(QStringLiteral("indRatISSQN")); !s.isEmpty())
            emitente.indRatISSQN = StrToindRatISSQN(ok, s);
        if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) {
            TenderEmit& e = emitente.EnderEmit;
            e.xLgr = c.texto(QStringLiteral("xLgr"));
            e.nro = c.texto(QStringLiteral("nro"));
            e.xCpl = c.texto(QStringLiteral("xCpl"));
            e.xBairro = c.texto(QStringLiteral("xBairro"));
            e.xMun = c.texto(QStringLiteral("xMun"));
            e.CEP = c.inteiro(QStringLiteral("CEP"));
        }
    }

    // 6, 7.
    if (!Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty()) {
        cfe.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
        cfe.Dest.xNome = c.texto(QStringLiteral("xNome"));
    }
    if (!Leitor.rExtrai(1, QStringLiteral("entrega")).isEmpty()) {
        TEntrega& e = cfe.Entrega;
        e.xLgr = c.texto(QStringLiteral("xLgr"));
        e.nro = c.texto(QStringLiteral("nro"));
        e.xCpl = c.texto(QStringLiteral("xCpl"));
        e.xBairro = c.texto(QStringLiteral("xBairro"));
        e.xMun = c.texto(QStringLiteral("xMun"));
        e.UF = c.texto(QStringLiteral("UF"));
    }

    // 8.
    LerItens(aspas);
    Leitor.Arquivo = documento;

    // 9.
    if (!Leitor.rExtrai(1, QStringLiteral("total")).isEmpty()) {
        TTotal& t = cfe.Total;
        t.vCFe = c.decimal(QStringLiteral("vCFe"));
        t.vCFeLei12741 = c.decimal(QStringLiteral("vCFeLei12741"));
        if (!Leitor.rExtrai(2, QStringLiteral("ICMSTot")).isEmpty()) {
            TICMSTot& i = t.ICMSTot;
            i.vICMS = c.decimal(QStringLiteral("vICMS"));
            i.vProd = c.decimal(QStringLiteral("vProd"));
            i.vDesc = c.decimal(QStringLiteral("vDesc"));
            i.vPIS = c.decimal(QStringLiteral("vPIS"));
            i.vCOFINS = c.decimal(QStringLiteral("vCOFINS"));
            i.vPISST = c.decimal(QStringLiteral("vPISST"));
            i.vCOFINSST = c.decimal(QStringLiteral("vCOFINSST"));
            i.vOutro = c.decimal(QStringLiteral("vOutro"));
        }
        if (!Leitor.rExtrai(2, QStringLiteral("ISSQNtot")).isEmpty()) {
            TISSQNtot& s = t.ISSQNtot;
            s.vBC = c.decimal(QStringLiteral("vBC"));
            s.vISS = c.decimal(QStringLiteral("vISS"));
            s.vPIS = c.decimal(QStringLiteral("vPIS"));
            s.vCOFINS = c.decimal(QStringLiteral("vCOFINS"));
            s.vPISST = c.decimal(QStringLiteral("vPISST"));
            s.vCOFINSST = c.decimal(QStringLiteral("vCOFINSST"));
        }
        if (!Leitor.rExtrai(2, QStringLiteral("DescAcrEntr")).isEmpty()) {
            t.DescAcrEntr.vDescSubtot = c.decimal(QStringLiteral("vDescSubtot"));
            t.DescAcrEntr.vAcresSubtot = c.decimal(QStringLiteral("vAcresSubtot"));
        }
    }

    // 10.
    if (!Leitor.rExtrai(1, QStringLiteral("pgto")).isEmpty()) {
        cfe.Pagto.vTroco = c.decimal(QStringLiteral("vTroco"));
        for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("MP"), {}, n).isEmpty(); ++n) {
            TMPCollectionItem& mp = cfe.Pagto.New();
            bool ok = false;
            mp.cMP = StrToCodigoMP(ok, c.texto(QStringLiteral("cMP")));
            mp.vMP = c.decimal(QStringLiteral("vMP"));
            mp.cAdmC = c.inteiro(QStringLiteral("cAdmC"));
        }
    }

    // 11. Up to layout 0.07 the observations sit in infAdic and count at both levels.
    if (!Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) {
        cfe.InfAdic.infCpl = c.texto(QStringLiteral("infCpl"));
        if (cfe.infCFe.versao <= kVersao007) {
            for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("obsFisco"), {}, n).isEmpty(); ++n) {
                TobsFiscoCollectionItem& obs = cfe.InfAdic.obsFisco.New();
                obs.xCampo = Leitor.rAtributo(QStringLiteral("xCampo"));
                obs.xTexto = c.texto(QStringLiteral("xTexto"));
                cfe.obsFisco.New() = obs;
            }
        }
    }

    // 12.
    if (cfe.infCFe.versao >= kVersao008) {
        for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("obsFisco"), {}, n).isEmpty(); ++n) {
            TobsFiscoCollectionItem& obs = cfe.obsFisco.New();
            obs.xCampo = Leitor.rAtributo(QStringLiteral("xCampo"));
            obs.xTexto = c.texto(QStringLiteral("xTexto"));
        }
    }

    // 13.
    detalhe::lerAssinatura(Leitor, cfe.signature);
    return true;
}

void TCFeR::LerItens(QChar aspas)
{
    TCFe& cfe = *CFe;
    const Campos c{Leitor};
    const QString documento = Leitor.Arquivo;
    const qsizetype inicio = documento.indexOf(u"<det nItem=");
    const qsizetype fim = documento.indexOf(u"<total");
    QString trecho = (inicio >= 0 && fim > inicio) ? documento.mid(inicio, fim - inicio) : QString();
    QString itemTexto = proximoItem(trecho);
    int indice = 0;
    const bool comCEST = cfe.infCFe.versao >= kVersao008;

    while (itemTexto.contains(u"<det nItem=")) {
        Leitor.Arquivo = QStringLiteral("Item ") + itemTexto;
        const qsizetype abre = itemTexto.indexOf(u"nItem=") + 7;
        const qsizetype fecha = itemTexto.indexOf(aspas, abre);
        const QString numeroTexto = fecha > abre ? itemTexto.mid(abre, fecha - abre) : QString();
        trecho.remove(trecho.indexOf(itemTexto), itemTexto.size());
        itemTexto = proximoItem(trecho);
        const int numero = paraInteiro(numeroTexto);

        Leitor.rExtrai(1, QString(QStringLiteral("det nItem=") + aspas + QString::number(numero) + aspas),
                       QStringLiteral("det"));
        cfe.Det.New();
        TDetCollectionItem& item = cfe.Det.Items(indice);
        item.nItem = numero;
        item.infAdProd = c.texto(QStringLiteral("infAdProd"));

        if (!Leitor.rExtrai(2, QStringLiteral("prod")).isEmpty()) {
            TProd& p = item.Prod;
            p.cProd = c.texto(QStringLiteral("cProd"));
            p.cEAN = c.texto(QStringLiteral("cEAN"));
            p.xProd = c.texto(QStringLiteral("xProd"));
            p.NCM = c.texto(QStringLiteral("NCM"));
            if (comCEST) p.CEST = c.texto(QStringLiteral("CEST"));
            p.CFOP = c.texto(QStringLiteral("CFOP"));
            p.uCom = c.texto(QStringLiteral("uCom"));
            p.qCom = c.decimal(QStringLiteral("qCom"));
            p.vUnCom = Leitor.rCampo(tcDe10, QStringLiteral("vUnCom")).toDouble();
            p.vProd = c.decimal(QStringLiteral("vProd"));
            p.indRegra = c.texto(QStringLiteral("indRegra")) == u"T" ? TpcnindRegra::irTruncamento
                                                                      : TpcnindRegra::irArredondamento;
            p.vDesc = c.decimal(QStringLiteral("vDesc"));
            p.vOutro = c.decimal(QStringLiteral("vOutro"));
            p.vItem = c.decimal(QStringLiteral("vItem"));
            p.vRatDesc = c.decimal(QStringLiteral("vRatDesc"));
            p.vRatAcr = c.decimal(QStringLiteral("vRatAcr"));
            p.EhCombustivel = p.indRegra == TpcnindRegra::irTruncamento;
            for (int n = 1; !Leitor.rExtrai(3, QStringLiteral("obsFiscoDet"), {}, n).isEmpty(); ++n) {
                TobsFiscoDetCollectionItem& obs = p.obsFiscoDet.New();
                obs.xCampoDet = Leitor.rAtributo(QStringLiteral("xCampoDet"));
                obs.xTextoDet = c.texto(QStringLiteral("xTextoDet"));
            }
        }

        if (!Leitor.rExtrai(2, QStringLiteral("imposto")).isEmpty()) {
            TImposto& imp = item.Imposto;
            bool ok = false;
            imp.vItem12741 = c.decimal(QStringLiteral("vItem12741"));
            if (!Leitor.rExtrai(3, QStringLiteral("ICMS")).isEmpty()) {
                imp.ICMS.orig = StrToOrig(ok, c.texto(QStringLiteral("Orig")));
                if (!ok) imp.ICMS.orig = TpcnOrigemMercadoria::oeNacional;
                imp.ICMS.CST = StrToCSTICMS(ok, c.texto(QStringLiteral("CST")));
                if (!ok) imp.ICMS.CST = TpcnCSTIcms::cstVazio;
                const QString csosn = c.texto(QStringLiteral("CSOSN"));
                imp.ICMS.CSOSN = csosn.isEmpty() ? TpcnCSOSNIcms::csosnVazio
                                                 : StrToCSOSNIcms(ok, QString::number(c.inteiro(QStringLiteral("CSOSN"))));
                imp.ICMS.pICMS = c.decimal(QStringLiteral("pICMS"));
                imp.ICMS.vICMS = c.decimal(QStringLiteral("vICMS"));
            }
            if (!Leitor.rExtrai(3, QStringLiteral("PIS")).isEmpty()) {
                TPIS& pis = imp.PIS;
                pis.CST = StrToCSTPIS(ok, c.texto(QStringLiteral("CST")));
                pis.vBC = c.decimal(QStringLiteral("vBC"));
                pis.pPIS = c.decimal(QStringLiteral("pPIS"));
                pis.vPIS = c.decimal(QStringLiteral("vPIS"));
                pis.qBCProd = c.decimal(QStringLiteral("qBCProd"));
                pis.vAliqProd = c.decimal(QStringLiteral("vAliqProd"));
            }
            if (!Leitor.rExtrai(3, QStringLiteral("PISST")).isEmpty()) {
                TPISST& st = imp.PISST;
                st.vBc = c.decimal(QStringLiteral("vBC"));
                st.pPis = c.decimal(QStringLiteral("pPIS"));
                st.qBCProd = c.decimal(QStringLiteral("qBCProd"));
                st.vAliqProd = c.decimal(QStringLiteral("vAliqProd"));
                st.vPIS = c.decimal(QStringLiteral("vPIS"));
            }
            if (!Leitor.rExtrai(3, QStringLiteral("COFINS")).isEmpty()) {
                TCOFINS& cof = imp.COFINS;
                cof.CST = StrToCSTCOFINS(ok, c.texto(QStringLiteral("CST")));
                cof.vBC = c.decimal(QStringLiteral("vBC"));
                cof.pCOFINS = c.decimal(QStringLiteral("pCOFINS"));
                cof.qBCProd = c.decimal(QStringLiteral("qBCProd"));
                cof.vAliqProd = c.decimal(QStringLiteral("vAliqProd"));
                cof.vCOFINS = c.decimal(QStringLiteral("vCOFINS"));
            }
            if (!Leitor.rExtrai(3, QStringLiteral("COFINSST")).isEmpty()) {
                TCOFINSST& st = imp.COFINSST;
                st.vBC = c.decimal(QStringLiteral("vBC"));
                st.pCOFINS = c.decimal(QStringLiteral("pCOFINS"));
                st.qBCProd = c.decimal(QStringLiteral("qBCProd"));
                st.vAliqProd = c.decimal(QStringLiteral("vAliqProd"));
                st.vCOFINS = c.decimal(QStringLiteral("vCOFINS"));
            }
            if (!Leitor.rExtrai(3, QStringLiteral("ISSQN")).isEmpty()) {
                TISSQN& iss = imp.ISSQN;
                iss.vDeducISSQN = c.decimal(QStringLiteral("vDeducISSQN"));
                iss.vBC = c.decimal(QStringLiteral("vBC"));
                iss.vAliq = c.decimal(QStringLiteral("vAliq"));
                iss.vISSQN = c.decimal(QStringLiteral("vISSQN"));
                iss.cMunFG = c.inteiro(QStringLiteral("cMunFG"));
                iss.cListServ = c.texto(QStringLiteral("cListServ"));
                iss.cServTribMun = c.texto(QStringLiteral("cServTribMun"));
                iss.cNatOp = c.inteiro(QStringLiteral("cNatOp"));
                iss.indIncFisc = StrToindIncentivo(ok, QString::number(c.inteiro(QStringLiteral("indIncFisc"))));
            }
        }
        ++indice;
    }
}

} // namespace quorel::cfe
