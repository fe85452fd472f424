/*
 * Loads the table of approximate tax rates by product or service code, finds and exports its rows,
 * and queries the web service for a single item. A file, a stream, a list or a download fills
 * `Arquivo` with lines, and `LerArquivo` turns them into the records of `Itens`, reporting the
 * rows it rejects. The look-ups and exports work on `Itens` and throw while it is empty, so a
 * table has to be opened first. The web service calls do not touch the table; they need the
 * service address, token and CNPJ set. Both the download and the queries go through `HTTPGet`,
 * which leaves its answer in `RespHTTP`.
 */
#include "bookkeeping/ibpt.h"

#include "base/resposta_rede.h"
#include "base/textcodec.h"
#include "bookkeeping/txt.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/tributos_aproximados.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace quorel {

namespace {

// Code, exception, table type, description, four rates, start and end of validity, key, version
// and source. The fixed column indexes in `LerArquivo` rest on this layout.
constexpr int kColunas = 13;

QString textoDoArquivo(const QByteArray& b)
{
    // A leading signature chooses the encoding; without one the file is in the Windows code page.
    if (b.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(b.mid(3));
    // The two signature bytes tell the byte order and are cut off before decoding, so they cannot
    // turn up as a character of the first line.
    if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) {
        auto d = QStringDecoder(b.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return d(b.mid(2));
    }
    return deAnsi(b);
}

QStringList linhasDe(const QString& texto)
{
    QString t = texto;
    // The pairs go first: replacing single carriage returns before them would turn each Windows
    // line end into two breaks and add a blank line after every row.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList l = t.split(u'\n');
    // A final line break does not make one more line.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

QDate lerData(const QString& t)
{
    // Text that does not fit the format gives an invalid date, not an exception; the caller
    // decides whether that matters.
    return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

int lerInteiro(const QString& t)
{
    // Empty text fails the conversion too and throws.
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        throw EVORaIBPTax(QStringLiteral("'%1' não é um valor inteiro válido").arg(t.trimmed()));
    return v;
}

// The checks of one row of the table; each throws naming the field and what it held (the column
// counted from 1, as a spreadsheet shows it).
TVORaIBPTaxTabela lerTabela(const QString& t)
{
    const int v = lerInteiro(t);
    // The range is tested before the cast, so the enum never holds a value it does not name.
    if (v < 0 || v > 2)
        throw EVORaIBPTax(QStringLiteral("tipo de tabela (coluna 3) inválido: '%1'. Use 0 (NCM), 1 (NBS) ou 2 (lista de serviços).")
                              .arg(t.trimmed()));
    return static_cast<TVORaIBPTaxTabela>(v);
}

void conferirCodigo(const QString& codigo, TVORaIBPTaxTabela tabela)
{
    // Compares with the plain digits 0 to 9, since `QChar::isDigit` would also accept digits of
    // other scripts.
    const auto soDigitos = [](const QString& t) { return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }); };
    // The table lists the goods' codes down to their 8 digits, with the chapters and headings
    // above them (2, 4 or 6 digits).
    if (tabela == TVORaIBPTaxTabela::tabNCM) {
        if (codigo.isEmpty() || codigo.size() > 8 || !soDigitos(codigo))
            throw EVORaIBPTax(QStringLiteral("NCM (coluna 1) inválido: '%1'. O NCM tem só dígitos, até 8.").arg(codigo));
        return;
    }
    // Codes of the other two tables may carry dots: 1.07 is tested as 107. Only this copy loses
    // them; the record keeps the code as written.
    QString semPontos = codigo;
    semPontos.remove(u'.');
    if (semPontos.isEmpty() || !soDigitos(semPontos))
        throw EVORaIBPTax(QStringLiteral("código (coluna 1) inválido: '%1'.").arg(codigo));
}

double lerTaxa(const QString& t, const char* nome, int coluna)
{
    // The reader gives no value for text it cannot accept as a rate, and that becomes an error
    // naming the column. Compare `LerNumero`, which turns bad text into zero.
    const std::optional<Currency> v = fiscal::lerTaxaIbpt(t);
    if (!v)
        throw EVORaIBPTax(QStringLiteral("alíquota %1 (coluna %2) inválida: '%3'. Informe um percentual de 0 a 100.")
                              .arg(QString::fromUtf8(nome))
                              .arg(coluna)
                              .arg(t.trimmed()));
    return v->toDouble();
}

void conferirVigencia(const QString& inicio, const QString& fim)
{
    const auto data = [](const QString& t, const char* nome, int coluna) {
        // A blank date is allowed and counts as no limit given; only text that is present and
        // unreadable throws.
        if (t.trimmed().isEmpty())
            return QDate();
        const QDate d = lerData(t);
        if (!d.isValid())
            throw EVORaIBPTax(QStringLiteral("%1 da vigência (coluna %2) inválido: '%3'. Informe a data como dd/mm/aaaa.")
                                  .arg(QString::fromUtf8(nome))
                                  .arg(coluna)
                                  .arg(t.trimmed()));
        return d;
    };
    const QDate a = data(inicio, "início", 9), b = data(fim, "fim", 10);
    // The order is checked only when both dates are present. A validity that starts and ends on
    // the same day passes.
    if (a.isValid() && b.isValid() && b < a)
        throw EVORaIBPTax(QStringLiteral("fim da vigência (%1) antes do início (%2).").arg(fim.trimmed(), inicio.trimmed()));
}

QString escaparXml(const QString& t)
{
    QString r;
    r.reserve(t.size());
    // One pass over the source characters, so the ampersands written by the replacements are not
    // escaped again. The apostrophe uses its numeric form, which serves both the XML and the HTML
    // export.
    for (const QChar c : t) {
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&#39;"); break;
        default: r += c;
        }
    }
    return r;
}

QString taxaTxt(double v)
{
    // The rate goes out in hundredths of a percent without a decimal point, filled with zeros on
    // the left to four positions: 4.2 becomes 420 and then 0420.
    QString t = TVORaIBPTax::FormatarNumero(v * 100);
    if (t.size() > 4)
        return t.left(4);
    return t.rightJustified(4, u'0');
}

// The flat JSON object of the web service as name=value pairs.
QHash<QString, QString> paresJson(const QString& json)
{
    // Pairs are cut only where a comma is followed by a quote, so a comma inside a description or
    // a number does not split its value. The quotes must therefore still be there at that step and
    // are removed after it.
    QString t = json;
    t.remove(u'{');
    t.remove(u'}');
    t.replace(QStringLiteral(",\""), QStringLiteral("\n\""));
    t.remove(u'"');
    t.replace(u':', u'=');
    QHash<QString, QString> r;
    for (const QString& l : t.split(u'\n')) {
        // The first equals sign ends the name; a piece without a name is dropped.
        const qsizetype i = l.indexOf(u'=');
        if (i > 0)
            r.insert(l.left(i).trimmed(), l.mid(i + 1).trimmed());
    }
    return r;
}

// Fills the fields common to the product and service answers. A name absent from the answer reads
// as empty text, giving empty strings, zeros and invalid dates instead of an error.
void preencher(TVORaIBPTaxDTO& d, const QHash<QString, QString>& p)
{
    const auto num = [&p](const char* n) { return TVORaIBPTax::LerNumero(p.value(QString::fromLatin1(n))); };
    // Amounts go from text straight to Currency, with no double in between; what cannot be parsed
    // becomes zero.
    const auto moeda = [&p](const char* n) {
        QString t = p.value(QString::fromLatin1(n)).trimmed();
        t.replace(u',', u'.');
        return Currency::parse(t).value_or(Currency());
    };
    d.Codigo = p.value(QStringLiteral("Codigo"));
    d.UF = p.value(QStringLiteral("UF"));
    d.Descricao = p.value(QStringLiteral("Descricao"));
    d.Nacional = num("Nacional");
    d.Estadual = num("Estadual");
    d.Municipal = num("Municipal");
    d.Importado = num("Importado");
    d.Valor = num("Valor");
    d.VigenciaInicio = lerData(p.value(QStringLiteral("VigenciaInicio")));
    d.VigenciaFim = lerData(p.value(QStringLiteral("VigenciaFim")));
    d.Chave = p.value(QStringLiteral("Chave"));
    d.Versao = p.value(QStringLiteral("Versao"));
    d.Fonte = p.value(QStringLiteral("Fonte"));
    d.ValorTributoNacional = moeda("ValorTributoNacional");
    d.ValorTributoEstadual = moeda("ValorTributoEstadual");
    d.ValorTributoMunicipal = moeda("ValorTributoMunicipal");
    d.ValorTributoImportado = moeda("ValorTributoImportado");
}

// Through the Windows code page and back: what that page cannot hold becomes '?'.
QString ansi(const QString& t)
{
    return deAnsi(paraAnsi(t));
}

} // namespace

TVORaIBPTaxRegistro* TVORaIBPTaxRegistros::New()
{
    // Each record is allocated on its own, so the pointer handed out stays good while more records
    // are added. The list keeps the ownership.
    m_itens.push_back(std::make_unique<TVORaIBPTaxRegistro>());
    return m_itens.back().get();
}

// --- HTTP base -----------------------------------------------------------------------------------

void TVORaHTTP::HTTPGet(const QString& AURL)
{
    // Cleared first, so a request that throws does not leave the previous answer behind.
    RespHTTP.clear();
    QNetworkAccessManager rede;
    QNetworkRequest pedido {QUrl(AURL)};
    pedido.setTransferTimeout(TimeOutMs);
    // Compressed answers are inflated here, under the bound of every answer from outside.
    redeLimitada::pedirSemDescompactar(pedido);
    QNetworkReply* r = rede.get(pedido);
    // Reading is set up before the event loop runs, since the data arrives while that loop is
    // turning.
    const auto lido = redeLimitada::lerLimitado(r);
    QEventLoop espera;
    QObject::connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // Waiting for a reply that has already finished would never end, as its signal would not come
    // again. User input is held back during the wait, so a click cannot start another action in
    // the middle of this one.
    if (!r->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    // The reply is released on every way out, including the throws below. It goes through
    // `deleteLater`, as Qt asks for a network reply.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> dono(r, [](QNetworkReply* x) { x->deleteLater(); });
    const QString servico = QStringLiteral("%1 (IBPT)").arg(QUrl(AURL).host());
    QByteArray corpo;
    try {
        corpo = redeLimitada::corpoDaResposta(r, *lido, servico);
    } catch (const Erro& e) {
        // Limits and network errors reach the caller as this unit's own exception type, with the
        // same message.
        throw EVORaIBPTax(e.mensagem());
    }
    const QString falha = r->error() == QNetworkReply::NoError ? QString() : r->errorString();
    // An answer that names its encoding is read in it; otherwise as a file (signature or ANSI).
    const bool utf8 = r->header(QNetworkRequest::ContentTypeHeader).toString().contains(QLatin1String("utf-8"), Qt::CaseInsensitive);
    if (!falha.isEmpty() && corpo.isEmpty())
        throw EVORaIBPTax(QStringLiteral("Falha ao acessar %1: %2").arg(AURL, falha));
    RespHTTP = linhasDe(utf8 ? QString::fromUtf8(corpo) : textoDoArquivo(corpo));
}

QString TVORaHTTP::URLEncode(const QString& valor)
{
    // The service reads its parameters in the Windows code page.
    return QString::fromLatin1(paraAnsi(valor).toPercentEncoding());
}

// --- table ---------------------------------------------------------------------------------------

QStringList TVORaIBPTax::DividirLinha(const QString& linha)
{
    // Splits one line at the semicolons, honouring quotes: a;"b;c";d gives three columns, the
    // second being b;c. An empty line gives no columns at all, which `LerArquivo` takes as the end
    // of the table.
    QStringList r;
    const qsizetype n = linha.size();
    if (n == 0)
        return r;
    qsizetype i = 0;
    while (true) {
        QString coluna;
        if (i < n && linha.at(i) == u'"') {
            ++i;
            while (i < n) {
                // Inside quotes a doubled quote stands for one quote character; a single one
                // closes the column.
                if (linha.at(i) == u'"') {
                    if (i + 1 < n && linha.at(i + 1) == u'"') {
                        coluna += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                coluna += linha.at(i++);
            }
            // Anything between the closing quote and the separator stays with the column.
            while (i < n && linha.at(i) != u';')
                coluna += linha.at(i++);
        } else {
            // An unquoted column runs to the next separator, or to the end of the line. Quotes in
            // the middle of it are kept as text.
            const qsizetype fim = linha.indexOf(u';', i);
            const qsizetype ate = fim < 0 ? n : fim;
            coluna = linha.mid(i, ate - i);
            i = ate;
        }
        r << coluna;
        if (i >= n)
            break;
        ++i; // the ';'
        // Blanks after a separator are skipped, so a quote that follows them still opens a quoted
        // column.
        while (i < n && linha.at(i).unicode() <= 32)
            ++i;
        // A line that ends in a separator has one more, empty, column: "a;" gives two. Without
        // this the column count would be one short.
        if (i >= n) {
            r << QString();
            break;
        }
    }
    return r;
}

// Meant for values where a default of zero will do, such as the answers of the web service: empty
// or unreadable text gives 0 without any notice.
double TVORaIBPTax::LerNumero(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    t.replace(u',', u'.');
    // The last dot is taken as the decimal one and the others as thousands separators: 1.234,56
    // becomes 1.234.56 and then 1234.56. A lone dot is always decimal, so 1.234 stays a little
    // over one.
    const qsizetype ultimo = t.lastIndexOf(u'.');
    if (ultimo >= 0)
        t = t.left(ultimo).remove(u'.') + t.mid(ultimo);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

QString TVORaIBPTax::FormatarNumero(double valor)
{
    // Up to 15 significant digits, which hides the binary noise of a double and writes no trailing
    // zeros: 7.0 gives 7 and 13.45 stays 13.45. The separator is a dot whatever the locale.
    return QString::number(valor, 'g', 15);
}

void TVORaIBPTax::erro(const QString& linha, const QString& mensagem) const
{
    // With no handler set, a rejected row is left out with no report.
    if (OnErroImportacao)
        OnErroImportacao(linha, mensagem);
}

int TVORaIBPTax::LerArquivo()
{
    if (Arquivo.isEmpty())
        throw EVORaIBPTax(QStringLiteral("Arquivo de itens não foi baixado!"));
    // Everything read from an earlier table is dropped before the new one is parsed. The check
    // above comes first, so an empty `Arquivo` throws with the loaded table still in place.
    VersaoArquivo.clear();
    Fonte.clear();
    ChaveArquivo.clear();
    VigenciaInicio = VigenciaFim = QDate();
    Itens.Clear();
    if (Arquivo.size() > 1) {
        const QStringList c = DividirLinha(Arquivo.at(1).trimmed());
        if (c.size() == kColunas) {
            VigenciaInicio = lerData(c.at(8));
            VigenciaFim = lerData(c.at(9));
            ChaveArquivo = c.at(10).trimmed();
            VersaoArquivo = c.at(11).trimmed();
            Fonte = c.at(12).trimmed();
        }
    }
    const QString mensagemColunas = QStringLiteral("Linha %1: Registro inválido, quantidade de colunas \"%2\" diferente do esperado \"%3\"!");
    for (int i = 1; i < Arquivo.size(); ++i) {
        const QString& linha = Arquivo.at(i);
        QStringList c = DividirLinha(linha.trimmed());
        if (c.size() != kColunas) {
            // Second try for a description with unescaped quotes around the word Ex: the first of
            // them closes the column too early, and a semicolon further on would then split it.
            // Only the first occurrence is unquoted.
            QString semAspas = linha;
            const qsizetype p = semAspas.indexOf(QStringLiteral("\"Ex\""));
            if (p >= 0)
                semAspas.replace(p, 4, QStringLiteral("Ex"));
            c = DividirLinha(semAspas);
        }
        // An empty line ends the reading, and rows after it are not looked at. A line made only of
        // blanks is different: its second split, untrimmed, gives one column, and it is reported
        // below.
        if (c.isEmpty())
            break;
        // This test has to come before column 3 is read, as the index would not exist.
        if (c.size() < 3) {
            erro(linha, mensagemColunas.arg(i).arg(c.size()).arg(kColunas));
            continue;
        }
        if (c.at(2).trimmed().isEmpty()) {
            erro(linha, QStringLiteral("Linha %1: Registro inválido, registro em branco!").arg(i));
            continue;
        }
        if (c.size() != kColunas) {
            erro(linha, mensagemColunas.arg(i).arg(c.size()).arg(kColunas));
            continue;
        }
        // A row is kept only when every field of it can be used: a half-read row would be
        // imported with rates it never had, and a rate that is not a percentage would stop every
        // sale of its products.
        try {
            // The row is built in a local record and `Itens.New` is called only after the last
            // check, so a row that throws leaves no half-filled record in the list.
            TVORaIBPTaxRegistro r;
            r.NCM = c.at(0).trimmed();
            r.Excecao = c.at(1).trimmed();
            r.Tabela = lerTabela(c.at(2));
            conferirCodigo(r.NCM, r.Tabela);
            r.Descricao = c.at(3).trimmed();
            r.FederalNacional = lerTaxa(c.at(4), "federal nacional", 5);
            r.FederalImportado = lerTaxa(c.at(5), "federal importados", 6);
            r.Estadual = lerTaxa(c.at(6), "estadual", 7);
            r.Municipal = lerTaxa(c.at(7), "municipal", 8);
            conferirVigencia(c.at(8), c.at(9));
            *Itens.New() = r;
        } catch (const Erro& e) {
            // One bad row does not stop the import: it is reported with its text and the loop goes
            // on to the next.
            erro(linha, QStringLiteral("Linha %1: ").arg(i + 1) + e.mensagem());
        }
    }
    // The number of rows kept, not of lines read. Zero is a valid result when every row was
    // rejected.
    return Itens.Count();
}

bool TVORaIBPTax::AbrirTabela(const QString& AFileName)
{
    if (!AFileName.trimmed().isEmpty()) {
        QFile f(AFileName);
        if (!f.exists())
            throw EVORaIBPTax(QStringLiteral("Arquivo informado \"%1\" não encontrando!").arg(AFileName));
        if (!f.open(QIODevice::ReadOnly))
            throw EVORaIBPTax(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(AFileName, f.errorString()));
        return AbrirTabela(f);
    }
    // With no file name, lines already in `Arquivo` are used as they stand, neither downloaded nor
    // parsed again; the download happens only when there are none.
    if (Arquivo.isEmpty()) {
        if (URLDownload.trimmed().isEmpty())
            throw EVORaIBPTax(QStringLiteral("URL para download da tabela IBPT não foi informada!"));
        DownloadTabela();
    }
    return Itens.Count() > 0;
}

bool TVORaIBPTax::AbrirTabela(QIODevice& AConteudoArquivo)
{
    // The whole stream is read into memory from its current position, and its encoding is worked
    // out as for a file.
    Arquivo = linhasDe(textoDoArquivo(AConteudoArquivo.readAll()));
    return LerArquivo() > 0;
}

bool TVORaIBPTax::AbrirTabela(const QStringList* AConteudoArquivo)
{
    if (!AConteudoArquivo)
        throw EVORaIBPTax(QStringLiteral("TStringList não pode ser vazio!"));
    // Keeps its own copy, so the caller may change or free the list afterwards.
    Arquivo = *AConteudoArquivo;
    return LerArquivo() > 0;
}

bool TVORaIBPTax::DownloadTabela()
{
    if (URLDownload.trimmed().isEmpty())
        throw EVORaIBPTax(QStringLiteral("URL do arquivo .csv não foi informado em \"URLDownload!\""));
    HTTPGet(URLDownload);
    // An answer without lines makes `LerArquivo` throw. Reaching the end means the table was
    // fetched and parsed, not that a row was kept, which is why `AbrirTabela` looks at the count.
    Arquivo = RespHTTP;
    LerArquivo();
    return true;
}

// --- look-up -------------------------------------------------------------------------------------

namespace {

bool codigoConfere(const QString& codigo, const QString& procurado, bool parcial)
{
    const QString a = codigo.trimmed();
    const QString b = procurado.trimmed();
    // A partial search asks whether the listed code contains the one sought, anywhere in it: 0901
    // finds 09012100. An empty search text is therefore contained in every code and matches the
    // first row.
    return parcial ? a.contains(b, Qt::CaseInsensitive) : a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const TVORaIBPTaxRegistro* TVORaIBPTax::Procurar(const QString& ACodigo, const QString& AEX, TVORaIBPTaxTabela ATabela,
                                                 bool BuscaParcial) const
{
    // A table not yet opened is an error of the caller and throws; a code that is not listed is an
    // ordinary result and returns null.
    if (Itens.Count() == 0)
        throw EVORaIBPTax(QStringLiteral("Tabela de itens ainda não foi aberta!"));
    for (int i = 0; i < Itens.Count(); ++i) {
        const TVORaIBPTaxRegistro* r = Itens.Items(i);
        // Code, exception and table type must all agree, and the first such row in file order
        // wins. The pointer belongs to `Itens` and dies when another table is read.
        if (codigoConfere(r->NCM, ACodigo, BuscaParcial) && r->Excecao.trimmed().compare(AEX.trimmed(), Qt::CaseInsensitive) == 0
            && r->Tabela == ATabela)
            return r;
    }
    return nullptr;
}

bool TVORaIBPTax::Procurar(const QString& ACodigo, QString& ex, QString& descricao, TVORaIBPTaxTabela& tabela,
                           double& aliqFedNac, double& aliqFedImp, double& aliqEstadual, double& aliqMunicipal,
                           bool BuscaParcial) const
{
    if (Itens.Count() == 0)
        throw EVORaIBPTax(QStringLiteral("Tabela de itens ainda não foi aberta!"));
    for (int i = 0; i < Itens.Count(); ++i) {
        const TVORaIBPTaxRegistro* r = Itens.Items(i);
        // Only the code is compared here: `ex` and `tabela` are results, not filters. With several
        // exceptions for one code, the first row of the file is returned. When nothing matches,
        // the arguments keep the values they came with.
        if (!codigoConfere(r->NCM, ACodigo, BuscaParcial))
            continue;
        ex = r->Excecao;
        descricao = r->Descricao;
        tabela = r->Tabela;
        aliqFedNac = r->FederalNacional;
        aliqFedImp = r->FederalImportado;
        aliqEstadual = r->Estadual;
        aliqMunicipal = r->Municipal;
        return true;
    }
    return false;
}

// --- export --------------------------------------------------------------------------------------

QString TVORaIBPTax::exportarDelimitado(const QString& delimitador, bool quoted) const
{
    QString texto;
    for (int i = 0; i < Itens.Count(); ++i) {
        const TVORaIBPTaxRegistro* r = Itens.Items(i);
        const QStringList valores {r->NCM, r->Excecao, QString::number(static_cast<int>(r->Tabela)), FormatarNumero(r->FederalNacional),
                                   FormatarNumero(r->FederalImportado), FormatarNumero(r->Estadual), FormatarNumero(r->Municipal),
                                   r->Descricao};
        // The delimiter follows every value, the last one too, so each line ends with it. The
        // description comes last, unlike in the file that was read.
        for (const QString& v : valores)
            texto += (quoted ? u'"' + v + u'"' : v) + delimitador;
        texto += QStringLiteral("\r\n");
    }
    return texto;
}

void TVORaIBPTax::gravar(const QString& arquivo, const QString& texto, bool criarPasta) const
{
    // Blank text writes nothing, and a file already there stays as it was.
    if (texto.trimmed().isEmpty())
        return;
    if (criarPasta)
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EVORaIBPTax(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    // The text goes out in the Windows code page, so a character outside it is not preserved.
    f.write(paraAnsi(texto));
}

void TVORaIBPTax::Exportar(const QString& AArquivo, const QString& ADelimitador, bool AQuoted) const
{
    if (Itens.Count() == 0)
        throw EVORaIBPTax(QStringLiteral("Tabela de itens ainda não foi aberta!"));
    // The folder has to exist already, as it is not created for this form of export.
    gravar(AArquivo, exportarDelimitado(ADelimitador, AQuoted), false);
}

void TVORaIBPTax::Exportar(const QString& AArquivo, TVORaIBPTaxExporta ATipo) const
{
    if (Itens.Count() == 0)
        throw EVORaIBPTax(QStringLiteral("Tabela de itens ainda não foi aberta!"));
    QString texto;
    switch (ATipo) {
    case TVORaIBPTaxExporta::exTXT:
        // Fixed positions: 10 for the code, 2 for the exception, 1 for the table type, 4 for each
        // of the four rates and 400 for the description, 429 in all before the line end. Longer
        // texts are cut, since one extra character would shift every field after it.
        for (int i = 0; i < Itens.Count(); ++i) {
            const TVORaIBPTaxRegistro* r = Itens.Items(i);
            texto += r->NCM.leftJustified(10, u' ', true) + r->Excecao.leftJustified(2, u' ', true)
                + QString::number(static_cast<int>(r->Tabela)).leftJustified(1, u' ', true) + taxaTxt(r->FederalNacional)
                + taxaTxt(r->FederalImportado) + taxaTxt(r->Estadual) + taxaTxt(r->Municipal)
                + r->Descricao.leftJustified(400, u' ', true) + QStringLiteral("\r\n");
        }
        break;
    case TVORaIBPTaxExporta::exCSV: texto = exportarDelimitado(QStringLiteral(";"), true); break;
    case TVORaIBPTaxExporta::exDSV:
        // Same values and order as the delimited export, but joined by commas, so no delimiter is
        // left at the end of the line.
        for (int i = 0; i < Itens.Count(); ++i) {
            const TVORaIBPTaxRegistro* r = Itens.Items(i);
            const QStringList v {r->NCM, r->Excecao, QString::number(static_cast<int>(r->Tabela)), FormatarNumero(r->FederalNacional),
                                 FormatarNumero(r->FederalImportado), FormatarNumero(r->Estadual), FormatarNumero(r->Municipal),
                                 r->Descricao};
            QStringList q;
            for (const QString& s : v)
                q << u'"' + s + u'"';
            texto += q.join(u',') + QStringLiteral("\r\n");
        }
        break;
    case TVORaIBPTaxExporta::exXML:
        texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><IBPTax>");
        for (int i = 0; i < Itens.Count(); ++i) {
            const TVORaIBPTaxRegistro* r = Itens.Items(i);
            const auto e = [](const char* tag, const QString& v) -> QString {
                const QString t = QString::fromLatin1(tag);
                return u'<' + t + u'>' + v + QStringLiteral("</") + t + u'>';
            };
            // Only the texts that came from the file are escaped; the table type and the rates are
            // formatted numbers and hold no special characters.
            texto += QStringLiteral("<imposto>") + e("ncm", escaparXml(r->NCM)) + e("ex", escaparXml(r->Excecao))
                + e("tabela", QString::number(static_cast<int>(r->Tabela))) + e("aliqFedNac", FormatarNumero(r->FederalNacional))
                + e("aliqFedImp", FormatarNumero(r->FederalImportado)) + e("aliqEst", FormatarNumero(r->Estadual))
                + e("aliqMun", FormatarNumero(r->Municipal)) + e("descricao", escaparXml(r->Descricao)) + QStringLiteral("</imposto>");
        }
        texto += QStringLiteral("</IBPTax>");
        break;
    case TVORaIBPTaxExporta::exHTML: {
        // This page is for reading on screen, so the rates take the decimal separator of the
        // process, while the other formats keep the dot.
        const auto taxa = [](double v) {
            QString t = FormatarNumero(v);
            t.replace(u'.', SeparadorDecimalProcesso());
            return t;
        };
        QStringList l;
        l << QStringLiteral("<html>") << QStringLiteral("<head>") << QStringLiteral("<title>Tabela Imposto no Cupom</title>")
          << QStringLiteral("<style>") << QStringLiteral("body { font-family: Arial; }")
          << QStringLiteral("th { color: white; background-color: black; font-size: 8pt; }")
          << QStringLiteral("td { font-size: 8pt; }") << QStringLiteral("tr.impar { background-color: #DCDCDC; }")
          << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>") << QStringLiteral("<table>")
          << QStringLiteral("<tr>");
        for (const char* c : {"NCM", "Exceção", "Tabela", "Aliq. Federal Nacional", "Aliq. Federal Importado", "Aliq. Estadual",
                              "Aliq. Municipal", "Descrição"})
            l << QStringLiteral("<th>") + QString::fromUtf8(c) + QStringLiteral("</th>");
        l << QStringLiteral("</tr>");
        for (int i = 0; i < Itens.Count(); ++i) {
            const TVORaIBPTaxRegistro* r = Itens.Items(i);
            // The row index starts at 0, so the first row and every second one after it get the
            // shaded class.
            l << (i % 2 == 0 ? QStringLiteral("<tr class=\"impar\">") : QStringLiteral("<tr>"));
            for (const QString& v : {escaparXml(r->NCM), escaparXml(r->Excecao), QString::number(static_cast<int>(r->Tabela)),
                                     taxa(r->FederalNacional), taxa(r->FederalImportado), taxa(r->Estadual), taxa(r->Municipal),
                                     escaparXml(r->Descricao)})
                l << QStringLiteral("<td>") + v + QStringLiteral("</td>");
            l << QStringLiteral("</tr>");
        }
        l << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        texto = l.join(QStringLiteral("\r\n"));
        break;
    }
    }
    // Only the XML and HTML exports create a missing folder; the others fail when it does not
    // exist.
    gravar(AArquivo, texto, ATipo == TVORaIBPTaxExporta::exXML || ATipo == TVORaIBPTaxExporta::exHTML);
}

// --- web service ---------------------------------------------------------------------------------

QString TVORaIBPTax::mensagemNaoConfigurado()
{
    return QStringLiteral("Serviço IBPT não configurado (Banco.ini, seção [Servicos], chave IBPT).");
}

void TVORaIBPTax::conferirCredenciais(const QString& codigo, const QString& semCodigo, const QString& uf) const
{
    // Every check runs before any request is sent, and the first one that fails throws.
    // `semCodigo` is the caller's message, as a product and a service name their code differently.
    if (URLServico.trimmed().isEmpty())
        throw EVORaIBPTax(mensagemNaoConfigurado());
    if (Token.trimmed().isEmpty())
        throw EVORaIBPTax(QStringLiteral("Token não foi configurado no componente VORaIBPTax."));
    if (CNPJEmpresa.trimmed().isEmpty())
        throw EVORaIBPTax(QStringLiteral("CNPJ não foi configurado no componente VORaIBPTax."));
    if (!auxiliar::ValidarCNPJ(CNPJEmpresa))
        throw EVORaIBPTax(QStringLiteral("CNPJ configurado é inválido."));
    if (codigo.trimmed().isEmpty())
        throw EVORaIBPTax(semCodigo);
    if (uf.trimmed().isEmpty())
        throw EVORaIBPTax(QStringLiteral("UF não foi informado."));
}

QString TVORaIBPTax::base(const QString& endereco)
{
    QString b = endereco.trimmed();
    // The paths appended to the address begin with a slash, so trailing ones are removed to avoid
    // doubling it.
    while (b.endsWith(u'/'))
        b.chop(1);
    return b;
}

QString TVORaIBPTax::consultar(const QString& url)
{
    // The parameters are already percent-encoded and hold plain ASCII, so the conversion leaves
    // them alone and can only affect the configured address. The answer's lines are joined again
    // because `paresJson` takes one text.
    HTTPGet(ansi(url));
    return ansi(RespHTTP.join(QStringLiteral("\n")));
}

namespace {

QString digitos(const QString& t)
{
    // Lets the CNPJ be configured with or without its punctuation, as the request carries digits
    // only.
    QString r;
    for (const QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

QString valor(double v)
{
    // "0.##"
    QString t = QString::number(v, 'f', 2);
    // Trailing zeros go, then a dot left at the end: 12.50 gives 12.5 and 100.00 gives 100. The
    // dot stops the loop, so the zeros of the whole part are never touched.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

} // namespace

TVORaIBPTaxProdutoDTO TVORaIBPTax::API_ConsultarProduto(const QString& ANCM, const QString& AUF, int AExcecao,
                                                        const QString& ACodigoProprio, const QString& ADescricaoProduto,
                                                        const QString& AUnidadeMedida, double AValorUnitario, const QString& AGtin)
{
    conferirCredenciais(ANCM, QStringLiteral("NCM não foi informado."), AUF);
    // Zero means no exception and is sent as such; only a negative number is refused.
    if (AExcecao < 0)
        throw EVORaIBPTax(QStringLiteral("Informe 0 quando não houver exceção ou o código da exceção."));
    QString url = base(URLServico) + QStringLiteral("/api/v1/produtos?token=") + URLEncode(Token) + QStringLiteral("&cnpj=")
        + URLEncode(digitos(CNPJEmpresa)) + QStringLiteral("&codigo=") + URLEncode(ANCM) + QStringLiteral("&uf=") + URLEncode(AUF)
        + QStringLiteral("&ex=") + URLEncode(QString::number(AExcecao)) + QStringLiteral("&descricao=") + URLEncode(ADescricaoProduto)
        + QStringLiteral("&unidadeMedida=") + URLEncode(AUnidadeMedida) + QStringLiteral("&valor=") + URLEncode(valor(AValorUnitario))
        + QStringLiteral("&gtin=") + URLEncode(AGtin);
    // The company's own product code is optional, and its parameter is left out altogether when
    // blank.
    if (!ACodigoProprio.trimmed().isEmpty())
        url += QStringLiteral("&codigoInterno=") + URLEncode(ACodigoProprio);
    TVORaIBPTaxProdutoDTO d;
    // The answer is kept as received next to the parsed fields, so a caller can still see what the
    // service said when they come out empty.
    d.JSON = consultar(url);
    const QHash<QString, QString> p = paresJson(d.JSON);
    preencher(d, p);
    bool ok = false;
    d.EX = p.value(QStringLiteral("EX")).toInt(&ok);
    // A missing or non-numeric exception counts as none.
    if (!ok)
        d.EX = 0;
    return d;
}

TVORaIBPTaxServicoDTO TVORaIBPTax::API_ConsultarServico(const QString& ANBS_LC116, const QString& AUF,
                                                        const QString& ADescricaoServico, const QString& AUnidadeMedida,
                                                        double AValorUnitario)
{
    // Same order of work as the product query: check, build the address, ask, parse. The service
    // request has no exception, GTIN or own code.
    conferirCredenciais(ANBS_LC116, QStringLiteral("Código NBS/LC-116 não foi informado."), AUF);
    const QString url = base(URLServico) + QStringLiteral("/api/v1/servicos?token=") + URLEncode(Token) + QStringLiteral("&cnpj=")
        + URLEncode(digitos(CNPJEmpresa)) + QStringLiteral("&codigo=") + URLEncode(ANBS_LC116) + QStringLiteral("&uf=")
        + URLEncode(AUF) + QStringLiteral("&descricao=") + URLEncode(ADescricaoServico) + QStringLiteral("&unidadeMedida=")
        + URLEncode(AUnidadeMedida) + QStringLiteral("&valor=") + URLEncode(valor(AValorUnitario));
    TVORaIBPTaxServicoDTO d;
    d.JSON = consultar(url);
    const QHash<QString, QString> p = paresJson(d.JSON);
    preencher(d, p);
    // Read here because `preencher` covers only the fields both answers share.
    d.Tipo = p.value(QStringLiteral("Tipo"));
    return d;
}

} // namespace quorel
