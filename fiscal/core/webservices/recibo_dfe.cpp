/*
 * Builds the query that asks for the result of a batch by its receipt, and reads the answer back
 * into fields. The caller sets nRec and tpAmb before GerarXML, and fills Leitor.Arquivo before
 * LerXML. One suffix, such as CTe, is joined to fixed stems to give the element names.
 * MsgLogRecibo turns an answer already read into log text.
 */
#include "fiscal/core/webservices/recibo_dfe.h"

#include "fiscal/core/webservices/ws_texto.h"

namespace quorel {

TConsReciDFe::TConsReciDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg)
    : Versao(AVersao)
    , NameSpace(ANameSpace)
    , tagGrupoMsg(AtagGrupoMsg)
{
}

bool TConsReciDFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // The result is decided by this list, so alerts left by an earlier call would make a good
    // query answer false.
    Gerador.ListaDeAlertas.clear();
    const QString nome = QStringLiteral("consReci") + tagGrupoMsg;
    Gerador.wGrupo(nome + u' ' + NameSpace + QStringLiteral(" versao=\"") + Versao + u'"');
    Gerador.wCampo(tcStr, u"BP03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcEsp, u"BP04", u"nRec", 15, 15, 1, nRec, u"Numero do recibo");
    Gerador.wGrupo(QString(u'/' + nome));
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsReciDFe::ObterNomeArquivo() const
{
    QString digitos;
    // A receipt of 12-3 gives 123-ped-rec.xml; an empty one leaves just the ending.
    for (QChar c : nRec)
        if (c.isDigit()) digitos += c;
    return digitos + QStringLiteral("-ped-rec.xml");
}

TRetConsReciDFe::TRetConsReciDFe(const QString& AtagGrupoMsg)
    : tagGrupoMsg(AtagGrupoMsg)
{
}

bool TRetConsReciDFe::LerXML()
{
    // Fields are reset before parsing, so an answer without the root leaves no values of the
    // previous one.
    versao.clear();
    tpAmb = TpcnTipoAmbiente::taProducao;
    verAplic.clear();
    nRec.clear();
    cStat = cUF = cMsg = 0;
    xMotivo.clear();
    xMsg.clear();
    ProtDFe.Clear();
    const auto textoDe = [this](const QString& tag) { return Leitor.rCampo(tcStr, tag).toString(); };
    const auto inteiro = [this](const QString& tag) { return Leitor.rCampo(tcInt, tag).toInt(); };
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retConsReci") + tagGrupoMsg).isEmpty()) return false;
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(textoDe(QStringLiteral("tpAmb")));
        verAplic = textoDe(QStringLiteral("verAplic"));
        nRec = textoDe(QStringLiteral("nRec"));
        cStat = inteiro(QStringLiteral("cStat"));
        xMotivo = textoDe(QStringLiteral("xMotivo"));
        cUF = inteiro(QStringLiteral("cUF"));
        cMsg = inteiro(QStringLiteral("cMsg"));
        xMsg = textoDe(QStringLiteral("xMsg"));
        // Another status is still a good read: the result is true and ProtDFe stays empty.
        if (cStat != 104) return true;
        const QString prot = QStringLiteral("prot") + tagGrupoMsg;
        const QString chave = QStringLiteral("ch") + tagGrupoMsg;
        // i is the occurrence asked for, counted from 1: with two protocols, 1 and 2 are read and
        // the empty third ends the loop.
        for (int i = 1; !Leitor.rExtrai(1, prot, {}, i).isEmpty(); ++i) {
            // The item is added before infProt is looked for, so a protocol without it still
            // counts, with just its XML filled.
            TProtDFeCollectionItem& p = ProtDFe.New();
            // Copied now, while Grupo holds the whole protocol, before infProt is extracted from
            // it.
            p.XMLprotDFe = Leitor.Grupo;
            if (Leitor.rExtrai(2, QStringLiteral("infProt")).isEmpty()) continue;
            p.Id = Leitor.rAtributo(QStringLiteral("Id="));
            p.tpAmb = StrToTpAmb(textoDe(QStringLiteral("tpAmb")));
            p.verAplic = textoDe(QStringLiteral("verAplic"));
            p.chDFe = textoDe(chave);
            p.dhRecbto = Leitor.rCampo(tcDatHor, QStringLiteral("dhRecbto")).toDateTime();
            p.nProt = textoDe(QStringLiteral("nProt"));
            p.digVal = textoDe(QStringLiteral("digVal"));
            p.cStat = inteiro(QStringLiteral("cStat"));
            p.xMotivo = textoDe(QStringLiteral("xMotivo"));
            p.cMsg = inteiro(QStringLiteral("cMsg"));
            p.xMsg = textoDe(QStringLiteral("xMsg"));
        }
        return true;
    } catch (const std::exception&) {
        // What was read before the exception stays in the fields, so they are complete just when
        // the result is true.
        return false;
    }
}

QString MsgLogRecibo(const TRetConsReciDFe& r, const QString& uf)
{
    return ws_detalhe::formatar(
        QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nRecibo: %s \r\n"
                       "Status Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\ncMsg: %s \r\nxMsg: %s \r\n"),
        {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, r.nRec, QString::number(r.cStat), r.xMotivo, uf,
         QString::number(r.cMsg), r.xMsg});
}

} // namespace quorel
