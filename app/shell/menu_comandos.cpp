/*
 * Supplies the report commands with their template and queries, and the SPED command with the
 * contents of its e-mail. The report definitions are a constant list built on first use; opening
 * one looks it up by menu item and hands it to an opener kept in a replaceable function, or shows
 * a message while none is set. The e-mail opener is stored the same way, but callers fetch it and
 * call it themselves. No report query runs here, whereas montarEnvioSped reads the database
 * directly.
 */
#include "app/shell/menu_comandos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"

namespace quorel {

namespace {

// Makes a query that stands alone: with mestre and parametro empty it is not tied to a row of
// another dataset.
ConsultaRelatorio consulta(const char* dataset, const char* sql)
{
    return {QString::fromLatin1(dataset), QString::fromUtf8(sql), QString(), QString()};
}

// The SQL leaves :EMPRESA for the opener to fill. Comparisons are strict: with a minimum of 5, a
// stock of 5 is not listed as below minimum but 4 is, and a stock of 0 is not negative. The left
// join in the grade report keeps a product marked grade='S' that has no grade rows, showing it
// once with empty grade columns.
QList<RelatorioMenu> montarRelatorios()
{
    // Every template also reads the logged-in company's row; every list is the company's own.
    const ConsultaRelatorio empresa = consulta("frxDBEmpresa", "SELECT * FROM EMPRESA WHERE CODIGO = :EMPRESA");
    const QHash<QString, QString> variaveis {{QStringLiteral("PARAMETRO"), QStringLiteral(" ORDERNADO P/ DESCRIÇÃO ")}};
    const auto rel = [&](const char* item, const char* arquivo, QList<ConsultaRelatorio> c) {
        // The list is the lambda's own copy, so putting the company query in front keeps it first
        // in each report without every definition repeating it.
        c.prepend(empresa);
        return RelatorioMenu {QString::fromLatin1(item), QString::fromLatin1(arquivo), c, variaveis};
    };
    // Lists the components of one product and has no :EMPRESA filter of its own; the master query
    // has already limited the products to the company. With a master row of CODIGO 7, :codigo
    // becomes 7 and the rows with fk_produto 7 are read.
    ConsultaRelatorio detalhe = consulta("frxDBComposicao_D",
                                         "select  pc.id_produto, pro.descricao, pc.quantidade, pc.preco  from produto_composicao pc\n"
                                         "left join produto pro on pro.codigo=pc.id_produto\nwhere\npc.fk_produto=:codigo\n"
                                         "order by pro.descricao");
    detalhe.mestre = QStringLiteral("frxDBComposicao_M");
    detalhe.parametro = QStringLiteral("codigo");
    // Each list reads the columns its table shows (report/registro.cpp names their headings).
    return {
        // Customers with SPC, plus every person with CCF, of the company in use.
        rel("MNListaSPCCCF", "RelRestricoes.fr3",
            {consulta("frxDBRestricoes", "select codigo, razao, cnpj, fone1, municipio, uf, spc, ccf from pessoa\nwhere\nempresa=:EMPRESA and (cli='S' AND SPC='S' OR CCF='S')\norder by RAZAO")}),
        rel("MNEstoqueNegativo", "RelEstoqueNegativoR.fr3",
            {consulta("frxDBEstoqueNegativoR", "select codigo, referencia, descricao, unidade, qtd_atual, pr_custo, pr_venda from produto\nwhere\nempresa=:EMPRESA and qtd_atual<0\norder by descricao")}),
        rel("MNEstoqueMinimo", "RelEstoqueMinimo.fr3",
            {consulta("frxDBEstoqueMinimo", "select codigo, referencia, descricao, unidade, qtd_min, qtd_atual, pr_custo from produto\nwhere\nempresa=:EMPRESA and qtd_atual<qtd_min\norder by descricao")}),
        rel("MNRelatriodeEstoqueGrade", "RelEstoqueGrade.fr3",
            {consulta("frxDBEstoqueGrade",
                      "select  pro.codigo, pro.descricao, pg.descricao as grade, pg.qtd, pg.preco  from produto pro\n"
                      "left join produto_grade pg on pg.fk_produto= pro.codigo\nwhere\npro.empresa=:EMPRESA and pro.grade='S'\norder by descricao")}),
        rel("MNRelatriodeEstoqueComposio", "RelEstoqueComposicao.fr3",
            {consulta("frxDBComposicao_M",
                      "select  pro.codigo, pro.descricao,  pro.qtd_atual, pro.pr_venda  from produto pro\nwhere\n"
                      "pro.empresa=:EMPRESA and pro.composicao='S'\norder by descricao"),
             detalhe}),
        rel("MNListaConfEstoque", "RelEstoqueConf.fr3",
            {consulta("frxDBConferencia", "select codigo, codbarra, descricao, unidade, localizacao, qtd_atual, cast('____________' as varchar(12)) as conferido from produto\nwhere\nempresa=:EMPRESA and ativo='S'\norder by descricao")}),
    };
}

// Holds an empty function until definirAbridorRelatorio assigns one; returning a reference lets
// the same place be both set and called.
AbridorRelatorio& abridorRelatorio()
{
    static AbridorRelatorio a;
    return a;
}

AbridorEmail& abridorEmailGuardado()
{
    static AbridorEmail a;
    return a;
}

} // namespace

const QList<RelatorioMenu>& relatoriosDoMenu()
{
    static const QList<RelatorioMenu> r = montarRelatorios();
    return r;
}

// Returns a pointer into the constant list, valid for the rest of the run; the name must match
// exactly.
const RelatorioMenu* relatorioDoMenu(const QString& item)
{
    for (const RelatorioMenu& r : relatoriosDoMenu())
        if (r.item == item)
            return &r;
    return nullptr;
}

// Replaces any former opener. Passing an empty function brings back the "not available" message.
void definirAbridorRelatorio(AbridorRelatorio abridor)
{
    abridorRelatorio() = std::move(abridor);
}

bool temAbridorRelatorio()
{
    return static_cast<bool>(abridorRelatorio());
}

QString mensagemRelatorioIndisponivel(const QString& arquivo)
{
    return QStringLiteral("O relatório \"%1\" ainda não está disponível nesta versão.").arg(arquivo);
}

// The result says only whether the item has a report: true is also returned when no opener is set
// and the user just saw the message.
bool abrirRelatorio(TDados& dados, Dialogos& dialogos, const QString& item, QWidget* pai)
{
    const RelatorioMenu* r = relatorioDoMenu(item);
    if (!r)
        return false;
    abrirRelatorio(dados, dialogos, *r, pai);
    return true;
}

// The test must come first, because calling an empty std::function throws std::bad_function_call.
void abrirRelatorio(TDados& dados, Dialogos& dialogos, const RelatorioMenu& relatorio, QWidget* pai)
{
    if (!abridorRelatorio())
        dialogos.mensagem(mensagemRelatorioIndisponivel(relatorio.arquivo), Dialogos::Tipo::Informacao);
    else
        abridorRelatorio()(dados, dialogos, relatorio, pai);
}

void definirAbridorEmail(AbridorEmail abridor)
{
    abridorEmailGuardado() = std::move(abridor);
}

// The function returned may be empty, so test it before calling. Being read-only, it can be
// replaced only through definirAbridorEmail.
const AbridorEmail& abridorEmail()
{
    return abridorEmailGuardado();
}

// Fills the name, address, subject and text for the company in dados.idEmpresa; the type, title
// and flags keep the defaults of EnvioSped.
EnvioSped montarEnvioSped(TDados& dados, const QDate& hoje)
{
    EnvioSped e;
    e.nome = dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa})
                 .toString()
                 .trimmed();
    // With several accountants the one with the lowest CODIGO is taken, even if its e-mail is
    // blank; the next one is not tried.
    e.email = dados.Conexao
                  .valor(QStringLiteral("SELECT FIRST 1 EMAIL FROM CONTADOR WHERE FK_EMPRESA = ? ORDER BY CODIGO"),
                         {dados.idEmpresa})
                  .toString()
                  .trimmed()
                  .toLower();
    // Capital MM is the month, while mm would be minutes. A date in March 2025 gives "SPED GERADO
    // EM 032025", the month of hoje and not necessarily the period the files cover.
    e.assunto = QStringLiteral("SPED GERADO EM ") + hoje.toString(QStringLiteral("MMyyyy"));
    // Reuses the subject, so it has to be set after it.
    e.mensagem = QStringLiteral("SEGUE EM ANEXO ") + e.assunto;
    return e;
}

} // namespace quorel
