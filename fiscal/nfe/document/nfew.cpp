// NF-e writer: the document frame, identification and parties.
#include "fiscal/nfe/document/nfew.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/municipios.h"
#include "fiscal/nfe/document/nfe_campos.h"
#include "fiscal/nfe/document/nfew_comum.h"
#include "fiscal/nfe/document/procnfe.h"

#include <cmath>

namespace quorel {

using namespace nfew_detalhe;
using leitura::escreverCampos;

namespace {

// An address written from kEndereco under the group's ids, with the writer's checks of its
// municipality, state and (not the issuer's) country.
template <typename E>
void escreverEndereco(TGerador& g, const E& a, leitura::IdsDoGrupo ids, quint32 forma)
{
    // Holds the alert id, built from the issuer's C id and the group's ids, so one set of checks
    // serves the issuer, the recipient and the pickup and delivery places.
    char16_t id[8];
    leitura::escreverLinhas(
        g, a, nfe_campos::kEndereco<E>, std::size(nfe_campos::kEndereco<E>), 0,
        [&](QLatin1StringView tag) {
        // The three branches only raise alerts and write nothing themselves. The last one has no
        // tag test: a further row of kEndereco handed to this function would fall into the country
        // check, so it needs a branch of its own.
        if (tag == QLatin1StringView("cMun")) {
            if (!ValidarMunicipio(a.cMun))
                g.wAlerta(leitura::idDoGrupo(u"C10", ids, id), u"cMun", u"Código do Município", kInvalido);
        } else if (tag == QLatin1StringView("UF")) {
            if (!ValidarUF(a.UF)) g.wAlerta(leitura::idDoGrupo(u"C12", ids, id), u"UF", u"Sigla da UF", kInvalido);
        } else if (a.cPais > 0 && ValidarCodigoPais(a.cPais) != 1) {
            g.wAlerta(leitura::idDoGrupo(u"C14", ids, id), u"cPais", u"Código do País", kInvalido);
        }
        },
        {}, forma, ids);
}

} // namespace

TNFeW::TNFeW(TNFe& nfe)
    : NFe(nfe)
{
    // Each of these names is an opening tag up to its first attribute, with a bar on both sides;
    // keep that form when adding one.
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
    Gerador.Opcoes.QuebraLinha = QStringLiteral(";");
}

QString TNFeW::ObterNomeArquivo() const
{
    // The ID must be set beforehand, as GerarXml does: its digits are the access key, so "NFe"
    // plus the key gives the key plus "-nfe.xml".
    return somenteDigitos(NFe.infNFe.ID) + QStringLiteral("-nfe.xml");
}

TpcnTipoCampo TNFeW::ObterTipoCampo_TDec_0304Max100Opc(Currency Valor)
{
    const qint64 raw = Valor.raw();
    if (raw == 0) return tcDe3;
    // The fourth decimal digit of the value.
    if (raw < Currency::Escala && (raw < 0 || raw % 10 == 0)) return tcDe3;
    if (raw == 100 * Currency::Escala) return tcInt;
    return tcDe4;
}

void TNFeW::taxa(Rotulo id, Rotulo tag, Currency valor, Rotulo descricao, qint16 ocorrencias)
{
    // Format and largest width both come from the shared helpers, so the rates written through
    // here change together; the smallest width stays 1.
    Gerador.wCampo(tipoTaxa(), id, tag, 1, maxTaxa(), ocorrencias, valor, descricao);
}

void TNFeW::alertaMaximo(Rotulo id, Rotulo tag, Rotulo descricao, int maximo)
{
    // Only reports. GerarIdeNFref and GerarautXML call it after their loop, so the occurrences
    // past the maximum are already in the text.
    Gerador.wAlerta(id, tag, descricao,
                    QString(QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ")
                            + QString::number(maximo)));
}

void TNFeW::prepararVersao()
{
    // The version becomes an integer so that it can be compared exactly: 3.10 gives 310. It is
    // rounded because a product a hair under 310 would be cut to 309 and lose the rules that start
    // at 3.10.
    m_v100 = static_cast<int>(std::lround(NFe.infNFe.Versao() * 100.0));
    Usar_tcDe4 = m_v100 >= 310;
    // VersaoStr is the whole attribute, as in versao="4.00". The name, the equals sign and the
    // quote take 8 characters, so the 4 from position 8 are "4.00".
    Versao = NFe.infNFe.VersaoStr().mid(8, 4);
}

// Writes the whole note into Gerador.ArquivoFormatoXML and tells whether it raised no alert; on
// false the text is there all the same. It also changes the note: ID, cDV and cNF are replaced by
// what the new access key holds.
bool TNFeW::GerarXml()
{
    Gerador.ListaDeAlertas.clear();
    prepararVersao();

    // A note with an avulsa CNPJ is keyed by that CNPJ instead of the issuer's, under the same
    // test by which GerarAvulsa writes its group.
    const QString emitente = NFe.Avulsa.CNPJ.trimmed().isEmpty() ? NFe.Emit.CNPJCPF : NFe.Avulsa.CNPJ;
    // The key comes before any writing: the infNFe tag carries it as Id, GerarIde takes cNF out of
    // it, and the signature's URI points to it.
    ChaveNFe = GerarChaveAcesso(NFe.Ide.cUF, NFe.Ide.dEmi, emitente, NFe.Ide.serie, NFe.Ide.nNF,
                                TpEmisToStr(NFe.Ide.tpEmis).toInt(), NFe.Ide.cNF, NFe.Ide.modelo, -1);
    NFe.infNFe.ID = QStringLiteral("NFe") + ChaveNFe;
    NFe.Ide.cDV = ExtrairDigitoChaveAcesso(ChaveNFe);
    // Read back from the key, so the note's code and the one inside its key cannot differ.
    NFe.Ide.cNF = ExtrairCodigoChaveAcesso(ChaveNFe);

    Gerador.LayoutArquivoTXT.clear();
    // Emptied keeping its room (clear() frees it), with room for the whole note: grown as it was
    // written, the text was reallocated and copied a dozen times per note. A plain item takes
    // some 800 characters, one with every tax group about 2,400 (a note past the room grows once);
    // the rest of a note about 2,000 to 4,000. Room never written is never touched.
    Gerador.ArquivoFormatoXML.resize(0);
    // For 10 items this reserves 4096 + 15360 = 19456 characters. The cast makes the product a
    // qsizetype rather than an int.
    Gerador.ArquivoFormatoXML.reserve(4096 + qsizetype(1536) * NFe.Det.Count());
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.DefinirTagNivel({});

    // A protocol number marks the note as authorized: it is then wrapped in nfeProc here, and
    // escreverFim must get the same flag to write the protocol and close that group.
    const bool autorizada = !NFe.procNFe.nProt.isEmpty();
    if (autorizada)
        Gerador.wGrupo(QString(QStringLiteral("nfeProc ") + NFe.infNFe.VersaoStr() + QStringLiteral(" xmlns=\"")
                               + kNamespaceNFe + u'"'));
    Gerador.wGrupo(QString(QStringLiteral("NFe xmlns=\"") + kNamespaceNFe + u'"'));
    Gerador.wGrupo(QString(QStringLiteral("infNFe ") + NFe.infNFe.VersaoStr() + QStringLiteral(" Id=\"")
                           + NFe.infNFe.ID + u'"'));
    GerarInfNFe();
    Gerador.wGrupo(u"/infNFe");
    // Marks where the end of the note begins: text length, nesting level, path and alerts so far.
    // It has to be taken after infNFe closes and before escreverFim writes. An authorized note
    // gets -1 as its position, since GerarFim writes an end without the protocol.
    m_fim = {autorizada ? -1 : Gerador.ArquivoFormatoXML.size(), Gerador.Opcoes.NivelIdentacao, Gerador.Caminho(),
             Gerador.ListaDeAlertas.size()};
    escreverFim(autorizada);
    return Gerador.ListaDeAlertas.isEmpty();
}

// Writes only the end of a note again, from infNFeSupl to the closing NFe, into an emptied text;
// the result is that piece, not a whole document. The key and ID are not computed here, so they
// must stand from an earlier GerarXml. The return value speaks for the alerts of this piece alone.
bool TNFeW::GerarFim(const PontoFim& ponto)
{
    // escreverFim depends on the version, which may not have been worked out yet on this writer.
    prepararVersao();
    Gerador.ListaDeAlertas.clear();
    Gerador.ArquivoFormatoXML.clear();
    // Level and path are put back as they were after infNFe closed, so the tags written next, up
    // to the closing NFe, find the nesting they belong to.
    Gerador.Opcoes.NivelIdentacao = ponto.nivelIdentacao;
    Gerador.DefinirCaminho(ponto.caminho);
    escreverFim(false);
    return Gerador.ListaDeAlertas.isEmpty();
}

// Writes what follows infNFe. The signature refers to infNFe by its Id, and these groups lie
// outside it, which is why they can be written again without touching the signed element.
void TNFeW::escreverFim(bool autorizada)
{
    // The QR code decides for the whole group: without it urlChave is not written either.
    if (!NFe.infNFeSupl.qrCode.isEmpty()) {
        Gerador.wGrupo(u"infNFeSupl");
        const QString& qr = NFe.infNFeSupl.qrCode;
        // A QR text with "?p=" goes as it is; any other is put in a CDATA section, where an '&'
        // between URL parameters needs no escaping.
        const QString valor = qr.contains(QStringLiteral("?p=")) ? qr
                                                                 : QStringLiteral("<![CDATA[") + qr + QStringLiteral("]]>");
        Gerador.wCampo(tcStr, u"ZX02", u"qrCode", 100, 600, 1, valor, u"Texto com o QR-Code impresso no DANFE NFC-e.",
                       false);
        if (v() >= 400)
            Gerador.wCampo(tcStr, u"ZX03", u"urlChave", 21, 85, 1, NFe.infNFeSupl.urlChave,
                           u"URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false);
        Gerador.wGrupo(u"/infNFeSupl");
    }

    const TSignature& s = NFe.signature;
    // A signature with only some of its three values is neither full nor empty. With a DigestValue
    // alone, for example, both conditional options leave the signature out and only taSempre
    // writes it.
    const bool cheia = !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
    const bool vazia = s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
    bool assinar = false;
    switch (Opcoes.GerarTagAssinatura) {
    case TpcnTagAssinatura::taSempre: assinar = true; break;
    case TpcnTagAssinatura::taNunca: assinar = false; break;
    case TpcnTagAssinatura::taSomenteSeAssinada: assinar = cheia; break;
    case TpcnTagAssinatura::taSomenteParaNaoAssinada: assinar = vazia; break;
    }
    if (assinar) {
        // The URI has to equal '#' plus the Id of infNFe. The Id already starts with "NFe", so it
        // is reduced to digits before the prefix is put on again.
        NFe.signature.URI = QStringLiteral("#NFe") + somenteDigitos(NFe.infNFe.ID);
        // The signature is written by a generator of its own, which needs this one's indentation
        // setting before its text is appended here.
        NFe.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        NFe.signature.GerarXML();
        Gerador.wTexto(NFe.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(u"/NFe");

    // The protocol is a sibling of NFe inside nfeProc, so it can only come after NFe has been
    // closed.
    if (autorizada) {
        Gerador.wTexto(ProtocoloNFeParaDocumento(NFe.procNFe, NFe.infNFe.VersaoStr(), NFe.Ide.cUF, v() >= 310));
        Gerador.wGrupo(u"/nfeProc");
    }
}

void TNFeW::GerarInfNFe()
{
    // Each call appends to the text, so this order is the order of the elements in the document,
    // and the layout fixes that sequence. A new group must be called at its place in it.
    GerarIde();
    GerarEmit();
    GerarAvulsa();
    // The recipient is left out only on a model 65 note that has no CNPJ or CPF, no foreign
    // document and no address in "EX"; every other model goes through GerarDest.
    if (!NFe.Dest.CNPJCPF.isEmpty() || !NFe.Dest.idEstrangeiro.isEmpty() || NFe.Dest.EnderDest.UF == u"EX"
        || NFe.Ide.modelo != 65)
        GerarDest();
    GerarRetirada();
    GerarEntrega();
    GerarautXML();
    GerarDet();
    GerarTotal();
    GerarTransp();
    GerarCobr();
    // Payment starts at 3.00 for models other than 55 and at 4.00 for all: in 3.10 a model 65 note
    // has it and a model 55 note does not.
    if ((v() >= 300 && NFe.Ide.modelo != 55) || v() >= 400) Gerarpag();
    if (v() >= 400) GerarInfIntermed();
    GerarInfAdic();
    GerarExporta();
    GerarCompra();
    GerarCana();
    if (v() >= 400) GerarinfRespTec();
}

// ---- ide ------------------------------------------------------------------------------------

void TNFeW::GerarIde()
{
    TGerador& g = Gerador;
    const TIde& ide = NFe.Ide;
    // The state's abbreviation serves to find the UTC offset of the dates below.
    const QString uf = CodigoParaUF(ide.cUF);
    g.wGrupo(u"ide", u"B01");
    // The table writes the plain fields and hands the special ones to this function by tag. The
    // last branch takes whatever is not named before it, here the references; another special row
    // in kIde needs its own branch, or the references would be written twice.
    escreverCampos(g, ide, nfe_campos::kIde, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("cNF")) {
            // Taken from the key and padded to 8 digits, so 1234 is written as 00001234.
            g.wCampo(tcStr, u"B03", u"cNF", 8, 8, 1, IntToStrZero(ExtrairCodigoChaveAcesso(ChaveNFe), 8),
                     u"Número da Nota Fiscal Eletrônica");
        } else if (tag == QLatin1StringView("dhEmi")) {
            // An offset kept with the date wins; otherwise it is worked out from the state and the
            // date. Date and time take 19 characters and the offset 6, hence the fixed 25.
            g.wCampo(tcStr, u"B09", u"dhEmi", 25, 25, 1,
                     QString(DateTimeTodh(ide.dEmi) + (ide.dEmiFuso.isEmpty() ? GetUTC(uf, ide.dEmi) : ide.dEmiFuso)),
                     u"Data de emissão");
        } else if (tag == QLatin1StringView("dhSaiEnt")) {
            // Written only for model 55 and only with a valid date; otherwise the element is
            // absent rather than empty.
            if (ide.modelo == 55 && ide.dSaiEnt.isValid())
                g.wCampo(tcStr, u"B10", u"dhSaiEnt", 25, 25, 0,
                         QString(DateTimeTodh(ide.dSaiEnt)
                                 + (ide.dSaiEntFuso.isEmpty() ? GetUTC(uf, ide.dSaiEnt) : ide.dSaiEntFuso)),
                         u"Data de saída ou entrada da mercadoria/produto");
        } else if (tag == QLatin1StringView("dhCont")) {
            // Outside contingency there is no entry time to write. From 3.00 the offset is
            // appended (19 + 6 = 25 characters); earlier versions take the 19 alone. The offset is
            // worked out from the state here, with none kept in the note.
            if (!nfe_campos::conferencias::emContingencia(ide)) return;
            if (v() >= 300)
                g.wCampo(tcStr, u"B28", u"dhCont", 25, 25, 1, QString(DateTimeTodh(ide.dhCont) + GetUTC(uf, ide.dhCont)),
                         u"Data e Hora de entrada em contingencia");
            else
                g.wCampo(tcStr, u"B28", u"dhCont", 19, 19, 1, DateTimeTodh(ide.dhCont), u"Data e Hora de entrada em contingencia");
        } else {
            GerarIdeNFref();
        }
    });
    g.wGrupo(u"/ide");
}

void TNFeW::GerarIdeNFref()
{
    // Every reference item holds all the kinds at once, so a kind counts as present when its
    // number is filled: nNF above zero for refNF and refNFP, a nonempty nCOO for refECF.
    TGerador& g = Gerador;
    const TNFrefCollection& refs = NFe.Ide.NFref;
    for (int i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& r = refs[i];
        g.wGrupo(u"NFref", u"B12a");
        escreverCampos(g, r, nfe_campos::kNFref, versao(), [&](QLatin1StringView tag) {
            if (tag == QLatin1StringView("refNF")) {
                if (r.RefNF.nNF > 0) GerarIdeNFrefRefNF(i);
            } else if (tag == QLatin1StringView("refNFP")) {
                if (r.RefNFP.nNF > 0) GerarRefNFP(i);
            } else if (!r.RefECF.nCOO.isEmpty()) {
                GerarRefECF(i);
            }
        });
        g.wGrupo(u"/NFref");
    }
    // Checked after the loop: with 1000 references all are written and one alert is raised.
    if (refs.Count() > 999) alertaMaximo(u"B12a", u"NFref", u"Quantidade de Documento Fiscal", 999);
}

void TNFeW::GerarIdeNFrefRefNF(int i)
{
    TGerador& g = Gerador;
    const TRefNF& r = NFe.Ide.NFref[i].RefNF;
    // The CNPJ is written here, while the other branch writes nothing and only checks the model
    // against the note's version.
    leitura::escreverGrupo(g, r, u"refNF", u"/refNF", u"B14", nfe_campos::kRefNF, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("CNPJ"))
            g.wCampoCNPJ(u"B17", r.CNPJ, 1058, true);
        else if (!ValidarMod(r.modelo, NFe.infNFe.Versao()))
            g.wAlerta(u"B18", u"mod", u"Modelo", u"Modelo de documento inválido");
    });
}

void TNFeW::GerarRefNFP(int i)
{
    TGerador& g = Gerador;
    const TRefNFP& r = NFe.Ide.NFref[i].RefNFP;
    // The model is kept as text and written as an integer; text that is not a number becomes 0.
    leitura::escreverGrupo(g, r, u"refNFP", u"/refNFP", u"B20a", nfe_campos::kRefNFP, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("mod"))
            g.wCampo(tcInt, u"B20f", u"mod", 2, 2, 1, r.modelo.trimmed().toInt(), u"Modelo");
        else
            g.wCampoCNPJCPF(u"B20d", u"B20e", r.CNPJCPF, true, true);
    });
}

// The receipt's model and numbers: a code and texts written as integers.
void TNFeW::GerarRefECF(int i)
{
    TGerador& g = Gerador;
    const TRefECF& r = NFe.Ide.NFref[i].RefECF;
    // nECF and nCOO go through toInt, which gives 0 for text that is not a number. The last branch
    // is nCOO's.
    leitura::escreverGrupo(g, r, u"refECF", u"/refECF", u"B20j", nfe_campos::kRefECF, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("mod"))
            g.wCampo(tcStr, u"B20k", u"mod", 2, 2, 1, ECFModRefToStr(r.modelo), u"Modelo");
        else if (tag == QLatin1StringView("nECF"))
            g.wCampo(tcInt, u"B20l", u"nECF", 3, 3, 1, r.nECF.trimmed().toInt(), u"Número de ordem seqüencial do ECF");
        else
            g.wCampo(tcInt, u"B20m", u"nCOO", 6, 6, 1, r.nCOO.trimmed().toInt(),
                     u"Número do Contador de Ordem de Operação - COO");
    });
}

// ---- emit and avulsa --------------------------------------------------------------------------

void TNFeW::GerarEmit()
{
    TGerador& g = Gerador;
    const TEmit& e = NFe.Emit;
    g.wGrupo(u"emit", u"C01");
    escreverCampos(g, e, nfe_campos::kEmit, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("enderEmit")) {
            GerarEmitEnderEmit();
        } else if (tag == QLatin1StringView("IE")) {
            // "ISENTO" has to be set apart, since keeping only digits would leave it empty. Any
            // other registration loses its punctuation: 123.456-7 becomes 1234567.
            g.wCampo(tcStr, u"C17", u"IE", 0, 14, 1, e.IE == u"ISENTO" ? e.IE : somenteDigitos(e.IE), u"Inscrição Estadual");
            // The check is optional and does not apply to notes issued as peAvulsaFisco. An empty
            // registration gets its own alert, and a filled one is checked against the state in
            // ide, not the one in the address.
            if (Opcoes.ValidarInscricoes() && NFe.Ide.procEmi != TpcnProcessoEmissao::peAvulsaFisco) {
                if (e.IE.isEmpty())
                    g.wAlerta(u"C17", u"IE", u"Inscrição Estadual", u"Nenhum valor informado");
                else if (!auxiliar::ValidarIE(e.IE, CodigoParaUF(NFe.Ide.cUF)))
                    g.wAlerta(u"C17", u"IE", u"Inscrição Estadual", kInvalido);
            }
        } else {
            g.wCampoCNPJCPF(u"C02", u"C02a", e.CNPJCPF, true, true);
        }
    });
    g.wGrupo(u"/emit");
}

void TNFeW::GerarEmitEnderEmit()
{
    const TenderEmit& o = NFe.Emit.EnderEmit;
    // The adjustments go to a copy, so the address in the note stays as the caller gave it.
    TenderEmit a = o;
    // With 1058 passed as the country, the issuer's address takes the domestic path and never
    // becomes "EX"; the copy's country is then set to match.
    AjustarMunicipioUF(a.UF, a.xMun, a.cMun, 1058, o.UF, o.xMun, o.cMun);
    a.cPais = 1058;
    Gerador.wGrupo(u"enderEmit", u"C05");
    escreverEndereco(Gerador, a, {}, nfe_campos::endereco::kEmitente);
    Gerador.wGrupo(u"/enderEmit");
}

void TNFeW::GerarAvulsa()
{
    const TAvulsa& a = NFe.Avulsa;
    // The same test as in GerarXml, so the group is present exactly when its CNPJ is the one in
    // the key.
    if (a.CNPJ.trimmed().isEmpty()) return;
    leitura::escreverGrupo(Gerador, a, u"avulsa", u"/avulsa", u"D01", nfe_campos::kAvulsa);
}

// ---- dest -------------------------------------------------------------------------------------

void TNFeW::GerarDest()
{
    TGerador& g = Gerador;
    TDest& d = NFe.Dest;
    const bool nfe = modelo55();
    // Changes the note itself, not a copy. Before 3.10 an inIsento left here would make
    // GerarDestIE drop the registration.
    if (v() < 310) d.indIEDest = TpcnindIEDest::inContribuinte;
    // GerarDestEnderDest fills this and GerarDestIE reads it, so enderDest must come before IE in
    // kDest. It stays empty when the address is not written.
    QString uf;
    g.wGrupo(u"dest", u"E01");
    escreverCampos(g, d, nfe_campos::kDest, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("xNome")) {
            // In the test environment the fixed text replaces the name, even an empty one.
            const QString nome = NFe.Ide.tpAmb == TpcnTipoAmbiente::taHomologacao
                ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                : d.xNome;
            // The name is required on model 55 and optional on the others.
            g.wCampo(tcStr, u"E04", u"xNome", 2, 60, nfe ? 1 : 0, nome, u"Razão Social ou Nome");
        } else if (tag == QLatin1StringView("enderDest")) {
            // Model 55 writes the address even when it is blank; the others need a street.
            if (nfe || !d.EnderDest.xLgr.isEmpty()) GerarDestEnderDest(uf);
        } else if (tag == QLatin1StringView("IE")) {
            GerarDestIE(uf);
        } else if (tag == QLatin1StringView("ISUF")) {
            // Only the check is made here.
            if (Opcoes.ValidarInscricoes() && !d.ISUF.isEmpty() && !ValidarISUF(d.ISUF))
                g.wAlerta(u"E18", u"ISUF", u"Inscrição na SUFRAMA", kInvalido);
        } else {
            // A foreign document, or a country that is set and is not 1058, makes the recipient
            // foreign; country 0 means not set. From 3.00 such a recipient gets idEstrangeiro in
            // place of CNPJ or CPF, written even when empty. Before 3.00 the CNPJ or CPF field is
            // used for all.
            const bool estrangeiro = !d.idEstrangeiro.isEmpty() || (d.EnderDest.cPais != 0 && d.EnderDest.cPais != 1058);
            if (v() < 300 || !estrangeiro)
                g.wCampoCNPJCPF(u"E02", u"E03", d.CNPJCPF, nfe, true);
            else
                g.wCampo(tcStr, u"E03a", u"idEstrangeiro", 0, 20, 1, d.idEstrangeiro,
                         u"Documento de Identificação do Estrangeiro");
        }
    });
    g.wGrupo(u"/dest");
}

// The recipient's registration: none for one exempt from it (nor, from 3.00, when there is none),
// "ISENTO" as it stands, otherwise its digits; checked against the state of its address when the
// options ask for it.
void TNFeW::GerarDestIE(const QString& uf)
{
    TGerador& g = Gerador;
    const TDest& d = NFe.Dest;
    // Past this line an empty registration is possible only before 3.00, where the element is
    // written empty.
    if (d.indIEDest == TpcnindIEDest::inIsento || (v() >= 300 && d.IE.isEmpty())) return;
    if (d.IE.isEmpty())
        g.wCampo(tcStr, u"E17", u"IE", 0, 14, 1, QString(), u"Inscrição Estadual");
    else if (d.IE == u"ISENTO")
        g.wCampo(tcStr, u"E17", u"IE", 0, 14, 1, d.IE, u"Inscrição Estadual");
    else if (!(NFe.Ide.modelo == 65 && d.IE.trimmed().isEmpty()))
        g.wCampo(tcStr, u"E17", u"IE", 0, 14, 1, somenteDigitos(d.IE), u"Inscrição Estadual");
    // The state is the adjusted one from the address, not the issuer's.
    if (Opcoes.ValidarInscricoes() && !d.IE.isEmpty() && d.IE != u"ISENTO" && !auxiliar::ValidarIE(d.IE, uf))
        g.wAlerta(u"E17", u"IE", u"Inscrição Estadual", kInvalido);
}

void TNFeW::GerarDestEnderDest(QString& UF)
{
    const TenderDest& o = NFe.Dest.EnderDest;
    TenderDest a = o;
    AjustarMunicipioUF(a.UF, a.xMun, a.cMun, o.cPais, o.UF, o.xMun, o.cMun);
    // Handed back after the adjustment, so it may be "EX" or the state found from the
    // municipality's code.
    UF = a.UF;
    Gerador.wGrupo(u"enderDest", u"E05");
    escreverEndereco(Gerador, a, {u'E', 0}, nfe_campos::endereco::kOutro);
    Gerador.wGrupo(u"/enderDest");
}

// ---- retirada, entrega, autXML ------------------------------------------------------------------

void TNFeW::GerarLocal(const TLocal& l, QChar letra, int cPaisAjuste, bool ajustar)
{
    TGerador& g = Gerador;
    // Builds the field ids from the group's letter: 'F' and "01" give F01. It returns a string of
    // its own, which lives until the call using it ends.
    auto id = [letra](const char* sufixo) { return QString(letra + QLatin1StringView(sufixo)); };
    TLocal a = l;
    // The country that decides is the one passed in, not the place's own; with ajustar false it is
    // not used and the address goes out as stored.
    if (ajustar) AjustarMunicipioUF(a.UF, a.xMun, a.cMun, cPaisAjuste, l.UF, l.xMun, l.cMun);
    const QString grupo = letra == u'F' ? QStringLiteral("retirada") : QStringLiteral("entrega");
    g.wGrupo(grupo, id("01"));
    leitura::escreverLinhas(
        g, a, nfe_campos::kLocal, std::size(nfe_campos::kLocal), 0,
        [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("xLgr")) {
            // The street's row in kLocal stands for the whole address, which is written at this
            // point from its own table.
            escreverEndereco(g, a, {letra.unicode(), -3}, nfe_campos::endereco::kOutro);
        } else if (tag == QLatin1StringView("IE")) {
            // "ISENTO" is written as a required field, while a number is reduced to digits and may
            // be absent.
            if (a.IE == u"ISENTO")
                g.wCampo(tcStr, id("15"), u"IE", 0, 14, 1, a.IE, u"Inscrição Estadual");
            else
                g.wCampo(tcStr, id("15"), u"IE", 2, 14, 0, somenteDigitos(a.IE), u"Inscrição Estadual");
        } else {
            g.wCampoCNPJCPF(id("02"), id("02a"), a.CNPJCPF, true, false);
        }
        },
        {}, 0, {letra.unicode(), 0});
    g.wGrupo(QString(u'/' + grupo));
}

void TNFeW::GerarRetirada()
{
    // A blank street means no pickup place. The issuer's country decides whether its municipality
    // is domestic.
    if (!NFe.Retirada.xLgr.trimmed().isEmpty()) GerarLocal(NFe.Retirada, u'F', NFe.Emit.EnderEmit.cPais, true);
}

void TNFeW::GerarEntrega()
{
    // Delivery is not adjusted, so the 0 passed as its country has no effect.
    if (!NFe.Entrega.xLgr.trimmed().isEmpty()) GerarLocal(NFe.Entrega, u'G', 0, false);
}

void TNFeW::GerarautXML()
{
    for (const TautXMLCollectionItem& a : NFe.autXML) {
        Gerador.wGrupo(u"autXML", u"G50");
        Gerador.wCampoCNPJCPF(u"G51", u"G52", a.CNPJCPF, true, true);
        Gerador.wGrupo(u"/autXML");
    }
    // All entries are already written; the eleventh only brings the alert.
    if (NFe.autXML.Count() > 10) alertaMaximo(u"G50", u"autXML", {}, 10);
}

// ---- address adjustment ----------------------------------------------------------------------------

void TNFeW::AjustarMunicipioUF(QString& xUF, QString& xMun, int& cMun, int cPais, const QString& vxUF,
                               const QString& vxMun, int vcMun) const
{
    // Country 1058 keeps the given municipality and state; any other gets the fixed values for
    // abroad. Callers pass a copy's fields as outputs and the original's as inputs.
    if (cPais == 1058) {
        xUF = vxUF;
        xMun = vxMun;
        cMun = vcMun;
    } else {
        xUF = QStringLiteral("EX");
        xMun = QStringLiteral("EXTERIOR");
        cMun = 9999999;
    }
    if (!Opcoes.NormatizarMunicipios) return;
    // Fills in whichever half is missing: code 0 is looked up by name and state, and an empty name
    // by its code. An address set as abroad above has both, so neither lookup runs for it.
    if (cMun == 0 && xMun != u"EXTERIOR") {
        cMun = ObterCodigoMunicipio(xMun, xUF, Opcoes.PathArquivoMunicipios);
    } else if (xMun.isEmpty() && cMun != 9999999) {
        QString uf;
        xMun = ObterNomeMunicipio(cMun, uf, Opcoes.PathArquivoMunicipios, true);
        // The lookup by code also gives the state, which replaces the one passed in.
        xUF = uf;
    }
}

} // namespace quorel
