// Finding a layout by name, the plain table of a registered name, and the hand-made layouts.
#include "base/errors.h"
#include "report/motor.h"
#include "report/registro.h"
#include "report/tests/impressao_qt.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel::relatorio;

namespace {

// The values are matched to the field names by position, so a new field needs a value in the same
// place. LOGOMARCA gets a null QVariant, which means the header is laid out for a company with no
// logo.
ConjuntoDados empresa()
{
    ConjuntoDados e(ConjuntoEmpresa, {QStringLiteral("FANTASIA"), QStringLiteral("RAZAO"), QStringLiteral("ENDERECO"), QStringLiteral("NUMERO"), QStringLiteral("BAIRRO"), QStringLiteral("FONE"), QStringLiteral("EMAIL"), QStringLiteral("LOGOMARCA")});
    e.adicionar({QStringLiteral("MERCADINHO BOA VISTA"), QStringLiteral("BOA VISTA COMÉRCIO LTDA"), QStringLiteral("RUA DAS FLORES"),
                 QStringLiteral("120"), QStringLiteral("CENTRO"), QStringLiteral("(11) 3333-4444"), QStringLiteral("contato@boavista.com.br"),
                 QVariant()});
    return e;
}

// Row i falls due i days after 1 June and is worth 100.25 * i, with a fixed 0.5 in PAGO. With n =
// 3 the dates run from 02/06 to 04/06, VALOR adds up to 601.50 and PAGO to 1.50; the expected
// texts below rest on these numbers.
ConjuntoDados pagar(int n)
{
    ConjuntoDados p(QStringLiteral("frxDBPagar"), {QStringLiteral("CODIGO"), QStringLiteral("FORNECEDOR"), QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR"), QStringLiteral("PAGO")});
    for (int i = 1; i <= n; ++i)
        p.adicionar({i, QStringLiteral("FORNECEDOR %1").arg(i), QDate(2026, 6, 1).addDays(i), 100.25 * i, 0.5});
    return p;
}

// Flattens the pages in order and keeps only text operations. Callers then use
// QStringList::contains, which compares whole entries, so an expected string must be the complete
// text of one operation and not a part of it.
QStringList textosDe(const Documento& doc)
{
    QStringList r;
    for (const Pagina& p : doc.paginas)
        for (const Operacao& op : p.operacoes)
            if (op.tipo == TipoOperacao::Texto)
                r << op.texto();
    return r;
}

// Answers two names and returns nullopt for any other. The PARAMETRO text starts with a space on
// purpose for the tests: the printed line is compared with that space still in place.
Variaveis respostas()
{
    return [](const QString& nome) -> std::optional<QString> {
        if (nome == u"PARAMETRO")
            return QStringLiteral(" EMPRESA:<todas as empresas> | PERÍODO DE:01/06/2026 ATÉ 30/06/2026");
        if (nome == u"SALDO")
            return QStringLiteral("1.234,56");
        return std::nullopt;
    };
}

} // namespace

TEST(Registro, NomesSemCasoNemExtensao)
{
    const RegistroRelatorios& r = RegistroRelatorios::padrao();
    ASSERT_NE(r.modelo(QStringLiteral("RelPagar.fr3")), nullptr);
    // Comparing pointers shows that both spellings reach the same registry entry, not merely two
    // equal ones.
    EXPECT_EQ(r.modelo(QStringLiteral("relpagar.FR3")), r.modelo(QStringLiteral("RelPagar.fr3")));
    // A Windows path must work on every platform the test runs on, so the lookup has to treat the
    // backslash as a separator itself. Folder, case and extension all drop out.
    EXPECT_EQ(r.modelo(QStringLiteral("C:\\Quorel\\Relatorio\\RELPAGAR.fr3")), r.modelo(QStringLiteral("RelPagar")));
    EXPECT_EQ(r.modelo(QStringLiteral("RelQueNaoExiste.fr3")), nullptr);
    // Only the folder, the extension and the case are removed from the key; the hyphen inside the
    // name stays.
    EXPECT_EQ(chaveModelo(QStringLiteral("Relatorio/RelAcerta-Perdas.fr3")), QStringLiteral("relacerta-perdas"));
}

TEST(Registro, NomeDesconhecidoNuncaDaPreviaVazia)
{
    Dados dados;
    // There is a row to print, so the error can come only from the name and not from a lack of
    // data.
    dados.adicionar(pagar(1));
    QTemporaryDir dir;
    for (const QString& nome : {QStringLiteral("RelQueNaoExiste.fr3"), QString(), QStringLiteral("   ")}) {
        try {
            carregarModelo(nome, dados, dir.path());
            // FAIL() records the failure and returns from the test without throwing, so it can't
            // be mistaken for the expected error caught below.
            FAIL() << "no error for " << nome.toStdString();
        } catch (const quorel::Erro& e) {
            // The name is appended untrimmed: for three blanks the message ends in those blanks,
            // and for the empty name it stops after the prefix.
            EXPECT_EQ(e.mensagem(), QStringLiteral("Modelo de relatório não encontrado: ") + nome);
        }
    }
}

TEST(Registro, TabelaSimplesComEmpresaTituloParametroETotais)
{
    Dados dados;
    dados.adicionar(empresa());
    dados.adicionar(pagar(3));
    // The folder is empty, so no layout file can take precedence and the registered name falls
    // through to the generated table.
    QTemporaryDir dir;
    const ModeloCarregado m = carregarModelo(QStringLiteral("RelPagar.fr3"), dados, dir.path());
    EXPECT_EQ(m.origem, ModeloCarregado::Origem::TabelaSimples);
    EXPECT_FALSE(m.definicao.paisagem);
    Motor motor(m.definicao, dados, respostas());
    // Pins the clock, because the footer prints the time of issue down to the second.
    motor.setAgora(QDateTime(QDate(2026, 6, 15), QTime(14, 30, 5)));
    const QStringList t = textosDe(motor.gerar());
    // 03/06/2026 is the due date of row 2 (1 June plus 2 days) and 300,75 is the value of row 3.
    // The 1,50 comes from three times 0.5 in PAGO.
    for (const QString& esperado : {
             QStringLiteral("MERCADINHO BOA VISTA"),
             QStringLiteral("BOA VISTA COMÉRCIO LTDA"),
             QStringLiteral("RUA DAS FLORES, 120 - CENTRO"),
             QStringLiteral("Fone: (11) 3333-4444   E-mail: contato@boavista.com.br"),
             QStringLiteral("RELATÓRIO - CONTAS À PAGAR"),
             QStringLiteral(" EMPRESA:<todas as empresas> | PERÍODO DE:01/06/2026 ATÉ 30/06/2026"),
             QStringLiteral("FORNECEDOR"),
             QStringLiteral("FORNECEDOR 3"),
             QStringLiteral("03/06/2026"),
             QStringLiteral("300,75"),
             QStringLiteral("TOTAL>>>   Registros: 3"),
             QStringLiteral("601,50"), // 100.25 + 200.50 + 300.75
             QStringLiteral("1,50"), // decimal columns all total
             QStringLiteral("SALDO: 1.234,56"),
             QStringLiteral("Relatório emitido em 15/06/2026- 14:30:05"),
             QStringLiteral("Pág.1 de 1"),
         })
        EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << " in " << t.join(QStringLiteral(" | ")).toStdString();
    // The codes 1 + 2 + 3 would give 6. Since whole entries are compared, a 6 inside a date or an
    // amount does not trip this check.
    EXPECT_FALSE(t.contains(QStringLiteral("6"))) << "whole-number codes are not totalled";
}

TEST(Registro, TabelaLargaViraPaisagemSemEstourarAMargem)
{
    ConjuntoDados largo(QStringLiteral("frxDBRel"), {});
    QStringList campos;
    for (int i = 0; i < 14; ++i)
        campos << QStringLiteral("CAMPO_COMPRIDO_%1").arg(i);
    // Fourteen columns with long names and long values are too much for a portrait page, which is
    // what should turn the layout to landscape.
    ConjuntoDados cd(QStringLiteral("frxDBRel"), campos);
    QVariantList linha;
    for (int i = 0; i < 14; ++i)
        linha << QStringLiteral("VALOR BEM LONGO NÚMERO %1").arg(i);
    cd.adicionar(linha);
    Dados dados;
    dados.adicionar(cd);
    const ModeloCarregado m = carregarModelo(QStringLiteral("RelHist_Vendas.fr3"), dados);
    EXPECT_TRUE(m.definicao.paisagem);
    const Documento doc = gerarRelatorio(m.definicao, dados);
    EXPECT_DOUBLE_EQ(doc.papel.width(), 297);
    // Landscape A4 is 297 mm wide and the right margin 10 mm, so nothing may reach past 287 mm.
    // The 1e-6 only absorbs rounding from adding up column widths.
    for (const Operacao& op : doc.paginas[0].operacoes)
        EXPECT_LE(op.caixa.right(), 297 - 10 + 1e-6);
}

TEST(Registro, ArquivoDaPastaSubstituiEResourceDoPrograma)
{
    Dados dados;
    dados.adicionar(empresa());
    ConjuntoDados orc(QStringLiteral("frxDBOrcamento"), {QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR"), QStringLiteral("SITUACAO"), QStringLiteral("SUBTOTAL"), QStringLiteral("DESCONTO"), QStringLiteral("TOTAL")});
    orc.adicionar({7, QDate(2026, 6, 2), QStringLiteral("JOÃO DA SILVA"), QStringLiteral("MARIA"), QStringLiteral("A"), 110.0, 10.0, 100.0});
    // The two totals, 100 and 50, give the 150,00 expected in the total line; the subtotals would
    // give 160,00 instead.
    orc.adicionar({8, QDate(2026, 6, 3), QStringLiteral("ANA"), QStringLiteral("PEDRO"), QStringLiteral("F"), 50.0, 0.0, 50.0});
    dados.adicionar(orc);

    // Starts out empty, so the first load has to use the built-in layout; the file written later
    // changes the outcome of the very same call.
    QTemporaryDir dir;
    // The hand-made layout inside the program.
    ModeloCarregado m = carregarModelo(QStringLiteral("RelHistOrcamento.fr3"), dados, dir.path());
    EXPECT_EQ(m.origem, ModeloCarregado::Origem::Programa);
    QStringList t = textosDe(gerarRelatorio(m.definicao, dados, respostas()));
    EXPECT_TRUE(t.contains(QStringLiteral("HISTÓRICO DE ORÇAMENTOS")));
    EXPECT_TRUE(t.contains(QStringLiteral("JOÃO DA SILVA")));
    EXPECT_TRUE(t.contains(QStringLiteral("02/06/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("150,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL>>>   2 orçamentos")));

    // The shop's own file, named in another case, wins.
    Definicao propria;
    propria.nome = QStringLiteral("Próprio");
    Secao s;
    // The section has a detail band and no heading or total, so the output is exactly one text per
    // quote and the whole list can be compared below.
    s.conjunto = QStringLiteral("frxDBOrcamento");
    Elemento e;
    e.caixa = QRectF(0, 0, 100, 5);
    e.texto = QStringLiteral("LAYOUT DA LOJA [frxDBOrcamento.CLIENTE]");
    s.detalhe.altura = 5;
    s.detalhe.elementos << e;
    propria.secoes << s;
    // The upper-case name matters on case-sensitive file systems, where opening the requested name
    // directly would miss this file.
    QFile f(dir.filePath(QStringLiteral("RELHISTORCAMENTO.QREL")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(escreverDefinicao(propria));
    // Closing flushes the buffered text to disk; the load on the next line opens the file
    // separately and needs it complete.
    f.close();
    m = carregarModelo(QStringLiteral("RelHistOrcamento.fr3"), dados, dir.path());
    EXPECT_EQ(m.origem, ModeloCarregado::Origem::Pasta);
    t = textosDe(gerarRelatorio(m.definicao, dados));
    EXPECT_EQ(t, (QStringList {QStringLiteral("LAYOUT DA LOJA JOÃO DA SILVA"), QStringLiteral("LAYOUT DA LOJA ANA")}));

    // A broken file says which and why, rather than printing nothing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This is well-formed JSON, but its only section is empty, so the refusal has to come from
    // checking the definition and not from the parser.
    f.write("{ \"secoes\": [ { } ] }");
    f.close();
    try {
        carregarModelo(QStringLiteral("RelHistOrcamento.fr3"), dados, dir.path());
        FAIL();
    } catch (const quorel::Erro& erro) {
        // The message carries the file's name as it is on disk, not the name asked for. Only the
        // prefix is compared, which leaves the wording of the reason free.
        EXPECT_TRUE(erro.mensagem().startsWith(QStringLiteral("Modelo de relatório inválido (RELHISTORCAMENTO.QREL)")))
            << erro.mensagem().toStdString();
    }
}

TEST(Registro, DefinicaoIdaEVoltaPeloArquivo)
{
    Dados dados;
    dados.adicionar(empresa());
    dados.adicionar(pagar(40));
    const Definicao d = tabelaSimples(*RegistroRelatorios::padrao().modelo(QStringLiteral("RelPagar.fr3")), dados);
    const Definicao lida = lerDefinicao(escreverDefinicao(d), QStringLiteral("teste"));
    // Definitions are compared through their written form. A field that the writer left out would
    // go unnoticed here, which is why both are also rendered below.
    EXPECT_EQ(escreverDefinicao(lida), escreverDefinicao(d));
    Motor a(d, dados, respostas()), b(lida, dados, respostas());
    // Both engines get the same instant; with the real clock the two footers could differ by a
    // second.
    const QDateTime agora(QDate(2026, 1, 2), QTime(3, 4, 5));
    a.setAgora(agora);
    b.setAgora(agora);
    EXPECT_EQ(textosDe(a.gerar()), textosDe(b.gerar()));
}
