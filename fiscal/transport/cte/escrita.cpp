// The frame, identification, complement and parties of the CT-e writer.
#include "fiscal/transport/cte/escrita.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/municipios.h"
#include "fiscal/core/xml/validadorutil.h"

namespace quorel::cte {

namespace {

QString digitos(const QString& s) { return fiscal::detail::apenasDigitos(s); }
QString u(const char* s) { return QString::fromUtf8(s); }
// Turns a number into the field id used in alerts, padded to three digits: 45 gives "#045" and 117
// gives "#117". It lets the address and party writers count ids up from a base.
QString id3(int n) { return QStringLiteral("#%1").arg(n, 3, 10, QChar(u'0')); }
// Text made of spaces alone counts as empty, so it does not cause an optional group to be written.
bool vazio(const QString& s) { return s.trimmed().isEmpty(); }
bool temData(const QDateTime& d) { return d.isValid() && !d.isNull(); }

// Takes the place of the real name of the parties in the homologation environment; GerarParte
// applies it where the party's description asks for it.
const char* const kHomologacao = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

} // namespace

// The writer keeps a pointer to the caller's document, so the document must outlive it. It is not
// a read-only view: generating also changes the document, filling in the Id, check digit, code and
// default countries.
TCTeW::TCTeW(TCTe& AOwner)
    : CTe(&AOwner)
{
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|CTe xmlns|infCte versao|ObsCont|ObsFisco|");
    Gerador.Opcoes.QuebraLinha = QStringLiteral(";");
}

// ---- Shared writers ---------------------------------------------------------------------------

void TCTeW::alertaOcorrencias(const char* id, const char* tag, qsizetype quantidade, int maximo, const char* descricao,
                              const char* textoMaximo)
{
    // Reports an excess and removes nothing, so the surplus items stay in the XML. The maximum
    // itself is allowed: with a limit of 25, the 26th item raises the alert. textoMaximo replaces
    // the number in the message when it is given.
    if (quantidade > maximo)
        Gerador.wAlerta(u(id), u(tag), u(descricao),
                        QString(QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ")
                                + (textoMaximo ? u(textoMaximo) : QString::number(maximo))));
}

void TCTeW::alertaChave(const char* id, const char* tag, const QString& chave, const char* descricao)
{
    // A key without a single digit counts as not given and raises no alert. Once there is a digit,
    // the key must pass the full check.
    if (!digitos(chave).isEmpty() && !ValidarChave(chave))
        Gerador.wAlerta(u(id), u(tag), u(descricao), u"Conteúdo inválido");
}

void TCTeW::wDataHoraZona(const char* id, const char* tag, const QDateTime& valor, const char* descricao)
{
    // A missing date still yields an element of the right shape, from the platform's zero date, so
    // the alert is the generator's own rather than a broken text.
    const QDateTime dt = temData(valor) ? valor : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The length is fixed at 25: 19 characters of date and time plus 6 of offset, as in
    // 2024-05-10T08:30:00-03:00. The zone is that of ide.cUF for every date written here,
    // including the arrival date at the destination.
    Gerador.wCampo(tcStr, u(id), u(tag), 25, 25, 1, DataHoraComFuso(dt, CodigoParaUF(CTe->ide.cUF)),
                   u(descricao));
}

// Takes the time part of the value and drops the date. An invalid time becomes midnight, so the
// element keeps its fixed length of 8.
void TCTeW::wHora(const char* id, const char* tag, const QDateTime& valor, const char* descricao)
{
    // Always HH:MM:SS, whatever the machine's locale says about times.
    const QString texto = valor.time().isValid() ? valor.time().toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
    Gerador.wCampo(tcStr, u(id), u(tag), 8, 8, 1, texto, u(descricao));
}

// Returns the place to write through the first three parameters and leaves the caller's address as
// it was. The address writers print these results, not the raw fields.
void TCTeW::AjustarMunicipioUF(QString& xUF, QString& xMun, int& cMun, int cPais, int vcMun, const QString& vxMun,
                               const QString& vUF) const
{
    // Country 0 means that none was given and is treated as Brazil, the same as 1058.
    const bool brasil = cPais == 1058 || cPais == 0;
    if (brasil) {
        cMun = vcMun;
        xMun = vxMun;
        xUF = vUF;
    } else {
        cMun = 9999999;
        xMun = QStringLiteral("EXTERIOR");
        xUF = QStringLiteral("EX");
    }
    // Fills whichever half is missing: a code of 0 is looked up from the name and state, and an
    // empty name is looked up from the code. A foreign address passes through untouched, since it
    // has just received both 9999999 and EXTERIOR.
    if (Opcoes.NormatizarMunicipios) {
        if (cMun == 0 && xMun != u"EXTERIOR") {
            cMun = ObterCodigoMunicipio(xMun, xUF, Opcoes.PathArquivoMunicipios);
        } else if (xMun.isEmpty() && cMun != 9999999) {
            xMun = ObterNomeMunicipio(cMun, xUF, Opcoes.PathArquivoMunicipios, true);
        }
    }
}

// ---- Frame --------------------------------------------------------------------------------------

bool TCTeW::GerarXml()
{
    TCTe& m = *CTe;
    // The generator is a member and keeps its content between calls. Without these resets, a
    // second run would add to the first text and return false because of old alerts.
    Gerador.ListaDeAlertas.clear();
    Gerador.LayoutArquivoTXT.clear();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    bool ok = false;
    // This must be set before the groups are written, because GerarInfCTe uses it to decide
    // whether the technical contact group goes out.
    VersaoDF = DblToVersaoCTe(ok, m.infCTe.versao);

    // The key is built first because the rest depends on it: the Id, the check digit and the code
    // are all taken from it. Reading cDV and cCT back from the finished key keeps the elements in
    // ide equal to the digits in the Id. Changing one of the inputs after this point would make
    // the document disagree with its own key.
    ChaveCTe = GerarChaveAcesso(m.ide.cUF, m.ide.dhEmi, m.Emit.CNPJ, m.ide.serie, m.ide.nCT,
                                TpEmisToStr(m.ide.tpEmis).toInt(), m.ide.cCT, m.ide.modelo);
    m.infCTe.Id = QStringLiteral("CTe") + ChaveCTe;
    m.ide.cDV = ExtrairDigitoChaveAcesso(ChaveCTe);
    m.ide.cCT = ExtrairCodigoChaveAcesso(ChaveCTe);

    // The same mapping from model to names is in TProcCTe::GerarXML, which searches for the root
    // written here. A new model has to be added in both places.
    QString raiz = QStringLiteral("CTe");
    QString envelope = QStringLiteral("cteProc");
    if (m.ide.modelo == 64) {
        raiz = QStringLiteral("GTVe");
        envelope = QStringLiteral("GTVeProc");
    } else if (m.ide.modelo == 67) {
        raiz = QStringLiteral("CTeOS");
        envelope = QStringLiteral("cteOSProc");
    }
    const QString versao = m.infCTe.VersaoStr();
    // A protocol number is what turns the output into a processed document. The flag is kept in a
    // variable because the envelope opened here has to be closed at the end under the same
    // condition.
    const bool comProtocolo = !vazio(m.procCTe.nProt);
    if (comProtocolo)
        Gerador.wGrupo(QString(envelope + u' ' + versao + QStringLiteral(" xmlns=\"") + kNamespaceCTe + u'"'));
    // The CTe root carries the namespace alone, while GTVe and CTeOS also carry the version. The
    // namespace stays first in both forms, as the search in TProcCTe::GerarXML expects.
    if (raiz == u"CTe")
        Gerador.wGrupo(QString(raiz + QStringLiteral(" xmlns=\"") + kNamespaceCTe + u'"'));
    else
        Gerador.wGrupo(QString(raiz + QStringLiteral(" xmlns=\"") + kNamespaceCTe + QStringLiteral("\" ") + versao));
    Gerador.wGrupo(QString(QStringLiteral("infCte ") + versao + QStringLiteral(" Id=\"") + m.infCTe.Id + u'"'));
    GerarInfCTe();
    Gerador.wGrupo(u"/infCte");

    GerarInfCTeSupl();

    const TSignature& s = m.signature;
    // The two flags are not opposites. A signature with a digest but no certificate is neither
    // complete nor absent, so both conditional options leave it out and taSempre alone writes it.
    const bool completa = !vazio(s.DigestValue) && !vazio(s.SignatureValue) && !vazio(s.X509Certificate);
    const bool nenhuma = vazio(s.DigestValue) && vazio(s.SignatureValue) && vazio(s.X509Certificate);
    bool assinar = false;
    switch (Opcoes.GerarTagAssinatura) {
    case TpcnTagAssinatura::taSempre: assinar = true; break;
    case TpcnTagAssinatura::taNunca: break;
    case TpcnTagAssinatura::taSomenteSeAssinada: assinar = completa; break;
    case TpcnTagAssinatura::taSomenteParaNaoAssinada: assinar = nenhuma; break;
    }
    if (assinar) {
        // The reference must name the Id of infCte. Taking the digits of "CTe3524..." leaves the
        // key, and the prefix is put back after the '#', giving "#CTe3524...".
        m.signature.URI = QStringLiteral("#CTe") + digitos(m.infCTe.Id);
        m.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        // The signature has a generator of its own, so its alerts must be copied here to count in
        // the result. Its text is added whether or not it raised any.
        if (!m.signature.GerarXML()) Gerador.ListaDeAlertas.append(m.signature.Gerador.ListaDeAlertas);
        Gerador.wTexto(m.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(QString(u'/' + raiz));
    if (comProtocolo) {
        // The protocol gets the document's state, so the receipt time is written with a zone
        // offset. It comes after the root has been closed, which makes it a sibling of the
        // document inside the envelope.
        Gerador.wTexto(m.procCTe.ProtocoloDosCampos(versao, CodigoParaUF(m.ide.cUF)));
        Gerador.wGrupo(QString(u'/' + envelope));
    }
    return Gerador.ListaDeAlertas.isEmpty();
}

void TCTeW::GerarInfCTeSupl()
{
    const TCTe& m = *CTe;
    if (m.infCTeSupl.qrCodCTe.isEmpty())
        return;
    Gerador.wGrupo(u"infCTeSupl");
    // The CDATA section lets characters such as & stand in the QR code text without being escaped.
    Gerador.wCampo(tcStr, u"#196", u"qrCodCTe", 50, 1000, 1,
                   QString(QStringLiteral("<![CDATA[") + m.infCTeSupl.qrCodCTe + QStringLiteral("]]>")),
                   u"Texto com o QR-Code impresso no DACTE", false);
    Gerador.wGrupo(u"/infCTeSupl");
}

void TCTeW::GerarInfCTe()
{
    // The order of these calls is the order of the elements in the XML, so a group cannot be moved
    // freely. Model 64 has a short path of its own, without values, taxes or the normal-document
    // group, and model 67 replaces the four parties with a single payer. Several of the called
    // methods return at once when their group is blank, so no test is needed here.
    GerarIde();
    GerarCompl();
    GerarEmit();
    if (modelo() == 64) {
        GerarRem();
        GerarDest();
        GerarOrigemDestino(CTe->origem, "origem", 117);
        GerarOrigemDestino(CTe->destino, "destino", 127);
        GerardetGTV();
    } else {
        if (modelo() == 67) {
            GerarTomador();
        } else {
            GerarRem();
            GerarExped();
            GerarReceb();
            GerarDest();
        }
        GerarVPrest();
        GerarImp();
        GerarInfCTeNorm();
        GerarInfCTeComp();
        GerarInfCTeAnu();
    }
    GerarautXML();
    if (VersaoDF != TVersaoCTe::ve200) GerarinfRespTec();
}

// ---- Identification -----------------------------------------------------------------------------

void TCTeW::GerarIde()
{
    TIde& i = CTe->ide;
    const int mod = modelo();
    Gerador.wGrupo(u"ide", u"#004");
    Gerador.wCampo(tcInt, u"#005", u"cUF", 2, 2, 1, i.cUF, u"Código do UF (Unidade da Federação)");
    // The pattern used in this writer: the element is written first, then an invalid value adds an
    // alert. The document is produced to the end, so one run reports all the problems it meets,
    // and the false result tells the caller about them.
    if (!ValidarCodigoUF(i.cUF)) Gerador.wAlerta(u"#005", u"cUF", u"Código do UF (Unidade da Federação)", u"Conteúdo inválido");
    // The code is taken from the key and padded to 8 digits, so 1234 is written as 00001234 and
    // matches the digits inside the Id.
    Gerador.wCampo(tcStr, u"#006", u"cCT", 8, 8, 1, IntToStrZero(ExtrairCodigoChaveAcesso(ChaveCTe), 8),
                   u"Número da Nota Fiscal Eletrônica");
    Gerador.wCampo(tcInt, u"#007", u"CFOP", 4, 4, 1, i.CFOP, u"CFOP");
    Gerador.wCampo(tcStr, u"#008", u"natOp", 1, 60, 1, i.natOp, u"Descrição da Natureza da Operação");
    if (v2()) Gerador.wCampo(tcStr, u"#009", u"forPag", 1, 1, 1, tpforPagToStr(i.forPag), u"Indicador da forma de pagamento");
    Gerador.wCampo(tcInt, u"#010", u"mod", 2, 2, 1, i.modelo, u"Modelo");
    Gerador.wCampo(tcInt, u"#011", u"serie", 1, 3, 1, i.serie, u"Série do Documento Fiscal");
    Gerador.wCampo(tcInt, u"#012", u"nCT", 1, 9, 1, i.nCT, u"Número do Documento Fiscal");
    // The newer layouts carry the zone offset and take 25 characters, the older one 19 without a
    // zone. The contingency date further down follows the same split.
    if (desde3())
        wDataHoraZona("#013", "dhEmi", i.dhEmi, "Data de emissão");
    else
        Gerador.wCampo(tcDatHor, u"#013", u"dhEmi", 19, 19, 1, i.dhEmi, u"Data de emissão");
    Gerador.wCampo(tcStr, u"#014", u"tpImp", 1, 1, 1, TpImpToStr(i.tpImp), u"Formato de Impressão do Documento Auxiliar");
    Gerador.wCampo(tcStr, u"#015", u"tpEmis", 1, 1, 1, TpEmisToStr(i.tpEmis), u"Forma de Emissão do DF-e");
    Gerador.wCampo(tcInt, u"#016", u"cDV", 1, 1, 1, i.cDV, u"Digito Verificador");
    Gerador.wCampo(tcStr, u"#017", u"tpAmb", 1, 1, 1, TpAmbToStr(i.tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcStr, u"#018", u"tpCTe", 1, 1, 1, tpCTePagToStr(i.tpCTe), u"Tipo do Conhecimento");
    if (mod != 64)
        Gerador.wCampo(tcStr, u"#019", u"procEmi", 1, 1, 1, procEmiToStr(i.procEmi), u"Processo de emissão do DF-e");
    Gerador.wCampo(tcStr, u"#020", u"verProc", 1, 20, 1, i.verProc, u"Versão do Processo de emissão do DF-e");
    // The element is left out for "no", so a missing element and tiNao mean the same in the
    // output.
    if (desde3() && mod == 57 && i.indGlobalizado == TIndicador::tiSim)
        Gerador.wCampo(tcStr, u"#020", u"indGlobalizado", 1, 1, 0, TIndicadorToStr(i.indGlobalizado),
                       u"Indicador de CT-e Globalizado");
    if (abaixo3()) {
        Gerador.wCampo(tcStr, u"#021", u"refCTE", 44, 44, 0, digitos(i.refCTe), u"Chave de acesso do CT-e referenciado");
        alertaChave("#021", "refCTE", i.refCTe, "Chave de acesso do CT-e referenciado");
    }
    Gerador.wCampo(tcInt, u"#022", u"cMunEnv", 7, 7, 1, i.cMunEnv, u"Código do Município onde o CT-e está sendo emitido");
    if (!ValidarMunicipio(i.cMunEnv))
        Gerador.wAlerta(u"#022", u"cMunEnv", u"Código do Município onde o CT-e está sendo emitido", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"#023", u"xMunEnv", 2, 60, 1, i.xMunEnv, u"Nome do Município");
    Gerador.wCampo(tcStr, u"#024", u"UFEnv", 2, 2, 1, i.UFEnv, u"Sigla da UF");
    if (!ValidarUF(i.UFEnv)) Gerador.wAlerta(u"#024", u"UFEnv", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, u"#025", u"modal", 2, 2, 1, TpModalToStr(i.modal), u"Tipo de Modal");
    Gerador.wCampo(tcStr, u"#026", u"tpServ", 1, 1, 1, TpServPagToStr(i.tpServ), u"Tipo do Serviço");
    // indIEToma has two possible positions. Model 67 has it here, directly after the service type,
    // and the other models further down, after the withdrawal data. The two conditions exclude
    // each other, so it is written once at most.
    if (desde3() && mod == 67)
        Gerador.wCampo(tcStr, u"#035", u"indIEToma", 1, 1, 1, indIEDestToStr(i.indIEToma), u"Indicador de I.E. do tomador");
    if (mod != 64) {
        // The start and end of the service are optional for model 67, so r is 0 there and 1
        // otherwise. Matching that, the validity checks below run for model 57 alone.
        const qint16 r = mod == 67 ? 0 : 1;
        Gerador.wCampo(tcInt, u"#027", u"cMunIni", 7, 7, r, i.cMunIni, u"Código do Município onde o CT-e está sendo emitido");
        Gerador.wCampo(tcStr, u"#028", u"xMunIni", 2, 60, r, i.xMunIni, u"Nome do Município");
        Gerador.wCampo(tcStr, u"#029", u"UFIni", 2, 2, r, i.UFIni, u"Sigla da UF");
        Gerador.wCampo(tcInt, u"#030", u"cMunFim", 7, 7, r, i.cMunFim, u"Código do Município onde o CT-e está sendo emitido");
        Gerador.wCampo(tcStr, u"#031", u"xMunFim", 2, 60, r, i.xMunFim, u"Nome do Município");
        Gerador.wCampo(tcStr, u"#032", u"UFFim", 2, 2, r, i.UFFim, u"Sigla da UF");
        if (mod == 57) {
            if (!ValidarMunicipio(i.cMunIni))
                Gerador.wAlerta(u"#027", u"cMunIni", u"Código do Município onde o CT-e está sendo emitido", u"Conteúdo inválido");
            if (!ValidarUF(i.UFIni)) Gerador.wAlerta(u"#029", u"UFIni", u"Sigla da UF", u"Conteúdo inválido");
            if (!ValidarMunicipio(i.cMunFim))
                Gerador.wAlerta(u"#030", u"cMunFim", u"Código do Município onde o CT-e está sendo emitido", u"Conteúdo inválido");
            if (!ValidarUF(i.UFFim)) Gerador.wAlerta(u"#032", u"UFFim", u"Sigla da UF", u"Conteúdo inválido");
        }
    }
    if (mod == 57) {
        Gerador.wCampo(tcStr, u"#033", u"retira", 1, 1, 1, TpRetiraPagToStr(i.retira), u"Recebedor retira na Filial?");
        Gerador.wCampo(tcStr, u"#034", u"xDetRetira", 1, 160, 0, i.xDetRetira, u"Detalhes da Retirada");
    }
    if (desde3() && mod != 67)
        Gerador.wCampo(tcStr, u"#035", u"indIEToma", 1, 1, 1, indIEDestToStr(i.indIEToma), u"Indicador de I.E. do tomador");
    if (mod == 64) {
        wDataHoraZona("#013", "dhSaidaOrig", i.dhSaidaOrig, "Data de emissão");
        wDataHoraZona("#013", "dhChegadaDest", i.dhChegadaDest, "Data de emissão");
    }
    // Models other than 67 name the payer inside ide, by role or as a full party. Model 67 has the
    // route states at this point, and its payer follows after the issuer.
    if (mod != 67) {
        GerarToma03();
        GerarToma4();
    } else {
        GerarinfPercurso();
    }
    // Contingency data are written for this emission type alone. Both elements are then required,
    // and the reason must have from 15 to 256 characters.
    if (i.tpEmis == TpcnTipoEmissao::teFSDA) {
        if (desde3())
            wDataHoraZona("#057", "dhCont", i.dhCont, "Data e Hora de entrada em contingencia");
        else
            Gerador.wCampo(tcDatHor, u"#057", u"dhCont", 19, 19, 1, i.dhCont, u"Data e Hora de entrada em contingencia");
        Gerador.wCampo(tcStr, u"#058", u"xJust", 15, 256, 1, i.xJust, u"Justificativa de entrada em contingencia");
    }
    Gerador.wGrupo(u"/ide");
}

void TCTeW::GerarToma03()
{
    // A payer given by name in toma4 takes the place of the role code, so this group is skipped.
    if (!vazio(CTe->ide.toma4.xNome)) return;
    QString grupo = QStringLiteral("toma03");
    // The group's name depends on layout and model: toma03 before layout 3.00, and from then on
    // toma3 for model 57 and toma for the others. The closing tag reuses the variable, so the two
    // cannot differ.
    if (desde3()) grupo = modelo() == 57 ? QStringLiteral("toma3") : QStringLiteral("toma");
    Gerador.wGrupo(grupo, u"#035");
    Gerador.wCampo(tcStr, u"#036", u"toma", 1, 1, 1, TpTomadorToStr(CTe->ide.toma03.Toma), u"Tomador do Serviço");
    Gerador.wGrupo(QString(u'/' + grupo));
}

void TCTeW::GerarToma4()
{
    TToma4& t = CTe->ide.toma4;
    if (vazio(t.IE) && vazio(t.xNome)) return;
    const QString grupo = modelo() == 57 ? QStringLiteral("toma4") : QStringLiteral("tomaTerceiro");
    Gerador.wGrupo(grupo, u"#037");
    Gerador.wCampo(tcStr, u"#038", u"toma", 1, 1, 1, TpTomadorToStr(t.toma), u"Tomador do Serviço");
    GerarCNPJCPFParte(u"#039", u"#040", t.CNPJCPF, t.enderToma.cPais == 0 ? 1058 : t.enderToma.cPais);
    // The default country is stored in the document because GerarEndereco writes cPais from the
    // struct; without this the address would show 0 while its payer is treated as Brazilian.
    if (t.enderToma.cPais == 0) t.enderToma.cPais = 1058;
    GeraIE(u"#041", t.IE, t.enderToma.UF);
    Gerador.wCampo(tcStr, u"#042", u"xNome", 2, 60, 1, t.xNome, u"Razão Social ou Nome");
    Gerador.wCampo(tcStr, u"#043", u"xFant", 2, 60, 0, t.xFant, u"Nome de Fantasia");
    Gerador.wCampo(tcStr, u"#044", u"fone", 7, 12, 0, digitos(t.fone), u"Telefone");
    GerarEndereco("enderToma", 45, t.enderToma);
    Gerador.wCampo(tcStr, u"#056", u"email", 1, 60, 0, t.email, u"Endereço de Email");
    Gerador.wGrupo(QString(u'/' + grupo));
}

void TCTeW::GerarinfPercurso()
{
    const auto& lista = CTe->ide.infPercurso;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        Gerador.wGrupo(u"infPercurso", u"#023");
        Gerador.wCampo(tcStr, u"#024", u"UFPer", 2, 2, 1, lista.Items(k).UFPer, u"Sigla da UF do percurso do veículo");
        Gerador.wGrupo(u"/infPercurso");
    }
    // The count is checked once after the loop, so an excess gives one alert and not one for each
    // extra state.
    alertaOcorrencias("#023", "infPercurso", lista.Count(), 25, "");
}

// ---- Party pattern ------------------------------------------------------------------------------

void TCTeW::GerarCNPJCPFParte(QAnyStringView idCnpj, QAnyStringView idCpf, const QString& cnpjcpf, int cPais)
{
    // The caller must have replaced country 0 with 1058 before this call, because 0 would be taken
    // as foreign here. A foreign party gets a CNPJ of 14 zeros whatever number it has.
    if (cPais == 1058)
        Gerador.wCampoCNPJCPF(idCnpj, idCpf, cnpjcpf, true, true);
    else
        Gerador.wCampo(tcStr, idCnpj, u"CNPJ", 0, 14, 1, u"00000000000000", u"CNPJ(MF)");
}

void TCTeW::GeraIE(QAnyStringView id, const QString& ie, const QString& uf)
{
    // ISENTO is a word and not a number: digitos would reduce it to nothing, so it is written as
    // it stands. Other values lose their punctuation, and an empty result is allowed because the
    // element is then optional. The check below gets the original text, not the digits.
    if (ie.trimmed() == u"ISENTO")
        Gerador.wCampo(tcStr, id, u"IE", 0, 14, 1, ie, u"Inscrição Estadual");
    else
        Gerador.wCampo(tcStr, id, u"IE", 0, 14, 0, digitos(ie), u"Inscrição Estadual");
    if (Opcoes.ValidarInscricoes && !auxiliar::ValidarIE(ie, uf)) Gerador.wAlerta(id, u"IE", u"Inscrição Estadual", u"Conteúdo inválido");
}

void TCTeW::GerarEndereco(const char* grupo, int idGrupo, TEndereco& e)
{
    QString uf, xMun;
    int cMun = 0;
    // The adjusted city and state go into local variables, so writing an address does not replace
    // what the caller entered.
    AjustarMunicipioUF(uf, xMun, cMun, e.cPais, e.cMun, e.xMun, e.UF);
    Gerador.wGrupo(u(grupo), id3(idGrupo));
    // The field ids follow one another from the group's id. For toma4 the base is 45, so xLgr is
    // #046 and xPais is #055, and the e-mail written by the caller follows as #056. A new field in
    // the middle would shift the ids of all callers.
    Gerador.wCampo(tcStr, id3(idGrupo + 1), u"xLgr", 2, 255, 1, e.xLgr, u"Logradouro");
    Gerador.wCampo(tcStr, id3(idGrupo + 2), u"nro", 1, 60, 1, e.nro, u"Número");
    Gerador.wCampo(tcStr, id3(idGrupo + 3), u"xCpl", 1, 60, 0, e.xCpl, u"Complemento (Endereço)");
    Gerador.wCampo(tcStr, id3(idGrupo + 4), u"xBairro", 2, 60, 1, e.xBairro, u"Bairro");
    Gerador.wCampo(tcInt, id3(idGrupo + 5), u"cMun", 7, 7, 1, cMun, u"Código do Município");
    if (!ValidarMunicipio(e.cMun)) Gerador.wAlerta(id3(idGrupo + 5), u"cMun", u"Código do Município", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, id3(idGrupo + 6), u"xMun", 2, 60, 1, xMun, u"Nome do Município");
    Gerador.wCampo(tcInt, id3(idGrupo + 7), u"CEP", 8, 8, 0, e.CEP, u"CEP");
    Gerador.wCampo(tcStr, id3(idGrupo + 8), u"UF", 2, 2, 1, uf, u"Sigla da UF");
    if (!ValidarUF(uf)) Gerador.wAlerta(id3(idGrupo + 8), u"UF", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcInt, id3(idGrupo + 9), u"cPais", 4, 4, 0, e.cPais, u"Código do País");
    Gerador.wCampo(tcStr, id3(idGrupo + 10), u"xPais", 2, 60, 0, e.xPais, u"Nome do País");
    Gerador.wGrupo(QString(QStringLiteral("/") + u(grupo)));
}

void TCTeW::GerarParte(const Parte& p, QString cnpjcpf, const QString& ie, const QString& nome, const QString& fant,
                       const QString& fone, const QString& isuf, TEndereco& ender, const QString& email)
{
    // The default is stored in the document first, because both the choice between CNPJ and
    // foreign number and the address written below read it.
    if (ender.cPais == 0) ender.cPais = 1058;
    Gerador.wGrupo(u(p.grupo), id3(p.idGrupo));
    // The CPF id is the one right after the CNPJ id. For rem they are 113 and 114, which is why
    // the state registration starts at 115.
    GerarCNPJCPFParte(id3(p.idNumero), id3(p.idNumero + 1), cnpjcpf, ender.cPais);
    GeraIE(id3(p.idIE), ie, ender.UF);
    // Both conditions are needed: the party must allow the replacement and the document must be
    // for homologation. The name in the document stays as it was; the written text alone differs.
    const bool homologacao = p.nomeHomologacao && CTe->ide.tpAmb == TpcnTipoAmbiente::taHomologacao;
    Gerador.wCampo(tcStr, id3(p.idNome), u"xNome", 2, 60, 1, homologacao ? u(kHomologacao) : nome, u"Razão Social ou Nome");
    // An id of 0 means that this party has no such element. This is how one method serves parties
    // with and without xFant and ISUF.
    if (p.idFant) Gerador.wCampo(tcStr, id3(p.idFant), u"xFant", 2, 60, 0, fant, u"Nome de Fantasia");
    Gerador.wCampo(tcStr, id3(p.idFone), u"fone", 7, 12, 0, digitos(fone), u"Telefone");
    if (p.idISUF) {
        Gerador.wCampo(tcStr, id3(p.idISUF), u"ISUF", 8, 9, 0, isuf, u"Inscrição na SUFRAMA");
        if (Opcoes.ValidarInscricoes && !vazio(isuf) && !ValidarISUF(isuf))
            Gerador.wAlerta(id3(p.idISUF), u"ISUF", u"Inscrição na SUFRAMA", u"Conteúdo inválido");
    }
    GerarEndereco(p.grupoEndereco, p.idEndereco, ender);
    Gerador.wCampo(tcStr, id3(p.idEmail), u"email", 1, 60, 0, email, u"Endereço de Email");
    Gerador.wGrupo(QString(QStringLiteral("/") + u(p.grupo)));
}

void TCTeW::GerarTomador()
{
    TToma& t = CTe->toma;
    if (vazio(t.IE) && vazio(t.xNome)) return;
    // The last value is false, so the payer of a model 67 document keeps its real name in
    // homologation, unlike the four parties below. The address starts at 71, which puts its last
    // field at 81 and the e-mail at 82.
    GerarParte({"toma", 63, 64, 67, 68, 69, 70, 0, "enderToma", 71, 82, false}, t.CNPJCPF, t.IE, t.xNome, t.xFant, t.fone, {},
               t.enderToma, t.email);
}

void TCTeW::GerarRem()
{
    TRem& r = CTe->rem;
    if (vazio(r.CNPJCPF) && vazio(r.xNome)) return;
    GerarParte({"rem", 112, 113, 115, 116, 117, 118, 0, "enderReme", 119, 130, true}, r.CNPJCPF, r.IE, r.xNome, r.xFant, r.fone,
               {}, r.enderReme, r.email);
}

void TCTeW::GerarExped()
{
    TExped& r = CTe->exped;
    if (vazio(r.CNPJCPF) && vazio(r.xNome)) return;
    // The two zeros leave out xFant and ISUF, and the empty strings passed in their place are not
    // read into the XML.
    GerarParte({"exped", 142, 143, 145, 146, 0, 147, 0, "enderExped", 148, 159, true}, r.CNPJCPF, r.IE, r.xNome, {}, r.fone, {},
               r.enderExped, r.email);
}

void TCTeW::GerarReceb()
{
    TReceb& r = CTe->receb;
    if (vazio(r.CNPJCPF) && vazio(r.xNome)) return;
    GerarParte({"receb", 160, 161, 163, 164, 0, 165, 0, "enderReceb", 166, 177, true}, r.CNPJCPF, r.IE, r.xNome, {}, r.fone, {},
               r.enderReceb, r.email);
}

void TCTeW::GerarDest()
{
    TDest& r = CTe->dest;
    if (vazio(r.CNPJCPF) && vazio(r.xNome)) return;
    // The one party with an id for ISUF, 184. It lies between the phone and the address, so the
    // address starts at 185 and the e-mail has 196.
    GerarParte({"dest", 178, 179, 181, 182, 0, 183, 184, "enderDest", 185, 196, true}, r.CNPJCPF, r.IE, r.xNome, {}, r.fone,
               r.ISUF, r.enderDest, r.email);
}

// ---- Complement and issuer -----------------------------------------------------------------------

void TCTeW::GerarCompl()
{
    const TCompl& c = CTe->Compl;
    const int mod = modelo();
    // The flow group of a CT-e OS went away in layout 4.00.
    const bool comFluxo = mod != 64 && !(mod == 67 && desde4());
    const bool fluxoVazio = vazio(c.fluxo.xOrig) && vazio(c.fluxo.xDest) && vazio(c.fluxo.xRota) && c.fluxo.pass.Count() == 0;
    // Both selectors must be set to something. If one of them says "not given", the delivery group
    // is left out completely, since it is written as a date part plus a time part.
    const bool entregaInformada = c.Entrega.TipoData != TpcteTipoDataPeriodo::tdNaoInformado
        && c.Entrega.TipoHora != TpcteTipoHorarioIntervalo::thNaoInformado;
    // The emptiness test is built up by model and must cover just the parts that would be written.
    // Model 67 in layout 4.00 with nothing but a flow filled counts as empty, because the flow
    // would not go out and compl would have no content. A new field in this group has to be added
    // here too.
    bool tudoVazio = vazio(c.xCaracAd) && vazio(c.xCaracSer) && vazio(c.xEmi) && vazio(c.xObs) && c.ObsCont.Count() == 0
        && c.ObsFisco.Count() == 0;
    if (mod != 64) tudoVazio = tudoVazio && (fluxoVazio || !comFluxo);
    if (mod != 64 && mod != 67) tudoVazio = tudoVazio && vazio(c.origCalc) && vazio(c.destCalc) && !entregaInformada;
    if (tudoVazio) return;

    Gerador.wGrupo(u"compl", u"#059");
    Gerador.wCampo(tcStr, u"#060", u"xCaracAd", 1, 15, 0, c.xCaracAd, u"Caracteristica adicional do transporte");
    Gerador.wCampo(tcStr, u"#061", u"xCaracSer", 1, 30, 0, c.xCaracSer, u"Caracteristica adicional do serviço");
    Gerador.wCampo(tcStr, u"#062", u"xEmi", 1, 20, 0, c.xEmi, u"Funcionário emissor do CTe");
    // GerarFluxo repeats the test for an empty flow, because compl may be written on account of
    // another field.
    if (comFluxo) GerarFluxo();
    if (mod != 64 && mod != 67) {
        if (entregaInformada) GerarEntrega();
        Gerador.wCampo(tcStr, u"#088", u"origCalc", 2, 40, 0, c.origCalc, u"Município origem para efeito de cálculo do frete");
        Gerador.wCampo(tcStr, u"#089", u"destCalc", 2, 40, 0, c.destCalc, u"Município destino para efeito de cálculo do frete");
    }
    Gerador.wCampo(tcStr, u"#090", u"xObs", 1, 2000, 0, c.xObs, u"Observações Gerais");
    GerarObs(c.ObsCont, false);
    GerarObs(c.ObsFisco, true);
    Gerador.wGrupo(u"/compl");
}

void TCTeW::GerarFluxo()
{
    const TFluxo& f = CTe->Compl.fluxo;
    // The passages count as content by themselves, so a flow with stops but no origin, destination
    // or route is still written.
    if (vazio(f.xOrig) && vazio(f.xDest) && vazio(f.xRota) && f.pass.Count() == 0) return;
    Gerador.wGrupo(u"fluxo", u"#063");
    Gerador.wCampo(tcStr, u"#064", u"xOrig", 1, 60, 0, f.xOrig, u"Sigla ou código interno de Origem");
    for (qsizetype k = 0; k < f.pass.Count(); ++k) {
        Gerador.wGrupo(u"pass", u"#065");
        Gerador.wCampo(tcStr, u"#066", u"xPass", 1, 15, 1, f.pass.Items(k).xPass, u"Sigla ou código interno da Passagem");
        Gerador.wGrupo(u"/pass");
    }
    alertaOcorrencias("#065", "pass", f.pass.Count(), 990, "Passagens");
    Gerador.wCampo(tcStr, u"#067", u"xDest", 1, 60, 0, f.xDest, u"Sigla ou código interno do Destino");
    Gerador.wCampo(tcStr, u"#068", u"xRota", 1, 10, 0, f.xRota, u"Código da Rota de Entrega");
    Gerador.wGrupo(u"/fluxo");
}

void TCTeW::GerarEntrega()
{
    using enum TpcteTipoDataPeriodo;
    using enum TpcteTipoHorarioIntervalo;
    const TEntrega& e = CTe->Compl.Entrega;
    const QString descPer = QStringLiteral("Tipo de data/período programado para entrega");
    const QString descHor = QStringLiteral("Tipo de hora para entrega");
    Gerador.wGrupo(u"Entrega", u"#069");
    // TipoData chooses the group, but the code inside comes from that group's own tpPer. The three
    // cases with a single date share comData and differ by that code alone, so a caller who sets
    // the selector must set the inner field as well.
    switch (e.TipoData) {
    case tdSemData:
        Gerador.wGrupo(u"semData", u"#070");
        Gerador.wCampo(tcStr, u"#071", u"tpPer", 1, 1, 1, TpDataPeriodoToStr(e.semData.tpPer), descPer);
        Gerador.wGrupo(u"/semData");
        break;
    case tdNaData:
    case tdAteData:
    case tdApartirData:
        Gerador.wGrupo(u"comData", u"#072");
        Gerador.wCampo(tcStr, u"#073", u"tpPer", 1, 1, 1, TpDataPeriodoToStr(e.comData.tpPer), descPer);
        Gerador.wCampo(tcDat, u"#074", u"dProg", 10, 10, 1, e.comData.dProg.date(), u"Data programada");
        Gerador.wGrupo(u"/comData");
        break;
    case tdNoPeriodo:
        Gerador.wGrupo(u"noPeriodo", u"#075");
        Gerador.wCampo(tcStr, u"#076", u"tpPer", 1, 1, 1, TpDataPeriodoToStr(e.noPeriodo.tpPer), descPer);
        Gerador.wCampo(tcDat, u"#077", u"dIni", 10, 10, 1, e.noPeriodo.dIni.date(), u"Data inicial");
        Gerador.wCampo(tcDat, u"#078", u"dFim", 10, 10, 1, e.noPeriodo.dFim.date(), u"Data final");
        Gerador.wGrupo(u"/noPeriodo");
        break;
    // GerarCompl does not call this method with this value. The case keeps the switch complete,
    // and the one for the time below does the same.
    case tdNaoInformado: break;
    }
    switch (e.TipoHora) {
    case thSemHorario:
        Gerador.wGrupo(u"semHora", u"#079");
        Gerador.wCampo(tcStr, u"#080", u"tpHor", 1, 1, 1, TpHorarioIntervaloToStr(e.semHora.tpHor), descHor);
        Gerador.wGrupo(u"/semHora");
        break;
    case thNoHorario:
    case thAteHorario:
    case thApartirHorario:
        Gerador.wGrupo(u"comHora", u"#081");
        Gerador.wCampo(tcStr, u"#082", u"tpHor", 1, 1, 1, TpHorarioIntervaloToStr(e.comHora.tpHor), descHor);
        // wHora fixes the format, so the time does not depend on how a date-time would be
        // converted by default.
        wHora("#083", "hProg", e.comHora.hProg, "Hora programada");
        Gerador.wGrupo(u"/comHora");
        break;
    case thNoIntervalo:
        Gerador.wGrupo(u"noInter", u"#084");
        Gerador.wCampo(tcStr, u"#085", u"tpHor", 1, 1, 1, TpHorarioIntervaloToStr(e.noInter.tpHor), descHor);
        wHora("#086", "hIni", e.noInter.hIni, "Hora inicial");
        wHora("#087", "hFim", e.noInter.hFim, "Hora final");
        Gerador.wGrupo(u"/noInter");
        break;
    case thNaoInformado: break;
    }
    Gerador.wGrupo(u"/Entrega");
}

void TCTeW::GerarObs(const TObsContCollection& lista, bool fisco)
{
    const char* grupo = fisco ? "ObsFisco" : "ObsCont";
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& o = lista.Items(k);
        // The attribute goes into the start tag: it is escaped like any text so a quote or an
        // ampersand never breaks the document.
        QString xCampo = FiltrarTextoXML(Gerador.Opcoes.RetirarEspacos, o.xCampo, Gerador.Opcoes.RetirarAcentos, true,
                                         Gerador.Opcoes.QuebraLinha);
        // The text filter keeps backspaces, which no XML document may carry.
        xCampo.removeIf([](QChar c) { return c.unicode() < 0x20; });
        // The attribute is part of the group's opening text, while the closing tag below uses the
        // bare name. Each item is its own element, directly under compl with no list element
        // around it.
        Gerador.wGrupo(QString(u(grupo) + QStringLiteral(" xCampo=\"") + xCampo + u'"'), QStringView(fisco ? u"#095" : u"#092"));
        if (fisco)
            Gerador.wCampo(tcStr, u"#096", u"xTexto", 1, 60, 1, o.xTexto, u"Observações de interesse do fisco");
        else
            Gerador.wCampo(tcStr, u"#093", u"xTexto", 1, 160, 1, o.xTexto, u"Observações de interesse do contribuite");
        Gerador.wGrupo(QString(QStringLiteral("/") + u(grupo)));
    }
    if (fisco)
        alertaOcorrencias("#094", "ObsFisco", lista.Count(), 10, "Observações de interesse do fisco");
    else
        alertaOcorrencias("#091", "ObsCont", lista.Count(), 10, "Observações de interesse do contribuite");
}

void TCTeW::GerarEmit()
{
    const TEmit& e = CTe->Emit;
    Gerador.wGrupo(u"emit", u"#097");
    Gerador.wCampoCNPJ(u"#098", e.CNPJ, 1058, true);
    Gerador.wCampo(tcStr, u"#099", u"IE", 2, 14, 1, digitos(e.IE), u"Inscrição Estadual");
    if (Opcoes.ValidarInscricoes && !auxiliar::ValidarIE(e.IE, e.enderEmit.UF))
        Gerador.wAlerta(u"#099", u"IE", u"Inscrição Estadual", u"Conteúdo inválido");
    // The substitute's registration belongs to model 57 from layout 3.00 on; for the others a
    // filled IEST is ignored without an alert.
    if (desde3() && modelo() == 57)
        Gerador.wCampo(tcStr, u"#100", u"IEST", 2, 14, 0, digitos(e.IEST), u"Inscrição Estadual do Substituto tributário");
    Gerador.wCampo(tcStr, u"#101", u"xNome", 2, 60, 1, e.xNome, u"Razão Social ou Nome");
    Gerador.wCampo(tcStr, u"#102", u"xFant", 2, 60, 0, e.xFant, u"Nome de Fantasia");
    GerarEnderEmit(e.enderEmit, "enderEmit", QStringLiteral("#102"), 103);
    // The element is optional for the generator, so a missing regime is not reported by the field
    // itself. The rule for layout 4.00 needs the separate check below.
    Gerador.wCampo(tcStr, u"#", u"CRT", 1, 1, 0, CRTCTeToStr(e.CRT), u"Código do Regime Tributário");
    // Layout 4.00 requires the tax regime of every issuer but the GTV-e's.
    if (desde4() && modelo() != 64 && e.CRT == TCRT::crtNenhum)
        Gerador.wAlerta(u"#", u"CRT", u"Código do Regime Tributário", u"Nenhum valor informado");
    Gerador.wGrupo(u"/emit");
}

void TCTeW::GerarEnderEmit(const TEnderEmit& e, const char* grupo, const QString& idGrupo, int idBase)
{
    QString uf, xMun;
    int cMun = 0;
    // The country is fixed at 1058 because this address has no country field. The foreign branch
    // of AjustarMunicipioUF is thus not reached from here, and the city and state come from the
    // fields or from the lookup.
    AjustarMunicipioUF(uf, xMun, cMun, 1058, e.cMun, e.xMun, e.UF);
    Gerador.wGrupo(u(grupo), idGrupo);
    // The nine field ids count up from idBase. With the issuer's base of 103, the phone gets #111,
    // just before the rem group at #112.
    Gerador.wCampo(tcStr, id3(idBase), u"xLgr", 2, 60, 1, e.xLgr, u"Logradouro");
    Gerador.wCampo(tcStr, id3(idBase + 1), u"nro", 1, 60, 1, e.nro, u"Número");
    Gerador.wCampo(tcStr, id3(idBase + 2), u"xCpl", 1, 60, 0, e.xCpl, u"Complemento (Endereço)");
    Gerador.wCampo(tcStr, id3(idBase + 3), u"xBairro", 2, 60, 1, e.xBairro, u"Bairro");
    Gerador.wCampo(tcInt, id3(idBase + 4), u"cMun", 7, 7, 1, cMun, u"Código do Município");
    if (!ValidarMunicipio(e.cMun)) Gerador.wAlerta(id3(idBase + 4), u"cMun", u"Código do Município", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, id3(idBase + 5), u"xMun", 2, 60, 1, xMun, u"Nome do Município");
    Gerador.wCampo(tcInt, id3(idBase + 6), u"CEP", 8, 8, 0, e.CEP, u"CEP");
    Gerador.wCampo(tcStr, id3(idBase + 7), u"UF", 2, 2, 1, uf, u"Sigla da UF");
    if (!ValidarUF(uf)) Gerador.wAlerta(id3(idBase + 7), u"UF", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcStr, id3(idBase + 8), u"fone", 7, 12, 0, digitos(e.fone), u"Telefone");
    Gerador.wGrupo(QString(QStringLiteral("/") + u(grupo)));
}

void TCTeW::GerarOrigemDestino(const TEnderEmit& e, const char* grupo, int idGrupo)
{
    // The street decides whether the group exists; a city or state without it is not written.
    if (e.xLgr.isEmpty()) return;
    // The fields start one above the group's id. The origin has group 117 and fields 118 to 126,
    // which is why the destination starts at 127.
    GerarEnderEmit(e, grupo, id3(idGrupo), idGrupo + 1);
}

} // namespace quorel::cte
