#pragma once
// Shared set-up of the bank-slip tests: a Banco do Brasil payee and titles.
#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace quorel::bancos::teste {

inline void configurarBB(TVORaBoleto& b, const QString& convenio = QStringLiteral("1234567"))
{
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    b.DataHoraGeracao = QDateTime(QDate(2024, 5, 24), QTime(10, 11, 12));
    TVORaCedente& c = b.Cedente;
    c.Nome = QStringLiteral("Padaria São João Ltda");
    c.TipoInscricao = pJuridica;
    c.setCNPJCPF(QStringLiteral("06.157.250/0001-16"));
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("98765"));
    c.ContaDigito = QStringLiteral("0");
    c.Convenio = convenio;
    c.Modalidade = QStringLiteral("019");
}

inline TVORaTitulo& novoTitulo(TVORaBoleto& b, int n, const QString& carteira = QStringLiteral("17"))
{
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(carteira);
    t.setNossoNumero(QString::number(n));
    t.NumeroDocumento = QStringLiteral("NF%1").arg(n);
    t.SeuNumero = QStringLiteral("REC%1").arg(n);
    t.setVencimento(QDate(2024, 6, 10).addDays(n % 30));
    t.DataDocumento = QDate(2024, 5, 20);
    t.setValorDocumento(Currency::fromRaw(1234500 + 100 * n));
    t.Sacado.Pessoa = pFisica;
    t.Sacado.NomeSacado = QStringLiteral("José da Silva %1").arg(n);
    t.Sacado.CNPJCPF = QStringLiteral("904.839.260-86");
    t.Sacado.Logradouro = QStringLiteral("Rua das Flores");
    t.Sacado.Numero = QStringLiteral("100");
    t.Sacado.Bairro = QStringLiteral("Centro");
    t.Sacado.Cidade = QStringLiteral("Curitiba");
    t.Sacado.UF = QStringLiteral("PR");
    t.Sacado.CEP = QStringLiteral("80010-000");
    return t;
}

inline QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("<sem erro>");
}

// Reads a return file's bytes: the message of the refusal, or "<sem erro>".
inline QString lerRetorno(TVORaBoleto& b, const QByteArray& conteudo)
{
    QBuffer arquivo;
    arquivo.setData(conteudo);
    arquivo.open(QIODevice::ReadOnly);
    return mensagemDe([&] { b.LerRetorno(&arquivo); });
}

// The lines of a remittance written to memory, each checked for the layout's width.
inline QStringList linhasDaRemessa(TVORaBoleto& b, int largura, int numero = 1)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    b.GerarRemessaStream(numero, buf);
    QStringList r = QString::fromLatin1(buf.data()).split(QStringLiteral("\r\n"));
    r.removeLast();
    for (const QString& l : r)
        EXPECT_EQ(l.size(), largura) << l.toStdString();
    return r;
}

// A remittance against its reviewed copy in golden/ (QUOREL_REGRAVAR_REFERENCIAS=1 rewrites it).
inline void conferirReferencia(const QStringList& linhas, const char* nome)
{
    const QString referencia = QStringLiteral(QUOREL_SOURCE_DIR "/finance/banks/tests/golden/") + QLatin1StringView(nome);
    const QByteArray bytes = linhas.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    if (qEnvironmentVariableIsSet("QUOREL_REGRAVAR_REFERENCIAS")) {
        QFile g(referencia);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bytes);
    }
    QFile g(referencia);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << nome;
    EXPECT_EQ(bytes, g.readAll()) << nome;
}

inline QString compartilhado(const QString& relativo)
{
    const QByteArray env = qgetenv("QUOREL_SHARED");
    const QString base = env.isEmpty() ? QStringLiteral(QUOREL_SOURCE_DIR "/../shared") : QString::fromLocal8Bit(env);
    return QDir(base).filePath(relativo);
}

} // namespace quorel::bancos::teste
