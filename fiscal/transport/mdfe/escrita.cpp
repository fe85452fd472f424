/*
 * Writes a TMDFe as MDF-e XML into the Gerador buffer. GerarXml is the entry point: it resets the
 * output, derives the access key, then calls the Gerar methods in document order. The key is kept
 * in m_chave, which GerarIde reads, so it must exist before the groups are written. Problems are
 * gathered as alerts and do not stop the writing. The manifest is changed on the way: Id, check
 * digit, numeric code and, when a signature is written, its URI.
 */
#include "fiscal/transport/mdfe/escrita.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/municipios.h"
#include "fiscal/core/xml/validadorutil.h"

#include <algorithm>

namespace quorel::mdfe {

namespace {

QString digitos(const QString& s) { return fiscal::detail::apenasDigitos(s); }
// The bytes are read as UTF-8, so accented text passed as a plain literal, such as "Data de
// emissão", must be encoded that way.
QString u(const char* s) { return QString::fromUtf8(s); }
// Null and invalid date-times both count as absent.
bool temData(const QDateTime& d) { return d.isValid() && !d.isNull(); }

} // namespace

// Keeps a pointer, not a copy: the manifest must outlive the writer, and GerarXml modifies it.
TMDFeW::TMDFeW(TMDFe& AOwner)
    : MDFe(&AOwner)
{
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|MDFe xmlns|infMDFe versao|");
    Gerador.Opcoes.QuebraLinha = QStringLiteral(";");
}

void TMDFeW::alertaOcorrencias(const char* id, const char* tag, qsizetype quantidade, int maximo, const char* descricao)
{
    // The limit itself is allowed: with a maximum of 50, the 50th item passes and the 51st raises
    // the alert. Callers run this after their loop, so the surplus items are written all the same.
    if (quantidade > maximo)
        Gerador.wAlerta(u(id), u(tag), u(descricao),
                        QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo %1").arg(maximo));
}

// Writes a date-time in the form the layout version wants. Version 3 takes text with a UTC offset,
// 25 characters: 19 for date and time plus 6 for an offset such as "-03:00". The earlier layout
// takes the 19 characters without an offset.
void TMDFeW::wDataHora(const char* id, const char* tag, int ocorrencias, const QDateTime& valor, const char* descricao,
                       bool semprePeloMenosZero)
{
    if (v3()) {
        // An absent optional date leaves no element, unless semprePeloMenosZero asks for one.
        if (!temData(valor) && !semprePeloMenosZero && ocorrencias == 0) return;
        // An absent date that must still be written becomes midnight UTC of 30 December 1899, the
        // day zero of serial dates, so that the field has a well-formed value.
        const QDateTime dt = temData(valor) ? valor : QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        // A date-time read from a file keeps the offset it was written with; one typed here takes
        // the state's.
        const QString texto = DataHoraComFuso(dt, CodigoParaUF(MDFe->Ide.cUF));
        Gerador.wCampo(tcStr, u(id), u(tag), 25, 25, ocorrencias, texto, u(descricao));
    } else {
        Gerador.wCampo(tcDatHor, u(id), u(tag), 19, 19, ocorrencias, valor, u(descricao));
    }
}

bool TMDFeW::GerarXml()
{
    TMDFe& m = *MDFe;
    // Clearing first lets the same writer run again; alerts left from an earlier run would also
    // make the result false.
    Gerador.ListaDeAlertas.clear();
    Gerador.LayoutArquivoTXT.clear();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    bool ok = false;
    VersaoDF = DblToVersaoMDFe(ok, m.infMDFe.versao);

    // A model that is no number is an alert like any other field; the key then carries 0.
    bool modeloOk = false;
    const int modelo = m.Ide.modelo.trimmed().toInt(&modeloOk);
    if (!modeloOk) Gerador.wAlerta(u"#008", u"mod", u"Modelo", u"Conteúdo inválido");
    // The key is built from the manifest's own fields, so these must be final before this call. A
    // later change to the issuer, series, number or emission date needs GerarXml to run again.
    m_chave = GerarChaveAcesso(m.Ide.cUF, m.Ide.dhEmi, digitos(m.Emit.CNPJCPF), m.Ide.serie, m.Ide.nMDF,
                               TpEmisToStr(m.Ide.tpEmis).toInt(), m.Ide.cMDF, modeloOk ? modelo : 0);
    m.infMDFe.Id = QStringLiteral("MDFe") + m_chave;
    m.Ide.cDV = ExtrairDigitoChaveAcesso(m_chave);
    // Read back from the key, so that the manifest holds the same numeric code as its key even if
    // the one passed in was different.
    m.Ide.cMDF = ExtrairCodigoChaveAcesso(m_chave);

    // A protocol number turns the output into the processed form: mdfeProc wraps both the MDFe
    // element and the protocol. The flag is kept because the wrapper opened here must be closed at
    // the end.
    const bool comProtocolo = !m.procMDFe.nProt.isEmpty();
    if (comProtocolo)
        Gerador.wGrupo(QString(QStringLiteral("mdfeProc ") + m.infMDFe.VersaoStr() + QStringLiteral(" xmlns=\"")
                               + kNamespaceMDFe + u'"'));
    Gerador.wGrupo(QString(QStringLiteral("MDFe xmlns=\"") + kNamespaceMDFe + u'"'));
    Gerador.wGrupo(QString(QStringLiteral("infMDFe ") + m.infMDFe.VersaoStr() + QStringLiteral(" Id=\"") + m.infMDFe.Id
                           + u'"'));
    // The order of these calls is the order of the elements, which the schema fixes as a sequence;
    // moving one makes the XML invalid. Insurance, predominant product and technical contact are
    // written for version 3 alone.
    GerarIde();
    GerarEmit();
    GerarInfModal();
    GerarInfDoc();
    if (v3()) {
        GerarInfSeg();
        GerarProdPred();
    }
    GerarTot();
    GerarLacres();
    GerarautXML();
    GerarInfAdic();
    if (v3()) GerarinfRespTec();
    Gerador.wGrupo(u"/infMDFe");

    // Placed after /infMDFe, so the QR code stays outside the element whose Id the signature
    // refers to.
    GerarInfMDFeSupl();

    const TSignature& s = m.signature;
    // The two flags are not opposites. With a digest but no certificate both are false, so neither
    // taSomenteSeAssinada nor taSomenteParaNaoAssinada writes a partly filled signature.
    const bool completa = !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
    const bool vazia = s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
    bool assinar = false;
    switch (Opcoes.GerarTagAssinatura) {
    case TpcnTagAssinatura::taSempre: assinar = true; break;
    case TpcnTagAssinatura::taNunca: break;
    case TpcnTagAssinatura::taSomenteSeAssinada: assinar = completa; break;
    case TpcnTagAssinatura::taSomenteParaNaoAssinada: assinar = vazia; break;
    }
    if (assinar) {
        // The reference must match the Id attribute written on infMDFe. It is rebuilt from the
        // digits of the Id behind the same "MDFe" prefix, with "#" marking a reference inside the
        // document.
        m.signature.URI = QStringLiteral("#MDFe") + digitos(m.infMDFe.Id);
        m.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        // The signature has its own generator, so its alerts are copied here; otherwise a failure
        // there would not reach this method's result.
        if (!m.signature.GerarXML()) Gerador.ListaDeAlertas.append(m.signature.Gerador.ListaDeAlertas);
        Gerador.wTexto(m.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(u"/MDFe");
    if (comProtocolo) {
        // The protocol is a sibling of MDFe inside mdfeProc, so it goes after /MDFe and before the
        // wrapper is closed.
        Gerador.wTexto(m.procMDFe.ProtocoloDosCampos(m.infMDFe.VersaoStr()));
        Gerador.wGrupo(u"/mdfeProc");
    }
    // False means at least one alert, not missing output: the XML has been written to the end
    // either way.
    return Gerador.ListaDeAlertas.isEmpty();
}

void TMDFeW::GerarInfMDFeSupl()
{
    const TMDFe& m = *MDFe;
    // Without a QR code the whole group is left out, not written empty.
    if (m.infMDFeSupl.qrCodMDFe.isEmpty()) return;
    Gerador.wGrupo(u"infMDFeSupl");
    // Inside CDATA an "&" between the parameters of the QR code's address needs no escaping.
    Gerador.wCampo(tcStr, u"#196", u"qrCodMDFe", 50, 1000, 1,
                   QString(QStringLiteral("<![CDATA[") + m.infMDFeSupl.qrCodMDFe + QStringLiteral("]]>")),
                   u"Texto com o QR-Code impresso no DAMDFE", false);
    Gerador.wGrupo(u"/infMDFeSupl");
}

void TMDFeW::GerarIde()
{
    const TIde& i = MDFe->Ide;
    Gerador.wGrupo(u"ide", u"#004");
    Gerador.wCampo(tcInt, u"#005", u"cUF", 2, 2, 1, i.cUF, u"Código do UF (Unidade da Federação)");
    // wCampo has already written the value; this check adds an alert for a code that is no
    // state's. UFIni and UFFim below are handled the same way.
    if (!ValidarCodigoUF(i.cUF)) Gerador.wAlerta(u"#005", u"cUF", u"Código do UF (Unidade da Federação)", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"#006", u"tpAmb", 1, 1, 1, TpAmbToStr(i.tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcStr, u"#007", u"tpEmit", 1, 1, 1, TpEmitenteToStr(i.tpEmit), u"Tipo do Emitente");
    // ttNenhum has the code "0" in its table, but here it means that the element is omitted.
    if (v3() && i.tpTransp != TTransportadorMDFe::ttNenhum)
        Gerador.wCampo(tcStr, u"#007", u"tpTransp", 1, 1, 0, TTransportadorToStr(i.tpTransp), u"Tipo de Transportador");
    Gerador.wCampo(tcInt, u"#008", u"mod", 2, 2, 1, i.modelo.trimmed().toInt(), u"Modelo");
    Gerador.wCampo(tcInt, u"#009", u"serie", 1, 3, 1, i.serie, u"Série do Documento Fiscal");
    Gerador.wCampo(tcInt, u"#010", u"nMDF", 1, 9, 1, i.nMDF, u"Número do Manifesto");
    // Taken from the key, not from the field, and padded to the eight digits the layout asks for:
    // 1234 is written as "00001234".
    Gerador.wCampo(tcStr, u"#011", u"cMDF", 8, 8, 1, IntToStrZero(ExtrairCodigoChaveAcesso(m_chave), 8),
                   u"Código numérico que compõe a Chave de Acesso");
    Gerador.wCampo(tcInt, u"#012", u"cDV", 1, 1, 1, i.cDV, u"Digito Verificador");
    Gerador.wCampo(tcStr, u"#013", u"modal", 1, 1, 1, ModalToStr(i.modal), u"Tipo de Modal");
    wDataHora("#014", "dhEmi", 1, i.dhEmi, "Data de emissão");
    Gerador.wCampo(tcStr, u"#015", u"tpEmis", 1, 1, 1, TpEmisToStr(i.tpEmis), u"Forma de Emissão do DF-e");
    Gerador.wCampo(tcStr, u"#016", u"procEmi", 1, 1, 1, procEmiToStr(i.procEmi), u"Processo de emissão do DF-e");
    Gerador.wCampo(tcStr, u"#017", u"verProc", 1, 20, 1, i.verProc, u"Versão do Processo de emissão do DF-e");
    Gerador.wCampo(tcStr, u"#018", u"UFIni", 2, 2, 1, i.UFIni, u"Sigla da UF");
    if (!ValidarUF(i.UFIni)) Gerador.wAlerta(u"#018", u"UFIni", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"#019", u"UFFim", 2, 2, 1, i.UFFim, u"Sigla da UF");
    if (!ValidarUF(i.UFFim)) Gerador.wAlerta(u"#019", u"UFFim", u"Sigla da UF", u"Conteúdo inválido");
    for (qsizetype k = 0; k < i.infMunCarrega.Count(); ++k) {
        const auto& c = i.infMunCarrega.Items(k);
        Gerador.wGrupo(u"infMunCarrega", u"#020");
        Gerador.wCampo(tcInt, u"#021", u"cMunCarrega", 7, 7, 1, c.cMunCarrega, u"Código do Município de Carregamento");
        Gerador.wCampo(tcStr, u"#022", u"xMunCarrega", 2, 60, 1, c.xMunCarrega, u"Nome do Município de Carregamento");
        Gerador.wGrupo(u"/infMunCarrega");
    }
    // Counted once after the loop, so too many municipalities give one alert and not one per extra
    // item.
    alertaOcorrencias("#020", "infMunCarrega", i.infMunCarrega.Count(), 50);
    for (qsizetype k = 0; k < i.infPercurso.Count(); ++k) {
        Gerador.wGrupo(u"infPercurso", u"#023");
        Gerador.wCampo(tcStr, u"#024", u"UFPer", 2, 2, 1, i.infPercurso.Items(k).UFPer, u"Sigla da UF do percurso do veículo");
        Gerador.wGrupo(u"/infPercurso");
    }
    alertaOcorrencias("#023", "infPercurso", i.infPercurso.Count(), 25);
    // The test is repeated here because wDataHora skips an absent date just in its version 3
    // branch.
    if (temData(i.dhIniViagem)) wDataHora("#024a", "dhIniViagem", 0, i.dhIniViagem, "Data e Hora previstas de Inicio da Viagem");
    // The indicator is written only for "yes"; a "no" is expressed by leaving the element out. The
    // next one follows the same rule.
    if (MDFe->infMDFe.versao >= 3 && i.indCanalVerde == TIndicador::tiSim)
        Gerador.wCampo(tcStr, u"#027", u"indCanalVerde", 1, 1, 0, TIndicadorToStr(i.indCanalVerde), u"Indicador de Canal Verde");
    if (MDFe->infMDFe.versao >= 3 && i.indCarregaPosterior == TIndicador::tiSim)
        Gerador.wCampo(tcStr, u"#028", u"indCarregaPosterior", 1, 1, 0, TIndicadorToStr(i.indCarregaPosterior),
                       u"Indicador de Carregamento Posterior");
    Gerador.wGrupo(u"/ide");
}

void TMDFeW::GerarEmit()
{
    const Temit& e = MDFe->Emit;
    Gerador.wGrupo(u"emit", u"#025");
    Gerador.wCampoCNPJCPF(u"#026", u"026a", e.CNPJCPF, true, true);
    Gerador.wCampo(tcStr, u"#027", u"IE", 2, 14, 1, digitos(e.IE), u"Inscrição Estadual");
    Gerador.wCampo(tcStr, u"#028", u"xNome", 2, 60, 1, e.xNome, u"Razão Social ou Nome");
    Gerador.wCampo(tcStr, u"#029", u"xFant", 1, 60, 0, e.xFant, u"Nome de Fantasia");

    const TenderEmit& d = e.enderEmit;
    // Municipality and state are copied to locals, so a code or name looked up below goes into the
    // XML without changing the manifest's address.
    int cMun = d.cMun;
    QString xMun = d.xMun;
    QString uf = d.UF;
    if (Opcoes.NormatizarMunicipios) {
        // Fills whichever half is missing: the code from the name and state, or the name from the
        // code. An address marked EXTERIOR with code 0 is left as it is, and 9999999 is not looked
        // up, so its name stays as given. When both are present nothing is replaced, even if they
        // disagree.
        if (cMun == 0 && xMun != u"EXTERIOR")
            cMun = ObterCodigoMunicipio(xMun, uf, Opcoes.PathArquivoMunicipios);
        else if (xMun.isEmpty() && cMun != 9999999)
            xMun = ObterNomeMunicipio(cMun, uf, Opcoes.PathArquivoMunicipios);
    }
    Gerador.wGrupo(u"enderEmit", u"#030");
    Gerador.wCampo(tcStr, u"#031", u"xLgr", 2, 60, 1, d.xLgr, u"Logradouro");
    Gerador.wCampo(tcStr, u"#032", u"nro", 1, 60, 1, d.nro, u"Número");
    Gerador.wCampo(tcStr, u"#033", u"xCpl", 1, 60, 0, d.xCpl, u"Complemento (Endereço)");
    Gerador.wCampo(tcStr, u"#034", u"xBairro", 2, 60, 1, d.xBairro, u"Bairro");
    Gerador.wCampo(tcInt, u"#035", u"cMun", 7, 7, 1, cMun, u"Código do Município");
    if (!ValidarMunicipio(d.cMun)) Gerador.wAlerta(u"#035", u"cMun", u"Código do Município", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"#036", u"xMun", 1, 60, 1, xMun, u"Nome do Município");
    Gerador.wCampo(tcInt, u"#037", u"CEP", 8, 8, 0, d.CEP, u"CEP");
    Gerador.wCampo(tcStr, u"#038", u"UF", 2, 2, 1, uf, u"Sigla da UF");
    if (!ValidarUF(uf)) Gerador.wAlerta(u"#038", u"UF", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"#039", u"fone", 7, 12, 0, digitos(d.fone), u"Telefone");
    Gerador.wCampo(tcStr, u"#040", u"email", 1, 60, 0, d.email, u"Endereço de Email");
    Gerador.wGrupo(u"/enderEmit");
    Gerador.wGrupo(u"/emit");
}

// Writes the totals as the manifest holds them; they are not added up from the listed documents,
// so the caller must keep them in step. The document counts are optional and hold up to four
// digits, while cargo value, unit and gross weight are required.
void TMDFeW::GerarTot()
{
    const Ttot& t = MDFe->tot;
    Gerador.wGrupo(u"tot", u"#068");
    Gerador.wCampo(tcInt, u"#069", u"qCTe", 1, 4, 0, t.qCTe, u"Quantidade total de CTe relacionados no Manifesto");
    Gerador.wCampo(tcInt, u"#070", u"qCT", 1, 4, 0, t.qCT, u"Quantidade total de CT relacionados no Manifesto");
    Gerador.wCampo(tcInt, u"#071", u"qNFe", 1, 4, 0, t.qNFe, u"Quantidade total de NFe relacionados no Manifesto");
    Gerador.wCampo(tcInt, u"#072", u"qNF", 1, 4, 0, t.qNF, u"Quantidade total de NF relacionados no Manifesto");
    Gerador.wCampo(tcInt, u"#072", u"qMDFe", 1, 4, 0, t.qMDFe, u"Quantidade total de NF relacionados no Manifesto");
    Gerador.wCampo(tcDe2, u"#073", u"vCarga", 1, 15, 1, t.vCarga, u"Valor do documento");
    Gerador.wCampo(tcStr, u"#074", u"cUnid", 2, 2, 1, UnidMedToStr(t.cUnid), u"Código da unidade de medida");
    Gerador.wCampo(tcDe4, u"#075", u"qCarga", 1, 15, 1, t.qCarga, u"Peso Bruto Total da Carga / Mercadoria Transportada");
    Gerador.wGrupo(u"/tot");
}

} // namespace quorel::mdfe
