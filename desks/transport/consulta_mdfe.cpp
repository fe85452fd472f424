/*
 * Drives the list of manifests and carries out cancellation, recovery, printing and WhatsApp
 * queuing on the row under the cursor. The base list supplies that row's code, status and columns,
 * while carregarDireitos fills the rights that cancelar and recuperar test before doing anything.
 * The engine is shared and keeps what it last held, so an operation configures it, empties its
 * manifest list and, except for a cancellation, loads the row's stored XML into it. For an
 * authorised manifest the database is written after the authority's answer, never ahead of it, and
 * localiza() then runs on the list.
 */
#include "desks/transport/consulta_mdfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "desks/transport/linhas.h"
#include "desks/transport/motor_mdfe.h"
#include "fiscal/transport/mdfe/damdfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"
#include "report/ui/visualizacao.h"

#include <QFile>

namespace quorel::mdfe {

using cte::ColunaLista;

// The five tab titles and the letters of "TAECD" run in parallel: the third title, "Encerrado",
// goes with the third letter, 'E'. Moving one without the other would show manifests under the
// wrong tab. The position of a column matters too, since aoMostrar sorts by column 0 and means
// NUMERO_MDFE.
ConsultaMDFe::ConsultaMDFe(TDados& dados, Dialogos& dialogos)
    : cte::ListaDocumentos(dados, QStringLiteral("MDFE_MASTER"), QStringLiteral("MDFE"), QStringLiteral("FK_EMPRESA"),
                           {{QStringLiteral("NUMERO_MDFE"), QStringLiteral("Número"), ColunaLista::Busca::Numero},
                            {QStringLiteral("DATA"), QStringLiteral("Data"), ColunaLista::Busca::Nenhuma},
                            {QStringLiteral("CHAVE"), QStringLiteral("Chave"), ColunaLista::Busca::Texto},
                            {QStringLiteral("PROTOCOLO"), QStringLiteral("Protocolo"), ColunaLista::Busca::Texto},
                            {QStringLiteral("VALOR_CARGA"), QStringLiteral("Valor Carga"), ColunaLista::Busca::Minimo}},
                           {QStringLiteral("Transmitido"), QStringLiteral("Aberto"), QStringLiteral("Encerrado"), QStringLiteral("Cancelado"),
                            QStringLiteral("Duplicidade")},
                           QStringLiteral("TAECD"))
    , m_dialogos(dialogos)
{
}

void ConsultaMDFe::carregarDireitos()
{
    // direitosDaTela receives nothing but m_dados, so the menu item and window have to be set up
    // there first; reading the rights earlier would give those of another screen.
    m_dados.aMenu = QStringLiteral("MnMDFe");
    m_dados.Habilitacoes(QStringLiteral("MnMDFe"), QStringLiteral("TfrmConsMDFe"));
    m_direitos = direitosDaTela(m_dados);
}

bool ConsultaMDFe::imprimirVisivel() const
{
    return QStringLiteral("TEC").contains(letra(aba()));
}

void ConsultaMDFe::aoMostrar()
{
    periodoDoMes();
    // With the numbers ascending, the last row is the highest number of the period, which is where
    // the cursor is put next.
    ordenar(0, true);
    lista().ultimo();
}

bool ConsultaMDFe::podeAlterar()
{
    if (!codigoAtual())
        return false;
    if (situacaoAtual() != QLatin1String("A")) {
        m_dialogos.mensagem(QStringLiteral("Não é possivel alterar MDFe!"));
        return false;
    }
    return true;
}

bool ConsultaMDFe::cancelar(MotorMDFe& motor)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que Deseja Cancelar MDFe?"), QStringLiteral("Confirmação")))
        return false;
    motor.configurar();
    const int codigo = codigoAtual();
    Conexao& c = m_dados.Conexao;
    // The code and status are taken once, before the question and the sending, and the rest of the
    // method decides on these copies.
    const QString situacao = situacaoAtual();
    // The condition SITUACAO = 'A' is repeated in the update because the list may be stale: if
    // another terminal has transmitted the manifest since it was loaded, the row no longer matches
    // and its 'T' is left alone.
    if (situacao == QLatin1String("A")) {
        // Never sent: nothing to tell the authority.
        c.executar(QStringLiteral("UPDATE MDFE_MASTER SET SITUACAO = 'C' WHERE CODIGO = ? AND FK_EMPRESA = ? AND SITUACAO = 'A'"),
                   {codigo, m_dados.idEmpresa});
        localiza();
        return true;
    }
    // Closed, cancelled and duplicate manifests stop here; what follows is for an authorised one.
    if (situacao != QLatin1String("T"))
        return false;
    TVORaMDFe& mdfe = motor.componente();
    mdfe.Manifestos().Clear();
    const std::optional<QString> resposta = m_dialogos.perguntar(QStringLiteral("Cancelamento MDFe"), QStringLiteral("Justificativa"));
    if (!resposta)
        return false;
    // Blanks around the reason are not part of it: the authority counts what is sent.
    const QString justificativa = resposta->trimmed();
    // The length tested is that of the trimmed text: "erro na placa" has 13 characters and is
    // refused however many blanks surround it, while exactly 15 pass.
    if (justificativa.size() < 15) {
        m_dialogos.mensagem(QStringLiteral("A Justificativa deve ter no minímo 15 caracteres!"));
        return false;
    }
    const QString cnpj = m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    // The engine keeps its event batch between operations, so it is emptied first; otherwise an
    // earlier event would be sent along with this one.
    mdfe.EventoMDFe().Evento.Clear();
    TInfEvento& e = mdfe.EventoMDFe().Evento.New().InfEvento;
    e.chMDFe = lista().texto(QStringLiteral("CHAVE")).trimmed();
    e.CNPJCPF = transporte::TiraPontos(cnpj);
    e.tpAmb = mdfe.Configuracoes().WebServices().Ambiente;
    e.dhEvento = QDateTime::currentDateTime();
    e.tpEvento = TpcnTpEvento::teCancelamento;
    e.nSeqEvento = 1;
    e.detEvento.nProt = lista().texto(QStringLiteral("PROTOCOLO")).trimmed();
    e.detEvento.xJust = justificativa;
    // Starts false and is set from inside the lambda, so a sending that does not register the
    // event leaves the row as it was.
    bool registrado = false;
    motor.executar([&] { registrado = mdfe.EnviarEvento(1); });
    if (!registrado)
        return false;
    c.executar(QStringLiteral("UPDATE MDFE_MASTER SET SITUACAO = 'C' WHERE CODIGO = ? AND FK_EMPRESA = ?"), {codigo, m_dados.idEmpresa});
    localiza();
    return true;
}

bool ConsultaMDFe::recuperar(MotorMDFe& motor)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    motor.configurar();
    const int codigo = codigoAtual();
    TVORaMDFe& mdfe = motor.componente();
    mdfe.Manifestos().Clear();
    const QString xml = lista().texto(QStringLiteral("XML"));
    // Recovery consults the stored document, so a row without one has nothing to ask about and
    // stops with a message before the authority is contacted.
    if (xml.trimmed().isEmpty())
        throw Erro(QStringLiteral("MDFe sem XML gravado: transmita-o pelo editor."));
    mdfe.Manifestos().LoadFromString(xml);
    bool mudou = false;
    motor.executar([&] { mdfe.Consultar(); });
    // Status 100 is the authority's "authorised" answer. Any other leaves the row untouched and
    // the method returns false.
    if (mdfe.WebServices().Consulta.cStat == 100 && mdfe.Manifestos().Count() > 0) {
        Manifesto& m = mdfe.Manifestos()[0];
        // The document's Id is the access key with "MDFe" in front, so mid(4) drops those four
        // letters and leaves the bare key for CHAVE. DATA_EMISSAO becomes today, and imprimir
        // later derives the PDF folder from that column.
        transporte::atualizarLinha(m_dados.Conexao, QStringLiteral("MDFE_MASTER"), codigo,
                                   {{QStringLiteral("PROTOCOLO"), m.MDFe().procMDFe.nProt},
                                    {QStringLiteral("CHAVE"), m.MDFe().infMDFe.Id.mid(4)},
                                    {QStringLiteral("XML"), m.XMLOriginal()},
                                    {QStringLiteral("DATA_EMISSAO"), QDate::currentDate()},
                                    {QStringLiteral("SITUACAO"), QStringLiteral("T")}});
        mudou = true;
    }
    // Both calls run whether or not anything was recovered; the second puts the cursor back on the
    // manifest by the code saved earlier, as the list may have moved.
    localiza();
    lista().localizar(QStringLiteral("CODIGO"), codigo);
    return mudou;
}

bool ConsultaMDFe::imprimir(MotorMDFe& motor)
{
    if (!codigoAtual() || situacaoAtual() != QLatin1String("T"))
        return false;
    motor.configurar();
    TVORaMDFe& mdfe = motor.componente();
    mdfe.Manifestos().Clear();
    mdfe.Manifestos().LoadFromString(lista().texto(QStringLiteral("XML")));
    mdfe.Manifestos().Imprimir();
    // The folder has to be set before ImprimirPDF. It is computed from the row's emission date and
    // the company's CNPJ without punctuation, so a reprint goes to the folder of the original date
    // and not to today's.
    if (TVORaMDFeDAMDFeClass* d = mdfe.DAMDFE()) {
        const QString cnpj = m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
        d->setPathPDF(mdfe.Configuracoes().Arquivos().GetPathMDFe(QDateTime(lista().valor(QStringLiteral("DATA_EMISSAO")).toDate(), QTime()),
                                                                  transporte::TiraPontos(cnpj)));
    }
    mdfe.Manifestos().ImprimirPDF();
    mdfe.Manifestos().GravarXML();
    return true;
}

bool ConsultaMDFe::whatsapp(MotorMDFe& motor)
{
    if (!codigoAtual() || lista().texto(QStringLiteral("XML")).trimmed().isEmpty())
        return false;
    motor.configurar();
    TVORaMDFe& mdfe = motor.componente();
    mdfe.Manifestos().Clear();
    mdfe.Manifestos().LoadFromString(lista().texto(QStringLiteral("XML")));
    TVORaMDFeDAMDFeClass* d = mdfe.DAMDFE();
    if (!d)
        throw Erro(QStringLiteral("Componente DAMDFE não associado."));
    // An existing file named after the key is reused. Otherwise the PDF is produced now and its
    // name taken from ArquivoPDF, whose entries are separated by line breaks: from "a.pdf" and
    // "b.pdf" the first, "a.pdf", is kept.
    QString pdf = d->PathPDF() + lista().texto(QStringLiteral("CHAVE")).trimmed() + QStringLiteral("-mdfe.pdf");
    if (!QFile::exists(pdf)) {
        mdfe.Manifestos().ImprimirPDF();
        pdf = d->ArquivoPDF().section(QStringLiteral("\r\n"), 0, 0);
    }
    // Checked again because the printing may not have left a file; the user is not asked for a
    // number when there is nothing to attach.
    if (!QFile::exists(pdf))
        return false;
    const std::optional<QString> numero = m_dialogos.perguntar(QStringLiteral("Digite o numero do whatsapp"), QStringLiteral("Número:"));
    if (!numero)
        return false;
    // The answer is neither trimmed nor stripped, so punctuation counts: a number typed as (99)
    // 99999-9999 has 15 characters and is refused.
    if (numero->size() != 11)
        throw Erro(QStringLiteral("Numero de Celular Inválido!"));
    const QString razao = m_dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    m_dados.InsereMensagemZap(pdf, *numero, QStringLiteral("MDFE"), razao, QString(), QString(),
                              QStringLiteral("Conforme solicitado, segue MDFe Número:") + lista().texto(QStringLiteral("NUMERO_MDFE")));
    return true;
}

relatorio::Dados ConsultaMDFe::dadosRelatorio()
{
    return ListaDocumentos::dadosRelatorio({QStringLiteral("NUMERO_MDFE"), QStringLiteral("SERIE"), QStringLiteral("DATA"),
                                            QStringLiteral("PROTOCOLO"), QStringLiteral("VALOR_CARGA"), QStringLiteral("CHAVE"),
                                            QStringLiteral("SITUACAO")},
                                           {QStringLiteral("VALOR_CARGA")});
}

bool ConsultaMDFe::relatorio(QWidget* pai)
{
    if (!lista().ativo() || lista().vazio())
        return false;
    const relatorio::Dados d = dadosRelatorio();
    if (mostrarRelatorio)
        mostrarRelatorio(pai, d);
    else
        relatorio::visualizarRelatorio(pai, QStringLiteral("ListadeMDFe.fr3"), d);
    return true;
}

} // namespace quorel::mdfe
