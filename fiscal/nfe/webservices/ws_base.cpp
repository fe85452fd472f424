// The base of the NF-e web services and the status service.
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include "fiscal/core/chave.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace quorel {

namespace ws_detalhe {

QString formatar(QString modelo, const QStringList& valores)
{
    QString r;
    qsizetype de = 0;
    for (const QString& v : valores) {
        const qsizetype p = modelo.indexOf(QLatin1StringView("%s"), de);
        if (p < 0) break;
        r += QStringView(modelo).mid(de, p - de);
        r += v;
        de = p + 2;
    }
    r += QStringView(modelo).mid(de);
    return r;
}

QString dataHoraLog(const QDateTime& dh)
{
    if (!dh.isValid()) return {};
    return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString somenteDigitos(QStringView s)
{
    QString r;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

QString textoEntre(const QString& texto, const QString& abre, const QString& fecha)
{
    const qsizetype i = texto.indexOf(abre);
    if (i < 0) return {};
    const qsizetype f = texto.indexOf(fecha, i + abre.size());
    if (f < 0) return {};
    return texto.mid(i + abre.size(), f - i - abre.size());
}

QString elementoCompleto(const QString& texto, const QString& nome, qsizetype de)
{
    const QString abre = u'<' + nome;
    qsizetype i = de;
    while (true) {
        i = texto.indexOf(abre, i);
        if (i < 0) return {};
        const qsizetype q = i + abre.size();
        if (q < texto.size() && (texto[q] == u'>' || texto[q] == u' ' || texto[q] == u'/')) break;
        i = q;
    }
    const QString fecha = QStringLiteral("</") + nome + u'>';
    const qsizetype f = texto.indexOf(fecha, i);
    if (f < 0) return {};
    return texto.mid(i, f + fecha.size() - i);
}

bool conteudoElemento(const QString& texto, QStringView nome, QString& conteudo, qsizetype de)
{
    // The two expressions of a name are built once per thread (answers are read on the exchange's
    // worker thread too): building them costs more than reading an answer with them.
    struct Expressoes {
        QRegularExpression abre, fecha;
    };
    thread_local QHash<QString, Expressoes> feitas;
    const QString chave = nome.toString();
    auto achada = feitas.constFind(chave);
    if (achada == feitas.cend()) {
        const QString n = QRegularExpression::escape(chave);
        achada = feitas.insert(chave,
                               Expressoes { QRegularExpression(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?") + n + QStringLiteral("(?=[\\s/>])[^>]*>"),
                                                               QRegularExpression::CaseInsensitiveOption),
                                            QRegularExpression(QStringLiteral("</(?:[A-Za-z_][\\w.-]*:)?") + n + QStringLiteral("\\s*>"),
                                                               QRegularExpression::CaseInsensitiveOption) });
    }
    const QRegularExpression& abre = achada->abre;
    const QRegularExpressionMatch m = abre.match(texto, de);
    if (!m.hasMatch()) return false;
    if (m.captured().endsWith(QLatin1StringView("/>"))) {
        conteudo.clear();
        return true;
    }
    const QRegularExpression& fecha = achada->fecha;
    const QRegularExpressionMatch f = fecha.match(texto, m.capturedEnd());
    if (!f.hasMatch()) return false;
    conteudo = texto.mid(m.capturedEnd(), f.capturedStart() - m.capturedEnd());
    return true;
}

QString motivoSoapFault(const QString& texto)
{
    QString fault;
    if (!conteudoElemento(texto, u"Fault", fault)) return {};
    QString motivo;
    if (conteudoElemento(fault, u"Reason", motivo)) {
        QString t;
        if (conteudoElemento(motivo, u"Text", t)) motivo = t;
    } else if (!conteudoElemento(fault, u"faultstring", motivo)) {
        motivo = fault;
    }
    motivo = ReverterFiltroTextoXML(motivo.trimmed());
    return motivo.isEmpty() ? QStringLiteral("(sem descrição)") : motivo;
}

} // namespace ws_detalhe

using namespace ws_detalhe;

// ---- TNFeWebService ----------------------------------------------------------------------------

TNFeWebService::TNFeWebService(TVORaNFe& AOwner)
    : TDFeWebService(&AOwner)
    , FPOwnerNFe(AOwner)
    , FPConfiguracoesNFe(AOwner.Configuracoes())
{
}

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stIdle;
    FPOwnerNFe.SSL().UseCertificateHTTP = true;
}

bool TNFeWebService::Executar()
{
    const TVORaNFe::Operacao operacao(FPOwnerNFe);
    FPOwnerNFe.VerificarAbandono();
    return TDFeWebService::Executar();
}

QString TNFeWebService::VersaoTexto(double AVersao) const
{
    return QString::number(AVersao, 'f', 2);
}

TpcnModeloDF TNFeWebService::ModeloDFe(const QString& AChave) const
{
    const QString chave = AChave.trimmed();
    if (!chave.isEmpty()) {
        bool ok = false;
        const TpcnModeloDF m = StrToModeloDF(ok, ExtrairModeloChaveAcesso(chave));
        if (ok) return m;
    }
    return FPConfiguracoesNFe.Geral().ModeloDF();
}

void TNFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    FOldSSLType = FPOwnerNFe.SSL().SSLType;
    FOldHeaderElement = FPHeaderElement;
    // Layout 4.00 carries no SOAP header.
    if (FPConfiguracoesNFe.Geral().VersaoDF > TpcnVersaoDF::ve310) FPHeaderElement.clear();
    FPOwnerNFe.SetStatus(FPStatus);
}

void TNFeWebService::FinalizarServico()
{
    FPOwnerNFe.SSL().SSLType = FOldSSLType;
    FPHeaderElement = FOldHeaderElement;
    FPOwnerNFe.SetStatus(TStatusVORaNFe::stIdle);
}

void TNFeWebService::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();
    double versao = 0;
    FPOwnerNFe.LerServicoDeParams(FPLayout, versao, FPURL, FPServico, FPSoapAction);
    FPVersaoServico = VersaoTexto(versao);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    if (FPVersaoServico.isEmpty()) FPVersaoServico = FPOwnerNFe.LerVersaoDeParams(FPLayout);
    return QStringLiteral("<versaoDados>") + FPVersaoServico + QStringLiteral("</versaoDados>");
}

void TNFeWebService::DefinirDadosIntegrador()
{
    TDFeWebService::DefinirDadosIntegrador();
    if (TDFeIntegrador* i = FPOwnerNFe.Integrador())
        i->setNomeComponente(ModeloDFToPrefixo(FPConfiguracoesNFe.Geral().ModeloDF()).toUpper());
}

void TNFeWebService::DefinirMetodoIntegrador(const QString& Metodo)
{
    TDFeIntegrador* i = FPOwnerNFe.Integrador();
    if (!i) return;
    i->DefinirParametro(QStringLiteral("versaoDados"), VersaoDFToStr(FPConfiguracoesNFe.Geral().VersaoDF));
    i->SetNomeMetodo(Metodo, FPConfiguracoesNFe.WebServices().Ambiente == TpcnTipoAmbiente::taHomologacao);
}

QString TNFeWebService::SecaoUF(const QString& uf) const
{
    switch (FPConfiguracoesNFe.Geral().FormaEmissao) {
    case TpcnTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TpcnTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return uf;
    }
}

void TNFeWebService::LerServico(TpcnModeloDF modelo, const QString& uf, TpcnTipoAmbiente ambiente, TLayOut layout,
                                TpcnVersaoDF versao)
{
    FPURL.clear();
    double v = VersaoDFToDbl(versao);
    FPOwnerNFe.RAVOrIVi::LerServicoDeParams(ModeloDFToPrefixo(modelo), uf, ambiente, LayOutToServico(layout), v, FPURL,
                                            FPServico, FPSoapAction);
    FPVersaoServico = VersaoTexto(v);
}

bool TNFeWebService::EhBahia(TpcnModeloDF AModelo) const
{
    const TGeralConfNFe& g = FPConfiguracoesNFe.Geral();
    return FPConfiguracoesNFe.WebServices().UFCodigo() == 29 && AModelo == TpcnModeloDF::moNFe
        && g.VersaoDF == TpcnVersaoDF::ve310 && g.FormaEmissao == TpcnTipoEmissao::teNormal;
}

void TNFeWebService::DefinirNomesSoap(TpcnVersaoDF AVersao, const QString& Servico4, const QString& Acao4,
                                      const QString& Anterior, bool Bahia, const QString& ServicoBA,
                                      const QString& AcaoBA, bool BahiaSoSemServicoDaTabela)
{
    const QString wsd = GetUrlWsd();
    if (AVersao >= TpcnVersaoDF::ve400) {
        if (FPServico.isEmpty()) FPServico = wsd + Servico4;
        if (FPSoapAction.isEmpty()) FPSoapAction = FPServico + Acao4;
        return;
    }
    if (Bahia && !ServicoBA.isEmpty()) {
        if (!(BahiaSoSemServicoDaTabela && !FPServico.isEmpty())) FPServico = wsd + ServicoBA;
        FPSoapAction = FPServico + AcaoBA;
        return;
    }
    FPServico = wsd + Anterior;
    FPSoapAction = FPServico;
}

void TNFeWebService::EnviarDados()
{
    TDFeIntegrador* integrador = FPOwnerNFe.Integrador();
    // NF-e calls never go through the integrator: only NFC-e ones do.
    const bool desligar = integrador && FPConfiguracoesNFe.Geral().ModeloDF() == TpcnModeloDF::moNFe;
    struct Religar {
        TVORaNFe& c;
        TDFeIntegrador* i;
        ~Religar()
        {
            if (i) c.setIntegrador(i);
        }
    } religar { FPOwnerNFe, desligar ? integrador : nullptr };
    if (desligar) FPOwnerNFe.setIntegrador(nullptr);

    FPOwnerNFe.VerificarAbandono();
    TDFeSSL& ssl = FPOwnerNFe.SSL();
    ssl.LimparFalhaTransporte();
    const bool pelaRede = !FPOwnerNFe.OnTransmit && !FPOwnerNFe.Integrador();
    try {
        TDFeWebService::EnviarDados();
    } catch (const EFalhaServicoNFe&) {
        throw;
    } catch (const std::exception& e) {
        const QString detalhe = mensagemDe(e);
        if (FPOwnerNFe.Abandonado()) throw EFalhaServicoNFe(TTipoFalhaNFe::Abandonado, MensagemAbandono());
        if (!pelaRede) {
            // The program's own transport or the integrator: what failed is the exchange.
            throw EFalhaServicoNFe(TTipoFalhaNFe::Comunicacao,
                                   QStringLiteral("Falha na comunicação com a SEFAZ.\r\n") + detalhe);
        }
        const int http = ssl.HTTPResultCode();
        switch (ssl.FalhaTransporte()) {
        case TFalhaTransporte::Nenhuma: throw; // nothing was sent: a local problem
        case TFalhaTransporte::TempoEsgotado:
            throw EFalhaServicoNFe(TTipoFalhaNFe::TempoEsgotado,
                                   QStringLiteral("A SEFAZ não respondeu no tempo de espera.\r\n") + detalhe, 0, http);
        case TFalhaTransporte::Abortado:
            throw EFalhaServicoNFe(TTipoFalhaNFe::Abandonado, MensagemAbandono());
        case TFalhaTransporte::CertificadoTLS:
            throw EFalhaServicoNFe(TTipoFalhaNFe::Certificado,
                                   QStringLiteral("A conexão segura com a SEFAZ recusou um certificado.\r\n") + detalhe, 0,
                                   http);
        case TFalhaTransporte::RespostaHttp: {
            const QString corpo = QString::fromUtf8(ssl.SSLHttpClass().DataResp);
            const QString motivo = motivoSoapFault(corpo);
            if (!motivo.isEmpty())
                throw EFalhaServicoNFe(TTipoFalhaNFe::SoapFault,
                                       QStringLiteral("A SEFAZ respondeu com uma falha SOAP (HTTP %1): ").arg(http) + motivo,
                                       0, http);
            throw EFalhaServicoNFe(TTipoFalhaNFe::ErroHttp,
                                   QStringLiteral("A SEFAZ respondeu com o erro HTTP %1.\r\n").arg(http) + detalhe, 0, http);
        }
        case TFalhaTransporte::SemConexao:
        case TFalhaTransporte::Outra:
            throw EFalhaServicoNFe(TTipoFalhaNFe::Comunicacao,
                                   QStringLiteral("Falha na conexão com o servidor da SEFAZ.\r\n") + detalhe, 0, http);
        }
        throw;
    }
}

void TNFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    const auto* falha = dynamic_cast<const EFalhaServicoNFe*>(E);
    const auto* rejeicao = dynamic_cast<const ERejeicaoNFe*>(E);
    if (!falha && !rejeicao) {
        TDFeWebService::GerarException(Msg, E);
        return;
    }
    const QString texto = Msg.isEmpty() ? mensagemDe(*E) : Msg + QStringLiteral("\r\n") + mensagemDe(*E);
    bool tratado = false;
    FPOwnerNFe.FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (tratado) return;
    if (falha) throw EFalhaServicoNFe(falha->Tipo(), texto, falha->cStat(), falha->CodigoHttp());
    throw ERejeicaoNFe(rejeicao->cStat(), rejeicao->xMotivo(), texto);
}

void TNFeWebService::ExtrairRetWS(std::initializer_list<const char16_t*> elementos)
{
    FPRetWS.clear();
    for (const char16_t* nome : elementos) {
        QString conteudo;
        if (conteudoElemento(FPRetornoWS, QStringView(nome), conteudo)) {
            FPRetWS = conteudo;
            break;
        }
    }
    if (!FPRetWS.trimmed().isEmpty()) return;
    const QString motivo = motivoSoapFault(FPRetornoWS);
    if (!motivo.isEmpty())
        throw EFalhaServicoNFe(TTipoFalhaNFe::SoapFault, QStringLiteral("A SEFAZ respondeu com uma falha SOAP: ") + motivo);
    QString msg = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!FPRetornoWS.isEmpty()) msg += QStringLiteral("\r\n") + FPRetornoWS.left(2000);
    throw EFalhaServicoNFe(TTipoFalhaNFe::RespostaInvalida, msg);
}

QString TNFeWebService::CorpoParaLeitura() const
{
    const QString t = FPRetWS.trimmed();
    if (t.startsWith(QLatin1StringView("&lt;")) || t.startsWith(QLatin1StringView("<![CDATA[")))
        return ReverterFiltroTextoXML(t);
    return FPRetWS;
}

void TNFeWebService::RespostaNaoLida(const QString& raiz) const
{
    throw EFalhaServicoNFe(TTipoFalhaNFe::RespostaInvalida,
                           QStringLiteral("Resposta da SEFAZ sem o grupo ") + raiz + QStringLiteral(":\r\n")
                               + FPRetWS.left(2000));
}

// ---- Status ------------------------------------------------------------------------------------

TNFeStatusServico::TNFeStatusServico(TVORaNFe& AOwner)
    : TNFeWebService(AOwner)
{
    Clear();
}

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusVORaNFe::stNFeStatusServico;
    FPLayout = TLayOut::LayNfeStatusServico;
    FPArqEnv = QStringLiteral("ped-sta");
    FPArqResp = QStringLiteral("sta");
    versao.clear();
    tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = 0;
    dhRecbto = QDateTime();
    TMed = 0;
    dhRetorno = QDateTime();
    xObs.clear();
}

void TNFeStatusServico::DefinirServicoEAction()
{
    DefinirNomesSoap(FPConfiguracoesNFe.Geral().VersaoDF, QStringLiteral("NFeStatusServico4"),
                     QStringLiteral("/nfeStatusServicoNF"), QStringLiteral("NfeStatusServico2"),
                     EhBahia(FPConfiguracoesNFe.Geral().ModeloDF()), QStringLiteral("NfeStatusServico"),
                     QStringLiteral("/NfeStatusServicoNF"));
}

void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ pedido(FPVersaoServico, NameSpaceNFe(), QString(), true);
    pedido.tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    pedido.cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    FPDadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TNFeStatusServico::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    DefinirMetodoIntegrador(QStringLiteral("NfeStatusServico2Soap12"));
}

bool TNFeStatusServico::TratarResposta()
{
    ExtrairRetWS({ u"nfeStatusServicoNF2Result", u"NfeStatusServicoNFResult", u"nfeResultMsg" });
    TRetConsStatServ r { QString() };
    r.Leitor.Arquivo = CorpoParaLeitura();
    if (!r.LerXml()) RespostaNaoLida(QStringLiteral("retConsStatServ"));
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    TMed = r.tMed;
    dhRetorno = r.dhRetorno;
    xObs = r.xObs;

    // The virtual authority has answered with a receipt time an hour ahead outside summer time.
    dhRecbto = r.dhRecbto;
    if (FPURL.contains(HostSVRS, Qt::CaseInsensitive) && r.dhRecbto.isValid()) {
        const QDateTime agora = QDateTime::currentDateTime();
        const QDateTime local(agora.date(), agora.time(), Qt::UTC);
        const QDateTime recebido(r.dhRecbto.date(), r.dhRecbto.time(), Qt::UTC);
        const qint64 minutos = std::abs(local.secsTo(recebido)) / 60;
        if (minutos > 50 && !IsHorarioDeVerao(CodigoParaUF(cUF), r.dhRecbto)) dhRecbto = r.dhRecbto.addSecs(-3600);
    }

    FPMsg = xMotivo + QStringLiteral("\r\n") + xObs;
    if (FPConfiguracoesNFe.WebServices().AjustaAguardaConsultaRet)
        FPConfiguracoesNFe.WebServices().AguardarConsultaRet = static_cast<unsigned>(std::max(0, TMed) * 1000);
    return cStat == 107;
}

QString TNFeStatusServico::GerarMsgLog()
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s\r\nVersão Aplicativo: %s \r\nStatus Código: %s\r\n"
                                   "Status Descrição: %s\r\nUF: %s\r\nRecebimento: %s\r\nTempo Médio: %s\r\n"
                                   "Retorno: %s\r\nObservação: %s\r\n"),
                    { versao, TpAmbToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoParaUF(cUF),
                      dataHoraLog(dhRecbto), QString::number(TMed), dataHoraLog(dhRetorno), xObs });
}

QString TNFeStatusServico::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace quorel
