// CPF, CNPJ and GTIN verdicts compared, number by number, with an independent
// implementation (python-stdnum), run once for the whole batch.
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/core/xml/validador.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace quorel::fiscal;

namespace {

// Reads one "tipo numero" pair per line and prints one line back: 1 or 0 for the verdict, then the
// number with its check digits completed, or "-" when there is none. The verdict takes the number
// as typed, punctuation included, while the completion works on the digits alone. For a CPF the
// completion tries the suffixes 00 to 99 against the validator.
const char* kScript = R"PY(
import sys
from stdnum.br import cpf, cnpj
from stdnum import ean

def cpf_corrigido(n):
    base = n[:9]
    for s in range(100):
        c = base + '%02d' % s
        if cpf.is_valid(c):
            return c
    return '-'

for linha in sys.stdin:
    tipo, numero = linha.split()
    digitos = ''.join(c for c in numero if c.isdigit())
    if tipo == 'cpf':
        ok = cpf.is_valid(numero)
        corrigido = cpf_corrigido(digitos) if len(digitos) == 11 else '-'
    elif tipo == 'cnpj':
        ok = cnpj.is_valid(numero)
        corrigido = digitos[:12] + cnpj.calc_check_digits(digitos[:12]) if len(digitos) == 14 else '-'
    else:
        ok = ean.is_valid(numero)
        corrigido = digitos[:-1] + ean.calc_check_digit(digitos[:-1]) if len(digitos) in (8, 12, 13, 14) else '-'
    print(1 if ok else 0, corrigido)
)PY";

QString pythonComStdnum()
{
    // The system interpreter carries the Debian module; a user-level one may not.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Searches the PATH and gives an empty string when nothing is found, which the test asserts on
    // before starting the process.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

struct Amostra {
    QString tipo;
    QString numero;
};

// Works on text rather than on a number, so leading zeros survive and the result has exactly n
// digits.
QString digitosAleatorios(QRandomGenerator& rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + int(rng.bounded(10)));
    return s;
}

// Strips the punctuation, then compares with a string of the same length filled with the first
// digit: "111.111.111-11" becomes "11111111111" and gives true. The text must hold at least one
// digit, since at(0) is read.
bool repetido(const QString& s)
{
    const QString d = QString(s).remove(u'.').remove(u'-').remove(u'/');
    return d == QString(d.size(), d.at(0));
}

} // namespace

TEST(ValidadorStdnum, CPFCNPJeGTINConferemComOutraImplementacao)
{
    // A fixed seed gives the same batch on each run, so a mismatch can be reproduced.
    QRandomGenerator rng(4108);
    QList<Amostra> amostras;
    for (int i = 0; i < 3000; ++i) {
        // Random digits would hardly ever repeat eleven times, so every 97th sample is built that
        // way: i = 97 gives "77777777777".
        QString n = i % 97 == 0 ? QString(11, QChar(u'0' + i % 10)) : digitosAleatorios(rng, 11);
        if (i % 3 == 0)
            n = FormatarCPF(n);
        amostras.append({QStringLiteral("cpf"), n});
    }
    for (int i = 0; i < 3000; ++i) {
        QString n = digitosAleatorios(rng, 14);
        if (i % 5 == 0)
            n.replace(0, 4, QStringLiteral("0000"));
        // Comes after the 0000 prefix so that the all-zero number wins when both conditions hold,
        // as at i = 0.
        if (i % 211 == 0)
            n = QString(14, u'0');
        if (i % 3 == 0)
            n = FormatarCNPJ(n);
        amostras.append({QStringLiteral("cnpj"), n});
    }
    // Lengths 9, 10 and 11 are no GTIN lengths: both sides must refuse them, and the script prints
    // "-" for their completion.
    const int tamanhos[] = {8, 12, 13, 14, 8, 12, 13, 14, 9, 10, 11};
    for (int i = 0; i < 3000; ++i)
        amostras.append({QStringLiteral("gtin"), digitosAleatorios(rng, tamanhos[i % 11])});

    const QString python = pythonComStdnum();
    ASSERT_FALSE(python.isEmpty()) << "python3 não encontrado";
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), QString::fromUtf8(kScript)});
    ASSERT_TRUE(proc.waitForStarted(10000));
    QByteArray entrada;
    for (const Amostra& a : amostras)
        entrada += a.tipo.toUtf8() + ' ' + a.numero.toUtf8() + '\n';
    proc.write(entrada);
    // The script's loop ends at end of input; without this the unlimited wait below would never
    // return.
    proc.closeWriteChannel();
    ASSERT_TRUE(proc.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    // Trimming drops the last newline, which would otherwise add an empty element and break the
    // size check.
    const QList<QByteArray> linhas = proc.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(linhas.size(), amostras.size());

    int validosJuiz = 0;
    int corrigidosConferidos = 0;
    for (qsizetype i = 0; i < amostras.size(); ++i) {
        const Amostra& a = amostras.at(i);
        const QList<QByteArray> partes = linhas.at(i).split(' ');
        ASSERT_EQ(partes.size(), 2) << linhas.at(i).toStdString();
        const bool juiz = partes.at(0) == "1";
        const QString corrigido = QString::fromLatin1(partes.at(1));
        validosJuiz += juiz ? 1 : 0;

        QString nosso;
        QString nossoCorrigido;
        bool esperado = juiz;
        if (a.tipo == u"cpf") {
            nosso = ValidarCPF(a.numero);
            // numbers of one repeated digit pass the bare check-digit rule but are refused here
            esperado = juiz && !repetido(a.numero);
            // A completed number of one repeated digit, such as base 111111111 with suffix 11, is
            // left out because ValidarCPF refuses it.
            if (corrigido != u"-" && !repetido(corrigido))
                nossoCorrigido = ValidarCPF(corrigido);
        } else if (a.tipo == u"cnpj") {
            nosso = ValidarCNPJ(a.numero);
            if (corrigido != u"-" && corrigido != QString(14, u'0'))
                nossoCorrigido = ValidarCNPJ(corrigido);
        } else {
            nosso = ValidarGTIN(a.numero);
            if (corrigido != u"-")
                nossoCorrigido = ValidarGTIN(corrigido);
        }
        // The validators answer with a message, so an empty text means the number was accepted.
        EXPECT_EQ(nosso.isEmpty(), esperado)
            << a.tipo.toStdString() << " " << a.numero.toStdString() << ": " << nosso.toStdString();
        if (corrigido != u"-") {
            EXPECT_TRUE(nossoCorrigido.isEmpty())
                << a.tipo.toStdString() << " " << corrigido.toStdString() << ": " << nossoCorrigido.toStdString();
            ++corrigidosConferidos;
        }
    }
    // the batch must hold plenty of both verdicts to mean anything
    EXPECT_GT(validosJuiz, 200);
    // About 8,180 completions are expected: nearly all 3,000 CPFs, the 3,000 CNPJs and the 2,184
    // GTINs of a real length.
    EXPECT_GT(corrigidosConferidos, 6000);
}
