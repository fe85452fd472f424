/*
 * Runs the NFC-e management screen: it lists coupons of one status, shows their lines, dispatches
 * the buttons, builds the list report and sends pending documents again. carregarRegistros turns
 * the dataset into m_registros, and recarregarItens fills m_itens for the current row, so a reload
 * has to restore the position before the lines are read. executar refuses hidden buttons, handles
 * sending and the report here and passes the other actions to outrasAcoes. transmitir builds the
 * queue and TTransmitir takes one document at a time through the shared NFC-e component, recording
 * the answer before the list is read again.
 */
#include "issuing/nfce/nfce_tela.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "app/shell/permissoes.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "issuing/dmnfe.h"
#include "issuing/editor_produto.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/nfce/recalculo_nfce.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/retorno_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QSqlQuery>
#include <Qt>

namespace quorel::issuing {

namespace {

// VM.CODIGO > 0 gives the WHERE a first condition, so that others can be joined to it at the
// marker. The LEFT JOINs keep a coupon whose customer, account, salesperson or user is missing.
// The aliases CAIXA and VENDEDOR are the field names read by the columns and by carregarRegistros.
const QString kSqlLista = QStringLiteral(
    "SELECT VM.CODIGO, VM.SERIE, VM.NUMERO, VM.DATA_EMISSAO, VM.HORA_EMISSAO, VM.CHAVE, VM.PROTOCOLO, VM.CPF_NOTA, VM.TOTAL, "
    "VM.FK_VENDA, VM.SITUACAO, VM.ID_CLIENTE, VM.TRIB_FED, VM.TRIB_IMP, VM.TRIB_EST, VM.TRIB_MUN, VM.PRECISA_CONTADOR, PES.RAZAO, CO.DESCRICAO AS CAIXA, "
    "VE.NOME AS VENDEDOR, PES.WHATSAPP, PES.EMAIL1, USU.LOGIN FROM NFCE_MASTER VM "
    "LEFT JOIN PESSOA PES ON PES.CODIGO = VM.ID_CLIENTE LEFT JOIN CONTAS CO ON CO.CODIGO = VM.FK_CAIXA "
    "LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR LEFT JOIN USUARIOS USU ON USU.CODIGO = VM.FK_USUARIO "
    "WHERE VM.CODIGO > 0 /*where*/");

// Each column names both its dataset field and an SQL expression, because an alias such as CAIXA
// cannot be used in a WHERE. NUMERO is cast to text so that it can be searched by its start: 12
// then finds 12, 120 and 1234.
QList<ColunaLista> colunasNFCe()
{
    // The series and the number are searched by their start; the key, protocol, cash account,
    // user, salesperson and order by any part when the company searches that way.
    const QString serieNumero = QStringLiteral("VM.SERIE, VM.NUMERO");
    return {
        {QStringLiteral("Série"), QStringLiteral("SERIE"), QStringLiteral("VM.SERIE"), TipoColuna::TextoInicio, 45, {}, serieNumero},
        {QStringLiteral("Número"), QStringLiteral("NUMERO"), QStringLiteral("CAST(VM.NUMERO AS VARCHAR(11))"), TipoColuna::TextoInicio, 65, {}, serieNumero},
        {QStringLiteral("Dt.Emissão"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("VM.DATA_EMISSAO"), TipoColuna::Data, 80},
        {QStringLiteral("Chave"), QStringLiteral("CHAVE"), QStringLiteral("VM.CHAVE"), TipoColuna::Texto, 300},
        {QStringLiteral("Protocolo"), QStringLiteral("PROTOCOLO"), QStringLiteral("VM.PROTOCOLO"), TipoColuna::Texto, 115},
        {QStringLiteral("CPF"), QStringLiteral("CPF_NOTA"), QStringLiteral("VM.CPF_NOTA"), TipoColuna::TextoInicio, 100},
        {QStringLiteral("Caixa"), QStringLiteral("CAIXA"), QStringLiteral("CO.DESCRICAO"), TipoColuna::Texto, 110},
        {QStringLiteral("Usuário"), QStringLiteral("LOGIN"), QStringLiteral("USU.LOGIN"), TipoColuna::Texto, 90, {}, QStringLiteral("VM.SERIE, USU.LOGIN")},
        {QStringLiteral("Vendedor"), QStringLiteral("VENDEDOR"), QStringLiteral("VE.NOME"), TipoColuna::Texto, 120, {}, QStringLiteral("VM.SERIE, VE.NOME")},
        {QStringLiteral("Total"), QStringLiteral("TOTAL"), QStringLiteral("VM.TOTAL"), TipoColuna::Valor, 80, {}, QStringLiteral("VM.SERIE, VM.TOTAL")},
        {QStringLiteral("Nº Pedido"), QStringLiteral("FK_VENDA"), QStringLiteral("CAST(VM.FK_VENDA AS VARCHAR(11))"), TipoColuna::Texto, 75, {}, QStringLiteral("VM.SERIE, VM.FK_VENDA")},
    };
}

struct Botao {
    NFCeLogica::Acao acao;
    int tecla;
    // UTF-8 text, for most buttons the key, a line break and the action's name. executar cuts the
    // name out at that break.
    const char* legenda;
    // True hides the button from a user without edit permission.
    bool exigeEdicao;
};

// The first entry is also what botao falls back on. For Whats the table holds the plain E key: the
// Ctrl of its caption is not part of tecla, so whoever compares keys has to test the modifier as
// well.
const Botao kBotoes[] = {
    {NFCeLogica::Acao::Cancelar, Qt::Key_F2, "F2\nCancelar", true},
    {NFCeLogica::Acao::Inutilizar, Qt::Key_F3, "F3\nInutilizar", true},
    {NFCeLogica::Acao::Recuperar, Qt::Key_F4, "F4\nRecuperar", true},
    {NFCeLogica::Acao::Transmitir, Qt::Key_F5, "F5\nTransmitir", true},
    {NFCeLogica::Acao::Imprimir, Qt::Key_F6, "F6\nImprimir", false},
    {NFCeLogica::Acao::Relatorio, Qt::Key_F7, "F7\nRelatório", false},
    {NFCeLogica::Acao::Email, Qt::Key_F8, "F8\nEmail", false},
    {NFCeLogica::Acao::Agrupar, Qt::Key_F9, "F9\nImportar Lote", true},
    {NFCeLogica::Acao::FecharMes, Qt::Key_F11, "F11\nFechar Mês", false},
    {NFCeLogica::Acao::Whats, Qt::Key_E, "Ctrl+E Enviar", false},
};

// The status of each tab, in the tabs' order.
constexpr char16_t kLetrasDasAbas[] = {u'T', u'D', u'I', u'G', u'O', u'C', u'X'};

// An action without a row here gets the first entry, and with it the key, caption and permission
// rule of Cancelar. A new Acao therefore needs its own row.
const Botao& botao(NFCeLogica::Acao a)
{
    for (const Botao& b : kBotoes)
        if (b.acao == a)
            return b;
    return kBotoes[0];
}

// An Erro carries its text as a QString and is read directly; the what() of other exceptions is
// taken as UTF-8.
QString textoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

QString LinhaListaNFCe::rotuloSituacao() const
{
    // The flag changes the label in status O alone. In the other statuses the label of the table
    // stands, and an unknown status gives an empty text.
    if (contador && situacao == QLatin1String("O"))
        return QStringLiteral("PROCURE O CONTADOR");
    const SituacaoNFCe* s = situacaoNFCe(situacao);
    return s ? s->rotulo : QString();
}

// The letters of the tabs are passed with an explicit length of 7 because the array has no
// terminating zero. That 7 and the one in letraDaAba must follow the array when a tab is added.
NFCeLogica::NFCeLogica(TDados& dados, Dialogos& dialogos, TdmNFe& nfe)
    : ListaFiscalLogicaDe(dados, dialogos,
                          {QStringLiteral("TfrmNFCe"), kSqlLista, colunasNFCe(), QStringLiteral("VM.FKEMPRESA"),
                           QStringLiteral("VM.DATA_EMISSAO"), QString::fromUtf16(kLetrasDasAbas, 7),
                           QStringLiteral("TOTAL DE NFC-E  |  ")})
    , m_nfe(nfe)
{
    // A standing condition of the list, so that it holds one status at a time.
    FParamSelecao.Add(QStringLiteral("VM.SITUACAO = :SITUACAO"));
}

NFCeLogica::~NFCeLogica() = default;

// ---- Frame --------------------------------------------------------------------------------

void NFCeLogica::lerAvisoSubstituidas(const QDateTime& agora)
{
    // The notice is an extra on top of the list. If the pending documents cannot be read it is
    // left blank, and carregarRegistros, which calls this on each load, still completes.
    try {
        m_avisoSubstituidas = AvisoNFCeSubstituidas(NFCeSubstituidasPendentes(m_dados), agora);
    } catch (const std::exception&) {
        m_avisoSubstituidas.clear();
    }
}

void NFCeLogica::FormShow()
{
    ListaFiscalLogicaDe::FormShow();
    // FormShow may run more than once on the same object, and without this the addresses would be
    // added again each time.
    contadores.clear();
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT EMAIL FROM CONTADOR ORDER BY EMAIL"));
    while (q.next()) {
        const QString e = q.value(0).toString().trimmed();
        if (!e.isEmpty())
            contadores << e;
    }
    QSqlQuery emp = m_dados.Conexao.executar(QStringLiteral("SELECT SITE, RAZAO FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)});
    if (emp.next()) {
        // A reference to the component's own settings, so the two assignments change them in
        // place. The notification comes after both, when the values are complete. Sistema receives
        // the company's RAZAO here.
        AjustesDANFe& a4 = m_nfe.componentes().ajustes(QualDANFe::NFCeA4);
        a4.Site = emp.value(0).toString().trimmed();
        a4.Sistema = emp.value(1).toString().trimmed();
        m_nfe.componentes().avisarDANFe(QualDANFe::NFCeA4);
    }
}

// ---- Buttons ------------------------------------------------------------------------------

bool NFCeLogica::visivel(Acao a) const
{
    // Buttons that need no edit permission are shown to everyone. executar makes the same test, so
    // a shortcut key does not start an action whose button is hidden.
    return !botao(a).exigeEdicao || podeEditar();
}

QString NFCeLogica::legendaBotao(Acao a)
{
    return QString::fromUtf8(botao(a).legenda);
}

int NFCeLogica::teclaDe(Acao a)
{
    return botao(a).tecla;
}

// Returns the result of the action, and false when the button is hidden or nobody handles it.
bool NFCeLogica::executar(Acao a, QWidget* pai)
{
    if (!visivel(a))
        return false;
    switch (a) {
    case Acao::Transmitir: return transmitir();
    case Acao::Relatorio: return relatorio(pai);
    default: break;
    }
    // Set from outside the class and tried before the "not available" message, so an action added
    // there needs no change here.
    if (outrasAcoes)
        return outrasAcoes(*this, a, pai);
    QString nome = legendaBotao(a);
    // "F2\nCancelar" gives "Cancelar". "Ctrl+E Enviar" has no line break: indexOf returns -1, the
    // cut starts at 0 and the whole caption is kept.
    nome = nome.mid(nome.indexOf(u'\n') + 1);
    m_dialogos.mensagem(QStringLiteral("%1: ação não disponível nesta versão.").arg(nome), Dialogos::Tipo::Aviso);
    return false;
}

// ---- Filter and search --------------------------------------------------------------------

QStringList NFCeLogica::abas()
{
    QStringList r;
    // The pointer is used without a test, so each letter of the tabs must exist in the table
    // behind situacaoNFCe.
    for (const char16_t letra : kLetrasDasAbas)
        r << situacaoNFCe(QString(QChar(letra)))->aba;
    return r;
}

QChar NFCeLogica::letraDaAba(int aba)
{
    // Index 3 gives G. An index outside 0 to 6, such as -1 for no tab, gives T.
    return aba >= 0 && aba < 7 ? QChar(kLetrasDasAbas[aba]) : u'T';
}

// ---- List ---------------------------------------------------------------------------------

void NFCeLogica::carregarRegistros()
{
    // The records keep the order of the dataset, which lets transmitir use linhaAtual as an index
    // into m_registros. registrosLidos is called last, when the new list and the notice are both
    // in place.
    m_registros.clear();
    Dataset& d = qryDefault();
    for (d.primeiro(); !d.eof(); d.proximo()) {
        LinhaListaNFCe l;
        l.codigo = int(d.inteiro(QStringLiteral("CODIGO")));
        l.serie = d.texto(QStringLiteral("SERIE")).trimmed();
        l.numero = int(d.inteiro(QStringLiteral("NUMERO")));
        l.emissao = d.valor(QStringLiteral("DATA_EMISSAO")).toDate();
        l.hora = d.valor(QStringLiteral("HORA_EMISSAO")).toTime();
        l.chave = d.texto(QStringLiteral("CHAVE")).trimmed();
        l.protocolo = d.texto(QStringLiteral("PROTOCOLO")).trimmed();
        l.cpf = d.texto(QStringLiteral("CPF_NOTA")).trimmed();
        l.caixa = d.texto(QStringLiteral("CAIXA")).trimmed();
        l.usuario = d.texto(QStringLiteral("LOGIN")).trimmed();
        l.vendedor = d.texto(QStringLiteral("VENDEDOR")).trimmed();
        l.situacao = d.texto(QStringLiteral("SITUACAO")).trimmed();
        l.total = d.dinheiro(QStringLiteral("TOTAL"));
        // The federal share printed: national or imported goods, whichever the lines took.
        l.tribFed = d.dinheiro(QStringLiteral("TRIB_FED")) + d.dinheiro(QStringLiteral("TRIB_IMP"));
        l.tribEst = d.dinheiro(QStringLiteral("TRIB_EST"));
        l.tribMun = d.dinheiro(QStringLiteral("TRIB_MUN"));
        l.venda = int(d.inteiro(QStringLiteral("FK_VENDA")));
        l.cliente = int(d.inteiro(QStringLiteral("ID_CLIENTE")));
        l.razao = d.texto(QStringLiteral("RAZAO")).trimmed();
        l.whatsapp = d.texto(QStringLiteral("WHATSAPP")).trimmed();
        l.email = d.texto(QStringLiteral("EMAIL1")).trimmed();
        l.contador = d.texto(QStringLiteral("PRECISA_CONTADOR")).trimmed() == QLatin1String("S");
        m_registros << l;
    }
    lerAvisoSubstituidas();
    registrosLidos();
}

void NFCeLogica::recarregarItens()
{
    // Without a current row the lines become an empty list, so those of the previous document do
    // not stay on the screen.
    const LinhaListaNFCe* l = corrente();
    const int codigo = l ? l->codigo : 0;
    m_itens = codigo > 0 ? lerLinhasNFCe(m_dados, codigo) : QList<LinhaNFCe>();
}

Currency NFCeLogica::totalDocumento() const
{
    const LinhaListaNFCe* l = corrente();
    return l ? l->total : Currency();
}

// Adds up the lines in memory, whereas totalDocumento returns the total stored in the master row;
// the two can differ when the stored total diverges from its lines.
Currency NFCeLogica::totalItens() const
{
    Currency t;
    for (const LinhaNFCe& i : m_itens)
        t += i.total;
    return t;
}

bool NFCeLogica::recuperarNFCe()
{
    const LinhaListaNFCe* l = corrente();
    if (!l)
        return false;
    // Copied now because atualizar refills the records, after which the pointer l may no longer be
    // valid.
    const int codigo = l->codigo;
    try {
        const QString xml
            = m_dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFCE_MASTER WHERE CODIGO = ?"), {codigo}).toString();
        // The row is rebuilt from its XML, so without one there is nothing to recover and the
        // database is left untouched.
        if (xml.trimmed().isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("A NFC-e %1 não tem XML gravado para recuperar.").arg(l->numero), Dialogos::Tipo::Aviso);
            return false;
        }
        AtualizaNFCe(m_dados, m_nfe.VORaNFe(), codigo, xml);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    // The reload can move the current row. It is found again by its code before the lines are
    // read, since recarregarItens follows the current row.
    const QVariant chave = codigo;
    atualizar();
    localizar(chave);
    recarregarItens();
    return true;
}

bool NFCeLogica::abrirProduto(int item, QWidget* pai)
{
    // item is a position in m_itens, and one outside it is ignored. The lines are read again only
    // when the product editor reports success.
    if (item < 0 || item >= m_itens.size())
        return false;
    if (!abrirProdutoComPermissao(m_dados, m_dialogos, pai, m_itens[item].idProduto))
        return false;
    recarregarItens();
    return true;
}

void NFCeLogica::mostrarErro(const std::exception& e)
{
    m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Erro);
}

// ---- List report --------------------------------------------------------------------------

relatorio::Dados NFCeLogica::dadosRelatorio(const QList<QChar>& situacoes)
{
    QStringList marcas;
    QVariantList letras;
    for (const QChar s : situacoes) {
        marcas << QStringLiteral("?");
        letras << QString(s);
    }
    const QString em = marcas.join(QStringLiteral(", "));
    const int empresa = empresaEmUso(m_dados);
    // The order follows the markers: start, end, company. The first two queries test the status
    // before the period and bind letras + periodo; the tax query tests it last and binds periodo +
    // letras.
    const QVariantList periodo = {dataInicio(), dataFim(), empresa};

    // The status label of each row, after the query's own columns.
    auto comRotulo = [](const QString& nome, QSqlQuery& q) {
        // The result is copied row by row into a second set that has the extra field in its field
        // list.
        relatorio::ConjuntoDados bruto = relatorio::conjuntoDeConsulta(nome, q);
        QStringList campos = bruto.campos();
        campos << QStringLiteral("DESCRICAO_SITUACAO");
        relatorio::ConjuntoDados r(nome, campos);
        const int col = bruto.indice(QStringLiteral("SITUACAO"));
        for (qsizetype i = 0; i < bruto.registros(); ++i) {
            QVariantList v = bruto.linha(i);
            // value() gives an empty QVariant for a column that was not found, and an unknown
            // status gives a null pointer; in both cases the row stays, with an empty label.
            const SituacaoNFCe* s = situacaoNFCe(v.value(col).toString().trimmed());
            v << (s ? s->rotuloRelatorio : QString());
            r.adicionar(v);
        }
        return r;
    };

    relatorio::Dados d;
    Conexao& c = m_dados.Conexao;
    // The totals come from the lines and not from the master row. The LEFT JOIN keeps a document
    // without lines, whose sum is then null, and BETWEEN includes both dates of the period.
    QSqlQuery resumo = c.executar(
        QStringLiteral("SELECT NM.SITUACAO, NM.DATA_EMISSAO, SUM(ND.TOTAL) AS TOTAL FROM NFCE_MASTER NM "
                       "LEFT JOIN NFCE_DETALHE ND ON ND.FKVENDA = NM.CODIGO WHERE NM.SITUACAO IN (%1) AND "
                       "NM.DATA_EMISSAO BETWEEN ? AND ? AND NM.FKEMPRESA = ? GROUP BY 1, 2 ORDER BY 1, 2")
            .arg(em),
        letras + periodo);
    d.adicionar(comRotulo(QStringLiteral("frxDBResumo"), resumo));
    QSqlQuery detalhe = c.executar(
        QStringLiteral("SELECT NM.NUMERO, NM.DATA_EMISSAO, NM.CHAVE, NM.PROTOCOLO, NM.SITUACAO, SUM(ND.TOTAL) AS TOTAL "
                       "FROM NFCE_MASTER NM LEFT JOIN NFCE_DETALHE ND ON ND.FKVENDA = NM.CODIGO WHERE NM.SITUACAO IN (%1) AND "
                       "NM.DATA_EMISSAO BETWEEN ? AND ? AND NM.FKEMPRESA = ? GROUP BY 1, 2, 3, 4, 5 "
                       "ORDER BY NM.SITUACAO, NM.DATA_EMISSAO, NM.NUMERO")
            .arg(em),
        letras + periodo);
    d.adicionar(comRotulo(QStringLiteral("frxDBNFCe"), detalhe));
    // CST and CSOSN are taken from the product register as it stands today, not from the coupon's
    // lines, so a product reclassified since then is grouped under its new codes.
    QSqlQuery tributos = c.executar(
        QStringLiteral("SELECT PRO.CSTICMS AS CST, PRO.CSOSN, SUM(VD.TOTAL) AS TOTAL FROM NFCE_DETALHE VD "
                       "LEFT JOIN NFCE_MASTER VM ON VM.CODIGO = VD.FKVENDA LEFT JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO "
                       "WHERE VM.DATA_EMISSAO BETWEEN ? AND ? AND VM.FKEMPRESA = ? AND VM.SITUACAO IN (%1) GROUP BY 1, 2")
            .arg(em),
        periodo + letras);
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBTributacao"), tributos));
    QSqlQuery empresaQ = c.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {empresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, empresaQ));
    return d;
}

bool NFCeLogica::relatorio(QWidget* pai)
{
    return previsualizar(pai, QStringLiteral("ListadeNFCe.fr3"), [this] {
        // Runs before the data is read, so that the report works on rows already corrected for the
        // period.
        CorrigeDivergencia(m_dados, m_nfe.VORaNFe(), dataInicio(), dataFim());
        return dadosRelatorio({u'T', u'I', u'C'});
    });
}

// ---- Retransmission (F5) ------------------------------------------------------------------

bool NFCeLogica::transmitir()
{
    if (!visivel(Acao::Transmitir))
        return false;
    const LinhaListaNFCe* l = corrente();
    // The answer depends on the current row alone. The other rows of a batch are tested one by one
    // in TTransmitir.
    if (!l || !podeReenviarNFCe(l->situacao))
        return false;
    QList<int> fila;
    const bool todos = m_dialogos.confirmar(QStringLiteral("Deseja Enviar Todos?"), QStringLiteral("Confirmação"));
    if (todos) {
        // Starts at the current row and not at the top: with ten records and the third one
        // current, linhaAtual is 2 and eight documents are queued. The codes are copied because
        // the records are refilled later.
        for (qsizetype i = linhaAtual(); i < m_registros.size(); ++i)
            fila << m_registros[i].codigo;
    } else {
        fila << l->codigo;
    }
    // Taken before the reload for the same reason as the queue: l points into data that atualizar
    // replaces.
    const QVariant posicao = l->codigo;
    bool algum = false;
    try {
        // Done once for the whole queue, and inside the try so that a configuration error is shown
        // like a sending error.
        m_nfe.ConfiguraNFCe();
        for (const int codigo : std::as_const(fila)) {
            // The call stands on the left of || so that it runs for each document. With the
            // operands swapped, short-circuit evaluation would skip the remaining documents after
            // the first success.
            algum = TTransmitir(codigo, todos) || algum;
            if (progressoEnvio)
                progressoEnvio();
        }
    } catch (const std::exception& e) {
        // An unknown NCM or a document that cannot be filled ends the whole sending.
        mostrarErro(e);
    }
    // Runs after an exception too, since documents earlier in the queue may already have been
    // recorded with a new status.
    atualizar();
    localizar(posicao);
    recarregarItens();
    if (aoMudar)
        aoMudar();
    return algum;
}

bool NFCeLogica::TTransmitir(int codigo, bool todos)
{
    const MestreNFCe m = lerMestreNFCe(m_dados, codigo);
    // Another terminal may have sent it meanwhile.
    if (!podeReenviarNFCe(m.situacao.trimmed()))
        return false;
    // A document replaced in contingency by the sale's new number is never sent: the authority
    // is asked what became of it, and it is cancelled or its number voided.
    if (NFCeSubstituida(m_dados, codigo)) {
        const RespostaNFCe r = ResolverNFCeSubstituida(m_dados, m_nfe, codigo);
        const bool resolvida = r.registra();
        if (!todos || !resolvida)
            m_dialogos.mensagem(r.mensagem, resolvida ? Dialogos::Tipo::Informacao : Dialogos::Tipo::Aviso);
        return resolvida;
    }
    // The component and its list of documents are shared by the whole module, so whatever an
    // earlier operation left there is cleared before loading.
    ComponentesNFe& c = m_nfe.componentes();
    TNotasFiscais& notas = c.VORaNFe.NotasFiscais();
    const QString gravado
        = m_dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFCE_MASTER WHERE CODIGO = ?"), {codigo}).toString();
    // A document issued at the counter (in contingency or not) goes as it was signed and
    // printed; batch coupons and duplicates are taken again from the product register and
    // filled as a normal emission.
    const QString letra = m.situacao.trimmed();
    // An XML without a signature, an empty one included, has never been signed and is filled again
    // whatever its status letter.
    bool refazer = letra == QLatin1String("G") || letra == QLatin1String("D") || !gravado.contains(QLatin1String("<Signature"));
    // Both lambdas capture refazer by reference, so setting it later changes what their next call
    // does. After a load the list holds the one document that is used as Items(0).
    const auto carregar = [&] {
        notas.Clear();
        if (refazer) {
            // The taxes are brought up to date in the rows first, because the document is then
            // filled from those rows.
            AtualizaImpostosNFCe(m_dados, codigo);
            GerarNFCe(m_dados, c, emissaoDoRegistro(m_dados, codigo));
        } else {
            notas.LoadFromString(gravado);
            if (notas.Count() == 0)
                throw Erro(QStringLiteral("O XML gravado da NFC-e %1 não pôde ser lido.").arg(m.numero));
        }
        return ValidaNegocios();
    };
    // Does nothing for a document sent as stored: signing it again would change what was already
    // printed and handed over.
    const auto gravar = [&] {
        if (!refazer)
            return;
        NotaFiscal& nota = notas.Items(0);
        nota.Assinar();
        nota.Validar();
        // What is sent is what the row holds from now on.
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?"),
                                     {nota.NumID(), nota.XMLAssinado(), codigo});
        });
    };
    if (!carregar())
        return false;
    // Key and XML are in the row before anything is sent. If the connection drops after the
    // authority has received the document, the row still holds the key it was sent under.
    gravar();

    RespostaNFCe r = EnviarNFCe(c.VORaNFe, m_nfe.executorDoModulo());
    // The authority holds this number under a key this database never issued (another database
    // on the series, a restored copy): that key is never taken over; the row moves to the next
    // free number, is filled again and sent.
    int numero = m.numero;
    // Ends when the answer is no longer a duplicate, when it names no other key, or after 20
    // changes of number, so a series taken by another database cannot hold the screen forever.
    for (int volta = 0; volta < 20 && r.desfecho == DesfechoNFCe::Duplicidade; ++volta) {
        const QString outra = chaveDaDuplicidade(r);
        if (outra.isEmpty())
            break;
        const int novo = AvancarNumeroNFCe(m_dados, codigo);
        m_dialogos.mensagem(mensagemNumeroTomado(numero, outra, novo), Dialogos::Tipo::Aviso);
        // Keeps the next message right: if 105 is taken and the row moves to 106, a second refusal
        // has to speak of 106.
        numero = novo;
        // The stored XML carries the old number and key, so even a document first sent as it was
        // signed must now be filled and signed again.
        refazer = true;
        if (!carregar())
            return false;
        gravar();
        r = EnviarNFCe(c.VORaNFe, m_nfe.executorDoModulo());
    }
    if (!r.registra()) {
        // Nothing was decided about the document: it stays as it was, to be sent again.
        QString texto = r.mensagem;
        if (r.desfecho == DesfechoNFCe::Rejeitada)
            texto = textoRetornoNFCe(r);
        m_dialogos.mensagem(texto, Dialogos::Tipo::Erro);
        return false;
    }
    // The answer goes into the database before the XML file is written, so a failure to write the
    // file does not lose the authorisation.
    RegistrarRespostaNFCe(m_dados, codigo, r);
    NotaFiscal& nota = notas.Items(0);
    if (r.desfecho == DesfechoNFCe::Autorizada) {
        nota.GravarXML();
        if (!todos)
            m_dialogos.mensagem(QStringLiteral("NFCe transmitido com sucesso!"), Dialogos::Tipo::Informacao);
    } else {
        // An answer that is recorded without being an authorisation is shown even when the whole
        // queue is being sent.
        m_dialogos.mensagem(textoRetornoNFCe(r), Dialogos::Tipo::Aviso);
    }
    return true;
}

bool NFCeLogica::ValidaNegocios()
{
    // Checks the document now loaded in the component, so it has to run after loading. An empty
    // text means that no rule was broken; otherwise the messages are shown here and callers only
    // have to stop.
    const QString erros = ErrosRegrasNFCe(m_nfe.VORaNFe());
    if (erros.isEmpty())
        return true;
    m_dialogos.mensagem(erros, Dialogos::Tipo::Erro);
    return false;
}

} // namespace quorel::issuing
