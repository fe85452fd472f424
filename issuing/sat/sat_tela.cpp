// The SAT management screen's list, actions and month closing.
#include "issuing/sat/sat_tela.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/email/tarefa.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "issuing/editor_produto.h"
#include "issuing/registros_nfce.h"
#include "issuing/sat/dmsat.h"
#include "issuing/sat/preenchimento_cfe.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfecanc.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::issuing {

namespace {

// recarregar reads these columns by position, from CODIGO at 0 to VENDEDOR at 12, so a new column
// belongs at the end. The condition on CODIGO lets each later condition start with AND. The left
// joins keep a document whose customer, cash account, seller or user row is missing.
const QString kBase = QStringLiteral(
    "SELECT VM.CODIGO, VM.SERIE, VM.SAT_NUMERO_CFE, VM.DATA_EMISSAO, VM.CHAVE, VM.PROTOCOLO, VM.CPF_NOTA, VM.TOTAL, "
    "VM.SITUACAO, VM.FK_VENDA, CO.DESCRICAO AS CAIXA, USU.LOGIN, VE.NOME AS VENDEDOR "
    "FROM NFCE_MASTER VM LEFT JOIN PESSOA PES ON PES.CODIGO = VM.ID_CLIENTE "
    "LEFT JOIN CONTAS CO ON CO.CODIGO = VM.FK_CAIXA LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR "
    "LEFT JOIN USUARIOS USU ON USU.CODIGO = VM.FK_USUARIO WHERE VM.CODIGO > 0");

// Indexed by the current tab, in the order of the captions in abas().
const char* const kSituacaoDaAba[] = {"T", "G", "O", "C"};

// The search column's condition; the typed text is a bound value.
const char* const kPesquisa[] = {
    " AND VM.SERIE LIKE ?",
    " AND CAST(VM.SAT_NUMERO_CFE AS VARCHAR(11)) LIKE ?",
    nullptr,
    " AND VM.CHAVE LIKE ?",
    " AND VM.PROTOCOLO LIKE ?",
    " AND VM.CPF_NOTA LIKE ?",
    " AND CO.DESCRICAO LIKE ?",
    " AND USU.LOGIN LIKE ?",
    " AND VE.NOME LIKE ?",
    " AND VM.TOTAL >= ?",
};
// Indexed by the chosen column, as kPesquisa and titulosSimples are, so the three lists must keep
// the same ten columns in the same order. recarregar appends ASC or DESC, which applies to the
// last column named: with VM.SERIE, VM.TOTAL DESC the series still rise while the totals fall
// within each.
const char* const kOrdem[] = {
    " ORDER BY VM.SERIE, VM.SAT_NUMERO_CFE",
    " ORDER BY VM.SERIE, VM.SAT_NUMERO_CFE",
    " ORDER BY VM.DATA_EMISSAO",
    " ORDER BY VM.CHAVE",
    " ORDER BY VM.PROTOCOLO",
    " ORDER BY VM.CPF_NOTA",
    " ORDER BY CO.DESCRICAO",
    " ORDER BY VM.SERIE, USU.LOGIN",
    " ORDER BY VM.SERIE, VE.NOME",
    " ORDER BY VM.SERIE, VM.TOTAL",
};

const QString kSoGravados = QStringLiteral("Só é possivel enviar os documentos gravados ou em contingência!");

QString texto(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Creates the folder when needed and replaces an existing file, so a closing can be repeated. A
// partial write is an error just like a file that does not open.
void gravarArquivo(const QString& caminho, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString()));
}

} // namespace

SatLogica::SatLogica(TDados& dados, Dialogos& dialogos, TDMSat& sat)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_sat(sat)
{
}

void SatLogica::FormCreate(const QDate& hoje)
{
    // The period runs from the first of the month to today: opened on 17 March, the screen lists 1
    // to 17 March.
    inicio = QDate(hoje.year(), hoje.month(), 1);
    fim = hoje;
    // The rights are read after Habilitacoes has run for this screen's name; keep this order.
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmSat"));
    m_direitos = direitosDaTela(m_dados);
}

bool SatLogica::FormShow()
{
    // The SAT set-up needs this computer's terminal row, so a computer without one is turned away
    // before anything is loaded.
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT NOME FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_dados.nometerminal})
             .isValid()) {
        m_dialogos.mensagem(QStringLiteral("Terminal não cadastrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    contadores.clear();
    // Takes the accountants of this company and those tied to no company. Addresses made of blanks
    // pass the SQL test and are dropped in the loop.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT EMAIL FROM CONTADOR WHERE (FK_EMPRESA = ? OR FK_EMPRESA IS NULL) AND EMAIL IS NOT NULL "
                       "ORDER BY EMAIL"),
        {empresaEmUso(m_dados)});
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty())
            contadores << q.value(0).toString().trimmed();
    m_primeira = true;
    // Column and direction must be set before recarregar, which indexes its SQL lists with the one
    // and appends the other.
    m_idx = Serie;
    m_ordem = QStringLiteral(" ASC");
    recarregar();
    return true;
}

QStringList SatLogica::titulosSimples()
{
    return {QStringLiteral("Série"), QStringLiteral("Número"), QStringLiteral("Dt.Emissão"), QStringLiteral("Chave"),
            QStringLiteral("Protocolo"), QStringLiteral("CPF"), QStringLiteral("Caixa"), QStringLiteral("Usuário"),
            QStringLiteral("Vendedor"), QStringLiteral("Total")};
}

QStringList SatLogica::abas()
{
    return {QStringLiteral("Transmitidos"), QStringLiteral("Gravados"), QStringLiteral("Contigência"),
            QStringLiteral("Cancelados")};
}

QString SatLogica::rotuloSituacao(const QString& letra)
{
    // A letter outside these four gives an empty label.
    if (letra == u"T")
        return QStringLiteral("TRANSMITIDO");
    if (letra == u"C")
        return QStringLiteral("CANCELADO");
    if (letra == u"G")
        return QStringLiteral("GRAVADO");
    if (letra == u"O")
        return QStringLiteral("CONTINGÊNCIA");
    return {};
}

QStringList SatLogica::titulos() const
{
    // Marks the column that sorts and searches, as in ">>Série". The mark goes on a fresh list, so
    // it does not pile up from one click to the next.
    QStringList t = titulosSimples();
    t[m_idx] = QStringLiteral(">>") + t[m_idx];
    return t;
}

QString SatLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosSimples().at(m_idx) + QStringLiteral(">>");
}

void SatLogica::setPesquisa(const QString& textoDigitado)
{
    // Text is compared after the change to capitals and the cut to 35 characters, so typing "abc"
    // over "ABC" runs no new query.
    const QString t = textoDigitado.toUpper().left(35);
    if (t == m_pesquisa)
        return;
    m_pesquisa = t;
    recarregar();
}

void SatLogica::setAba(int aba)
{
    // The tab indexes kSituacaoDaAba, so a number outside the range is ignored.
    if (aba < Transmitidos || aba > Cancelados)
        return;
    m_aba = aba;
    recarregar();
}

void SatLogica::tituloClicado(int coluna)
{
    if (coluna < Serie || coluna > Total)
        return;
    // A second click on the same column turns the direction; another column starts ascending. The
    // direction is worked out before m_idx changes, otherwise the new column would look like a
    // repeated click.
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
    recarregar();
}

// Builds the SQL and its bound values side by side, so both must grow in the same order: company,
// first day, last day, search value if there is one, status. Afterwards it selects the last row
// and loads its items.
void SatLogica::recarregar()
{
    QString sql = kBase + QStringLiteral(" AND VM.FKEMPRESA = ? AND VM.DATA_EMISSAO >= ? AND VM.DATA_EMISSAO <= ?");
    QVariantList p {empresaEmUso(m_dados), inicio, fim};
    const QString t = m_pesquisa.trimmed();
    bool vazia = false;
    // The issue date has no condition in kPesquisa, so text typed while that column is chosen
    // filters nothing.
    if (!t.isEmpty() && kPesquisa[m_idx]) {
        if (m_idx == Total) {
            // "10,50" lists 10.50 and above; what cannot be an amount lists nothing.
            const std::optional<Currency> v = Currency::parse(t);
            if (v) {
                sql += QString::fromLatin1(kPesquisa[m_idx]);
                p << v->toString(2);
            } else {
                // Skips the query but not the rest, so the old rows, the selection and the items
                // are cleared as well.
                vazia = true;
            }
        } else {
            sql += QString::fromLatin1(kPesquisa[m_idx]);
            // The sign at the end makes it a search by beginning: "12" in the number column finds
            // 12, 120 and 1234, but not 312.
            p << QString(t + u'%');
        }
    }
    sql += QStringLiteral(" AND VM.SITUACAO = ?") + QString::fromLatin1(kOrdem[m_idx]) + m_ordem;
    p << QString::fromLatin1(kSituacaoDaAba[m_aba]);

    m_linhas.clear();
    if (!vazia) {
        QSqlQuery q = m_dados.Conexao.executar(sql, p);
        while (q.next()) {
            LinhaSat l;
            l.codigo = q.value(0).toInt();
            l.serie = q.value(1).toString().trimmed();
            l.numeroCFe = q.value(2).toInt();
            l.emissao = q.value(3).toDate();
            l.chave = q.value(4).toString().trimmed();
            l.protocolo = q.value(5).toString().trimmed();
            l.cpf = q.value(6).toString().trimmed();
            // The amount arrives as a double, so it is rounded to cents before it enters the sums;
            // null counts as zero.
            l.total = q.value(7).isNull() ? Currency() : SimpleRoundTo(Currency::fromDouble(q.value(7).toDouble()), -2);
            l.situacao = q.value(8).toString().trimmed();
            l.venda = q.value(9).toInt();
            l.caixa = q.value(10).toString().trimmed();
            l.usuario = q.value(11).toString().trimmed();
            l.vendedor = q.value(12).toString().trimmed();
            m_linhas << l;
        }
    }
    // The last row becomes current; an empty list gives -1, which stands for no current row.
    atual = int(m_linhas.size()) - 1;
    carregarItens();
}

void SatLogica::setAtual(int linha)
{
    // -1 is accepted and clears the selection. Choosing the row that is already current reads
    // nothing again.
    if (linha < -1 || linha >= m_linhas.size() || linha == atual)
        return;
    atual = linha;
    carregarItens();
}

void SatLogica::carregarItens()
{
    // Cleared before the test, so the items of the previous document do not stay on view when
    // there is no current row.
    m_itens.clear();
    const LinhaSat* l = corrente();
    if (!l)
        return;
    for (const LinhaNFCe& x : lerLinhasNFCe(m_dados, l->codigo))
        m_itens << ItemSat {x.item, x.codBarra, x.idProduto, x.descricao, x.unidade, x.qtd, x.preco, x.valorItem,
                            x.vDesconto, x.total};
}

Currency SatLogica::totalLista() const
{
    // Adds the rows on the list, so the result follows the tab, the period and the search text.
    Currency s;
    for (const LinhaSat& l : m_linhas)
        s += l.total;
    return s;
}

QString SatLogica::textoTotal() const
{
    return QStringLiteral("TOTAL DE NFC-E  |  ") + totalLista().toStringBR(2);
}

QString SatLogica::textoChave() const
{
    return QStringLiteral("CHAVE NFC-e: ") + (corrente() ? corrente()->chave : QString());
}

Currency SatLogica::totalItens() const
{
    Currency s;
    for (const ItemSat& i : m_itens)
        s += i.total;
    return s;
}

void SatLogica::mensagemErro(const std::exception& e)
{
    m_dialogos.mensagem(texto(e), Dialogos::Tipo::Erro);
}

// Shows the warning itself, so the caller has only to stop.
bool SatLogica::situacaoEnviavel(const LinhaSat& l)
{
    if (l.situacao == u"O" || l.situacao == u"G")
        return true;
    m_dialogos.mensagem(kSoGravados, Dialogos::Tipo::Aviso);
    return false;
}

// The device is asked for its state before each document. The row is read again by its code,
// because the list may be older than the table. An error of either step goes up and ends the run
// in enviar.
void SatLogica::enviarUm(const LinhaSat& l)
{
    m_sat.VerificarSAT();
    EnviarCFe(m_dados, m_sat, emissaoCFeDoRegistro(m_dados, l.codigo));
}

bool SatLogica::enviarIndividual()
{
    return enviar(false);
}

bool SatLogica::enviarTodos()
{
    return enviar(true);
}

bool SatLogica::enviar(bool todos)
{
    if (!podeEditar())
        return false;
    // Sending the whole list also needs a current row in a sendable status; that one row answers
    // for the tab.
    const LinhaSat* l = corrente();
    if (!l || !situacaoEnviavel(*l))
        return false;
    // Every listed document shares the tab's status.
    const QList<LinhaSat> lista = todos ? m_linhas : QList<LinhaSat> {*l};
    bool enviou = true;
    try {
        // F3 sets the component up from the rows; F4 works with it as the last set-up left it
        // (one never set up in this run is set up now).
        if (todos || !m_sat.configurado())
            m_sat.ConfiguraSAT();
        m_sat.Inicializar();
        int feitos = 0;
        // The first error ends the loop. Documents sent before it stay sent, as each has its own
        // transaction in EnviarCFe, and the rest keep their status.
        for (const LinhaSat& x : lista) {
            enviarUm(x);
            if (todos && progressoEnvio)
                progressoEnvio(++feitos, int(lista.size()));
        }
    } catch (const std::exception& e) {
        mensagemErro(e);
        enviou = false;
    }
    // Done after a failure too, since some documents may already have left this tab. It rebuilds
    // m_linhas, so the pointer l must not be used from here on.
    recarregar();
    return enviou;
}

bool SatLogica::cancelar()
{
    if (!podeEditar())
        return false;
    const LinhaSat* l = corrente();
    if (!l)
        return false;
    if (l->situacao != u"T") {
        m_dialogos.mensagem(QStringLiteral("Não é possível efetuar o cancelamento deste cupom eletrônico"), Dialogos::Tipo::Aviso);
        return false;
    }
    // A copy is kept because the pointer leads into m_linhas, which a reload would clear while the
    // dialogs and the device take their time.
    const LinhaSat linha = *l;
    if (!m_dialogos.confirmar(QStringLiteral("Confirmar o cancelamento do documento fiscal?")))
        return false;
    // A supervisor passes at once. For anyone else the callback decides, and without a callback
    // the cancellation is refused.
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = autorizarSupervisor && autorizarSupervisor();
        if (!m_dados.vAutorizar)
            return false;
    }
    sat::TVORaSAT& s = m_sat.VORaSAT1;
    try {
        // Set-up, start and device check come before the transaction, so the row is not held
        // locked while they run.
        m_sat.ConfiguraSAT();
        m_sat.Inicializar();
        m_sat.VerificarSAT();
        Transacao t(m_dados.Conexao);
        // The row is locked while the device cancels: a second terminal cancelling it waits, then
        // finds it cancelled.
        QSqlQuery trava;
        try {
            trava = m_dados.Conexao.executar(
                QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = SITUACAO WHERE CODIGO = ? AND FKEMPRESA = ? AND SITUACAO = 'T'"),
                {linha.codigo, empresaEmUso(m_dados)});
        } catch (const ErroBanco& e) {
            // A conflict is let through with trava still inactive, so the test below raises the
            // operator's message for it. Other database errors go up unchanged.
            if (!e.conflito())
                throw;
        }
        if (!trava.isActive() || trava.numRowsAffected() != 1)
            throw Erro(QStringLiteral("Não é possível efetuar o cancelamento deste cupom eletrônico"));
        const QString xml = m_dados.Conexao.valor(QStringLiteral("SELECT XML FROM NFCE_MASTER WHERE CODIGO = ?"), {linha.codigo})
                                .toString();
        // The stored XML replaces whatever CF-e the component held, so that the cancellation
        // refers to the chosen document and not to the last one sent or printed.
        s.CFe().Clear();
        s.CFe().SetXMLString(xml.toUtf8());
        s.CancelarUltimaVenda();
        // A return code other than 7000 is a refusal; the exception leaves before the status is
        // written.
        if (s.Resposta().codigoDeRetorno != 7000)
            throw Erro(QStringLiteral("%1 - %2").arg(s.Resposta().codigoDeErro).arg(s.Resposta().mensagemRetorno));
        // Recorded before the receipt prints: a printer that fails never leaves it transmitted.
        QByteArray canc = s.CFeCanc().XMLOriginal();
        // The XML as the component holds it is preferred; text rebuilt from the fields is stored
        // when there is none.
        if (canc.isEmpty())
            canc = s.CFeCanc().AsXMLString();
        const QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = 'C', FLAG = 'N', XML_CANCELAMENTO = ? WHERE CODIGO = ?"),
            {QString::fromUtf8(canc), linha.codigo});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O documento %1 foi excluído em outro terminal.").arg(linha.codigo));
        t.commit();
    } catch (const std::exception& e) {
        mensagemErro(e);
        return false;
    }
    try {
        // Prints from the sale and the cancellation still held by the component. It has its own
        // try block because the cancellation is already committed and a printing error can be no
        // more than a warning.
        s.ImprimirExtratoCancelamento();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("O cancelamento foi registrado, mas o comprovante não pôde ser impresso: ")
                                + texto(e) + QStringLiteral("\r\nUse F5 para reimprimi-lo."),
                            Dialogos::Tipo::Aviso);
    }
    m_dialogos.mensagem(QStringLiteral("Cancelamento realizado com sucesso!"));
    recarregar();
    return true;
}

// Prints from the stored XML, so the component is configured but neither started nor asked for the
// device's state. This also replaces the CF-e the component held.
bool SatLogica::reimprimir()
{
    const LinhaSat* l = corrente();
    if (!l)
        return false;
    const LinhaSat linha = *l;
    if (!m_dialogos.confirmar(QStringLiteral("Confirmar reimpressão do comprovante?")))
        return false;
    try {
        m_sat.ConfiguraSAT();
        sat::TVORaSAT& s = m_sat.VORaSAT1;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT XML, XML_CANCELAMENTO FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
            {linha.codigo, empresaEmUso(m_dados)});
        // A row that is gone leaves both texts empty and ends in the same message as a document
        // without XML.
        const bool achou = q.next();
        const QString xml = achou ? q.value(0).toString() : QString();
        const QString canc = achou ? q.value(1).toString() : QString();
        if (xml.trimmed().isEmpty())
            throw Erro(QStringLiteral("O documento não tem o XML do CF-e gravado."));
        s.CFe().Clear();
        s.CFe().SetXMLString(xml.toUtf8());
        // The cancellation receipt prints the sale and its cancellation.
        if (linha.situacao == u"C" && !canc.trimmed().isEmpty()) {
            s.CFeCanc().Clear();
            s.CFeCanc().SetXMLString(canc.toUtf8());
            s.ImprimirExtratoCancelamento();
        } else {
            // Also taken by a cancelled document with no cancellation XML stored: it prints as the
            // plain sale.
            s.ImprimirExtrato();
        }
    } catch (const std::exception& e) {
        mensagemErro(e);
        return false;
    }
    return true;
}

relatorio::Dados SatLogica::dadosRelatorio() const
{
    // The values handed to adicionar below follow these eleven names in order, with STATUS last,
    // so a change here needs the same change there.
    relatorio::ConjuntoDados c(QStringLiteral("frxDBSat"),
                               {QStringLiteral("NUMERO"), QStringLiteral("SAT_NUMERO_CFE"), QStringLiteral("DATA_EMISSAO"),
                                QStringLiteral("CHAVE"), QStringLiteral("TRIB_FED"), QStringLiteral("TRIB_EST"),
                                QStringLiteral("TRIB_MUN"), QStringLiteral("SITUACAO"), QStringLiteral("SERIE"),
                                QStringLiteral("TOTAL"), QStringLiteral("STATUS")});
    // Takes the sent and cancelled documents of the whole period; the tab and the search text on
    // screen play no part.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO, SAT_NUMERO_CFE, DATA_EMISSAO, CHAVE, TRIB_FED, TRIB_EST, TRIB_MUN, SITUACAO, SERIE, "
                       "TOTAL FROM NFCE_MASTER WHERE FKEMPRESA = ? AND SITUACAO IN ('T', 'C') AND DATA_EMISSAO BETWEEN ? AND ? "
                       "ORDER BY SITUACAO, NUMERO"),
        {empresaEmUso(m_dados), inicio, fim});
    // Null stays null, so the report can tell a missing amount from zero; other values are rounded
    // to cents.
    const auto dinheiro = [](const QVariant& v) {
        return v.isNull() ? QVariant() : QVariant::fromValue(SimpleRoundTo(Currency::fromDouble(v.toDouble()), -2).toDouble());
    };
    while (q.next()) {
        const QString sit = q.value(7).toString().trimmed();
        const SituacaoNFCe* s = situacaoNFCe(sit);
        c.adicionar({q.value(0), q.value(1), q.value(2), q.value(3).toString().trimmed(), dinheiro(q.value(4)),
                     dinheiro(q.value(5)), dinheiro(q.value(6)), sit, q.value(8).toString().trimmed(), dinheiro(q.value(9)),
                     s ? s->rotulo : QString()});
    }
    relatorio::Dados d;
    d.adicionar(std::move(c));
    relatorio::ConjuntoDados e(relatorio::ConjuntoEmpresa, {QStringLiteral("FANTASIA"), QStringLiteral("RAZAO"), QStringLiteral("CNPJ"), QStringLiteral("CIDADE"), QStringLiteral("UF")});
    QSqlQuery qe = m_dados.Conexao.executar(
        QStringLiteral("SELECT FANTASIA, RAZAO, CNPJ, CIDADE, UF FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)});
    if (qe.next())
        e.adicionar({qe.value(0), qe.value(1), qe.value(2), qe.value(3), qe.value(4)});
    d.adicionar(std::move(e));
    return d;
}

std::optional<QString> SatLogica::variavel(const QString& nome) const
{
    // The name matches in capitals or small letters. For 1 to 31 March 2024 the answer is
    // "Período: 01/03/2024 a 31/03/2024"; other names give no value.
    if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Período: %1 a %2")
            .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy")));
    return std::nullopt;
}

bool SatLogica::relatorio()
{
    const relatorio::Dados d = dadosRelatorio();
    if (d.conjunto(QStringLiteral("frxDBSat"))->registros() == 0)
        return false;
    // The function passed along keeps a pointer to this object, which must live for as long as the
    // callback uses it.
    if (mostrarRelatorio)
        mostrarRelatorio(d, [this](const QString& n) { return variavel(n); });
    return true;
}

bool SatLogica::abrirProduto(int item, QWidget* pai)
{
    if (item < 0 || item >= m_itens.size())
        return false;
    // The items are read again only when this returns true; otherwise the list on screen stays as
    // it was.
    if (!abrirProdutoComPermissao(m_dados, m_dialogos, pai, m_itens[item].produto))
        return false;
    carregarItens();
    return true;
}

QString SatLogica::cnpjEmpresa() const
{
    return DigitosDoTexto(
        m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)}).toString().trimmed());
}

QString SatLogica::pastaMes() const
{
    // One folder for each company and month: with inicio in March 2024 the path ends in the CNPJ
    // digits and "/202403". The end of the period has no part in it.
    return Home::caminho(QStringLiteral("CFe/Remessa/")) + cnpjEmpresa() + u'/' + inicio.toString(QStringLiteral("yyyyMM"));
}

bool SatLogica::abrirFechamento()
{
    // The month's closing needs neither the device nor the receipt printer: a back-office
    // computer without them closes the month too.
    const QString pasta = pastaMes();
    QDir().mkpath(pasta);
    // Looks at the rows on screen, so the tab and the search text count here, while gerar queries
    // the period itself. The folder has been created by this point.
    if (m_linhas.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Nenhum documento na lista para o fechamento do mês."), Dialogos::Tipo::Aviso);
        return false;
    }
    emailContador = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL_CONTADOR FROM EMPRESA WHERE CODIGO = ?"),
                                          {empresaEmUso(m_dados)})
                        .toString()
                        .trimmed();
    // The zip lies beside the month's folder, not inside it: "202403.zip" next to "202403/".
    arquivo = pasta + QStringLiteral(".zip");
    caminhoRelatorio = pasta + u'/';
    return true;
}

bool SatLogica::gerar()
{
    // The folder and the zip take their name from the month of inicio, so the period must lie
    // within one month: 1 to 31 March passes, 28 February to 2 March does not.
    if (!inicio.isValid() || !fim.isValid() || inicio.year() != fim.year() || inicio.month() != fim.month()) {
        m_dialogos.mensagem(QStringLiteral("Período Inválido"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int empresa = empresaEmUso(m_dados);
    // One stored or contingency document in the period is enough to stop the closing, since its
    // XML would be missing from the package.
    if (m_dados.Conexao
            .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM NFCE_MASTER WHERE FKEMPRESA = ? AND SITUACAO IN ('G', 'O') "
                                  "AND DATA_EMISSAO BETWEEN ? AND ?"),
                   {empresa, inicio, fim})
            .isValid()) {
        m_dialogos.mensagem(QStringLiteral("Existem SATs não enviados!\r\nNão é Possivel Continuar!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const QString pasta = pastaMes();
    // Needed when gerar runs without abrirFechamento before it; a path already set is kept.
    if (caminhoRelatorio.isEmpty())
        caminhoRelatorio = pasta + u'/';
    try {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT NUMERO, SITUACAO, CHAVE, XML, XML_CANCELAMENTO FROM NFCE_MASTER WHERE FKEMPRESA = ? "
                           "AND SITUACAO IN ('T', 'C') AND DATA_EMISSAO BETWEEN ? AND ? ORDER BY SITUACAO, NUMERO"),
            {empresa, inicio, fim});
        struct Doc {
            QString numero, situacao, chave, xml, canc;
        };
        QList<Doc> docs;
        while (q.next())
            docs << Doc {q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                         q.value(3).toString(), q.value(4).toString()};
        // What the loop needs is in docs by now, so the query is released before the files are
        // written and the report runs its own queries.
        q.finish();
        if (docs.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Nenhum CF-e transmitido ou cancelado no período."), Dialogos::Tipo::Aviso);
            return false;
        }
        int n = 0;
        for (const Doc& d : docs) {
            if (progresso)
                progresso(++n, int(docs.size()));
            // One document without XML or key stops the closing. The files written before it stay
            // in the folder and are replaced by the next run.
            if (d.xml.trimmed().isEmpty() || d.chave.isEmpty())
                throw Erro(QStringLiteral("ERRO XML não encontrado NFCe.") + d.numero);
            // A cancelled document contributes its cancellation XML under the file name of the
            // sale's key; if none is stored, the sale's XML goes instead.
            const QString& conteudo = d.situacao == u"C" && !d.canc.trimmed().isEmpty() ? d.canc : d.xml;
            gravarArquivo(pasta + u'/' + d.chave + QStringLiteral(".xml"), conteudo.toUtf8());
        }

        const relatorio::Documento doc
            = relatorio::prepararRelatorio(QStringLiteral("RelSat.fr3"), dadosRelatorio(),
                                           [this](const QString& nome) { return variavel(nome); });
        relatorio::salvarPdf(doc, caminhoRelatorio + QStringLiteral("Lista SAT.pdf"));

        QStringList arquivos;
        // Packs the XML files found in the folder, including those left by an earlier run. The PDF
        // does not match the pattern and goes to the accountant as a separate attachment.
        for (const QFileInfo& i : QDir(pasta).entryInfoList({QStringLiteral("*.*xml")}, QDir::Files, QDir::Name))
            arquivos << i.absoluteFilePath();
        rotinas::ZipFileCompress(arquivos, pasta + QStringLiteral(".zip"));
        arquivo = pasta + QStringLiteral(".zip");
    } catch (const std::exception& e) {
        mensagemErro(e);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Compactação concluída!"));
    return true;
}

QString SatLogica::assuntoEmail() const
{
    const LinhaSat* l = corrente();
    // The month comes from the current row, or from the start of the period when there is none: a
    // row of 5 March 2024 gives "XML SAT REF.202403".
    const QDate d = l && l->emissao.isValid() ? l->emissao : inicio;
    return QStringLiteral("XML SAT REF.") + d.toString(QStringLiteral("yyyyMM"));
}

bool SatLogica::enviarEmail()
{
    if (emailContador.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe E-mail do Contador!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The zip is the result of gerar, so that step must come first.
    if (!QFileInfo(arquivo).isFile()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo não existe"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        // Must come before contaSmtp, which builds the account from the settings held in FEmail.
        m_dados.FEmail.GetEmail(m_dados);
        const email::ContaSmtp conta = contaSmtp(m_dados.FEmail);
        email::Mensagem m;
        m.assunto = assuntoEmail();
        m.nomeRemetente = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"),
                                                {empresaEmUso(m_dados)})
                              .toString()
                              .trimmed();
        m.remetente = m_dados.FEmail.usuario.trimmed().toLower();
        m.para << emailContador.trimmed().toLower();
        // The sender receives a copy of the message too.
        if (!m.remetente.isEmpty())
            m.para << m.remetente;
        m.texto = QStringLiteral("SEGUE EM ANEXO ARQUIVOS SAT");
        m.confirmarLeitura = true;
        m.prioridadeAlta = true;
        m.anexarArquivo(arquivo);
        m.anexarArquivo(caminhoRelatorio + QStringLiteral("Lista SAT.pdf"));
        if (status)
            status(QStringLiteral("   ") + m.assunto);
        const auto etapa = [this](email::EtapaEmail e) {
            if (progresso)
                progresso(int(e) > int(email::EtapaEmail::Concluido) ? int(email::EtapaEmail::Concluido) : int(e),
                          int(email::EtapaEmail::Concluido));
        };
        // Cleared before each sending, or a request to give up left over from the last one would
        // still stand. Its address goes to the waiting call below, so it can be raised while that
        // call runs.
        m_abandonar = false;
        m_enviando = true;
        // When this callback is set it replaces the built-in sending, and it is not given the flag
        // for giving up.
        if (enviarMensagem)
            enviarMensagem(conta, m, etapa);
        else
            email::enviarAguardando(conta, m, etapa, &m_abandonar);
        m_enviando = false;
    } catch (const std::exception& e) {
        // Must be cleared on this path as well, otherwise the object would still count as sending
        // after a failure.
        m_enviando = false;
        mensagemErro(e);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("E-mail Enviado Com Sucesso!"));
    return true;
}

} // namespace quorel::issuing
