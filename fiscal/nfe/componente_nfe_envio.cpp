// The NF-e component's exchanges with the authority: the checks and the order of steps in front
// of the web services, the service table and schema names they use, and abandoning.
#include "fiscal/nfe/componente_nfe.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "fiscal/nfe/webservices/ws_comum.h"

#include <chrono>

namespace quorel {

using ws_detalhe::somenteDigitos;

// ---- Abandoning --------------------------------------------------------------------------------

void TVORaNFe::Abandonar()
{
    // Abandonar, Limpar, Verificar and Aguardar work on the one FAbandono object, so a wait or
    // check in this component sees a request made here. Only setting and clearing also receive the
    // SSL layer.
    FAbandono.Abandonar(&SSL());
}

void TVORaNFe::LimparAbandono()
{
    FAbandono.Limpar(&SSL());
}

void TVORaNFe::VerificarAbandono() const
{
    FAbandono.Verificar();
}

void TVORaNFe::Aguardar(unsigned milissegundos)
{
    FAbandono.Aguardar(milissegundos);
}

// ---- Raising -----------------------------------------------------------------------------------

void TVORaNFe::GerarExcecao(const std::exception_ptr& excecao, const QString& texto)
{
    // The log handler receives tratado by reference. If it sets the flag, nothing is rethrown and
    // control returns to the caller, so code after a GerarExcecao or GerarExcecaoRetorno call must
    // cope with being reached.
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado) std::rethrow_exception(excecao);
}

void TVORaNFe::GerarExcecaoRetorno(int cStat, const QString& Motivo)
{
    GerarExcecao(ExcecaoDoRetorno(cStat, Motivo), TextoRetorno(cStat, Motivo));
}

// ---- Service table and schemas -----------------------------------------------------------------

QString TVORaNFe::NomeServicoToNomeSchema(const QString& NomeServico)
{
    // A service name with no layout gives an empty schema name, which GerarNomeArqSchema takes as
    // "no schema file".
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, NomeServico);
    return ok ? SchemaNFeToStr(LayOutToSchema(layout)) : QString();
}

void TVORaNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                  QString& SoapAction)
{
    // Under SVC-AN or SVC-RS contingency the table is searched under the contingency authority's
    // name instead of the configured UF; the other emission types keep the UF.
    QString uf;
    switch (Configuracoes().Geral().FormaEmissao) {
    case TpcnTipoEmissao::teSVCAN: uf = QStringLiteral("SVC-AN"); break;
    case TpcnTipoEmissao::teSVCRS: uf = QStringLiteral("SVC-RS"); break;
    default: uf = Configuracoes().WebServices().UF(); break;
    }
    // Versao goes into the lookup as the configured layout version and may come back changed. The
    // three texts are emptied first, so values the caller passed in cannot be mistaken for a
    // result.
    Versao = VersaoDFToDbl(Configuracoes().Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    RAVOrIVi::LerServicoDeParams(GetNomeModeloDFe(), uf, Configuracoes().WebServices().Ambiente,
                                 LayOutToServico(LayOutServico), Versao, URL, Servico, SoapAction);
}

QString TVORaNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    const double v = RAVOrIVi::LerVersaoDeParams(GetNomeModeloDFe(), Configuracoes().WebServices().UF(),
                                                 Configuracoes().WebServices().Ambiente, LayOutToServico(LayOutServico),
                                                 VersaoDFToDbl(Configuracoes().Geral().VersaoDF));
    // Two fixed decimals, so 4 becomes "4.00".
    return QString::number(v, 'f', 2);
}

QString TVORaNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico)
{
    const QString nome = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
    if (nome.isEmpty()) return {};
    double versao = VersaoServico;
    return AchaArquivoSchema(nome, versao);
}

QString TVORaNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    // Version 0 means that no version is known, and yields no file name.
    if (VersaoServico == 0) return {};
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.isEmpty() && !pasta.endsWith(u'/')) pasta += u'/';
    // The name is folder, event schema, "_v", version with two decimals and ".xsd", so version 1
    // ends in "_v1.00.xsd". For EPEC alone the document model's name comes before "_v", which
    // gives each model its own file.
    return pasta + SchemaEventoToStr(ASchemaEventoNFe)
        + (ASchemaEventoNFe == TSchemaNFe::schEnvEPEC ? GetNomeModeloDFe() : QString()) + QStringLiteral("_v")
        + QString::number(VersaoServico, 'f', 2) + QStringLiteral(".xsd");
}

// Chooses the schema by searching for the opening tag of the signed group, in a fixed order, and
// looks at tpEvento only once infEvento is found. Text with none of the four groups counts as an
// NF-e.
TSchemaNFe TVORaNFe::IdentificaSchema(const QString& AXML)
{
    if (AXML.contains(QLatin1StringView("<infNFe"))) return TSchemaNFe::schNfe;
    if (AXML.contains(QLatin1StringView("<infCanc"))) return TSchemaNFe::schcancNFe;
    if (AXML.contains(QLatin1StringView("<infInut"))) return TSchemaNFe::schInutNFe;
    if (!AXML.contains(QLatin1StringView("<infEvento"))) return TSchemaNFe::schNfe;
    const QString tipo = ws_detalhe::textoEntre(AXML, QStringLiteral("<tpEvento>"), QStringLiteral("</tpEvento>")).trimmed();
    if (tipo == u"110111") return TSchemaNFe::schEnvEventoCancNFe;
    if (tipo == u"210200" || tipo == u"210210" || tipo == u"210220" || tipo == u"210240")
        return TSchemaNFe::schEnvConfRecebto;
    if (tipo == u"110140") return TSchemaNFe::schEnvEPEC;
    // Any other event type, a missing tpEvento included, is treated as a correction letter; a new
    // event type needs its own test above this line.
    return TSchemaNFe::schEnvCCe;
}

// Layouts before 3.10 give false. From 3.10 on the answer is true, except for NFC-e at exactly
// 3.10 in UF code 13; the same NFC-e at 4.00 gives true. The first test relies on the enumerators
// being declared in ascending version order.
bool TVORaNFe::EhAutorizacao(TpcnVersaoDF AVersao, TpcnModeloDF AModelo, int AUFCodigo)
{
    if (AVersao < TpcnVersaoDF::ve310) return false;
    return !(AVersao == TpcnVersaoDF::ve310 && AModelo == TpcnModeloDF::moNFCe && AUFCodigo == 13);
}

// ---- Operations --------------------------------------------------------------------------------

NotaFiscal* TVORaNFe::notaDaChave(const QString& digitos)
{
    return ws_detalhe::notaPorChave(FNotasFiscais, digitos);
}

bool TVORaNFe::Enviar(qint64 ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    return Enviar(QString::number(ALote), Imprimir, Sincrono, Zipado);
}

bool TVORaNFe::Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    const Operacao operacao(*this);
    // Both results are cleared before the checks, so a lote refused here does not leave the answer
    // of an earlier send behind.
    WebServices().Enviar.Clear();
    WebServices().Retorno.Clear();
    if (FNotasFiscais.Count() <= 0) GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    // 50 notes pass and 51 are refused, before anything is signed.
    if (FNotasFiscais.Count() > 50)
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: ")
                       + QString::number(FNotasFiscais.Count()));
    // Signing comes first because the NF-e schema requires the signature element, so an unsigned
    // note would not validate.
    FNotasFiscais.Assinar();
    FNotasFiscais.Validar();
    // The result is kept rather than tested: printing depends on each note's own confirmation, so
    // the confirmed notes of a partly accepted lote are still printed.
    const bool resultado = WebServices().Envia(ALote, Sincrono, Zipado);
    // Confirmed notes print through the linked DANFE printer (or the hook put in its place);
    // with neither, nothing is printed and nothing is raised.
    if (Imprimir && (ImprimirNotaConfirmada || FDANFE))
        for (int i = 0; i < FNotasFiscais.Count(); ++i) {
            NotaFiscal& nota = FNotasFiscais.Items(i);
            if (!nota.Confirmada()) continue;
            // The hook takes precedence over the linked printer when both are present.
            if (ImprimirNotaConfirmada)
                ImprimirNotaConfirmada(nota);
            else
                nota.Imprimir();
        }
    return resultado;
}

// Queries either one given key or every loaded note. The single Consulta object is reused, so
// after a run over several notes it holds the answer for the last one; the outcome is read from
// there, not from the return value.
bool TVORaNFe::Consultar(const QString& AChave, bool AExtrairEventos)
{
    const Operacao operacao(*this);
    if (FNotasFiscais.Count() <= 0 && AChave.isEmpty())
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
    TNFeConsulta& consulta = WebServices().Consulta;
    if (!AChave.isEmpty()) {
        // Querying by key discards the notes loaded in the component; a caller that still needs
        // them must leave AChave empty.
        FNotasFiscais.Clear();
        consulta.setNFeChave(AChave);
        consulta.ExtrairEventos = AExtrairEventos;
        consulta.Executar();
    } else {
        for (int i = 0; i < FNotasFiscais.Count(); ++i) {
            consulta.setNFeChave(FNotasFiscais.Items(i).NumID());
            consulta.ExtrairEventos = AExtrairEventos;
            consulta.Executar();
        }
    }
    return true;
}

// Completes the events in EventoNFe from the configuration and the loaded notes, then sends them
// as one lote. Values are written into the events themselves, so the caller finds them filled in
// afterwards.
bool TVORaNFe::EnviarEvento(qint64 idLote)
{
    const Operacao operacao(*this);
    TEventoNFe& lote = EventoNFe();
    if (lote.Evento.isEmpty()) GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (lote.Evento.Count() > 20)
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: ")
                       + QString::number(lote.Evento.Count()));
    TNFeEnvEvento& servico = WebServices().EnvEvento;
    servico.idLote = idLote;

    for (TInfEventoCollectionItem& item : lote.Evento) {
        TInfEvento& e = item.InfEvento;
        // A sequence of 0 counts as not given and becomes 1, while the environment is overwritten
        // with the configured one whatever the event held.
        if (e.nSeqEvento == 0) e.nSeqEvento = 1;
        e.tpAmb = Configuracoes().WebServices().Ambiente;
        // With no note loaded there is nothing to complete from, so the event goes out with the
        // key, CNPJ and protocol it already has.
        if (FNotasFiscais.Count() <= 0) continue;

        const QString digitos = somenteDigitos(e.chNFe);
        NotaFiscal* nota = nullptr;
        // An event with a key must match a loaded note, otherwise the whole lote stops before
        // sending. An event without a key is taken to concern the first loaded note.
        if (!digitos.isEmpty()) {
            nota = notaDaChave(digitos);
            if (!nota)
                throw EVORaNFeException(QStringLiteral("Não existe NFe com a chave [") + digitos
                                        + QStringLiteral("] carregada"));
        } else {
            nota = &FNotasFiscais.Items(0);
        }
        if (e.CNPJ.trimmed().isEmpty()) e.CNPJ = nota->NFe().Emit.CNPJCPF;
        if (digitos.isEmpty()) e.chNFe = nota->NumID();
        // The protocol for a cancellation is sought in three places, cheapest first: the event
        // itself, the loaded note's procNFe, then a query to the authority. Only a blank value
        // moves on to the next.
        if (e.tpEvento == TpcnTpEvento::teCancelamento && e.detEvento.nProt.trimmed().isEmpty()) {
            e.detEvento.nProt = nota->NFe().procNFe.nProt;
            if (e.detEvento.nProt.trimmed().isEmpty()) {
                TNFeConsulta& consulta = WebServices().Consulta;
                consulta.setNFeChave(nota->NumID());
                if (!consulta.Executar()) GerarExcecaoRetorno(consulta.cStat, consulta.Msg());
                e.detEvento.nProt = consulta.Protocolo;
            }
        }
    }

    if (!servico.Executar()) GerarExcecaoRetorno(servico.cStat, servico.Msg());
    return true;
}

bool TVORaNFe::EnviarCartaCorrecao(qint64 idLote)
{
    // The correction letter travels as ordinary events, so whatever EventoNFe held is replaced.
    EventoNFe().Evento.Clear();
    for (const TInfEventoCollectionItem& origem : CartaCorrecao().CCe().Evento) {
        const TInfEvento& de = origem.InfEvento;
        // Fields are copied one by one, so a field added to the correction letter reaches the
        // authority only if it is also copied here. EnviarEvento later overwrites tpAmb and can
        // fill a blank CNPJ or key.
        TInfEvento& para = EventoNFe().Evento.New().InfEvento;
        para.id = de.id;
        para.setcOrgao(de.cOrgao());
        para.tpAmb = de.tpAmb;
        para.CNPJ = de.CNPJ;
        para.chNFe = de.chNFe;
        para.dhEvento = de.dhEvento;
        para.nSeqEvento = de.nSeqEvento;
        para.versaoEvento = de.versaoEvento;
        para.detEvento.versao = de.detEvento.versao;
        para.detEvento.descEvento = de.detEvento.descEvento;
        para.detEvento.setxCondUso(de.detEvento.xCondUso());
        para.detEvento.xCorrecao = de.detEvento.xCorrecao;
        // The type is forced, whatever the source event says.
        para.tpEvento = TpcnTpEvento::teCCe;
    }
    return EnviarEvento(idLote);
}

// Cancels every loaded note, one at a time: query it, build a lote with a single event, send it
// and check that event's result. An exception ends the loop, leaving earlier notes cancelled and
// later ones untouched.
bool TVORaNFe::Cancelamento(const QString& AJustificativa, qint64 ALote)
{
    const Operacao operacao(*this);
    if (FNotasFiscais.Count() <= 0) GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        NotaFiscal& nota = FNotasFiscais.Items(i);
        TNFeConsulta& consulta = WebServices().Consulta;
        consulta.setNFeChave(nota.NumID());
        // The query comes first because it supplies the key and the protocol number the event
        // needs.
        if (!consulta.Executar()) GerarExcecaoRetorno(consulta.cStat, consulta.Msg());

        // The list is emptied on each pass, so Evento[0] below is this note's event, and after the
        // loop only the last note's event remains.
        EventoNFe().Evento.Clear();
        TInfEvento& e = EventoNFe().Evento.New().InfEvento;
        const QString chave = consulta.NFeChave();
        bool ok = false;
        // The first two digits of the access key are the UF code, so a key starting "3524" gives
        // 35; if they are not a number, 0 is used.
        const int orgao = chave.left(2).toInt(&ok);
        e.CNPJ = nota.NFe().Emit.CNPJCPF;
        e.setcOrgao(ok ? orgao : 0);
        e.dhEvento = DataHoraTimeZoneModoDeteccao(*this);
        e.tpEvento = TpcnTpEvento::teCancelamento;
        e.chNFe = chave;
        e.detEvento.nProt = consulta.Protocolo;
        e.detEvento.xJust = AJustificativa;

        TNFeEnvEvento& servico = WebServices().EnvEvento;
        try {
            EnviarEvento(ALote);
        } catch (const EFalhaServicoNFe&) {
            // The authority gave no answer: what failed says more than an empty reason.
            throw;
        } catch (const std::exception&) {
            // A refusal is raised again with the authority's own reason and code; without a reason
            // the original exception goes on unchanged.
            const QString motivo = servico.EventoRetorno().xMotivo;
            if (motivo.isEmpty()) throw;
            throw ERejeicaoNFe(servico.cStat, motivo);
        }
        // A lote processed (128) can still carry a refused cancellation: that is no success.
        const TRetInfEvento& resultado = EventoNFe().Evento[0].RetInfEvento;
        // Just these three event codes count as cancelled. For others the event's reason is
        // reported, or the lote's when the event has none.
        if (resultado.cStat != 135 && resultado.cStat != 136 && resultado.cStat != 155)
            GerarExcecaoRetorno(resultado.cStat, resultado.xMotivo.isEmpty() ? servico.xMotivo : resultado.xMotivo);
    }
    return true;
}

bool TVORaNFe::Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                          int ANumFinal)
{
    // The model comes from the configuration, not from a parameter, so it must be set to the
    // numbering being voided before the call.
    WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie, ANumInicial,
                            ANumFinal);
    return true;
}

bool TVORaNFe::DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                               const QString& AchNFe)
{
    TDistribuicaoDFe& servico = WebServices().DistribuicaoDFe;
    // All five fields are assigned on every call because the service object is shared; the empty
    // arguments from the three variants below wipe the criteria of a previous search.
    servico.cUFAutor = AcUFAutor;
    servico.CNPJCPF = ACNPJCPF;
    servico.ultNSU = AultNSU;
    servico.NSU = ANSU;
    servico.chNFe = AchNFe;
    // The refusal code is read from the parsed answer, while the text comes from the service.
    if (!servico.Executar()) GerarExcecaoRetorno(servico.retDistDFeInt().cStat, servico.Msg());
    return true;
}

bool TVORaNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU)
{
    // Each of the three variants fills one search criterion and leaves the other two empty.
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, {}, {});
}

bool TVORaNFe::DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, ANSU, {});
}

bool TVORaNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, {}, AchNFe);
}

bool TVORaNFe::StatusServico()
{
    // Hands back the service's result directly; a false return is not turned into an exception
    // here, unlike in DistribuicaoDFe.
    return WebServices().StatusServico.Executar();
}

} // namespace quorel
