#pragma once
// The transport families' events dumped for their byte-for-byte reference tests: one message
// written with its alerts, then read back alone, inside a processed event with its answer, and
// written again from what was read; and texts of answers or bad input as the readers take them.
// Each family's test gives its dumps of its own model (detail, event, answer, reader) and the
// texts; the steps and the shared parts' dumps are here. The offsets written come from the
// states' table (FusoDosEstados), not from the machine's zone.
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/webservices/evento_dfe_modelo.h"
#include "testsupport/despejo.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace quorel::teste {

inline void despejar(Despejo& d, const TSignature& v)
{
    d("URI", v.URI);
    d("DigestValue", v.DigestValue);
    d("SignatureValue", v.SignatureValue);
    d("X509Certificate", v.X509Certificate);
}

} // namespace quorel::teste

namespace quorel::evento_dfe {

template <typename Resposta>
void despejar(teste::Despejo& d, const TItemRespostaEvento<Resposta>& v)
{
    d("RetInfEvento", v.RetInfEvento);
}

template <typename Evento, typename Resposta>
void despejar(teste::Despejo& d, const TItemLoteEvento<Evento, Resposta>& v)
{
    d("InfEvento", v.InfEvento);
    d("RetInfEvento", v.RetInfEvento);
    d("signature", v.signature);
}

} // namespace quorel::evento_dfe

namespace quorel::teste {

// Values of the signature's shape, for a message written with its Signature group.
inline void AssinaturaFicticia(TSignature& s)
{
    s.URI = QStringLiteral("#ID-assinado");
    s.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    s.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    s.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
}

struct FusoDosEstados {
    TTimeZoneModoDeteccao antes = TimeZoneConf().ModoDeteccao();
    FusoDosEstados() { TimeZoneConf().setModoDeteccao(tzPCN); }
    ~FusoDosEstados() { TimeZoneConf().setModoDeteccao(antes); }
};

// The batch `lote`, filled by the caller, written; then what the readers make of it, the
// processed event being `<raizProc xmlns versao>` + the message + `resposta`. aposGerar(d, lote)
// and aposProc(d, lido, proc) add a family's own members at those points.
template <typename Lote, typename Ret, typename AposGerar, typename AposProc>
QString DespejoDaMensagem(Lote& lote, const QString& ns, const QString& raizProc, const QString& resposta,
                          AposGerar aposGerar, AposProc aposProc)
{
    Despejo d;
    d("ok", lote.GerarXML());
    aposGerar(d, lote);
    d("alertas", lote.Gerador.ListaDeAlertas.join(QStringLiteral(" | ")));
    const QString xml = lote.Gerador.ArquivoFormatoXML;
    d("xml", xml);
    d("Id", lote.Evento[0].InfEvento.Id);

    Lote lido;
    d("lido.ok", lido.LerXMLFromString(xml));
    const QString proc = u'<' + raizProc + QStringLiteral(" xmlns=\"") + ns + QStringLiteral("\" versao=\"")
        + lote.Versao + QStringLiteral("\">") + xml + resposta + QStringLiteral("</") + raizProc + u'>';
    Ret r;
    r.Leitor.Arquivo = proc;
    d("proc.ok", r.LerXml());
    // The answer's head; its event and items are the processed event's, below.
    d("proc.versao", r.versao);
    d("proc.tpAmb", r.tpAmb);
    d("proc.verAplic", r.verAplic);
    d("proc.cOrgao", r.cOrgao);
    d("proc.cStat", r.cStat);
    d("proc.xMotivo", r.xMotivo);
    d("proc.signature", r.signature);
    Lote procLido;
    d("procLido.ok", procLido.LerXMLFromString(proc));
    aposProc(d, procLido, proc);
    d("procLido", procLido.Evento);

    // Written again from what was read.
    Lote deNovo;
    deNovo.Versao = lote.Versao;
    deNovo.Gerador.Opcoes.IdentarXML = lote.Gerador.Opcoes.IdentarXML;
    deNovo.Evento.New() = lido.Evento[0];
    d("deNovo.ok", deNovo.GerarXML());
    d("deNovo.xml", deNovo.Gerador.ArquivoFormatoXML);
    return d.texto();
}

// Each named text through the reader Ret and through the batch's LerXMLFromString.
template <typename Lote, typename Ret>
QString DespejoDasLeituras(std::initializer_list<std::pair<const char*, QString>> textos)
{
    QString texto;
    for (const auto& [nome, xml] : textos) {
        Despejo d;
        Ret r;
        r.Leitor.Arquivo = xml;
        d("ok", r.LerXml());
        d("r", r);
        Lote lote;
        d("lote.ok", lote.LerXMLFromString(xml));
        d("lote", lote.Evento);
        texto += QStringLiteral("=== ") + QString::fromLatin1(nome) + u'\n' + d.texto();
    }
    return texto;
}

// An answer of the same shape with two items, the second with cStat 136, under retEnvEvento.
inline QString RespostaDeDoisItens(QString um, const QString& raiz)
{
    um.replace(u'<' + raiz, QStringLiteral("<retEnvEvento")).replace(QStringLiteral("</") + raiz + u'>', QStringLiteral("</retEnvEvento>"));
    const qsizetype inicio = um.indexOf(QStringLiteral("<infEvento"));
    const qsizetype fim = um.indexOf(QStringLiteral("</infEvento>")) + 12;
    um.insert(fim, QString(um.mid(inicio, fim - inicio)).replace(QStringLiteral("<cStat>135</cStat>"), QStringLiteral("<cStat>136</cStat>")));
    return um;
}

} // namespace quorel::teste
