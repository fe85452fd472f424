// Protocol consult of one access key and the update of the loaded note it names.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel {

using namespace ws_detalhe;

// ---- Request -----------------------------------------------------------------------------------

bool TConsSitNFe::GerarXML()
{
    // Text and alerts of an earlier run are dropped so the object can be generated again; old
    // alerts would otherwise turn the result below to false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(QString(QStringLiteral("consSitNFe ") + NameSpaceNFe() + QStringLiteral(" versao=\"") + Versao + u'"'));
    Gerador.wCampo(tcStr, u"EP03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    Gerador.wCampo(tcStr, u"EP04", u"xServ", 9, 9, 1, u"CONSULTAR", u"Descrição do serviço");
    Gerador.wCampo(tcStr, u"EP05", u"chNFe", 44, 44, 1, chNFe, u"Chave da NFe");
    Gerador.wGrupo(u"/consSitNFe");
    // The text is complete either way; the result only tells whether the generator raised an
    // alert, such as for a chNFe that does not have 44 characters.
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsSitNFe::ObterNomeArquivo() const
{
    return somenteDigitos(chNFe) + QStringLiteral("-ped-sit.xml");
}

// ---- Service -----------------------------------------------------------------------------------

TNFeConsulta::TNFeConsulta(TVORaNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner)
    , FNotasFiscais(ANotasFiscais)
{
    // FNotasFiscais is a reference to the caller's list, which must outlive this service:
    // TratarResposta changes the note it finds there.
    Clear();
}

// What is stored is the result of ChaveValida, not the raw text. Address, state code, message and
// file prefix all come from this member, so it has to be set before the request is built.
void TNFeConsulta::setNFeChave(const QString& valor)
{
    if (valor == FNFeChave) return;
    FNFeChave = ChaveValida(valor);
}

// The key and ExtrairEventos are not reset here. TpAmb and cUF get configured defaults, which
// DefinirURL replaces with values taken from the key and the loaded notes.
void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeConsulta;
    FPLayout = TLayOut::LayNfeConsulta;
    FPArqEnv = QStringLiteral("ped-sit");
    FPArqResp = QStringLiteral("sit");
    verAplic.clear();
    cStat = 0;
    XMotivo.clear();
    Protocolo.clear();
    DhRecbto = QDateTime();
    versao.clear();
    RetNFeDFe.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    FprotNFe = std::make_unique<TProcNFe>();
    FretCancNFe = std::make_unique<TRetCancNFe>();
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::DefinirServicoEAction()
{
    DefinirNomesSoap(FPConfiguracoesNFe.Geral().VersaoDF, QStringLiteral("NFeConsultaProtocolo4"),
                     QStringLiteral("/nfeConsultaNF"), QStringLiteral("NfeConsulta2"),
                     EhBahia(FPConfiguracoesNFe.Geral().ModeloDF()), QStringLiteral("NfeConsulta"), QString());
}

void TNFeConsulta::DefinirURL()
{
    const TpcnModeloDF modelo = ModeloDFe(FNFeChave);
    // The state comes from the key, not from the configuration, because a note is consulted at the
    // authority of the state that issued it. A key starting with 35 is asked at that state even if
    // the component is set up for another.
    cUF = ExtrairUFChaveAcesso(FNFeChave);
    // The first loaded note decides the environment, and the configuration does so when none is
    // loaded. DefinirDadosMsg writes this same TpAmb, so DefinirURL has to run before it.
    TpAmb = FNotasFiscais.Count() > 0 ? FNotasFiscais.Items(0).NFe().Ide.tpAmb : FPConfiguracoesNFe.WebServices().Ambiente;
    LerServico(modelo, SecaoUF(CUFtoUF(cUF)), TpAmb, TLayOut::LayNfeConsulta, FPConfiguracoesNFe.Geral().VersaoDF);
}

QString TNFeConsulta::GerarUFSoap()
{
    // Read from the key again and not from cUF, since TratarResposta overwrites that member with
    // the state the answer reports.
    return QStringLiteral("<cUF>") + QString::number(ExtrairUFChaveAcesso(FNFeChave)) + QStringLiteral("</cUF>");
}

void TNFeConsulta::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeConsulta2Soap12"));
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe pedido;
    pedido.tpAmb = TpAmb;
    pedido.chNFe = FNFeChave;
    pedido.Versao = FPVersaoServico;
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

QString TNFeConsulta::GerarPrefixoArquivo()
{
    return FNFeChave.trimmed();
}

namespace {

bool ehCancelamento(TpcnTpEvento t)
{
    return t == TpcnTpEvento::teCancelamento || t == TpcnTpEvento::teCancSubst;
}

// The events of the answer: from the first procEventoNFe up to the end of the answer's content.
QString textoEventos(const QString& corpo)
{
    const qsizetype inicio = corpo.indexOf(QLatin1StringView("<procEventoNFe"));
    if (inicio < 0) return {};
    // If the closing tag is missing, the rest of the text is taken, so events that are complete
    // can still be cut out by SalvarEventos.
    const qsizetype fim = corpo.indexOf(QLatin1StringView("</retConsSitNFe"), inicio);
    return fim < 0 ? corpo.mid(inicio) : corpo.mid(inicio, fim - inicio);
}

// Content of the first element of that name in the text (between its start and end tags).
QString conteudoDe(const QString& texto, const QString& nome)
{
    const QString elemento = elementoCompleto(texto, nome);
    if (elemento.isEmpty()) return {};
    const qsizetype abre = elemento.indexOf(u'>');
    const qsizetype fecha = elemento.lastIndexOf(QStringLiteral("</") + nome + u'>');
    // For <a x="1">bc</a>, abre is 8 and fecha is 11, so two characters from position 9 are taken:
    // "bc".
    return elemento.mid(abre + 1, fecha - abre - 1);
}

} // namespace

// Settles first which protocol the consult reports, a cancellation or the authorisation, and fills
// the members with it. Only then, for a processed or cancelled note, does it update the loaded
// note of that key and write the files.
bool TNFeConsulta::TratarResposta()
{
    ExtrairRetWS({u"NfeConsultaNF2Result", u"NfeConsultaNFResult", u"nfeResultMsg"});
    const QString corpo = CorpoParaLeitura();
    TRetConsSitNFe r;
    r.Leitor.Arquivo = corpo;
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retConsSitNFe"));
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    XMotivo = r.xMotivo;
    cUF = r.cUF;
    FPMsg = XMotivo;

    bool cancelamento = false;
    // A status above zero is the sign that the answer carried a cancellation result; its protocol
    // is then the one to report.
    if (r.retCancNFe.cStat > 0) {
        *FretCancNFe = r.retCancNFe;
        Protocolo = r.retCancNFe.nProt;
        DhRecbto = r.retCancNFe.dhRecbto;
        FPMsg = r.xMotivo;
        cancelamento = true;
    }
    FprotNFe->Assign(r.protNFe);

    if (!r.procEventoNFe.isEmpty()) {
        FprocEventoNFe->Clear();
        for (qsizetype i = 0; i < r.procEventoNFe.Count(); ++i) {
            const TRetEventoNFe& de = r.procEventoNFe.Items(i).RetEventoNFe;
            TRetEventoNFe& para = FprocEventoNFe->New().RetEventoNFe;
            para.idLote = de.idLote;
            para.tpAmb = de.tpAmb;
            para.verAplic = de.verAplic;
            para.cOrgao = de.cOrgao;
            para.cStat = de.cStat;
            para.xMotivo = de.xMotivo;
            para.XML = de.XML;
            para.InfEvento = de.InfEvento;
            para.retEvento = de.retEvento;
            // Each cancellation event overwrites the protocol, date and message, so the last one
            // in the answer wins, also over retCancNFe. Events of other types are copied but do
            // not touch the reported protocol.
            for (const TRetInfEventoCollectionItem& res : de.retEvento) {
                if (!ehCancelamento(res.RetInfEvento.tpEvento)) continue;
                Protocolo = res.RetInfEvento.nProt;
                DhRecbto = res.RetInfEvento.dhRegEvento;
                FPMsg = res.RetInfEvento.xMotivo;
                cancelamento = true;
            }
        }
    }
    // The answer for a cancelled note can still include the authorisation protocol. Without the
    // flag that older protocol would replace the cancellation's.
    if (!cancelamento && !r.protNFe.nProt.isEmpty()) {
        Protocolo = r.protNFe.nProt;
        DhRecbto = r.protNFe.dhRecbto;
        FPMsg = r.protNFe.xMotivo;
    }

    const bool resultado = TVORaNFe::CstatProcessado(r.cStat) || TVORaNFe::CstatCancelada(r.cStat);
    if (!resultado) return false;

    const TArquivosConfNFe& arq = FPConfiguracoesNFe.Arquivos();
    const QString eventos = textoEventos(corpo);
    // With no note loaded the consult still succeeds, and the events are the only thing to save.
    if (FNotasFiscais.Count() == 0) {
        if (ExtrairEventos && arq.Salvar && !eventos.isEmpty()) SalvarEventos(eventos);
        return true;
    }

    NotaFiscal* nota = notaPorChave(FNotasFiscais, FNFeChave);
    if (!nota) return true;

    const bool atualizarCancelado = FPConfiguracoesNFe.Geral().AtualizarXMLCancelado;
    // The order of these three tests matters, as the last one wins. For a cancelled note with
    // AtualizarXMLCancelado off, the second test says no, but a protNFe with a processed status
    // turns it back to yes, and the note then gets its authorised document through the second
    // branch below.
    bool atualizar = !r.XMLprotNFe.isEmpty();
    if (TVORaNFe::CstatCancelada(r.cStat) && !atualizarCancelado) atualizar = false;
    if (TVORaNFe::CstatProcessado(r.protNFe.cStat)) atualizar = true;

    // The digest is compared before the note's protocol data is touched, so an exception here
    // leaves the loaded note as it was.
    conferirDigest(FPOwnerNFe, *nota, r.protNFe.digVal, true);
    TProcNFe& p = nota->NFe().procNFe;
    // Set even when nothing else gets updated, so the loaded note shows the status just consulted.
    // The second branch replaces it with the protocol's own status.
    p.cStat = r.cStat;
    if (atualizar && TVORaNFe::CstatCancelada(r.cStat) && atualizarCancelado) {
        p.tpAmb = r.tpAmb;
        p.verAplic = r.verAplic;
        p.chNFe = r.chNFe;
        p.cStat = r.cStat;
        p.xMotivo = r.xMotivo;
        // Date and protocol come from the members settled above, so they are the cancellation's,
        // while the digest and version still belong to the authorisation.
        p.dhRecbto = DhRecbto;
        p.nProt = Protocolo;
        p.digVal = r.protNFe.digVal;
        p.Versao = r.protNFe.Versao;
        nota->GerarXML();
    } else if (atualizar) {
        p.tpAmb = r.protNFe.tpAmb;
        p.verAplic = r.protNFe.verAplic;
        p.chNFe = r.protNFe.chNFe;
        p.dhRecbto = r.protNFe.dhRecbto;
        p.nProt = r.protNFe.nProt;
        p.digVal = r.protNFe.digVal;
        p.cStat = r.protNFe.cStat;
        p.xMotivo = r.protNFe.xMotivo;
        p.Versao = r.protNFe.Versao;
        p.cMsg = r.protNFe.cMsg;
        p.xMsg = r.protNFe.xMsg;
        TGeradorOpcoes opcoes;
        AjustarOpcoes(opcoes);
        QString prot = r.XMLprotNFe;
        prot.replace(u'\'', u'"');
        // The version falls back to that of the service when the protocol does not state one.
        gerarNFeProc(*nota, nota->XMLOriginal(), prot, r.protNFe.Versao.isEmpty() ? FPVersaoServico : r.protNFe.Versao,
                     opcoes);
    }

    // Built after the note's update because it lifts the content of nfeProc out of the note's XML.
    // Before that step the XML may have no nfeProc, and conteudoDe would return an empty string.
    RetNFeDFe.clear();
    if (!eventos.isEmpty()) {
        RetNFeDFe = CUTF8DeclaracaoXML() + QStringLiteral("<NFeDFe><procNFe versao=\"") + versao + QStringLiteral("\">")
            + conteudoDe(nota->XMLOriginal(), QStringLiteral("nfeProc")) + QStringLiteral("</procNFe>")
            + QStringLiteral("<procEventoNFe versao=\"") + versao + QStringLiteral("\">") + eventos
            + QStringLiteral("</procEventoNFe></NFeDFe>");
    }

    if (arq.Salvar && atualizar) {
        const TNFe& nfe = nota->NFe();
        const QDateTime data = arq.EmissaoPathNFe ? nfe.Ide.dEmi : QDateTime::currentDateTime();
        const QString pasta = FPConfiguracoesNFe.Arquivos().GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Emit.IE, nfe.Ide.modelo);
        if (!RetNFeDFe.isEmpty()) FPOwnerNFe.Gravar(FNFeChave + QStringLiteral("-NFeDFe.xml"), RetNFeDFe, pasta);
        salvarNota(FPOwnerNFe, *nota);
        if (ExtrairEventos) SalvarEventos(eventos);
    }
    return true;
}

// Cuts the text into single procEventoNFe elements and saves each as its own file. The opening tag
// is written anew with version and namespace, since a piece cut out of the answer no longer
// inherits them from its parent.
void TNFeConsulta::SalvarEventos(const QString& AEventos)
{
    static const QString abre = QStringLiteral("<procEventoNFe");
    static const QString fecha = QStringLiteral("</procEventoNFe>");
    QString resto = AEventos;
    while (!resto.isEmpty() && resto.contains(abre)) {
        const qsizetype i = resto.indexOf(abre);
        const qsizetype f = resto.indexOf(fecha, i);
        // An element without its end tag stops the loop; those before it are already saved.
        if (f < 0) break;
        const QString evento = resto.mid(i, f + fecha.size() - i);
        resto = resto.mid(f + fecha.size());

        const qsizetype fimAbertura = evento.indexOf(u'>');
        // The length is the whole element less the closing tag and less the opening tag, which
        // takes fimAbertura + 1 characters.
        const QString conteudo = evento.mid(fimAbertura + 1, evento.size() - fecha.size() - fimAbertura - 1);
        const QString arquivo = QStringLiteral("<procEventoNFe versao=\"") + versao + QStringLiteral("\" xmlns=\"")
            + nfew_detalhe::kNamespaceNFe + QStringLiteral("\">") + conteudo + fecha;
        const qsizetype id = arquivo.indexOf(QLatin1StringView("Id="));
        // The value reads Id="ID followed by digits: skipping 6 characters passes Id=" and the
        // letters ID, and the next 52 are the type (6), the key (44) and the sequence (2). Without
        // an Id the current time serves as the name.
        const QString nome = id >= 0 ? arquivo.mid(id + 6, 52)
                                     : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        bool ok = false;
        const TpcnTpEvento tipo = StrToTpEventoNFe(ok, textoEntre(arquivo, QStringLiteral("<tpEvento>"), QStringLiteral("</tpEvento>")).trimmed());
        const QString cnpj = textoEntre(arquivo, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        const QString pasta = FPConfiguracoesNFe.Arquivos().GetPathEvento(tipo, cnpj);
        FPOwnerNFe.Gravar(nome + QStringLiteral("-procEventoNFe.xml"), arquivo, pasta);
    }
}

QString TNFeConsulta::GerarMsgLog()
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nIdentificador: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\n"
                                   "Status Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\nChave Acesso: %s \r\n"
                                   "Recebimento: %s \r\nProtocolo: %s \r\nDigest Value: %s \r\n"),
                    {versao, FNFeChave, TpAmbToStr(TpAmb), verAplic, QString::number(cStat), XMotivo, CodigoParaUF(cUF),
                     FNFeChave, dataHoraLog(DhRecbto), Protocolo, FprotNFe->digVal});
}

} // namespace quorel
