/*
 * Helpers shared by the sales reports: option lists with an "all" entry, Brazilian dates and
 * amounts, and the path from a report request to a PDF and an e-mail. enviarDocumento has
 * escreverPdf write the file and, once it exists, passes a function that fills the e-mail form to
 * the caller's hook.
 */
#include "sales/relatorios_comum.h"

#include "app/data/dados.h"
#include "app/forms/email.h"
#include "base/home.h"
#include "db/conexao.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

namespace quorel::vendas {

// The query must return the code first and the text second. Code 0 is taken by the leading "all"
// entry.
QList<OpcaoLista> listaComTodos(Conexao& conexao, const QString& sql, const QString& todos, const QVariantList& parametros)
{
    QList<OpcaoLista> r {{0, todos}};
    QSqlQuery q = conexao.executar(sql, parametros);
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return r;
}

QList<OpcaoLista> listaEmpresas(Conexao& conexao)
{
    return listaComTodos(conexao, QStringLiteral("SELECT CODIGO, FANTASIA FROM EMPRESA ORDER BY FANTASIA"), QStringLiteral("<todas as empresas>"));
}

QString textoDaOpcao(const QList<OpcaoLista>& lista, int codigo)
{
    for (const auto& o : lista)
        if (o.codigo == codigo)
            return o.texto;
    return {};
}

// A date that does not exist, such as 31/02/2024, gives nullopt just as loose text does.
std::optional<QDate> dataDigitada(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString dataBr(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString formatoBr(Currency v)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Rounded as Currency first; the double serves only to produce the text, for example 1.234,50.
    return br.toString(RoundABNT(v, DecimaisMoeda).toDouble(), 'f', 2);
}

estoque::PedidoRelatorio pedidoRelatorio(TDados& dados, const QString& modelo, relatorio::ConjuntoDados conjunto, const QString& parametro)
{
    estoque::PedidoRelatorio r;
    r.modelo = modelo;
    r.dados.adicionar(std::move(conjunto));
    r.dados.adicionar(estoque::conjuntoEmpresa(dados));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametro);
    return r;
}

QDate inicioDoMes(const QDate& hoje)
{
    return QDate(hoje.year(), hoje.month(), 1);
}

bool escreverPdf(const estoque::PedidoRelatorio& r, const QString& arquivo, const QString& titulo)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // The old file goes first, so that finding one at the end proves that this run wrote it.
    QFile::remove(arquivo);
    const relatorio::Documento doc = relatorio::prepararRelatorio(r.modelo, r.dados, r.respostas());
    relatorio::InformacaoPdf info;
    info.titulo = titulo;
    info.autor = QStringLiteral("Quorel");
    relatorio::salvarPdf(doc, arquivo, info);
    return QFileInfo(arquivo).isFile();
}

bool enviarDocumento(TDados& dados, const estoque::PedidoRelatorio& r, const EnvioDocumento& envio, const AbrirEmail& abrir)
{
    const QString pdf = Home::caminho(QStringLiteral("Temp/") + envio.arquivo);
    if (!escreverPdf(r, pdf, envio.assunto))
        return false;
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT FANTASIA, EMAIL FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    e.next();
    const QString fantasia = e.value(0).toString().trimmed();
    // Any recipient given wins, even an empty text; the company's address is used only for
    // nullopt.
    const QString endereco = envio.destinatario.value_or(e.value(1).toString().trimmed().toLower());
    e.finish();
    // The function captures locals by reference, so the hook must call it before returning and not
    // keep it.
    if (abrir)
        abrir([&](EmailLogica& m) {
            m.vNome = fantasia;
            m.vTipo = envio.tipo;
            m.vTituloAnexo = envio.tituloAnexo;
            m.eNotaFiscal = false;
            m.AnexaArquivo = true;
            m.anexos = {pdf};
            m.email = endereco;
            m.assunto = envio.assunto;
            m.mensagem = QStringLiteral("SEGUE EM ANEXO ") + envio.assunto;
        });
    return true;
}

} // namespace quorel::vendas
