#include "fiscal/transport/cte/eventos.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/descricao_eventos.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/core/webservices/retorno_dfe.h"
#include "fiscal/transport/cte/cte.h"

#include <QFile>

namespace quorel::cte {

const QString kCondicoesUsoCCeCTe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a "
    "prestacao de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor "
    "da prestacao;II - a correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou "
    "do destinatario;III - a data de emissao ou de saida.");

namespace {

const QString kInvalido = QStringLiteral("Conteúdo inválido");

QString digitosDe(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

int ufDaChave(const QString& chave)
{
    bool ok = false;
    const int n = chave.left(2).toInt(&ok);
    return ok ? n : 0;
}

// What this family describes in its own words; the rest is shared.
constexpr DescricaoEvento kProprias[] = {
    {TpcnTpEvento::teCancelamento, u"Cancelamento", u"CANCELAMENTO DO CT-e"},
    {TpcnTpEvento::tePrestDesacordo, u"Prestacao do Servico em Desacordo", u"Prestação do Serviço em Desacordo"},
    {TpcnTpEvento::teGTV, u"Informacoes da GTV", u"Informações da GTV"},
    {TpcnTpEvento::teAutCteComplementar, u"Autorizado CTe Complemetnar", u"Autorizado CTe Complementar"},
    {TpcnTpEvento::teCancCteComplementar, u"Cancelado CTe Complementar", nullptr},
    {TpcnTpEvento::teCTeSubstituicao, u"CTe de Substituicao", nullptr},
    {TpcnTpEvento::teCTeAnulacao, u"CTe de Anulacao", nullptr},
    {TpcnTpEvento::teLiberacaoEPEC, u"Liberacao de EPEC", nullptr},
    {TpcnTpEvento::teLiberacaoPrazoCanc, u"Liberacao Prazo Cancelamento", nullptr},
    {TpcnTpEvento::teAutorizadoRedespacho, u"Autorizado Redespacho", nullptr},
    {TpcnTpEvento::teautorizadoRedespIntermed, u"Autorizado Redespacho Intermediario", nullptr},
    {TpcnTpEvento::teAutorizadoSubcontratacao, u"Autorizado Subcontratacao", nullptr},
    {TpcnTpEvento::teautorizadoServMultimodal, u"Autorizado Servico Vinculado Multimodal", nullptr},
    {TpcnTpEvento::teComprEntrega, u"Comprovante de Entrega do CT-e", nullptr},
    {TpcnTpEvento::teCancComprEntrega, u"Cancelamento do Comprovante de Entrega do CT-e", nullptr},
};

const DescricaoEvento* descricao(TpcnTpEvento t)
{
    return ProcurarDescricaoEvento(t, kProprias);
}

} // namespace

// ---- The event -----------------------------------------------------------------------------------

int TInfEvento::cOrgao() const
{
    const int uf = ufDaChave(chCTe);
    if (tpEvento == TpcnTpEvento::teEPEC) {
        // An EPEC goes to the contingency authoriser of the issuing state.
        switch (uf) {
        case 0: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 21: case 22: case 23: case 24:
        case 25: case 27: case 28: case 29: case 31: case 32: case 33: case 41: case 42: case 43: case 52: case 53:
            return 35;
        case 26: case 35: case 50: case 51: return 43;
        default: return 0;
        }
    }
    return m_cOrgao != 0 ? m_cOrgao : uf;
}

QString TInfEvento::DescEvento() const
{
    return TextoDescricaoEvento(descricao(tpEvento));
}

QString TInfEvento::TipoEvento() const { return TpEventoToStr(tpEvento); }

QString TInfEvento::DescricaoTipoEvento(TpcnTpEvento tpEvento)
{
    return TituloDescricaoEvento(descricao(tpEvento));
}

// ---- The writer ----------------------------------------------------------------------------------

void TEventoCTe::wDataHoraZona(QAnyStringView id, QAnyStringView tag, const QDateTime& valor, const QString& uf,
                               QAnyStringView descricao, qint16 min, qint16 max)
{
    const QDateTime dt = valor.isValid() ? valor : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    Gerador.wCampo(tcStr, id, tag, min, max, 1, DataHoraComFuso(dt, uf), descricao);
}

void TEventoCTe::wIE(QAnyStringView id, const QString& ie, const QString& uf, bool validar, bool obrigatorio)
{
    if (ie.trimmed().isEmpty()) {
        if (obrigatorio) Gerador.wCampo(tcStr, id, u"IE", 0, 14, 1, QString(), u"Inscrição Estadual");
        return;
    }
    const QString valor = ie.trimmed().compare(u"ISENTO", Qt::CaseInsensitive) == 0 ? ie : digitosDe(ie);
    Gerador.wCampo(tcStr, id, u"IE", 0, 14, obrigatorio ? 1 : 0, valor, u"Inscrição Estadual");
    if (validar && !auxiliar::ValidarIE(ie, uf)) Gerador.wAlerta(id, u"IE", u"Inscrição Estadual", kInvalido);
}

bool TEventoCTe::GerarXML()
{
    bool ok = false;
    VersaoDF = StrToVersaoCTe(ok, Versao);
    if (!ok) VersaoDF = TVersaoCTe::ve200;
    const bool zona = VersaoDF != TVersaoCTe::ve200;
    Gerador.ArquivoFormatoXML.clear();
    // Each generation stands on its own: an earlier one's alerts must not fail this one.
    Gerador.ListaDeAlertas.clear();
    if (Evento.Count() == 0) throw EventoCTeException(QStringLiteral("Nenhum evento informado no lote"));
    if (Evento.Count() > 1) {
        Gerador.wAlerta(u"EP01", u"eventoCTe", u"Evento",
                        QStringLiteral("A mensagem leva um só evento e o lote tem %1: envie um de cada vez")
                            .arg(Evento.Count()));
        return false;
    }

    TInfEventoCollectionItem& item = Evento[0];
    TInfEvento& e = item.InfEvento;
    TGerador& g = Gerador;
    g.wGrupo(QString(QStringLiteral("eventoCTe xmlns=\"") + kNamespaceCTe + QStringLiteral("\" versao=\"") + Versao + u'"'));
    // Layout 4.00 counts the sequence with three digits, in the identifier as in nSeqEvento.
    const bool v4 = VersaoDF == TVersaoCTe::ve400;
    const int digitosSeq = v4 ? 3 : 2;
    e.Id = QStringLiteral("ID") + e.TipoEvento() + digitosDe(e.chCTe)
        + QString::number(e.nSeqEvento).rightJustified(digitosSeq, u'0');
    g.wGrupo(QString(QStringLiteral("infEvento Id=\"") + e.Id + u'"'));
    if (e.Id.size() < 52 + digitosSeq) g.wAlerta(u"EP04", u"ID", u"", u"ID de Evento inválido");

    g.wCampo(tcInt, u"EP05", u"cOrgao", 1, 2, 1, e.cOrgao());
    g.wCampo(tcStr, u"EP06", u"tpAmb", 1, 1, 1, TpAmbToStr(e.tpAmb), u"Identificação do Ambiente");
    const QString autor = digitosDe(e.CNPJ);
    if (autor.size() == 11) {
        g.wCampo(tcStr, u"EP07", u"CPF", 11, 11, 1, autor, u"CPF");
        if (!auxiliar::ValidarCPF(autor)) g.wAlerta(u"HP11", u"CPF", u"CPF", kInvalido);
    } else if (autor.size() == 14) {
        g.wCampo(tcStr, u"EP07", u"CNPJ", 14, 14, 1, autor, u"CNPJ(MF)");
        if (!auxiliar::ValidarCNPJ(autor)) g.wAlerta(u"HP10", u"CNPJ", u"CNPJ(MF)", kInvalido);
    }
    g.wCampo(tcStr, u"EP08", u"chCTe", 44, 44, 1, e.chCTe, u"Chave do DFe");
    if (!ValidarChave(e.chCTe)) g.wAlerta(u"EP08", u"chCTe", u"Chave do DFe", u"Chave de CTe inválida");
    if (zona) {
        wDataHoraZona(u"EP09", u"dhEvento", e.dhEvento, CodigoParaUF(e.cOrgao()), u"Data de emissão", 1, 27);
    } else {
        const QDateTime dt = e.dhEvento.isValid() ? e.dhEvento : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        g.wCampo(tcStr, u"EP09", u"dhEvento", 1, 27, 1, DateTimeTodh(dt));
    }
    g.wCampo(tcStr, u"EP10", u"tpEvento", 6, 6, 1, e.TipoEvento());
    g.wCampo(tcInt, u"EP11", u"nSeqEvento", 1, digitosSeq, 1, e.nSeqEvento);

    g.wGrupo(QString(QStringLiteral("detEvento versaoEvento=\"") + Versao + u'"'));
    GerarDetalhe(e);
    g.wGrupo(u"/detEvento");
    g.wGrupo(u"/infEvento");
    if (!item.signature.URI.isEmpty()) {
        item.signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
        item.signature.GerarXML();
        g.wTexto(item.signature.Gerador.ArquivoFormatoXML);
    }
    g.wGrupo(u"/eventoCTe");
    return g.ListaDeAlertas.isEmpty();
}

void TEventoCTe::GerarDetalhe(const TInfEvento& e)
{
    TGerador& g = Gerador;
    const TDetEvento& d = e.detEvento;
    switch (e.tpEvento) {
    case TpcnTpEvento::teCCe:
        g.wGrupo(u"evCCeCTe");
        g.wCampo(tcStr, u"EP02", u"descEvento", 17, 17, 1, e.DescEvento());
        for (qsizetype i = 0; i < d.infCorrecao.Count(); ++i) {
            const auto& c = d.infCorrecao[i];
            g.wGrupo(u"infCorrecao");
            g.wCampo(tcStr, u"EP04", u"grupoAlterado", 1, 20, 1, c.grupoAlterado);
            g.wCampo(tcStr, u"EP05", u"campoAlterado", 1, 20, 1, c.campoAlterado);
            g.wCampo(tcStr, u"EP06", u"valorAlterado", 1, 500, 1, c.valorAlterado);
            g.wCampo(tcInt, u"EP07", u"nroItemAlterado", 2, 2, 0, c.nroItemAlterado);
            g.wGrupo(u"/infCorrecao");
        }
        g.wCampo(tcStr, u"EP08", u"xCondUso", 1, 5000, 1, d.xCondUso());
        g.wGrupo(u"/evCCeCTe");
        break;
    case TpcnTpEvento::teCancelamento:
        g.wGrupo(u"evCancCTe");
        g.wCampo(tcStr, u"EP02", u"descEvento", 12, 12, 1, e.DescEvento());
        g.wCampo(tcStr, u"EP03", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"EP04", u"xJust", 15, 255, 1, d.xJust);
        g.wGrupo(u"/evCancCTe");
        break;
    case TpcnTpEvento::teEPEC: GerarEPEC(e); break;
    case TpcnTpEvento::teMultiModal:
        g.wGrupo(u"evRegMultimodal");
        g.wCampo(tcStr, u"EP02", u"descEvento", 19, 19, 1, e.DescEvento());
        g.wCampo(tcStr, u"EP03", u"xRegistro", 15, 1000, 1, d.xRegistro);
        g.wCampo(tcStr, u"EP04", u"nDoc", 1, 43, 0, d.nDoc);
        g.wGrupo(u"/evRegMultimodal");
        break;
    case TpcnTpEvento::tePrestDesacordo:
        g.wGrupo(u"evPrestDesacordo");
        g.wCampo(tcStr, u"EP02", u"descEvento", 33, 33, 1, e.DescEvento());
        g.wCampo(tcStr, u"EP03", u"indDesacordoOper", 1, 1, 1, u"1");
        g.wCampo(tcStr, u"EP04", u"xObs", 15, 255, 1, d.xOBS);
        g.wGrupo(u"/evPrestDesacordo");
        break;
    case TpcnTpEvento::teGTV: GerarGTV(d); break;
    case TpcnTpEvento::teComprEntrega: GerarCE(d); break;
    case TpcnTpEvento::teCancComprEntrega:
        g.wGrupo(u"evCancCECTe");
        g.wCampo(tcStr, u"IP02", u"descEvento", 12, 46, 1, e.DescEvento());
        g.wCampo(tcStr, u"IP03", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"IP04", u"nProtCE", 15, 15, 1, d.nProtCE);
        g.wGrupo(u"/evCancCECTe");
        break;
    default: break;
    }
}

void TEventoCTe::GerarEPEC(const TInfEvento& e)
{
    TGerador& g = Gerador;
    const TDetEvento& d = e.detEvento;
    const bool v3 = VersaoDF != TVersaoCTe::ve200;
    g.wGrupo(u"evEPECCTe");
    g.wCampo(tcStr, u"EP02", u"descEvento", 4, 4, 1, e.DescEvento());
    g.wCampo(tcStr, u"EP04", u"xJust", 15, 255, 1, d.xJust);
    g.wCampo(tcDe2, u"EP05", u"vICMS", 1, 15, 1, d.vICMS, u"Valor do ICMS");
    g.wCampo(tcDe2, u"EP05", u"vICMSST", 1, 15, 0, d.vICMSST, u"Valor do ICMS");
    g.wCampo(tcDe2, u"EP06", u"vTPrest", 1, 15, 1, d.vTPrest, u"Valor total da prestação do serviço");
    g.wCampo(tcDe2, u"EP07", u"vCarga", 1, 15, 1, d.vCarga, u"Valor total da mercadoria");
    const QString grupo = v3 ? QStringLiteral("toma4") : QStringLiteral("toma04");
    g.wGrupo(grupo);
    g.wCampo(tcStr, u"EP09", u"toma", 1, 1, 1, TpTomadorToStr(d.toma), u"Tomador do Serviço");
    g.wCampo(tcStr, u"EP10", u"UF", 2, 2, 1, d.UF, u"Sigla da UF");
    if (!ValidarUF(d.UF)) g.wAlerta(u"EP10", u"UF", u"Sigla da UF", kInvalido);
    g.wCampoCNPJCPF(u"EP11", u"EP12", digitosDe(d.CNPJCPF));
    if (!d.IE.trimmed().isEmpty()) {
        const QString ie = d.IE.trimmed().compare(u"ISENTO", Qt::CaseInsensitive) == 0 ? d.IE : digitosDe(d.IE);
        g.wCampo(tcStr, u"EP13", u"IE", 0, 14, 0, ie, u"Inscrição Estadual");
        if (!auxiliar::ValidarIE(d.IE, d.UF)) g.wAlerta(u"EP13", u"IE", u"Inscrição Estadual", kInvalido);
    }
    g.wGrupo(QString(u'/' + grupo));
    g.wCampo(tcStr, u"EP14", u"modal", 2, 2, 1, TpModalToStr(d.modal), u"Tipo de Modal");
    g.wCampo(tcStr, u"EP15", u"UFIni", 2, 2, 1, d.UFIni, u"Sigla da UF");
    if (!ValidarUF(d.UFIni)) g.wAlerta(u"EP15", u"UFIni", u"Sigla da UF", kInvalido);
    g.wCampo(tcStr, u"EP16", u"UFFim", 2, 2, 1, d.UFFim, u"Sigla da UF");
    if (!ValidarUF(d.UFFim)) g.wAlerta(u"EP16", u"UFFim", u"Sigla da UF", kInvalido);
    if (v3) {
        g.wCampo(tcStr, u"EP17", u"tpCTe", 1, 1, 1, u"0", u"Tipo do Conhecimento");
        wDataHoraZona(u"EP18", u"dhEmi", d.dhEmi, d.UF, u"Data de emissão", 25, 25);
    }
    g.wGrupo(u"/evEPECCTe");
}

void TEventoCTe::GerarGTV(const TDetEvento& d)
{
    TGerador& g = Gerador;
    g.wGrupo(u"evGTV");
    g.wCampo(tcStr, u"EP02", u"descEvento", 18, 18, 1, QStringLiteral("Informacoes da GTV"));
    for (qsizetype i = 0; i < d.infGTV.Count(); ++i) {
        const TInfGTVCollectionItem& t = d.infGTV[i];
        g.wGrupo(u"infGTV");
        g.wCampo(tcStr, u"EP04", u"nDoc", 20, 20, 1, t.nDoc);
        g.wCampo(tcStr, u"EP05", u"id", 20, 20, 1, t.id);
        g.wCampo(tcStr, u"EP06", u"serie", 3, 3, 0, t.serie);
        g.wCampo(tcStr, u"EP07", u"subserie", 3, 3, 0, t.subserie);
        g.wCampo(tcDat, u"EP08", u"dEmi", 10, 10, 1, t.dEmi.date());
        g.wCampo(tcInt, u"EP09", u"nDV", 1, 1, 1, t.nDV);
        g.wCampo(tcDe4, u"EP10", u"qCarga", 1, 15, 1, t.qCarga);
        for (qsizetype k = 0; k < t.infEspecie.Count(); ++k) {
            g.wGrupo(u"infEspecie");
            g.wCampo(tcStr, u"EP12", u"tpEspecie", 1, 1, 1, TEspecieToStr(t.infEspecie[k].tpEspecie));
            g.wCampo(tcDe2, u"EP13", u"vEspecie", 1, 15, 0, t.infEspecie[k].vEspecie);
            g.wGrupo(u"/infEspecie");
        }
        auto parte = [&](const char16_t* grupo, const TInfRemDest& p, const char16_t* idCnpj, const char16_t* idCpf,
                         const char16_t* idIE, const char16_t* idUF, const char16_t* idNome) {
            g.wGrupo(grupo);
            g.wCampoCNPJCPF(idCnpj, idCpf, digitosDe(p.CNPJCPF));
            wIE(idIE, p.IE, p.UF, Opcoes.ValidarInscricoes, false);
            g.wCampo(tcStr, idUF, u"UF", 2, 2, 1, p.UF, u"Sigla da UF");
            g.wCampo(tcStr, idNome, u"xNome", 2, 60, 1, p.xNome, u"Razão Social ou Nome");
            g.wGrupo(QString(u'/' + QString::fromUtf16(grupo)));
        };
        parte(u"rem", t.rem, u"EP15", u"EP16", u"EP17", u"EP18", u"EP19");
        parte(u"dest", t.dest, u"EP21", u"EP22", u"EP23", u"EP24", u"EP25");
        g.wCampo(tcStr, u"EP26", u"placa", 7, 7, 0, t.placa, u"Placa do Veículo");
        g.wCampo(tcStr, u"EP27", u"UF", 2, 2, 0, t.UF, u"Sigla da UF");
        g.wCampo(tcStr, u"EP28", u"RNTRC", 6, 8, 0, t.RNTRC, u"Registro Nacional de Transportadores Rodoviários de Carga");
        g.wGrupo(u"/infGTV");
    }
    g.wGrupo(u"/evGTV");
}

void TEventoCTe::GerarCE(const TDetEvento& d)
{
    TGerador& g = Gerador;
    g.wGrupo(u"evCECTe");
    g.wCampo(tcStr, u"EP02", u"descEvento", 30, 30, 1, QStringLiteral("Comprovante de Entrega do CT-e"));
    g.wCampo(tcStr, u"EP03", u"nProt", 15, 15, 1, d.nProt);
    wDataHoraZona(u"EP05", u"dhEntrega", d.dhEntrega, d.UF, u"Data de emissão", 25, 25);
    g.wCampo(tcStr, u"EP04", u"nDoc", 2, 20, 1, d.nDoc);
    g.wCampo(tcStr, u"EP06", u"xNome", 2, 60, 1, d.xNome);
    g.wCampo(tcDe6, u"EP07", u"latitude", 1, 10, 0, d.latitude);
    g.wCampo(tcDe6, u"EP08", u"longitude", 1, 11, 0, d.longitude);
    g.wCampo(tcStr, u"EP09", u"hashEntrega", 28, 28, 1, d.hashEntrega);
    wDataHoraZona(u"EP10", u"dhHashEntrega", d.dhHashEntrega, d.UF, u"Data de emissão", 25, 25);
    for (qsizetype i = 0; i < d.infEntrega.Count(); ++i) {
        g.wGrupo(u"infEntrega");
        g.wCampo(tcStr, u"EP12", u"chNFe", 44, 44, 1, d.infEntrega[i].chNFe);
        g.wGrupo(u"/infEntrega");
    }
    g.wGrupo(u"/evCECTe");
}

QString TEventoCTe::ObterNomeArquivo(TpcnTpEvento tpEvento) const
{
    const QString chave = Evento.Count() > 0 ? Evento[0].InfEvento.chCTe : QString();
    switch (tpEvento) {
    case TpcnTpEvento::teCCe: return QString::number(idLote) + QStringLiteral("-cce.xml");
    case TpcnTpEvento::teCancelamento: return chave + QStringLiteral("-can-eve.xml");
    case TpcnTpEvento::teEPEC: return chave + QStringLiteral("-ped-epec.xml");
    default: throw EventoCTeException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

// ---- Reading back --------------------------------------------------------------------------------

bool TEventoCTe::LerXML(const QString& CaminhoArquivo)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EventoCTeException(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.startsWith(u'\xFEFF')) texto.remove(0, 1);
    return LerXMLFromString(texto);
}

bool TEventoCTe::LerXMLFromString(const QString& AXML)
{
    XML = AXML;
    TRetEventoCTe r;
    r.Leitor.Arquivo = AXML;
    const bool ok = r.LerXml();
    TInfEventoCollectionItem& item = Evento.New();
    TInfEvento& e = item.InfEvento;
    const TInfEvento& lido = r.InfEvento;
    e.Id = lido.Id;
    e.setcOrgao(lido.cOrgao());
    e.tpAmb = lido.tpAmb;
    e.CNPJ = lido.CNPJ;
    e.chCTe = lido.chCTe;
    e.dhEvento = lido.dhEvento;
    e.tpEvento = lido.tpEvento;
    e.nSeqEvento = lido.nSeqEvento;
    e.versaoEvento = lido.versaoEvento;
    e.detEvento = lido.detEvento;
    e.detEvento.setxCondUso(lido.detEvento.xCondUso());
    item.signature.Assign(r.signature);
    if (r.retEvento.Count() > 0) item.RetInfEvento = r.retEvento[0].RetInfEvento;
    return ok;
}

bool TRetEventoCTe::LerXml()
{
    bool resultado = false;
    try {
        const leitura::Campos c{Leitor};
        bool ok = false;
        leitura::RecusarDeclaracoes(Leitor.Arquivo);
        if (!Leitor.rExtrai(1, QStringLiteral("eventoCTe")).isEmpty() || !Leitor.rExtrai(1, QStringLiteral("evento")).isEmpty()) {
            if (!Leitor.rExtrai(2, QStringLiteral("infEvento")).isEmpty()) {
                TInfEvento& e = InfEvento;
                e.Id = Leitor.rAtributo(QStringLiteral("Id="));
                e.setcOrgao(c.inteiro("cOrgao"));
                e.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
                e.CNPJ = c.texto("CNPJ");
                if (e.CNPJ.trimmed().isEmpty()) e.CNPJ = c.texto("CPF");
                e.chCTe = c.texto("chCTe");
                e.dhEvento = c.dataHoraFuso("dhEvento");
                e.tpEvento = StrToTpEventoCTe(ok, c.texto("tpEvento"));
                e.nSeqEvento = c.inteiro("nSeqEvento");
                if (!Leitor.rExtrai(3, QStringLiteral("detEvento")).isEmpty()) {
                    TDetEvento& d = e.detEvento;
                    e.versaoEvento = Leitor.rAtributo(QStringLiteral("versaoEvento="));
                    d.descEvento = c.texto("descEvento");
                    d.nProt = c.texto("nProt");
                    d.xJust = c.texto("xJust");
                    d.vICMS = c.moeda("vICMS");
                    d.vICMSST = c.moeda("vICMSST");
                    d.vTPrest = c.moeda("vTPrest");
                    d.vCarga = c.moeda("vCarga");
                    d.toma = StrToTpTomador(ok, c.texto("toma"));
                    d.UF = c.texto("UF");
                    d.CNPJCPF = Leitor.rCampoCNPJCPF();
                    d.IE = c.texto("IE");
                    d.modal = StrToTpModal(ok, c.texto("modal"));
                    d.UFIni = c.texto("UFIni");
                    d.UFFim = c.texto("UFFim");
                    d.xOBS = c.texto("xOBS");
                    d.dhEntrega = c.dataHoraFuso("dhEntrega");
                    d.nDoc = c.texto("nDoc");
                    d.xNome = c.texto("xNome");
                    d.latitude = c.decimal("latitude", tcDe6);
                    d.longitude = c.decimal("longitude", tcDe6);
                    d.hashEntrega = c.texto("hashEntrega");
                    d.dhHashEntrega = c.dataHoraFuso("dhHashEntrega");
                    d.nProtCE = c.texto("nProtCE");
                    // Kept too, so an event read back is written again as it was.
                    d.xRegistro = c.texto("xRegistro");
                    d.dhEmi = c.dataHoraFuso("dhEmi");
                    for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infCorrecao"), {}, n).isEmpty(); ++n) {
                        auto& k = d.infCorrecao.New();
                        k.grupoAlterado = c.texto("grupoAlterado");
                        k.campoAlterado = c.texto("campoAlterado");
                        k.valorAlterado = c.texto("valorAlterado");
                        k.nroItemAlterado = c.inteiro("nroItemAlterado");
                    }
                    for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infGTV"), {}, n).isEmpty(); ++n) {
                        auto& t = d.infGTV.New();
                        t.nDoc = c.texto("nDoc");
                        t.id = c.texto("id");
                        t.serie = c.texto("serie");
                        t.subserie = c.texto("subserie");
                        t.dEmi = c.dataDia("dEmi");
                        t.nDV = c.inteiro("nDV");
                        t.qCarga = c.moeda("qCarga", tcDe4);
                        // The vehicle's plate, state and RNTRC follow the parties.
                        {
                            QString resto = Leitor.Grupo;
                            const qsizetype fimDest = resto.lastIndexOf(u"</dest>");
                            TLeitor depois;
                            depois.Grupo = fimDest >= 0 ? resto.mid(fimDest) : resto;
                            t.placa = depois.rCampo(tcStr, QStringLiteral("placa")).toString();
                            if (fimDest >= 0) t.UF = depois.rCampo(tcStr, QStringLiteral("UF")).toString();
                            t.RNTRC = depois.rCampo(tcStr, QStringLiteral("RNTRC")).toString();
                        }
                        for (int k = 1; !Leitor.rExtrai(5, QStringLiteral("infEspecie"), {}, k).isEmpty(); ++k) {
                            auto& esp = t.infEspecie.New();
                            esp.tpEspecie = StrToTEspecie(ok, c.texto("tpEspecie"));
                            esp.vEspecie = c.moeda("vEspecie");
                        }
                        auto parte = [&](const char* grupo, TInfRemDest& p) {
                            if (Leitor.rExtrai(5, QString::fromLatin1(grupo)).isEmpty()) return;
                            p.CNPJCPF = Leitor.rCampoCNPJCPF();
                            p.IE = c.texto("IE");
                            p.UF = c.texto("UF");
                            p.xNome = c.texto("xNome");
                        };
                        parte("rem", t.rem);
                        parte("dest", t.dest);
                    }
                    for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infEntrega"), {}, n).isEmpty(); ++n)
                        d.infEntrega.New().chNFe = c.texto("chNFe");
                }
            }
            if (!Leitor.rExtrai(2, QStringLiteral("Signature")).isEmpty()) leitura::LerAssinatura(Leitor.Grupo, signature);
            resultado = true;
        }

        QString grupo;
        for (const char* nome : {"retEnvEvento", "retEventoCTe", "retEvento"}) {
            grupo = Leitor.rExtrai(1, QString::fromLatin1(nome));
            if (!grupo.isEmpty()) break;
        }
        if (grupo.isEmpty()) return resultado;
        versao = leitura::atributoApos(grupo, QStringLiteral("<"), QStringLiteral("versao="));
        int n = 1;
        for (; !Leitor.rExtrai(2, QStringLiteral("infEvento"), {}, n).isEmpty(); ++n) {
            TRetInfEvento& r = retEvento.New().RetInfEvento;
            LerItemRetornoEvento(Leitor, r, &TRetInfEvento::chCTe, "chCTe", StrToTpEventoCTe);
            tpAmb = r.tpAmb;
            cStat = r.cStat;
            xMotivo = r.xMotivo;
        }
        if (n == 1) retEvento.New();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel::cte
