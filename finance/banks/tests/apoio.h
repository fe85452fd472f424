#pragma once
// Shared set-up of the bank-slip tests: a payee for any bank, titles, files in memory and the
// independent implementations run under node.
#include "testsupport/fontes.h"
#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Texts in a failed comparison shown as text, not as the bytes of their characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace quorel::bancos::teste {

// The shop as payee of `tipo`, with that bank's agency and account, files generated 24/05/2024.
inline TVORaCedente& configurarCedente(TVORaBoleto& b, TVORaTipoCobranca tipo, const char* agencia,
                                       const char* agenciaDigito, const char* conta, const char* contaDigito)
{
    b.Banco().setTipoCobranca(tipo);
    b.DataHoraGeracao = QDateTime(QDate(2024, 5, 24), QTime(10, 11, 12));
    TVORaCedente& c = b.Cedente;
    c.Nome = QStringLiteral("Padaria São João Ltda");
    c.TipoInscricao = pJuridica;
    c.setCNPJCPF(QStringLiteral("06.157.250/0001-16"));
    c.setAgencia(QLatin1StringView(agencia).toString());
    c.AgenciaDigito = QLatin1StringView(agenciaDigito).toString();
    c.setConta(QLatin1StringView(conta).toString());
    c.ContaDigito = QLatin1StringView(contaDigito).toString();
    return c;
}

inline void configurarBB(TVORaBoleto& b, const QString& convenio = QStringLiteral("1234567"))
{
    TVORaCedente& c = configurarCedente(b, cobBancoDoBrasil, "1234", "5", "98765", "0");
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
    t.Sacado().Pessoa = pFisica;
    t.Sacado().NomeSacado = QStringLiteral("José da Silva %1").arg(n);
    t.Sacado().CNPJCPF = QStringLiteral("904.839.260-86");
    t.Sacado().Logradouro = QStringLiteral("Rua das Flores");
    t.Sacado().Numero = QStringLiteral("100");
    t.Sacado().Bairro = QStringLiteral("Centro");
    t.Sacado().Cidade = QStringLiteral("Curitiba");
    t.Sacado().UF = QStringLiteral("PR");
    t.Sacado().CEP = QStringLiteral("80010-000");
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

// The message of a remittance of the boleto's titles ("<sem erro>" when it is written).
inline QString falhaDaRemessa(TVORaBoleto& b)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    return mensagemDe([&] { b.GerarRemessaStream(1, buf); });
}

// The message a remittance in `layout` is refused with, nothing of it written.
inline QString recusaDaRemessa(TVORaBoleto& b, TVORaLayoutRemessa layout)
{
    b.LayoutRemessa = layout;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString m = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
    EXPECT_EQ(buf.size(), 0) << m.toStdString();
    return m;
}

// Lines as a bank file: CR LF after each, Latin-1.
inline QByteArray arquivoDe(const QStringList& linhas) { return linhas.join(QStringLiteral("\r\n")).toLatin1() + "\r\n"; }

// A small return file kept beside the tests (retornos/), as the bank would send it.
inline QByteArray arquivoDeRetorno(const char* nome)
{
    QFile f(caminhoFonte(u"/finance/banks/tests/retornos/") + QLatin1StringView(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The CNAB 400 trailer that closes the return built so far in `linhas` (`inicio` ahead of the blanks).
inline void fecharRetorno400(QStringList& linhas, const QString& inicio = QStringLiteral("9"))
{
    linhas.append(inicio + QString(394 - inicio.size(), u' ')
                  + QStringLiteral("%1").arg(linhas.size() + 1, 6, 10, QLatin1Char('0')));
}

// A blank line of `largura` with the given values at their 1-based positions: how the tests build
// the bank's return files.
inline QString linhaCom(int largura, std::initializer_list<std::pair<int, QString>> campos)
{
    QString l(largura, u' ');
    for (const auto& [p, v] : campos)
        l.replace(p - 1, v.size(), v);
    return l;
}

// The lines of a file's bytes (CR LF after each).
inline QStringList semFim(const QByteArray& arquivo)
{
    QStringList l = QString::fromLatin1(arquivo).split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

// The generic table of the independent collection for a CNAB 240 line: headers and trailers by
// record type, details by segment from `pasta` ("remessa" or "retorno").
inline QString tabelaGenerica240(const QString& linha, const char* pasta)
{
    const QString g = QStringLiteral("cnab240/generic/");
    switch (linha.at(7).unicode()) {
    case u'0': return g + QStringLiteral("header_arquivo");
    case u'1': return g + QStringLiteral("header_lote");
    case u'3': return g + QLatin1StringView(pasta) + QStringLiteral("/detalhe_segmento_") + linha.at(13).toLower();
    case u'5': return g + QStringLiteral("trailer_lote");
    case u'9': return g + QStringLiteral("trailer_arquivo");
    default: return {};
    }
}

// The bank's CNAB 240 return for a remittance: `cabecalho` (whose first three characters are the
// bank), a lot header, then for each segment P of `remessa` (cut by `p`) a segment T with its our
// number, document (or `documento`), due date, amount and own number, the occurrence and the
// reasons, and a segment U paying it (interest 1.50, other amounts 0.20 at 108, occurrence on
// 25/05/2024, credit on 27/05/2024); the lot and file trailers.
inline QByteArray retorno240DaRemessa(const QStringList& remessa, const LayoutRegistro& p, const QString& cabecalho,
                                      const char* ocorrencia, const char* motivos = "",
                                      const QString& documento = QString())
{
    const QString banco = cabecalho.left(3);
    const auto seq = [](int k) { return QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0')); };
    QStringList r {cabecalho, linhaCom(240, {{1, banco + QStringLiteral("00011R")}})};
    int n = 0;
    for (const QString& l : remessa) {
        if (l.mid(13, 1) != u"P")
            continue;
        ++n;
        r.append(linhaCom(240, {{1, banco + QStringLiteral("00013") + seq(2 * n - 1) + QStringLiteral("T ")}, {16, QLatin1StringView(ocorrencia).toString()}, {38, p.ler(l, "NossoNumero").toString()}, {58, QStringLiteral("1")}, {59, documento.isNull() ? p.ler(l, "NumeroDocumento").toString() : documento}, {74, p.ler(l, "Vencimento").toString()}, {82, p.ler(l, "Valor").toString()}, {106, p.ler(l, "SeuNumero").toString()}, {199, QStringLiteral("000000000000350")}, {214, QLatin1StringView(motivos).toString()}}));
        r.append(linhaCom(240, {{1, banco + QStringLiteral("00013") + seq(2 * n) + QStringLiteral("U ")}, {16, QLatin1StringView(ocorrencia).toString()}, {18, QStringLiteral("000000000000150")}, {78, p.ler(l, "Valor").toString()}, {108, QStringLiteral("000000000000020")}, {138, QStringLiteral("2505202427052024")}}));
    }
    r.append(linhaCom(240, {{1, banco + QStringLiteral("00015")}}));
    r.append(linhaCom(240, {{1, banco + QStringLiteral("99999")}}));
    return arquivoDe(r);
}

// The characters of a fixed-width line at a 1-based position; a run of blanks.
inline QString em(const QString& linha, int inicio, int tamanho) { return linha.mid(inicio - 1, tamanho); }
inline QString brancos(int n) { return QString(n, u' '); }

// Writes `v` over a fixed-width line at a 1-based position.
inline void gravarEm(QString& linha, int inicio, const QString& v) { linha.replace(inicio - 1, v.size(), v); }

// A CNAB 400 return answering each detail of a remittance in the Bradesco family of records
// (wallet, agency and account at 022-037, our number at 071) with `ocorrencia`.
inline QStringList retorno400De(const QStringList& remessa, const QString& banco, const QString& codigoEmpresa,
                                const QString& ocorrencia, const QString& motivos = QStringLiteral("00"))
{
    QString h = QString(400, u' ');
    gravarEm(h, 1, QStringLiteral("02RETORNO01COBRANCA"));
    gravarEm(h, 27, padEsquerda(codigoEmpresa, 20));
    gravarEm(h, 77, banco);
    gravarEm(h, 95, QStringLiteral("150624"));
    gravarEm(h, 109, QStringLiteral("00042"));
    QStringList r {h};
    for (const QString& l : remessa) {
        if (!l.startsWith(u'1'))
            continue;
        QString d = QString(400, u' ');
        gravarEm(d, 1, QStringLiteral("102") + QStringLiteral("06157250000116"));
        gravarEm(d, 22, l.mid(21, 16)); // wallet, agency, account and digit as sent
        gravarEm(d, 38, l.mid(37, 25));
        gravarEm(d, 71, l.mid(70, 12));
        gravarEm(d, 109, ocorrencia + QStringLiteral("140624"));
        gravarEm(d, 117, l.mid(110, 10));
        gravarEm(d, 147, l.mid(120, 6) + l.mid(126, 13));
        gravarEm(d, 254, l.mid(126, 13));
        gravarEm(d, 296, QStringLiteral("170624"));
        gravarEm(d, 319, motivos);
        r << d;
    }
    fecharRetorno400(r);
    return r;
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
    const QString referencia = caminhoFonte(u"/finance/banks/tests/golden/") + QLatin1StringView(nome);
    const QByteArray bytes = arquivoDe(linhas);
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
    return QDir(caminhoFonte()).filePath(relativo);
}

// Independent implementations from the npm registry, installed by the set-up: present when node and
// `modulo` are found (QUOREL_NPM_MODULES names another folder of modules).
inline QString modulosNode()
{
    return qEnvironmentVariable("QUOREL_NPM_MODULES", QStringLiteral("/var/cache/quorel-npm/node_modules"));
}

inline bool nodeCom(const char* modulo)
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
        && QFileInfo::exists(modulosNode() + u'/' + QLatin1StringView(modulo));
}

// Runs `script` (its text, or a file of this folder named "*.js") with `entrada` on its standard
// input; its standard output, then its errors.
inline QString rodarNode(const QString& script, const QByteArray& entrada)
{
    QString texto = script;
    if (script.endsWith(QStringLiteral(".js"))) {
        QFile js(caminhoFonte(u"/finance/banks/tests/") + script);
        if (!js.open(QIODevice::ReadOnly))
            return QStringLiteral("script ausente: ") + script;
        texto = QString::fromUtf8(js.readAll());
    }
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), modulosNode());
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral("-e"), texto});
    if (!node.waitForStarted())
        return {};
    node.write(entrada);
    node.closeWriteChannel();
    node.waitForFinished(-1); // a hang is ended by the test runner's time limit
    return QString::fromUtf8(node.readAllStandardOutput()) + QString::fromUtf8(node.readAllStandardError());
}

// What a remittance sent of each title, to set against the titles its return gives back.
struct Enviado {
    QString nossoNumero, carteira, seuNumero, documento;
    QDate vencimento;
    Currency valor;
};

inline std::vector<Enviado> enviadosDe(const TVORaBoleto& b)
{
    std::vector<Enviado> r;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        r.push_back({t.NossoNumero(), t.Carteira(), t.SeuNumero, t.NumeroDocumento, t.Vencimento(), t.ValorDocumento()});
    }
    return r;
}

// The titles a return gave back against those sent, in order: our number, due date, face value and,
// for a return that pays them, the amount received.
inline void conferirDevolvidos(const TVORaBoleto& b, const std::vector<Enviado>& enviados, bool pagos)
{
    ASSERT_EQ(b.ListadeBoletos.Count(), static_cast<int>(enviados.size()));
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const Enviado& e = enviados[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(t.NossoNumero(), e.nossoNumero);
        EXPECT_EQ(t.Vencimento(), e.vencimento);
        EXPECT_EQ(t.ValorDocumento(), e.valor);
        if (pagos) {
            EXPECT_EQ(t.ValorRecebido, e.valor);
        }
    }
}

// A fuzzing seed of the CNAB readers (fuzz/sementes/cnab/), set up as the fuzzer sets up the
// engine from the seed's first byte: read whole by the bank the file names, giving `titulos` titles.
// So the fuzzer starts deep inside each reader.
struct Semente {
    const char* arquivo;
    TVORaTipoCobranca banco;
    int titulos;
};

inline void conferirSementes(std::initializer_list<Semente> sementes)
{
    for (const Semente& s : sementes) {
        QFile f(caminhoFonte(u"/fuzz/sementes/cnab/") + QLatin1StringView(s.arquivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.arquivo;
        const QByteArray semente = f.readAll();
        const char modo = semente.at(0);
        TVORaBoleto b;
        b.Banco().setTipoCobranca(cobBancoDoBrasil);
        b.LeCedenteRetorno = (modo & 1) != 0;
        b.LerNossoNumeroCompleto = (modo & 2) != 0;
        b.Cedente.Convenio = (modo & 4) ? QStringLiteral("1234567") : QStringLiteral("123456");
        b.Cedente.setAgencia(QStringLiteral("1234"));
        b.Cedente.setConta(QStringLiteral("98765"));
        EXPECT_EQ(lerRetorno(b, semente.mid(1)), u"<sem erro>") << s.arquivo;
        EXPECT_EQ(b.Banco().TipoCobranca(), s.banco) << s.arquivo;
        EXPECT_EQ(b.ListadeBoletos.Count(), s.titulos) << s.arquivo;
    }
}

// A title of a table of cases: its wallet, our number, due date and face value in cents.
inline TVORaTitulo& tituloDoCaso(TVORaBoleto& b, const char* carteira, const char* nossoNumero, const QDate& vencimento,
                                 qint64 centavos)
{
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QLatin1StringView(carteira).toString());
    t.setNossoNumero(QLatin1StringView(nossoNumero).toString());
    t.setVencimento(vencimento);
    t.setValorDocumento(Currency::fromRaw(centavos * 100));
    return t;
}

// A return code read as a kind, the kind written back as a code, and its text, in a layout.
struct CasoOcorrencia {
    TVORaLayoutRemessa layout;
    int codigo;
    TVORaTipoOcorrencia tipo;
    const char* codigoDeVolta;
    const char* texto;
};

inline void conferirOcorrencias(TVORaBoleto& b, std::initializer_list<CasoOcorrencia> casos)
{
    TVORaBanco& k = b.Banco();
    for (const CasoOcorrencia& c : casos) {
        b.LayoutRemessa = c.layout;
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(k.CodOcorrenciaToTipo(c.codigo), c.tipo);
        EXPECT_EQ(k.TipoOCorrenciaToCod(c.tipo), QLatin1StringView(c.codigoDeVolta));
        EXPECT_EQ(k.TipoOcorrenciaToDescricao(c.tipo), QString::fromUtf8(c.texto));
    }
}

// The text of a rejection reason under its occurrence kind, in a layout.
struct CasoMotivo {
    TVORaLayoutRemessa layout;
    TVORaTipoOcorrencia tipo;
    int codigo;
    const char* texto;
};

inline void conferirMotivos(TVORaBoleto& b, std::initializer_list<CasoMotivo> casos)
{
    for (const CasoMotivo& m : casos) {
        b.LayoutRemessa = m.layout;
        EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(m.tipo, m.codigo), QString::fromUtf8(m.texto)) << m.codigo;
    }
}

// The same checks over a table kept as data: `tabela` of tests/ocorrencias/<arquivo>.tsv. A line
// "== ocorrencias <tabela>" or "== motivos <tabela>" starts a table and every later line, up to the
// next table, is one case, its columns split by tabs: an occurrence is the layout (400 or 240),
// the code read, the kind by its name in the code, the code written back and the text; a reason is
// the layout, the kind, the code and the text. Codes written back and texts are C literals (in
// quotes, escapes standing: \r\n, \", \\). A line starting with "#" is a note, a blank one nothing.
struct TabelaDeCasos {
    QString nome; // "<arquivo>.tsv: <tabela>", for the failure messages
    QList<QStringList> linhas; // each case's columns, its quotes taken off and escapes read
    QList<int> numeros; // each case's line in the file
};

inline QString literalDeC(QStringView campo)
{
    if (campo.size() < 2 || !campo.startsWith(u'"') || !campo.endsWith(u'"')) {
        ADD_FAILURE() << "not a quoted text: " << campo.toString().toStdString();
        return campo.toString();
    }
    QString r;
    const QStringView dentro = campo.mid(1, campo.size() - 2);
    for (qsizetype i = 0; i < dentro.size(); ++i) {
        QChar c = dentro[i];
        if (c == u'\\' && i + 1 < dentro.size()) {
            c = dentro[++i];
            if (c == u'r')
                c = u'\r';
            else if (c == u'n')
                c = u'\n';
            else if (c == u't')
                c = u'\t';
        }
        r += c;
    }
    return r;
}

inline TabelaDeCasos tabelaDeCasos(const char* arquivo, const char* tipo, const char* tabela, qsizetype colunas)
{
    TabelaDeCasos t;
    const QString caminho = caminhoFonte(u"/finance/banks/tests/ocorrencias/") + QLatin1StringView(arquivo) + u".tsv";
    t.nome = QLatin1StringView(arquivo) + u".tsv: " + QLatin1StringView(tabela);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << caminho.toStdString();
        return t;
    }
    const QString cabecalho = u"== " + QLatin1StringView(tipo) + u' ' + QString::fromUtf8(tabela);
    bool dentro = false, achada = false;
    int numero = 0;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
        ++numero;
        if (linha.startsWith(u"== ")) {
            dentro = linha == cabecalho;
            achada = achada || dentro;
            continue;
        }
        if (!dentro || linha.isEmpty() || linha.startsWith(u'#'))
            continue;
        QStringList c = linha.split(u'\t');
        if (c.size() != colunas) {
            ADD_FAILURE() << t.nome.toStdString() << ", line " << numero << ": " << colunas << " columns expected";
            continue;
        }
        for (QString& campo : c)
            if (campo.startsWith(u'"'))
                campo = literalDeC(campo);
        t.linhas << c;
        t.numeros << numero;
    }
    if (!achada || t.linhas.isEmpty())
        ADD_FAILURE() << t.nome.toStdString() << ": no such table, or no case in it";
    return t;
}

inline TVORaLayoutRemessa layoutDoCaso(const QString& coluna) { return coluna == u"240" ? c240 : c400; }

inline TVORaTipoOcorrencia tipoDoCaso(const QString& nome)
{
    const int tipo = TipoOcorrenciaPorNome(nome);
    if (tipo < 0)
        ADD_FAILURE() << "no occurrence kind named " << nome.toStdString();
    return static_cast<TVORaTipoOcorrencia>(tipo);
}

inline void conferirOcorrencias(TVORaBoleto& b, const char* arquivo, const char* tabela)
{
    const TabelaDeCasos t = tabelaDeCasos(arquivo, "ocorrencias", tabela, 5);
    TVORaBanco& k = b.Banco();
    for (qsizetype i = 0; i < t.linhas.size(); ++i) {
        const QStringList& c = t.linhas[i];
        SCOPED_TRACE(t.nome.toStdString() + ", line " + std::to_string(t.numeros[i]));
        b.LayoutRemessa = layoutDoCaso(c[0]);
        const TVORaTipoOcorrencia tipo = tipoDoCaso(c[2]);
        EXPECT_EQ(k.CodOcorrenciaToTipo(c[1].toInt()), tipo);
        EXPECT_EQ(k.TipoOCorrenciaToCod(tipo), c[3]);
        EXPECT_EQ(k.TipoOcorrenciaToDescricao(tipo), c[4]);
    }
}

inline void conferirMotivos(TVORaBoleto& b, const char* arquivo, const char* tabela)
{
    const TabelaDeCasos t = tabelaDeCasos(arquivo, "motivos", tabela, 4);
    for (qsizetype i = 0; i < t.linhas.size(); ++i) {
        const QStringList& c = t.linhas[i];
        b.LayoutRemessa = layoutDoCaso(c[0]);
        EXPECT_EQ(b.Banco().CodMotivoRejeicaoToDescricao(tipoDoCaso(c[1]), c[2].toInt()), c[3])
            << t.nome.toStdString() << ", line " << t.numeros[i];
    }
}

// Each line cut by the independent collection of layout tables, by the table `tabela` names for it
// (empty: the line is not sent): its fields by name, one object a line. Every numeric field must
// hold digits only, but those named in `alfa`, and each table must end where its line ends.
inline std::vector<QJsonObject> camposPelasTabelas(const QStringList& linhas,
                                                   const std::function<QString(const QString&)>& tabela,
                                                   const QStringList& alfa = {})
{
    QByteArray entrada;
    std::vector<qsizetype> enviadas;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString t = tabela(linhas[i]);
        if (t.isEmpty())
            continue;
        entrada += (t + u'\t' + linhas[i] + u'\n').toLatin1();
        enviadas.push_back(i);
    }
    const QStringList saidas = rodarNode(QStringLiteral("campos_cnab.js"), entrada).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(saidas.size(), static_cast<qsizetype>(enviadas.size())) << saidas.join(u'\n').toStdString();
    std::vector<QJsonObject> r(static_cast<std::size_t>(linhas.size()));
    for (qsizetype k = 0; k < saidas.size() && k < static_cast<qsizetype>(enviadas.size()); ++k) {
        const qsizetype i = enviadas[static_cast<std::size_t>(k)];
        const QJsonObject o = QJsonDocument::fromJson(saidas[k].toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("largura")).toInt(), linhas[i].size()) << tabela(linhas[i]).toStdString();
        for (const QJsonValue e : o.value(QStringLiteral("erros")).toArray())
            EXPECT_TRUE(alfa.contains(e.toString().section(u'=', 0, 0)))
                << "linha " << i + 1 << " (" << tabela(linhas[i]).toStdString() << "): " << e.toString().toStdString();
        r[static_cast<std::size_t>(i)] = o.value(QStringLiteral("campos")).toObject();
    }
    return r;
}

inline std::vector<QJsonObject> campos(const QStringList& linhas, const std::function<QString(const QString&)>& tabela,
                                       const QStringList& alfa = {})
{
    return camposPelasTabelas(linhas, tabela, alfa);
}

inline QString campo(const QJsonObject& o, const char* nome) { return o.value(QLatin1StringView(nome)).toString(); }

// Each bar code or digitable line through the independent slip validator: one JSON object a line.
inline std::vector<QJsonObject> validarBoletos(const QStringList& codigos)
{
    const QStringList saidas = rodarNode(QStringLiteral("const u = require('@mrmgomes/boleto-utils');"
                                                        "for (const l of require('fs').readFileSync(0, 'utf8').split('\\n').filter(x => x))"
                                                        "  console.log(JSON.stringify(u.validarBoleto(l)))"),
                                         codigos.join(u'\n').toUtf8())
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(saidas.size(), codigos.size()) << saidas.join(u'\n').toStdString();
    std::vector<QJsonObject> r;
    for (const QString& s : saidas)
        r.push_back(QJsonDocument::fromJson(s.toUtf8()).object());
    return r;
}

// Bar codes and digitable lines in pairs (a bar code, then its line): each accepted by the
// independent validator, which reads both back to the pair's bar code.
inline void conferirPeloValidador(const QStringList& codigos)
{
    const std::vector<QJsonObject> r = validarBoletos(codigos);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(codigos.size()));
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_TRUE(r[i].value(QStringLiteral("sucesso")).toBool()) << codigos[static_cast<qsizetype>(i)].toStdString();
        EXPECT_EQ(r[i].value(QStringLiteral("codigoBarras")).toString(), codigos[static_cast<qsizetype>(i / 2 * 2)]);
    }
}

// The remainder of a bar code's modulus 11 (weights 2 to 9 over all but its digit, position 5).
inline int restoCodigoBarras(const QString& cb)
{
    const QString texto = cb.left(4) + cb.mid(5);
    int soma = 0, peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += texto.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return soma % 11;
}

// Every title's bar code (of bank `banco`) and digitable line through the independent slip
// validator. For remainders 0 and 1 the interbank rule gives the digit 1, which the validator does
// not take: those codes are checked for that 1 here and left out of its judgement.
inline void validarCodigosDosTitulos(TVORaBoleto& b, const QString& banco)
{
    if (!nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    QStringList codigos;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QString cb = b.Banco().MontarCodigoBarras(t);
        ASSERT_EQ(cb.size(), 44);
        EXPECT_EQ(cb.left(3), banco);
        if (restoCodigoBarras(cb) <= 1) {
            EXPECT_EQ(cb.at(4), u'1') << cb.toStdString();
            continue;
        }
        codigos << cb << b.Banco().MontarLinhaDigitavel(cb, &t);
    }
    ASSERT_GE(codigos.size(), 4) << "enough codes for the validator";
    const std::vector<QJsonObject> r = validarBoletos(codigos);
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_TRUE(r[i].value(QStringLiteral("sucesso")).toBool()) << codigos[static_cast<qsizetype>(i)].toStdString();
        EXPECT_EQ(r[i].value(QStringLiteral("codigoBarras")).toString(), codigos[static_cast<qsizetype>(i / 2 * 2)]);
    }
}

} // namespace quorel::bancos::teste
