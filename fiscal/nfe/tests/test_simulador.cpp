// The messages and readers against an independent judge: the tax-authority simulator of the
// shared tools validates every request against the official schemas and the signature, and its
// replies (real SOAP envelopes, gzip-compressed distribution documents) are read back here.
// One conversation: status, an authorisation in each mode, a receipt poll, a correction letter
// and a cancellation, the situation query, the registry and the distribution by NSU and key.
#include "testsupport/juizes.h"
#include "apoio_ws.h"
#include "testsupport/simulador_sefaz.h"

#include "fiscal/core/signing/dfessl.h"
#include "fiscal/nfe/messages/distdfe.h"
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/messages/servicos.h"
#include "fiscal/nfe/messages/servicos_autorizacao.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// The three numbers share the root 11222333 and differ in the branch number and its check digits:
// 0001-81 issues, 0002-62 receives, 0003-43 is listed in autXML. The distribution checks at the
// end depend on these roles, since the recipient is given the summary and the listed party the
// whole document.
const QString kEmitente = u"11222333000181"_s;
const QString kDestinatario = u"11222333000262"_s; // a branch: the issuer's certificate may query for it
const QString kAutorizado = u"11222333000343"_s; // a party allowed to download the document

// An XML declaration is legal only at the very start of a document, so a generated message must
// lose its own before it is placed inside another element. The argument is a copy, so the caller's
// text keeps its declaration; text that does not begin with one is returned as it came.
QString semDeclaracao(QString xml)
{
    if (xml.startsWith(u"<?xml")) xml.remove(0, xml.indexOf(u"?>") + 2);
    return xml;
}

// The body is pasted in without escaping, so it must already be well-formed XML with no
// declaration of its own.
QString envelope(const QString& corpo)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
           u"<soap12:Body>"_s
        + corpo + u"</soap12:Body></soap12:Envelope>"_s;
}

// The wrapper's namespace ends in the service name: NFeStatusServico4 gives one ending in
// /nfe/wsdl/NFeStatusServico4. Callers repeat the same name in the address they post to, and the
// two have to agree.
QString dadosMsg(const QString& servico, const QString& mensagem)
{
    return envelope(u"<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"_s + servico + u"\">"_s
                    + semDeclaracao(mensagem) + u"</nfeDadosMsg>"_s);
}

// A homologation document the simulator accepts, with a party allowed to download it.
TNFe documento(int numero, int codigo)
{
    TNFe n = nfeHomologacao(kEmitente, kDestinatario, numero, codigo);
    n.autXML.New().CNPJCPF = kAutorizado;
    return n;
}

// Builds a batch of one note. The note is signed alone and then pasted into enviNFe as text, so
// the signed content is not serialised again after its digest is taken. The declaration is
// stripped both before and after signing, which leaves none inside the batch whichever step wrote
// it.
QString enviNFe(TDFeSSL& ssl, TNFe& n, bool sincrono, const QString& idLote)
{
    TNFeW w(n);
    // A gtest ASSERT can only stand in a function that returns void, so the helpers that return a
    // value use EXPECT: the failure is recorded with the writer's alerts and the conversation goes
    // on.
    EXPECT_TRUE(w.GerarXml()) << w.Gerador.ListaDeAlertas.join(u'\n');
    const QString assinado = ssl.Assinar(semDeclaracao(w.Gerador.ArquivoFormatoXML), u"NFe"_s, u"infNFe"_s);
    return u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>"_s + idLote
        + u"</idLote><indSinc>"_s + (sincrono ? u"1"_s : u"0"_s) + u"</indSinc>"_s + semDeclaracao(assinado)
        + u"</enviNFe>"_s;
}

// Fills what both kinds of event share and hands back the item inside the batch, so the caller can
// complete detEvento in place. The reference belongs to lote and is good only while lote lives.
TInfEventoCollectionItem& evento(TEventoNFe& lote, TpcnTpEvento tipo, const QString& chave, int segundos)
{
    TInfEventoCollectionItem& item = lote.Evento.New();
    TInfEvento& e = item.InfEvento;
    e.chNFe = chave;
    e.CNPJ = kEmitente;
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    e.dhEvento = agoraSP(segundos);
    e.tpEvento = tipo;
    // The sequence counts events of one type for one key, so the correction letter and the
    // cancellation can both be number 1.
    e.nSeqEvento = 1;
    return item;
}

// Here the signature goes straight into the generated batch, on its infEvento, and the result is
// the finished message. That differs from enviNFe, where the signed note still needs its outer
// element.
QString envEvento(TDFeSSL& ssl, TEventoNFe& lote)
{
    EXPECT_TRUE(lote.GerarXML()) << lote.Gerador.ListaDeAlertas.join(u'\n');
    return ssl.Assinar(semDeclaracao(lote.Gerador.ArquivoFormatoXML), u"evento"_s, u"infEvento"_s);
}

// Gives the first matching document, or null when there is none. The event type is compared only
// for schprocEventoNFe, so a search for that schema has to name the type it wants. The pointer
// leads into r, which must outlive it.
const TdocZipCollectionItem* primeiroDoEsquema(const TRetDistDFeInt& r, TSchemaDFe esquema, TpcnTpEvento tipo = {})
{
    for (const TdocZipCollectionItem& d : r.docZip)
        if (d.schema == esquema && (esquema != TSchemaDFe::schprocEventoNFe || d.procEvento.tpEvento == tipo)) return &d;
    return nullptr;
}

} // namespace

TEST(NFeSimulador, ConversationWithTheAuthorityIsWrittenValidAndItsRepliesRead)
{
    if (!SimuladorSefaz::disponivel()) QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    // The extra argument registers the issuer as a taxpayer in SP; the registry query further down
    // asks for this same CNPJ and state.
    SimuladorSefaz sim(kEmitente, {u"--taxpayer"_s, kEmitente + u":110042490114:SP:MERCEARIA SAO JOAO LTDA"_s});
    QString erro;
    ASSERT_TRUE(sim.iniciar(&erro)) << erro;

    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setSSLHttpLib(httpOpenSSL);
    // Client certificate, password and CA file all come from the simulator that has just started,
    // so the client side matches the server it will talk to.
    ssl.setArquivoPFX(sim.pfx());
    ssl.setSenha(SimuladorSefaz::senha().toUtf8());
    ssl.ArquivoCertificadosCA = sim.ca();
    ssl.TimeOut = 60000;

    // Status of the service.
    {
        TConsStatServ s(u"4.00"_s, NameSpaceNFe(), QString(), true);
        s.tpAmb = TpcnTipoAmbiente::taHomologacao;
        s.cUF = 35;
        ASSERT_TRUE(s.GerarXML());
        TRetConsStatServ r {QString()};
        r.Leitor.Arquivo = ssl.Enviar(dadosMsg(u"NFeStatusServico4"_s, s.Gerador.ArquivoFormatoXML), sim.url(u"/ws/NFeStatusServico4"_s), {});
        ASSERT_TRUE(r.LerXml()) << r.Leitor.Arquivo;
        EXPECT_EQ(r.cStat, 107) << r.xMotivo;
        EXPECT_EQ(r.tpAmb, TpcnTipoAmbiente::taHomologacao);
        EXPECT_EQ(r.cUF, 35);
        EXPECT_TRUE(r.dhRecbto.isValid());
    }

    // A synchronous authorisation: the reply read as a situation reply gives the protocol.
    TNFe nfe = documento(4242, 40718293);
    const QString envio = enviNFe(ssl, nfe, true, u"1"_s);
    // The identifier is the prefix NFe followed by the key, 47 characters in all; dropping three
    // leaves the 44 digits that the later steps compare with.
    const QString chave = nfe.infNFe.ID.mid(3);
    ASSERT_EQ(chave.size(), 44);
    // Declared outside the block because the conversation depends on it from here on: the
    // cancellation must quote it, and the situation query and the distribution must give it back.
    QString nProt;
    {
        const QString resposta = ssl.Enviar(dadosMsg(u"NFeAutorizacao4"_s, envio), sim.url(u"/ws/NFeAutorizacao4"_s), {});
        TretEnvNFe lote;
        lote.Leitor.Arquivo = resposta;
        ASSERT_TRUE(lote.LerXml());
        // 104 speaks for the batch only (processed). Whether the note was authorised is told by
        // the protocol inside, checked below as 100.
        EXPECT_EQ(lote.cStat, 104) << lote.xMotivo;

        TRetConsSitNFe sit;
        // Both replies hold the same protNFe element, so renaming the root is enough for the
        // situation reader to accept this one. The copy is needed because replace edits the string
        // in place and resposta is const.
        sit.Leitor.Arquivo = QString(resposta).replace(u"retEnviNFe"_s, u"retConsSitNFe"_s);
        ASSERT_TRUE(sit.LerXml());
        EXPECT_EQ(sit.protNFe.cStat, 100) << sit.protNFe.xMotivo << resposta;
        EXPECT_EQ(sit.protNFe.chNFe, chave);
        // The simulator answers the document's own digest.
        EXPECT_TRUE(envio.contains(u"<DigestValue>"_s + sit.protNFe.digVal + u"</DigestValue>"_s)) << sit.protNFe.digVal;
        nProt = sit.protNFe.nProt;
        EXPECT_EQ(nProt.size(), 15);
        EXPECT_TRUE(sit.XMLprotNFe.startsWith(u"<protNFe"));
    }

    // An asynchronous authorisation, its receipt and the poll that finds it processed.
    {
        TNFe outra = documento(4243, 51829304);
        const QString resposta = ssl.Enviar(dadosMsg(u"NFeAutorizacao4"_s, enviNFe(ssl, outra, false, u"2"_s)), sim.url(u"/ws/NFeAutorizacao4"_s), {});
        TretEnvNFe lote;
        lote.Leitor.Arquivo = resposta;
        ASSERT_TRUE(lote.LerXml());
        // 103 means received, not yet judged: an asynchronous reply brings a receipt number
        // instead of a protocol.
        EXPECT_EQ(lote.cStat, 103) << lote.xMotivo;
        EXPECT_EQ(lote.infRec.nRec.size(), 15);

        TConsReciDFe consulta(u"4.00"_s, NameSpaceNFe(), u"NFe"_s);
        consulta.tpAmb = TpcnTipoAmbiente::taHomologacao;
        consulta.nRec = lote.infRec.nRec;
        ASSERT_TRUE(consulta.GerarXML());
        TRetConsReciDFe recibo(u"NFe"_s);
        // Up to five polls, ending early at 104. They follow each other without a pause and reuse
        // one reader, and a batch still unprocessed after the fifth is reported by the check after
        // the loop.
        for (int tentativa = 0; tentativa < 5 && recibo.cStat != 104; ++tentativa) {
            recibo.Leitor.Arquivo = ssl.Enviar(dadosMsg(u"NFeRetAutorizacao4"_s, consulta.Gerador.ArquivoFormatoXML),
                                               sim.url(u"/ws/NFeRetAutorizacao4"_s), {});
            ASSERT_TRUE(recibo.LerXML());
            // Still processing: no protocol is kept from the poll.
            if (recibo.cStat == 105) {
                EXPECT_EQ(recibo.ProtDFe.Count(), 0);
            }
        }
        EXPECT_EQ(recibo.cStat, 104) << recibo.xMotivo;
        EXPECT_EQ(recibo.nRec, lote.infRec.nRec);
        // Fatal on purpose, since the next lines index the first protocol.
        ASSERT_EQ(recibo.ProtDFe.Count(), 1);
        EXPECT_EQ(recibo.ProtDFe[0].chDFe, outra.infNFe.ID.mid(3));
        EXPECT_EQ(recibo.ProtDFe[0].cStat, 100);
        EXPECT_EQ(recibo.ProtDFe[0].nProt.size(), 15);
    }

    // A correction letter, then the cancellation, each a signed batch of one.
    const struct {
        TpcnTpEvento tipo;
        // The offsets place the letter a minute before the cancellation, in the same order as they
        // are sent.
        int segundos;
    } eventos[] = {{TpcnTpEvento::teCCe, -120}, {TpcnTpEvento::teCancelamento, -60}};
    for (const auto& ev : eventos) {
        SCOPED_TRACE(static_cast<int>(ev.tipo));
        TEventoNFe lote;
        lote.Versao = u"1.00"_s;
        // Fifteen digits, far beyond 32 bits: the reply has to bring the number back without
        // truncation.
        lote.idLote = 900000000000001;
        TDetEvento& d = evento(lote, ev.tipo, chave, ev.segundos).InfEvento.detEvento;
        if (ev.tipo == TpcnTpEvento::teCCe) {
            d.xCorrecao = u"Endereço de entrega: Rua das Flores, 100, fundos"_s;
            d.setxCondUso(QString());
        } else {
            d.nProt = nProt;
            d.xJust = u"Pedido cancelado pelo cliente antes da saída"_s;
        }
        TRetEventoNFe r;
        r.Leitor.Arquivo = ssl.Enviar(dadosMsg(u"NFeRecepcaoEvento4"_s, envEvento(ssl, lote)), sim.url(u"/ws/NFeRecepcaoEvento4"_s), {});
        ASSERT_TRUE(r.LerXml());
        // Two levels again: 128 says the batch of events was processed, and 135 below says that
        // this event was registered and linked to the note.
        EXPECT_EQ(r.cStat, 128) << r.xMotivo;
        EXPECT_EQ(r.idLote, 900000000000001);
        ASSERT_EQ(r.retEvento.Count(), 1);
        const TRetInfEvento& ri = r.retEvento[0].RetInfEvento;
        EXPECT_EQ(ri.cStat, 135) << ri.xMotivo;
        EXPECT_EQ(ri.chNFe, chave);
        EXPECT_EQ(ri.tpEvento, ev.tipo);
        EXPECT_EQ(ri.nProt.size(), 15);
        EXPECT_TRUE(ri.dhRegEvento.isValid());
    }

    // The situation query: cancelled, with the protocol and both events.
    {
        // This request is written by hand, so here only the reply's reader is under test. The
        // value 2 in tpAmb is the homologation environment.
        const QString consulta = u"<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                 u"<xServ>CONSULTAR</xServ><chNFe>"_s
            + chave + u"</chNFe></consSitNFe>"_s;
        TRetConsSitNFe sit;
        sit.Leitor.Arquivo = ssl.Enviar(dadosMsg(u"NFeConsultaProtocolo4"_s, consulta), sim.url(u"/ws/NFeConsultaProtocolo4"_s), {});
        ASSERT_TRUE(sit.LerXml());
        // 101 is a cancelled note. Its protNFe still carries the authorisation's protocol, not the
        // one given to the cancellation.
        EXPECT_EQ(sit.cStat, 101) << sit.xMotivo;
        EXPECT_EQ(sit.chNFe, chave);
        EXPECT_EQ(sit.protNFe.nProt, nProt);
        // Exactly two events, with both types looked for after the loop, means one of each; their
        // order in the reply does not matter.
        ASSERT_EQ(sit.procEventoNFe.Count(), 2);
        QList<TpcnTpEvento> tipos;
        for (qsizetype i = 0; i < sit.procEventoNFe.Count(); ++i) {
            // One object carries both halves of a registered event: what was sent, with its
            // signature, and the authority's answer in retEvento.
            const TRetEventoNFe& e = sit.procEventoNFe[i].RetEventoNFe;
            tipos << e.InfEvento.tpEvento;
            EXPECT_EQ(e.InfEvento.chNFe, chave);
            EXPECT_FALSE(e.signature.SignatureValue.isEmpty());
            ASSERT_EQ(e.retEvento.Count(), 1);
            EXPECT_EQ(e.retEvento[0].RetInfEvento.cStat, 135);
        }
        EXPECT_TRUE(tipos.contains(TpcnTpEvento::teCCe));
        EXPECT_TRUE(tipos.contains(TpcnTpEvento::teCancelamento));
    }

    // The registry knows the issuer.
    {
        TConsCad c;
        c.Versao = u"2.00"_s;
        c.UF = u"SP"_s;
        c.CNPJ = kEmitente;
        ASSERT_TRUE(c.GerarXML());
        TRetConsCad r;
        r.Leitor.Arquivo = ssl.Enviar(dadosMsg(u"CadConsultaCadastro4"_s, c.Gerador.ArquivoFormatoXML), sim.url(u"/ws/CadConsultaCadastro4"_s), {});
        ASSERT_TRUE(r.LerXML());
        EXPECT_EQ(r.cStat, 111) << r.xMotivo;
        ASSERT_GE(r.InfCad.Count(), 1);
        EXPECT_EQ(r.InfCad[0].CNPJ, kEmitente);
        EXPECT_EQ(r.InfCad[0].UF, u"SP"_s);
        EXPECT_FALSE(r.InfCad[0].xNome.isEmpty());
    }

    // Distribution for the recipient from the start: the summary and the two events, each
    // unpacked from its gzip and read.
    const auto distribuir = [&](const QString& cnpj, const QString& ultNSU, const QString& chaveConsulta) {
        // Callers fill either ultNSU or the key and leave the other empty, which selects between
        // reading on from an NSU and fetching a single document.
        TDistDFeInt d(u"1.01"_s, NameSpaceNFe(), u"nfeDadosMsg"_s, u"consChNFe"_s, u"chNFe"_s, true);
        d.tpAmb = TpcnTipoAmbiente::taHomologacao;
        d.cUFAutor = 35;
        d.CNPJCPF = cnpj;
        d.ultNSU = ultNSU;
        d.Chave = chaveConsulta;
        EXPECT_TRUE(d.GerarXML()) << d.Gerador.ListaDeAlertas.join(u'\n');
        // The message writer is given the nfeDadosMsg name and emits that group itself, so the
        // body needs only the service's outer element. Going through dadosMsg would wrap it twice.
        const QString corpo = u"<nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"_s
            + d.Gerador.ArquivoFormatoXML + u"</nfeDistDFeInteresse>"_s;
        auto r = std::make_unique<TRetDistDFeInt>(u"NFe"_s);
        r->Leitor.Arquivo = ssl.Enviar(envelope(corpo), sim.url(u"/ws/NFeDistribuicaoDFe"_s), {});
        EXPECT_TRUE(r->LerXml()) << r->Leitor.Arquivo;
        return r;
    };
    {
        auto r = distribuir(kDestinatario, u"0"_s, {});
        // 138 means documents were found; 589 further down is the answer to an NSU greater than
        // the highest one issued.
        EXPECT_EQ(r->cStat, 138) << r->xMotivo;
        EXPECT_EQ(r->ultNSU.size(), 15);
        EXPECT_EQ(r->maxNSU.size(), 15);
        const TdocZipCollectionItem* res = primeiroDoEsquema(*r, TSchemaDFe::schresNFe);
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->NSU.size(), 15);
        EXPECT_EQ(res->resDFe.chDFe, chave);
        EXPECT_EQ(res->resDFe.CNPJCPF, kEmitente);
        EXPECT_EQ(res->resDFe.vNF, nfe.Total.ICMSTot.vNF);
        EXPECT_EQ(res->resDFe.nProt, nProt);
        EXPECT_TRUE(res->XML.contains(u"<resNFe"));
        const TdocZipCollectionItem* cce = primeiroDoEsquema(*r, TSchemaDFe::schprocEventoNFe, TpcnTpEvento::teCCe);
        ASSERT_NE(cce, nullptr);
        EXPECT_EQ(cce->procEvento.chDFe, chave);
        // The letter was sent with "Endereço" and is read back as "Endereco": the accent does not
        // survive the round trip, so the text cannot be compared with what was typed.
        EXPECT_EQ(cce->procEvento.DetEvento.xCorrecao, u"Endereco de entrega: Rua das Flores, 100, fundos"_s);
        EXPECT_EQ(cce->procEvento.RetInfEvento.cStat, 135);
        EXPECT_NE(primeiroDoEsquema(*r, TSchemaDFe::schprocEventoNFe, TpcnTpEvento::teCancelamento), nullptr);

        // Past the last NSU the authority answers so; an NSU beyond 32 bits is sent whole.
        auto alem = distribuir(kDestinatario, u"987654321012345"_s, {});
        EXPECT_EQ(alem->cStat, 589) << alem->xMotivo;
        EXPECT_EQ(alem->docZip.Count(), 0);
    }

    // The party allowed to download gets the whole authorised document by key, which our reader
    // takes back into a document model.
    {
        auto r = distribuir(kAutorizado, {}, chave);
        EXPECT_EQ(r->cStat, 138) << r->xMotivo;
        const TdocZipCollectionItem* proc = primeiroDoEsquema(*r, TSchemaDFe::schprocNFe);
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(proc->resDFe.chDFe, chave);
        EXPECT_EQ(proc->resDFe.nProt, nProt);
        // The reader fills lido through a reference, so the model is declared first and must stay
        // alive while leitor is used. The protocol is read as well, because the text is the note
        // together with its authorisation.
        TNFe lido;
        TNFeR leitor(lido);
        leitor.Leitor.Arquivo = proc->XML;
        ASSERT_TRUE(leitor.LerXml());
        EXPECT_EQ(lido.infNFe.ID, nfe.infNFe.ID);
        EXPECT_EQ(lido.Dest.CNPJCPF, kDestinatario);
        EXPECT_EQ(lido.Total.ICMSTot.vNF, nfe.Total.ICMSTot.vNF);
        EXPECT_EQ(lido.procNFe.nProt, nProt);
        ASSERT_EQ(lido.autXML.Count(), 1);
        EXPECT_EQ(lido.autXML[0].CNPJCPF, kAutorizado);
    }
}
