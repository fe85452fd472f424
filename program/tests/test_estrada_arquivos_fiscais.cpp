// The road "the month's three tax files" as an owner walks it in the program's own wiring
// (registrarTudo, the real main window): a shop with its month of documents and no accountant yet
// opens Fiscal > Sped Fiscal, types the month, presses F2, is sent to Administrativo > Contador
// (opened from the offer) and registers the accountant by keyboard, generates again; then Sped
// Contribuições and Sintegra. Each window says where it wrote, F8 opens that folder, and the files
// are there; their totals are the database's (the sales by CFOP, CST and rate, the PIS/COFINS
// bases, the coupons of record 61), the cancelled coupon is declared cancelled, and both SPED files
// pass the outside checker. With QUOREL_CAPTURA each window is captured on the way.
#include "app/shell/menu.h"
#include "app/shell/principal.h"
#include "app/tests/janela_principal.h"
#include "desks/bookkeeping/pasta_fiscal.h"
#include "desks/bookkeeping/tests/mes_sped.h"
#include "program/registro.h"
#include "testsupport/captura.h"
#include "testsupport/validador_sped.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace quorel::teste {
namespace {

// Drives the modal windows the commands open: each new modal window gets the next step, run from
// inside its own event loop (a step may open a further window, which the next step drives). A
// timer does not fire again while its own slot runs, so each step hands the watch to a new one.
class Roteiro {
public:
    using Passo = std::function<void(QWidget*)>;
    explicit Roteiro(QList<Passo> passos)
        : m_passos(std::move(passos))
    {
        vigiar();
    }
    bool terminou() const { return m_passos.isEmpty(); }

private:
    void vigiar()
    {
        auto t = std::make_unique<QTimer>();
        QTimer* timer = t.get();
        m_timers.push_back(std::move(t));
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || m_vistos.contains(w) || m_passos.isEmpty())
                return;
            m_vistos << w;
            timer->stop();
            vigiar();
            w->activateWindow();
            QCoreApplication::processEvents();
            const Passo p = m_passos.takeFirst();
            p(w);
        });
        timer->start();
    }
    std::vector<std::unique_ptr<QTimer>> m_timers;
    QList<Passo> m_passos;
    QList<QWidget*> m_vistos;
};

// Typed as a keyboard types: each character with its key code.
void teclar(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        const int codigo = c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                                                                                         : Qt::Key_Space;
        QKeyEvent p(QEvent::KeyPress, codigo, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &p);
        QKeyEvent r(QEvent::KeyRelease, codigo, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &r);
    }
}

// The window's own field with the focus (also while the window is not the active one, as a modal
// window may not be on the offscreen platform), else the window.
QWidget* foco(QWidget* janela) { return janela->focusWidget() ? janela->focusWidget() : janela; }

// The start date of a SPED window typed day, month and year, then Enter: the end follows.
void digitarInicio(QWidget* janela, const QDate& d)
{
    auto* ini = janela->findChild<QDateEdit*>(QStringLiteral("dtIni"));
    ini->setFocus();
    for (const auto& [secao, texto] : {std::pair {QDateTimeEdit::DaySection, d.toString(QStringLiteral("dd"))},
                                       std::pair {QDateTimeEdit::MonthSection, d.toString(QStringLiteral("MM"))},
                                       std::pair {QDateTimeEdit::YearSection, d.toString(QStringLiteral("yyyy"))}}) {
        ini->setSelectedSection(secao);
        teclar(ini, texto);
    }
    tecla(ini, Qt::Key_Return);
}

class EstradaArquivosFiscais : public MesSped {
protected:
    void SetUp() override
    {
        MesSped::SetUp();
        registrarTudo();
        // A new shop has no accountant yet.
        sql("DELETE FROM CONTADOR");
        sql("UPDATE EMPRESA SET USA_PDV = 'S', MULTI_IDIOMA = 'N', LOJA_ROUPA = 'N' WHERE CODIGO = 1");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (1, 'ANA', ?, 'C', 'S', 'N')",
            {TDados::Crypt(QStringLiteral("C"), QStringLiteral("123"))});
        servicos.login = [](TDados& d, Dialogos& g, QWidget*) {
            LoginLogica l(d, g);
            l.carregar();
            l.acessar(QStringLiteral("ANA"), QStringLiteral("123"), 1);
            return false;
        };
        janela = std::make_unique<TfrmPrincipal>(dados, dialogos, servicos);
        janela->resize(1024, 768);
        ASSERT_TRUE(janela->FormShow()) << dialogos.mensagens().join(u'|').toStdString();
        janela->Timer3()->stop();
        definirAbridorPasta([this](const QString& p) { pastasAbertas << p; });
    }
    void TearDown() override
    {
        definirAbridorPasta(nullptr);
        janela.reset();
    }

    PrincipalLogica::Servicos servicos;
    std::unique_ptr<TfrmPrincipal> janela;
    QStringList pastasAbertas;
};

TEST_F(EstradaArquivosFiscais, OsTresArquivosDoMesPelasJanelas)
{
    QString arquivoFiscal, arquivoContribuicoes, arquivoSintegra, conferenciaFiscal;
    {
        Roteiro r({
            // Sped Fiscal: the month typed, F2; no accountant: the register is offered and opened.
            [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Sped Fiscal "));
            digitarInicio(w, QDate(2023, 3, 1));
            EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("dtFim"))->date(), QDate(2023, 3, 31));
            capturar(w, QStringLiteral("estrada-sped-fiscal"));
            dialogos.confirmacoes = {true}; // "Deseja abrir o cadastro do contador agora?"
            tecla(foco(w), Qt::Key_F2);
            // Back from the register: the accountant is in the list, F2 generates.
            auto* contador = w->findChild<QComboBox*>(QStringLiteral("cbContador"));
            EXPECT_EQ(contador->currentText(), QStringLiteral("MARIA CONTADORA"));
            tecla(foco(w), Qt::Key_F2);
            arquivoFiscal = w->findChild<QLineEdit*>(QStringLiteral("edArq"))->text();
            conferenciaFiscal = w->findChild<QPlainTextEdit*>(QStringLiteral("memoError"))->toPlainText();
            tecla(foco(w), Qt::Key_F8);
            capturar(w, QStringLiteral("estrada-sped-fiscal-gerado"));
            tecla(foco(w), Qt::Key_Escape);
            },
            // Administrativo > Contador, by keyboard: F2 new, the fields, the city, F5 saves, Esc.
            [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Contadores"));
            tecla(foco(w), Qt::Key_F2);
            teclar(foco(w), QStringLiteral("MARIA CONTADORA"));
            tecla(foco(w), Qt::Key_Return);
            teclar(foco(w), QStringLiteral("12345678909"));
            tecla(foco(w), Qt::Key_Return);
            teclar(foco(w), QStringLiteral("PR012345"));
            auto* cidade = w->findChild<QComboBox*>(QStringLiteral("COD_MUN"));
            cidade->setFocus();
            teclar(cidade, QStringLiteral("CURITIBA"));
            EXPECT_TRUE(cidade->currentText().startsWith(QStringLiteral("CURITIBA - PR"))) << cidade->currentText().toStdString();
            capturar(w, QStringLiteral("estrada-contador"));
            tecla(foco(w), Qt::Key_F5);
            tecla(foco(w), Qt::Key_Escape);
        },
            });
        janela->executar(QStringLiteral("MNSpedFiscal"));
        EXPECT_TRUE(r.terminou());
    }
    EXPECT_EQ(valor("SELECT TRIM(NOME) || ' ' || TRIM(CNPJ) || ' ' || TRIM(CRC) || ' ' || COD_MUN FROM CONTADOR").toString(),
              QStringLiteral("MARIA CONTADORA 12345678909 PR012345 4106902"));
    {
        Roteiro r({[&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Sped Contribuições"));
            digitarInicio(w, QDate(2023, 3, 1));
            tecla(foco(w), Qt::Key_F2);
            arquivoContribuicoes = w->findChild<QLineEdit*>(QStringLiteral("edArq"))->text();
            capturar(w, QStringLiteral("estrada-sped-contribuicoes"));
            tecla(foco(w), Qt::Key_Escape);
        }});
        janela->executar(QStringLiteral("MNSpedContribuies"));
        EXPECT_TRUE(r.terminou());
    }
    {
        Roteiro r({[&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Sintegra"));
            EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edtCNPJ"))->text(), QStringLiteral("11.222.333/0001-81"));
            auto* inicial = w->findChild<QLineEdit*>(QStringLiteral("edtInicial"));
            inicial->setFocus();
            inicial->selectAll();
            teclar(inicial, QStringLiteral("01032023"));
            tecla(inicial, Qt::Key_Return);
            EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edtFinal"))->text(), QStringLiteral("31/03/2023"));
            tecla(foco(w), Qt::Key_F2);
            arquivoSintegra = w->findChild<QLineEdit*>(QStringLiteral("edArquivo"))->text();
            capturar(w, QStringLiteral("estrada-sintegra"));
            tecla(foco(w), Qt::Key_Escape);
        }});
        janela->executar(QStringLiteral("MNSintegra"));
        EXPECT_TRUE(r.terminou());
    }

    // Each window said where it wrote, and the file is there; F8 opened that folder.
    const QString pasta = pastaArquivosFiscais();
    EXPECT_EQ(arquivoFiscal, QDir(pasta).filePath(QStringLiteral("11222333000181_SPF_32023.txt")));
    EXPECT_EQ(arquivoContribuicoes, QDir(pasta).filePath(QStringLiteral("11222333000181_SPC_32023.txt")));
    EXPECT_EQ(arquivoSintegra, QDir(pasta).filePath(QStringLiteral("032023.txt")));
    for (const QString& a : {arquivoFiscal, arquivoContribuicoes, arquivoSintegra})
        EXPECT_TRUE(QFile::exists(a)) << a.toStdString();
    EXPECT_EQ(pastasAbertas, QStringList {pasta});
    EXPECT_EQ(conferenciaFiscal, QStringLiteral("Conferido: nenhum erro e nada pendente para o contador."));
    const auto mensagens = dialogos.mensagens();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Sped Fiscal Gerado com sucesso\r") + arquivoFiscal)) << mensagens.join(u'|').toStdString();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Sped Contribuições Gerado com sucesso\r") + arquivoContribuicoes));
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Geração concluída\rArquivo gravado em ") + arquivoSintegra));

    // The outside checker passes both SPED files.
    EXPECT_EQ(testes::validarArquivoSped(arquivoFiscal, testes::ArquivoSped::Fiscal), QStringList());
    EXPECT_EQ(testes::validarArquivoSped(arquivoContribuicoes, testes::ArquivoSped::Contribuicoes), QStringList());

    // Totals against the database. The month's own exits (authorised NF-e and transmitted NFC-e),
    // by CFOP, CST and rate, are the SPED Fiscal's C190 of exits.
    const auto linhas = [](const QString& caminho) {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    QMap<QString, long double> c190;
    QString operacao;
    for (const QString& l : linhas(arquivoFiscal)) {
        if (l.startsWith(u"|C100|"))
            operacao = l.section(u'|', 2, 2);
        else if (l.startsWith(u"|C190|") && operacao == u"1")
            c190[l.section(u'|', 2, 4)] += testes::numeroSped(l.section(u'|', 5, 5));
    }
    QMap<QString, long double> noBanco;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral(
        "SELECT D.CST, D.CFOP, D.ALIQ_ICMS, D.TOTAL - D.DESCONTO FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE JOIN CFOP F "
        "ON F.CODIGO = N.CFOP WHERE N.SITUACAO = '2' AND F.TIPO = 'S' AND N.DATA_EMISSAO BETWEEN '2023-03-01' AND '2023-03-31' "
        "UNION ALL SELECT D.CST, D.CFOP, D.ALIQ_ICMS, D.TOTAL FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA "
        "WHERE N.SITUACAO IN ('T', 'O') AND N.DATA_EMISSAO BETWEEN '2023-03-01' AND '2023-03-31'"));
    while (q.next())
        noBanco[QStringLiteral("%1|%2|%3").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), QString::number(q.value(2).toDouble(), 'f', 2).replace(u'.', u','))] += q.value(3).toDouble();
    ASSERT_EQ(c190.keys(), noBanco.keys());
    for (auto it = noBanco.cbegin(); it != noBanco.cend(); ++it)
        EXPECT_NEAR(static_cast<double>(c190.value(it.key())), static_cast<double>(it.value()), 0.005) << it.key().toStdString();
    // The cancelled coupon is declared cancelled.
    EXPECT_TRUE(linhas(arquivoFiscal).contains(QStringLiteral("|C100|1|0||65|02|1|00000502|412303112223330001816500100000050201234567|||||||||||||||||||||")));
    // The PIS base of the month's taxed exits is M210's.
    const double basePis = valor("SELECT SUM(B) FROM (SELECT D.BASE_PIS_ICMS AS B FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE "
                                 "JOIN CFOP F ON F.CODIGO = N.CFOP WHERE N.SITUACAO = '2' AND F.TIPO = 'S' AND D.CST_PIS = '01' UNION ALL "
                                 "SELECT D.BASE_PIS_ICMS FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA "
                                 "WHERE N.SITUACAO IN ('T', 'O') AND D.CST_PIS = '01')")
                               .toDouble();
    QString m210;
    for (const QString& l : linhas(arquivoContribuicoes))
        if (l.startsWith(u"|M210|"))
            m210 = l;
    EXPECT_NEAR(static_cast<double>(testes::numeroSped(m210.section(u'|', 4, 4))), basePis, 0.005) << m210.toStdString();
    // Record 61 of the Sintegra carries the consumer documents: the coupons and the NF-e of the
    // consumer series 920.
    long double r61 = 0;
    for (const QString& l : linhas(arquivoSintegra))
        if (l.startsWith(u"61") && !l.startsWith(u"61R"))
            r61 += l.mid(57, 13).toLongLong() / 100.0L;
    EXPECT_NEAR(static_cast<double>(r61),
                valor("SELECT SUM(TOTAL) FROM NFCE_MASTER WHERE SITUACAO = 'T'").toDouble()
                    + valor("SELECT SUM(D.VL_OPERACAO) FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE WHERE N.SITUACAO = '2' "
                            "AND N.SERIE = '920'")
                          .toDouble(),
                0.005);
}

} // namespace
} // namespace quorel::teste
