/*
 * Extends the road CT-e database with what a CT-e OS needs and stores such documents through the
 * editor. SetUp adds the rows, preencher refers to them by code, and novaOS fills, saves and
 * returns the new document's code.
 */
#include "ambiente_cteos.h"

#include <gtest/gtest.h>

namespace quorel::teste {

void AmbienteCTeOS::SetUp()
{
    AmbienteCTe::SetUp();
    // The CT-e OS screen's rights on a row of its own: the road desk's (given above) stay, as a
    // user of both desks has them.
    sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (902, 'MnCTEOS', 'MnCTEOS', 1) MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (902, 1, 'S', 'S', 'S', 'N') "
        "MATCHING (FKTELA, FKUSUARIO)");
    sql("INSERT INTO TOMADOR (CODIGO, RAZAO, FANTASIA, CNPJ, IE, ENDERECO, NUMERO, BAIRRO, CODMUN, MUNICIPIO, CEP, UF, FKEMPRESA) "
        "VALUES (1, 'VIACAO TOMADORA LTDA', 'VIACAO', '81.639.791/0001-04', '3010264714', 'RUA C', '30', 'BATEL', 4106902, 'CURITIBA', "
        "'80420000', 'PR', 1)");
    // The vehicle data goes on the carrier's row, which the base SetUp has just inserted; run
    // earlier, this would update nothing.
    sql("UPDATE TRANSPORTADORA SET PLACA = 'ONI1A23', RENAVAM = '12345678901', UFPLACA = 'SP' WHERE CODIGO = 1");
}

void AmbienteCTeOS::preencher(cte::EditorCTeOS& e)
{
    e.novo();
    e.definir(QStringLiteral("FKTOMADOR"), 1);
    e.definir(QStringLiteral("FKTRANSPORTADOR"), 1);
    e.definir(QStringLiteral("CFOP"), 5353);
    e.escolherCidade(true, 3550308);
    e.escolherCidade(false, 4106902);
    e.definir(QStringLiteral("DESCRICAOSERVICO"), QStringLiteral("fretamento de onibus"));
    e.definir(QStringLiteral("QTD"), QStringLiteral("42"));
    e.definir(QStringLiteral("TAF"), QStringLiteral("123456789012"));
    e.definir(QStringLiteral("XSEG"), QStringLiteral("SEGURADORA EXEMPLO"));
    e.definir(QStringLiteral("NAPOLICE"), QStringLiteral("99887766"));
}

int AmbienteCTeOS::novaOS(const QString& total)
{
    cte::EditorCTeOS e(dados, dialogos);
    preencher(e);
    // Set after preencher, which begins a new record. Both amounts are equal, so nothing is left
    // to receive.
    e.definir(QStringLiteral("TOTAL"), total);
    e.definir(QStringLiteral("RECEBIDO"), total);
    const QString foco = e.gravar();
    // A text returned by gravar counts as a failure and is printed. EXPECT is used because the
    // fatal ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(foco.isEmpty()) << foco.toStdString();
    return e.codigo();
}

} // namespace quorel::teste
