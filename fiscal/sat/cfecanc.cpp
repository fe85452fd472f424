/*
 * Turns a cancellation CF-e into XML text and back, keeping the text beside the model. GerarXML
 * runs a writer over the model and stores its UTF-8 result; SetXMLString runs a reader that clears
 * and refills the model, then stores the bytes it was given. AsXMLString and SaveToFile prefer
 * that stored text, so a signed document is saved as it was received and not rebuilt. Editing
 * model fields does not refresh the stored text: GerarXML or ClearSessao has to come first. The
 * writer has two forms, the whole layout and the short request, and inteiro() picks between them
 * at each group.
 */
#include "fiscal/sat/cfecanc.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"

namespace quorel::cfe {

using detalhe::digitos;

TCFeCanc::TCFeCanc()
{
    Clear();
}

// Puts back to empty what identifies the SAT, the application and the issuer, then lets
// ClearSessao do the rest. The writing options (IdentarXML, RetirarAcentos and the like) are left
// as set.
void TCFeCanc::Clear()
{
    infCFe.versao = 0;
    infCFe.ID.clear();
    infCFe.chCanc.clear();
    ide.cUF = 0;
    ide.modelo = 0;
    ide.nserieSAT = 0;
    ide.numeroCaixa = 0;
    ide.CNPJ.clear();
    ide.signAC.clear();
    Emit = canc::TEmit {};
    ClearSessao();
}

// Drops what belongs to a single cancellation and keeps cUF, modelo, nserieSAT, numeroCaixa, CNPJ,
// signAC, Emit and the infCFe attributes. chCanc is among those kept, so the next cancellation
// must set its own. Emptying m_xmlOriginal makes AsXMLString generate again instead of returning
// the previous document.
void TCFeCanc::ClearSessao()
{
    m_xmlOriginal.clear();
    NomeArquivo.clear();
    ide.cNF = 0;
    ide.nCFe = 0;
    ide.limparEmissao();
    ide.cDV = 0;
    ide.assinaturaQRCODE.clear();
    Dest = canc::TDest {};
    Total.vCFe = Currency();
    InfAdic.obsFisco.Clear();
    signature.Clear();
}

QByteArray TCFeCanc::GerarXML(bool ApenasTagsAplicacao)
{
    TCFeCancW escritor(*this);
    // These go to the generator's options. The writer's own Opcoes, which rule the signature tag
    // and the nro adjustment, are a separate set and keep their defaults here.
    escritor.Gerador.Opcoes.RetirarAcentos = RetirarAcentos;
    escritor.Gerador.Opcoes.RetirarEspacos = RetirarEspacos;
    escritor.Gerador.Opcoes.IdentarXML = IdentarXML;
    escritor.Gerador.Opcoes.TamanhoIdentacao = TamanhoIdentacao;
    // The result is not looked at: a text that raised alerts is still stored and returned, and the
    // alerts go away with the local writer.
    escritor.GerarXml(ApenasTagsAplicacao);
    // The text declares UTF-8, so it is kept in UTF-8 (the same bytes as single-byte text while
    // accents are removed, the default).
    m_xmlOriginal = escritor.Gerador.ArquivoFormatoXML.toUtf8();
    return m_xmlOriginal;
}

QByteArray TCFeCanc::AsXMLString()
{
    // The stored text wins whatever its form: after GerarXML(true) this returns the short request,
    // not the whole layout.
    if (!m_xmlOriginal.isEmpty()) return m_xmlOriginal;
    return GerarXML(false);
}

void TCFeCanc::SetXMLString(const QByteArray& AValue)
{
    TCFeCancR leitor(*this);
    // A device answers in UTF-8: decoding it as single-byte text would garble accented names.
    leitor.Leitor.Arquivo = detalhe::textoParaLeitura(AValue, true);
    leitor.LerXml();
    // Must follow LerXml, whose Clear empties m_xmlOriginal. Stored earlier, the received bytes
    // would be lost.
    m_xmlOriginal = AValue;
}

bool TCFeCanc::LoadFromFile(const QString& AFileName)
{
    SetXMLString(detalhe::lerArquivo(AFileName));
    // Set after the reading because the Clear inside it also empties NomeArquivo.
    NomeArquivo = AFileName;
    return true;
}

bool TCFeCanc::SaveToFile(const QString& AFileName)
{
    detalhe::gravarArquivo(AFileName, AsXMLString());
    NomeArquivo = AFileName;
    return true;
}

// ---- Writer ----------------------------------------------------------------------------------

TCFeCancW::TCFeCancW(TCFeCanc& AOwner)
    : CFeCanc(&AOwner)
{
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|CFe xmlns|infCFe versao|obsCont|obsFisco|");
}

QString TCFeCancW::ObterNomeArquivo() const
{
    return digitos(CFeCanc->infCFe.ID) + QStringLiteral("-can-cfe.xml");
}

bool TCFeCancW::GerarXml(bool apenasTagsAplicacao)
{
    // inteiro() reads this member, so it has to be set before the first group is written.
    ApenasTagsAplicacao = apenasTagsAplicacao;
    TCFeCanc& c = *CFeCanc;
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();

    Gerador.wTexto(detalhe::kDeclaracaoUtf8);
    if (Gerador.Opcoes.IdentarXML) Gerador.wTexto(u"\r\n");
    Gerador.wGrupo(u"CFeCanc");
    // The whole layout carries versao with two decimals and a point (0.07 gives "0.07"), the key
    // and chCanc; the request carries chCanc alone.
    if (inteiro())
        Gerador.wGrupo(QString(QStringLiteral("infCFe versao=\"") + QString::number(c.infCFe.versao, 'f', 2)
                               + QStringLiteral("\"  Id=\"") + c.infCFe.ID + QStringLiteral("\"  chCanc=\"")
                               + c.infCFe.chCanc + u'"'));
    else
        Gerador.wGrupo(QString(QStringLiteral("infCFe chCanc=\"") + c.infCFe.chCanc + u'"'));
    if (inteiro()) {
        // A missing date is written as 30/12/1899, the platform's day 0, so the field has a date
        // even when the model has none.
        Gerador.wCampo(tcDatCFe, u"A07", u"dEmi", 10, 10, 0, c.infCFe.dEmi().isValid() ? c.infCFe.dEmi() : QDate(1899, 12, 30),
                       u"Data de emissão do cancelamento");
        Gerador.wCampo(tcHorCFe, u"A08", u"hEmi", 8, 8, 0, c.infCFe.hEmi(), u"Hora de emissão do cancelamento");
    }
    GerarIde();
    GerarEmit();

    Gerador.wGrupo(u"dest", u"E01");
    // In a request the consumer's document depends on the layout version: with 0.08 the dest group
    // stays empty, with 0.06 it is filled. A cleared model has versao 0, which counts as below
    // 0.07 and so fills it too.
    if (inteiro() || c.infCFe.versao < 0.07)
        Gerador.wCampoCNPJCPF(u"E02", u"E03", digitos(c.Dest.CNPJCPF), false, true);
    Gerador.wGrupo(u"/dest");

    Gerador.wGrupo(u"total", u"W01");
    if (inteiro()) Gerador.wCampo(tcDe2, u"W11", u"vCFe", 1, 15, 1, c.Total.vCFe, u"Valor total do CF-e");
    Gerador.wGrupo(u"/total");

    // Without notes the group is left out altogether, unlike dest and total, which are opened and
    // closed even when nothing goes inside.
    if (!c.InfAdic.obsFisco.isEmpty()) {
        Gerador.wGrupo(u"infAdic", u"Z01");
        if (inteiro())
            detalhe::escreverObsFisco(Gerador, c.InfAdic.obsFisco, QStringLiteral("Z03"), QStringLiteral("Z04"),
                                      QStringLiteral("Z05"));
        Gerador.wGrupo(u"/infAdic");
    }
    Gerador.wGrupo(u"/infCFe");
    // The signature comes after infCFe is closed, as its sibling inside CFeCanc, and takes the key
    // in ID.
    detalhe::escreverAssinatura(Gerador, c.signature, Opcoes.GerarTagAssinatura, c.infCFe.ID);
    Gerador.wGrupo(u"/CFeCanc");
    return Gerador.ListaDeAlertas.isEmpty();
}

void TCFeCancW::GerarIde()
{
    const canc::Tide& ide = CFeCanc->ide;
    // The occurrence argument of the fields that belong to the whole layout: 1 there, -1 in the
    // request. CNPJ, signAC and numeroCaixa get the same arguments in both forms, as they are what
    // the application itself supplies.
    const int somenteInteiro = inteiro() ? 1 : -1;
    Gerador.wGrupo(u"ide", u"B01");
    if (inteiro()) {
        Gerador.wCampo(tcInt, u"B02", u"cUF", 2, 2, 1, ide.cUF, u"Código IBGE da UF");
        // The code has already been written at this point; the alert does not stop the text, it
        // makes GerarXml return false.
        if (!ValidarCodigoUF(ide.cUF)) Gerador.wAlerta(u"B02", u"cUF", u"Código IBGE da UF", u"Conteúdo inválido");
    }
    // Passed as text padded to six digits, so 123 becomes "000123" and meets the fixed size of 6.
    Gerador.wCampo(tcStr, u"B03", u"cNF", 6, 6, somenteInteiro, IntToStrZero(ide.cNF, 6), u"Código numérico");
    Gerador.wCampo(tcInt, u"B04", u"mod", 2, 2, somenteInteiro, ide.modelo, u"Modelo do documento fiscal");
    Gerador.wCampo(tcInt, u"B05", u"nserieSAT", 9, 9, somenteInteiro, ide.nserieSAT, u"Número de série do SAT");
    Gerador.wCampo(tcInt, u"B06", u"nCFe", 6, 6, somenteInteiro, ide.nCFe, u"Número do cupom fiscal");
    Gerador.wCampo(tcDatCFe, u"B07", u"dEmi", 10, 10, somenteInteiro, ide.dEmi().isValid() ? ide.dEmi() : QDate(1899, 12, 30),
                   u"Data de emissão");
    Gerador.wCampo(tcHorCFe, u"B08", u"hEmi", 8, 8, inteiro() ? 0 : -1, ide.hEmi(), u"Hora de emissão");
    Gerador.wCampo(tcInt, u"B09", u"cDV", 1, 1, somenteInteiro, ide.cDV, u"Dígito verificador");
    Gerador.wCampoCNPJCPF(u"B10", u"B10", ide.CNPJ, true, true);
    Gerador.wCampo(tcStr, u"B11", u"signAC", 344, 344, 1, ide.signAC, u"Assinatura do aplicativo comercial");
    Gerador.wCampo(tcStr, u"B12", u"assinaturaQRCODE", 441, 441, somenteInteiro, ide.assinaturaQRCODE,
                   u"Assinatura do QR Code");
    Gerador.wCampo(tcInt, u"B13", u"numeroCaixa", 3, 3, 1, ide.numeroCaixa, u"Número do caixa");
    Gerador.wGrupo(u"/ide");
}

// A request gets an empty emit group, since the issuer's data is written in the whole layout
// alone.
void TCFeCancW::GerarEmit()
{
    Gerador.wGrupo(u"emit", u"C01");
    if (inteiro()) {
        const canc::TEmit& emitente = CFeCanc->Emit;
        Gerador.wCampoCNPJCPF(u"C02", u"C02", emitente.CNPJ, true, true);
        Gerador.wCampo(tcStr, u"C03", u"xNome", 1, 60, 1, emitente.xNome, u"Razão social do emitente");
        Gerador.wCampo(tcStr, u"C04", u"xFant", 1, 60, 0, emitente.xFant, u"Nome fantasia do emitente");
        const TenderEmit& e = emitente.EnderEmit;
        Gerador.wGrupo(u"enderEmit", u"C05");
        Gerador.wCampo(tcStr, u"C06", u"xLgr", 2, 60, 1, e.xLgr, u"Logradouro");
        Gerador.wCampo(tcStr, u"C07", u"nro", 1, 60, 1, ExecutarAjusteTagNro(Opcoes.AjustarTagNro, e.nro), u"Número");
        Gerador.wCampo(tcStr, u"C08", u"xCpl", 1, 60, 0, e.xCpl, u"Complemento");
        Gerador.wCampo(tcStr, u"C09", u"xBairro", 2, 60, 1, e.xBairro, u"Bairro");
        Gerador.wCampo(tcStr, u"C10", u"xMun", 2, 60, 1, e.xMun, u"Município");
        Gerador.wCampo(tcInt, u"C11", u"CEP", 8, 8, 1, e.CEP, u"CEP");
        Gerador.wGrupo(u"/enderEmit");
        QString ie = digitos(emitente.IE);
        // Short registrations are filled with blanks on the right up to 12 characters: nine digits
        // get three blanks, and an empty one becomes twelve blanks. Longer ones stay as they are.
        // The field is written as tcStrOrig, not tcStr like its neighbours, because the trailing
        // blanks are part of the value.
        if (ie.size() < 12) ie = ie.leftJustified(12, u' ');
        Gerador.wCampo(tcStrOrig, u"C12", u"IE", 2, 14, 1, ie, u"Inscrição estadual do emitente");
        Gerador.wCampo(tcStr, u"C13", u"IM", 1, 15, 0, emitente.IM, u"Inscrição municipal do emitente");
    }
    Gerador.wGrupo(u"/emit");
}

// ---- Reader ----------------------------------------------------------------------------------

bool TCFeCancR::LerXml()
{
    TCFeCanc& c = *CFeCanc;
    // Reading starts from an empty model, so a group absent from the text leaves its fields empty
    // and notes from an earlier document do not pile up.
    c.Clear();
    auto texto = [this](const QString& tag) { return Leitor.rCampo(tcStr, tag).toString(); };
    auto inteiro = [this](const QString& tag) { return Leitor.rCampo(tcInt, tag).toInt(); };
    auto data = [this](const QString& tag) { return Leitor.rCampo(tcDatCFe, tag).toDateTime().date(); };
    auto hora = [this](const QString& tag) {
        const QDateTime dt = Leitor.rCampo(tcHorCFe, tag).toDateTime();
        // A missing time becomes midnight. A missing date has no such default: it stays invalid,
        // and the writer puts day 0 in its place.
        return dt.isNull() ? QTime(0, 0) : dt.time();
    };

    if (!Leitor.rExtrai(1, QStringLiteral("infCFe")).isEmpty()) {
        // Upper case first, so the prefix is removed however it was typed: "CFe" plus the key
        // leaves the key. chCanc below keeps its prefix.
        c.infCFe.ID = Leitor.rAtributo(QStringLiteral("Id")).toUpper().remove(QStringLiteral("CFE"));
        bool ok = false;
        c.infCFe.versao = Leitor.rAtributo(QStringLiteral("versao")).toDouble(&ok);
        if (!ok) c.infCFe.versao = 0;
        c.infCFe.chCanc = Leitor.rAtributo(QStringLiteral("chCanc"));
        // infCFe and ide both hold dEmi and hEmi. These are the cancellation's own and are read
        // while infCFe is the extracted group, before ide takes its place.
        c.infCFe.setDEmi(data(QStringLiteral("dEmi")));
        c.infCFe.setHEmi(hora(QStringLiteral("hEmi")));
    }
    if (!Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
        canc::Tide& ide = c.ide;
        ide.cUF = inteiro(QStringLiteral("cUF"));
        ide.cNF = inteiro(QStringLiteral("cNF"));
        ide.modelo = inteiro(QStringLiteral("mod"));
        ide.nserieSAT = inteiro(QStringLiteral("nserieSAT"));
        ide.nCFe = inteiro(QStringLiteral("nCFe"));
        ide.setDEmi(data(QStringLiteral("dEmi")));
        ide.setHEmi(hora(QStringLiteral("hEmi")));
        ide.cDV = inteiro(QStringLiteral("cDV"));
        ide.CNPJ = texto(QStringLiteral("CNPJ"));
        ide.signAC = texto(QStringLiteral("signAC"));
        ide.assinaturaQRCODE = texto(QStringLiteral("assinaturaQRCODE"));
        ide.numeroCaixa = inteiro(QStringLiteral("numeroCaixa"));
    }
    if (!Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
        canc::TEmit& emitente = c.Emit;
        emitente.CNPJ = Leitor.rCampoCNPJCPF();
        emitente.xNome = texto(QStringLiteral("xNome"));
        emitente.xFant = texto(QStringLiteral("xFant"));
        emitente.IE = texto(QStringLiteral("IE"));
        emitente.IM = texto(QStringLiteral("IM"));
        // The address is a second-level group inside emit, so the issuer's own fields are read
        // before it is extracted.
        if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) {
            TenderEmit& e = emitente.EnderEmit;
            e.xLgr = texto(QStringLiteral("xLgr"));
            e.nro = texto(QStringLiteral("nro"));
            e.xCpl = texto(QStringLiteral("xCpl"));
            e.xBairro = texto(QStringLiteral("xBairro"));
            e.xMun = texto(QStringLiteral("xMun"));
            e.CEP = inteiro(QStringLiteral("CEP"));
        }
    }
    if (!Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty()) c.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    if (!Leitor.rExtrai(1, QStringLiteral("total")).isEmpty())
        c.Total.vCFe = Currency::fromDouble(Leitor.rCampo(tcDe2, QStringLiteral("vCFe")).toDouble());
    if (!Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) {
        // Occurrences are counted from 1 and the loop ends at the first number not found, so a
        // document without notes adds none.
        for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("obsFisco"), {}, n).isEmpty(); ++n) {
            TobsFiscoCollectionItem& obs = c.InfAdic.obsFisco.New();
            obs.xCampo = Leitor.rAtributo(QStringLiteral("xCampo"));
            obs.xTexto = texto(QStringLiteral("xTexto"));
        }
    }
    detalhe::lerAssinatura(Leitor, c.signature);
    return true;
}

} // namespace quorel::cfe
