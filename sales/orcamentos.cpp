/*
 * Lists a company's quotes and runs the actions a user takes on the current one. A search turns
 * the period, the tab, the chosen column and the typed text into one query, whose rows replace the
 * list and put the current row on the first. The actions start from that row: changing and
 * cancelling read its status again from the database before going on, and then the list is
 * searched again. Report, PDF, e-mail and WhatsApp request share one set of report data, while the
 * roll print builds its own lines. Windows are reached through hooks, which may be left empty.
 */
#include "sales/orcamentos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/shell/permissoes.h"
#include "app/shell/supervisor.h"
#include "base/dinheiro.h"
#include "base/home.h"
#include "db/conexao.h"
#include "db/like.h"
#include "people/comum.h"
#include "pos/printing/impressao.h"
#include "pos/printing/pedido_impressao.h"
#include "pos/sale/precos.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "sales/relatorios_comum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace quorel::vendas {

namespace {

// The searched column of each title, and how it is searched.
enum class Filtro {
    Numero,
    Nenhum,
    Nome,
    Codigo,
    Valor
};
struct ColunaOrcamento {
    const char* titulo;
    // Joined into the SQL as it stands, since a column name cannot be a bound parameter. It has to
    // use the aliases ORC and VEN that the query in localiza declares.
    const char* campo;
    Filtro filtro;
};
// m_coluna indexes this table, so its order is at once that of the grid, of the titles and of the
// search. A new row needs a filter that localiza handles.
const ColunaOrcamento kColunas[] = {
    {"Número", "ORC.CODIGO", Filtro::Numero},
    {"Data", "ORC.DATA", Filtro::Nenhum},
    {"Cliente", "ORC.CLIENTE", Filtro::Nome},
    {"Vendedor", "VEN.NOME", Filtro::Nome},
    {"Cidade", "ORC.CIDADE", Filtro::Nome},
    {"UF", "ORC.UF", Filtro::Codigo},
    {"Total", "ORC.TOTAL", Filtro::Valor},
};
constexpr int kNumColunas = sizeof(kColunas) / sizeof(kColunas[0]);

const char* const kSituacaoDaAba[] = {"", "A", "F", "C", "I"};

// Padded with blanks to `largura`; a longer text is kept whole, widening its column.
QString esquerda(const QString& t, int largura)
{
    return t.leftJustified(largura, u' ', false);
}
QString direita(const QString& t, int largura)
{
    return t.rightJustified(largura, u' ', false);
}

QString padraoLista(const QString& prefixo, const QString& texto)
{
    // With prefix "%" the text "SILVA" becomes "%SILVA%" and is found anywhere; with an empty
    // prefix it becomes "SILVA%" and has to start the column.
    return prefixo + literalLike(texto) + u'%';
}

} // namespace

// "(11) 90000-0000" becomes "11900000000". Characters outside the list, such as letters or a plus
// sign, stay in the proposal and are left to the digit check in enviarWhatsApp.
QString celularProposto(const QString& celular)
{
    QString r = celular;
    for (const char* c : {" ", "(", ")", ",", "-", ".", "/"})
        r.remove(QString::fromLatin1(c));
    return r;
}

QDate segundaDaSemana(const QDate& dia)
{
    // Qt numbers the days from 1 (Monday) to 7 (Sunday): a Wednesday goes back 1 - 3 = -2 days, a
    // Sunday 6 days, and a Monday stays where it is.
    return dia.addDays(1 - dia.dayOfWeek());
}

OrcamentosLogica::OrcamentosLogica(TDados& dados, Dialogos& dialogos)
    : inicio(segundaDaSemana(QDate::currentDate()))
    , fim(QDate::currentDate())
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    // The default answer, which the owner may replace. The lambda keeps this object's address, so
    // the object must outlive the hook, and a copy of it would still ask through the first one.
    autorizarSupervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos); };
}

QStringList OrcamentosLogica::titulosBase()
{
    QStringList r;
    for (const ColunaOrcamento& c : kColunas)
        r << QString::fromUtf8(c.titulo);
    return r;
}

QStringList OrcamentosLogica::titulos() const
{
    QStringList r = titulosBase();
    // The mark is put on a fresh copy of the titles, so choosing another column leaves no old ">>"
    // behind.
    r[m_coluna] = QStringLiteral(">>") + r[m_coluna];
    return r;
}

QString OrcamentosLogica::legenda() const
{
    return QStringLiteral("Localizar <<") + titulosBase()[m_coluna] + QStringLiteral(">>");
}

void OrcamentosLogica::cliqueTitulo(int coluna)
{
    // The one check on the column: elsewhere m_coluna indexes kColunas and the title list
    // directly, so a value out of range must not get past here.
    if (coluna < 0 || coluna >= kNumColunas)
        return;
    m_coluna = coluna;
    // The text was typed for the former column; kept, it would filter the new one, for instance a
    // client's name against the total.
    m_texto.clear();
    localiza();
}

void OrcamentosLogica::carregarDireitos()
{
    // The menu name is set in the shared TDados and the rights are requested for it before
    // direitosDaTela takes them from the same object. Until this method runs, both flags hold
    // their initial true.
    m_dados.aMenu = QStringLiteral("MnOramento");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmOrcamento"));
    const Direitos d = direitosDaTela(m_dados);
    podeIncluir = d.incluir;
    podeEditar = d.editar;
}

void OrcamentosLogica::localiza()
{
    // Conditions and values are added in pairs from here on: each "?" appended to the text needs
    // its value appended to p at the same moment, or the later ones bind to the wrong place.
    // BETWEEN includes both ends of the period.
    QString where = QStringLiteral(" WHERE ORC.FKEMPRESA = ? AND ORC.DATA BETWEEN ? AND ?");
    QVariantList p {m_dados.idEmpresa, inicio, fim};
    const ColunaOrcamento& c = kColunas[m_coluna];
    const QString campo = QString::fromLatin1(c.campo);
    if (!m_texto.isEmpty()) {
        // The user's search setting applies to the name columns; number and UF are matched from
        // their start whatever it says.
        const QString prefixo = pessoas::pesquisaPorParte(m_dados) ? QStringLiteral("%") : QString();
        switch (c.filtro) {
        case Filtro::Numero:
            where += QStringLiteral(" AND CAST(ORC.CODIGO AS VARCHAR(12)) LIKE ? ESCAPE '\\'");
            // The code is compared as text, so "12" finds 12, 120 and 1234, not just quote 12.
            p << padraoLista(QString(), m_texto);
            break;
        case Filtro::Nenhum: break;
        case Filtro::Nome:
            where += QStringLiteral(" AND UPPER(") + campo + QStringLiteral(") LIKE ? ESCAPE '\\'");
            // setTexto has already put the typed text in capitals, so UPPER on the column makes
            // the match ignore case.
            p << padraoLista(prefixo, m_texto);
            break;
        case Filtro::Codigo:
            where += QStringLiteral(" AND ") + campo + QStringLiteral(" LIKE ? ESCAPE '\\'");
            p << padraoLista(QString(), m_texto);
            break;
        case Filtro::Valor:
            // Text that is not a number lists nothing, never a database error.
            if (const std::optional<Currency> v = pos::lerNumero(m_texto)) {
                where += QStringLiteral(" AND ORC.TOTAL >= CAST(? AS NUMERIC(18,2))");
                // The typed value is a lower limit: "100" lists the quotes of 100.00 and more. It
                // travels as text with two decimals and is cast by the database, with no
                // floating-point value in between.
                p << v->toString(2);
            } else {
                where += QStringLiteral(" AND 1 = 0");
            }
            break;
        }
    }
    if (aba != AbaOrcamento::Todos) {
        where += QStringLiteral(" AND ORC.SITUACAO = ?");
        p << QString::fromLatin1(kSituacaoDaAba[static_cast<int>(aba)]);
    }
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT ORC.CODIGO, ORC.DATA, ORC.CLIENTE, VEN.NOME, ORC.CIDADE, ORC.UF, ORC.SITUACAO, ORC.CELULAR, ORC.FK_CLIENTE, "
                       "CAST(ORC.TOTAL AS VARCHAR(30)) FROM ORCAMENTO ORC LEFT JOIN VENDEDORES VEN ON VEN.CODIGO = ORC.FKVENDEDOR")
            + where + QStringLiteral(" ORDER BY ") + campo + QStringLiteral(", ORC.CODIGO"),
        p);
    // Emptied after the query has run, so an exception thrown by it would leave the former rows in
    // place. From here on a pointer got earlier from corrente() is no longer valid.
    m_linhas.clear();
    while (q.next()) {
        LinhaListaOrcamento l;
        l.codigo = q.value(0).toInt();
        l.data = q.value(1).toDate();
        l.cliente = q.value(2).toString();
        l.vendedor = q.value(3).toString();
        l.cidade = q.value(4).toString();
        l.uf = q.value(5).toString();
        // Trimmed because a fixed-width column comes padded with blanks, which would spoil
        // comparisons with a single letter.
        l.situacao = q.value(6).toString().trimmed();
        l.celular = q.value(7).toString();
        l.fkCliente = q.value(8).toInt();
        l.total = dinheiroDe(q.value(9));
        m_linhas << l;
    }
    // -1 stands for "no current row" and makes corrente() give null; a list with rows starts on
    // its first.
    atual = m_linhas.isEmpty() ? -1 : 0;
}

Currency OrcamentosLogica::totalListado() const
{
    Currency t;
    for (const LinhaListaOrcamento& l : m_linhas)
        t += l.total;
    return t;
}

const LinhaListaOrcamento* OrcamentosLogica::corrente() const
{
    // The pointer goes into m_linhas and lasts until the next search. A caller that opens a window
    // or refreshes must copy what it needs first.
    return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr;
}

void OrcamentosLogica::atualizar()
{
    // Remembered by code, not by position, because the new search may reorder the rows. A quote
    // that has left the list, such as one just cancelled under the tab Aberto, leaves the current
    // row on the first one.
    const int codigo = corrente() ? corrente()->codigo : 0;
    localiza();
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].codigo == codigo)
            atual = i;
}

QString OrcamentosLogica::situacaoAtual(int codigo) const
{
    // Read again: another terminal may have changed it since the list was read.
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT SITUACAO FROM ORCAMENTO WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, m_dados.idEmpresa})
        .toString()
        .trimmed();
}

bool OrcamentosLogica::novo()
{
    if (!podeIncluir)
        return false;
    if (abrirEditor)
        abrirEditor(ModoEditor::Novo, 0);
    atualizar();
    return true;
}

bool OrcamentosLogica::alterar()
{
    const LinhaListaOrcamento* l = corrente();
    if (!podeEditar || !l)
        return false;
    // Copied while the row is still there: the searches run later replace m_linhas, and l points
    // into it.
    const int codigo = l->codigo;
    const QString s = situacaoAtual(codigo);
    if (s == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Orçamento Cancelado não pode ser Alterado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (s == QLatin1String("F")) {
        // Reopening asks the user first and the supervisor afterwards, so a "no" here spares the
        // second dialog. Nothing is written by this method; the new status is left to the editor.
        if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja REABRIR ORÇAMENTO")))
            return false;
        // An empty hook counts as a refusal.
        if (!m_dados.eSupervisor && !(autorizarSupervisor && autorizarSupervisor()))
            return false;
    }
    if (abrirEditor)
        abrirEditor(ModoEditor::Alterar, codigo);
    atualizar();
    return true;
}

bool OrcamentosLogica::visualizar()
{
    const LinhaListaOrcamento* l = corrente();
    if (!l)
        return false;
    if (abrirEditor)
        abrirEditor(ModoEditor::Visualizar, l->codigo);
    return true;
}

bool OrcamentosLogica::cancelar()
{
    const LinhaListaOrcamento* l = corrente();
    if (!podeEditar || !l)
        return false;
    const int codigo = l->codigo;
    const QString s = situacaoAtual(codigo);
    if (s == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Orçamento já está CANCELADO!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Here the supervisor comes before the confirmation, the reverse of alterar. A supervisor
    // already logged in is not asked again.
    if (s == QLatin1String("F") && !m_dados.eSupervisor && !(autorizarSupervisor && autorizarSupervisor()))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR ORÇAMENTO?")))
        return false;
    {
        // The inner block ends the transaction object before the success message opens, so it does
        // not live on while the dialog waits for the user.
        Transacao t(m_dados.Conexao);
        m_dados.Conexao.executar(QStringLiteral("UPDATE ORCAMENTO SET SITUACAO = 'C' WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                 {codigo, m_dados.idEmpresa});
        t.commit();
    }
    m_dialogos.mensagem(QStringLiteral("Orçamento Cancelado Com Sucesso!"));
    atualizar();
    return true;
}

estoque::PedidoRelatorio OrcamentosLogica::relatorio() const
{
    estoque::PedidoRelatorio r;
    r.modelo = QStringLiteral("RelOrcamento");
    // Without a current quote the code is 0 and the queries run with it; callers that need a real
    // quote test corrente() first.
    const int codigo = corrente() ? corrente()->codigo : 0;
    QSqlQuery m = m_dados.Conexao.executar(
        QStringLiteral("SELECT ORC.*, VEN.NOME VENDEDOR, TRP.NOME TRANSPORTADOR FROM ORCAMENTO ORC "
                       "LEFT JOIN VENDEDORES VEN ON VEN.CODIGO = ORC.FKVENDEDOR LEFT JOIN TRANSPORTADORA TRP ON TRP.CODIGO = ORC.FK_TRANSP "
                       "WHERE ORC.CODIGO = ? AND ORC.FKEMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBOrcamento"), m));
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT OI.*, PRO.DESCRICAO VIRTUAL_PRODUTO, PRO.PR_VENDA VIRTUAL_PRECO, PRO.UNIDADE VIRTUAL_UNIDADE, "
                       "PRO.LOCALIZACAO VIRTUAL_LOCAL, PRO.REFERENCIA VIRTUAL_REFERENCIA, GR.DESCRICAO GRADE "
                       "FROM ORCAMENTO_ITEM OI LEFT JOIN PRODUTO PRO ON PRO.CODIGO = OI.FK_PRODUTO "
                       "LEFT JOIN PRODUTO_GRADE GR ON GR.CODIGO = OI.FK_GRADE WHERE OI.FK_ORCAMENTO = ? ORDER BY OI.ITEM"),
        {codigo});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItensO"), i));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    return r;
}

bool OrcamentosLogica::visualizarRelatorio()
{
    if (!corrente())
        return false;
    const estoque::PedidoRelatorio r = relatorio();
    if (mostrarRelatorio)
        mostrarRelatorio(r);
    return true;
}

QStringList OrcamentosLogica::linhasBobina(const QDateTime& agora) const
{
    QStringList l;
    const LinhaListaOrcamento* c = corrente();
    if (!c)
        return l;
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    e.next();
    l << QStringLiteral("<N>") + e.value(0).toString().left(44) + QStringLiteral("</n>");
    l << e.value(1).toString() + QStringLiteral(",") + e.value(2).toString();
    l << e.value(3).toString().trimmed() + QStringLiteral(" - ") + e.value(4).toString().trimmed() + QStringLiteral("-")
            + e.value(5).toString().trimmed();
    l << QStringLiteral("Fone: ") + e.value(6).toString().trimmed();
    // Closes the company's cursor once its values are copied into the lines, before the next query
    // starts.
    e.finish();
    l << QStringLiteral("</linha_simples>");
    // Filled with zeros to four digits: 37 prints as 0037, while 12345 is kept whole.
    l << QStringLiteral("<N><ce>*** ORÇAMENTO No. ") + QString::number(c->codigo).rightJustified(4, u'0') + QStringLiteral(" ***</CE></n>");
    l << QStringLiteral("</linha_simples>");
    QSqlQuery o = m_dados.Conexao.executar(
        QStringLiteral("SELECT CLIENTE, ENDERECO, NUMERO, BAIRRO, TELEFONE, DATA, OBS, CAST(SUBTOTAL AS VARCHAR(30)), "
                       "CAST(DESCONTO AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) FROM ORCAMENTO WHERE CODIGO = ?"),
        {c->codigo});
    o.next();
    // The street is cut to 30 before the number is joined. In the 33 characters kept below, even
    // the longest street leaves room for the comma and two characters of the number.
    const QString endereco = o.value(1).toString().left(30) + QStringLiteral(",") + o.value(2).toString();
    l << QStringLiteral("Cliente...: ") + o.value(0).toString().left(33);
    l << QStringLiteral("Endereco..: ") + endereco.left(33);
    l << QStringLiteral("Bairro....: ") + o.value(3).toString().left(33);
    l << QStringLiteral("Telefone..: ") + o.value(4).toString().left(33);
    // The date is the quote's own, the time is that of the printing.
    l << QStringLiteral("Data:") + o.value(5).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Hora:")
            + agora.time().toString(QStringLiteral("HH:mm:ss"));
    l << QStringLiteral("Vendedor:") + c->vendedor;
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<C>COD PRODUTO                       QTD    VALOR     TOTAL</C>");
    l << QStringLiteral("</linha_simples>");
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT OI.FK_PRODUTO, PRO.DESCRICAO, GR.DESCRICAO, CAST(OI.QTD AS VARCHAR(30)), CAST(OI.PRECO AS VARCHAR(30)), "
                       "CAST(OI.TOTAL AS VARCHAR(30)) FROM ORCAMENTO_ITEM OI LEFT JOIN PRODUTO PRO ON PRO.CODIGO = OI.FK_PRODUTO "
                       "LEFT JOIN PRODUTO_GRADE GR ON GR.CODIGO = OI.FK_GRADE WHERE OI.FK_ORCAMENTO = ? ORDER BY OI.ITEM, OI.CODIGO"),
        {c->codigo});
    while (i.next()) {
        // A row takes 55 characters without its tags when each value fits its width. A grade can
        // bring the description to 22 + 1 + 8 = 31, which pushes the amounts 9 places to the
        // right.
        QString descricao = i.value(1).toString().left(22);
        if (!i.value(2).toString().isEmpty())
            descricao += QStringLiteral(" ") + i.value(2).toString().left(8);
        l << QStringLiteral("<C> ") + esquerda(i.value(0).toString(), 4) + QStringLiteral(" ") + esquerda(descricao, 22) + QStringLiteral(" ")
                + direita(pos::textoQuantidade(dinheiroDe(i.value(3))), 6) + QStringLiteral(" ")
                + direita(pos::formatoPedido(dinheiroDe(i.value(4)), QStringLiteral("0.00")), 8) + QStringLiteral(" ")
                + direita(pos::formatoPedido(dinheiroDe(i.value(5)), QStringLiteral("0.00")), 9) + QStringLiteral(" </C>");
    }
    l << QStringLiteral("</linha_simples>");
    const QString grande = QStringLiteral("###,##0.00");
    // Label 12, one blank and amount 10 give 23 characters, so the three totals end in the same
    // column.
    l << esquerda(QStringLiteral("SUBTOTAL.: "), 12) + QStringLiteral(" ") + direita(pos::formatoPedido(dinheiroDe(o.value(7)), grande), 10);
    l << esquerda(QStringLiteral("DESCONTO.: "), 12) + QStringLiteral(" ")
            + direita(pos::formatoPedido(dinheiroDe(o.value(8)), QStringLiteral("##0.00")), 10);
    l << esquerda(QStringLiteral("TOTAL....: "), 12) + QStringLiteral(" ") + direita(pos::formatoPedido(dinheiroDe(o.value(9)), grande), 10);
    l << QString(29, u' ') << QString(29, u' ');
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<ce><<Obrigado Pela Preferencia>></CE>");
    l << QStringLiteral("</linha_simples>");
    const QString obs = o.value(6).toString();
    // "\r\n" stands first in the pattern so that a Windows line end splits once, not twice. The
    // test for empty text avoids a blank line, since splitting an empty string still yields one
    // element.
    if (!obs.isEmpty())
        l += obs.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    l << QStringLiteral("</linha_dupla>");
    l << QStringLiteral("Relatório emitido em ") + agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    l << QStringLiteral("</corte>");
    return l;
}

bool OrcamentosLogica::imprimirBobina(pos::TDMImpressao& impressao)
{
    if (!corrente())
        return false;
    if (!impressao.imprimirTrabalho(linhasBobina(), QStringLiteral("orcamento.txt"))) {
        m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!"), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

bool OrcamentosLogica::escreverPdf(const QString& arquivo) const
{
    return vendas::escreverPdf(relatorio(), arquivo, QStringLiteral("ORÇAMENTO"));
}

bool OrcamentosLogica::enviarEmail()
{
    const LinhaListaOrcamento* l = corrente();
    if (!l)
        return false;
    // Taken from the client's register at the moment of sending, not from the quote. Without a
    // client or an address it stays empty.
    const QString endereco
        = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL1 FROM PESSOA WHERE CODIGO = ?"), {l->fkCliente}).toString().trimmed().toLower();
    const QString assunto = QStringLiteral("ORCAMENTO N.%1").arg(l->codigo);
    return enviarDocumento(m_dados, relatorio(), {QStringLiteral("ORCAMENTO.PDF"), QStringLiteral("ORCAMENTO"), assunto, assunto, endereco},
                           abrirEmail);
}

bool OrcamentosLogica::enviarWhatsApp()
{
    const LinhaListaOrcamento* l = corrente();
    if (!l)
        return false;
    // A copy, because dialogs open before its last use and a search run meanwhile would replace
    // the row l points to.
    const LinhaListaOrcamento linha = *l;
    const QString pdf = Home::caminho(QStringLiteral("Temp/ORCAMENTO%1.pdf").arg(linha.codigo));
    // The file is written before the number is asked, so a cancelled prompt or a refused number
    // leaves the PDF in the Temp folder.
    if (!escreverPdf(pdf))
        return false;
    const std::optional<QString> resposta
        = m_dialogos.perguntar(QStringLiteral("Digite o numero do whatsapp"), QStringLiteral("Número:"), celularProposto(linha.celular));
    // Cancelling the prompt sends nothing.
    if (!resposta)
        return false;
    const QString fone = resposta->trimmed();
    bool digitos = !fone.isEmpty();
    for (QChar ch : fone)
        digitos = digitos && ch.isDigit();
    // Accepts 10 or 11 digits, the area code included. Blanks around the number are trimmed, but
    // one inside it, or a country code in front making 12 or 13 digits, is refused.
    if (!digitos || (fone.size() != 10 && fone.size() != 11)) {
        m_dialogos.mensagem(QStringLiteral("Numero de Celular Inválido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const QString razao
        = m_dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString().trimmed();
    // The path is made absolute so that whoever reads the request does not depend on this
    // program's working folder.
    m_dados.InsereMensagemZap(QFileInfo(pdf).absoluteFilePath(), fone, QStringLiteral("ORCAMENTO"), razao, linha.cliente, QString(),
                              QStringLiteral("Conforme solicitado, segue Orçamento:"));
    m_dialogos.mensagem(QStringLiteral("Solicatação enviada com sucesso!"));
    return true;
}

} // namespace quorel::vendas
