/*
 * Lists a company's road CT-e by situation and carries out what the user asks of them: cancelling,
 * voiding numbers, recovering an answer, correction letters, printing, WhatsApp and the report.
 * Actions on a document take its key, protocol and stored XML from the current row of m_lista and
 * work through the engine held by dm, with the AutoridadeCTe passed in making the exchanges.
 * Cancelling and voiding write to the database after the authority's call returns, so an exception
 * there leaves the rows as they were. carregarDireitos() must run before the actions that test
 * m_direitos.editar.
 */
#include "desks/transport/consulta_cte.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/like.h"
#include "fiscal/transport/cte/eventos.h"
#include "desks/transport/autoridade_cte.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/editor_cte.h"
#include "desks/transport/lista_transporte.h"
#include "desks/transport/saidas_cte.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QFile>
#include <QSqlQuery>

namespace quorel::cte {

namespace {

// Position n holds the SITUACAO of tab n in abas(), so "C" at 2 goes with "Cancelado" at 2.
// Reorder or extend both together.
const QString kLetras = QStringLiteral("TACDI");

// Raises Erro unless the whole trimmed text is an int: " 12 " gives 12, while an empty text, "12a"
// or a number too large for an int is refused.
int inteiroDigitado(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("'%1' não é um número inteiro válido").arg(texto.trimmed()));
    return n;
}

} // namespace

ConsultaCTe::ConsultaCTe(TDados& dados, Dialogos& dialogos)
    : ListaDocumentos(dados, QStringLiteral("CTE_MASTER"), QStringLiteral("CTE"), QStringLiteral("FKEMPRESA"),
                      {{QStringLiteral("NUMERO"), QStringLiteral("Número"), ColunaLista::Busca::Numero},
                       {QStringLiteral("DATA"), QStringLiteral("Data"), ColunaLista::Busca::Nenhuma},
                       {QStringLiteral("CHAVE"), QStringLiteral("Chave"), ColunaLista::Busca::Texto},
                       {QStringLiteral("PROTOCOLO"), QStringLiteral("Protocolo"), ColunaLista::Busca::Texto},
                       {QStringLiteral("TOTAL"), QStringLiteral("Total"), ColunaLista::Busca::Minimo}},
                      abas(), kLetras, QStringLiteral("qryCTE_M"))
    , m_dialogos(dialogos)
    , m_lista(&lista())
    , m_correcoes(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryCorrecao")))
{
    // Newest letter first: enviarCorrecao() relies on this order both for the letter it falls back
    // to and for the order of the corrections it sends.
    m_correcoes->setSql(QStringLiteral("SELECT * FROM CTE_CARTA WHERE FK_CTE = :ID ORDER BY SEQUENCIA DESC"));
    m_correcoes->setTabela(QStringLiteral("CTE_CARTA"));
}

const QStringList& ConsultaCTe::titulos()
{
    static const QStringList t {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Chave"), QStringLiteral("Protocolo"),
                                QStringLiteral("Total")};
    return t;
}

const QStringList& ConsultaCTe::abas()
{
    static const QStringList t {QStringLiteral("Transmitido"), QStringLiteral("Aberto"), QStringLiteral("Cancelado"),
                                QStringLiteral("Duplicidade"), QStringLiteral("Inutilizado")};
    return t;
}

// An index outside the tabs, such as -1 or 5, gives an empty string instead of reading past the
// letters.
QString ConsultaCTe::letraDaAba(int aba)
{
    return aba >= 0 && aba < kLetras.size() ? QString(kLetras.at(aba)) : QString();
}

// The menu and the screen's permissions go into m_dados first, because direitosDaTela() has
// nothing but m_dados to work from.
void ConsultaCTe::carregarDireitos()
{
    m_dados.aMenu = QStringLiteral("MNCTe");
    m_dados.Habilitacoes(QStringLiteral("MNCTe"), QStringLiteral("TfrmConsCTe_Rodo"));
    m_direitos = direitosDaTela(m_dados);
}

void ConsultaCTe::aoMostrar()
{
    periodoDoMes();
    // Newest first.
    ordenar(0, false);
}

QString ConsultaCTe::cnpjEmpresa() const
{
    return cnpjDaEmpresa(m_dados);
}

// The event takes its key from the current row, so the list must still be on the document
// concerned when this is called.
TInfEvento& ConsultaCTe::novoEvento(TEventoCTe& evento, TdmCTe& dm, TpcnTpEvento tipo, int sequencia)
{
    return novoEventoCTe(evento, m_dados, dm, m_lista->texto(QStringLiteral("CHAVE")), tipo, sequencia);
}

bool ConsultaCTe::cancelar(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    dm.ConfiguraCTe();
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Cancelar CTe?"), QStringLiteral("Confirmação")))
        return false;
    // Only a transmitted CT-e goes on to cancellation; for the other situations the method ends
    // here without a message.
    if (situacaoAtual() != QLatin1String("T"))
        return false;
    // Closing the question without an answer gives no value and ends the cancellation, unlike a
    // short answer, which gets a message.
    const std::optional<QString> just = m_dialogos.perguntar(QStringLiteral("Cancelamento CTe"), QStringLiteral("Justificativa"));
    if (!just)
        return false;
    if (just->size() < 15) {
        m_dialogos.mensagem(QStringLiteral("A Justificativa deve ter no minímo 15 caracteres!"));
        return false;
    }
    // The code is kept before the exchange, so the update below names the row the event was built
    // from.
    const int codigo = codigoAtual();
    dm.VORaCTe.Conhecimentos().Clear();
    dm.VORaCTe.Conhecimentos().LoadFromString(m_lista->texto(QStringLiteral("XML")));
    TEventoCTe evento;
    TInfEvento& e = novoEvento(evento, dm, TpcnTpEvento::teCancelamento, 1);
    e.detEvento.nProt = m_lista->texto(QStringLiteral("PROTOCOLO"));
    e.detEvento.xJust = just->trimmed();
    autoridade.enviarEvento(dm.VORaCTe, evento);
    // Reached only when the event was sent without an exception; a refusal or failure leaves the
    // row at "T".
    m_dados.Conexao.executar(QStringLiteral("UPDATE CTE_MASTER SET SITUACAO = 'C' WHERE CODIGO = ? AND FKEMPRESA = ?"),
                             {codigo, m_dados.idEmpresa});
    localiza();
    m_dialogos.mensagem(QStringLiteral("Cancelamento realizado com sucesso!"));
    return true;
}

bool ConsultaCTe::inutilizar(TdmCTe& dm, AutoridadeCTe& autoridade, const QString& ano, const QString& serie, const QString& inicial,
                             const QString& final, const QString& justificativa)
{
    if (!m_direitos.editar)
        return false;
    if (justificativa.size() < 15) {
        m_dialogos.mensagem(QStringLiteral("Justificativa de Inutilização deve ter mais de 15 caracteres!"));
        return false;
    }
    int a = 0, s = 0, ini = 0, fim = 0;
    // The four texts are read before anything is sent. The first bad one stops the reading, and
    // its message is the one shown.
    try {
        a = inteiroDigitado(ano);
        s = inteiroDigitado(serie);
        ini = inteiroDigitado(inicial);
        fim = inteiroDigitado(final);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    // A range of one number is valid: 5 to 5 passes, 0 to 5 and 6 to 5 do not.
    if (ini <= 0 || fim < ini) {
        m_dialogos.mensagem(QStringLiteral("A numeração final deve ser maior ou igual à inicial!"), Dialogos::Tipo::Erro);
        return false;
    }
    dm.ConfiguraCTe();
    // The authority comes before the database: if this raises, no number is marked as voided here.
    autoridade.inutilizar(dm.VORaCTe, cnpjEmpresa(), justificativa, a, s, ini, fim);
    Conexao& c = m_dados.Conexao;
    // One transaction for the whole range, so a failure at one number leaves none recorded. With
    // 10 to 12 typed and 11 held by an open CT-e, 11 is updated while 10 and 12 get new rows.
    c.emTransacao([&] {
        for (int n = ini; n <= fim; ++n) {
            // Only this company's open road CT-e of the series typed turns voided; a number held
            // by any other row of the series (another model, an issued document) is left alone.
            const QVariant existente = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CTE_MASTER WHERE FKEMPRESA = ? AND SERIE = ? AND NUMERO = ?"),
                                               {m_dados.idEmpresa, s, n});
            if (existente.isValid()) {
                // The conditions on MODELO and SITUACAO do the sparing: for a row that is not an
                // open model 57 the update matches nothing, and the loop moves on without
                // inserting a second row.
                c.executar(QStringLiteral("UPDATE CTE_MASTER SET SITUACAO = 'I' WHERE CODIGO = ? AND MODELO = 57 AND SITUACAO = 'A'"),
                           {existente});
                continue;
            }
            // A number no row holds gets a filler row, so that it appears in the list as voided.
            // It has no customer, no real key and zero values.
            QVariantMap linha {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("CTE_MASTER"))},
                               {QStringLiteral("NUMERO"), n},
                               {QStringLiteral("CHAVE"), QStringLiteral("CHAVE NÃO GERADA")},
                               {QStringLiteral("SERIE"), s},
                               {QStringLiteral("DATA"), QDate::currentDate()},
                               {QStringLiteral("FKEMPRESA"), m_dados.idEmpresa},
                               {QStringLiteral("FKTOMADOR"), 0},
                               {QStringLiteral("SITUACAO"), QStringLiteral("I")},
                               {QStringLiteral("DOCUMENTO"), QStringLiteral("0")},
                               {QStringLiteral("TIPO"), QStringLiteral("CTE")},
                               {QStringLiteral("TOMADOR"), QStringLiteral("0")},
                               {QStringLiteral("QTD"), 1},
                               {QStringLiteral("MODELO"), 57},
                               {QStringLiteral("METRAGEM"), QStringLiteral("0")}};
            for (const char* col : {"TOTAL", "RECEBIDO", "VALOR_CARGA", "VALOR_SERVICO", "VPIS", "VCOFINS", "VINSS", "VIR", "VCLSS",
                                    "VTOTTIRB", "BASE_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS", "OUTROS_TRIBUTOS"})
                linha.insert(QString::fromLatin1(col), QStringLiteral("0"));
            inserirLinha(c, QStringLiteral("CTE_MASTER"), linha);
        }
    });
    m_dialogos.mensagem(QStringLiteral("Inutilização realizada com sucesso!"));
    return true;
}

// Brings a row back in line with the authority and tells whether it changed. A duplicate without a
// key is simply reopened; otherwise the stored XML is consulted.
bool ConsultaCTe::recuperar(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    dm.ConfiguraCTe();
    const int codigo = codigoAtual();
    Conexao& c = m_dados.Conexao;
    // Without a key there is nothing to consult, so the row goes back to "A" with no exchange.
    if (situacaoAtual() == QLatin1String("D") && m_lista->texto(QStringLiteral("CHAVE")).trimmed().isEmpty()) {
        c.executar(QStringLiteral("UPDATE CTE_MASTER SET SITUACAO = 'A' WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, m_dados.idEmpresa});
        localiza();
        return true;
    }
    const QString xml = m_lista->texto(QStringLiteral("XML"));
    dm.VORaCTe.Conhecimentos().Clear();
    if (xml.trimmed().isEmpty() || !dm.VORaCTe.Conhecimentos().LoadFromString(xml))
        return false;
    bool mudou = false;
    // Only 100 rewrites the row. The consult has by then put the protocol and the processed XML
    // into the loaded document, which is why the values are read from it and not from the list.
    if (autoridade.consultar(dm.VORaCTe) == 100) {
        Conhecimento& d = dm.VORaCTe.Conhecimentos().Items(0);
        atualizarLinha(c, QStringLiteral("CTE_MASTER"), codigo,
                       {{QStringLiteral("PROTOCOLO"), d.CTe().procCTe.nProt},
                        {QStringLiteral("CHAVE"), d.NumID()},
                        {QStringLiteral("XML"), d.XMLOriginal()},
                        {QStringLiteral("DATA"), d.CTe().ide.dhEmi.date()},
                        {QStringLiteral("SITUACAO"), QStringLiteral("T")}});
        mudou = true;
    }
    localiza();
    return mudou;
}

// The letters belong to the row that was current at this call; moving in the list does not refresh
// them.
void ConsultaCTe::lerCorrecoes()
{
    m_correcoes->setParametro(QStringLiteral("ID"), codigoAtual());
    m_correcoes->reabrir();
}

// Returns the new letter's code, or 0 without the right to edit or without a current row. The
// cursor is left on the new letter, which is the one enviarCorrecao() then sends.
int ConsultaCTe::novaCorrecao(const QString& grupo, const QString& campo, const QString& valor, const QString& correcao)
{
    if (!m_direitos.editar || !codigoAtual())
        return 0;
    const int codigo = novaCartaCorrecao(m_dados, codigoAtual(), m_lista->valor(QStringLiteral("FKEMPRESA")), grupo, campo, valor, correcao);
    lerCorrecoes();
    m_correcoes->localizar(QStringLiteral("CODIGO"), codigo);
    return codigo;
}

bool ConsultaCTe::enviarCorrecao(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    // Only an authorised CT-e can be corrected.
    if (situacaoAtual() != QLatin1String("T"))
        return false;
    // Read again only when the letters are closed or belong to another CT-e; a needless reload
    // would lose the letter the user selected.
    if (!m_correcoes->ativo() || m_correcoes->parametro(QStringLiteral("ID")).toInt() != codigoAtual())
        lerCorrecoes();
    if (m_correcoes->vazio())
        return false;
    if (m_correcoes->eof())
        m_correcoes->primeiro();
    dm.ConfiguraCTe();
    TEventoCTe evento;
    // The event's sequence is that of the selected letter, so it must be read before the loop
    // below moves the cursor.
    TInfEvento& e = novoEvento(evento, dm, TpcnTpEvento::teCCe, int(m_correcoes->inteiro(QStringLiteral("SEQUENCIA"))));
    e.detEvento.xJust = m_correcoes->texto(QStringLiteral("CORRECAO"));
    e.detEvento.setxCondUso(QString());
    // Every letter repeats all the corrections of the CT-e, newest first.
    const qsizetype atual = m_correcoes->posicao();
    for (m_correcoes->primeiro(); !m_correcoes->eof(); m_correcoes->proximo()) {
        auto& i = e.detEvento.infCorrecao.New();
        i.grupoAlterado = m_correcoes->texto(QStringLiteral("GRUPO"));
        i.campoAlterado = m_correcoes->texto(QStringLiteral("CAMPO"));
        i.valorAlterado = m_correcoes->texto(QStringLiteral("VALOR"));
        i.nroItemAlterado = int(m_correcoes->inteiro(QStringLiteral("SEQUENCIA")));
    }
    // The loop ended past the last row, so the selection is restored by stepping from the first
    // one: a saved position of 2 takes two steps and ends on the third letter.
    m_correcoes->primeiro();
    for (qsizetype k = 0; k < atual; ++k)
        m_correcoes->proximo();
    autoridade.enviarEvento(dm.VORaCTe, evento);
    // The letter's printout from the engine's batch (the authority's answer included), beside
    // the CT-e it corrects.
    dm.VORaCTe.Conhecimentos().Clear();
    // The list is loaded from the row again because the printout needs the corrected CT-e beside
    // the event.
    dm.VORaCTe.Conhecimentos().LoadFromString(m_lista->texto(QStringLiteral("XML")));
    dm.VORaCTe.ImprimirEvento();
    return true;
}

bool ConsultaCTe::imprimir(TdmCTe& dm)
{
    if (!codigoAtual() || m_lista->texto(QStringLiteral("XML")).trimmed().isEmpty())
        return false;
    TVORaCTe& cte = dm.VORaCTe;
    cte.Conhecimentos().Clear();
    cte.Conhecimentos().LoadFromString(m_lista->texto(QStringLiteral("XML")));
    // The PDF folder is a setting of the company and must be in place before ImprimirPDF();
    // without a settings row it is an empty text.
    dm.VORaCTeDACTeRL1.setPathPDF(
        m_dados.Conexao.valor(QStringLiteral("SELECT PATH_PDF_CTE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa}).toString());
    // Set for this printout and cleared after it, since the DACTE object belongs to dm and would
    // carry the mark to the next document.
    dm.VORaCTeDACTeRL1.Cancelada = situacaoAtual() == QLatin1String("C");
    cte.Conhecimentos().Imprimir();
    cte.Conhecimentos().ImprimirPDF();
    cte.Conhecimentos().GravarXML();
    dm.VORaCTeDACTeRL1.Cancelada = false;
    return true;
}

// Queues the DACTE of the current row; a row without stored XML has nothing to render and gives
// false.
bool ConsultaCTe::whatsapp(TdmCTe& dm)
{
    if (!codigoAtual() || m_lista->texto(QStringLiteral("XML")).trimmed().isEmpty())
        return false;
    dm.ConfiguraCTe();
    carregarDocumento(dm, m_lista->texto(QStringLiteral("XML")));
    return enfileirarDacteWhatsApp(m_dados, m_dialogos, dm, m_lista->texto(QStringLiteral("CHAVE")), m_lista->texto(QStringLiteral("NUMERO")));
}

} // namespace quorel::cte

namespace quorel::cte {

relatorio::Dados ConsultaCTe::dadosRelatorio()
{
    return ListaDocumentos::dadosRelatorio({QStringLiteral("NUMERO"), QStringLiteral("SERIE"), QStringLiteral("DATA"), QStringLiteral("PROTOCOLO"),
                                            QStringLiteral("TOTAL"), QStringLiteral("VALOR_SERVICO"), QStringLiteral("CHAVE"),
                                            QStringLiteral("SITUACAO")},
                                           {QStringLiteral("TOTAL"), QStringLiteral("VALOR_SERVICO")});
}

bool ConsultaCTe::relatorio(QWidget* pai)
{
    if (!m_lista->ativo() || m_lista->vazio())
        return false;
    const relatorio::Dados d = dadosRelatorio();
    // When mostrarRelatorio is set, it receives the data in place of the viewer, so the report can
    // be had without opening a window.
    if (mostrarRelatorio)
        mostrarRelatorio(pai, d);
    else
        relatorio::visualizarRelatorio(pai, QStringLiteral("ListadeCTE.fr3"), d);
    return true;
}

} // namespace quorel::cte
