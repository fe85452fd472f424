#pragma once
// What the SAT data module, CF-e and SAT screen tests share: the fiscal fixture's company, sale
// and stored document (apoio_fiscal.h) set up for SAT, this terminal driving the stand-in SAT
// library (fiscal/sat/tests/satfalso) and printing to a file, and a SAT data module over them.
#include "issuing/sat/dmsat.h"
#include "issuing/tests/apoio_fiscal.h"
#include "fiscal/sat/tests/apoio_sat.h"
#include "fiscal/sat/tests/satfalso/satfalso.h"

#include <QSqlQuery>
#include <memory>

namespace quorel::teste {

inline const QString kAtivacaoSat = QStringLiteral("87654321");
inline const QString kAssinaturaAC = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");

class AmbienteSat : public AmbienteFiscal {
protected:
    SatFalso falso;
    std::unique_ptr<issuing::TDMSat> modulo;

    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        sql("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'S', CODIGO_ATIVACAO = ?, CODIGO_VINCULACAO = ?, "
            "CFE_VERSAO = '0,08', PASTA_CFE_VENDA = ?, PASTA_CFE_CANCELAMENTO = ?, PASTA_CFE_ENVIO = ? WHERE EMPRESA = 1",
            {TDados::Crypt(QStringLiteral("C"), kAtivacaoSat), kAssinaturaAC, saida.caminho(QStringLiteral("cfe/vendas")),
             saida.caminho(QStringLiteral("cfe/cancelamentos")), saida.caminho(QStringLiteral("cfe/enviados"))});
        sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satDinamico_cdecl', CAMINHO_SAT_DLL = ?, MODELO_SAT_DLL = 'Dimep' "
            "WHERE NOME = ?",
            {SatFalso::biblioteca(), kTerminal});
        sql("UPDATE CONFIG SET EMPRESA = 'Quorel Sistemas'");
        sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'S'");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, EMPRESA, TIPO) VALUES (3, 'CAIXA 01', 1, 'S')");
        sql("UPDATE NFCE_MASTER SET FK_CAIXA = 3, DATA_EMISSAO = CURRENT_DATE, MODELO = '59' WHERE CODIGO = 7");
        dados.idCaixa = 5;
        modulo = std::make_unique<issuing::TDMSat>(dados);
    }

    void TearDown() override
    {
        modulo.reset();
        AmbienteFiscal::TearDown();
    }

    issuing::TDMSat& sat() { return *modulo; }

    // The module configured and started, as a sale leaves it.
    void pronto()
    {
        sat().ConfiguraSAT();
        sat().Inicializar();
    }

    QString situacao(int nfce)
    {
        return valor("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {nfce}).toString().trimmed();
    }

    // The sale data the device received with each EnviarDadosVenda.
    QStringList vendasRecebidas() const
    {
        QStringList r;
        for (const ChamadaSat& c : falso.chamadas("EnviarDadosVenda"))
            r << QString::fromUtf8(c.argumentos.value(1));
        return r;
    }

    // Every call the device received, by command name.
    QStringList comandosRecebidos() const
    {
        QStringList r;
        for (const ChamadaSat& c : falso.chamadas())
            r << c.comando;
        return r;
    }

    // A second stored document of the same company (no sale), in the given status.
    void outroDocumento(int codigo, const char* situacao, const char* total, int numero)
    {
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FKEMPRESA, ID_CLIENTE, CPF_NOTA, SUBTOTAL, "
            "DESCONTO, OUTROS, TOTAL, DINHEIRO, TROCO, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP, SITUACAO, DATA_EMISSAO, "
            "FK_CAIXA) VALUES (?, ?, '1', '12345678', '59', 1, 1, '', ?, 0, 0, ?, 0, 0, 1.00, 0.50, 0, 0, ?, CURRENT_DATE, 3)",
            {codigo, numero, QString::fromLatin1(total), QString::fromLatin1(total), QString::fromLatin1(situacao)});
        linha(100 + codigo, codigo, 1, 10, "7891234567895", total, "1.000", "000", "102");
    }
};

} // namespace quorel::teste
