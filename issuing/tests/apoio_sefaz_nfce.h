#pragma once
// The shop of apoio_fiscal.h, moved to Minas Gerais, issuing against the tax-authority simulator of the shared tools:
// the NF-e module pointed at it after every set-up, its exchanges run on the calling thread,
// the products with their tax codes and approximate-tax row, fiscal stock kept; and what the
// counter would have done before the management screen sees a row (a document built, signed and
// stored; a document authorised while its answer was lost).
#include "testsupport/juizes.h"
#include "apoio_fiscal.h"
#include "app/data/dados.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/dmnfe.h"
#include "issuing/preenchimento_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "simulador_nfce.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace quorel::teste {

class AmbienteSefazNFCe : public AmbienteFiscal {
protected:
    std::unique_ptr<SimuladorSefaz> sim;
    int tempoLimiteMs = 8000;

    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        if (HasFatalFailure())
            return;
        if (!SimuladorSefaz::disponivel())
            QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível em " << SimuladorSefaz::programa().toStdString();
        sim = std::make_unique<SimuladorSefaz>(kCNPJEmitente,
                                               opcoesSimulador()
                                                   << QStringLiteral("--taxpayer")
                                                   << QStringLiteral("11222333000181:110042490114:SP:FORNECEDOR TESTE"));
        QString erro;
        ASSERT_TRUE(sim->iniciar(&erro)) << erro.toStdString();
        issuing::TdmNFe& m = modulo();
        m.aoConfigurar = [this](issuing::ComponentesNFe& c) { apontarParaSimulador(c, sim->url(), sim->ca(), tempoLimiteMs); };
        m.executor = {};
        // Minas Gerais takes offline contingency NFC-e (São Paulo refuses them, 712).
        sql("UPDATE EMPRESA SET IE = '062.307.904/0081', CEP = '30130000', CIDADE = 'BELO HORIZONTE', ID_CIDADE = 3106200, "
            "UF = 'MG', ID_UF = 31 WHERE CODIGO = 1");
        sql("UPDATE VENDAS_PARAMETROS SET UF = 'MG'");
        // The stored lines agree with the master's ICMS totals (30.00 of base, 5.40).
        sql("UPDATE NFCE_DETALHE SET CST = '000'");
        sql("UPDATE PRODUTO SET NCM = '10063021', CFOP = '5102', CSTICMS = '000', CSTS = '01', CSOSN = '102', ALIQ_ICM = 18, "
            "ALIQ_PIS = 1.65, ALIQ_COF = 7.6, UNIDADE = 'UN', CODBARRA = 'SEM GTIN', QTD_FISCAL = 50");
        sql("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
            "VALUES ('10063021', 'ARROZ', '4.20', '13.45', '18', '0')");
        sql("UPDATE NFCE_DETALHE SET NCM = '10063021'");
        sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S' WHERE CODIGO = 1");
        // The model 55 folders (the registry consult, the NF-e e-mail) where the test may write.
        sql("UPDATE VENDAS_PARAMETROS SET PATHSCHEMAS_NFE = ?, PATHSALVARNFE = ?, PATHENVIADA_NFE = ?, PATHINUTI_NFE = ?, "
            "PATHEVENTO_NFE = ?, PATHPDF_NFE = ?",
            {fixture(QStringLiteral("schemas/nfe")), saida.caminho(QStringLiteral("xml-nfe")), saida.caminho(QStringLiteral("nfe")),
             saida.caminho(QStringLiteral("inutilizacao-nfe")), saida.caminho(QStringLiteral("evento-nfe")),
             saida.caminho(QStringLiteral("pdf-nfe"))});
    }

    void TearDown() override
    {
        if (sim) {
            modulo().aoConfigurar = nullptr;
            modulo().VORaPosPrinter1().Desativar();
        }
        sim.reset();
        AmbienteFiscal::TearDown();
    }

    issuing::TdmNFe& modulo() { return issuing::TdmNFe::global(dados); }

    // The row's document as the counter builds it (normal or offline contingency, issued at
    // `agora`), signed and stored in the row with its key. Returns the key.
    QString assinarNaLoja(int nfce, issuing::TipoEmissaoNFCe tipo = issuing::TipoEmissaoNFCe::Normal, QDateTime agora = {})
    {
        issuing::TdmNFe& m = modulo();
        m.ConfiguraNFCe();
        m.VORaNFe().NotasFiscais().Clear();
        issuing::EmissaoNFCe e = issuing::emissaoDoRegistro(dados, nfce);
        e.emissao = tipo;
        e.agora = agora;
        NotaFiscal& nota = issuing::GerarNFCe(dados, m.componentes(), e);
        nota.Assinar();
        nota.Validar();
        sql("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?", {nota.NumID(), nota.XMLAssinado(), nfce});
        return nota.NumID();
    }

    // A signed document sent to the authority outside the screen: authorised there, while the
    // row knows nothing of it.
    void autorizarNaSefaz(const QString& xml)
    {
        issuing::TdmNFe& m = modulo();
        m.ConfiguraNFCe();
        TNotasFiscais& notas = m.VORaNFe().NotasFiscais();
        notas.Clear();
        notas.LoadFromString(xml);
        m.VORaNFe().WebServices().Envia(QStringLiteral("1"), true, false);
        ASSERT_EQ(notas.Items(0).cStat(), 100);
    }

    QVariant coluna(int nfce, const char* nome)
    {
        return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM NFCE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(nome)), {nfce});
    }
    QString situacao(int nfce) { return coluna(nfce, "SITUACAO").toString().trimmed(); }
    Currency estoqueFiscal(int produto)
    {
        return Currency::fromDouble(valor("SELECT QTD_FISCAL FROM PRODUTO WHERE CODIGO = ?", {produto}).toDouble());
    }
    // The requests the simulator answered for a service since `desde` (its log position).
    QList<QJsonObject> pedidos(const QString& servico, int desde = 0)
    {
        QList<QJsonObject> r;
        for (const QJsonValue& v : sim->log(desde))
            if (v.toObject().value(QStringLiteral("service")).toString() == servico)
                r << v.toObject();
        return r;
    }
    int posicaoLog() { return int(sim->log().size()); }
};

} // namespace quorel::teste
