#pragma once
// The event message of the transport families (eventoCTe, eventoMDFe) in the frame they share:
// writing the envelope, identifier, receiving body, author, key, date, type and sequence around
// the family's detail group; reading an event, an answer or a processed event around the
// family's detail reader; appending a stored event to a batch. A family gives its names and
// limits in a FormaEvento and its detail groups as functions; everything else is written once.
//
// Only the families' event files include this: the templates stay out of every other unit.
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/core/xml/validadorutil.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <span>

namespace quorel::evento_dfe {

// What differs between the families in the frame. Evento is the family's TInfEvento, Resposta
// its TRetInfEvento.
template <typename Evento, typename Resposta>
struct FormaEvento {
    const char16_t* raiz; // "eventoCTe"
    const QString& ns; // the family's namespace
    QString Evento::*chave; // &TInfEvento::chCTe
    QString Resposta::*chaveResposta; // &TRetInfEvento::chCTe
    const char* tagChave; // "chCTe"
    const char16_t* chaveInvalida; // "Chave de CTe inválida"
    QString Evento::*autor; // the author's CNPJ or CPF as typed
    // The author's digits as written: a family may take them from another shape of number.
    QString (*digitosDoAutor)(const Evento&);
    qint16 maxDhEvento; // longest dhEvento
    QStringView descricaoDhFuso; // dhEvento's description, when written with the offset
    TpcnTpEvento (*tipo)(bool&, const QString&); // the family's code table
    std::span<const char* const> raizesEvento; // the event's roots read, in order
    std::span<const char* const> raizesResposta; // the answer's roots read, in order
    // The answer's head also takes the application and body of each item.
    bool respostaComAplicacaoEOrgao;
};

// The state code at the head of an access key; 0 when it is not two digits.
inline int UFDaChave(const QString& chave)
{
    bool ok = false;
    const int n = chave.left(2).toInt(&ok);
    return ok ? n : 0;
}

// Writes the one event of `eventos` as the family's message into g.ArquivoFormatoXML; true when
// no alert was recorded. An empty batch raises Excecao; a batch of more than one event writes
// nothing and records an alert. digitosSeq: the sequence's width in the identifier and
// nSeqEvento; comFuso: dhEvento with its offset. `detalhe(e)` writes the detail group.
template <typename Excecao, typename Lista, typename Evento, typename Resposta, typename Detalhe>
bool EscreverEvento(TGerador& g, Lista& eventos, const QString& versao, const FormaEvento<Evento, Resposta>& f,
                    int digitosSeq,
                    bool comFuso, Detalhe detalhe)
{
    g.ArquivoFormatoXML.clear();
    // Each generation stands on its own: an earlier one's alerts must not fail this one.
    g.ListaDeAlertas.clear();
    if (eventos.Count() == 0) throw Excecao(QStringLiteral("Nenhum evento informado no lote"));
    if (eventos.Count() > 1) {
        g.wAlerta(u"EP01", f.raiz, u"Evento",
                  QStringLiteral("A mensagem leva um só evento e o lote tem %1: envie um de cada vez").arg(eventos.Count()));
        return false;
    }

    auto& item = eventos[0];
    Evento& e = item.InfEvento;
    const QString raiz = QString::fromUtf16(f.raiz);
    const QString& chave = e.*f.chave;
    g.wGrupo(QString(raiz + QStringLiteral(" xmlns=\"") + f.ns + QStringLiteral("\" versao=\"") + versao + u'"'));
    e.Id = QStringLiteral("ID") + e.TipoEvento() + fiscal::detail::apenasDigitos(chave)
        + QString::number(e.nSeqEvento).rightJustified(digitosSeq, u'0');
    g.wGrupo(QString(QStringLiteral("infEvento Id=\"") + e.Id + u'"'));
    if (e.Id.size() < 52 + digitosSeq) g.wAlerta(u"EP04", u"ID", u"", u"ID de Evento inválido");

    g.wCampo(tcInt, u"EP05", u"cOrgao", 1, 2, 1, e.cOrgao());
    g.wCampo(tcStr, u"EP06", u"tpAmb", 1, 1, 1, TpAmbToStr(e.tpAmb), u"Identificação do Ambiente");
    const QString autor = f.digitosDoAutor(e);
    if (autor.size() == 11) {
        g.wCampo(tcStr, u"EP07", u"CPF", 11, 11, 1, autor, u"CPF");
        if (!auxiliar::ValidarCPF(autor)) g.wAlerta(u"HP11", u"CPF", u"CPF", u"Conteúdo inválido");
    } else if (autor.size() == 14) {
        g.wCampo(tcStr, u"EP07", u"CNPJ", 14, 14, 1, autor, u"CNPJ(MF)");
        if (!auxiliar::ValidarCNPJ(autor)) g.wAlerta(u"HP10", u"CNPJ", u"CNPJ(MF)", u"Conteúdo inválido");
    }
    const QLatin1StringView tagChave(f.tagChave);
    g.wCampo(tcStr, u"EP08", tagChave, 44, 44, 1, chave, u"Chave do DFe");
    if (!ValidarChave(chave)) g.wAlerta(u"EP08", tagChave, u"Chave do DFe", f.chaveInvalida);
    const QDateTime dh = e.dhEvento.isValid() ? e.dhEvento : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    if (comFuso)
        g.wCampo(tcStr, u"EP09", u"dhEvento", 1, f.maxDhEvento, 1, DataHoraComFuso(dh, CodigoParaUF(e.cOrgao())),
                 f.descricaoDhFuso);
    else
        g.wCampo(tcStr, u"EP09", u"dhEvento", 1, f.maxDhEvento, 1, DateTimeTodh(dh));
    g.wCampo(tcStr, u"EP10", u"tpEvento", 6, 6, 1, e.TipoEvento());
    g.wCampo(tcInt, u"EP11", u"nSeqEvento", 1, digitosSeq, 1, e.nSeqEvento);

    g.wGrupo(QString(QStringLiteral("detEvento versaoEvento=\"") + versao + u'"'));
    detalhe(e);
    g.wGrupo(u"/detEvento");
    g.wGrupo(u"/infEvento");
    if (!item.signature.URI.isEmpty()) {
        item.signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
        item.signature.GerarXML();
        g.wTexto(item.signature.Gerador.ArquivoFormatoXML);
    }
    g.wGrupo(QString(u'/' + raiz));
    return g.ListaDeAlertas.isEmpty();
}

// The first of the roots found at the level; empty when none is.
inline QString ExtrairUma(TLeitor& Leitor, int nivel, std::span<const char* const> nomes)
{
    for (const char* nome : nomes) {
        QString grupo = Leitor.rExtrai(nivel, QString::fromLatin1(nome));
        if (!grupo.isEmpty()) return grupo;
    }
    return {};
}

// One infEvento of an event answer, the group Leitor cut last, into the family's answer item:
// the key from the element `tagChave` into the member `chave`, the type through the family's
// code table.
template <typename Ret, typename ConversorTipo>
void LerItemRetornoEvento(TLeitor& Leitor, Ret& r, QString Ret::*chave, const char* tagChave,
                          ConversorTipo StrToTpEvento)
{
    const leitura::Campos c {Leitor};
    bool ok = false;
    r.XML = Leitor.Grupo;
    r.Id = Leitor.rAtributo(QStringLiteral("Id="));
    r.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
    r.verAplic = c.texto("verAplic");
    r.cOrgao = c.inteiro("cOrgao");
    r.cStat = c.inteiro("cStat");
    r.xMotivo = c.texto("xMotivo");
    r.*chave = c.texto(tagChave);
    r.tpEvento = StrToTpEvento(ok, c.texto("tpEvento"));
    r.xEvento = c.texto("xEvento");
    r.nSeqEvento = c.inteiro("nSeqEvento");
    r.CNPJDest = c.texto("CNPJDest");
    r.emailDest = c.texto("emailDest");
    r.dhRegEvento = c.dataHora("dhRegEvento");
    r.nProt = c.texto("nProt");
}

// Reads r.Leitor.Arquivo: the event and its signature, then the answer. True when either was
// found; false when neither was or anything failed (what was read before the failure stays).
// `detalhe(d, c)` reads the family's detail from the detEvento group Leitor cut last.
template <typename Ret, typename Evento, typename Resposta, typename Detalhe>
bool LerEvento(Ret& r, const FormaEvento<Evento, Resposta>& f, Detalhe detalhe)
{
    TLeitor& Leitor = r.Leitor;
    bool resultado = false;
    try {
        const leitura::Campos c {Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(Leitor.Arquivo);
        if (!ExtrairUma(Leitor, 1, f.raizesEvento).isEmpty()) {
            if (!Leitor.rExtrai(2, QStringLiteral("infEvento")).isEmpty()) {
                Evento& e = r.InfEvento;
                e.Id = Leitor.rAtributo(QStringLiteral("Id="));
                e.setcOrgao(c.inteiro("cOrgao"));
                e.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
                QString& autor = e.*f.autor;
                autor = c.texto("CNPJ");
                if (autor.trimmed().isEmpty()) autor = c.texto("CPF");
                e.*f.chave = c.texto(f.tagChave);
                e.dhEvento = c.dataHoraFuso("dhEvento");
                e.tpEvento = f.tipo(ok, c.texto("tpEvento"));
                e.nSeqEvento = c.inteiro("nSeqEvento");
                if (!Leitor.rExtrai(3, QStringLiteral("detEvento")).isEmpty()) {
                    e.versaoEvento = Leitor.rAtributo(QStringLiteral("versaoEvento="));
                    detalhe(e.detEvento, c);
                }
            }
            if (!Leitor.rExtrai(2, QStringLiteral("Signature")).isEmpty()) leitura::LerAssinatura(Leitor.Grupo, r.signature);
            resultado = true;
        }

        const QString grupo = ExtrairUma(Leitor, 1, f.raizesResposta);
        if (grupo.isEmpty()) return resultado;
        r.versao = leitura::atributoApos(grupo, QStringLiteral("<"), QStringLiteral("versao="));
        int n = 1;
        for (; !Leitor.rExtrai(2, QStringLiteral("infEvento"), {}, n).isEmpty(); ++n) {
            Resposta& item = r.retEvento.New().RetInfEvento;
            LerItemRetornoEvento(Leitor, item, f.chaveResposta, f.tagChave, f.tipo);
            r.tpAmb = item.tpAmb;
            if (f.respostaComAplicacaoEOrgao) {
                r.verAplic = item.verAplic;
                r.cOrgao = item.cOrgao;
            }
            r.cStat = item.cStat;
            r.xMotivo = item.xMotivo;
        }
        if (n == 1) r.retEvento.New();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A stored event file (UTF-8, a byte-order mark dropped) as text; raises Excecao when it cannot
// be read.
template <typename Excecao>
QString TextoDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Excecao(QStringLiteral("Não foi possível abrir o arquivo ") + caminho);
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.startsWith(u'\xFEFF')) texto.remove(0, 1);
    return texto;
}

// Reads an event, an answer or a processed event through the family's reader Ret and appends it
// to the batch as a new item: the event with its receiving body as worked out, its signature and
// the answer's first item. Returns the reader's verdict.
template <typename Ret, typename Lista>
bool AcrescentarEventoLido(Lista& eventos, const QString& xml)
{
    Ret r;
    r.Leitor.Arquivo = xml;
    const bool ok = r.LerXml();
    auto& item = eventos.New();
    item.InfEvento = r.InfEvento;
    item.InfEvento.setcOrgao(r.InfEvento.cOrgao());
    item.signature.Assign(r.signature);
    if (r.retEvento.Count() > 0) item.RetInfEvento = r.retEvento[0].RetInfEvento;
    return ok;
}

} // namespace quorel::evento_dfe
