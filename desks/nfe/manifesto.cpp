/*
 * Keeps a company's list of NF-e found through the DF-e distribution service and carries each one
 * from notice to purchase. Answers from ServicoManifesto are stored in NFE_MANIFESTO by
 * gravarDocumentos(), and localiza() reads them back into m_linhas using the current tab, column,
 * text and period. The actions work on the current row or on the loaded rows: they send an event,
 * fetch the full XML, or pass it to importarXml. SITUACAO records the progress: 'P' on arrival,
 * 'M' confirmed, 'D' disowned, 'C' when a purchase with that key exists. Row indexes and pointers
 * hold only until the next localiza().
 */
#include "desks/nfe/manifesto.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/like.h"
#include "issuing/dmnfe.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/messages/distdfe.h"
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QSqlQuery>

namespace quorel::issuing {

namespace {

// Drops punctuation and spaces, so "12.345-6" becomes "123456"; text without digits gives an empty
// string.
QString digitos(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

// A null QVariant typed as string, bound as SQL NULL. The list tells rows without XML by XML IS
// NULL, which an empty string might not satisfy.
QVariant nulo() { return QVariant(QMetaType::fromType<QString>()); }

// Indexed by idx, in the same order as the titles in tituloColuna(). The names go straight into
// the SQL text, so idx must stay within 0 to 7.
const char* const kColunas[] = {"ma.DT_ENTRADA", "ma.DT_EMISSAO", "ma.NUMERO", "ma.CHAVE", "ma.CNPJ", "ma.NOME", "ma.NSU", "ma.VALOR"};

// Talks to the real service through the shared TdmNFe. Each request is configured for "NFe" first,
// and its answer is then read from the component, so ler() must directly follow the query it
// belongs to.
class ServicoNFe : public ServicoManifesto {
public:
    explicit ServicoNFe(TDados& dados)
        : m_dm(TdmNFe::global(dados))
    {
    }
    RespostaDistribuicao porUltimoNSU(int uf, const QString& cnpj, const QString& ultNSU) override
    {
        m_dm.configurar(QStringLiteral("NFe"));
        m_dm.rodar([&](TVORaNFe& c) { c.DistribuicaoDFePorUltNSU(uf, cnpj, ultNSU); });
        return ler();
    }
    RespostaDistribuicao porChave(int uf, const QString& cnpj, const QString& chave) override
    {
        m_dm.configurar(QStringLiteral("NFe"));
        m_dm.rodar([&](TVORaNFe& c) { c.DistribuicaoDFePorChaveNFe(uf, cnpj, chave); });
        return ler();
    }
    void evento(const QString& chave, const QString& cnpj, int tipo) override
    {
        m_dm.configurar(QStringLiteral("NFe"));
        TVORaNFe& c = m_dm.VORaNFe();
        // The component keeps its events between calls. Emptying the list first means that only
        // this event is sent and that Evento[0] below is its answer.
        c.EventoNFe().Evento.Clear();
        TInfEvento& e = c.EventoNFe().Evento.New().InfEvento;
        e.setcOrgao(91);
        e.chNFe = digitos(chave);
        e.CNPJ = digitos(cnpj);
        e.dhEvento = QDateTime::currentDateTime();
        e.nSeqEvento = 1;
        // 5 disowns the note and 4 only acknowledges it; any other value, such as the 3 used by
        // the confirming methods, confirms the operation.
        e.tpEvento = tipo == 5 ? TpcnTpEvento::teManifDestDesconhecimento
                               : (tipo == 4 ? TpcnTpEvento::teManifDestCiencia : TpcnTpEvento::teManifDestConfirmacao);
        m_dm.rodar([](TVORaNFe& v) { v.EnviarEvento(1); });
        const auto& ret = c.EventoNFe().Evento[0].RetInfEvento;
        // A call that went through can still carry a refusal, so any status other than 135 or 136
        // is thrown with its reason. Callers then change the stored situation only after an
        // accepted event.
        if (ret.cStat != 135 && ret.cStat != 136)
            throw Erro(QStringLiteral("%1 - %2").arg(ret.cStat).arg(ret.xMotivo));
    }

private:
    RespostaDistribuicao ler()
    {
        const TRetDistDFeInt& r = m_dm.VORaNFe().WebServices().DistribuicaoDFe.retDistDFeInt();
        RespostaDistribuicao resp;
        resp.cStat = r.cStat;
        resp.xMotivo = r.xMotivo;
        resp.ultNSU = r.ultNSU;
        for (int i = 0; i < r.docZip.Count(); ++i) {
            const auto& d = r.docZip[i];
            DocumentoDistribuido doc;
            doc.nsu = d.NSU;
            // These fields come from the summary part of the answer, while the XML is the document
            // itself. Only a document of the schprocNFe schema counts as complete and may later be
            // stored as the note's XML.
            doc.chave = d.resDFe.chDFe;
            doc.cnpj = d.resDFe.CNPJCPF;
            doc.nome = d.resDFe.xNome;
            doc.ie = d.resDFe.IE;
            doc.valor = d.resDFe.vNF;
            doc.recebimento = d.resDFe.dhRecbto;
            doc.autorizado = d.resDFe.cSitDFe == TSituacaoDFe::snAutorizado;
            doc.xml = d.XML;
            doc.completo = d.schema == TSchemaDFe::schprocNFe;
            resp.documentos.append(doc);
        }
        return resp;
    }
    TdmNFe& m_dm;
};

} // namespace

// The caller owns the returned object; the TdmNFe behind it is the global one.
std::unique_ptr<ServicoManifesto> servicoManifestoNFe(TDados& dados) { return std::make_unique<ServicoNFe>(dados); }

// Brings an NSU to 15 digits by dropping leading zeros and padding again: "1234" and "0001234"
// both give "000000000001234". Empty text gives fifteen zeros. More than 15 significant digits are
// not cut.
QString nsu15(const QString& nsu)
{
    QString d = digitos(nsu);
    while (d.size() > 1 && d.startsWith(u'0'))
        d.remove(0, 1);
    return d.rightJustified(15, u'0');
}

// At equal width, text order is numeric order: as plain text "99" would beat "100", but padded to
// 15 digits "100" wins. The result is always in the padded form.
QString maiorNSU(const QString& a, const QString& b)
{
    const QString x = nsu15(a), y = nsu15(b);
    return x >= y ? x : y;
}

ManifestoLogica::ManifestoLogica(TDados& dados, Dialogos& dialogos, ServicoManifesto& servico)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_servico(servico)
{
    // The period runs from the first day of the current month to today: opened on 17 March, it
    // covers 1 to 17 March. Nothing is loaded until localiza() runs.
    ate = QDate::currentDate();
    de = QDate(ate.year(), ate.month(), 1);
}

QString ManifestoLogica::tituloColuna(int coluna)
{
    static const char* const t[] = {"Data Entrada", "Data Emissão", "Número", "Chave", "CNPJ", "Nome", "NSU", "Total"};
    // A column out of range is brought to the nearest end: -1 gives "Data Entrada" and 9 gives
    // "Total".
    return QString::fromUtf8(t[std::clamp(coluna, 0, 7)]);
}

void ManifestoLogica::clicarTitulo(int coluna)
{
    // Compared before idx changes: a second click on the same title reverses the order, while
    // another title starts descending.
    descendente = coluna == idx ? !descendente : true;
    idx = std::clamp(coluna, 0, 7);
    localiza();
}

// Rebuilds the list from the filter fields. The sort column also decides what is filtered: columns
// 0 and 1 use the period, 2 to 6 search the typed text, and 7 takes it as a minimum value. For
// columns 2 to 7 the period is not applied.
void ManifestoLogica::localiza()
{
    // The XML itself is not read for the list, only whether there is one; lerXml() fetches it for
    // a single row.
    QString sql = QStringLiteral("SELECT ma.CODIGO, ma.CHAVE, ma.SERIE, ma.NUMERO, ma.CNPJ, ma.NOME, ma.IE, ma.NSU, ma.SITUACAO, ma.VALOR, "
                                 "ma.DT_ENTRADA, ma.DT_EMISSAO, CASE WHEN ma.XML IS NULL THEN 0 ELSE 1 END FROM NFE_MANIFESTO ma "
                                 "WHERE ma.CODIGO > 0 AND ma.FK_EMPRESA = ?");
    QVariantList p {m_dados.idEmpresa};
    const QString t = texto.trimmed().toUpper().left(44);
    const bool parte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                           .toString()
                           .trimmed()
        == QLatin1String("S");
    if (idx <= 1) {
        sql += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(QString::fromLatin1(kColunas[idx]));
        p << de << ate;
    } else if (!t.isEmpty() && idx < 7) {
        // With PESQUISA_POR_PARTE set to 'S', key and name match anywhere in the text; the other
        // columns match from the start. So "SILVA" finds "JOSE SILVA" by name only with the option
        // on.
        const bool inicio = parte && (idx == 3 || idx == 5);
        sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(QString::fromLatin1(kColunas[idx]));
        p << QVariant(QString((inicio ? QStringLiteral("%") : QString()) + literalLike(t) + u'%'));
    } else if (!t.isEmpty() && idx == 7) {
        // A value that is not a number filters nothing rather than failing the list.
        if (const auto v = Currency::parse(QString(t).replace(u',', u'.'))) {
            sql += QStringLiteral(" AND ma.VALOR >= ?");
            p << v->toString(2);
        }
    }
    // Indexed by aba: pending, purchase made, confirmed, disowned, and last all situations without
    // a filter.
    static const char* const abas[] = {" AND ma.SITUACAO = 'P'", " AND ma.SITUACAO = 'C'", " AND ma.SITUACAO = 'M'",
                                       " AND ma.SITUACAO = 'D'", ""};
    sql += QString::fromLatin1(abas[aba]);
    sql += QStringLiteral(" ORDER BY %1 %2, ma.CODIGO").arg(QString::fromLatin1(kColunas[idx]), descendente ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    // The key is saved before the rows are cleared, since corrente() refers to them. It is used
    // below to select the same note again wherever it now stands; if the note left the list, the
    // first row is selected, or -1 when the list is empty.
    const QString chaveAtual = corrente() ? corrente()->chave : QString();
    m_linhas.clear();
    m_total = {};
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    while (q.next()) {
        LinhaManifesto l;
        l.codigo = q.value(0).toInt();
        l.chave = q.value(1).toString();
        l.serie = q.value(2).toString();
        l.numero = q.value(3).toString();
        l.cnpj = q.value(4).toString();
        l.nome = q.value(5).toString();
        l.ie = q.value(6).toString();
        l.nsu = q.value(7).toString();
        l.situacao = q.value(8).toString().trimmed();
        // A null value counts as zero in the row and in the total.
        l.valor = q.value(9).isNull() ? Currency() : dinheiroDe(q.value(9));
        l.entrada = q.value(10).toDate();
        l.emissao = q.value(11).toDate();
        l.temXml = q.value(12).toInt() == 1;
        m_total += l.valor;
        m_linhas.append(l);
    }
    atual = m_linhas.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].chave == chaveAtual)
            atual = i;
}

// Only a pending row may be answered, which keeps confirmar() and desconhecer() from sending a
// second event for a note already settled.
bool ManifestoLogica::podeManifestar() const { return corrente() && corrente()->situacao == QLatin1String("P"); }
// The XML is offered once the note is confirmed or already has its purchase, not while it is
// pending or after it was disowned.
bool ManifestoLogica::podeLerXml() const
{
    return corrente() && (corrente()->situacao == QLatin1String("M") || corrente()->situacao == QLatin1String("C"));
}

ManifestoLogica::Empresa ManifestoLogica::empresa() const
{
    Empresa e;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CNPJ, ULTIMONSU, ID_UF FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    if (q.next()) {
        // The CNPJ is stored with punctuation or without; the service calls get digits only. The
        // NSU is returned as stored, and consultaLote() pads it.
        e.cnpj = digitos(q.value(0).toString());
        e.ultimoNSU = q.value(1).toString();
        e.uf = q.value(2).toInt();
    }
    return e;
}

// Stores the documents of one answer and returns how many rows are new; documents already known
// are not counted, even when their XML is updated. With soAutorizados, those not authorised are
// passed over.
int ManifestoLogica::gravarDocumentos(const RespostaDistribuicao& r, bool soAutorizados)
{
    int inseridos = 0;
    Conexao& c = m_dados.Conexao;
    // The rows and the company's last NSU are written in one transaction. Were the NSU saved alone
    // and the rows lost, the next query would start after those documents and not bring them
    // again.
    c.emTransacao([&] {
        inseridos = 0;
        for (const DocumentoDistribuido& d : r.documentos) {
            const QString chave = digitos(d.chave);
            // The length is checked because the series and number below are cut out of the key by
            // position.
            if (chave.size() != 44 || (soAutorizados && !d.autorizado))
                continue;
            // Known to this company: not inserted again (a full document fills the stored XML).
            const QVariant existe = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM NFE_MANIFESTO WHERE CHAVE = ? AND FK_EMPRESA = ?"),
                                            {chave, m_dados.idEmpresa});
            if (existe.isValid()) {
                // Only a complete document replaces the stored XML; a summary arriving again
                // changes nothing. The situation stays as it is either way, so a confirmed note
                // does not return to pending.
                if (d.completo)
                    c.executar(QStringLiteral("UPDATE NFE_MANIFESTO SET XML = ? WHERE CODIGO = ?"), {d.xml, existe});
                continue;
            }
            c.executar(QStringLiteral("INSERT INTO NFE_MANIFESTO (CODIGO, CHAVE, SERIE, NUMERO, CNPJ, NOME, IE, NSU, VALOR, SITUACAO, FK_EMPRESA, "
                                      "FK_USUARIO, DT_ENTRADA, DT_EMISSAO, XML) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'P', ?, ?, CURRENT_DATE, ?, ?)"),
                       {m_dados.Numerador(QStringLiteral("NFE_MANIFESTO")), chave, chave.mid(22, 3), chave.mid(25, 9), d.cnpj.left(20),
                        d.nome.left(50), d.ie.left(20), d.nsu.left(20), d.valor.toString(2), m_dados.idEmpresa, m_dados.idUsuario,
                        d.recebimento.isValid() ? QVariant(d.recebimento.date()) : QVariant(QMetaType::fromType<QDate>()),
                        d.completo ? QVariant(d.xml) : nulo()});
            ++inseridos;
        }
        // The last NSU moves only forward: the answer's ultNSU, never a row's.
        if (!r.ultNSU.isEmpty()) {
            // Read inside the transaction and compared, so an answer with a lower NSU than the
            // stored one does not move the company back.
            const QString gravado = c.valor(QStringLiteral("SELECT ULTIMONSU FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
            c.executar(QStringLiteral("UPDATE EMPRESA SET ULTIMONSU = ? WHERE CODIGO = ?"), {maiorNSU(gravado, r.ultNSU), m_dados.idEmpresa});
        }
    });
    return inseridos;
}

// Asks for the documents after the last stored NSU, one request per call. True means the answer
// was stored and the list reloaded, even if no row was new; false means a message was shown.
bool ManifestoLogica::consultaLote()
{
    const Empresa e = empresa();
    aba = Pendentes;
    RespostaDistribuicao r;
    try {
        // A company without a stored NSU starts from zero, sent as fifteen zeros.
        r = m_servico.porUltimoNSU(e.uf, e.cnpj, nsu15(e.ultimoNSU.isEmpty() ? QStringLiteral("0") : e.ultimoNSU));
    } catch (const Erro& err) {
        m_dialogos.mensagem(QStringLiteral("Retorno:\r\nErro:") + err.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    if (r.cStat == 137 || (r.cStat != 138 && r.documentos.isEmpty())) {
        // Even when nothing was found, the answer may carry a newer NSU. It is kept so the next
        // query starts from there.
        if (r.cStat == 137 && !r.ultNSU.isEmpty())
            gravarDocumentos(r, false);
        m_dialogos.mensagem(r.xMotivo);
        return false;
    }
    gravarDocumentos(r, false);
    localiza();
    return true;
}

bool ManifestoLogica::consultaChave()
{
    const auto chave = m_dialogos.perguntar(QStringLiteral("Chave da NFe"), QStringLiteral("Digite a Chave"));
    if (!chave)
        return false;
    return consultaChave(*chave);
}

// Looks up a single note by its key and adds it to the list if it is authorised. It also returns
// false, without a message, when no row was inserted, for example because the key was already
// listed.
bool ManifestoLogica::consultaChave(const QString& chave)
{
    if (chave.trimmed().size() != 44) {
        m_dialogos.mensagem(QStringLiteral("Chave Inválida"));
        return false;
    }
    const Empresa e = empresa();
    aba = Pendentes;
    RespostaDistribuicao r;
    try {
        r = m_servico.porChave(e.uf, e.cnpj, chave.trimmed());
    } catch (const Erro& err) {
        m_dialogos.mensagem(QStringLiteral("Retorno:\r\nErro:") + err.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    if (r.cStat == 137 || r.documentos.isEmpty()) {
        m_dialogos.mensagem(r.xMotivo);
        return false;
    }
    // A key query answers one document: the NSU sequence of the company is not its business.
    r.ultNSU.clear();
    if (gravarDocumentos(r, true) == 0)
        return false;
    localiza();
    return true;
}

// Sends the event first and changes the row only after it was accepted, so a refused event leaves
// the situation as it was. It updates the row in memory but does not reload the list, which keeps
// the indexes steady for confirmarTodos(); callers run localiza() afterwards.
bool ManifestoLogica::manifestar(int linha, int tipo)
{
    const LinhaManifesto l = m_linhas[linha];
    try {
        m_servico.evento(l.chave, empresa().cnpj, tipo);
    } catch (const Erro& err) {
        m_dialogos.mensagem(err.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE NFE_MANIFESTO SET SITUACAO = ? WHERE CODIGO = ?"),
                             {tipo == 5 ? QStringLiteral("D") : QStringLiteral("M"), l.codigo});
    m_linhas[linha].situacao = tipo == 5 ? QStringLiteral("D") : QStringLiteral("M");
    return true;
}

bool ManifestoLogica::confirmar()
{
    if (!podeManifestar())
        return false;
    const bool ok = manifestar(atual, 3);
    localiza();
    return ok;
}

bool ManifestoLogica::confirmarTodos()
{
    if (m_linhas.isEmpty() || !m_dialogos.confirmar(QStringLiteral("Deseja confirmar TODAS as notas?")))
        return false;
    bool algum = false;
    // Goes through the loaded rows only, so the filter in use decides which notes "all" covers. A
    // refused note shows its message and the loop goes on.
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].situacao == QLatin1String("P"))
            algum = manifestar(i, 3) || algum;
    localiza();
    return algum;
}

bool ManifestoLogica::desconhecer()
{
    if (!podeManifestar() || !m_dialogos.confirmar(QStringLiteral("Confirma Desconhecimento da Nota ?")))
        return false;
    const bool ok = manifestar(atual, 5);
    localiza();
    return ok;
}

// More than a test: when the company has a purchase with this key, the note is also marked 'C' in
// the table. The rows in memory are not touched, so localiza() is needed to show it.
bool ManifestoLogica::GerouCompra(const QString& chave)
{
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 ID FROM COMPRA WHERE CHAVE = ? AND EMPRESA = ?"), {chave, m_dados.idEmpresa}).isValid())
        return false;
    m_dados.Conexao.executar(QStringLiteral("UPDATE NFE_MANIFESTO SET SITUACAO = 'C' WHERE CHAVE = ? AND FK_EMPRESA = ?"),
                             {chave, m_dados.idEmpresa});
    return true;
}

// Asks for the current note by its key and stores the complete document. A summary alone is not
// enough: it ends in a message with the notes on the download period, and the stored XML stays as
// it was.
bool ManifestoLogica::ConsultaXml()
{
    const LinhaManifesto* l = corrente();
    if (!l)
        return false;
    const QString notas = QStringLiteral("\r\n*  Só serão baixadas notas com até 90 dias de emissão\r\n*  Depois de confirmada pode ser que a NFe "
                                         "demore um pouco para ser liberada para download no portal nacional");
    const Empresa e = empresa();
    RespostaDistribuicao r;
    try {
        r = m_servico.porChave(e.uf, e.cnpj, l->chave);
    } catch (const Erro& err) {
        m_dialogos.mensagem(err.mensagem() + notas, Dialogos::Tipo::Erro);
        return false;
    }
    QString xml;
    // If several complete documents come back, the last one is used.
    for (const DocumentoDistribuido& d : r.documentos)
        if (d.completo)
            xml = d.xml;
    if (r.cStat == 137 || xml.isEmpty()) {
        m_dialogos.mensagem((r.xMotivo.isEmpty() ? QStringLiteral("Documento completo não disponível") : r.xMotivo) + notas,
                            Dialogos::Tipo::Erro);
        return false;
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE NFE_MANIFESTO SET XML = ? WHERE CODIGO = ?"), {xml, l->codigo});
    m_linhas[atual].temXml = true;
    return true;
}

// Hands the current note's XML to importarXml, downloading it first if needed. True means the XML
// was handed over, or the message shown when no handler is set, not that a purchase was made.
bool ManifestoLogica::lerXml()
{
    const LinhaManifesto* l = corrente();
    if (!l) {
        m_dialogos.mensagem(QStringLiteral("Não existe xml a p/ ser lido!"));
        return false;
    }
    // A copy, because the key is needed again after importarXml, which may run code that reloads
    // the rows.
    const QString chave = l->chave;
    if (GerouCompra(chave) && !m_dialogos.confirmar(QStringLiteral("Compra já foi gerada, deseja continuar?"))) {
        localiza();
        return false;
    }
    QString xml = m_dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFE_MANIFESTO WHERE CODIGO = ?"), {l->codigo}).toString();
    bool valido = false;
    if (!xml.isEmpty()) {
        try {
            TNFe nfe;
            // Stored text counts only if it parses as an NF-e with at least one item; an empty,
            // broken or summary XML leads to a new download.
            valido = nfe.SetXMLString(xml) && nfe.Det.Count() > 0;
        } catch (const Erro&) {
            valido = false;
        }
    }
    if (!valido) {
        // ConsultaXml() does not reload the rows, so l still points to the same note when the new
        // XML is read back.
        if (!ConsultaXml())
            return false;
        xml = m_dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFE_MANIFESTO WHERE CODIGO = ?"), {l->codigo}).toString();
    }
    if (importarXml)
        importarXml(xml);
    else
        m_dialogos.mensagem(QStringLiteral("Em construção"));
    // Asked again after the import: if a purchase now exists, the note becomes 'C', and localiza()
    // shows it or drops it from a tab it no longer fits.
    GerouCompra(chave);
    localiza();
    return true;
}

} // namespace quorel::issuing
