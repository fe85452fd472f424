#include "issuing/retorno_nfce.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "base/errors.h"
#include "issuing/componentes_nfe.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>
#include <memory>

namespace quorel::issuing {

namespace {

void rodar(TVORaNFe& nfe, const ExecutorNFe& executar, const std::function<void(TVORaNFe&)>& operacao)
{
    if (executar)
        executar(nfe, operacao);
    else
        operacao(nfe);
}

QString texto(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

bool duplicidade(int cStat, const QString& mensagem)
{
    return cStat == 204 || cStat == 539 || mensagem.toUpper().contains(QLatin1String("DUPLICIDADE"));
}

// The document as the authority now knows it: key, protocol and XML (nfeProc once authorised).
void documento(RespostaNFCe& r, NotaFiscal& nota)
{
    r.chave = nota.NumID();
    r.protocolo = nota.NFe().procNFe.nProt;
    r.xml = nota.XMLOriginal();
    r.emissao = nota.NFe().Ide.dEmi;
}

} // namespace

QChar RespostaNFCe::situacao() const
{
    switch (desfecho) {
    case DesfechoNFCe::Autorizada: return u'T';
    case DesfechoNFCe::Cancelada: return u'C';
    case DesfechoNFCe::Denegada: return u'X';
    case DesfechoNFCe::Duplicidade:
    case DesfechoNFCe::Inutilizada: return u'D';
    default: return QChar();
    }
}

DesfechoNFCe desfechoDaConsulta(int cStat)
{
    switch (cStat) {
    case 100:
    case 150: return DesfechoNFCe::Autorizada;
    case 101:
    case 151:
    case 155: return DesfechoNFCe::Cancelada;
    case 110:
    case 301:
    case 302:
    case 303: return DesfechoNFCe::Denegada;
    case 206:
    case 563: return DesfechoNFCe::Inutilizada;
    default: return DesfechoNFCe::Rejeitada;
    }
}

DesfechoNFCe desfechoDaRejeicao(int cStat, const QString& mensagem)
{
    if (duplicidade(cStat, mensagem))
        return DesfechoNFCe::Duplicidade;
    switch (cStat) {
    case 101:
    case 218:
        return DesfechoNFCe::Cancelada; // 218: already cancelled at the authority
    // The authority's denial codes: the number is spent and the sale is closed with it.
    case 110:
    case 301:
    case 302:
    case 303: return DesfechoNFCe::Denegada;
    case 206:
    case 563: return DesfechoNFCe::Inutilizada;
    default: return DesfechoNFCe::Rejeitada;
    }
}

QString textoRetornoNFCe(const RespostaNFCe& r)
{
    return TextoRetorno(r.cStat, r.xMotivo);
}

namespace {

// The authority's answer about 'chave', or about the loaded document when it is empty (then the
// protocol is merged into the document and the outcome carries it).
RespostaNFCe consultar(TVORaNFe& nfe, const ExecutorNFe& executar, const QString& chave)
{
    RespostaNFCe r;
    if (chave.isEmpty() && nfe.NotasFiscais().Count() == 0) {
        r.mensagem = QStringLiteral("Nenhuma NFC-e carregada para consultar.");
        return r;
    }
    r.chave = chave.isEmpty() ? nfe.NotasFiscais().Items(0).NumID() : chave;
    try {
        rodar(nfe, executar, [chave](TVORaNFe& c) { c.Consultar(chave); });
    } catch (const EFalhaServicoNFe& f) {
        r.desfecho = f.PermiteContingencia() ? DesfechoNFCe::SemResposta : DesfechoNFCe::Falha;
        r.podeTerSidoRecebido = true;
        r.mensagem = f.mensagem();
        return r;
    } catch (const std::exception& e) {
        r.desfecho = DesfechoNFCe::Falha;
        r.podeTerSidoRecebido = true;
        r.mensagem = texto(e);
        return r;
    }
    const TNFeConsulta& consulta = nfe.WebServices().Consulta;
    r.cStat = consulta.cStat;
    r.xMotivo = consulta.XMotivo;
    r.desfecho = desfechoDaConsulta(consulta.cStat);
    if (chave.isEmpty())
        documento(r, nfe.NotasFiscais().Items(0));
    if (r.protocolo.isEmpty())
        r.protocolo = consulta.Protocolo;
    r.mensagem = textoRetornoNFCe(r);
    return r;
}

// The key the authority holds is this row's own document sent before, under another emission
// type: the same state, issuer, model, series, number and numeric code (the code is the row's,
// drawn at random, so another database's document of the number has another); only the month,
// the emission type and the check digit may differ. An earlier version issued the contingency
// document this way after a connection dropped while the first one was being authorised.
bool mesmoDocumentoDaLinha(const QString& outra, const QString& chave)
{
    if (outra.size() != 44 || chave.size() != 44)
        return false;
    return QStringView(outra).left(2) == QStringView(chave).left(2) && QStringView(outra).mid(6, 28) == QStringView(chave).mid(6, 28)
        && QStringView(outra).mid(35, 8) == QStringView(chave).mid(35, 8);
}

} // namespace

RespostaNFCe ConsultarNFCe(TVORaNFe& nfe, const ExecutorNFe& executar)
{
    return consultar(nfe, executar, {});
}

RespostaNFCe EnviarNFCe(TVORaNFe& nfe, const ExecutorNFe& executar)
{
    RespostaNFCe r;
    if (nfe.NotasFiscais().Count() == 0) {
        r.mensagem = QStringLiteral("Nenhuma NFC-e carregada para transmitir.");
        return r;
    }
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    r.chave = nota.NumID();
    try {
        // The lote is sent as signed: the stored XML is the document the authority receives.
        rodar(nfe, executar, [](TVORaNFe& c) { c.WebServices().Envia(QStringLiteral("1"), true, false); });
    } catch (const ERejeicaoNFe& rej) {
        r.cStat = rej.cStat();
        r.xMotivo = rej.xMotivo();
        r.mensagem = rej.mensagem();
        r.desfecho = desfechoDaRejeicao(rej.cStat(), rej.mensagem());
        if (r.desfecho == DesfechoNFCe::Duplicidade) {
            // The authority holds a document of this number: when it is this one, the consult
            // brings its protocol.
            const RespostaNFCe consulta = ConsultarNFCe(nfe, executar);
            r.xMotivoConsulta = consulta.xMotivo;
            if (consulta.desfecho == DesfechoNFCe::Autorizada) {
                r.desfecho = DesfechoNFCe::Autorizada;
            } else if (consulta.desfecho == DesfechoNFCe::SemResposta || consulta.desfecho == DesfechoNFCe::Falha) {
                // Nothing is known of the number yet: no contingency under another key for it.
                r.desfecho = DesfechoNFCe::Falha;
                r.podeTerSidoRecebido = true;
                r.mensagem = rej.mensagem() + QStringLiteral("\r\n") + consulta.mensagem;
                return r;
            } else if (const QString outra = chaveDaDuplicidade(r); mesmoDocumentoDaLinha(outra, r.chave)) {
                // The number is authorised under this row's own earlier document: that key is
                // the sale's, and is kept (the stored document is left as it is). Consulting it
                // empties the component's list, so the document is taken first.
                documento(r, nota);
                const RespostaNFCe daOutra = consultar(nfe, executar, outra);
                if (daOutra.desfecho == DesfechoNFCe::Autorizada) {
                    r.desfecho = DesfechoNFCe::Autorizada;
                    r.chave = outra;
                    r.protocolo = daOutra.protocolo;
                    r.xMotivoConsulta = daOutra.xMotivo;
                    r.mensagem = TextoRetorno(daOutra.cStat, daOutra.xMotivo);
                } else if (daOutra.desfecho == DesfechoNFCe::SemResposta || daOutra.desfecho == DesfechoNFCe::Falha) {
                    r.desfecho = DesfechoNFCe::Falha;
                    r.podeTerSidoRecebido = true;
                    r.mensagem = rej.mensagem() + QStringLiteral("\r\n") + daOutra.mensagem;
                } else {
                    r.mensagem = textoRetornoNFCe(r);
                }
                return r;
            }
        }
        documento(r, nota);
        if (r.desfecho != DesfechoNFCe::Autorizada && r.desfecho != DesfechoNFCe::Rejeitada)
            r.mensagem = textoRetornoNFCe(r);
        return r;
    } catch (const EFalhaServicoNFe& f) {
        r.desfecho = f.PermiteContingencia() ? DesfechoNFCe::SemResposta : DesfechoNFCe::Falha;
        r.podeTerSidoRecebido = f.PodeTerSidoRecebido();
        r.cStat = f.cStat();
        r.mensagem = f.mensagem();
        return r;
    } catch (const std::exception& e) {
        // Raised here, but possibly after the request left (a reply that failed a check): the
        // document is consulted before it is built again.
        r.desfecho = DesfechoNFCe::Falha;
        r.podeTerSidoRecebido = true;
        r.mensagem = texto(e);
        return r;
    }
    const TNFeRecepcao& envio = nfe.WebServices().Enviar;
    r.cStat = nota.cStat() != 0 ? nota.cStat() : envio.cStat;
    r.xMotivo = !nota.Msg().isEmpty() ? nota.Msg() : envio.xMotivo;
    // Authorised is 100, or 150 (authorised late); a denial also comes back as a protocol.
    r.desfecho = r.cStat == 100 || r.cStat == 150 ? DesfechoNFCe::Autorizada : desfechoDaRejeicao(r.cStat, r.xMotivo);
    documento(r, nota);
    r.mensagem = textoRetornoNFCe(r);
    return r;
}

QString ErrosRegrasNFCe(TVORaNFe& nfe)
{
    QElapsedTimer relogio;
    relogio.start();
    QString erros;
    if (nfe.NotasFiscais().ValidarRegrasdeNegocios(erros))
        return {};
    const QTime tempo = QTime(0, 0).addMSecs(int(relogio.elapsed()));
    return QStringLiteral("Erros encontrados\r") + erros + QStringLiteral("\r\r\n\rTempo: ") + tempo.toString(QStringLiteral("hh:mm:ss:zzz"));
}

bool RegistrarRespostaNFCe(TDados& dados, int nfce, const RespostaNFCe& r)
{
    const QChar letra = r.situacao();
    if (letra.isNull())
        return false;
    const int empresa = empresaEmUso(dados);
    Conexao& c = dados.Conexao;
    c.emTransacao([&] {
        // One statement records the answer, locks the row (two records of one answer move the
        // stock once) and gives the status the row had under that lock.
        // An authorised document carries the date and time it was issued at (a contingency
        // document sent later keeps its own); other answers are dated now.
        const bool temEmissao = letra == u'T' && r.emissao.isValid();
        const QDate hoje = temEmissao ? r.emissao.date() : QDate::currentDate();
        const QTime agora = temEmissao ? r.emissao.time() : QTime::currentTime();
        const QString sit(letra);
        QString sql;
        QVariantList p;
        if (letra == u'T' || letra == u'C') {
            sql = QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, PROTOCOLO = ?, XML = ?, FLAG = 'N', ABERTO = 'N', SITUACAO = ?");
            p = {r.chave.left(50), r.protocolo.left(20), r.xml, sit};
            if (letra == u'T') {
                sql += QStringLiteral(", DATA_EMISSAO = ?, DATA_SAIDA = ?, HORA_EMISSAO = ?, HORA_SAIDA = ?");
                p << hoje << hoje << agora << agora;
            }
        } else {
            sql = QStringLiteral("UPDATE NFCE_MASTER SET FLAG = 'N', ABERTO = 'N', SITUACAO = ?, DATA_EMISSAO = ?, DATA_SAIDA = ?, "
                                 "HORA_EMISSAO = ?, HORA_SAIDA = ?");
            p = {sit, hoje, hoje, agora, agora};
        }
        QSqlQuery u = c.executar(sql + QStringLiteral(" WHERE CODIGO = ? AND FKEMPRESA = ? RETURNING OLD.CODIGO, OLD.SITUACAO"),
                                 p << nfce << empresa);
        // With no row the engine still answers, with nulls.
        if (!u.next() || u.value(0).isNull())
            throw Erro(QStringLiteral("NFC-e de código %1 não encontrada.").arg(nfce));
        const QString era = u.value(1).toString().trimmed();
        u.finish();
        // Fiscal stock leaves with the row's way into "T" and comes back with its way out of it
        // into "C": recording the same answer again moves nothing.
        const bool sai = letra == u'T' && era != QLatin1String("T");
        const bool volta = letra == u'C' && era == QLatin1String("T");
        if (sai || volta) {
            const QString fiscal
                = c.valor(QStringLiteral("SELECT EXIBE_ESTOQUE_FISCAL FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toString().trimmed();
            std::unique_ptr<TDMEstoque> proprio;
            TDMEstoque* estoque = TDMEstoque::DMEstoque();
            if (!estoque) {
                proprio = std::make_unique<TDMEstoque>(dados);
                estoque = proprio.get();
            }
            estoque->AtualizaEstoqueFiscal(QStringLiteral("NFCE"), nfce, fiscal, sai ? u'S' : u'E');
        }
    });
    return true;
}

NotaFiscal& CarregarNFCeGravada(TDados& dados, ComponentesNFe& c, int nfce)
{
    const MestreNFCe m = lerMestreNFCe(dados, nfce);
    const QString xml = dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFCE_MASTER WHERE CODIGO = ?"), {m.codigo}).toString();
    TNotasFiscais& notas = c.VORaNFe.NotasFiscais();
    notas.Clear();
    if (xml.contains(QLatin1String("<Signature"))) {
        notas.LoadFromString(xml);
        if (notas.Count() == 0)
            throw Erro(QStringLiteral("O XML gravado da NFC-e %1 não pôde ser lido.").arg(m.numero));
        return notas.Items(0);
    }
    NotaFiscal& nota = GerarNFCe(dados, c, emissaoDoRegistro(dados, nfce));
    nota.Assinar();
    nota.Validar();
    // What is sent is what the row holds from now on.
    dados.Conexao.emTransacao([&] {
        dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?"),
                               {nota.NumID(), nota.XMLAssinado(), m.codigo});
    });
    return nota;
}

RespostaNFCe TransmitirNFCeGravada(TDados& dados, ComponentesNFe& c, int nfce, const ExecutorNFe& executar)
{
    // A document replaced in contingency is never sent: the NFC-e screen resolves it.
    if (NFCeSubstituida(dados, nfce)) {
        RespostaNFCe r;
        r.mensagem = QStringLiteral("Esta NFC-e foi substituída por outra emitida em contingência e não é enviada: a tela de NFC-e "
                                    "consulta a SEFAZ e a cancela ou inutiliza o número.");
        return r;
    }
    CarregarNFCeGravada(dados, c, nfce);
    const RespostaNFCe r = EnviarNFCe(c.VORaNFe, executar);
    RegistrarRespostaNFCe(dados, nfce, r);
    return r;
}

QString chaveDaDuplicidade(const RespostaNFCe& r)
{
    static const QRegularExpression chave(QStringLiteral("chNFe:\\s*(\\d{44})"));
    for (const QString* motivo : {&r.xMotivoConsulta, &r.xMotivo}) {
        const QRegularExpressionMatch m = chave.match(*motivo);
        if (m.hasMatch() && m.captured(1) != r.chave)
            return m.captured(1);
    }
    return {};
}

} // namespace quorel::issuing
