/*
 * Builds the request that voids a range of fiscal document numbers and reads such requests, and
 * the authority's answers, back from XML. GerarXML composes the ID, writes the fields into Gerador
 * and gathers broken rules as alerts. LerXML loads a file for LerXMLFromString, which fills the
 * request and its signature, then hands the same text to RetInutNFe for the answer. Both readers
 * work by narrowing Leitor.Grupo to one element and reading fields inside it, so the group is set
 * back to the whole text before each search for another element.
 */
#include "fiscal/nfe/messages/inutilizacao.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/nfe/document/nfew_comum.h"

#include <QFile>

namespace quorel {

using leitura::Campos;
using nfew_detalhe::kInvalido;
using nfew_detalhe::kNamespaceNFe;
using nfew_detalhe::somenteDigitos;

namespace {
// Mato Grosso lets an issuer identified by a CPF void its numbers.
constexpr int kUFComCPF = 51;

// The range fields, which the request and the answer both carry.
template <typename T>
void lerFaixa(const Campos& c, T& alvo)
{
    // The caller must have narrowed the reader to the wanted element first. A CPF lands in the
    // CNPJ member too; GerarXML later tells the two apart by state and by length, 11 digits
    // against 14.
    alvo.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
    alvo.cUF = c.inteiro(u"cUF");
    alvo.ano = c.inteiro(u"ano");
    alvo.CNPJ = c.texto(u"CNPJ");
    if (alvo.CNPJ.isEmpty()) alvo.CNPJ = c.texto(u"CPF");
    alvo.Modelo = c.inteiro(u"mod");
    alvo.Serie = c.inteiro(u"serie");
    alvo.nNFIni = c.inteiro(u"nNFIni");
    alvo.nNFFin = c.inteiro(u"nNFFin");
}
} // namespace

// Writes the whole message even when rules are broken; the result is true only if no alert was
// recorded. It changes the object: ID is rebuilt and ano may be shortened.
bool TinutNFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();

    const QString documento = somenteDigitos(CNPJ);
    // The ID has a fixed width: 2 letters, then 2 + 2 + 14 + 2 + 3 + 9 + 9 digits, 43 characters
    // in all. Three zeros bring an 11-digit CPF up to the 14 places of a CNPJ. The year gives the
    // same two digits as 2024 or as 24.
    const QString noId = cUF == kUFComCPF && documento.size() == 11 ? QStringLiteral("000") + documento : documento;
    ID = QStringLiteral("ID") + IntToStrZero(cUF, 2) + IntToStrZero(ano, 4).right(2) + noId + IntToStrZero(Modelo, 2)
        + IntToStrZero(Serie, 3) + IntToStrZero(nNFIni, 9) + IntToStrZero(nNFFin, 9);

    TGerador& g = Gerador;
    g.wGrupo(QString(QStringLiteral("inutNFe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao + u'"'));
    g.wGrupo(QString(QStringLiteral("infInut Id=\"") + ID + u'"'));
    // A document number that is too short shows up here: with an empty CNPJ the ID has only 29
    // characters.
    if (ID.size() < 43) g.wAlerta(u"DP04", u"ID", u"", u"ID de inutilização inválido");

    g.wCampo(tcStr, u"DP05", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    g.wCampo(tcStr, u"DP06", u"xServ", 10, 10, 1, u"INUTILIZAR", u"Descrição do serviço");
    g.wCampo(tcInt, u"DP07", u"cUF", 2, 2, 1, cUF, u"Código do UF (Unidade da Federação)");
    if (!ValidarCodigoUF(cUF)) g.wAlerta(u"DP07", u"cUF", u"Código do UF (Unidade da Federação)", kInvalido);
    // The field takes two digits, so 2024 becomes 24 in the member itself. A second run then
    // starts from 24 and still yields the same ID.
    if (ano > 2000) ano -= 2000;
    g.wCampo(tcInt, u"DP08", u"ano", 2, 2, 1, ano, u"Ano");
    if (cUF == kUFComCPF && documento.size() == 11) {
        g.wCampo(tcStr, u"DP09", u"CPF", 11, 11, 1, documento, u"CPF");
        if (!auxiliar::ValidarCPF(documento)) g.wAlerta(u"DP09", u"CPF", u"CPF", kInvalido);
    } else {
        g.wCampo(tcStr, u"DP09", u"CNPJ", 14, 14, 1, documento, u"CNPJ(MF)");
        if (cUF != kUFComCPF && !auxiliar::ValidarCNPJ(documento)) g.wAlerta(u"DP09", u"CNPJ", u"CNPJ(MF)", kInvalido);
    }
    g.wCampo(tcInt, u"DP10", u"mod", 2, 2, 1, Modelo, u"Modelo");
    g.wCampo(tcInt, u"DP11", u"serie", 1, 3, 1, Serie, u"Série do Documento Fiscal");
    g.wCampo(tcInt, u"DP12", u"nNFIni", 1, 9, 1, nNFIni, u"Numero inicial");
    g.wCampo(tcInt, u"DP13", u"nNFFin", 1, 9, 1, nNFFin, u"Numero final");
    // Equal numbers are accepted and void a single one.
    if (nNFFin < nNFIni) g.wAlerta(u"DP13", u"nNFFin", u"Numero final", u"O numero final não pode ser menor que o inicial");
    QString justificativa = xJust;
    // The pair is replaced first so that a Windows line break gives one semicolon, not two. The
    // length limits below apply to the replaced text.
    justificativa.replace(QStringLiteral("\r\n"), QStringLiteral(";")).replace(u'\n', u';').replace(u'\r', u';');
    g.wCampo(tcStr, u"CP14", u"xJust", 15, 255, 1, justificativa, u"Justificativa");
    g.wGrupo(u"/infInut");

    // A filled URI is what switches the signature on; reading a signed document fills it. The
    // element follows infInut, inside inutNFe.
    if (!signature.URI.isEmpty()) {
        signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
        signature.GerarXML();
        g.wTexto(signature.Gerador.ArquivoFormatoXML);
    }
    g.wGrupo(u"/inutNFe");
    return g.ListaDeAlertas.isEmpty();
}

QString TinutNFe::ObterNomeArquivo() const
{
    // Uses the digits of ID, so GerarXML or a read must have set it before.
    return somenteDigitos(ID) + QStringLiteral("-ped-inu.xml");
}

bool TinutNFe::LerXML(const QString& CaminhoArquivo)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    return LerXMLFromString(QString::fromUtf8(f.readAll()));
}

// Returns the result of the answer reader, which also accepts a lone infInut, so a request without
// an answer still gives true.
bool TinutNFe::LerXMLFromString(const QString& AXML)
{
    XML = AXML;
    Leitor.Arquivo = AXML;
    Leitor.Grupo = AXML;
    const Campos c {Leitor};
    Versao = Leitor.rAtributo(QStringLiteral("versao="), QStringLiteral("<inutNFe"));
    const bool temPedido = !Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty();
    if (temPedido) {
        ID = Leitor.rAtributo(QStringLiteral("Id="));
        lerFaixa(c, *this);
        xJust = c.texto(u"xJust");
    }
    // Signature lies outside infInut, so the search restarts from the whole text.
    Leitor.Grupo = AXML;
    if (!Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) {
        signature.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
        signature.DigestValue = c.texto(u"DigestValue");
        signature.SignatureValue = c.texto(u"SignatureValue");
        signature.X509Certificate = c.texto(u"X509Certificate");
    }

    RetInutNFe.Leitor.Arquivo = AXML;
    const bool ok = RetInutNFe.LerXml();
    // What the request did not supply is taken from the answer.
    if (ID.isEmpty()) ID = RetInutNFe.Id;
    if (!temPedido) tpAmb = RetInutNFe.tpAmb;
    return ok;
}

// Clears the fields of an earlier read, then reads the answer, or the request's infInut when there
// is none. True means only that one was found; whether the authority accepted is told by cStat. An
// error gives false and may leave some fields filled.
bool TRetInutNFe::LerXml()
{
    versao.clear();
    Id.clear();
    tpAmb = TpcnTipoAmbiente::taProducao;
    verAplic.clear();
    cStat = cUF = ano = Modelo = Serie = nNFIni = nNFFin = 0;
    xMotivo.clear();
    xJust.clear();
    CNPJ.clear();
    dhRecbto = QDateTime();
    nProt.clear();
    try {
        Leitor.Grupo = Leitor.Arquivo;
        const Campos c {Leitor};
        if (!Leitor.rExtrai(1, QStringLiteral("inutNFe")).isEmpty())
            Id = Leitor.rAtributo(QStringLiteral("Id="), QStringLiteral("infInut"));
        Leitor.Grupo = Leitor.Arquivo;
        // The answer when there is one; a record read back also has the request's infInut,
        // whose justification the answer does not repeat.
        const bool resposta = !Leitor.rExtrai(1, QStringLiteral("retInutNFe")).isEmpty();
        if (!resposta) {
            Leitor.Grupo = Leitor.Arquivo;
            if (Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty()) return false;
        }
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        lerFaixa(c, *this);
        verAplic = c.texto(u"verAplic");
        cStat = c.inteiro(u"cStat");
        xMotivo = c.texto(u"xMotivo");
        dhRecbto = c.dataHora(u"dhRecbto");
        nProt = c.texto(u"nProt");
        // The request's Id, read above, takes precedence over the one in the answer.
        if (Id.isEmpty()) Id = Leitor.rAtributo(QStringLiteral("Id="), QStringLiteral("infInut"));
        // This comes last because it moves the reader away from the element that the fields above
        // are read from.
        Leitor.Grupo = Leitor.Arquivo;
        if (!Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty()) xJust = c.texto(u"xJust");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel
