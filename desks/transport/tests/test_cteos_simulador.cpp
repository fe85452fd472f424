// The CT-e OS desk against the loopback CT-e stand-in, which validates every request against the
// official schemas and verifies its signature: transmission over the CT-e OS service, the
// duplicate guard, recovery, correction letters, cancellation, voiding, the outputs, and the
// shared engine switched between the CT-e OS and the road CT-e.
#include "ambiente_cteos.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "desks/transport/consulta_cte.h"
#include "desks/transport/consulta_cteos.h"
#include "desks/transport/envio_incerto.h"
#include "desks/transport/saidas_cte.h"
#include "testsupport/juizes_pdf.h"
#include "testsupport/proxy_corte.h"
#include "testsupport/simulador_cte.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

class SimuladorCTeOS : public AmbienteCTeOS {
public:
    void SetUp() override
    {
        if (!juizesCTePresentes())
            GTEST_SKIP() << "xmllint ou xmlsec1 ausente";
        AmbienteCTeOS::SetUp();
        sim = std::make_unique<SimuladorCTe>(pkiCTe(), pastaCompartilhada() + "/fixtures/schemas/cte");
        dm = std::make_unique<TdmCTe>(dados);
        ligarAoSimulador(*dm, *sim);
        // What goes to the printer is counted here instead.
        dm->VORaCTeDACTeRL1.OnImprimirDocumento = [this](const relatorio::Documento&) { ++impressos; };
        c = std::make_unique<ConsultaCTeOS>(dados, dialogos);
        c->carregarDireitos();
    }
    QString situacao(int codigo) { return valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString(); }
    void irPara(int codigo)
    {
        c->aoMostrar();
        ASSERT_TRUE(c->lista().localizar("CODIGO", codigo));
    }
    // A CT-e OS stored and transmitted; its code.
    int transmitida()
    {
        const int codigo = novaOS();
        irPara(codigo);
        EXPECT_TRUE(c->transmitir(*dm, autoridade));
        return codigo;
    }
    QString campo(int codigo, const char* coluna)
    {
        return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM CTE_MASTER WHERE CODIGO = ?").arg(QLatin1String(coluna)), {codigo}).toString();
    }
    // The keys the stand-in authorised for the number of this key.
    QStringList autorizadasDoNumero(const QString& chave)
    {
        QStringList r;
        for (const QString& k : sim->autorizados().keys())
            if (k.mid(25, 9) == chave.mid(25, 9))
                r << k;
        return r;
    }
    void semErros() { EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString(); }
    QStringList arquivos(const QString& filtro)
    {
        QStringList r;
        QDirIterator it(pastas.path(), {filtro}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next();
        return r;
    }

    std::unique_ptr<SimuladorCTe> sim;
    std::unique_ptr<TdmCTe> dm;
    std::unique_ptr<ConsultaCTeOS> c;
    AutoridadeMotorCTe autoridade;
    int impressos = 0;
};

} // namespace

TEST_F(SimuladorCTeOS, TransmiteComoModelo67PeloServicoDoCTeOS)
{
    const int codigo = transmitida();
    semErros();
    ASSERT_EQ(sim->contar("CteRecepcaoOS"), 1);
    EXPECT_EQ(sim->contar("CteRecepcaoSinc"), 0);
    EXPECT_TRUE(sim->trocas().first().dados.contains("<CTeOS"));
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {codigo});
    EXPECT_EQ(r.value("SITUACAO").toString(), "2");
    EXPECT_EQ(r.value("CHAVE").toString().size(), 44);
    EXPECT_EQ(r.value("CHAVE").toString().mid(20, 2), "67");
    EXPECT_EQ(r.value("PROTOCOLO").toString(), sim->autorizados().value(r.value("CHAVE").toString()));
    EXPECT_TRUE(r.value("XML").toString().contains("<protCTe")) << "o XML guardado é o autorizado";
    EXPECT_EQ(validarCTeOS(r.value("XML").toString().mid(r.value("XML").toString().indexOf("<CTeOS")).section("</CTeOS>", 0, 0) + "</CTeOS>"),
              QString());
    EXPECT_FALSE(arquivos("*.xml").isEmpty()) << "o XML autorizado é gravado";

    // F4 again: not open any more, nothing sent.
    irPara(codigo);
    EXPECT_FALSE(c->transmitir(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "Cte não está Aberto!");
    EXPECT_EQ(sim->contar("CteRecepcaoOS"), 1);
}

TEST_F(SimuladorCTeOS, MotorTrocaDeModeloACadaOperacao)
{
    // A road CT-e transmitted, then a CT-e OS, then a road CT-e again on the same engine.
    EditorCTe rodo(dados, dialogos);
    AmbienteCTe::preencher(rodo);
    ASSERT_TRUE(rodo.gravar());
    ASSERT_TRUE(rodo.transmitir(*dm, autoridade));
    transmitida();
    EditorCTe outro(dados, dialogos);
    AmbienteCTe::preencher(outro);
    ASSERT_TRUE(outro.gravar());
    ASSERT_TRUE(outro.transmitir(*dm, autoridade));
    semErros();
    EXPECT_EQ(sim->contar("CteRecepcaoSinc"), 2);
    EXPECT_EQ(sim->contar("CteRecepcaoOS"), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_MASTER WHERE SITUACAO IN ('T', '2')").toInt(), 3);
    // One numbering for both kinds.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NUMERO) FROM CTE_MASTER").toInt(), 3);
}

TEST_F(SimuladorCTeOS, RecusaDeixaAbertaEGuardaDeDuplicidadeERecuperacao)
{
    const int codigo = novaOS();
    irPara(codigo);
    sim->rejeitar("CteRecepcaoOS", 225, "Rejeição: Falha no Schema XML do CTe");
    EXPECT_THROW(c->transmitir(*dm, autoridade), Erro);
    EXPECT_EQ(situacao(codigo), "1");
    // Not known at the authority: the next F4 sends again and is authorised.
    irPara(codigo);
    ASSERT_TRUE(c->transmitir(*dm, autoridade));
    semErros();

    // An answer lost after the authority authorised: the row as the sending left it.
    const QString processado = valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString();
    const qsizetype ini = processado.indexOf("<CTeOS"), fim = processado.indexOf("</CTeOS>") + 8;
    ASSERT_GT(ini, 0);
    sql("UPDATE CTE_MASTER SET SITUACAO = '1', PROTOCOLO = NULL, XML = ? WHERE CODIGO = ?", {processado.mid(ini, fim - ini), codigo});
    irPara(codigo);
    EXPECT_FALSE(c->transmitir(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "CT-e Já Transmitida!");
    EXPECT_EQ(situacao(codigo), "4");
    EXPECT_EQ(sim->contar("CteRecepcaoOS"), 2) << "nada foi enviado de novo";

    // F7 asks by the stored document and records the authorisation.
    irPara(codigo);
    ASSERT_TRUE(c->recuperar(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "CTe Recuperado com sucesso!");
    EXPECT_EQ(impressos, 1) << "o DACTE recuperado é impresso";
    EXPECT_EQ(situacao(codigo), "2");
    EXPECT_FALSE(valor("SELECT PROTOCOLO FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString().isEmpty());
    EXPECT_TRUE(valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString().contains("<protCTe"));
    semErros();

    // A row never sent: the status query has nothing to ask about.
    const int nova = novaOS();
    irPara(nova);
    try {
        c->recuperar(*dm, autoridade);
        ADD_FAILURE() << "recuperou sem XML";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), "ERRO: Nenhum CT-e ou Chave Informada!");
    }
}

TEST_F(SimuladorCTeOS, CartasDeCorrecaoEmSequenciaECancelamento)
{
    const int codigo = transmitida();
    irPara(codigo);
    const int primeira = c->novaCarta("infServico", "xDescServ", "FRETAMENTO EVENTUAL");
    ASSERT_TRUE(c->enviarCarta(*dm, autoridade, primeira));
    const int segunda = c->novaCarta("ide", "xMunFim", "CURITIBA PR");
    ASSERT_TRUE(c->enviarCarta(*dm, autoridade, segunda));
    semErros();
    EXPECT_EQ(valor("SELECT SEQUENCIA FROM CTE_CARTA WHERE CODIGO = ?", {segunda}).toInt(), 2);
    QStringList eventos;
    for (const SimuladorCTe::Troca& t : sim->trocas())
        if (t.servico == "CteRecepcaoEvento" || t.dados.contains("<eventoCTe"))
            eventos << t.dados;
    ASSERT_EQ(eventos.size(), 2);
    EXPECT_TRUE(eventos.at(1).contains("<nSeqEvento>2</nSeqEvento>"));
    EXPECT_TRUE(eventos.at(1).contains("<valorAlterado>CURITIBA PR</valorAlterado>"));
    EXPECT_FALSE(eventos.at(1).contains("FRETAMENTO EVENTUAL")) << "cada carta leva só a sua correção";

    // Cancellation: 14 characters refused, nothing sent; 15 accepted.
    dialogos.respostas = {QString("CANCELAMENTO 1")};
    EXPECT_FALSE(c->cancelar(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "Justificativa de cancelamento deve ter mais de 15 caracteres!");
    EXPECT_EQ(situacao(codigo), "2");
    // Another document left loaded by an earlier action (the print of another row) does not
    // stand in the way: the cancellation loads its own row.
    const int outra = transmitida();
    irPara(outra);
    EXPECT_EQ(impressos, 2) << "cada carta registrada tem sua impressão";
    ASSERT_TRUE(c->imprimir(*dm));
    EXPECT_EQ(impressos, 3);
    carregarDocumento(*dm, valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", {outra}).toString());
    irPara(codigo);
    dialogos.respostas = {QString("CANCELAMENTO 15")};
    ASSERT_TRUE(c->cancelar(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(situacao(codigo), "3");
    EXPECT_TRUE(ultimaCTe(dialogos).startsWith("Status:\n135-")) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(situacao(outra), "2");
    EXPECT_EQ(sim->cancelados().size(), 1);
    semErros();
    // Only the cancellation event went in its message.
    const SimuladorCTe::Troca ultimo = [&] {
        SimuladorCTe::Troca t;
        for (const SimuladorCTe::Troca& x : sim->trocas())
            if (x.dados.contains("<eventoCTe"))
                t = x;
        return t;
    }();
    EXPECT_TRUE(ultimo.dados.contains("<evCancCTe"));
    EXPECT_FALSE(ultimo.dados.contains("<evCCeCTe"));

    // A rejected event leaves the row transmitted.
    irPara(outra);
    sim->rejeitar("CteRecepcaoEvento", 220, "Rejeição: Prazo de Cancelamento superior ao previsto na Legislação");
    dialogos.respostas = {QString("CANCELAMENTO FORA DO PRAZO")};
    EXPECT_THROW(c->cancelar(*dm, autoridade), Erro);
    EXPECT_EQ(situacao(outra), "2");
}

TEST_F(SimuladorCTeOS, InutilizaComoModelo67NaSerieDigitada)
{
    c->aoMostrar();
    const int antes = valor("SELECT COUNT(*) FROM CTE_MASTER").toInt();
    const struct {
        const char* inicial;
        const char* final;
    } ruins[] = {{"", "12"}, {"10", ""}, {"1O", "12"}, {"12", "10"}};
    for (const auto& r : ruins) {
        EXPECT_FALSE(c->inutilizar(*dm, autoridade, "2026", "3", r.inicial, r.final, "QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    }
    EXPECT_EQ(ultimaCTe(dialogos), "A numeração final deve ser maior ou igual à inicial!");
    EXPECT_EQ(sim->trocas().size(), 0) << "nada enviado";
    ASSERT_TRUE(c->inutilizar(*dm, autoridade, "2026", "3", "10", "12", "QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    EXPECT_EQ(ultimaCTe(dialogos), "Inutlização realizada com sucesso!");
    ASSERT_EQ(sim->trocas().size(), 1);
    const QString pedido = sim->trocas().first().dados;
    EXPECT_TRUE(pedido.contains("<mod>67</mod>")) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains("<serie>3</serie>"));
    EXPECT_TRUE(pedido.contains("<nCTIni>10</nCTIni>"));
    semErros();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_MASTER").toInt(), antes) << "números inutilizados não ganham linha";
    // The button serves again for another range.
    ASSERT_TRUE(c->inutilizar(*dm, autoridade, "2026", "3", "20", "20", "QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
}

TEST_F(SimuladorCTeOS, ArquivosImpressaoEWhatsApp)
{
    const int codigo = transmitida();
    irPara(codigo);
    ASSERT_TRUE(c->gerarArquivos(*dm));
    const QStringList pdfs = arquivos("*.pdf");
    ASSERT_FALSE(pdfs.isEmpty());
    EXPECT_TRUE(textoDoPdf(pdfs.first()).contains("DACTE")) << "o PDF é o DACTE";
    dialogos.respostas = {QString("1199887766")};
    EXPECT_THROW(c->whatsapp(*dm), Erro);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MENSAGEM_ZAP").toInt(), 0);
    dialogos.respostas = {QString("119988776655")};
    EXPECT_THROW(c->whatsapp(*dm), Erro);
    dialogos.respostas = {QString("11998877665")};
    ASSERT_TRUE(c->whatsapp(*dm));
    const QVariantMap m = lerLinha(dados.Conexao, "SELECT FIRST 1 * FROM MENSAGEM_ZAP");
    EXPECT_EQ(m.value("ORIGEM").toString(), "CTE");
    const QString numero = valor("SELECT NUMERO FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString();
    EXPECT_EQ(m.value("MENSAGEM").toString(), QStringLiteral("Conforme solicitado, segue DACTE do CTe Número:") + numero);
    EXPECT_EQ(m.value("FONE").toString(), "5511998877665@c.us");
    EXPECT_EQ(m.value("EMPRESA").toString(), "LOJA UM");
    EXPECT_TRUE(QFile::exists(m.value("ANEXO").toString()));
    // A row without XML: nothing printed, nothing queued.
    const int aberta = novaOS();
    irPara(aberta);
    EXPECT_FALSE(c->imprimir(*dm));
    EXPECT_FALSE(c->gerarArquivos(*dm));
    EXPECT_FALSE(c->whatsapp(*dm));
}

TEST_F(SimuladorCTeOS, SenhaDoCertificadoSoCifrada)
{
    const int codigo = novaOS();
    irPara(codigo);
    sql("UPDATE VENDAS_PARAMETROS SET SENHACERTIFICADO = 'minhasenha' WHERE EMPRESA = 1");
    try {
        c->transmitir(*dm, autoridade);
        ADD_FAILURE() << "transmitiu com a senha em claro";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains("senha do certificado")) << e.mensagem().toStdString();
    }
    EXPECT_EQ(sim->trocas().size(), 0);
    EXPECT_EQ(situacao(codigo), "1");
}

// The connection cut at each point of the sending's exchange (a proxy between the desk and the
// stand-in). F4 reports the failure. A cut after the request left keeps the row open with the key
// and the signed document, and locked against changes (F3 and the editor's save say why); the next
// F4 asks the authority first and finds the CT-e OS the stand-in authorised from the cut exchange:
// the row keeps that key, nothing is sent again, and F7 records the authorisation. A cut before
// anything left drops the signed document and the CT-e OS is built anew. Each number is authorised
// once, under the key the row holds.
TEST_F(SimuladorCTeOS, ConexaoCortadaEmCadaPontoDaTroca)
{
    ProxyCorte proxy(sim->servidor().porta());
    QString erro;
    ASSERT_TRUE(proxy.iniciar(&erro)) << erro.toStdString();
    ligarAoEndereco(*dm, proxy.url());
    // With TLS 1.2 the proxy tells the answer from the handshake by its record type.
    dm->aposConfigurar = [ligar = dm->aposConfigurar](TVORaCTe& cte) {
        ligar(cte);
        cte.Configuracoes().WebServices().setSSLType(LT_TLSv1_2);
    };
    const QString travada = QStringLiteral("O último envio deste CT-e OS ficou sem resposta da SEFAZ e ele pode ter sido autorizado: "
                                           "transmita (F4) para consultá-lo antes de alterar.");
    int cortes = 0;
    for (const ProxyCorte::Ponto ponto : {ProxyCorte::Ponto::AntesDoEnvio, ProxyCorte::Ponto::DepoisDoEnvio,
                                          ProxyCorte::Ponto::InicioDaResposta, ProxyCorte::Ponto::MeioDaResposta}) {
        SCOPED_TRACE(ProxyCorte::nome(ponto));
        const bool podeTerChegado = ponto != ProxyCorte::Ponto::AntesDoEnvio;
        const int codigo = novaOS();
        // An editor left open on the row before the sending.
        EditorCTeOS aberto(dados, dialogos);
        aberto.abrir(codigo);
        irPara(codigo);
        proxy.armar(ponto);
        EXPECT_THROW(c->transmitir(*dm, autoridade), Erro);
        ASSERT_TRUE(proxy.esperarCorte(++cortes));
        EXPECT_EQ(situacao(codigo), "1");
        const QString chave = campo(codigo, "CHAVE");
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(sim->autorizados().contains(chave), podeTerChegado);
        EXPECT_EQ(campo(codigo, "XML").contains("<Signature"), podeTerChegado) << "o documento assinado fica só se pode ter chegado";

        irPara(codigo);
        dialogos.registros.clear();
        EXPECT_EQ(c->podeAlterar(), !podeTerChegado);
        aberto.definir("DESCRICAOSERVICO", QStringLiteral("outro servico"));
        if (podeTerChegado) {
            EXPECT_EQ(ultimaCTe(dialogos), travada);
            try {
                aberto.gravar();
                ADD_FAILURE() << "gravou por cima de um envio sem resposta";
            } catch (const Erro& e) {
                EXPECT_EQ(e.mensagem(), travada);
            }
            EXPECT_TRUE(campo(codigo, "XML").contains("<Signature"));
        } else {
            EXPECT_EQ(aberto.gravar(), QString());
        }

        const int envios = sim->contar(QStringLiteral("CteRecepcaoOS"));
        irPara(codigo);
        if (podeTerChegado) {
            EXPECT_FALSE(c->transmitir(*dm, autoridade));
            EXPECT_EQ(ultimaCTe(dialogos), "CT-e Já Transmitida!");
            EXPECT_EQ(situacao(codigo), "4");
            EXPECT_EQ(sim->contar(QStringLiteral("CteRecepcaoOS")), envios) << "consultada, não enviada de novo";
            irPara(codigo);
            ASSERT_TRUE(c->recuperar(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
        } else {
            ASSERT_TRUE(c->transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
            EXPECT_TRUE(campo(codigo, "XML").contains("OUTRO SERVICO")) << "construída de novo com o que foi alterado";
        }
        EXPECT_EQ(situacao(codigo), "2");
        const QString final = campo(codigo, "CHAVE");
        if (podeTerChegado) {
            EXPECT_EQ(final, chave);
        }
        EXPECT_EQ(campo(codigo, "PROTOCOLO"), sim->autorizados().value(final));
        EXPECT_FALSE(campo(codigo, "PROTOCOLO").isEmpty());
        EXPECT_EQ(autorizadasDoNumero(final), QStringList {final});
        semErros();
    }
}

// The sending's request arrives but the connection closes with no answer and nothing recorded
// there: the key is not found (217), and the next F4 sends the stored signed CT-e OS again, byte
// for byte, under its key, never rebuilt under a new code.
TEST_F(SimuladorCTeOS, SemRespostaReenviaOMesmoDocumentoAssinado)
{
    const int codigo = novaOS();
    irPara(codigo);
    sim->injetar(SimuladorCTe::Falha::SemResposta, QStringLiteral("CteRecepcaoOS"));
    EXPECT_THROW(c->transmitir(*dm, autoridade), Erro);
    EXPECT_EQ(situacao(codigo), "1");
    const QString chave = campo(codigo, "CHAVE"), assinado = campo(codigo, "XML");
    ASSERT_TRUE(assinado.contains("<Signature"));
    EXPECT_FALSE(sim->autorizados().contains(chave));

    irPara(codigo);
    ASSERT_TRUE(c->transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(situacao(codigo), "2");
    EXPECT_EQ(campo(codigo, "CHAVE"), chave);
    EXPECT_TRUE(sim->autorizados().contains(chave));
    EXPECT_EQ(sim->contar(QStringLiteral("CteConsulta")), 1) << "consultada antes de enviar de novo";
    QStringList enviados;
    for (const SimuladorCTe::Troca& t : sim->trocas())
        if (t.servico == u"CteRecepcaoOS")
            enviados << t.dados;
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_TRUE(enviados.first() == enviados.last()) << "o mesmo documento assinado foi de novo";
    const qsizetype ini = assinado.indexOf("<CTeOS"), fim = assinado.indexOf("</CTeOS>");
    ASSERT_GE(ini, 0);
    EXPECT_TRUE(enviados.last().contains(assinado.mid(ini, fim - ini)));
    semErros();
}

// A sending answered as a duplicate is resolved by consulting: the same key (204, the consult
// said "not found" a moment before) is recorded as the duplicate guard does; another key of the
// number (539, an earlier build under another code) is consulted and kept with its protocol, the
// signed document that was not authorised dropped.
TEST_F(SimuladorCTeOS, DuplicidadeResolvidaPelaConsulta)
{
    const int codigo = transmitida();
    const QString autorizada = campo(codigo, "CHAVE");
    const QString protocolo = sim->autorizados().value(autorizada);
    ASSERT_FALSE(protocolo.isEmpty());
    const QString processado = campo(codigo, "XML");
    const qsizetype ini = processado.indexOf("<CTeOS"), fim = processado.indexOf("</CTeOS>") + 8;
    ASSERT_GT(ini, 0);

    // 204: the row as a lost answer leaves it; the consult answers "not found" once.
    sql("UPDATE CTE_MASTER SET SITUACAO = '1', PROTOCOLO = NULL, XML = ? WHERE CODIGO = ?", {processado.mid(ini, fim - ini), codigo});
    sim->rejeitar("CteConsulta", 217, "Rejeição: CT-e não consta na base de dados da SEFAZ");
    irPara(codigo);
    EXPECT_FALSE(c->transmitir(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "CT-e Já Transmitida!");
    EXPECT_EQ(situacao(codigo), "4");
    EXPECT_EQ(campo(codigo, "CHAVE"), autorizada);
    EXPECT_EQ(sim->contar("CteRecepcaoOS"), 2);

    // 539: another signed build of the same number stored in the row.
    sql("UPDATE CTE_MASTER SET SITUACAO = '1', PROTOCOLO = NULL WHERE CODIGO = ?", {codigo});
    irPara(codigo);
    dm->ConfiguraCTe(TModeloCTe::moCTeOS);
    c->CTE_OS(*dm);
    TVORaCTe& cte = dm->VORaCTe;
    cte.Conhecimentos().Assinar();
    const QString segunda = cte.Conhecimentos().Items(0).NumID();
    ASSERT_NE(segunda, autorizada);
    sql("UPDATE CTE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?", {segunda, cte.Conhecimentos().Items(0).XMLOriginal(), codigo});
    cte.Conhecimentos().Clear();

    irPara(codigo);
    ASSERT_TRUE(c->transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(ultimaCTe(dialogos), transporte::mensagemOutraChave({autorizada, protocolo}));
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {codigo});
    EXPECT_EQ(r.value("SITUACAO").toString().trimmed(), "2");
    EXPECT_EQ(r.value("CHAVE").toString(), autorizada);
    EXPECT_EQ(r.value("PROTOCOLO").toString(), protocolo);
    EXPECT_TRUE(r.value("XML").isNull());
    EXPECT_EQ(autorizadasDoNumero(autorizada), QStringList {autorizada});
    semErros();
}
