/*
 * Runs the NF-e list window: a table of tabs and a table of buttons drive what is shown, and
 * executar sends each button's action to its method or to the outrasAcoes hook. AbrirConsulta
 * narrows the query to a status, carregarRegistros turns the rows into LinhaConsNFe records, and
 * the operations work on the record corrente() returns. Cancelling, voiding, recovering and
 * correction letters pair a call to m_nfe with database changes, and the order of the two decides
 * what survives a failure. Cloning works on the database alone. E-mail, messaging and reports read
 * the stored XML or the loaded records.
 */
#include "desks/nfe/nfe_consulta.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "issuing/dmnfe.h"
#include "issuing/email_documento.h"
#include "issuing/nfce/acoes_nfce.h"
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/transmissao_nfe.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <Qt>

namespace quorel::issuing {

namespace {

// The XML blobs stay out of the list (a hundred thousand rows); an operation reads its row's XML.
const QString kSqlListaNFe = QStringLiteral(
    "SELECT NFE.CODIGO, NFE.NUMERO, NFE.SERIE, NFE.DATA_EMISSAO, NFE.DATA_SAIDA, NFE.NOME, NFE.CHAVE, NFE.PROTOCOLO, "
    "NFE.TOTAL, NFE.SITUACAO, NFE.MOVIMENTO, NFE.ID_CLIENTE, NFE.FKVENDA, NFE.TRIB_FED, NFE.TRIB_EST, NFE.TRIB_MUN, "
    "NFE.TRIB_IMP, PES.RAZAO, PES.EMAIL1, PES.WHATSAPP FROM NFE_MASTER NFE "
    "LEFT JOIN PESSOA PES ON PES.CODIGO = NFE.ID_CLIENTE WHERE NFE.SITUACAO IN ('1','2','3','4','5','6','7') /*where*/");

// Several columns carry two expressions: the cast one is compared with the typed text, and the
// bare column at the end is kept apart from it, so the cast does not stand in for the column
// itself. The status, company and period conditions are not here; they come from AbrirConsulta and
// the constructor's settings.
QList<ColunaLista> colunasNFe()
{
    // A number is searched from its first digit whatever the company's setting; the emission
    // date column searches the number too (its dates are the period's).
    // Typed text is bound with the length of what it is compared to: the casts leave room for
    // the 44 characters of the box and the pattern's wildcards.
    const QString numero = QStringLiteral("CAST(NFE.NUMERO AS VARCHAR(100))");
    return {
        {QStringLiteral("Número"), QStringLiteral("NUMERO"), numero, TipoColuna::TextoInicio, 60, {}, QStringLiteral("NFE.NUMERO")},
        {QStringLiteral("Dt.Emissão"), QStringLiteral("DATA_EMISSAO"), numero, TipoColuna::TextoInicio, 70, {}, QStringLiteral("NFE.DATA_EMISSAO")},
        {QStringLiteral("Dt.Saída"), QStringLiteral("DATA_SAIDA"), QStringLiteral("NFE.DATA_SAIDA"), TipoColuna::Data, 80},
        {QStringLiteral("Cliente"), QStringLiteral("RAZAO"), QStringLiteral("CAST(PES.RAZAO AS VARCHAR(200))"), TipoColuna::Texto, 280, {}, QStringLiteral("PES.RAZAO")},
        {QStringLiteral("Chave"), QStringLiteral("CHAVE"), QStringLiteral("CAST(NFE.CHAVE AS VARCHAR(100))"), TipoColuna::Texto, 260, {}, QStringLiteral("NFE.CHAVE")},
        {QStringLiteral("Protocolo"), QStringLiteral("PROTOCOLO"), QStringLiteral("CAST(NFE.PROTOCOLO AS VARCHAR(100))"), TipoColuna::Texto, 90, {}, QStringLiteral("NFE.PROTOCOLO")},
        {QStringLiteral("Total"), QStringLiteral("TOTAL"), QStringLiteral("NFE.TOTAL"), TipoColuna::Valor, 90},
    };
}

// One tab of the list: its caption, the NFE_MASTER.SITUACAO value it filters on, and the
// upper-case label used in reports. The texts are UTF-8 literals, so they must be read with
// fromUtf8 or the accents break.
struct AbaNFe {
    const char* aba;
    QChar situacao;
    const char* rotulo;
};

// The position in this table is the tab index: abas() gives the captions in this order and
// situacaoDaAba() indexes straight into it, so moving a row moves the tab and its status together.
// A new status also has to be added to the IN list of kSqlListaNFe, or its tab stays empty.
const AbaNFe kAbasNFe[] = {
    {"Transmitida", u'2', "TRANSMITIDA"},
    {"Aberta", u'1', "ABERTA"},
    {"Cancelada", u'3', "CANCELADA"},
    {"Duplicidade", u'4', "DUPLICIDADE"},
    {"Inutilizada", u'5', "INUTILIZADA"},
    {"Denegada", u'6', "DENEGADA"},
    {"Contingência", u'7', "CONTINGÊNCIA"},
};

// One button: its action, shortcut key, caption and the tabs where it shows. The tabs are given as
// status characters, not as tab positions.
struct BotaoConsNFe {
    ConsNFeLogica::Acao acao;
    int tecla;
    const char* legenda;
    const char* abas; // the statuses of the tabs where it shows; empty: always
};

// The last column is read character by character: "237" shows Imprimir on the tabs of statuses 2,
// 3 and 7, that is Transmitida, Cancelada and Contingência. An empty text shows the button on all
// tabs. acoes() returns the actions in the order of these rows.
const BotaoConsNFe kBotoesConsNFe[] = {
    {ConsNFeLogica::Acao::Novo, Qt::Key_F2, "F2\nNovo", ""},
    {ConsNFeLogica::Acao::Alterar, Qt::Key_F3, "F3\nAlterar", "1"},
    {ConsNFeLogica::Acao::Cancelar, Qt::Key_F4, "F4\nCancelar", "2"},
    {ConsNFeLogica::Acao::Inutilizar, Qt::Key_F5, "F5\nInutilizar", ""},
    {ConsNFeLogica::Acao::Recuperar, Qt::Key_F6, "F6\nRecuperar", "4"},
    {ConsNFeLogica::Acao::Imprimir, Qt::Key_F7, "F7\nImprimir", "237"},
    {ConsNFeLogica::Acao::CCe, Qt::Key_F8, "F8\nCCe", "2"},
    {ConsNFeLogica::Acao::Email, Qt::Key_F9, "F9\nEmail", "2"},
    {ConsNFeLogica::Acao::Relatorio, Qt::Key_F10, "F10\nRelatório", ""},
    {ConsNFeLogica::Acao::Duplicar, Qt::Key_F11, "F11\nDuplicar", "23"},
    {ConsNFeLogica::Acao::FecharMes, Qt::Key_F12, "F12\nFechar Mês", "2"},
    {ConsNFeLogica::Acao::Whats, Qt::Key_E, "Ctrl+E Enviar", "2"},
};

// Finds the button's row by a linear search, which is enough for a table this small.
const BotaoConsNFe& botaoConsNFe(ConsNFeLogica::Acao a)
{
    for (const BotaoConsNFe& b : kBotoesConsNFe)
        if (b.acao == a)
            return b;
    // An action without a row falls back to the first one, Novo, so the function can return a
    // reference in all cases. An action added to the enum needs its own row, or it would take
    // Novo's caption, key and visibility.
    return kBotoesConsNFe[0];
}

// Turns the text of a screen field into a number or throws a message the user can read. Outer
// spaces are accepted, so " 12 " gives 12, while an empty text, "12a" or a value beyond the int
// range throws with the text as typed.
int inteiroDoCampoNFe(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

// The status of each tab, in the tabs' order.
QString situacoesDasAbas()
{
    // With the present table the result is "2134567". The constructor hands it to the base list,
    // so the base sees the statuses in the same order as the tabs.
    QString r;
    for (const AbaNFe& a : kAbasNFe)
        r += a.situacao;
    return r;
}

} // namespace

// Compares the whole status text, so it relies on carregarRegistros and dadosArquivo having
// trimmed it. A status outside the table gives an empty label rather than an error.
QString LinhaConsNFe::rotuloSituacao() const
{
    for (const AbaNFe& a : kAbasNFe)
        if (situacao == QString(a.situacao))
            return QString::fromUtf8(a.rotulo);
    return {};
}

// The base class receives everything specific to this list: the SQL, the columns, the company and
// date fields, the tab statuses and the caption of the total. m_nfe is kept by the object and used
// by the fiscal operations.
ConsNFeLogica::ConsNFeLogica(TDados& dados, Dialogos& dialogos, TdmNFe& nfe)
    : ListaFiscalLogicaDe(dados, dialogos,
                          {QStringLiteral("TfrmConsNFe"), kSqlListaNFe, colunasNFe(), QStringLiteral("NFE.FKEMPRESA"),
                           QStringLiteral("NFE.DATA_EMISSAO"), situacoesDasAbas(), QStringLiteral("TOTAL DE NF-E  |  ")})
    , m_nfe(nfe)
{
    // The default PDF writer is a replaceable function, and whats() calls it through this member.
    // It captures this, so it must not be kept beyond the life of the object.
    pdfDaNota = [this](const LinhaConsNFe& l) { return gravarPdfDaNota(l); };
}

ConsNFeLogica::~ConsNFeLogica() = default;

// ---- Tabs and buttons ----------------------------------------------------------------------

QStringList ConsNFeLogica::abas()
{
    QStringList r;
    for (const AbaNFe& a : kAbasNFe)
        r << QString::fromUtf8(a.aba);
    return r;
}

// An index outside the table, such as -1 when no tab is selected, counts as status 2, the one of
// the first tab.
QChar ConsNFeLogica::situacaoDaAba(int aba)
{
    return aba >= 0 && aba < int(std::size(kAbasNFe)) ? kAbasNFe[aba].situacao : u'2';
}

// Looks for the current tab's status character in the button's list. On the Aberta tab the
// character is '1', so Alterar ("1") shows and Duplicar ("23") does not.
bool ConsNFeLogica::visivel(Acao a) const
{
    const QString abas = QString::fromLatin1(botaoConsNFe(a).abas);
    return abas.isEmpty() || abas.contains(situacaoDaAba(m_aba));
}

QString ConsNFeLogica::legendaBotao(Acao a)
{
    return QString::fromUtf8(botaoConsNFe(a).legenda);
}

int ConsNFeLogica::teclaDe(Acao a)
{
    return botaoConsNFe(a).tecla;
}

// The list is built once, on the first call, and later calls return a reference to the same
// object.
const QList<ConsNFeLogica::Acao>& ConsNFeLogica::acoes()
{
    static const QList<Acao> todas = [] {
        QList<Acao> r;
        for (const BotaoConsNFe& b : kBotoesConsNFe)
            r << b.acao;
        return r;
    }();
    return todas;
}

// Actions leave by two paths. Those that break out of the switch reach localiza(), so the list is
// read again whether they succeeded or not; the others return at once and take care of any refresh
// themselves. Actions without a case go to outrasAcoes and do nothing when that hook is not set.
bool ConsNFeLogica::executar(Acao a, QWidget* pai)
{
    bool feito = false;
    switch (a) {
    case Acao::Cancelar: feito = cancelar(); break;
    case Acao::Recuperar: feito = recuperar(); break;
    case Acao::Duplicar:
        // The window opens the copy in the editor.
        if (outrasAcoes)
            return outrasAcoes(*this, a, pai);
        // Without the hook the row is still copied, and success is a new code above zero; clonar()
        // has already reopened the list by then.
        return clonar() > 0;
    case Acao::Whats: return whats();
    case Acao::Email: return email(pai);
    case Acao::Relatorio: return relatorio(pai);
    default:
        if (outrasAcoes)
            return outrasAcoes(*this, a, pai);
        return false;
    }
    localiza();
    return feito;
}

// ---- Search and list --------------------------------------------------------------------

void ConsNFeLogica::AbrirConsulta()
{
    // The conditions are rebuilt from scratch on each opening, otherwise those of the previous
    // search would pile up. They must be in place before the base method runs, as it is the one
    // that opens the query.
    FParamSelecao.Clear();
    FParamSelecao.Add(QStringLiteral("NFE.SITUACAO = :SITUACAO"));
    // When the search is by exit date, the period is applied to DATA_SAIDA too, through parameters
    // of its own that take the same two dates as the screen's period.
    if (idx() == Saida) {
        FParamSelecao.Add(QStringLiteral("NFE.DATA_SAIDA BETWEEN :SAIDA_INICIO AND :SAIDA_FIM"));
        setParametro(QStringLiteral("SAIDA_INICIO"), dataInicio());
        setParametro(QStringLiteral("SAIDA_FIM"), dataFim());
    }
    ListaLogica::AbrirConsulta();
}

// Copies the open query into m_registros, so that the operations and reports work on plain values
// and not on the cursor. Texts are trimmed here, which the exact status comparisons elsewhere
// depend on.
void ConsNFeLogica::carregarRegistros()
{
    m_registros.clear();
    Dataset& d = qryDefault();
    for (d.primeiro(); !d.eof(); d.proximo()) {
        LinhaConsNFe l;
        l.codigo = int(d.inteiro(QStringLiteral("CODIGO")));
        l.numero = int(d.inteiro(QStringLiteral("NUMERO")));
        l.serie = d.texto(QStringLiteral("SERIE")).trimmed();
        l.emissao = d.valor(QStringLiteral("DATA_EMISSAO")).toDate();
        l.saida = d.valor(QStringLiteral("DATA_SAIDA")).toDate();
        l.nome = d.texto(QStringLiteral("NOME")).trimmed();
        l.razao = d.texto(QStringLiteral("RAZAO")).trimmed();
        l.chave = d.texto(QStringLiteral("CHAVE")).trimmed();
        l.protocolo = d.texto(QStringLiteral("PROTOCOLO")).trimmed();
        l.situacao = d.texto(QStringLiteral("SITUACAO")).trimmed();
        l.movimento = d.texto(QStringLiteral("MOVIMENTO")).trimmed();
        l.email = d.texto(QStringLiteral("EMAIL1")).trimmed();
        l.whatsapp = d.texto(QStringLiteral("WHATSAPP")).trimmed();
        l.total = d.dinheiro(QStringLiteral("TOTAL"));
        l.tribFed = d.dinheiro(QStringLiteral("TRIB_FED"));
        l.tribEst = d.dinheiro(QStringLiteral("TRIB_EST"));
        l.tribMun = d.dinheiro(QStringLiteral("TRIB_MUN"));
        l.tribImp = d.dinheiro(QStringLiteral("TRIB_IMP"));
        l.cliente = int(d.inteiro(QStringLiteral("ID_CLIENTE")));
        l.venda = int(d.inteiro(QStringLiteral("FKVENDA")));
        m_registros << l;
    }
    // Called last, when m_registros is complete.
    registrosLidos();
}

// Clearing comes before the test for a current row, so an empty list also empties the items and
// does not leave those of the note shown before.
void ConsNFeLogica::recarregarItens()
{
    m_itens.clear();
    const LinhaConsNFe* l = corrente();
    if (!l)
        return;
    // The product's present description wins; the one stored in the item is used when the product
    // no longer exists or has none. The LEFT JOIN keeps such items in the result.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT D.ITEM, D.COD_BARRA, COALESCE(P.DESCRICAO, D.DESCRICAO), D.QTD, D.UNIDADE, D.PRECO, D.TOTAL "
                       "FROM NFE_DETALHE D LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.FKNFE = ? ORDER BY D.ITEM"),
        {l->codigo});
    while (q.next()) {
        ItemConsNFe i;
        i.item = q.value(0).toInt();
        i.codBarra = q.value(1).toString().trimmed();
        i.descricao = q.value(2).toString().trimmed();
        i.qtd = Currency::fromDouble(q.value(3).toDouble());
        i.unidade = q.value(4).toString().trimmed();
        i.preco = Currency::fromDouble(q.value(5).toDouble());
        i.total = Currency::fromDouble(q.value(6).toDouble());
        m_itens << i;
    }
}

void ConsNFeLogica::mostrarErro(const std::exception& e)
{
    m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
}

// Reads the series from the company's record, with "1" for a missing or blank value. ClonarNFe and
// the voiding panel both rely on this never being empty.
QString ConsNFeLogica::serieEmpresa()
{
    const QVariant s = m_dados.Conexao.valor(QStringLiteral("SELECT NFE_SERIE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    const QString t = s.toString().trimmed();
    return t.isEmpty() ? QStringLiteral("1") : t;
}

// ---- F2 / F3 ------------------------------------------------------------------------------

bool ConsNFeLogica::podeAlterar(const QString& situacao)
{
    // Status 1 is an open note, 4 a duplicate and 7 one in contingency. This test is wider than
    // the F3 button, which shows on the tab of status 1 alone.
    return situacao == u"1" || situacao == u"4" || situacao == u"7";
}

// Gives the code to open in the editor, or nothing. The user gets a message when the status
// forbids the change, but not when there is no current row.
std::optional<int> ConsNFeLogica::codigoParaAlterar()
{
    const LinhaConsNFe* l = corrente();
    if (!l)
        return std::nullopt;
    if (!podeAlterar(l->situacao)) {
        m_dialogos.mensagem(QStringLiteral("Não é possivel alterar NFe Transmitida!"), Dialogos::Tipo::Aviso);
        return std::nullopt;
    }
    return l->codigo;
}

// ---- F4 -----------------------------------------------------------------------------------

ConsNFeLogica::Estorno ConsNFeLogica::EstornaNFe(int codigo)
{
    // Undoes in the database what the authorisation produced: stock, cash book and receivables. It
    // opens no transaction of its own, so the caller must hold one, as cancelar() does; otherwise
    // a failure halfway would leave the stock returned and the money still recorded.
    Conexao& c = m_dados.Conexao;
    QSqlQuery q = c.executar(QStringLiteral("SELECT N.MOVIMENTO, COALESCE(N.FKVENDA, 0), E.EXIBE_ESTOQUE_FISCAL FROM NFE_MASTER N "
                                            "LEFT JOIN EMPRESA E ON E.CODIGO = N.FKEMPRESA WHERE N.CODIGO = ? AND N.FKEMPRESA = ?"),
                             {codigo, m_dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    const QString mov = q.value(0).toString().trimmed();
    const int venda = q.value(1).toInt();
    // Anything other than "S", including the null of a company not found by the LEFT JOIN, becomes
    // "N".
    const QString fiscal = q.value(2).toString().trimmed() == u"S" ? QStringLiteral("S") : QStringLiteral("N");
    q.finish();
    // Only what moved comes back: the items the authorisation moved ("2") are marked as
    // reversed, so a second attempt reverses nothing twice.
    const int movidos = c.valor(QStringLiteral("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND SITUACAO = '2'"), {codigo}).toInt();
    // A movement other than E or S has no opposite, so the stock is left alone even when there are
    // moved items.
    if (movidos > 0 && (mov == u"E" || mov == u"S")) {
        // The reversal is a movement the other way: a note that came in (E) is undone by an exit
        // (S), and one that went out by an entry.
        const QChar contrario = mov == u"E" ? u'S' : u'E';
        TDMEstoque estoque(m_dados);
        estoque.AtualizaEstoqueFiscal(QStringLiteral("NFE"), codigo, fiscal, contrario);
        estoque.AtualizaEstoqueReal(QStringLiteral("NFE"), codigo, venda, contrario);
    }
    // This must follow the count and the stock calls, because status '2' is the evidence that an
    // item moved. Once all items are '3', a second call counts zero and skips the stock block.
    c.executar(QStringLiteral("UPDATE NFE_DETALHE SET SITUACAO = '3' WHERE FKNFE = ?"), {codigo});

    Estorno e;
    // The cash-book row its authorisation wrote (the NF-e's cash part) goes with it: the money
    // did not come in for a document that no longer stands.
    e.caixa = dinheiroDe(c.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) "
                                                "FROM CAIXA WHERE FK_NFE = ?"),
                                 {codigo}));
    c.executar(QStringLiteral("DELETE FROM CAIXA WHERE FK_NFE = ?"), {codigo});

    // Receivables on which something was received stay; the shop settles them by hand.
    QSqlQuery r = c.executar(QStringLiteral("SELECT CODIGO, DOC FROM CRECEBER WHERE FK_NFE = ? AND (COALESCE(VRECEBIDO, 0) <> 0 "
                                            "OR DATA_RECEBIMENTO IS NOT NULL) ORDER BY CODIGO"),
                             {codigo});
    // The user has to recognise these receivables, so the document number is listed, and the row's
    // code when that number is blank.
    while (r.next()) {
        const QString doc = r.value(1).toString().trimmed();
        e.mantidos << (doc.isEmpty() ? QString::number(r.value(0).toInt()) : doc);
    }
    r.finish();
    // The condition is the exact opposite of the one in the query above, nulls included, so a
    // receivable is either listed as kept or deleted here. Change both together. The number of
    // deleted rows goes into the message.
    e.receber = c.executar(QStringLiteral("DELETE FROM CRECEBER WHERE FK_NFE = ? AND COALESCE(VRECEBIDO, 0) = 0 AND DATA_RECEBIMENTO IS NULL"),
                           {codigo})
                    .numRowsAffected();
    return e;
}

// Builds the part of the message that tells what was undone, one line per subject. Subjects with
// nothing to tell are left out, so the text can be empty and the caller then adds no blank lines.
QString ConsNFeLogica::textoEstorno(const Estorno& e)
{
    QStringList r;
    if (const QString caixa = textoEstornoCaixa(e.caixa); !caixa.isEmpty())
        r << caixa;
    if (e.receber > 0)
        r << QStringLiteral("Contas a receber excluídas: %1.").arg(e.receber);
    if (!e.mantidos.isEmpty())
        r << QStringLiteral("Contas a receber com valor recebido não foram excluídas: ") + e.mantidos.join(QStringLiteral(", "));
    return r.join(u'\n');
}

bool ConsNFeLogica::cancelar()
{
    const LinhaConsNFe* l = corrente();
    if (!l)
        return false;
    // The code is taken before the prompt opens, and what follows uses this value and not the
    // pointer to the current row.
    const int codigo = l->codigo;
    const std::optional<QString> justificativa
        = m_dialogos.perguntar(QStringLiteral("Cancelamento"), QStringLiteral("Justificativa do Cancelamento"), QString());
    Estorno estorno;
    try {
        const QString xml = m_dados.Conexao
                                .valor(QStringLiteral("SELECT XML FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                       {codigo, m_dados.idEmpresa})
                                .toString();
        // The status the consult confirms, the stock back and the receivables removed: one
        // transaction. Should the local part fail, the authority's cancellation is recorded by
        // the next attempt from the consult's 101.
        Transacao t(m_dados.Conexao);
        // A refusal leaves before EstornaNFe and the commit, so stock, cash and receivables stay
        // as they were. The "3" is the cancelled status, the same one the Cancelada tab filters
        // on.
        if (!m_nfe.CancelaNFe(xml, justificativa.value_or(QString()), codigo, QStringLiteral("NFe"), QStringLiteral("3")))
            return false;
        estorno = EstornaNFe(codigo);
        t.commit();
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    // The message waits until the try block has ended, so the transaction is not held open while
    // the user reads it.
    QString msg = QStringLiteral("Cancelamento realizado com sucesso!");
    if (const QString estornado = textoEstorno(estorno); !estornado.isEmpty())
        msg += QStringLiteral("\n\n") + estornado;
    m_dialogos.mensagem(msg);
    return true;
}

// ---- F5 -----------------------------------------------------------------------------------

ConsNFeLogica::Inutilizacao ConsNFeLogica::painelInutilizacao(const QDate& hoje) const
{
    // Fills the voiding panel with starting values. The current row's number is both ends of the
    // range, so note 120 proposes 120 to 120; with no current row both fields stay blank and must
    // be typed.
    Inutilizacao p;
    p.ano = QString::number(hoje.year());
    p.modelo = QStringLiteral("55");
    // serieEmpresa() is not a const method although it only reads, hence the cast.
    p.serie = const_cast<ConsNFeLogica*>(this)->serieEmpresa();
    if (const LinhaConsNFe* l = corrente())
        p.inicial = p.final = QString::number(l->numero);
    p.justificativa = QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO");
    return p;
}

// Voids a range of numbers, first with the authority and then in the database, so rows are not
// marked as voided when the authority refuses. The numbers refused by InutilizaNFe do not make the
// operation fail; they are listed in the final message.
bool ConsNFeLogica::inutilizar(const Inutilizacao& p)
{
    QList<int> recusados;
    try {
        const int inicial = inteiroDoCampoNFe(p.inicial);
        const int final = inteiroDoCampoNFe(p.final);
        // Called just for its exception: the series must be numeric, but the text itself is what
        // is sent and stored. All three checks come before the call to the authority.
        inteiroDoCampoNFe(p.serie);
        const QString cnpj = m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
        if (!m_nfe.Inutilizar(p.justificativa, cnpj, p.ano, p.modelo, p.serie, inicial, final, QStringLiteral("NFe")))
            throw Erro(QStringLiteral("Inutilização não realizada."));
        recusados = InutilizaNFe(p.serie.trimmed(), inicial, final);
        // The authority's answer left in the voiding folder ("<identifier digits>-inu.xml") is
        // not kept once the range is recorded; the processed record ("-procInutNFe.xml") stays.
        TNFeInutilizacao& servico = m_nfe.VORaNFe().WebServices().Inutilizacao;
        // An identifier starts with two letters, which mid(2) drops to form the file name. With
        // nothing after them there is no file to look for.
        if (servico.ID.size() > 2) {
            TArquivosConfNFe& arq = m_nfe.VORaNFe().Configuracoes().Arquivos();
            // When files are separated by CNPJ the folder depends on the one just used in the
            // service, so it is asked for with that CNPJ.
            QString pasta = arq.SepararPorCNPJ ? arq.GetPathInu(servico.CNPJ) : arq.GetPathInu();
            if (!pasta.isEmpty() && !pasta.endsWith(u'/'))
                pasta += u'/';
            const QString resposta = pasta + servico.ID.mid(2) + QStringLiteral("-inu.xml");
            if (QFileInfo(resposta).isFile())
                QFile::remove(resposta);
        }
    } catch (const std::exception& e) {
        mostrarErro(e);
        // The list is refreshed after an error too, since the failure may have come after the
        // range was recorded.
        localiza();
        return false;
    }
    QString msg = QStringLiteral("Inutilizado com sucesso!");
    if (!recusados.isEmpty()) {
        QStringList n;
        for (const int r : recusados)
            n << QString::number(r);
        msg += QStringLiteral("\n\nNúmeros que não estavam em aberto não foram alterados: ") + n.join(QStringLiteral(", "));
    }
    m_dialogos.mensagem(msg);
    localiza();
    return true;
}

// Records a voided range in NFE_MASTER and returns the numbers it left untouched. For 10 to 12,
// with 10 open, 11 transmitted and 12 absent: 10 becomes status 5 and loses its items, 11 is
// returned as refused, and 12 gets a new row with status 5. An inverted range does nothing.
QList<int> ConsNFeLogica::InutilizaNFe(const QString& serie, int inicial, int final)
{
    QList<int> recusados;
    if (final < inicial)
        return recusados;
    Conexao& c = m_dados.Conexao;
    const int empresa = m_dados.idEmpresa;
    c.emTransacao([&] {
        // The clear is inside the transaction body, so running the body again would start from an
        // empty list.
        recusados.clear();
        for (int n = inicial; n <= final; ++n) {
            QSqlQuery q = c.executar(QStringLiteral("SELECT CODIGO, SITUACAO FROM NFE_MASTER WHERE FKEMPRESA = ? AND SERIE = ? AND NUMERO = ? "
                                                    "ORDER BY CODIGO"),
                                     {empresa, serie, n});
            // Tells a number that has rows, whatever their status, from one that was never used.
            // Only the latter gets a new row below, so no number gains a second record here.
            bool achou = false;
            while (q.next()) {
                achou = true;
                const int codigo = q.value(0).toInt();
                const QString situacao = q.value(1).toString().trimmed();
                // Already voided: neither changed nor reported, which lets the same range be
                // recorded twice with the same result.
                if (situacao == u"5")
                    continue;
                if (situacao != u"1") {
                    recusados << n;
                    continue;
                }
                c.executar(QStringLiteral("UPDATE NFE_MASTER SET SITUACAO = '5' WHERE CODIGO = ?"), {codigo});
                c.executar(QStringLiteral("DELETE FROM NFE_DETALHE WHERE FKNFE = ?"), {codigo});
            }
            q.finish();
            if (achou)
                continue;
            // An unused number gets a placeholder row, so the sequence shows no gap and the number
            // appears on the Inutilizada tab. It has zero totals, no customer and a fixed text in
            // place of the key.
            const int codigo = m_dados.Numerador(QStringLiteral("NFE_MASTER"));
            c.executar(QStringLiteral("INSERT INTO NFE_MASTER (CODIGO, NUMERO, CHAVE, MODELO, SERIE, DATA_EMISSAO, DATA_SAIDA, ID_EMITENTE, "
                                      "FKEMPRESA, ID_CLIENTE, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, SUBTOTAL, TOTAL, SITUACAO) "
                                      "VALUES (?, ?, 'CHAVE NÃO GERADA', '55', ?, CURRENT_DATE, CURRENT_DATE, ?, ?, 0, 0, 0, 0, 0, 0, '5')"),
                       {codigo, n, serie, empresa, empresa});
        }
    });
    return recusados;
}

// ---- F6 -----------------------------------------------------------------------------------

bool ConsNFeLogica::recuperar()
{
    const LinhaConsNFe* l = corrente();
    if (!l)
        return false;
    // The row is copied because its code and taxes are needed through the whole operation.
    const LinhaConsNFe linha = *l;
    try {
        const QString xml = m_dados.Conexao
                                .valor(QStringLiteral("SELECT XML FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                       {linha.codigo, m_dados.idEmpresa})
                                .toString();
        // The status the consult gives and the stock it moves commit together.
        Transacao t(m_dados.Conexao);
        // The tax amounts go in the order municipal, state, federal, the reverse of the order used
        // by the PDF and e-mail calls here. The federal amount includes the import part: 10.00 of
        // TRIB_FED and 2.50 of TRIB_IMP are passed as 12.50.
        const QString situacao = m_nfe.RecuperaNFe(linha.codigo, xml, QStringLiteral("NFe"), linha.tribMun, linha.tribEst, linha.tribFed + linha.tribImp);
        // Stock moves only when the consult ends in status 2, the transmitted one. Any other
        // result is committed without touching stock.
        if (situacao == u"2")
            movimentarEstoqueNFe(m_dados, linha.codigo);
        t.commit();
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    return true;
}

// ---- F8 -----------------------------------------------------------------------------------

int ConsNFeLogica::proximaSequenciaCarta(int nfe)
{
    // The first letter of a note gets 1, and a note with letters 1 and 2 gets 3. The answer holds
    // only while nobody else inserts, so enviarCarta() calls this after locking the note's row.
    return m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(MAX(SEQUENCIA), 0) FROM NFE_CARTA WHERE FK_NFE = ?"), {nfe}).toInt() + 1;
}

bool ConsNFeLogica::enviarCarta(const QString& correcao)
{
    const LinhaConsNFe* l = corrente();
    if (!l)
        return false;
    const LinhaConsNFe linha = *l;
    int sequencia = 0;
    try {
        // The letter's row is kept even when the send fails: the next letter takes the next
        // number, as the authority may have registered this one.
        m_dados.Conexao.emTransacao([&] {
            // The NF-e's row locked: two terminals never give one NF-e the same sequence.
            m_dados.Conexao.executar(QStringLiteral("UPDATE NFE_MASTER SET CODIGO = CODIGO WHERE CODIGO = ?"), {linha.codigo});
            // Read after the lock and inside the same transaction as the INSERT; read earlier, two
            // terminals could obtain the same number.
            sequencia = proximaSequenciaCarta(linha.codigo);
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO NFE_CARTA (CODIGO, FK_NFE, SEQUENCIA, FK_EMPRESA, DATA, FK_USUARIO, CORRECAO) "
                                                    "VALUES (?, ?, ?, ?, CURRENT_DATE, ?, ?)"),
                                     {m_dados.Numerador(QStringLiteral("NFE_CARTA")), linha.codigo, sequencia, m_dados.idEmpresa,
                                      m_dados.idUsuario, correcao});
        });
        const QString cnpj = m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
        // The send happens after the transaction has ended, so the row lock is not held during the
        // call to the authority. The CNPJ is reduced to its digits first.
        return m_nfe.CartaCorrecao(linha.chave, DigitosDoTexto(cnpj), QStringLiteral("NFe"), correcao, sequencia);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
}

// ---- F11 ----------------------------------------------------------------------------------

int ConsNFeLogica::clonar()
{
    // Returns the code of the copy, or 0 when there is no current row, the user declines or the
    // copy fails. Callers test for a value above zero.
    const LinhaConsNFe* l = corrente();
    if (!l)
        return 0;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja clonar NFe ?"), QStringLiteral("Confirmação!")))
        return 0;
    try {
        const int novo = ClonarNFe(l->codigo);
        // The query is reopened so that the list is read again with the new note already in the
        // database.
        AbrirConsulta();
        return novo;
    } catch (const std::exception& e) {
        mostrarErro(e);
        return 0;
    }
}

namespace {

// Copies one row into a new one by column names, with the values of `trocar` instead of the
// source's and the columns of `vazias` left empty.
void copiarLinhaNFe(Conexao& c, const QString& tabela, const QString& chaveOrigem, const QVariant& origem,
                    const QHash<QString, QVariant>& trocar, const QStringList& vazias)
{
    // The stored columns only (a computed one cannot be written).
    QStringList gravaveis;
    {
        // Firebird's system tables tell which columns are computed: those have a RDB$COMPUTED_BLR.
        // Names there are padded with blanks, so TRIM is needed for the comparison with the
        // record's names.
        QSqlQuery cols = c.executar(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                                                   "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? "
                                                   "AND F.RDB$COMPUTED_BLR IS NULL"),
                                    {tabela});
        while (cols.next())
            gravaveis << cols.value(0).toString().toUpper();
    }
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // must come from constants, as they do in ClonarNFe. The origin's key value is bound.
    QSqlQuery q = c.executar(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(tabela, chaveOrigem), {origem});
    if (!q.next())
        throw Erro(QStringLiteral("Registro de origem não encontrado em %1.").arg(tabela));
    const QSqlRecord reg = q.record();
    QStringList nomes, marcas;
    QVariantList valores;
    for (int i = 0; i < reg.count(); ++i) {
        // Names are compared in upper case, so the keys of trocar and the entries of vazias must
        // be written that way, or the source's value would be copied.
        const QString nome = reg.fieldName(i).toUpper();
        // A skipped column is left out of the INSERT altogether, so it takes the default of the
        // table, or null when there is none. Columns added to the table later are copied without
        // changes here.
        if (vazias.contains(nome) || !gravaveis.contains(nome))
            continue;
        nomes << nome;
        marcas << QStringLiteral("?");
        valores << (trocar.contains(nome) ? trocar.value(nome) : q.value(i));
    }
    // The values are already in the list, so the cursor can be closed before writing to the same
    // table.
    q.finish();
    c.executar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(u','), marcas.join(u',')), valores);
}

} // namespace

// Copies a note and its items as a new open note dated today, in one transaction: an error in an
// item leaves no header without its items. Receivables and cash rows are not copied. Returns the
// new code.
int ConsNFeLogica::ClonarNFe(int codigo)
{
    Conexao& c = m_dados.Conexao;
    int novo = 0;
    c.emTransacao([&] {
        QSqlQuery q = c.executar(QStringLiteral("SELECT SERIE FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, m_dados.idEmpresa});
        if (!q.next())
            throw Erro(QStringLiteral("NF-e não encontrada!"));
        const QString serie = q.value(0).toString().trimmed();
        q.finish();
        novo = m_dados.Numerador(QStringLiteral("NFE_MASTER"));
        // The copy stays in the series of its source and takes a newly reserved number there; the
        // company's series is used when the source has none.
        const int numero = reservarNumeroNFe(m_dados, serie.isEmpty() ? serieEmpresa() : serie);
        // The values that make the copy a new note: own code and number, today's dates and times,
        // and status 1, which allows it to be changed. The remaining columns come from the source,
        // except those listed in the call below.
        const QHash<QString, QVariant> mestre {
            {QStringLiteral("CODIGO"), novo},
            {QStringLiteral("NUMERO"), numero},
            {QStringLiteral("DATA_EMISSAO"), QDate::currentDate()},
            {QStringLiteral("DATA_SAIDA"), QDate::currentDate()},
            {QStringLiteral("HORA_EMISSAO"), QTime::currentTime()},
            {QStringLiteral("HORA_SAIDA"), QTime::currentTime()},
            {QStringLiteral("SITUACAO"), QStringLiteral("1")},
            {QStringLiteral("FLAG"), QStringLiteral("N")},
        };
        // The key, protocol and XML identify the source document before the authority, so the copy
        // starts without them. GerarNFCe stores a key and XML only when the row has no key, which
        // a copied one would prevent.
        copiarLinhaNFe(c, QStringLiteral("NFE_MASTER"), QStringLiteral("CODIGO"), codigo, mestre,
                       {QStringLiteral("CHAVE"), QStringLiteral("XML"), QStringLiteral("PROTOCOLO"), QStringLiteral("CNF"),
                        QStringLiteral("XML_CANCELAMENTO")});
        // The item codes are gathered first and the cursor closed, because the loop below inserts
        // into the same table.
        QList<int> itens;
        QSqlQuery d = c.executar(QStringLiteral("SELECT CODIGO FROM NFE_DETALHE WHERE FKNFE = ? ORDER BY ITEM"), {codigo});
        while (d.next())
            itens << d.value(0).toInt();
        d.finish();
        // Items return to status 1 even if the source's were moved or reversed. A '2' carried over
        // would make EstornaNFe count stock that the copy never moved.
        for (const int item : itens)
            copiarLinhaNFe(c, QStringLiteral("NFE_DETALHE"), QStringLiteral("CODIGO"), item,
                           {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("NFE_DETALHE"))},
                            {QStringLiteral("FKNFE"), novo},
                            {QStringLiteral("SITUACAO"), QStringLiteral("1")}},
                           {});
    });
    return novo;
}

// ---- F9 -----------------------------------------------------------------------------------

namespace {

// The list query leaves the XML out, so it is read here for one note. The company condition makes
// a code of another company give an empty text, which callers treat as no XML.
QString xmlDaNFe(TDados& dados, int codigo)
{
    return dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, dados.idEmpresa})
        .toString();
}

// Reads the PDF folder from the sales settings of the company in use.
QString pastaPdfNFe(TDados& dados)
{
    return dados.Conexao.valor(QStringLiteral("SELECT PATHPDF_NFE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {dados.idEmpresa})
        .toString()
        .trimmed();
}

} // namespace

// Gets everything the e-mail window needs: the XML is loaded into the component and saved, the
// message fields are filled, and the DANFE is written to the folder given to the e-mail. A note
// without stored XML stops here with an error.
void ConsNFeLogica::prepararEmail(EmailLogica& e, const LinhaConsNFe& linha)
{
    const QString xml = xmlDaNFe(m_dados, linha.codigo);
    if (xml.trimmed().isEmpty())
        throw Erro(QStringLiteral("NF-e %1 sem XML gravado.").arg(linha.numero));
    const QString numero = QString::number(linha.numero);
    m_nfe.configurar(QStringLiteral("NFe"));
    TNotasFiscais& notas = m_nfe.VORaNFe().NotasFiscais();
    // The component is shared by the operations, so a note loaded earlier must be removed, or it
    // would be saved and printed with this one.
    notas.Clear();
    if (!notas.LoadFromString(xml) || notas.Count() == 0)
        throw Erro(QStringLiteral("XML da NF-e inválido ou vazio"));
    notas.GravarXML();

    const QString pasta = pastaPdfNFe(m_dados);
    preencherEmailDocumento(m_dados, m_dados.idEmpresa, e,
                            {false, linha.numero, xml, linha.email, QStringLiteral("NFE nº") + numero,
                             QStringLiteral("SEGUE EM ANEXO XML E DANFE NFE nº") + numero, pasta, linha.tribFed + linha.tribImp, linha.tribEst,
                             linha.tribMun});
    TVORaNFeDANFeRL pdf;
    // The PDF is drawn from the note just loaded, so this depends on LoadFromString above. The
    // comparison with status 3 marks a cancelled note, and the federal amount again joins TRIB_FED
    // and TRIB_IMP.
    gravarDanfePDF(m_nfe.VORaNFe(), pdf, pasta, linha.situacao == u"3", linha.tribFed + linha.tribImp, linha.tribEst, linha.tribMun);
}

bool ConsNFeLogica::email(QWidget* pai)
{
    const LinhaConsNFe* l = corrente();
    if (!l)
        return false;
    const LinhaConsNFe linha = *l;
    try {
        // The lambda holds linha by reference, so it must run before abrirEmailDocumento returns.
        // An error while preparing reaches the catch below and is shown to the user.
        abrirEmailDocumento(m_dados, m_dialogos, pai, abrirEmail, [&](EmailLogica& e) { prepararEmail(e, linha); });
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    return true;
}

// ---- F10 ----------------------------------------------------------------------------------

namespace {

relatorio::ConjuntoDados empresaDoRelatorio(TDados& dados)
{
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    return relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, q);
}

} // namespace

// Gives the printed list its data from the records already loaded, so the report shows what the
// list holds without running the query again. The company's row is read from the database for the
// header.
relatorio::Dados ConsNFeLogica::dadosRelatorio() const
{
    // Names matter here: the report template finds the dataset and its fields by them. The values
    // added below must follow this same order, as they are matched by position.
    relatorio::ConjuntoDados lista(QStringLiteral("frxDBDataset1"),
                                   {QStringLiteral("NUMERO"), QStringLiteral("SERIE"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_SAIDA"),
                                    QStringLiteral("RAZAO"), QStringLiteral("CHAVE"), QStringLiteral("PROTOCOLO"), QStringLiteral("TOTAL"),
                                    QStringLiteral("SITUACAO"), QStringLiteral("VIRTUAL_SITUACAO")});
    for (const LinhaConsNFe& l : m_registros)
        lista.adicionar({l.numero, l.serie, l.emissao, l.saida, l.razao, l.chave, l.protocolo, l.total.toDouble(), l.situacao, l.rotuloSituacao()});
    relatorio::Dados d;
    d.adicionar(lista);
    d.adicionar(empresaDoRelatorio(m_dados));
    return d;
}

// Reads notes by status and emission period directly from the table, whatever tab is open. At
// least one status must be given, since an empty IN list is not valid SQL.
relatorio::Dados ConsNFeLogica::dadosArquivo(const QStringList& situacoes) const
{
    QStringList marcas;
    QVariantList valores;
    for (const QString& s : situacoes) {
        marcas << QStringLiteral("?");
        valores << s;
    }
    // The values must follow the order of the marks: with two statuses the text is IN (?,?), so
    // these three take the third to fifth marks.
    valores << m_dados.idEmpresa << dataInicio() << dataFim();
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SERIE, DATA_EMISSAO, PROTOCOLO, TOTAL, CHAVE, SITUACAO FROM NFE_MASTER "
                                                          "WHERE SITUACAO IN (%1) AND FKEMPRESA = ? AND DATA_EMISSAO BETWEEN ? AND ? "
                                                          "ORDER BY SITUACAO, DATA_EMISSAO, NUMERO")
                                               .arg(marcas.join(u',')),
                                           valores);
    relatorio::ConjuntoDados bruto = relatorio::conjuntoDeConsulta(QStringLiteral("frxDBDataset2"), q);
    QStringList campos = bruto.campos();
    campos << QStringLiteral("VIRTUAL_SITUACAO");
    // The query has no label column, so a second dataset is built with the same fields plus
    // VIRTUAL_SITUACAO at the end. Each row gets its label appended last to match.
    relatorio::ConjuntoDados r(QStringLiteral("frxDBDataset2"), campos);
    const int col = bruto.indice(QStringLiteral("SITUACAO"));
    for (qsizetype i = 0; i < bruto.registros(); ++i) {
        QVariantList v = bruto.linha(i);
        // A blank record serves just to reuse rotuloSituacao(), which keeps the labels equal to
        // those of the other report.
        LinhaConsNFe l;
        l.situacao = v.value(col).toString().trimmed();
        v << l.rotuloSituacao();
        r.adicionar(v);
    }
    relatorio::Dados d;
    d.adicionar(r);
    d.adicionar(empresaDoRelatorio(m_dados));
    return d;
}

bool ConsNFeLogica::relatorio(QWidget* pai)
{
    // With no current row there is nothing to print, and the preview is not opened.
    if (!corrente())
        return false;
    return previsualizar(pai, QStringLiteral("ListadeNFe.fr3"), [this] { return dadosRelatorio(); });
}

// ---- Ctrl+E -------------------------------------------------------------------------------

QString ConsNFeLogica::gravarPdfDaNota(const LinhaConsNFe& linha)
{
    // Returns the path of the note's DANFE, writing it when needed. A note without XML gives an
    // empty path, which whats() takes as nothing to send, while an XML that does not load throws.
    const QString xml = xmlDaNFe(m_dados, linha.codigo);
    if (xml.trimmed().isEmpty())
        return {};
    m_nfe.configurar(QStringLiteral("NFe"));
    TNotasFiscais& notas = m_nfe.VORaNFe().NotasFiscais();
    notas.Clear();
    if (!notas.LoadFromString(xml) || notas.Count() == 0)
        throw Erro(QStringLiteral("XML da NF-e inválido ou vazio"));
    const QString pasta = pastaPdfNFe(m_dados);
    // The name is formed from the key's digits, so it differs between notes. A file already there
    // is returned as it is, without drawing it again; the XML has been loaded by then, so an
    // invalid one fails even if the PDF exists.
    const QString arquivo = QDir(pasta).filePath(DigitosDoTexto(linha.chave) + QStringLiteral("-nfe.pdf"));
    if (QFileInfo::exists(arquivo))
        return arquivo;
    TVORaNFeDANFeRL pdf;
    return gravarDanfePDF(m_nfe.VORaNFe(), pdf, pasta, linha.situacao == u"3", linha.tribFed + linha.tribImp, linha.tribEst, linha.tribMun);
}

// Sends the DANFE to a WhatsApp number confirmed by the user. Without XML or without a PDF on disk
// it ends before asking for the number, and with no message.
bool ConsNFeLogica::whats()
{
    const LinhaConsNFe* l = corrente();
    if (!l)
        return false;
    const LinhaConsNFe linha = *l;
    try {
        if (xmlDaNFe(m_dados, linha.codigo).trimmed().isEmpty())
            return false;
        const QString pdf = pdfDaNota ? pdfDaNota(linha) : QString();
        if (pdf.isEmpty() || !QFileInfo::exists(pdf))
            return false;
        // The customer's number is offered with punctuation removed, and the user may change it.
        // Closing the prompt ends the operation quietly.
        const std::optional<QString> fone
            = m_dialogos.perguntar(QStringLiteral("Digite o numero do whatsapp"), QStringLiteral("Número:"), DigitosDoTexto(linha.whatsapp).trimmed());
        if (!fone)
            return false;
        const QString numero = fone->trimmed();
        bool soDigitos = true;
        for (const QChar ch : numero)
            soDigitos = soDigitos && ch.isDigit();
        // A Brazilian mobile number has 11 digits, two of area code and nine of the line. A number
        // typed with the country code has 13 and is refused, as is one with spaces or dashes
        // inside.
        if (numero.size() != 11 || !soDigitos) {
            m_dialogos.mensagem(QStringLiteral("Numero de Celular Inválido!"), Dialogos::Tipo::Erro);
            return false;
        }
        const QString razao = m_dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString().trimmed();
        m_dados.InsereMensagemZap(pdf, numero, QStringLiteral("NFE"), razao, linha.razao, QString(),
                                  QStringLiteral("Conforme solicitado, segue DANFE da Nota Número:") + QString::number(linha.numero));
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    return true;
}

} // namespace quorel::issuing
