/*
 * Keeps a period-bound, searchable list of one company's CT-e OS rows in CTE_MASTER and carries
 * out the actions on its current row. An action that reaches the engine first calls ConfiguraCTe,
 * then puts a document into dm.VORaCTe, either built by CTE_OS or loaded from the row's stored
 * XML, and then prints it or hands the engine to AutoridadeCTe. Answers go back to the row through
 * gravarLinha, and localiza reruns the query so the list shows them. The engine is shared state,
 * so each action loads its own document before using it. Reopening the list can move the cursor,
 * so the row's code is taken beforehand and used to find it again.
 */
#include "desks/transport/consulta_cteos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "db/conexao.h"
#include "db/like.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/transport/cte/eventos.h"
#include "fiscal/transport/cte/webservices_cte.h"
#include "desks/transport/autoridade_cte.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/editor_cteos.h"
#include "desks/transport/envio_incerto.h"
#include "desks/transport/saidas_cte.h"

#include <QTime>

#include <algorithm>

namespace quorel::cte {

namespace {

// Handed to ConfiguraCTe by each action here that uses the engine. CTE_OS does not do it itself
// and relies on its caller having done so.
constexpr TModeloCTe kModelo = TModeloCTe::moCTeOS;

// Throws instead of returning an invalid date, so setPeriodo never binds one to the query. A date
// that does not exist, such as "31/02/2024", is refused just like text in another format.
QDate dataDoPeriodoOS(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw Erro(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
    return d;
}

// A CEP goes into the document as a number: one with anything but digits (after the usual
// punctuation) is refused here, naming whose it is, before anything is built or sent.
int cepDigitado(const QVariant& cep, const QString& dono)
{
    const QString t = TiraPontos(cep.toString()).trimmed();
    // A missing CEP is not an error: it goes on as 0. Only one that is present but malformed stops
    // the document.
    if (t.isEmpty())
        return 0;
    for (QChar ch : t)
        if (!ch.isDigit())
            throw Erro(QStringLiteral("CEP %1 inválido: '%2'").arg(dono, cep.toString().trimmed()));
    // As a number the CEP loses its leading zeros: "01310-100" becomes "01310100" and is returned
    // as 1310100.
    return t.toInt();
}

// A null, empty or unreadable amount becomes zero rather than an error, so the callers in CTE_OS
// need no test of their own.
Currency dinheiroDaLinha(const QVariantMap& m, const char* campo)
{
    return valorDigitado(m.value(QString::fromLatin1(campo)).toString()).value_or(Currency());
}

// The sign-in answer's code and reason, as the screen shows them.
QString textoDoStatus(int cStat, const QString& motivo)
{
    return QStringLiteral("Status:\n") + QString::number(cStat) + u'-' + motivo;
}

} // namespace

// Only prepares the query and the default period, first of the month to today. The list is not
// opened until localiza runs, through aoMostrar or a change of period, text or order.
ConsultaCTeOS::ConsultaCTeOS(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryCTe")))
{
    // The fixed condition limits the list to these five status values. Since the WHERE is already
    // here, localiza's extra conditions start with " AND"; the two comments mark the places for
    // the filter and the order.
    m_lista->setSql(QStringLiteral("SELECT CTE.* FROM CTE_MASTER CTE WHERE CTE.SITUACAO IN ('1', '2', '3', '4', '5') /*where*/ /*ordem*/"));
    const QDate hoje = QDate::currentDate();
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
}

// The position of a title is its column number everywhere in this class: the widths in largura,
// the search cases and kOrdem in localiza follow the same order, so a column added or moved must
// change in all of them.
const QStringList& ConsultaCTeOS::titulos()
{
    static const QStringList t {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                QStringLiteral("Protocolo"), QStringLiteral("Total"), QStringLiteral("Situação")};
    return t;
}

// Fractions, not pixels; the six add up to 0.80. A column outside 0 to 5 gets 0.0 instead of
// reading past the table.
double ConsultaCTeOS::largura(int coluna)
{
    static const double t[] = {0.07, 0.07, 0.40, 0.09, 0.09, 0.08};
    return coluna >= 0 && coluna < 6 ? t[coluna] : 0.0;
}

// The order matters: the menu name and Habilitacoes prepare m_dados, and direitosDaTela then reads
// the result from it. Until this has run, m_direitos holds its initial value, and sending,
// recovery, cancellation, letters and voiding all test its "editar". Printing, file output and
// WhatsApp do not.
void ConsultaCTeOS::carregarDireitos()
{
    m_dados.aMenu = QStringLiteral("MnCTEOS");
    m_dados.Habilitacoes(QStringLiteral("MnCTEOS"), QStringLiteral("TfrmConsCTe"));
    m_direitos = direitosDaTela(m_dados);
}

void ConsultaCTeOS::setPeriodo(const QString& inicio, const QString& fim)
{
    // Both texts are converted before either is stored, so a bad end date throws with the old
    // period still whole.
    const QDate i = dataDoPeriodoOS(inicio);
    const QDate f = dataDoPeriodoOS(fim);
    m_inicio = i;
    m_fim = f;
    localiza();
}

void ConsultaCTeOS::setTexto(const QString& texto)
{
    m_texto = texto.toUpper();
    localiza();
}

void ConsultaCTeOS::cliqueTitulo(int coluna)
{
    // A second click on the column in force turns " DESC" into " ASC" and back; a click on another
    // column starts at " DESC". The comparison needs the old m_coluna, so it is replaced only
    // afterwards. From column 0 descending, a click on 0 gives ascending, then a click on 3 gives
    // protocol descending.
    m_ordem = coluna == m_coluna && m_ordem != QLatin1String(" ASC") ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    m_coluna = coluna;
    localiza();
}

// The sorted column is also the searched one, so the caption follows m_coluna. An index without a
// title gives an empty name between the brackets.
QString ConsultaCTeOS::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulos().value(m_coluna) + QStringLiteral(">>");
}

void ConsultaCTeOS::aoMostrar()
{
    const QDate hoje = QDate::currentDate();
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
    m_coluna = 0;
    // Set to ascending on purpose: cliqueTitulo(0) sees the same column already ascending and
    // flips it to " DESC", which puts the highest number on top. It also runs the query, so
    // localiza is not called here.
    m_ordem = QStringLiteral(" ASC");
    cliqueTitulo(0);
    // With the numbers descending, the last row is the lowest number of the period. The search
    // text is not reset, so one typed earlier still filters.
    m_lista->ultimo();
}

// Rebuilds filter, parameters and order from the members and reopens the list. Anything that
// changes those members or a listed row must call it, and must find its row again by CODIGO
// afterwards if the cursor matters.
void ConsultaCTeOS::localiza()
{
    Dataset& l = *m_lista;
    QString where = QStringLiteral(" AND CTE.FKEMPRESA = :EMPRESA AND CTE.DATA >= :INICIO AND CTE.DATA <= :FIM");
    l.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    l.setParametro(QStringLiteral("INICIO"), m_inicio);
    l.setParametro(QStringLiteral("FIM"), m_fim);
    const bool porParte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                              .toString()
                              .trimmed()
        == QLatin1String("S");
    // The company's setting decides whether key and protocol match anywhere or only from the
    // start: "123" is bound as "%123%" with 'S' and as "123%" otherwise. literalLike escapes the
    // wildcards typed by the user, which is why each LIKE names its escape character.
    const QString p = porParte ? QStringLiteral("%") : QString();
    const QString s = m_texto.trimmed();
    if (!s.isEmpty()) {
        // Only these columns can be searched. With the date or the status selected, the text stays
        // in m_texto but restricts nothing.
        switch (m_coluna) {
        case 0:
            // A number always matches from its start.
            where += QStringLiteral(" AND CAST(CTE.NUMERO AS VARCHAR(20)) LIKE :TEXTO ESCAPE '\\'");
            l.setParametro(QStringLiteral("TEXTO"), QString(literalLike(s) + u'%'));
            break;
        case 2:
            where += QStringLiteral(" AND CTE.CHAVE LIKE :TEXTO ESCAPE '\\'");
            l.setParametro(QStringLiteral("TEXTO"), QString(p + literalLike(s) + u'%'));
            break;
        case 3:
            where += QStringLiteral(" AND CTE.PROTOCOLO LIKE :TEXTO ESCAPE '\\'");
            l.setParametro(QStringLiteral("TEXTO"), QString(p + literalLike(s) + u'%'));
            break;
        case 4:
            // "1,5" and "1.5" are both one and a half; text that is no amount filters nothing.
            if (const std::optional<Currency> v = valorDigitado(QString(s).replace(u',', u'.'))) {
                where += QStringLiteral(" AND CTE.TOTAL >= :TEXTO");
                // The amount is a lower limit, not an exact match: "1,5" lists totals from 1.50
                // up. The parameter is set only together with the condition that uses it.
                l.setParametro(QStringLiteral("TEXTO"), v->toString(2));
            }
            break;
        default:
            break;
        }
    }
    // A column name cannot be bound as a parameter, so it comes from this fixed table, and qBound
    // keeps an index outside 0 to 5 within it.
    static const char* const kOrdem[] = {"CTE.NUMERO", "CTE.DATA", "CTE.CHAVE", "CTE.PROTOCOLO", "CTE.TOTAL", "CTE.SITUACAO"};
    l.setWhere(where);
    l.setOrdem(QStringLiteral(" ORDER BY ") + QString::fromLatin1(kOrdem[qBound(0, m_coluna, 5)]) + m_ordem);
    // Comes last because the filter, the order and the parameters must all be in place when the
    // query runs.
    l.reabrir();
}

// Returns 0 when there is no current row, and the actions use that as their test. The position is
// checked against the row count, so an unopened or empty list also gives 0.
int ConsultaCTeOS::codigoAtual() const
{
    // The cursor's row, also when a walk over the list (or "last") left the end flag set.
    const Dataset& l = *m_lista;
    return l.ativo() && l.posicao() >= 0 && l.posicao() < l.registros() ? int(l.inteiro(QStringLiteral("CODIGO"))) : 0;
}

QString ConsultaCTeOS::situacaoAtual() const
{
    return codigoAtual() ? m_lista->texto(QStringLiteral("SITUACAO")).trimmed() : QString();
}

// Reads the whole row from the database instead of the list, so the actions see what is stored
// now, such as an XML written since the list was opened. The company is part of the condition;
// without a current row the code is 0.
QVariantMap ConsultaCTeOS::linhaAtual() const
{
    return lerLinha(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                    {codigoAtual(), m_dados.idEmpresa});
}

// Each call is a transaction of its own and is committed on return. transmitir depends on this:
// the signed XML has to be stored for good before the document is sent.
void ConsultaCTeOS::gravarLinha(int codigo, const QVariantMap& campos)
{
    Conexao& c = m_dados.Conexao;
    Transacao t(c);
    atualizarLinha(c, QStringLiteral("CTE_MASTER"), codigo, campos);
    t.commit();
}

// Key, XML, protocol and status '2' go in one update, so a row is never marked transmitted without
// its protocol columns written too. DATA becomes today, so the row leaves a list whose period
// ended earlier. A null xml clears the stored document.
void ConsultaCTeOS::gravarTransmitida(int codigo, const QString& chave, const QVariant& xml, const QString& protocolo)
{
    gravarLinha(codigo, {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("XML"), xml}, {QStringLiteral("PROTOCOLO"), protocolo}, {QStringLiteral("SITUACAO"), QStringLiteral("2")}, {QStringLiteral("DATA"), QDate::currentDate()}, {QStringLiteral("HORA"), QTime::currentTime()}});
}

// Tells whether the current row may be edited. Being open is not enough: a row whose earlier
// sending has no known outcome is refused too, because the authority may hold the document as it
// was signed and an edit would make the row differ from it.
bool ConsultaCTeOS::podeAlterar()
{
    if (!codigoAtual())
        return false;
    if (!aberta()) {
        m_dialogos.mensagem(QStringLiteral("CTe não pode ser alterado!"));
        return false;
    }
    const QVariantMap h = linhaAtual();
    if (transporte::envioIncerto(h.value(QStringLiteral("XML")), h.value(QStringLiteral("PROTOCOLO")))) {
        m_dialogos.mensagem(transporte::mensagemEnvioIncerto(QStringLiteral("CT-e OS"), QStringLiteral("F4")));
        return false;
    }
    return true;
}

// Builds the unsigned document of the current row as the engine's only document, from the row, the
// company, its sales parameters, the service taker and the carrier. It writes nothing to the
// database; signing, validating and storing are left to transmitir. Refusals are thrown before
// Clear, so the engine then still holds what it had.
void ConsultaCTeOS::CTE_OS(TdmCTe& dm)
{
    Conexao& c = m_dados.Conexao;
    const QVariantMap h = linhaAtual();
    if (h.isEmpty())
        throw Erro(QStringLiteral("CT-e OS não encontrado."));
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    const QVariantMap par = lerLinha(c, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa});
    const QVariantMap toma = lerLinha(c, QStringLiteral("SELECT * FROM TOMADOR WHERE CODIGO = ?"), {h.value(QStringLiteral("FKTOMADOR"))});
    const QVariantMap transp
        = lerLinha(c, QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE CODIGO = ?"), {h.value(QStringLiteral("FKTRANSPORTADOR"))});
    // These three read a column as trimmed text; a null, or a name the row does not have, gives an
    // empty string and no error.
    auto hs = [&h](const char* col) { return h.value(QString::fromLatin1(col)).toString().trimmed(); };
    auto es = [&emp](const char* col) { return emp.value(QString::fromLatin1(col)).toString().trimmed(); };
    auto ts = [&toma](const char* col) { return toma.value(QString::fromLatin1(col)).toString().trimmed(); };

    // What the layout cannot take is said in the operator's words, naming the field, before the
    // engine is touched.
    const int cepEmpresa = cepDigitado(emp.value(QStringLiteral("CEP")), QStringLiteral("da empresa"));
    if (toma.isEmpty())
        throw Erro(QStringLiteral("Informe o Tomador do Serviço"));
    const int cepTomador = cepDigitado(toma.value(QStringLiteral("CEP")), QStringLiteral("do tomador"));
    const QString taf = hs("TAF");
    // Value transport carries no passenger modal group, so neither registration goes.
    const bool comModal = h.value(QStringLiteral("TIPOSERVICO")).toInt() != int(TpcteTipoServico::tsTranspValores);
    if (comModal && taf.isEmpty() && hs("NROREGESTADUAL").isEmpty())
        throw Erro(QStringLiteral("Informe o TAF ou o Nº Registro Estadual"));
    // An empty TAF gets this far only when the state registration is filled in, so only a TAF that
    // was typed has its 12 digits checked.
    if (comModal && !taf.isEmpty() && (taf.size() != 12 || !std::all_of(taf.cbegin(), taf.cend(), [](QChar ch) { return ch.isDigit(); })))
        throw Erro(QStringLiteral("TAF inválido: '%1' (12 dígitos)").arg(taf));

    TVORaCTe& cte = dm.VORaCTe;
    // The engine keeps documents from earlier actions, while signing works on the whole list and
    // transmitir goes on with Items(0). One left behind would take the new document's place.
    cte.Conhecimentos().Clear();
    Conhecimento& doc = cte.Conhecimentos().Add();
    TCTe& m = doc.CTe();
    m.infCTe.versao = 4.0;
    TIde& ide = m.ide;
    ide.cUF = UFtoCUF(es("UF"));
    ide.CFOP = h.value(QStringLiteral("CFOP")).toInt();
    ide.natOp = QStringLiteral("PRESTACAO SERVICO TRANSPORTE");
    ide.modelo = 67;
    // The series in force now, as every number of the series is taken.
    ide.serie = par.value(QStringLiteral("CTE_SERIE")).toString().trimmed().toInt();
    ide.nCT = h.value(QStringLiteral("NUMERO")).toInt();
    // The code is part of the key, so building the same number twice gives two different keys. For
    // this reason transmitir sends the stored XML again, instead of calling this method, while an
    // earlier sending is unresolved.
    ide.cCT = GerarCodigoDFe(ide.nCT, 8);
    ide.dhEmi = QDateTime::currentDateTime();
    ide.tpImp = TpcnTipoImpressao::tiRetrato;
    ide.tpEmis = TpcnTipoEmissao::teNormal;
    ide.tpAmb = ambienteDoParametro(par.value(QStringLiteral("AMBIENTE")));
    ide.tpCTe = TpcteTipoCTe::tcNormal;
    const int tipo = h.value(QStringLiteral("TIPOSERVICO")).toInt();
    // A service type outside 0 to 7 is sent as passenger transport. The registration check above
    // uses the raw value, so such a row also needs a TAF or a state registration.
    ide.tpServ = tipo >= 0 && tipo <= 7 ? TpcteTipoServico(tipo) : TpcteTipoServico::tsTranspPessoas;
    ide.procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("3.0");
    ide.cMunEnv = emp.value(QStringLiteral("ID_CIDADE")).toInt();
    ide.xMunEnv = es("CIDADE");
    ide.UFEnv = es("UF");
    ide.modal = TpcteModal::mdRodoviario;
    // Taken from the company's parameters, not from the service taker: 1 is exempt, 2 is a
    // non-contributor, and anything else, an empty column included, is a contributor.
    const int indicador = par.value(QStringLiteral("TIPO_CONTRIBUINTE_CTE")).toInt();
    ide.indIEToma = indicador == 1 ? TpcnindIEDest::inIsento : indicador == 2 ? TpcnindIEDest::inNaoContribuinte
                                                                              : TpcnindIEDest::inContribuinte;
    ide.cMunIni = h.value(QStringLiteral("CODMUNINI")).toInt();
    ide.xMunIni = hs("MUNICIPIOINI");
    ide.UFIni = hs("UFINI");
    ide.cMunFim = h.value(QStringLiteral("CODMUNFIM")).toInt();
    ide.xMunFim = hs("MINICIPIOFIM");
    ide.UFFim = hs("UFFIM");

    m.Emit.CNPJ = TiraPontos(es("CNPJ"));
    m.Emit.IE = TiraPontos(es("IE"));
    m.Emit.xNome = es("RAZAO");
    m.Emit.xFant = es("FANTASIA");
    // Only 3 and 2 are told apart; any other value, an empty column included, goes out as Simples
    // Nacional.
    const int crt = emp.value(QStringLiteral("CRT")).toInt();
    m.Emit.CRT = crt == 3 ? TCRT::crtRegimeNormal : crt == 2 ? TCRT::crtSimplesExcessoReceita
                                                             : TCRT::crtSimplesNacional;
    TEnderEmit& ee = m.Emit.enderEmit;
    ee.xLgr = es("ENDERECO");
    ee.nro = es("NUMERO");
    ee.xBairro = es("BAIRRO");
    ee.cMun = emp.value(QStringLiteral("ID_CIDADE")).toInt();
    ee.xMun = es("CIDADE");
    ee.CEP = cepEmpresa;
    ee.UF = es("UF");
    ee.fone = TiraPontos(es("FONE"));

    m.toma.CNPJCPF = TiraPontos(ts("CNPJ"));
    if (!ts("IE").isEmpty())
        m.toma.IE = TiraPontos(ts("IE"));
    m.toma.xNome = ts("RAZAO");
    m.toma.xFant = ts("FANTASIA");
    TEndereco& et = m.toma.enderToma;
    et.xLgr = ts("ENDERECO");
    et.nro = ts("NUMERO");
    et.xBairro = ts("BAIRRO");
    et.cMun = toma.value(QStringLiteral("CODMUN")).toInt();
    et.xMun = ts("MUNICIPIO");
    et.CEP = cepTomador;
    et.UF = ts("UF");
    et.cPais = 1058;
    et.xPais = QStringLiteral("BRASIL");

    m.vPrest.vTPrest = dinheiroDaLinha(h, "TOTAL");
    m.vPrest.vRec = dinheiroDaLinha(h, "RECEBIDO");

    // The service starts in the route's first state: a company of that state owes the ICMS there
    // (CST 90 form); one of another state uses the other-state form.
    TICMS& icms = m.imp.ICMS;
    if (es("UF") == ide.UFIni) {
        // SituTrib selects the tax group and CST is the code inside that group, so the two are set
        // as a pair in both branches.
        icms.SituTrib = TpcnCSTIcms::cst90;
        icms.ICMS90.CST = TpcnCSTIcms::cst90;
    } else {
        icms.SituTrib = TpcnCSTIcms::cstICMSOutraUF;
        icms.ICMSOutraUF.CST = TpcnCSTIcms::cstICMSOutraUF;
    }
    // Read once, so the figure in the field and the one in the printed sentence cannot differ.
    const Currency tributos = dinheiroDaLinha(h, "VTOTTIRB");
    m.imp.vTotTrib = tributos;
    m.imp.infAdFisco = QStringLiteral("Lei da Transparencia: O valor aproximado de tributos incidentes sobre o preço deste servico é de R$")
        + tributos.toStringBR(2) + QStringLiteral(" Fonte: IBPT");
    m.imp.infTribFed.vPIS = dinheiroDaLinha(h, "VPIS");
    m.imp.infTribFed.vCOFINS = dinheiroDaLinha(h, "VCOFINS");
    m.imp.infTribFed.vIR = dinheiroDaLinha(h, "VIR");
    m.imp.infTribFed.vINSS = dinheiroDaLinha(h, "VINSS");
    m.imp.infTribFed.vCSLL = dinheiroDaLinha(h, "VCLSS");

    m.infCTeNorm.infServico.xDescServ = hs("DESCRICAOSERVICO");
    // The quantity is read with four decimals. Text that is no number gives zero.
    m.infCTeNorm.infServico.qCarga = valorDigitado(hs("QTD"), 4).value_or(Currency());
    // The insurance is always the service taker's, whatever the row's code says.
    auto& seg = m.infCTeNorm.seg.New();
    seg.respSeg = TpcteRspSeg::rsTomadorServico;
    seg.xSeg = hs("XSEG");
    seg.nApol = hs("NAPOLICE");

    TRodoOS& r = m.infCTeNorm.rodoOS;
    r.TAF = taf;
    r.NroRegEstadual = hs("NROREGESTADUAL");
    r.infFretamento.tpFretamento = TtpFretamento::tfEventual;
    // The trip takes the moment of building, like dhEmi; no date of the row is used.
    r.infFretamento.dhViagem = QDateTime::currentDateTime();
    r.veic.placa = transp.value(QStringLiteral("PLACA")).toString().trimmed();
    r.veic.RENAVAM = transp.value(QStringLiteral("RENAVAM")).toString().trimmed();
    r.veic.UF = transp.value(QStringLiteral("UFPLACA")).toString().trimmed();

    if (es("RESPONSAVEL_TECNICO") == QLatin1String("S")) {
        // The technical contact is one record shared by all companies: the query has no company
        // condition. The company's own flag only decides whether it is included.
        const QVariantMap rt = lerLinha(c, QStringLiteral("SELECT FIRST 1 * FROM RESPONSAVEL_TECNICO"));
        m.infRespTec.CNPJ = TiraPontos(rt.value(QStringLiteral("CNPJ")).toString());
        m.infRespTec.xContato = rt.value(QStringLiteral("NOME")).toString().trimmed();
        m.infRespTec.email = rt.value(QStringLiteral("EMAIL")).toString().trimmed();
        m.infRespTec.fone = TiraPontos(rt.value(QStringLiteral("TELEFONE")).toString());
        m.infRespTec.hashCSRT = rt.value(QStringLiteral("CSRT")).toString().trimmed();
    }
}

// Sends the current row, or settles an earlier sending first. False means nothing was newly
// authorised, with a message unless the right or the row is missing; a refusal or a failed
// connection is thrown. When the number is at the authority under another key, that document is
// recorded and the result is true.
bool ConsultaCTeOS::transmitir(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    dm.ConfiguraCTe(kModelo);
    if (!aberta()) {
        m_dialogos.mensagem(QStringLiteral("Cte não está Aberto!"));
        return false;
    }
    Conexao& c = m_dados.Conexao;
    // Only asks whether the parameters exist: no row gives an invalid value. CTE_OS takes the
    // series and the environment from there.
    if (!c.valor(QStringLiteral("SELECT 1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa}).isValid()) {
        m_dialogos.mensagem(QStringLiteral("Configure os parametros para emissão do CT-e!"));
        return false;
    }
    const int codigo = codigoAtual();
    const QVariantMap h = linhaAtual();
    TVORaCTe& cte = dm.VORaCTe;
    // Only the status changes, to '4'; key and XML stay. recuperar does not test the status, so it
    // can later complete such a row with its protocol and set it to '2'.
    auto jaTransmitida = [&] {
        gravarLinha(codigo, {{QStringLiteral("SITUACAO"), QStringLiteral("4")}});
        m_dialogos.mensagem(QStringLiteral("CT-e Já Transmitida!"));
        localiza();
        return false;
    };
    // A key stored by an earlier sending whose answer was lost: the authority is asked first.
    const QString chave = h.value(QStringLiteral("CHAVE")).toString().trimmed();
    const QString xml = h.value(QStringLiteral("XML")).toString();
    // The conditions run from left to right: without a 44-character key and a readable XML the
    // authority is not asked. Status 100 means authorised; any other answer lets the sending go
    // on.
    if (chave.size() == 44 && carregarDocumento(dm, xml) && autoridade.consultar(cte) == 100)
        return jaTransmitida();
    if (transporte::envioIncerto(h.value(QStringLiteral("XML")), h.value(QStringLiteral("PROTOCOLO")))) {
        // Not found at the authority: the stored signed document goes again exactly as it left,
        // under its key (never rebuilt under a new code while the first sending may still arrive).
        if (!carregarDocumento(dm, xml))
            throw Erro(QStringLiteral("O XML assinado guardado deste CT-e OS não pôde ser lido."));
    } else {
        // Build, sign and validate come before the row is touched, so an exception in any of them
        // leaves it as it was.
        CTE_OS(dm);
        cte.Conhecimentos().Assinar();
        cte.Conhecimentos().Validar();
        Conhecimento& novo = cte.Conhecimentos().Items(0);
        // The signed document is kept before it leaves, so an answer lost on the way can be asked
        // for by its key.
        gravarLinha(codigo, {{QStringLiteral("CHAVE"), novo.NumID()}, {QStringLiteral("XML"), novo.XMLOriginal()}});
    }
    // Both branches end with the document to send in the engine's first place: the stored one
    // loaded again, or the new one.
    Conhecimento& d = cte.Conhecimentos().Items(0);
    try {
        // A normal return is taken as an authorisation, since the code after the block records
        // status '2' without looking at the answer. Every other outcome has to arrive as an
        // exception.
        autoridade.enviar(cte);
    } catch (const std::exception& e) {
        const int recusa = transporte::codigoDaRecusa(e);
        if (recusa == transporte::kDuplicidade || recusa == transporte::kDuplicidadeOutraChave) {
            // The number is at the authority: what it holds is recorded (the same key consulted,
            // or the other key its answer names); unresolved, the sending stays unknown.
            const QString minha = d.NumID();
            // Key and message are copied before the authority is consulted, because the
            // consultation works on the same engine and can replace them.
            const QString motivo = d.Msg();
            if (recusa == transporte::kDuplicidade && autoridade.consultar(cte) == 100)
                return jaTransmitida();
            if (const auto outra = transporte::outraChaveAutorizada(autoridade, cte, e, motivo, minha)) {
                // The document under the other key is not the one kept here: its key and protocol
                // are recorded, the signed document that did not go is dropped.
                gravarTransmitida(codigo, outra->chave, QVariant(), outra->protocolo);
                m_dialogos.mensagem(transporte::mensagemOutraChave(*outra));
                localiza();
                m_lista->localizar(QStringLiteral("CODIGO"), codigo);
                return true;
            }
            // Key and XML stay stored, so the next attempt begins by asking the authority for that
            // key.
            throw;
        }
        // Refused: the document is not authorised; the signed one is dropped and the row is
        // open for changes again. A failure that may have reached the authority keeps it.
        if (!transporte::podeTerChegado(e))
            gravarLinha(codigo, {{QStringLiteral("XML"), QVariant()}});
        // Thrown on in both cases so the caller learns the reason. After a refusal only the XML is
        // cleared; the old CHAVE stays until the next signed document overwrites it.
        throw;
    }
    // The row is recorded before the file is written: if saving the file fails, the authorisation
    // and its protocol are already in the database.
    gravarTransmitida(codigo, d.NumID(), d.XMLOriginal(), d.CTe().procCTe.nProt);
    d.GravarXML();
    localiza();
    m_lista->localizar(QStringLiteral("CODIGO"), codigo);
    return true;
}

// Asks the authority about the stored document and, if it is authorised, completes the row as a
// normal sending would. The row's status is not tested, so a row marked '4' can be recovered too.
// What it needs is a readable XML; without one it throws.
bool ConsultaCTeOS::recuperar(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    dm.ConfiguraCTe(kModelo);
    const int codigo = codigoAtual();
    TVORaCTe& cte = dm.VORaCTe;
    if (!carregarDocumento(dm, linhaAtual().value(QStringLiteral("XML")).toString()))
        throw Erro(QStringLiteral("ERRO: Nenhum CT-e ou Chave Informada!"));
    const int status = autoridade.consultar(cte);
    // Any answer other than 100 is shown as it came and the row is left unchanged.
    if (status != 100) {
        m_dialogos.mensagem(textoDoStatus(status, cte.WebServices().Consulta.XMotivo));
        localiza();
        return false;
    }
    Conhecimento& d = cte.Conhecimentos().Items(0);
    // The row is settled first; the XML file and the printing come after it and can fail without
    // losing the recovery.
    gravarTransmitida(codigo, d.NumID(), d.XMLOriginal(), d.CTe().procCTe.nProt);
    d.GravarXML();
    cte.Conhecimentos().Imprimir();
    cte.Conhecimentos().ImprimirPDF();
    m_dialogos.mensagem(QStringLiteral("CTe Recuperado com sucesso!"));
    localiza();
    m_lista->localizar(QStringLiteral("CODIGO"), codigo);
    return true;
}

// Sends a cancellation event for a transmitted row and then lets the authority's record of the
// document, not the event's answer, decide whether the row becomes '3'.
bool ConsultaCTeOS::cancelar(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    dm.ConfiguraCTe(kModelo);
    const QString pasta = m_dados.Conexao.valor(QStringLiteral("SELECT PATHCAN_NFE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa})
                              .toString()
                              .trimmed();
    // Applied after ConfiguraCTe, which sets up the engine. An empty column leaves the engine's
    // event folder as it is.
    if (!pasta.isEmpty())
        dm.VORaCTe.Configuracoes().Arquivos().PathEvento = pasta;
    if (!transmitida())
        return false;
    const int codigo = codigoAtual();
    const QVariantMap h = linhaAtual();
    QString chave;
    // Only the digits are kept, so that the fixed positions read from the key below are right even
    // if it is stored with a prefix or separators.
    for (QChar ch : h.value(QStringLiteral("CHAVE")).toString())
        if (ch.isDigit())
            chave += ch;
    const QString justificativa
        = m_dialogos.perguntar(QStringLiteral("Cancelamento"), QStringLiteral("Justificativa do Cancelamento")).value_or(QString()).trimmed();
    // A closed dialog counts as empty text and ends here too. The length is taken after trimming:
    // 15 characters pass, 14 do not.
    if (justificativa.size() < 15) {
        m_dialogos.mensagem(QStringLiteral("Justificativa de cancelamento deve ter mais de 15 caracteres!"));
        return false;
    }
    TVORaCTe& cte = dm.VORaCTe;
    // The event is checked against the documents the engine holds: it holds this row's own.
    carregarDocumento(dm, h.value(QStringLiteral("XML")).toString());
    TEventoCTe evento;
    TInfEvento& e = evento.Evento.New().InfEvento;
    e.nSeqEvento = 1;
    e.chCTe = chave;
    // In the 44-digit key, two digits of state and four of year and month come before the issuer's
    // CNPJ, so it occupies positions 6 to 19. Taking it from the key makes the event name the
    // issuer of that very document.
    e.CNPJ = chave.mid(6, 14);
    e.dhEvento = QDateTime::currentDateTime();
    e.tpEvento = TpcnTpEvento::teCancelamento;
    e.tpAmb = cte.Configuracoes().WebServices().Ambiente;
    e.detEvento.xJust = justificativa;
    e.detEvento.nProt = h.value(QStringLiteral("PROTOCOLO")).toString().trimmed();
    autoridade.enviarEvento(cte, evento);
    // Code and reason are kept now, because the reload and the consultation below use the same
    // engine, and the message to the operator is about the event.
    const int cStatEvento = cte.WebServices().EnvEvento.cStat;
    const QString motivoEvento = cte.WebServices().EnvEvento.xMotivo;
    // The row follows the authority's record of the document, not the event's answer.
    carregarDocumento(dm, h.value(QStringLiteral("XML")).toString());
    // 101 is the status of a cancelled document. If it was already cancelled and the event is
    // therefore refused, the row still becomes '3'; with any other status the row is not changed.
    if (autoridade.consultar(cte) == 101) {
        gravarLinha(codigo, {{QStringLiteral("SITUACAO"), QStringLiteral("3")}});
        m_dialogos.mensagem(textoDoStatus(cStatEvento, motivoEvento));
        localiza();
        return true;
    }
    m_dialogos.mensagem(QStringLiteral("Cancelamento não foi realizado!"));
    localiza();
    return false;
}

// Adds a correction line to the current CT-e OS without sending it; enviarCarta does that. Without
// the right or a current row it returns 0.
int ConsultaCTeOS::novaCarta(const QString& grupo, const QString& campo, const QString& valor)
{
    if (!m_direitos.editar || !codigoAtual())
        return 0;
    return novaCartaCorrecao(m_dados, codigoAtual(), m_lista->valor(QStringLiteral("FKEMPRESA")), grupo, campo, valor);
}

bool ConsultaCTeOS::enviarCarta(TdmCTe& dm, AutoridadeCTe& autoridade, int carta)
{
    if (!m_direitos.editar || !codigoAtual())
        return false;
    // The letter must belong to the current row: the code of a letter of another CT-e finds
    // nothing, and the method returns false before the engine is touched.
    const QVariantMap l
        = lerLinha(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_CARTA WHERE CODIGO = ? AND FK_CTE = ?"), {carta, codigoAtual()});
    if (l.isEmpty())
        return false;
    dm.ConfiguraCTe(kModelo);
    TVORaCTe& cte = dm.VORaCTe;
    if (!carregarDocumento(dm, linhaAtual().value(QStringLiteral("XML")).toString()))
        throw Erro(QStringLiteral("ERRO: Nenhum CT-e ou Chave Informada!"));
    TEventoCTe evento;
    // The key comes from the loaded document and the sequence from the letter's own row, so
    // sending the same letter again repeats its number instead of taking a new one.
    TInfEvento& e = novoEventoCTe(evento, m_dados, dm, cte.Conhecimentos().Items(0).NumID(), TpcnTpEvento::teCCe,
                                  l.value(QStringLiteral("SEQUENCIA")).toInt());
    e.detEvento.setxCondUso(QString());
    auto& i = e.detEvento.infCorrecao.New();
    i.grupoAlterado = l.value(QStringLiteral("GRUPO")).toString();
    i.campoAlterado = l.value(QStringLiteral("CAMPO")).toString();
    i.valorAlterado = l.value(QStringLiteral("VALOR")).toString();
    i.nroItemAlterado = 1;
    autoridade.enviarEvento(cte, evento);
    cte.ImprimirEvento();
    return true;
}

// Voids a range of numbers. It does not depend on the current row and writes nothing to
// CTE_MASTER.
bool ConsultaCTeOS::inutilizar(TdmCTe& dm, AutoridadeCTe& autoridade, const QString& ano, const QString& serie, const QString& inicial,
                               const QString& final, const QString& justificativa)
{
    if (!m_direitos.editar)
        return false;
    const struct {
        const QString& texto;
        const char* rotulo;
    } campos[] = {{ano, "Ano:"}, {serie, "Série:"}, {inicial, "Numeração Inicial:"}, {final, "Numeração Final:"}};
    // Filled in the order of the table above: year, series, first number, last number. The checks
    // and the call below use these positions.
    int n[4] = {};
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        n[k] = campos[k].texto.trimmed().toInt(&ok);
        // An empty field fails the conversion and is reported under its label; checking stops at
        // the first bad field. Zero passes here, which a series may need, and is refused for the
        // first number by the next check.
        if (!ok || n[k] < 0) {
            m_dialogos.mensagem(QStringLiteral("Informe um número válido em \"%1\"").arg(QString::fromUtf8(campos[k].rotulo)),
                                Dialogos::Tipo::Erro);
            return false;
        }
    }
    // A single number is a valid range: 10 to 10 passes, while 10 to 9 and 0 to 5 are refused.
    if (n[2] <= 0 || n[3] < n[2]) {
        m_dialogos.mensagem(QStringLiteral("A numeração final deve ser maior ou igual à inicial!"), Dialogos::Tipo::Erro);
        return false;
    }
    dm.ConfiguraCTe(kModelo);
    autoridade.inutilizar(dm.VORaCTe, cnpjDaEmpresa(m_dados), justificativa, n[0], n[1], n[2], n[3]);
    // Reached only if the call did not throw, so a refusal by the authority has to arrive as an
    // exception.
    m_dialogos.mensagem(QStringLiteral("Inutlização realizada com sucesso!"));
    return true;
}

// Prints from the stored XML, not from the row's columns, so a row without XML returns false. The
// edit right is not required.
bool ConsultaCTeOS::imprimir(TdmCTe& dm)
{
    const QString xml = codigoAtual() ? linhaAtual().value(QStringLiteral("XML")).toString() : QString();
    if (xml.trimmed().isEmpty())
        return false;
    dm.ConfiguraCTe(kModelo);
    carregarDocumento(dm, xml);
    // The report object is shared and outlives this call. The mark is set for a row in status '3'
    // and taken off after printing, so the next document does not come out as cancelled.
    dm.VORaCTeDACTeRL1.Cancelada = situacaoAtual() == QLatin1String("3");
    dm.VORaCTe.Conhecimentos().Imprimir();
    dm.VORaCTeDACTeRL1.Cancelada = false;
    return true;
}

// Writes the XML file and the PDF of the current row without sending anything to the printer; like
// imprimir, it needs a stored XML.
bool ConsultaCTeOS::gerarArquivos(TdmCTe& dm)
{
    const QString xml = codigoAtual() ? linhaAtual().value(QStringLiteral("XML")).toString() : QString();
    if (xml.trimmed().isEmpty())
        return false;
    dm.ConfiguraCTe(kModelo);
    carregarDocumento(dm, xml);
    dm.VORaCTe.Conhecimentos().Items(0).GravarXML();
    dm.VORaCTe.Conhecimentos().ImprimirPDF();
    return true;
}

// Loads the stored document so its PDF can be made, then leaves the queueing to
// enfileirarDacteWhatsApp. The row is read once, so XML, key and number belong together; without a
// stored XML nothing is queued.
bool ConsultaCTeOS::whatsapp(TdmCTe& dm)
{
    const QVariantMap h = codigoAtual() ? linhaAtual() : QVariantMap();
    if (h.value(QStringLiteral("XML")).toString().trimmed().isEmpty())
        return false;
    dm.ConfiguraCTe(kModelo);
    carregarDocumento(dm, h.value(QStringLiteral("XML")).toString());
    return enfileirarDacteWhatsApp(m_dados, m_dialogos, dm, h.value(QStringLiteral("CHAVE")).toString().trimmed(),
                                   h.value(QStringLiteral("NUMERO")).toString());
}

} // namespace quorel::cte
