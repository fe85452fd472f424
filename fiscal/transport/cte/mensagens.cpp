/*
 * Builds request texts for the CT-e services and takes their answers apart. A writer fills its
 * Gerador field by field and returns true when no alert was recorded; the text stays in
 * ArquivoFormatoXML either way. A reader works on Leitor.Arquivo, loaded beforehand: each rExtrai
 * moves Leitor.Grupo, and the Campos helper reads from that group, so the order of extractions
 * matters. TinutCTe goes both ways and hands the text it reads to a TRetInutCTe as well.
 */
#include "fiscal/transport/cte/mensagens.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/transport/cte/leitura.h"

#include <QFile>

#include <algorithm>

namespace quorel::cte {

namespace {

// Only ASCII digits pass: 12.345.678/0001-95 becomes 12345678000195.
QString soDigitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

// Returns the tag without angle brackets, because wGrupo adds them; MontarEnviCTe puts its own
// around it.
QString raiz(const char* nome, const QString& versao)
{
    return QString::fromLatin1(nome) + QStringLiteral(" xmlns=\"") + kNamespaceCTe + QStringLiteral("\" versao=\"")
        + versao + u'"';
}

// Pads but never cuts: in width 3, 7 gives 007 while 1234 stays whole and lengthens the result.
QString preenchido(qint64 n, int largura) { return QString::number(n).rightJustified(largura, u'0'); }

} // namespace

QString MontarEnviCTe(const QString& versao, qint64 idLote, const QStringList& documentos)
{
    QString r = u'<' + raiz("enviCTe", versao) + QStringLiteral("><idLote>") + QString::number(idLote)
        + QStringLiteral("</idLote>");
    // Taken by value, so the caller's list stays intact. XML allows a declaration only at the very
    // start of a text, and here each document lands inside enviCTe.
    for (QString d : documentos) {
        if (d.startsWith(u"<?xml")) d.remove(0, d.indexOf(u"?>") + 2);
        r += d.trimmed();
    }
    return r + QStringLiteral("</enviCTe>");
}

bool TConsSitCTe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(raiz("consSitCTe", Versao));
    Gerador.wCampo(tcStr, u"EP03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcStr, u"EP04", u"xServ", 9, 9, 1, u"CONSULTAR", u"Serviço Solicitado");
    Gerador.wCampo(tcEsp, u"EP05", u"chCTe", 44, 44, 1, soDigitos(chCTe), u"Chave de Acesso do CT-e");
    if (!ValidarChave(chCTe)) Gerador.wAlerta(u"EP05", u"chCTe", u"Chave de Acesso do CT-e", u"Chave do CTe inválida");
    Gerador.wGrupo(u"/consSitCTe");
    return Gerador.ListaDeAlertas.isEmpty();
}

// The three status codes are zeroed on entry, so a reading that stops early does not show an
// earlier answer's status. When something raises, the fields already read keep their new values.
bool TRetConsSitCTe::LerXml()
{
    cStat = 0;
    protCTe.cStat = 0;
    retCancCTe.cStat = 0;
    try {
        const leitura::Campos c {Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(Leitor.Arquivo);
        if (Leitor.rExtrai(1, QStringLiteral("retConsSitCTe")).isEmpty()) return false;
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
        verAplic = c.texto("verAplic");
        // The answer's own elements come before its protocol, cancellation and events.
        {
            TLeitor proprio;
            QString g = Leitor.Grupo;
            // Each cut can only shorten g, so it ends before the earliest of these tags whatever
            // their order. Otherwise an answer without its own cStat would take the protocol's.
            // The names are left open to match tags with attributes.
            for (const char* sub : {"<protCTe", "<infCanc", "<procEventoCTe", "<retCancCTe"})
                if (const qsizetype p = g.indexOf(QString::fromLatin1(sub)); p >= 0) g.truncate(p);
            proprio.Grupo = g;
            const leitura::Campos k {proprio};
            cStat = k.inteiro("cStat");
            xMotivo = k.texto("xMotivo");
            cUF = k.inteiro("cUF");
        }
        static constexpr int comProtocolo[] = {100, 101, 104, 110, 129, 301};
        // With other codes protCTe and XMLprotCTe are left untouched. XMLprotCTe must be taken
        // before infProt is extracted, since that call narrows Leitor.Grupo to the inner group.
        if (std::find(std::begin(comProtocolo), std::end(comProtocolo), cStat) != std::end(comProtocolo)
            && !Leitor.rExtrai(2, QStringLiteral("protCTe")).isEmpty()) {
            XMLprotCTe = Leitor.Grupo;
            if (!Leitor.rExtrai(3, QStringLiteral("infProt")).isEmpty()) {
                LerProtocolo(Leitor, protCTe);
                chCTe = protCTe.chCTe;
            }
        }
        // Back to level 1, because infCanc is not inside the protCTe group that may be current.
        // Its key is assigned last and replaces the protocol's.
        if (cStat == 101 && !Leitor.rExtrai(1, QStringLiteral("infCanc")).isEmpty()) {
            TRetCancCTe& r = retCancCTe;
            r.Id = Leitor.rAtributo(QStringLiteral("Id="));
            r.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
            r.verAplic = c.texto("verAplic");
            r.cStat = c.inteiro("cStat");
            r.xMotivo = c.texto("xMotivo");
            r.cUF = c.inteiro("cUF");
            r.chCTe = c.texto("chCTe");
            r.dhRecbto = c.dataHora("dhRecbto");
            r.nProt = c.texto("nProt");
            chCTe = r.chCTe;
        }
        procEventoCTe.Clear();
        // The last argument picks the n-th occurrence, counted from 1; the first empty result ends
        // the loop. Each event gets its group as the whole text of its own reader, so it cannot
        // read from a neighbour.
        for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("procEventoCTe"), {}, n).isEmpty(); ++n) {
            TRetEventoCTe& e = procEventoCTe.New().RetEventoCTe;
            e.Leitor.Arquivo = Leitor.Grupo;
            e.XML = Leitor.Grupo;
            e.LerXml();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TinutCTe::GerarXML()
{
    // Changes the member itself: 2026 becomes 26, and a second call leaves 26 alone.
    if (ano > 2000) ano -= 2000;
    // Replaces any ID set before. State 43, a 14-digit CNPJ, model 57, series 1 and numbers 4 to 9
    // give ID43, the CNPJ and 57001000000004000000009, 41 characters in all. An empty CNPJ leaves
    // 27 and draws the alert below.
    ID = QStringLiteral("ID") + preenchido(cUF, 2) + soDigitos(CNPJ) + preenchido(modelo, 2) + preenchido(serie, 3)
        + preenchido(nCTIni, 9) + preenchido(nCTFin, 9);
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(raiz("inutCTe", Versao));
    Gerador.wGrupo(QString(QStringLiteral("infInut Id=\"") + ID + u'"'));
    if (ID.size() < 39) Gerador.wAlerta(u"DP04", u"ID", u"", u"ID de inutilização inválido");
    Gerador.wCampo(tcStr, u"DP05", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcStr, u"DP06", u"xServ", 10, 10, 1, u"INUTILIZAR", u"Serviço Solicitado");
    Gerador.wCampo(tcInt, u"DP07", u"cUF", 2, 2, 1, cUF, u"Código da UF");
    if (!ValidarCodigoUF(cUF)) Gerador.wAlerta(u"DP07", u"cUF", u"Código da UF", u"Conteúdo inválido");
    Gerador.wCampo(tcInt, u"DP08", u"ano", 2, 2, 1, ano, u"Ano");
    const QString cnpj = soDigitos(CNPJ);
    Gerador.wCampo(tcStr, u"DP09", u"CNPJ", 14, 14, 1, cnpj, u"CNPJ do emitente");
    if (!auxiliar::ValidarCNPJ(cnpj)) Gerador.wAlerta(u"DP09", u"CNPJ", u"CNPJ do emitente", u"Conteúdo inválido");
    Gerador.wCampo(tcInt, u"DP10", u"mod", 2, 2, 1, modelo, u"Modelo");
    Gerador.wCampo(tcInt, u"DP11", u"serie", 1, 3, 1, serie, u"Série");
    Gerador.wCampo(tcInt, u"DP12", u"nCTIni", 1, 9, 1, nCTIni, u"Número inicial");
    Gerador.wCampo(tcInt, u"DP13", u"nCTFin", 1, 9, 1, nCTFin, u"Número final");
    // Equal ends pass: 10 to 10 voids a single number.
    if (nCTFin < nCTIni)
        Gerador.wAlerta(u"DP13", u"nCTFin", u"Número final", u"O numero final não pode ser menor que o inicial");
    // The generator's text rule is the filter itself: accents out, specials escaped once.
    Gerador.wCampo(tcStr, u"CP14", u"xJust", 15, 255, 1, xJust, u"Justificativa");
    Gerador.wGrupo(u"/infInut");
    // An empty URI means an unsigned request. The signature goes in after infInut closes, as its
    // sibling, with the indent option copied so both generators lay out text alike.
    if (!signature.URI.isEmpty()) {
        signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        signature.GerarXML();
        Gerador.wTexto(signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo(u"/inutCTe");
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TinutCTe::LerXML(const QString& CaminhoArquivo)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.startsWith(u'\xFEFF')) texto.remove(0, 1);
    return LerXMLFromString(texto);
}

// The text may hold the request, the answer or both. The first infInut fills this object, then a
// separate TRetInutCTe reads the same text from its start. The result is that second reading's,
// which also accepts a request alone.
bool TinutCTe::LerXMLFromString(const QString& AXML)
{
    try {
        const leitura::Campos c {Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(AXML);
        Leitor.Arquivo = AXML;
        if (!Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty()) {
            ID = Leitor.rAtributo(QStringLiteral("Id="));
            const QString inicio = Leitor.Grupo.left(Leitor.Grupo.indexOf(u'>') + 1);
            TLeitor tag;
            tag.Grupo = inicio;
            Versao = tag.rAtributo(QStringLiteral("versao="));
            tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
            cUF = c.inteiro("cUF");
            ano = c.inteiro("ano");
            CNPJ = c.texto("CNPJ");
            modelo = c.inteiro("mod");
            serie = c.inteiro("serie");
            nCTIni = c.inteiro("nCTIni");
            nCTFin = c.inteiro("nCTFin");
            xJust = c.texto("xJust");
        }
        if (!Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) leitura::LerAssinatura(Leitor.Grupo, signature);
        TRetInutCTe r;
        r.Leitor.Arquivo = AXML;
        const bool lido = r.LerXml();
        if (ID.isEmpty()) {
            ID = r.Id;
            tpAmb = r.tpAmb;
        }
        // r is new, so values missing from the text arrive as defaults and replace those of an
        // earlier answer. Its Leitor is not copied.
        TRetInutCTe& d = RetInutCTe;
        d.Id = r.Id;
        d.tpAmb = r.tpAmb;
        d.verAplic = r.verAplic;
        d.cStat = r.cStat;
        d.xMotivo = r.xMotivo;
        d.cUF = r.cUF;
        d.xJust = r.xJust;
        d.ano = r.ano;
        d.CNPJ = r.CNPJ;
        d.Modelo = r.Modelo;
        d.Serie = r.Serie;
        d.nCTIni = r.nCTIni;
        d.nCTFin = r.nCTFin;
        d.dhRecbto = r.dhRecbto;
        d.nProt = r.nProt;
        return lido;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRetInutCTe::LerXml()
{
    try {
        const leitura::Campos c {Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(Leitor.Arquivo);
        // The request's Id comes first; the answer's own is used below only while Id is empty.
        if (!Leitor.rExtrai(1, QStringLiteral("inutCTe")).isEmpty())
            Id = leitura::atributoApos(Leitor.Grupo, QStringLiteral("infInut"), QStringLiteral("Id="));
        QString grupo = Leitor.rExtrai(1, QStringLiteral("retInutCTe"));
        const bool resposta = !grupo.isEmpty();
        // With no answer in the text, the request's infInut is read in its place.
        if (!resposta) grupo = Leitor.rExtrai(1, QStringLiteral("infInut"));
        if (grupo.isEmpty()) return false;
        if (resposta) {
            versao = Leitor.rAtributo(QStringLiteral("versao="));
            // The answer's own infInut is the one read, not the request's.
            const QString inf = Leitor.rExtrai(2, QStringLiteral("infInut"));
            if (!inf.isEmpty() && Id.isEmpty()) Id = Leitor.rAtributo(QStringLiteral("Id="));
            // c reads from this group, so it is set to the answer's infInut or, without one, to
            // the whole retInutCTe.
            Leitor.Grupo = inf.isEmpty() ? grupo : inf;
        }
        tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
        verAplic = c.texto("verAplic");
        cStat = c.inteiro("cStat");
        xMotivo = c.texto("xMotivo");
        cUF = c.inteiro("cUF");
        // With any other status the range, the date and the protocol keep what they held.
        if (cStat == 102) {
            ano = c.inteiro("ano");
            CNPJ = c.texto("CNPJ");
            Modelo = c.inteiro("mod");
            Serie = c.inteiro("serie");
            nCTIni = c.inteiro("nCTIni");
            nCTFin = c.inteiro("nCTFin");
            dhRecbto = c.dataHora("dhRecbto");
            nProt = c.texto("nProt");
        }
        // Comes last because it moves the reader off the answer. The search restarts on the whole
        // text, so a request standing before the answer supplies the justification.
        if (!Leitor.rExtrai(1, QStringLiteral("infInut")).isEmpty()) xJust = c.texto("xJust");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel::cte
