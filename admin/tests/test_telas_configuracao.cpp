// The two settings windows opened for real (offscreen) over a real database and driven by their
// keys. With QUOREL_CAPTURA set (a folder) and a real display, every page is also saved there
// as a picture, so the windows can be looked at from a run under Xvfb.
#include "testsupport/captura.h"
#include "testsupport/juizes.h"
#include "admin/campos_widget.h"
#include "admin/configuracao_widget.h"
#include "admin/etiquetas_widget.h"
#include "admin/empresa.h"
#include "admin/registro_telas.h"
#include "admin/terminais_widget.h"
#include "admin/tests/apoio_configuracao.h"
#include "admin/tributacao_produtos.h"
#include "app/shell/menu.h"
#include "base/segredo.h"
#include "devices/ports/spoolerdriver.h"
#include "issuing/componentes_nfe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

template <typename W>
W* controle(QWidget* janela, const char* nome)
{
    return janela->findChild<W*>(QString::fromLatin1(nome));
}

struct Telas : ComEmpresa {
    Telas()
    {
        TerminaisLogica::definirBuscaSeriais([] { return QStringList {QStringLiteral("COM1")}; });
        TVORaDeviceRaw::DefinirSpooler([] { return QList<ImpressoraSpooler> {{QStringLiteral("Bobina-Caixa"), true}}; }, {});
    }
    ~Telas()
    {
        TerminaisLogica::definirBuscaSeriais({});
        TVORaDeviceRaw::DefinirSpooler({}, {});
    }
};

} // namespace

TEST(TelasConfiguracao, ConfiguracoesMostraTodasAsPaginasEGravaComF10)
{
    Telas t;
    TfrmConfig tela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Configurações"));
    EXPECT_EQ(tela.listaPaginas()->count(), int(ConfigLogica::paginas().size()));
    EXPECT_EQ(tela.btnGravar()->text(), QStringLiteral("F10 | Gravar"));
    EXPECT_EQ(tela.btnSair()->text(), QStringLiteral("Esc | Sair"));
    for (int i = 0; i < tela.listaPaginas()->count(); ++i) {
        tela.listaPaginas()->setCurrentRow(i);
        EXPECT_EQ(tela.paginas()->currentIndex(), i);
        capturar(&tela, QStringLiteral("configuracoes_%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    // Sub-pages of the document kinds are captured too.
    for (const char* pagina : {"NF-e", "NFC-e"}) {
        tela.mostrarPagina(QString::fromLatin1(pagina));
        auto* abas = tela.paginas()->currentWidget()->findChild<QTabWidget*>();
        ASSERT_NE(abas, nullptr) << pagina;
        abas->setCurrentIndex(1);
        capturar(&tela, QStringLiteral("configuracoes_%1_arquivos").arg(QString::fromLatin1(pagina)));
    }
    tela.mostrarPagina(QStringLiteral("Etiquetas"));
    EXPECT_NE(qobject_cast<PaginaEtiquetas*>(tela.paginas()->currentWidget()), nullptr);

    // Tab from the page list lands on a field of the page, not on the frame that scrolls it.
    tela.mostrarPagina(QStringLiteral("Certificado"));
    tela.listaPaginas()->setFocus();
    tecla(tela.listaPaginas(), Qt::Key_Tab);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(foco), nullptr) << foco->metaObject()->className();
    EXPECT_TRUE(tela.paginas()->currentWidget()->isAncestorOf(foco)) << foco->metaObject()->className();

    // The credentials are masked.
    for (const char* c : {"SENHACERTIFICADO", "TOKEN", "PROXY_SENHA", "CODIGO_ATIVACAO", "EMAILSENHA", "SENHA_APP"})
        EXPECT_EQ(controle<QLineEdit>(&tela, c)->echoMode(), QLineEdit::Password) << c;

    // Typed in, Enter to the next field, F10: saved and closed.
    tela.mostrarPagina(QStringLiteral("Email"));
    auto* host = controle<QLineEdit>(&tela, "EMAILHOST");
    host->setFocus();
    digitar(host, QStringLiteral("smtp.loja.com.br"));
    tecla(host, Qt::Key_Return);
    EXPECT_FALSE(host->hasFocus());
    auto* senha = controle<QLineEdit>(&tela, "EMAILSENHA");
    senha->setFocus();
    digitar(senha, QStringLiteral("segredo"));
    tecla(&tela, Qt::Key_F10);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(tela.result(), int(QDialog::Accepted));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT EMAILHOST FROM VENDAS_PARAMETROS WHERE EMPRESA = 1")).toString(),
              QStringLiteral("smtp.loja.com.br"));
    // Stored under this installation's key, never in clear nor in the old fixed-key form.
    const QString guardada = t.lido(QStringLiteral("SELECT EMAILSENHA FROM VENDAS_PARAMETROS WHERE EMPRESA = 1")).toString();
    EXPECT_TRUE(guardada.startsWith(QStringLiteral("$QC1$"))) << guardada.toStdString();
    EXPECT_EQ(segredo::decifrar(guardada), QStringLiteral("segredo"));
}

TEST(TelasConfiguracao, ConfiguracoesEscPerguntaAntesDeSair)
{
    Telas t;
    TfrmConfig tela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&tela));
    // Each library list offers the one library used here, already chosen.
    for (const char* c : {"TIPO_EMISSAO", "CRYPTLIB", "HTTPLIB", "XMLSIGN"}) {
        EXPECT_EQ(controle<QComboBox>(&tela, c)->count(), 1) << c;
        EXPECT_EQ(controle<QComboBox>(&tela, c)->currentIndex(), 0) << c;
    }
    EXPECT_EQ(controle<QComboBox>(&tela, "HTTPLIB")->currentText(), QStringLiteral("libcurl (OpenSSL)"));
    // An activation code too short is refused on leaving the field, and shown.
    auto* ativacao = controle<QLineEdit>(&tela, "CODIGO_ATIVACAO");
    ativacao->setText(QStringLiteral("123"));
    emit ativacao->editingFinished();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Tamanho do código de ativação não pode ter menos de oito caracteres!"));
    EXPECT_EQ(ativacao->text(), QString());

    t.dialogos.confirmacoes = {false};
    tecla(&tela, Qt::Key_Escape);
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da tela?"));
    t.dialogos.confirmacoes = {true};
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(t.lido(QStringLiteral("SELECT EMPRESA FROM VENDAS_PARAMETROS")).isValid());
}

TEST(TelasConfiguracao, TerminaisPelasTeclas)
{
    Telas t;
    for (const char* nome : {"CAIXA-01", "BALCAO"})
        t.sql("INSERT INTO VENDAS_TERMINAIS (NOME, IP, MODELO, VELOCIDADE) VALUES (?, '127.0.0.1', 'EPSON', 9600)",
              {QString::fromLatin1(nome)});
    TfrmTerminais tela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Terminais"));
    EXPECT_EQ(tela.lista()->count(), 2);
    EXPECT_EQ(tela.lista()->currentItem()->text(), QStringLiteral("CAIXA-01"));
    EXPECT_EQ(tela.paginas()->count(), 4);
    for (int i = 0; i < tela.paginas()->count(); ++i) {
        tela.paginas()->setCurrentIndex(i);
        capturar(&tela, QStringLiteral("terminais_%1").arg(i));
    }
    tela.paginas()->setCurrentIndex(0);
    auto* porta = controle<QComboBox>(&tela, "PORTA");
    EXPECT_GE(porta->findText(QStringLiteral("RAW:Bobina-Caixa")), 0);
    EXPECT_GE(porta->findText(QStringLiteral("COM1")), 0);
    // The scale models read as the owner knows them, never by their internal names; the row with
    // no scale set up reads the first, and the serial lines as Linux names them are offered.
    auto* balanca = controle<QComboBox>(&tela, "BALANCA_MARCA");
    ASSERT_EQ(balanca->count(), 29);
    for (int i = 0; i < balanca->count(); ++i)
        EXPECT_FALSE(balanca->itemText(i).startsWith(QStringLiteral("bal"))) << balanca->itemText(i).toStdString();
    EXPECT_EQ(balanca->currentText(), QStringLiteral("Nenhuma (leitura genérica)"));
    EXPECT_GE(balanca->findText(QStringLiteral("Toledo 2090")), 0);
    EXPECT_GE(controle<QComboBox>(&tela, "BALANCA_PORTA")->findText(QStringLiteral("/dev/ttyUSB0")), 0);
    // Parity, stop bits, code page and SAT driver read in words too, the stored values unchanged.
    const struct {
        const char* campo;
        const char* interno; // how the driver's names start
        const char* texto;
    } palavras[] = {
        {"BALANCA_PARIDADE", "", "Nenhuma"},
        {"BALANCA_STOPBITS", "s", "1,5"},
        {"PAGINA_CODIGO", "pc", "860 (Português)"},
        {"TIPO_SAT_DLL", "sat", "Nenhum"},
    };
    const QStringList ingles {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even"), QStringLiteral("mark"),
                              QStringLiteral("space")};
    for (const auto& p : palavras) {
        auto* cb = controle<QComboBox>(&tela, p.campo);
        ASSERT_NE(cb, nullptr) << p.campo;
        for (int i = 0; i < cb->count(); ++i) {
            const QString texto = cb->itemText(i);
            EXPECT_FALSE(*p.interno && texto.startsWith(QLatin1String(p.interno))) << p.campo << ": " << texto.toStdString();
            EXPECT_FALSE(ingles.contains(texto) || texto.contains(u'_')) << p.campo << ": " << texto.toStdString();
        }
        EXPECT_GE(cb->findText(QString::fromUtf8(p.texto)), 0) << p.campo;
    }
    // The labels as the print service reads the logo factors.
    bool fatorX = false;
    for (QLabel* l : tela.findChildren<QLabel*>())
        fatorX = fatorX || (l->text() == QStringLiteral("Fator X") && l->buddy() == controle<QLineEdit>(&tela, "L3"));
    EXPECT_TRUE(fatorX);

    // The row shown is edited; moving to another saves it.
    auto* colunas = controle<QLineEdit>(&tela, "COLUNAS");
    colunas->setFocus();
    colunas->selectAll();
    digitar(colunas, QStringLiteral("48"));
    tela.lista()->setCurrentRow(0);
    EXPECT_EQ(tela.lista()->currentItem()->text(), QStringLiteral("BALCAO"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COLUNAS FROM VENDAS_TERMINAIS WHERE NOME = 'CAIXA-01'")).toInt(), 48);

    // Ins: a new terminal named in the list.
    tela.lista()->setFocus();
    tecla(tela.lista(), Qt::Key_Insert);
    ASSERT_EQ(tela.lista()->count(), 3);
    QListWidgetItem* novo = tela.lista()->currentItem();
    ASSERT_TRUE(novo->flags() & Qt::ItemIsEditable);
    novo->setText(QStringLiteral("ADEGA"));
    EXPECT_EQ(controle<QLineEdit>(&tela, "COLUNAS")->text(), QString());

    // F10 without a speed: said, nothing saved, still open.
    tecla(&tela, Qt::Key_F10);
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Selecione campo velocidade de impressão!"));
    // F5 in the closing-action list saves like F10.
    auto* velocidade = controle<QComboBox>(&tela, "VELOCIDADE");
    velocidade->setCurrentIndex(velocidade->findText(QStringLiteral("9600")));
    emit velocidade->activated(velocidade->currentIndex());
    auto* opcao = controle<QComboBox>(&tela, "FLAG");
    opcao->setFocus();
    tecla(opcao, Qt::Key_F5);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Dados gravado com sucesso!"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT TIPOIMPRESSORA FROM VENDAS_TERMINAIS WHERE NOME = 'ADEGA'")).toString().trimmed(),
              QStringLiteral("1"));
}

TEST(TelasConfiguracao, TerminaisF4ExcluiEEscGravaESai)
{
    Telas t;
    for (const char* nome : {"CAIXA-01", "BALCAO"})
        t.sql("INSERT INTO VENDAS_TERMINAIS (NOME, IP, VELOCIDADE) VALUES (?, '127.0.0.1', 9600)", {QString::fromLatin1(nome)});
    TfrmTerminais tela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&tela));
    t.dialogos.confirmacoes = {true};
    tecla(&tela, Qt::Key_F4);
    EXPECT_EQ(tela.lista()->count(), 1);
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COUNT(*) FROM VENDAS_TERMINAIS")).toInt(), 1);
    auto* caixa = controle<QCheckBox>(&tela, "EH_CAIXA");
    caixa->click();
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(t.lido(QStringLiteral("SELECT EH_CAIXA FROM VENDAS_TERMINAIS")).toString().trimmed(),
              caixa->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
}

TEST(TelasConfiguracao, MenuAbreAsDuasTelas)
{
    Telas t;
    registrarTelas();
    for (const auto& [item, classe] : {std::pair {"MnConfig", "frmConfig"}, {"erminais1", "frmTerminais"}}) {
        const TelaRegistrada* r = telaRegistrada(QString::fromLatin1(item));
        ASSERT_NE(r, nullptr) << item;
        std::unique_ptr<QWidget> w(r->fabrica(t.dados, t.dialogos, nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(classe));
    }
    removerTela(QStringLiteral("MnConfig"));
    removerTela(QStringLiteral("erminais1"));
}

TEST(TelasConfiguracao, VerificarStatusEsperaSemTravarAJanela)
{
    if (!SimuladorSefaz::disponivel())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    Telas t;
    SimuladorSefaz sim;
    QString erro;
    ASSERT_TRUE(sim.iniciar(&erro)) << erro.toStdString();
    {
        // The settings the status service reads, saved as the screen saves them.
        ConfigLogica l(t.dados, t.dialogos);
        l.abrir();
        const auto definir = [&l](const char* c, const QString& v) { l.definirCampo(*campoDe(ConfigLogica::paginas(), QString::fromLatin1(c)), v); };
        definir("UF", QStringLiteral("SP"));
        definir("SENHACERTIFICADO", SimuladorSefaz::senha());
        // Both documents' folders hold the same published schemas (as scripts/run.sh installs them).
        definir("PATHSCHEMAS", fixture(QStringLiteral("schemas/nfe")));
        definir("PATHSCHEMAS_NFE", fixture(QStringLiteral("schemas/nfe")));
        t.dialogos.respostas = {sim.pfx()};
        ASSERT_TRUE(l.escolherCertificado());
        ASSERT_TRUE(l.gravar());
    }
    TfrmConfig tela(t.dados, t.dialogos);
    ASSERT_TRUE(exibir(&tela));
    tela.logica().aposConfigurarNFe = [&sim](issuing::ComponentesNFe& c) { apontarParaSimulador(c, sim); };
    tela.mostrarPagina(QStringLiteral("NFC-e"));
    QPushButton* status = tela.campos().botao(QStringLiteral("@StatusNFCe"));
    ASSERT_NE(status, nullptr);
    // The window keeps answering while the service is asked.
    int vivas = 0;
    QTimer pulso;
    QObject::connect(&pulso, &QTimer::timeout, [&vivas] { ++vivas; });
    pulso.start(5);
    ASSERT_TRUE(sim.falha(QStringLiteral("cstat,once,code=109,service=NFeStatusServico4")));
    status->click();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Código:109\nMotivo: Serviço Paralisado sem Previsão"));
    status->click();
    EXPECT_TRUE(t.dialogos.mensagens().last().startsWith(QStringLiteral("Código:107\n"))) << t.dialogos.mensagens().last().toStdString();
    EXPECT_GT(vivas, 0);
    tela.close();
}
