/*
 * Builds, on top of the payable sale, what a counter needs to issue an NFC-e and lets a test play
 * the tax authority. SetUp rewrites the company, parameter, terminal and product rows the parent
 * fixtures stored, then hangs a hook on the shared TdmNFe module. A test that wants an authority
 * calls iniciarSimulador before issuing; the hook then points the module's components at it, and
 * without a simulator it leaves them as configured. Tests pay a sale through pagar, then read the
 * printed bytes and the NFCE_MASTER row. TearDown undoes the hook, the port, the simulator and the
 * folder before the parent cleans up.
 */
#pragma once
// A counter that issues NFC-e: the shop and paid-sale fixture of ambiente_pagamento.h with its
// fiscal set-up (company of CNPJ 06.157.250/0001-16 in Belo Horizonte, Minas Gerais, a state that
// takes offline contingency; homologation, CSC, the products'
// tax codes and their IBPT row), this terminal printing to a file on an ESC/POS printer, and the
// tax-authority simulator of the shared tools as the authority, started on demand with a
// certificate it issues for the company.
#include "app/data/dados.h"
#include "issuing/dmnfe.h"
#include "issuing/tests/simulador_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "pos/tests/ambiente_pagamento.h"
#include "testsupport/julgamento_recibo.h"
#include "testsupport/simulador_sefaz.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

namespace quorel::teste {

// Digits only, the same number that EMPRESA holds with punctuation; the simulator issues its
// certificate for it, so the two must change together.
inline const QString kCNPJLoja = QStringLiteral("06157250000116");
// Goes to two places that must agree: the TOKEN column, through TDados::Crypt, and the simulator's
// --csc option.
inline const QString kCSCLoja = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");

inline QString pastaFixtures()
{
    return pastaCompartilhada() + QStringLiteral("/fixtures");
}

class AmbienteNFCe : public AmbientePagamento {
protected:
    // Null until iniciarSimulador gets far enough to create it; apontarParaSimulador tests this.
    std::unique_ptr<SimuladorSefaz> sim;
    QString pastaSaida; // lower case: the terminal's port is lower-cased by the set-up
    // Read each time the hook runs, so a test can change it before the module is configured.
    int timeoutMs = 8000;

    void SetUp() override
    {
        AmbientePagamento::SetUp();
        // Process id plus this counter gives every test its own folder: the second test of process
        // 4711 gets quorel-nfce-4711-2. The removal that follows covers a process id the system
        // has used before.
        static int n = 0;
        pastaSaida = QDir::tempPath().toLower() + QStringLiteral("/quorel-nfce-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
        QDir(pastaSaida).removeRecursively();
        QDir().mkpath(pastaSaida);
        sql("UPDATE EMPRESA SET CNPJ = '06.157.250/0001-16', IE = '062.307.904/0081', RAZAO = 'MERCEARIA SAO JOAO LTDA', "
            "FANTASIA = 'MERCEARIA SAO JOAO', FONE = '(31) 3333-4444', CEP = '30130000', ENDERECO = 'RUA DAS FLORES', NUMERO = '100', "
            "COMPLEMENTO = 'LOJA 2', BAIRRO = 'CENTRO', CIDADE = 'BELO HORIZONTE', ID_CIDADE = 3106200, UF = 'MG', ID_UF = 31, CRT = 3, "
            "INFORMAR_GTIN = 'N', RESPONSAVEL_TECNICO = 'N', OBSNFCE = NULL, EXIBE_ESTOQUE_FISCAL = 'N' WHERE CODIGO = 1");
        // The placeholders are filled in order: the encrypted token first, then the schema folder
        // of the fixtures, then five folders below pastaSaida. A new column with a placeholder
        // must keep the list in step.
        sql("UPDATE VENDAS_PARAMETROS SET AMBIENTE = 1, TIPO_EMISSAO = 4, CRYPTLIB = '3', HTTPLIB = '2', XMLSIGN = '4', SSL_TIPO = 5, "
            "VERSAONFE = 3, VERSAOQRCODE = 2, VERSAODF = 3, IDTOKEN = '1', TOKEN = ?, UF = 'MG', "
            "FORMATOALERTA = 'TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.', AGUARDAR = 0, TENTATIVAS = 3, INTERVALO = 1, "
            "TIPO_APLICATIVO = 'N', LITERAL = 'N', VISUALIZAR = 'N', SALVARSOAP = 'N', AJUSTARAUTO = 'N', PATHSCHEMAS = ?, "
            "PATHSALVAR = ?, PATHNFE = ?, PATHINUTI = ?, PATHEVENTO = ?, PATHPDF = ? WHERE EMPRESA = 1",
            {TDados::Crypt(QStringLiteral("C"), kCSCLoja), QString(pastaFixtures() + QStringLiteral("/schemas/nfe")), pasta("xml"),
             pasta("enviadas"), pasta("inutilizacao"), pasta("evento"), pasta("pdf")});
        sql("UPDATE VENDAS_TERMINAIS SET SERIE = '1', TIPOIMPRESSORA = '2', MODELO = 'EPSON', PORTA = ?, VELOCIDADE = 9600, "
            "PAGINA_CODIGO = 'pc850', COLUNAS = 48, L1 = 32, L2 = 32, L3 = 1, L4 = 1, QRCODE_LATERAL = 'N', LARGURA_BOBINA = 576, "
            "IMPRIME = 'N', USAGAVETA = 'N', NUMERACAO_INICIAL = 1, USAR_NUMERO_INICIAL = 'N', FLAG = NULL, EXIBE_F3 = 'S', "
            "EXIBE_F4 = 'S', EXIBE_F5 = 'S', EXIBE_F6 = 'S', NVIAS = 1 WHERE NOME = 'CAIXA01'",
            {QString(QStringLiteral("file:") + arquivoImpressora())});
        sql("UPDATE CONFIG SET FONE1 = '(11)4000-1234', SITE = 'www.quorel.com.br'");
        // No WHERE, so the three products share one tax set-up, and their NCM is the code of the
        // IBPT row inserted next.
        sql("UPDATE PRODUTO SET NCM = '10063021', CFOP = '5102', CSTICMS = '000', CSOSN = '102', CSTS = '01', ALIQ_ICM = 18, "
            "ALIQ_PIS = 1.65, ALIQ_COF = 7.6, UNIDADE = 'UN', CODBARRA = 'SEM GTIN', TIPO = '00-MERCADORIA PARA REVENDA', ORIGEM = 0");
        sql("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
            "VALUES ('10063021', 'ARROZ', '4,20', '13.45', '18', '0')");
        issuing::TdmNFe& m = modulo();
        // The lambda holds this fixture's address while the module is reached through a global,
        // which is why TearDown clears the hook.
        m.aoConfigurar = [this](issuing::ComponentesNFe& c) { apontarParaSimulador(c); };
    }

    void TearDown() override
    {
        issuing::TdmNFe::global(dados).aoConfigurar = nullptr;
        // The printer's file lies inside pastaSaida, so the port is released before the folder is
        // removed; some systems refuse to delete an open file.
        issuing::TdmNFe::global(dados).VORaPosPrinter1().Desativar();
        sim.reset();
        QDir(pastaSaida).removeRecursively();
        AmbientePagamento::TearDown();
    }

    // Builds the path without creating the folder.
    QString pasta(const char* nome) const { return pastaSaida + u'/' + QString::fromLatin1(nome); }
    QString arquivoImpressora() const { return pastaSaida + QStringLiteral("/impressora.prn"); }
    issuing::TdmNFe& modulo() { return issuing::TdmNFe::global(dados); }

    // What the printer received so far (the port is let go first).
    QByteArray impresso()
    {
        modulo().VORaPosPrinter1().Desativar();
        QFile f(arquivoImpressora());
        // A file that does not exist gives an empty array, the same result as nothing printed.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Does not release the port itself; calling impresso() first does, so that later output goes
    // to a fresh file.
    void limparImpressora() { QFile::remove(arquivoImpressora()); }

    // Starts the authority and stores the certificate it issued as the company's.
    bool iniciarSimulador(QStringList extras = {})
    {
        // An unavailable simulator gives false without a test failure, leaving the caller to
        // decide; a simulator that fails to start is recorded as a failure.
        if (!SimuladorSefaz::disponivel())
            return false;
        // The option's value is one string, CNPJ:1:CSC, whose 1 matches the IDTOKEN stored by
        // SetUp.
        extras << QStringLiteral("--csc") << kCNPJLoja + QStringLiteral(":1:") + kCSCLoja;
        sim = std::make_unique<SimuladorSefaz>(kCNPJLoja, extras);
        QString erro;
        if (!sim->iniciar(&erro)) {
            ADD_FAILURE() << erro.toStdString();
            return false;
        }
        QFile pfx(sim->pfx());
        if (!pfx.open(QIODevice::ReadOnly))
            return false;
        sql("UPDATE VENDAS_PARAMETROS SET CERTFICADO_DADOS_PFX = ?, SENHACERTIFICADO = ? WHERE EMPRESA = 1",
            {pfx.readAll(), TDados::Crypt(QStringLiteral("C"), SimuladorSefaz::senha())});
        return true;
    }

    void apontarParaSimulador(issuing::ComponentesNFe& c)
    {
        // The teste:: prefix is needed: inside the class the plain name finds this one-argument
        // method, which hides the free function.
        if (sim)
            teste::apontarParaSimulador(c, sim->url(), sim->ca(), timeoutMs);
    }

    // The payment screen on the sale, paid in cash, at its closing page.
    std::unique_ptr<pos::PagamentoLogica> pagar(int v, const char* dinheiro = nullptr)
    {
        // This overload hides the parent's pagar, which a test must call as
        // AmbientePagamento::pagar. Every row is zeroed first so that the cash row alone makes up
        // the payment.
        auto p = std::make_unique<pos::PagamentoLogica>(dados, dialogos);
        EXPECT_TRUE(p->abrir(v));
        for (int i = 0; i < p->linhas().size(); ++i)
            p->definirValor(i, Currency());
        for (int i = 0; i < p->linhas().size(); ++i)
            if (p->linhas()[i].forma == 1)
                p->definirValor(i, dinheiro ? c(dinheiro) : p->venda().total);
        EXPECT_TRUE(p->btnConcluirClick()) << ultima().toStdString();
        return p;
    }

    QString ultima() const { return dialogos.mensagens().isEmpty() ? QString() : dialogos.mensagens().last(); }
    // A column of the sale's NFC-e row.
    QVariant nfce(const char* coluna, int v)
    {
        // A column name cannot be bound, so it is joined into the text. The temporary UTF-8 buffer
        // lives until the full expression ends, which covers the call.
        return valor((QStringLiteral("SELECT ") + QString::fromLatin1(coluna) + QStringLiteral(" FROM NFCE_MASTER WHERE FK_VENDA = ?"))
                         .toUtf8()
                         .constData(),
                     {v});
    }
    QString situacaoVenda(int v) { return texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {v}); }
};

} // namespace quorel::teste
