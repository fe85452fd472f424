/*
 * Builds the query to the DF-e distribution service and reads its reply, down to the compressed
 * documents inside it. GerarXML asks for one NSU, for one key or for what follows the last NSU.
 * LerXml works in stages on the text in Leitor.Arquivo: it cuts out the docZip elements, unpacks
 * them against a shared size budget, checks the text lengths and then lets LerDocumento fill each
 * item. A reply over a limit is thus refused before a document is read. A document that can't be
 * unpacked ends the list there: those before it are filled, then its error is raised.
 */
#include "fiscal/nfe/messages/distdfe.h"

#include "base/descompactar.h"
#include "base/errors.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/xml/leitor_campos.h"

#include <QFile>

#include <exception>

namespace quorel {

using leitura::Campos;

namespace {

const QString kDeclaracaoXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A distributed document (an NF-e of 990 items with every group is some 5 MB of XML; events
// and summaries are a few KB) never inflates past this. A member that does is refused as soon
// as it passes: an 87 KB answer can inflate to hundreds of megabytes.
constexpr qint64 kLimiteDocumento = 16 * 1024 * 1024;
// A whole answer (at most 50 documents, nearly always summaries of a few KB) never inflates past
// this: 50 documents just under the bound of each would take minutes and gigabytes to read.
constexpr qint64 kLimiteResposta = 32 * 1024 * 1024;

// The authority sends at most this many documents in one answer.
constexpr int kMaximoDocumentos = 50;
// The longest text of a distributed document is its additional information (5,000 characters);
// a text many times longer is no document of the service, and reading it costs seconds and
// hundreds of megabytes.
constexpr qsizetype kLimiteCampo = 50000;

// Shared ending of two refusals. Both call limparResposta before they throw, so that the object
// holds nothing of the reply, as the text says.
QString textoRecusa()
{
    return QStringLiteral("A resposta foi recusada sem ser lida, e nada dela foi gravado.");
}

// One docZip of the answer as it stands in the text: its start tag and its content.
struct TrechoDocZip {
    // Both views point into the text that was searched and last no longer than it does; LerXml
    // copies what it needs into the item. The tag includes its angle brackets, and the content is
    // empty for a self-closing element.
    QStringView tag;
    QStringView conteudo;
};

// The value of an attribute in a start tag ("NSU", "schema"), entities restored; empty when absent.
QString atributoDaTag(QStringView tag, QStringView nome)
{
    // Each hit must follow a blank and lead to an equals sign and a quote; otherwise the search
    // goes on. So "NSU" is not mistaken for the end of a longer name such as ultNSU.
    for (qsizetype p = tag.indexOf(nome); p >= 0; p = tag.indexOf(nome, p + 1)) {
        if (p == 0 || !tag[p - 1].isSpace()) continue;
        qsizetype q = p + nome.size();
        while (q < tag.size() && tag[q].isSpace())
            ++q;
        if (q >= tag.size() || tag[q] != u'=') continue;
        ++q;
        while (q < tag.size() && tag[q].isSpace())
            ++q;
        if (q >= tag.size() || (tag[q] != u'"' && tag[q] != u'\'')) continue;
        // The value runs to the next quote of the same kind, so the other kind may stand inside
        // it. With no closing quote the attribute counts as absent.
        const QChar aspas = tag[q];
        const qsizetype fim = tag.indexOf(aspas, q + 1);
        if (fim < 0) return {};
        return ReverterFiltroTextoXML(tag.mid(q + 1, fim - q - 1).trimmed().toString());
    }
    return {};
}

// Every docZip of the answer in one pass (with or without a namespace prefix): searching for the
// n-th element from the start each time made an answer of thousands of documents take minutes.
// Stops counting past 'limite'.
QList<TrechoDocZip> trechosDocZip(QStringView texto, int limite)
{
    QList<TrechoDocZip> trechos;
    static const QString nome = QStringLiteral("docZip");
    qsizetype p = 0;
    // Searches for the bare name, which also hits closing tags and longer names; the tests below
    // sort those out.
    while ((p = texto.indexOf(nome, p)) >= 0) {
        const qsizetype depois = p + nome.size();
        // A start tag: "<docZip" or "<prefixo:docZip", then a blank, ">" or "/".
        qsizetype inicio = p - 1;
        if (inicio >= 0 && texto[inicio] == u':') {
            while (inicio > 0 && (texto[inicio - 1].isLetterOrNumber() || texto[inicio - 1] == u'_'))
                --inicio;
            // The loop stops on the first letter of the prefix, and this step moves on to the
            // character before it. For "<ns:docZip" that goes from the colon to the n and then to
            // "<". At the very start of the text it gives -1, which the next test rejects.
            --inicio;
        }
        const bool abre = inicio >= 0 && texto[inicio] == u'<' && depois < texto.size()
            && (texto[depois] == u'>' || texto[depois] == u'/' || texto[depois].isSpace());
        if (!abre) {
            p = depois;
            continue;
        }
        // A start tag that isn't closed ends the search, and the elements found before it are
        // kept.
        const qsizetype gt = texto.indexOf(u'>', depois);
        if (gt < 0) break;
        TrechoDocZip t;
        t.tag = texto.mid(inicio, gt + 1 - inicio);
        if (texto[gt - 1] != u'/') {
            // The content is Base64: it ends at the next tag, its closing one.
            qsizetype fim = texto.indexOf(u'<', gt + 1);
            if (fim < 0) fim = texto.size();
            t.conteudo = texto.mid(gt + 1, fim - gt - 1);
            // Goes on after the content, so that letters inside the Base64 text are not searched
            // for the name.
            p = fim;
        } else {
            p = gt + 1;
        }
        trechos.append(t);
        // The result can hold one element more than the limit; that is how LerXml tells 51 or more
        // from exactly 50.
        if (trechos.size() > limite) break;
    }
    return trechos;
}

// The name of the element whose text is longer than the bound, or empty when none is. One pass.
QString campoLongoDemais(QStringView documento, qsizetype* tamanho)
{
    qsizetype abre = -1; // where the last tag began
    qsizetype fimTag = -1; // where the text after it begins
    for (qsizetype i = 0; i < documento.size(); ++i) {
        const QChar ch = documento[i];
        if (ch == u'<') {
            // The length is taken from the end of one tag to the start of the next; exactly
            // kLimiteCampo characters still pass.
            if (fimTag >= 0 && i - fimTag > kLimiteCampo) {
                // Cuts off both brackets: for "<xPag>" at position 0, fimTag is 6 and the length 6
                // - 0 - 2 = 4 leaves "xPag". The tag before the text may be a closing one, hence
                // the slash removed next.
                QStringView tag = documento.mid(abre + 1, fimTag - abre - 2);
                if (tag.startsWith(u'/')) tag = tag.mid(1);
                qsizetype n = 0;
                while (n < tag.size() && !tag[n].isSpace() && tag[n] != u'/' && tag[n] != u'>')
                    ++n;
                *tamanho = i - fimTag;
                return tag.left(n).toString();
            }
            abre = i;
            fimTag = -1;
        } else if (ch == u'>' && abre >= 0 && fimTag < 0) {
            // Just the first ">" after a "<" ends the tag. One standing in the text itself doesn't
            // start the count again.
            fimTag = i + 1;
        }
    }
    return {};
}

// Gives a fresh budget, so the limit applies to one document at a time; the budget for the whole
// reply is a separate object that lives through the loop in LerXml.
OrcamentoDescompactacao orcamentoDocumento()
{
    return OrcamentoDescompactacao(kLimiteDocumento, [] {
        return QStringLiteral("Documento distribuído grande demais: descompactado passaria de %1 MB; foi recusado sem ser lido")
            .arg(kLimiteDocumento / (1024 * 1024));
    });
}

// documento bounds this one document; resposta bounds the sum over the reply and is null when a
// document is unpacked on its own.
QByteArray inflar(const QByteArray& dados, FormatoDeflate formato, OrcamentoDescompactacao& documento,
                  OrcamentoDescompactacao* resposta)
{
    return inflarLimitado(dados, formato, documento, resposta, QStringLiteral("Documento compactado inválido ou incompleto"));
}

// Reads two bytes, low one first: 0x14 0x00 gives 20. The casts to uchar keep bytes from 0x80 up
// from turning negative. The caller must make sure that p + 1 is inside the array.
quint16 le16(const QByteArray& b, qsizetype p)
{
    return static_cast<quint16>(static_cast<uchar>(b[p]) | (static_cast<uchar>(b[p + 1]) << 8));
}

// The upper half is widened to 32 unsigned bits before the shift; as a plain int it could run into
// the sign bit.
quint32 le32(const QByteArray& b, qsizetype p) { return le16(b, p) | (quint32(le16(b, p + 2)) << 16); }

// The first member of a zip archive, stored or deflated.
QByteArray primeiroDoZip(const QByteArray& z, OrcamentoDescompactacao& documento, OrcamentoDescompactacao* resposta)
{
    // The fixed part of a zip entry's header is 30 bytes long, so after this test the reads below,
    // up to bytes 28 and 29, stay inside the array.
    if (z.size() < 30) throw Erro(QStringLiteral("Arquivo zip incompleto"));
    const quint16 metodo = le16(z, 8);
    const quint32 tamanho = le32(z, 18);
    // The file name and the extra field, whose lengths stand at 26 and 28, come between header and
    // data. A name of 12 bytes and no extra field put the data at 42.
    const qsizetype dados = 30 + le16(z, 26) + le16(z, 28);
    if (dados > z.size()) throw Erro(QStringLiteral("Arquivo zip incompleto"));
    if (metodo == 0) {
        // The size is what the header claims, so it is held against the limit before it is used to
        // copy anything.
        if (documento.excederia(tamanho)) documento.recusar();
        if (dados + qsizetype(tamanho) > z.size()) throw Erro(QStringLiteral("Arquivo zip incompleto"));
        // A stored member doesn't pass through inflar, so it has to be charged to the budget of
        // the reply here.
        if (resposta) resposta->consumir(tamanho);
        return z.mid(dados, tamanho);
    }
    // Inside a zip the deflate data has no header of its own, hence the raw format. The rest of
    // the archive is passed along with it, since a deflate stream marks its own end.
    if (metodo == 8) return inflar(z.mid(dados), FormatoDeflate::Cru, documento, resposta);
    throw Erro(QStringLiteral("Método de compressão %1 do arquivo zip não suportado").arg(metodo));
}

QByteArray descompactar(const QString& base64, OrcamentoDescompactacao* resposta)
{
    QByteArray texto = base64.toLatin1();
    // The decoder below is told to stop at characters outside the Base64 alphabet, so line breaks
    // and indentation have to go first.
    texto.removeIf([](char ch) { return ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t'; });
    const auto decodificado = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado) throw Erro(QStringLiteral("Conteúdo Base64 inválido no documento distribuído"));
    const QByteArray& b = *decodificado;
    OrcamentoDescompactacao documento = orcamentoDocumento();
    // The format is told from the first bytes, not from the schema or another attribute. The three
    // signatures can't match the same data, because their first bytes differ.
    if (b.size() >= 2 && uchar(b[0]) == 0x1f && uchar(b[1]) == 0x8b) return inflar(b, FormatoDeflate::Gzip, documento, resposta);
    if (b.size() >= 4 && b.startsWith("PK\x03\x04")) return primeiroDoZip(b, documento, resposta);
    // A zlib stream has 8 in the low half of its first byte, and its first two bytes, read as one
    // number, divide by 31: 0x78 0x9C is 30876 = 31 * 996.
    if (b.size() >= 2 && (uchar(b[0]) & 0x0f) == 8 && ((uchar(b[0]) << 8) | uchar(b[1])) % 31 == 0)
        return inflar(b, FormatoDeflate::Zlib, documento, resposta);
    // Empty content ends up here too, since each of the tests above needs some bytes.
    throw Erro(QStringLiteral("Formato de compactação desconhecido no documento distribuído"));
}

// Decimal character references ("&#237;") that the tag reader leaves in a text: documents of
// the distribution service write accented names that way.
QString resolverReferencias(const QString& texto)
{
    if (!texto.contains(QLatin1StringView("&#"))) return texto;
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        // Asks for a digit right after "&#", so a hexadecimal reference ("&#x") stays as it is.
        if (texto[i] == u'&' && i + 2 < texto.size() && texto[i + 1] == u'#' && texto[i + 2].isDigit()) {
            const qsizetype fim = texto.indexOf(u';', i + 2);
            bool ok = false;
            const uint codigo = fim > 0 ? QStringView(texto).mid(i + 2, fim - i - 2).toUInt(&ok) : 0;
            // Zero, the surrogate range and values past 0x10FFFF are not characters. Such a
            // reference, like one without a semicolon or with a number too big for toUInt, is left
            // in the text as written.
            if (ok && codigo > 0 && codigo <= 0x10FFFF && !(codigo >= 0xD800 && codigo <= 0xDFFF)) {
                const char32_t cp = codigo;
                r.append(QString::fromUcs4(&cp, 1));
                // Goes on after the semicolon, so the resolved character isn't looked at again:
                // "&#38;#237;" becomes "&#237;" and stays that way.
                i = fim + 1;
                continue;
            }
        }
        r.append(texto[i++]);
    }
    return r;
}

QString comDeclaracao(const QString& elemento)
{
    // Makes each stored document stand alone as XML, without giving a second declaration to one
    // that already has it.
    return elemento.startsWith(QLatin1StringView("<?xml")) ? elemento : kDeclaracaoXml + elemento;
}

} // namespace

// ---- Request ---------------------------------------------------------------------------------

QString FormatarNSU(const QString& nsu)
{
    const QString t = nsu.trimmed();
    // An empty result means "not valid" to GerarXML. So an empty text is refused and not turned
    // into zero.
    if (t.isEmpty() || t.size() > 15) return {};
    // Compared with the ASCII digits because QChar::isDigit would let digits of other scripts
    // through.
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9') return {};
    // "57" becomes "000000000000057"; a text already 15 digits long comes back unchanged.
    return t.rightJustified(15, u'0');
}

// The element names come from the caller, so the same class can ask for different kinds of
// document. An empty AtagGrupoMsg means that the query has no outer group.
TDistDFeInt::TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                         const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor)
    : Versao(AVersao)
    , NameSpace(ANameSpace)
    , tagGrupoMsg(AtagGrupoMsg)
    , tagconsChDFe(AtagconsChDFe)
    , tagchDFe(AtagchDFe)
    , GerarcUFAutor(AGerarcUFAutor)
{
}

// Returns true when there were no alerts. The XML is in Gerador in both cases, so a caller that
// ignores the result may send a query with an invalid field.
bool TDistDFeInt::GerarXML()
{
    TGerador& g = Gerador;
    // Both are emptied so that the object can be used again; an alert left from an earlier query
    // would make this one return false.
    g.ArquivoFormatoXML.clear();
    g.ListaDeAlertas.clear();
    if (!tagGrupoMsg.isEmpty()) g.wGrupo(tagGrupoMsg);
    g.wGrupo(QString(QStringLiteral("distDFeInt ") + NameSpace + QStringLiteral(" versao=\"") + Versao + u'"'));
    g.wCampo(tcStr, u"A03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    if (GerarcUFAutor) g.wCampo(tcInt, u"A04", u"cUFAutor", 2, 2, 0, cUFAutor, u"Sigla da UF");
    g.wCampoCNPJCPF(u"A05", u"A06", CNPJCPF);

    // Each NSU travels as 15 digits. One that is not a number of up to 15 digits is written as
    // given and reported: turning it into zero would ask for everything again from the start.
    const auto campoNSU = [&](QStringView id, QStringView tag, const QString& valor, QStringView descricao) {
        const QString formatado = FormatarNSU(valor);
        g.wCampo(tcStr, id, tag, 1, 15, 1, formatado.isEmpty() ? valor.trimmed() : formatado, descricao);
        if (formatado.isEmpty()) g.wAlerta(id, tag, descricao, u"NSU inválido: deve ter até 15 dígitos");
    };
    // One query asks for one thing: a filled NSU wins over a key, a key wins over ultNSU, and what
    // loses is ignored without an alert.
    if (!NSU.isEmpty()) {
        g.wGrupo(u"consNSU");
        campoNSU(u"A10", u"NSU", NSU, u"NSU específico");
        g.wGrupo(u"/consNSU");
    } else if (!Chave.isEmpty()) {
        g.wGrupo(tagconsChDFe);
        g.wCampo(tcStr, u"A12", tagchDFe, 44, 44, 1, Chave, u"Chave do DFe");
        // The generator is given the length of 44; this looks at the key itself. A bad one is
        // reported but still written.
        if (!ValidarChave(Chave)) g.wAlerta(u"A12", tagchDFe, u"Chave do DFe", u"Chave do DFe inválida");
        g.wGrupo(QString(u'/' + tagconsChDFe));
    } else {
        g.wGrupo(u"distNSU");
        // An empty ultNSU is reported as invalid. A first query has to say "0", which goes out as
        // fifteen zeros.
        campoNSU(u"A08", u"ultNSU", ultNSU, u"Último NSU recebido pela Empresa");
        g.wGrupo(u"/distNSU");
    }
    g.wGrupo(u"/distDFeInt");
    if (!tagGrupoMsg.isEmpty()) g.wGrupo(QString(u'/' + tagGrupoMsg));
    return g.ListaDeAlertas.isEmpty();
}

QString TDistDFeInt::ObterNomeArquivo() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("-con-dist-dfe.xml");
}

// ---- Decompression ---------------------------------------------------------------------------

QByteArray DescompactarDocumento(const QString& base64)
{
    // With no budget for a whole reply, just the bound of 16 MB for a single document applies.
    return descompactar(base64, nullptr);
}

// ---- Reply -----------------------------------------------------------------------------------

TRetDistDFeInt::TRetDistDFeInt(const QString& AtpDFe)
    : tpDFe(AtpDFe)
{
}

// Raises when the file can't be opened. Otherwise its text, taken as UTF-8, goes the same way as a
// reply placed in Leitor.Arquivo by the caller, with the same results and errors.
bool TRetDistDFeInt::LerXMLFromFile(const QString& CaminhoArquivo)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    Leitor.Arquivo = QString::fromUtf8(f.readAll());
    return LerXml();
}

// Runs at the start of each reading and again before a whole reply is refused, so that neither an
// earlier reply nor half of a refused one is left in the fields. XML is kept.
void TRetDistDFeInt::limparResposta()
{
    versao.clear();
    tpAmb = TpcnTipoAmbiente::taProducao;
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhResp = QDateTime();
    ultNSU.clear();
    maxNSU.clear();
    docZip.Clear();
}

// Returns false when the text has no retDistDFeInt, with the fields left at their cleared values.
// Other failures raise an Erro; after some of them docZip still holds the documents that came
// before the bad one.
bool TRetDistDFeInt::LerXml()
{
    limparResposta();
    // Kept before anything is checked, so the raw reply is at hand even when the reading is
    // refused.
    XML = Leitor.Arquivo.toUtf8();

    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retDistDFeInt")).isEmpty()) return false;
        const Campos c {Leitor};
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
        verAplic = c.texto(u"verAplic");
        cStat = c.inteiro(u"cStat");
        xMotivo = c.texto(u"xMotivo");
        dhResp = c.dataHora(u"dhResp");
        ultNSU = c.texto(u"ultNSU");
        maxNSU = c.texto(u"maxNSU");

        // Every document is unpacked before any is read, against one budget for the whole
        // answer: an answer too big is refused at once, whole, with nothing read or filed. A
        // document that cannot be unpacked stops the reading there; the ones before it are read.
        QList<QString> documentos;
        std::exception_ptr falha;
        // The pieces are views into Leitor.Grupo, so the reader must not move to another group
        // until the loop below has copied them.
        const QList<TrechoDocZip> trechos = trechosDocZip(Leitor.Grupo, kMaximoDocumentos);
        if (trechos.size() > kMaximoDocumentos) {
            limparResposta();
            throw Erro(QStringLiteral("Resposta da distribuição de DF-e com mais de %1 documentos: a SEFAZ envia no máximo %1 "
                                      "por consulta. ")
                           .arg(kMaximoDocumentos)
                       + textoRecusa());
        }
        for (const TrechoDocZip& t : trechos) {
            // The item is added before its schema is examined, so the one that fails stays last in
            // the list with its NSU and its packed content.
            TdocZipCollectionItem& item = docZip.New();
            item.NSU = atributoDaTag(t.tag, u"NSU");
            item.InfZip = t.conteudo.toString();
            try {
                item.schema = StrToSchemaDFe(atributoDaTag(t.tag, u"schema"));
            } catch (...) {
                // Held back instead of thrown, so that the documents before this one are still
                // unpacked and read.
                falha = std::current_exception();
                break;
            }
        }
        // The message reads docZip and ultNSU at the time it is made. It has to be made before the
        // limparResposta in the catch below, or it would report no documents and no NSU.
        OrcamentoDescompactacao resposta(kLimiteResposta, [this] {
            return QStringLiteral("Resposta da distribuição de DF-e grande demais (%1 documentos, NSU %2 a %3, último NSU %4): "
                                  "os documentos descompactados passariam de %5 MB. A resposta foi recusada sem ser lida, e "
                                  "nada dela foi gravado.")
                .arg(docZip.Count())
                .arg(docZip.Count() ? docZip[0].NSU : QString(), docZip.Count() ? docZip[docZip.Count() - 1].NSU : QString(),
                     ultNSU)
                .arg(kLimiteResposta / (1024 * 1024));
        });
        // After a schema failure the last item is the bad one and is left out: failing on the
        // fourth gives a count of 4 and three to unpack.
        const int lidos = falha ? docZip.Count() - 1 : docZip.Count();
        for (int i = 0; i < lidos; ++i) {
            try {
                documentos.append(QString::fromUtf8(descompactar(docZip[i].InfZip, &resposta)));
            } catch (const ErroLimiteDescompactacao& e) {
                // The limit in the exception tells which budget ran out, so the two constants have
                // to stay different. The budget of the reply refuses everything; that of one
                // document just ends the list at that point.
                if (e.limite() == kLimiteResposta) {
                    limparResposta();
                    throw;
                }
                falha = std::current_exception();
                break;
            } catch (...) {
                falha = std::current_exception();
                break;
            }
        }
        // A pass of its own over the unpacked texts: if the last one is refused, none of the items
        // before it has been filled yet.
        for (qsizetype i = 0; i < documentos.size(); ++i) {
            qsizetype tamanho = 0;
            const QString campo = campoLongoDemais(documentos[i], &tamanho);
            if (campo.isEmpty()) continue;
            // Copied first, because limparResposta empties docZip and the message still needs the
            // number.
            const QString nsu = docZip[int(i)].NSU;
            limparResposta();
            throw Erro(QStringLiteral("Resposta da distribuição de DF-e com um documento inválido: o documento do NSU %1 traz "
                                      "no campo %2 um texto de %3 caracteres, e nenhum campo passa de %4. ")
                           .arg(nsu, campo)
                           .arg(tamanho)
                           .arg(kLimiteCampo)
                       + textoRecusa());
        }
        // Unpacking went in order and stopped at the first failure, so documentos[i] belongs to
        // docZip[i].
        for (qsizetype i = 0; i < documentos.size(); ++i)
            LerDocumento(docZip[int(i)], documentos[i]);
        // Raised after the items before the bad one are filled; a caller that catches it can still
        // use them.
        if (falha) std::rethrow_exception(falha);
        return true;
    } catch (const Erro&) {
        // Errors of this kind pass through as they are; without this clause the next one could
        // wrap them in a new Erro and lose their exact type.
        throw;
    } catch (const std::exception& e) {
        throw Erro(QString::fromUtf8(e.what()));
    }
}

// Tries four kinds of content one after the other: summary, event summary, complete document and
// complete event. What is found in the text decides, not item.schema. A text that matches none
// leaves the item with its packed content and no XML.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item, const QString& documento)
{
    TLeitor l;
    l.Arquivo = documento;
    l.Grupo = documento;
    const Campos c {l};
    // For free text such as names and reasons, where accents may come as numeric references.
    // Codes, dates and amounts are read directly.
    const auto livre = [&](QStringView tag) { return resolverReferencias(c.texto(tag)); };
    // tpDFe is the piece that varies in the tag names: "NFe" leads to chNFe, resNFe, nfeProc and
    // procEventoNFe.
    const QString ch = QStringLiteral("ch") + tpDFe;
    bool ok = false;

    if (!l.rExtrai(1, QStringLiteral("res") + tpDFe).isEmpty()) {
        item.XML = comDeclaracao(l.Grupo);
        TresDFe& r = item.resDFe;
        r.chDFe = c.texto(ch);
        r.CNPJCPF = c.texto(u"CNPJ");
        // The sender is a company or a person; the CPF is looked up when there is no CNPJ. The
        // same fallback is used for event summaries and complete documents.
        if (r.CNPJCPF.isEmpty()) r.CNPJCPF = c.texto(u"CPF");
        r.xNome = livre(u"xNome");
        r.IE = c.texto(u"IE");
        r.dhEmi = c.dataHora(u"dhEmi");
        r.tpNF = StrToTpNF(c.texto(u"tpNF"));
        r.vNF = c.moeda(u"vNF");
        r.digVal = c.texto(u"digVal");
        r.dhRecbto = c.dataHora(u"dhRecbto");
        r.nProt = c.texto(u"nProt");
        r.cSitDFe = StrToSituacaoDFe(ok, c.texto(u"cSitNFe"));
    }

    if (!l.rExtrai(1, QStringLiteral("resEvento")).isEmpty()) {
        item.XML = comDeclaracao(l.Grupo);
        TresEvento& r = item.resEvento;
        r.cOrgao = c.inteiro(u"cOrgao");
        r.CNPJCPF = c.texto(u"CNPJ");
        if (r.CNPJCPF.isEmpty()) r.CNPJCPF = c.texto(u"CPF");
        r.chDFe = c.texto(ch);
        r.dhEvento = c.dataHora(u"dhEvento");
        r.tpEvento = StrToTpEventoDFe(ok, c.texto(u"tpEvento"), tpDFe);
        r.nSeqEvento = static_cast<qint8>(c.inteiro(u"nSeqEvento"));
        r.xEvento = livre(u"xEvento");
        r.dhRecbto = c.dataHora(u"dhRecbto");
        r.nProt = c.texto(u"nProt");
    }

    const QString minusculo = tpDFe.toLower();
    const QString completos[] = {minusculo + QStringLiteral("Proc"), minusculo + QStringLiteral("OSProc"),
                                 QStringLiteral("GTVeProc")};
    // The first of the three names that is found is used, and the break at the end of the body
    // skips the others.
    for (const QString& nome : completos) {
        if (l.rExtrai(1, nome).isEmpty()) continue;
        item.XML = comDeclaracao(l.Grupo);
        TresDFe& r = item.resDFe;
        // The CT-e writes its information element as infCte.
        const QString inf = tpDFe == u"CTe" ? QStringLiteral("infCte") : QStringLiteral("inf") + tpDFe;
        if (!l.rExtrai(1, inf).isEmpty()) {
            const QString marca = QStringLiteral("Id=\"") + tpDFe;
            // The key is taken from the Id attribute: after Id="NFe, which is 7 characters long,
            // come the 44 digits. If the mark isn't there, chDFe keeps its earlier value.
            const qsizetype p = l.Grupo.indexOf(marca);
            if (p >= 0) r.chDFe = l.Grupo.mid(p + marca.size(), 44);
        }
        if (!l.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
            r.CNPJCPF = c.texto(u"CNPJ");
            if (r.CNPJCPF.isEmpty()) r.CNPJCPF = c.texto(u"CPF");
            r.xNome = livre(u"xNome");
            r.IE = c.texto(u"IE");
        }
        if (!l.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
            r.dhEmi = c.dataHora(u"dhEmi");
            // Falls back to the element that gives just the day when there is no valid date with
            // time.
            if (!r.dhEmi.isValid()) r.dhEmi = c.dataDia(u"dEmi");
            r.tpNF = StrToTpNF(c.texto(u"tpNF"));
        }
        if (!l.rExtrai(1, QStringLiteral("total")).isEmpty()) {
            r.vNF = c.moeda(u"vNF");
            // A total without vNF reads as zero. The amount is then looked for in a vPrest inside
            // the total; a document with no total at all is served by the branch below.
            if (r.vNF.isZero() && !l.rExtrai(2, QStringLiteral("vPrest")).isEmpty()) r.vNF = c.moeda(u"vTPrest");
        } else if (!l.rExtrai(1, QStringLiteral("vPrest")).isEmpty()) {
            r.vNF = c.moeda(u"vTPrest");
        }
        if (!l.rExtrai(1, QStringLiteral("infProt")).isEmpty()) {
            r.digVal = c.texto(u"digVal");
            r.dhRecbto = c.dataHora(u"dhRecbto");
            r.nProt = c.texto(u"nProt");
            // Just these four status codes set the situation; with another one cSitDFe stays as it
            // was.
            switch (c.inteiro(u"cStat")) {
            case 100: r.cSitDFe = TSituacaoDFe::snAutorizado; break;
            case 101: r.cSitDFe = TSituacaoDFe::snCancelado; break;
            case 110: r.cSitDFe = TSituacaoDFe::snDenegado; break;
            case 132: r.cSitDFe = TSituacaoDFe::snEncerrado; break;
            default: break;
            }
        }
        break;
    }

    if (!l.rExtrai(1, QStringLiteral("procEvento") + tpDFe).isEmpty()) {
        item.XML = comDeclaracao(l.Grupo);
        TprocEvento& e = item.procEvento;
        e.Id = l.rAtributo(QStringLiteral("Id="));
        e.cOrgao = c.inteiro(u"cOrgao");
        e.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
        e.CNPJ = c.texto(u"CNPJ");
        e.chDFe = c.texto(ch);
        e.dhEvento = c.dataHora(u"dhEvento");
        e.tpEvento = StrToTpEventoDFe(ok, c.texto(u"tpEvento"), tpDFe);
        e.nSeqEvento = c.inteiro(u"nSeqEvento");
        e.verEvento = c.texto(u"verEvento");
        // Level 2 searches inside the event taken just above, and the level 3 groups below are
        // searched inside this detEvento.
        if (!l.rExtrai(2, QStringLiteral("detEvento")).isEmpty()) {
            TprocEvento_DetEvento& d = e.DetEvento;
            d.Versao = l.rAtributo(QStringLiteral("versao="));
            d.nProt = c.texto(u"nProt");
            d.xJust = livre(u"xJust");
            d.xCorrecao = livre(u"xCorrecao");
            d.DescEvento = livre(u"descEvento");
            d.tpAutor = c.inteiro(u"tpAutor");
            d.verAplic = c.texto(u"verAplic");
            // The values in the braces go to the members in the order they are declared, so a
            // change of order in that struct must be followed here; the same holds for Emit and
            // itensAverbados.
            if (!l.rExtrai(3, QStringLiteral("CTe")).isEmpty())
                d.CTe = {c.texto(u"chCTe"), StrToTpModal(c.texto(u"modal")), c.dataHora(u"dhEmi"), c.texto(u"nProt"),
                         c.dataHora(u"dhRecbto")};
            if (!l.rExtrai(3, QStringLiteral("emit")).isEmpty())
                d.Emit = {c.texto(u"CNPJ"), c.texto(u"IE"), livre(u"xNome")};
            // The last argument is the number of the occurrence, counted from 1; the loop ends at
            // the first number that isn't found, so an event without such groups adds nothing.
            for (int i = 1; !l.rExtrai(3, QStringLiteral("itensAverbados"), {}, i).isEmpty(); ++i)
                d.itensAverbados.New() = {c.dataHora(u"dhEmbarque"), c.dataHora(u"dhAverbacao"), c.texto(u"nDue"),
                                          c.inteiro(u"nItem"), c.inteiro(u"nItemDue"), c.inteiro(u"qItem"),
                                          c.inteiro(u"motAlteracao")};
        }
        // Reading detEvento moved the reader into a part of the event. Taking the whole event
        // again lets the search for its reply start from the right place.
        l.rExtrai(1, QStringLiteral("procEvento") + tpDFe);
        // The reply may stand under the plain name or under one that ends in the document type.
        // The plain one is tried first, and the reader is left in whichever was found.
        if (!l.rExtrai(2, QStringLiteral("retEvento")).isEmpty()
            || !l.rExtrai(2, QStringLiteral("retEvento") + tpDFe).isEmpty()) {
            TprocEvento_RetInfEvento& r = e.RetInfEvento;
            r.Id = l.rAtributo(QStringLiteral("Id="));
            r.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
            r.verAplic = c.texto(u"verAplic");
            r.cOrgao = c.inteiro(u"cOrgao");
            r.cStat = c.inteiro(u"cStat");
            r.xMotivo = livre(u"xMotivo");
            r.chDFe = c.texto(ch);
            r.tpEvento = StrToTpEventoDFe(ok, c.texto(u"tpEvento"), tpDFe);
            r.xEvento = livre(u"xEvento");
            r.nSeqEvento = c.inteiro(u"nSeqEvento");
            r.CNPJDest = c.texto(u"CNPJDest");
            r.dhRegEvento = c.dataHora(u"dhRegEvento");
            r.nProt = c.texto(u"nProt");
        }
    }
}

} // namespace quorel
