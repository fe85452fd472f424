/*
 * Reconciles a simulated shop run by comparing what the terminals and the back office logged with
 * the database, the tax authority's records and the monthly tax files. RegistrosAutoridade turns
 * the authority's request log and SQLite store into sets of keys and parsed documents, and
 * lerRazoes reads the JSON-lines ledgers. livros() folds both into one Livros of expected
 * balances, built when a check first asks for it and then kept in FontesConferencia, so the
 * sources must be complete before that. The conferir functions set those books, or the authority's
 * documents, against tables and files, and return a count and a list of difference texts.
 * conferirMes runs them in the order of conferenciasDoMes and builds the report.
 */
#include "program/dia/conferencia.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "program/dia/loja.h"
#include "program/dia/montagem.h"
#include "testsupport/validador_sped.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QXmlStreamReader>

#include <memory>

namespace quorel::dia {

// ---------------------------------------------------------------------------------------------
// The authority's records

void RegistrosAutoridade::acrescentar(const QJsonArray& entradas)
{
    // Adds to what the object already holds, so it can be called again with more entries. A member
    // that is missing or of another type reads as an empty string, array or object, and such an
    // entry contributes nothing instead of raising an error.
    for (const auto& v : entradas) {
        const QJsonObject e = v.toObject();
        const QString servico = e.value(QStringLiteral("service")).toString();
        for (const auto& x : e.value(QStringLiteral("results")).toArray()) {
            const QJsonObject o = x.toObject();
            // Going through QVariant accepts the status both as a JSON number and as numeric text;
            // QJsonValue::toInt alone would give 0 for the text "100" and the authorisation would
            // be lost.
            const int cStat = o.value(QStringLiteral("cStat")).toVariant().toInt();
            const QString chave = o.value(QStringLiteral("chNFe")).toString();
            // The fixed offsets used below need a complete access key of 44 characters. Results
            // without one, such as the answer for a rejected batch, carry nothing to record.
            if (chave.size() != 44)
                continue;
            // The authorisation may arrive in the answer to the submission or in the later query
            // of its receipt, so both services are read. Seeing the same key in both does no harm:
            // the map entry is overwritten with the same number and the set ignores the repeat.
            if ((servico == QLatin1String("NFeAutorizacao4") || servico == QLatin1String("NFeRetAutorizacao4"))
                && (cStat == 100 || cStat == 150)) {
                // Characters 25 to 33 of the key, counting from zero, are the document number
                // padded with zeros: "000000123" gives 123.
                const int numero = chave.mid(25, 9).toInt();
                autorizadas.insert(chave, numero);
                // Characters 20 and 21 are the document model. Model 65 alone goes into the map by
                // number, because model 55 documents are numbered separately and their numbers
                // would look like second uses of the same one in conferirNumeracao.
                if (chave.mid(20, 2) == QLatin1String("65"))
                    chavesPorNumero[numero].insert(chave);
            } else if (servico == QLatin1String("NFeRecepcaoEvento4") && (cStat == 135 || cStat == 155)) {
                // Two event types matter here: 110111 marks the key as cancelled, and 110110
                // records a correction letter. The letters are kept as a list of sequence numbers
                // because one document can receive several; conferirDocumentosRetaguarda looks its
                // own sequence up there.
                const QString tipo = o.value(QStringLiteral("tpEvento")).toVariant().toString();
                if (tipo == QLatin1String("110111"))
                    canceladas.insert(chave);
                else if (tipo == QLatin1String("110110"))
                    cartas[chave] << o.value(QStringLiteral("nSeqEvento")).toVariant().toInt();
            }
        }
    }
}

// Builds the records from the request log alone, leaving documentos empty; daPasta fills that part
// from the store afterwards.
RegistrosAutoridade RegistrosAutoridade::doLog(const QByteArray& jsonl)
{
    QJsonArray entradas;
    for (const QByteArray& linha : jsonl.split('\n')) {
        if (linha.trimmed().isEmpty())
            continue;
        // Every line is parsed as a document of its own, so a damaged or truncated one is dropped
        // without losing the others.
        const QJsonDocument doc = QJsonDocument::fromJson(linha);
        if (doc.isObject())
            entradas.append(doc.object());
    }
    RegistrosAutoridade r;
    r.acrescentar(entradas);
    return r;
}

namespace {

// Text that Currency::parse rejects counts as zero. A bad figure therefore surfaces later as a
// difference in a sum or comparison instead of stopping the reading of the document.
Currency numeroXml(const QString& t)
{
    return Currency::parse(t).value_or(Currency());
}

} // namespace

// The items and totals of an NF-e/NFC-e, read by their tags (any namespace, any prefix).
void RegistrosAutoridade::lerXml(const QByteArray& xml, DocumentoAutoridade& d)
{
    // Reads the document as a stream. The names of the open elements are kept in pilha from the
    // root down, so a piece of text belongs to the last name and its parent is the one before.
    // atEnd() is also true after a parse error: a broken document keeps the fields read up to
    // there.
    QXmlStreamReader x(xml);
    QStringList pilha;
    // One scratch item is filled while its det element is open and copied to the document at the
    // closing tag, so an item cut off by a parse error is not added.
    ItemAutoridade item;
    bool emItem = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QString n = x.name().toString();
            pilha << n;
            if (n == QLatin1String("det")) {
                // Starting from a fresh item keeps values of the previous one from leaking into an
                // item that lacks the tag, for example a discount that just one line has.
                item = ItemAutoridade();
                emItem = true;
            }
            continue;
        }
        if (x.isEndElement()) {
            if (x.name() == QLatin1String("det") && emItem) {
                d.itens << item;
                emItem = false;
            }
            if (!pilha.isEmpty())
                pilha.removeLast();
            continue;
        }
        if (!x.isCharacters() || pilha.isEmpty())
            continue;
        // Blank text between elements also arrives here, but by then the last open name is a
        // container such as "prod" or "ide", which matches none of the field names below.
        const QString tag = pilha.last();
        const QString pai = pilha.size() >= 2 ? pilha[pilha.size() - 2] : QString();
        const QString v = x.text().toString();
        // True while any open element is det. It separates the header fields from the item fields,
        // since the two share names such as vBC and vICMS.
        const bool dentro = [&] {
            for (const QString& p : std::as_const(pilha))
                if (p == QLatin1String("det"))
                    return true;
            return false;
        }();
        // Tells whether any open element has a name beginning with the given prefix. Prefixes are
        // used because the tax groups have variants, such as ICMS00 and ICMS60 inside ICMS.
        const auto em = [&](const char* grupo) {
            for (const QString& p : std::as_const(pilha))
                if (p.startsWith(QLatin1String(grupo)))
                    return true;
            return false;
        };
        // Header fields are accepted under their own parent alone, because names such as mod,
        // serie and nNF can also appear elsewhere, for instance in a referenced document, and
        // would overwrite the document's own.
        if (!dentro) {
            if (tag == QLatin1String("mod") && pai == QLatin1String("ide"))
                d.modelo = v.toInt();
            else if (tag == QLatin1String("serie") && pai == QLatin1String("ide"))
                d.serie = v.toInt();
            else if (tag == QLatin1String("nNF") && pai == QLatin1String("ide"))
                d.numero = v.toInt();
            else if (tag == QLatin1String("tpEmis") && pai == QLatin1String("ide"))
                d.tpEmis = v.toInt();
            else if (tag == QLatin1String("dhEmi") && pai == QLatin1String("ide"))
                d.emissao = QDate::fromString(v.left(10), Qt::ISODate);
            else if (tag == QLatin1String("vNF") && pai == QLatin1String("ICMSTot"))
                d.vNF = numeroXml(v);
            continue;
        }
        // The quantities, gross value, discount and extra charges come from prod itself. Tags
        // absent from the document leave the item's value as it was created, so later sums can use
        // all of them without asking whether they were present.
        if (pai == QLatin1String("prod")) {
            if (tag == QLatin1String("cProd"))
                item.cProd = v;
            else if (tag == QLatin1String("cEAN"))
                item.cEAN = v;
            else if (tag == QLatin1String("CFOP"))
                item.cfop = v;
            else if (tag == QLatin1String("qCom"))
                item.qtd = numeroXml(v);
            else if (tag == QLatin1String("vProd"))
                item.vProd = numeroXml(v);
            else if (tag == QLatin1String("vDesc"))
                item.vDesc = numeroXml(v);
            else if (tag == QLatin1String("vOutro"))
                item.vOutro = numeroXml(v);
            else if (tag == QLatin1String("vFrete"))
                item.vFrete = numeroXml(v);
            else if (tag == QLatin1String("vSeg"))
                item.vSeg = numeroXml(v);
        } else if (em("ICMS") && pai.startsWith(QLatin1String("ICMS"))) {
            // The CST of the normal regime and the CSOSN of the simplified one share the field
            // cst. Callers compare its last two digits, so a CSOSN of "102" is seen there as "02".
            if (tag == QLatin1String("CST") || tag == QLatin1String("CSOSN"))
                item.cst = v;
            else if (tag == QLatin1String("vBC"))
                item.vBC = numeroXml(v);
            else if (tag == QLatin1String("pICMS"))
                item.pICMS = numeroXml(v);
            else if (tag == QLatin1String("vICMS"))
                item.vICMS = numeroXml(v);
        } else if (em("PIS") && !em("PISST") && pai.startsWith(QLatin1String("PIS"))) {
            // PISST is kept out by the condition above because it holds tags with the same names;
            // reading it would overwrite the base, rate and value of the item's own PIS.
            if (tag == QLatin1String("CST"))
                item.cstPis = v;
            else if (tag == QLatin1String("vBC"))
                item.vBCPis = numeroXml(v);
            else if (tag == QLatin1String("pPIS"))
                item.pPis = numeroXml(v);
            else if (tag == QLatin1String("vPIS"))
                item.vPis = numeroXml(v);
        } else if (em("COFINS") && !em("COFINSST") && pai.startsWith(QLatin1String("COFINS"))) {
            // Works as the PIS branch does, with COFINSST excluded for the same reason.
            if (tag == QLatin1String("CST"))
                item.cstCofins = v;
            else if (tag == QLatin1String("vBC"))
                item.vBCCofins = numeroXml(v);
            else if (tag == QLatin1String("pCOFINS"))
                item.pCofins = numeroXml(v);
            else if (tag == QLatin1String("vCOFINS"))
                item.vCofins = numeroXml(v);
        }
    }
}

// Reads both halves of the authority's folder. The log is optional and its absence leaves the
// authorisation, cancellation and letter sets empty; the SQLite store is required, and failing to
// open or query it throws Erro.
RegistrosAutoridade RegistrosAutoridade::daPasta(const QString& pasta)
{
    RegistrosAutoridade r;
    QFile log(pasta + QStringLiteral("/requests.jsonl"));
    // The result of doLog replaces the whole object, so this has to come before the documents are
    // inserted into it.
    if (log.open(QIODevice::ReadOnly))
        r = doLog(log.readAll());
    // Qt keeps database connections in a table by name for the whole process, so a random name
    // keeps this connection apart from others that may be open, including one from another call of
    // this function.
    const QString nome = QStringLiteral("autoridade-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner block makes the query and the connection object go out of scope before
        // removeDatabase, which requires that nothing uses the connection any longer.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(pasta + QStringLiteral("/store.sqlite3"));
        // Read-only mode leaves the store untouched, and also makes a missing file an error;
        // SQLite would otherwise create an empty database in its place.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw Erro(QStringLiteral("O registro da autoridade não pôde ser lido: %1").arg(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT chave, status, nfe_xml FROM nfe")))
            throw Erro(QStringLiteral("O registro da autoridade não pôde ser lido: %1").arg(q.lastError().text()));
        while (q.next()) {
            DocumentoAutoridade d;
            d.chave = q.value(0).toString();
            d.status = q.value(1).toInt();
            // The key and status come from the table's columns, the rest from the stored XML. An
            // XML that cannot be read still leaves an entry with its key and status, but without
            // the items and totals that would have followed.
            lerXml(q.value(2).toByteArray(), d);
            r.documentos.insert(d.chave, d);
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

// Returns the objects of all ledgers in a folder, files in name order and lines in file order. The
// replay functions depend on that order within a process: an answer must follow its request, and a
// later line replaces an earlier one. A file that cannot be opened is passed over.
QList<QJsonObject> lerRazoes(const QString& pasta)
{
    QList<QJsonObject> r;
    const QStringList arquivos = QDir(pasta).entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    for (const QString& a : arquivos) {
        QFile f(pasta + u'/' + a);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray tudo = f.readAll();
        qsizetype inicio = 0;
        while (inicio < tudo.size()) {
            // A line counts when its newline was written, so a final piece without one is ignored
            // even if it would parse. Blank or invalid lines in the middle are dropped after the
            // position has moved on, which keeps the loop advancing.
            const qsizetype fim = tudo.indexOf('\n', inicio);
            if (fim < 0)
                break; // a line cut by a kill
            const QByteArray linha = tudo.mid(inicio, fim - inicio).trimmed();
            inicio = fim + 1;
            const QJsonDocument d = QJsonDocument::fromJson(linha);
            if (d.isObject())
                r << d.object();
        }
    }
    return r;
}

namespace {

// Shorthand for the JSON member names used all over the checks. The bytes are taken as Latin-1, so
// the literals passed must be plain ASCII; an accented letter in a UTF-8 source would come out as
// two characters.
QString s(const char* t)
{
    return QString::fromLatin1(t);
}

// Converts a database value to an amount. The queries cast their numbers to text so that the
// decimals come here exactly, without passing through a double. NULL, a missing row and unparsable
// text all give zero.
Currency dinheiro(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return Currency();
    return Currency::parse(v.toString().trimmed()).value_or(Currency());
}

// Reads an amount from a ledger object, written either as text or as a JSON number. A missing
// member gives zero too, so a caller that must tell "absent" from "zero" has to test contains()
// first, as the check of returns does with the total.
Currency campo(const QJsonObject& o, const char* nome)
{
    const QJsonValue v = o.value(QLatin1String(nome));
    if (v.isString())
        return Currency::parse(v.toString()).value_or(Currency());
    if (v.isDouble())
        return Currency::fromDouble(v.toDouble());
    return Currency();
}

// Trims because fixed-width text columns come from the database padded with blanks, and "F " would
// not equal "F" in the comparisons of situations and keys.
QString t(const QVariant& v)
{
    return v.toString().trimmed();
}

// Two places, halves away from zero.
Currency centavos(Currency v)
{
    // The raw value counts ten-thousandths. For 1.2350 the raw 12350 plus 50 is 12400, divided and
    // multiplied by 100 gives 12400, or 1.24; -1.2350 gives -1.24. Integer division cuts towards
    // zero, which is why the 50 is added or subtracted according to the sign.
    const qint64 r = v.raw();
    return Currency::fromRaw((r >= 0 ? r + 50 : r - 50) / 100 * 100);
}

// The product of an authorised item: the shop writes its code as cProd (a number) and its bar
// code as cEAN.
int produtoDoItem(const ItemAutoridade& i)
{
    // The number in cProd is preferred and the bar code is searched in the catalogue when cProd is
    // not a positive number. An item matched by neither gives 0; callers use that as an ordinary
    // product key, so unknown items gather under product 0 and show up in the comparisons.
    bool ok = false;
    const int p = i.cProd.toInt(&ok);
    if (ok && p > 0)
        return p;
    for (int c = 1; c <= kProdutos; ++c)
        if (codigoBarras(c) == i.cEAN)
            return c;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The books from the ledgers

struct ItemLivro {
    // conferirVendas fills this struct with a braced list in exactly this order: line, product,
    // variant, then quantity, price and total. Reordering the fields would compile and silently
    // mix the values. A variant of 0 means that none was chosen.
    int item = 0, produto = 0, grade = 0;
    Currency qtd, preco, total;
};

// The state of one sale after its ledger lines have been replayed. With neither fechada nor
// cancelada set the sale is still open. The lines are keyed by line number, and pagamento and f10
// hold the whole of the last such ledger object, to be read field by field by the checks.
struct VendaLivro {
    int venda = 0, terminal = 0, dia = 0;
    QString processo;
    QMap<int, ItemLivro> itens;
    QHash<QString, QJsonObject> pedidos; // item intents without an answer yet
    QSet<int> remocoesPedidas; // lines whose removal was asked with no answer yet
    bool fechada = false, cancelada = false;
    QJsonObject pagamento, f10;
    QString chave, situacaoNFCe;
    int numeroNFCe = 0, codigoNFCe = 0;
};

// One terminal's drawer during one day, as the terminal itself recorded it. It is filled by
// lerTerminal and compared by conferirCaixas with the stored rows and closing.
struct SessaoLivro {
    QString processo;
    int dia = 0, conta = 0, lote = 0;
    Currency abertura, suprimentos, sangrias, vendas, contado;
    bool aberta = false, fechada = false;
    // What the drawer should hold: with a float of 100, supplies of 50, withdrawals of 30 and cash
    // sales of 200, it gives 320. Instalments received in cash have no part here; LinhasDaGaveta
    // counts them separately.
    Currency gaveta() const { return abertura + suprimentos - sangrias + vendas; }
};

// What the database should say, derived from the ledgers and the authorised documents. real,
// fiscal and grade are signed movements to be added to an initial stock, while caixa, receber and
// pagar are compared directly as balances. A product, account or person without an entry counts as
// zero.
struct Livros {
    QMap<int, VendaLivro> vendas;
    QList<SessaoLivro> sessoes;
    QStringList incoerencias;
    // back office: the final line of each operation, by id (the intent's fields under it)
    QList<QJsonObject> operacoes;
    QHash<int, QJsonObject> nfes; // NF-e code -> last description
    QHash<int, Currency> real, fiscal, grade; // expected movements by product / variant
    QHash<int, QString> origemReal; // a product's last movement, for the rows
    QHash<int, Currency> caixa; // account -> expected balance
    QHash<int, Currency> receber, pagar; // person -> expected open balance
    QSet<int> kits;
    QStringList arquivosFiscais;
};

// The payment methods that make receivables.
bool geraReceber(int forma)
{
    return forma == kCartaoCredito || forma == kCrediario || forma == kBoleto || forma == kCartaoDebito;
}

Currency aReceberDaVenda(const VendaLivro& v)
{
    // Adds the amounts of the methods that make receivables in the sale's last recorded payment. A
    // sale of 100 paid with 40 in cash and 60 on store credit gives 60; a sale with no payment
    // line gives zero.
    Currency r;
    for (const QJsonValue& x : v.pagamento.value(s("formas")).toArray())
        if (geraReceber(x.toObject().value(s("forma")).toInt()))
            r += campo(x.toObject(), "valor");
    return r;
}

// The customer of a bank slip, by the payer's CPF the remittance carries.
int clienteDoDocumento(const QString& documento)
{
    // Only the last eleven digits matter, the length of a CPF, so a longer field padded on the
    // left still matches. With no customer found the result is 0, and the amount is then booked on
    // person 0, where conferirTitulos will show it.
    const QString d = documento.right(11);
    for (int n = 1; n <= kClientes; ++n)
        if (cpfCliente(n) == d)
            return kPrimeiroCliente + n;
    return 0;
}

// Records a movement of the physical stock and its cause. A kit also moves its parts, which by
// this catalogue's numbering are the two products just before it: one unit of the nearer and two
// of the other. Selling 3 of kit 30 moves -3 on 30, -3 on 29 and -6 on 28.
void moverReal(Livros& l, int produto, Currency qtd, const QString& por)
{
    l.real[produto] += qtd;
    // The cause is noted for the product named in the call alone, not for the parts of a kit. The
    // report's "por último" text therefore gives the last direct movement of a product.
    l.origemReal[produto] = por;
    if (tipoProduto(produto) == TipoProduto::Kit) {
        l.real[produto - 1] += qtd;
        // Doubling the raw value keeps all four decimals, with no conversion or rounding.
        l.real[produto - 2] += Currency::fromRaw(qtd.raw() * 2);
    }
}

// Replays one terminal's lines in order. Most actions appear first as a request ("pedido") and
// later as an outcome; a request alone changes no balance, and an outcome counts when it is
// "feito". The lines of one process must come together and in their written order, because sales
// and pending requests are built up as the loop goes.
void lerTerminal(Livros& l, const QList<QJsonObject>& linhas)
{
    QMap<QString, SessaoLivro> sessoes; // proc|dia
    QMap<QString, QJsonObject> pendentesSessao;
    for (const QJsonObject& x : linhas) {
        const QString proc = x.value(s("proc")).toString();
        const QString op = x.value(s("op")).toString();
        const QString estado = x.value(s("estado")).toString();
        const int dia = x.value(s("dia")).toInt();
        const int venda = x.value(s("venda")).toInt();
        VendaLivro* v = nullptr;
        if (venda > 0) {
            // The entry is created the first time the sale is mentioned, recognised by its number
            // still being 0. Process, terminal and day are then fixed by that first line; "t3"
            // gives terminal 3.
            v = &l.vendas[venda];
            if (v->venda == 0) {
                v->venda = venda;
                v->processo = proc;
                v->terminal = proc.mid(1).toInt();
                v->dia = dia;
            }
        }
        const QString chaveSessao = proc + u'|' + QString::number(dia);
        // Every line creates or finds the session of its process and day, even a line that has
        // nothing to do with the drawer. The loop at the end keeps the sessions that were really
        // opened or closed.
        SessaoLivro& se = sessoes[chaveSessao];
        se.processo = proc;
        se.dia = dia;
        if (op == QLatin1String("item") && v) {
            const QString id = x.value(s("id")).toString();
            if (estado == QLatin1String("pedido")) {
                // The request is remembered until its answer comes. If the terminal is killed in
                // between, it is what explains an extra line on the screen when the sale is
                // resumed.
                v->pedidos.insert(id, x);
            } else {
                // Any answer settles the request, whatever its outcome, but the line enters the
                // sale only for "feito". A refused item thus leaves neither a pending request nor
                // a line.
                v->pedidos.remove(id);
                if (estado == QLatin1String("feito")) {
                    ItemLivro i;
                    i.item = x.value(s("item")).toInt();
                    i.produto = x.value(s("produto")).toInt();
                    i.grade = x.value(s("grade")).toInt();
                    i.qtd = campo(x, "qtd");
                    i.preco = campo(x, "preco");
                    i.total = campo(x, "total");
                    v->itens.insert(i.item, i);
                }
            }
        } else if (op == QLatin1String("remocao") && v) {
            const int item = x.value(s("item")).toInt();
            if (estado == QLatin1String("pedido")) {
                // Until the answer comes the line stays in the sale, and its number is noted so
                // that a resumed sale may show it either present or gone.
                v->remocoesPedidas.insert(item);
            } else {
                v->remocoesPedidas.remove(item);
                if (estado == QLatin1String("feito"))
                    v->itens.remove(item);
            }
        } else if (op == QLatin1String("venda-retomada") && v) {
            // After a restart the terminal logs the lines that its screen shows. They are gathered
            // by line number and checked in both directions against the replayed sale, which is
            // then brought into step with the screen.
            QMap<int, ItemLivro> tela;
            for (const QJsonValue& j : x.value(s("itens")).toArray()) {
                const QJsonObject o = j.toObject();
                ItemLivro i;
                i.item = o.value(s("item")).toInt();
                i.produto = o.value(s("produto")).toInt();
                i.grade = o.value(s("grade")).toInt();
                i.qtd = campo(o, "qtd");
                i.preco = campo(o, "preco");
                i.total = campo(o, "total");
                tela.insert(i.item, i);
            }
            // The screen must show what the ledger knew (the product and quantity of each line; a
            // payment attempt may have spread a discount over their totals), plus at most the lines
            // whose answer the kill took. A line whose removal the kill interrupted may be gone.
            for (const ItemLivro& i : std::as_const(v->itens)) {
                // value() gives an empty item when the screen lacks the line, so a product of 0
                // means "absent". That is accepted when its removal was pending; otherwise the
                // absence is reported by the comparison that follows.
                const ItemLivro n = tela.value(i.item);
                if (n.produto == 0 && v->remocoesPedidas.contains(i.item))
                    continue;
                if (n.produto != i.produto || n.qtd != i.qtd)
                    l.incoerencias << QStringLiteral("%1, venda %2: ao retomar, a linha %3 (produto %4, %5) aparece %6")
                                          .arg(proc)
                                          .arg(venda)
                                          .arg(i.item)
                                          .arg(i.produto)
                                          .arg(i.qtd.toString(3))
                                          .arg(n.produto ? QStringLiteral("como produto %1, %2").arg(n.produto).arg(n.qtd.toString(3))
                                                         : QStringLiteral("ausente"));
            }
            // A working copy of the unanswered requests. Each of them can explain one new line and
            // is taken out once used, so two extra lines of the same product need two pending
            // requests of it.
            QList<QJsonObject> pedidos = v->pedidos.values();
            for (const ItemLivro& n : std::as_const(tela)) {
                // Lines already known keep the values the ledger had, since the screen's totals
                // may have changed. The lines that the terminal had not yet recorded are the ones
                // copied from the screen.
                if (v->itens.contains(n.item))
                    continue;
                bool explicado = false;
                for (qsizetype k = 0; k < pedidos.size(); ++k)
                    if (pedidos[k].value(s("produto")).toInt() == n.produto) {
                        pedidos.removeAt(k);
                        explicado = true;
                        break;
                    }
                if (!explicado)
                    l.incoerencias << QStringLiteral("%1, venda %2: ao retomar, a tela mostra a linha %3 (produto %4, %5) que o terminal não lançou")
                                          .arg(proc)
                                          .arg(venda)
                                          .arg(n.item)
                                          .arg(n.produto)
                                          .arg(n.qtd.toString(3));
                // The line is adopted even when it could not be explained: the inconsistency has
                // been noted, and the later checks should compare the database with the sale as it
                // continued.
                v->itens.insert(n.item, n);
            }
            // A line the screen no longer shows is gone from the sale.
            for (auto it = v->itens.begin(); it != v->itens.end();)
                it = tela.contains(it.key()) ? std::next(it) : v->itens.erase(it);
            // The screen has settled whatever was pending: a request either shows its effect there
            // or did not happen. Keeping old requests would let them explain unrelated lines at a
            // later resumption.
            v->pedidos.clear();
            v->remocoesPedidas.clear();
        } else if (op == QLatin1String("pagamento") && v) {
            // The last payment line replaces any earlier one whole, so a payment attempt that was
            // repeated counts once, with its final figures.
            v->pagamento = x;
        } else if (op == QLatin1String("f10") && v) {
            v->f10 = x;
        } else if (op == QLatin1String("nfce") && v) {
            // The code, number, key and situation are what the terminal was told. lerContingencia
            // may replace all but the code later, and uses the code to recognise the document.
            v->codigoNFCe = x.value(s("codigo")).toInt();
            v->numeroNFCe = x.value(s("numero")).toInt();
            v->chave = x.value(s("chave")).toString();
            v->situacaoNFCe = x.value(s("situacao")).toString();
        } else if (op == QLatin1String("venda-fechada") && v) {
            // The cash of the sale enters the drawer once, even if the closing is logged twice.
            // The amount is read from the payment line, which therefore has to come earlier in the
            // ledger than the closing; the session is the one of the closing's day.
            if (!v->fechada)
                se.vendas += campo(v->pagamento, "dinheiro");
            v->fechada = true;
        } else if (op == QLatin1String("venda-cancelada") && v) {
            v->cancelada = true;
        } else if (op == QLatin1String("abertura") && estado == QLatin1String("feito")) {
            // The account and batch reported by the opening identify the drawer in the database.
            // An opening that was requested but not confirmed leaves the session unopened and
            // brings no float.
            se.aberta = true;
            se.conta = x.value(s("conta")).toInt();
            se.lote = x.value(s("lote")).toInt();
            se.abertura = campo(x, "valor");
        } else if ((op == QLatin1String("suprimento") || op == QLatin1String("sangria"))) {
            const QString id = x.value(s("id")).toString();
            // Supplies and withdrawals wait in a map by id until their answer. Unlike the items of
            // a sale, nothing can explain them afterwards, so those left over become
            // inconsistencies at the end.
            if (estado == QLatin1String("pedido")) {
                pendentesSessao.insert(id, x);
            } else {
                pendentesSessao.remove(id);
                // The outcome line must carry the amount itself, because the request is not merged
                // into it here.
                if (estado == QLatin1String("feito"))
                    (op == QLatin1String("suprimento") ? se.suprimentos : se.sangrias) += campo(x, "valor");
            }
        } else if (op == QLatin1String("fechamento")) {
            const QString id = x.value(s("id")).toString();
            if (estado == QLatin1String("pedido")) {
                pendentesSessao.insert(id, x);
            } else {
                pendentesSessao.remove(id);
                // The counted cash is what the terminal reported, not the computed drawer, so
                // conferirCaixas can compare the two. The batch is taken again from the closing
                // and replaces the one of the opening.
                if (estado == QLatin1String("feito")) {
                    se.fechada = true;
                    se.contado = campo(x, "contado");
                    se.lote = x.value(s("lote")).toInt();
                }
            }
        }
    }
    // A drawer operation without an outcome leaves the expected cash unknown, so it is reported
    // here instead of being guessed either way.
    for (const QJsonObject& p : std::as_const(pendentesSessao))
        l.incoerencias << QStringLiteral("%1, dia %2: %3 sem desfecho").arg(p.value(s("proc")).toString()).arg(p.value(s("dia")).toInt()).arg(p.value(s("op")).toString());
    // Sessions created by unrelated lines are left out. A closing without a recorded opening is
    // kept, so that the missing float appears as a difference.
    for (const SessaoLivro& se : std::as_const(sessoes))
        if (se.aberta || se.fechada)
            l.sessoes << se;
}

// NFC-e sent after the day by the contingency process.
void lerContingencia(Livros& l, const QList<QJsonObject>& linhas)
{
    // Must run after the terminals' ledgers, because it updates sales that already exist and
    // ignores the rest. Every line that is not a mere request counts, whatever its outcome, and
    // the last one for a sale wins.
    for (const QJsonObject& x : linhas) {
        if (x.value(s("op")).toString() != QLatin1String("nfce-contingencia") || x.value(s("estado")).toString() == QLatin1String("pedido"))
            continue;
        const int venda = x.value(s("venda")).toInt();
        if (!l.vendas.contains(venda))
            continue;
        VendaLivro& v = l.vendas[venda];
        // A line about a different NFC-e code than the one the terminal noted is left aside. A
        // noted code of 0 means that the terminal learned of no document, and then any code is
        // accepted.
        if (x.value(s("codigo")).toInt() != v.codigoNFCe && v.codigoNFCe != 0)
            continue;
        // From here on the sale is compared under the key and number of this later answer, since
        // the document finally sent may bear another key than the one first told to the terminal.
        v.chave = x.value(s("chave")).toString();
        v.numeroNFCe = x.value(s("numero")).toInt();
        v.situacaoNFCe = x.value(s("situacao")).toString();
    }
}

// The back office's operations, each by its final answer with its intent's fields under it.
void lerRetaguarda(Livros& l, const QList<QJsonObject>& linhas)
{
    // The lines of one operation are joined by id. ordem keeps the sequence in which the ids first
    // appeared, because the map sorts by text and the effects must be applied in the order they
    // happened.
    QMap<QString, QJsonObject> porId;
    QStringList ordem;
    for (const QJsonObject& x : linhas) {
        const QString id = x.value(s("id")).toString();
        if (id.isEmpty())
            continue;
        if (!porId.contains(id)) {
            ordem << id;
            porId.insert(id, x);
            continue;
        }
        // Later members overwrite earlier ones and the others remain. A request {estado: pedido,
        // valor: 10} followed by {estado: feito} becomes {estado: feito, valor: 10}, so an outcome
        // need not repeat what was asked.
        QJsonObject junto = porId.value(id);
        for (auto it = x.begin(); it != x.end(); ++it)
            junto.insert(it.key(), it.value());
        porId.insert(id, junto);
    }
    for (const QString& id : std::as_const(ordem)) {
        const QJsonObject o = porId.value(id);
        const QString estado = o.value(s("estado")).toString();
        // An operation whose last word is a request or an uncertain result is inconsistent, except
        // a stock recalculation. It still enters operacoes, which is why the functions reading
        // that list test for "feito" before applying an effect.
        if (estado == QLatin1String("pedido") || estado == QLatin1String("incerto")) {
            if (o.value(s("op")).toString() != QLatin1String("recalculo-estoque"))
                l.incoerencias << QStringLiteral("retaguarda, dia %1: %2 (%3) sem desfecho").arg(o.value(s("dia")).toInt()).arg(o.value(s("op")).toString(), id);
        }
        l.operacoes << o;
    }
}

void aplicarRetaguarda(Livros& l)
{
    // Gives the product and quantity pairs of a list in an operation. Repeated products stay
    // separate entries, so callers that need a total per product have to add them up.
    const auto itens = [](const QJsonObject& o, const char* lista) {
        QList<std::pair<int, Currency>> r;
        for (const QJsonValue& v : o.value(QLatin1String(lista)).toArray())
            r << std::pair {v.toObject().value(s("produto")).toInt(), campo(v.toObject(), "qtd")};
        return r;
    };
    // A purchase counts when its situation is "F": its goods enter the physical stock, also the
    // fiscal stock if it was marked fiscal, and its instalments are added to what is owed to the
    // supplier.
    const auto compraFinalizada = [&](const QJsonObject& c, const QString& por) {
        if (c.value(s("situacao")).toString() != QLatin1String("F"))
            return;
        const bool fiscal = c.value(s("fiscal")).toBool();
        for (const auto& [p, q] : itens(c, "itens")) {
            moverReal(l, p, q, por);
            if (fiscal)
                l.fiscal[p] += q;
        }
        for (const QJsonValue& v : c.value(s("parcelas")).toArray())
            l.pagar[c.value(s("fornecedor")).toInt()] += campo(v.toObject(), "valor");
    };
    // What the back office has settled of each receivable so far, by its code.
    QHash<int, Currency> quitado;
    // A batch settlement names the titles without an amount for each, so they are remembered as
    // fully paid; quitado holds the amounts of single settlements. Both are filled as the loop
    // below advances, so a return sees what was settled before it and not what came after.
    QSet<int> quitadoInteiro; // settled in a batch, whole
    // A return that reverses instalments takes its value off what the sale still owes; a return
    // of every line of the sale clears that balance, whatever the return's value (a part paid in
    // cash, or an instalment already received, stays paid).
    const auto estornoDeParcelas = [&](const QJsonObject& o) {
        // Returns how much the customer's open balance falls. A partial return, or one of a sale
        // that the ledgers do not know, takes off its own total; a complete one takes off the
        // instalments still open.
        const Currency total = campo(o, "total");
        const auto v = l.vendas.constFind(o.value(s("venda")).toInt());
        if (v == l.vendas.cend())
            return total;
        QHash<int, Currency> devolvido;
        for (const auto& [p, q] : itens(o, "itens"))
            devolvido[p] += q;
        // Each sale line uses up part of the returned quantity of its product. With lines of 2 and
        // 1 of the same product, a return of 3 covers both; a return of 2 covers the first and
        // leaves 0 for the second, so it is partial.
        for (const ItemLivro& i : v->itens) {
            if (devolvido.value(i.produto) < i.qtd)
                return total;
            devolvido[i.produto] -= i.qtd;
        }
        Currency aberto;
        bool conhecidas = false;
        for (const QJsonValue& f : v->f10.value(s("parcelas")).toArray())
            for (const QJsonValue& pv : f.toObject().value(s("parcelas")).toArray()) {
                conhecidas = true;
                const int codigo = pv.toObject().value(s("receber")).toInt();
                // What is left of an instalment is its value less the single settlements so far.
                // An instalment of 50 with 20 already received adds 30; one settled in a batch, or
                // already paid in full, adds nothing.
                const Currency resta = campo(pv.toObject(), "valor") - quitado.value(codigo);
                if (!quitadoInteiro.contains(codigo) && resta > Currency())
                    aberto += resta;
            }
        // A payment page whose answer a kill took: its instalments as the payment made them.
        return conhecidas ? aberto : aReceberDaVenda(*v);
    };
    // The order of the ledger matters here, because estornoDeParcelas depends on the settlements
    // already applied when a return is reached.
    for (const QJsonObject& o : std::as_const(l.operacoes)) {
        const QString op = o.value(s("op")).toString();
        const QString estado = o.value(s("estado")).toString();
        const QString id = o.value(s("id")).toString();
        // The latest description of each NF-e replaces the former ones, whatever the outcome of
        // the operation, and its effects are applied after this loop. Applying them here would
        // count an NF-e once per operation on it, for example when issued and again when
        // cancelled.
        if (op.startsWith(QLatin1String("nfe")) && o.contains(s("nfe")) && o.contains(s("situacao")))
            l.nfes.insert(o.value(s("nfe")).toInt(), o);
        const bool feito = estado == QLatin1String("feito");
        if (op == QLatin1String("compra-digitada") || op == QLatin1String("compra-xml")) {
            if (feito)
                compraFinalizada(o, id);
        } else if (op == QLatin1String("compra-lote")) {
            // Imported in batch: recorded, moving no stock and creating no payable.
        } else if (op == QLatin1String("devolucao-compra") && feito) {
            // The goods go back to the supplier, so the sign is negative. Neither the payable
            // balance nor the cash changes here.
            for (const auto& [p, q] : itens(o, "itens"))
                moverReal(l, p, -q, id);
        } else if (op.startsWith(QLatin1String("devolucao-venda")) && feito) {
            // The list is walked directly, instead of through itens(), because the variant is
            // needed too: its own stock goes up together with the product's.
            for (const QJsonValue& v : o.value(s("itens")).toArray()) {
                const QJsonObject i = v.toObject();
                moverReal(l, i.value(s("produto")).toInt(), campo(i, "qtd"), id);
                if (i.value(s("grade")).toInt() > 0)
                    l.grade[i.value(s("grade")).toInt()] += campo(i, "qtd");
            }
            // The kind of return decides who bears the money: cash leaves the general account, or
            // the customer's debt shrinks. Any other kind moves the stock alone.
            const QString tipo = o.value(s("tipo")).toString();
            if (tipo == QLatin1String("DEVOLVE DINHEIRO"))
                l.caixa[kContaGeral] -= campo(o, "total");
            else if (tipo == QLatin1String("ESTORNA PARCELA"))
                l.receber[o.value(s("cliente")).toInt()] -= estornoDeParcelas(o);
        } else if (op == QLatin1String("os-abertura") && feito) {
            // The parts leave the stock when the order is opened. The cancellation finds this same
            // operation again by its order number and returns the same quantities.
            for (const auto& [p, q] : itens(o, "itens"))
                moverReal(l, p, -q, id);
        } else if (op == QLatin1String("os-cancelamento") && feito) {
            // The parts of the cancelled order come back.
            for (const QJsonObject& a : std::as_const(l.operacoes))
                if (a.value(s("op")).toString() == QLatin1String("os-abertura") && a.value(s("estado")).toString() == QLatin1String("feito")
                    && a.value(s("os")).toInt() == o.value(s("os")).toInt())
                    for (const auto& [p, q] : itens(a, "itens"))
                        moverReal(l, p, q, id);
        } else if ((op == QLatin1String("ajuste-real") || op == QLatin1String("ajuste-fiscal")) && feito) {
            // "E" is an entry and keeps the sign of the quantity; any other value is an exit and
            // turns it negative. The physical and the fiscal stock are adjusted apart, each by its
            // own operation.
            const Currency q = o.value(s("es")).toString() == QLatin1String("E") ? campo(o, "qtd") : -campo(o, "qtd");
            const int p = o.value(s("produto")).toInt();
            if (op == QLatin1String("ajuste-real"))
                moverReal(l, p, q, id);
            else
                l.fiscal[p] += q;
        } else if (op == QLatin1String("baixa-receber") && feito) {
            // Two amounts are at work: parcela is what is taken off the debt and recebido is what
            // reaches the account. They may differ, so neither can stand for the other.
            quitado[o.value(s("receber")).toInt()] += campo(o, "parcela");
            l.receber[o.value(s("cliente")).toInt()] -= campo(o, "parcela");
            l.caixa[o.value(s("conta")).toInt()] += campo(o, "recebido");
        } else if (op == QLatin1String("baixa-lote") && feito) {
            for (const QJsonValue& t : o.value(s("titulos")).toArray())
                quitadoInteiro.insert(t.toInt());
            // Takes the face value off the debt by undoing interest and discount: 105 received
            // with 10 of interest and 5 of discount settles 105 - 10 + 5 = 100. The account still
            // receives the 105.
            l.receber[o.value(s("cliente")).toInt()] -= campo(o, "recebido") - campo(o, "juros") + campo(o, "desconto");
            l.caixa[o.value(s("conta")).toInt()] += campo(o, "recebido");
        } else if (op == QLatin1String("banco-retorno") && feito) {
            // What the bank paid: settled by the return screen into the general cash account.
            for (const QJsonValue& v : o.value(s("titulos")).toArray()) {
                const QJsonObject x = v.toObject();
                // Entries of the return file with another occurrence code leave both the cash and
                // the receivables as they are.
                if (x.value(s("ocorrencia")).toInt() != 6)
                    continue;
                l.caixa[kContaGeral] += campo(x, "recebido");
                // The debt falls by the title's own value while the account grows by what was
                // received. The customer is found through the payer's document, as the bank's
                // entry does not name the shop's code for the person.
                l.receber[clienteDoDocumento(x.value(s("documento")).toString())] -= campo(x, "valor");
            }
        } else if (op == QLatin1String("baixa-pagar") && feito) {
            l.pagar[o.value(s("fornecedor")).toInt()] -= campo(o, "parcela");
            l.caixa[o.value(s("conta")).toInt()] -= campo(o, "pago");
        } else if (op == QLatin1String("transferencia") && feito) {
            // What leaves one account enters the other, so the sum over all accounts does not
            // change.
            l.caixa[o.value(s("origem")).toInt()] -= campo(o, "valor");
            l.caixa[o.value(s("destino")).toInt()] += campo(o, "valor");
        } else if ((op == QLatin1String("sped-fiscal") || op == QLatin1String("sped-contribuicoes") || op == QLatin1String("sintegra"))
                   && feito) {
            // The paths are collected in the order they were written, and arquivoDe takes the
            // first that matches its fragment.
            l.arquivosFiscais << o.value(s("arquivo")).toString();
        }
    }
    // NF-e: at sight, the cash of an authorised one; in instalments, its receivables; and the
    // stock of an authorised one. A cancelled or never authorised NF-e leaves nothing.
    for (auto it = l.nfes.cbegin(); it != l.nfes.cend(); ++it) {
        // Works on the final description of each NF-e, whose items and instalments survive from
        // the earlier lines only as far as that operation's own merged object carries them.
        const QJsonObject& n = it.value();
        const QString situacao = n.value(s("situacao")).toString();
        // The instalments exist from the payment page on (before the NF-e leaves) until a
        // cancellation removes them.
        if (situacao != QLatin1String("3"))
            for (const QJsonValue& v : n.value(s("parcelas")).toArray())
                l.receber[n.value(s("cliente")).toInt()] += campo(v.toObject(), "valor");
        if (situacao != QLatin1String("2"))
            continue;
        for (const QJsonValue& v : n.value(s("itens")).toArray()) {
            // The text "nfe" with the code becomes the noted cause of the movement. As this runs
            // after the other operations, it replaces any cause noted before for the same product.
            moverReal(l, v.toObject().value(s("produto")).toInt(), -campo(v.toObject(), "qtd"), QStringLiteral("nfe %1").arg(it.key()));
        }
        if (n.value(s("indpag")).toInt() == 0)
            l.caixa[kContaGeral] += campo(n, "dinheiro");
    }
}

// Builds the books in a fixed order: the terminals first, then the contingency answers that amend
// their sales, the back office, the counter's effects, the back office's effects and last the
// fiscal exits. The replay steps share the one Livros, so moving a step before the one it reads
// from would lose its changes.
std::shared_ptr<Livros> montarLivros(FontesConferencia& f)
{
    auto l = std::make_shared<Livros>();
    QHash<QString, QList<QJsonObject>> porProcesso;
    QStringList ordem;
    // Splits the ledger by process while keeping the order of the lines inside each one. The
    // terminals are the processes whose name starts with "t"; the other two are asked for by name.
    for (const QJsonObject& x : std::as_const(f.razao)) {
        const QString p = x.value(s("proc")).toString();
        if (!porProcesso.contains(p))
            ordem << p;
        porProcesso[p] << x;
    }
    for (const QString& p : std::as_const(ordem))
        if (p.startsWith(u't'))
            lerTerminal(*l, porProcesso.value(p));
    lerContingencia(*l, porProcesso.value(s("contingencia")));
    lerRetaguarda(*l, porProcesso.value(s("retaguarda")));
    // The counter's effects.
    for (const VendaLivro& v : std::as_const(l->vendas)) {
        // A cancelled sale has no effect at all, even if it had been closed before: its stock,
        // receivables and variants are left as if it had not taken place.
        if (v.cancelada)
            continue;
        // An open sale holds its items; a closed one too.
        for (const ItemLivro& i : v.itens) {
            moverReal(*l, i.produto, -i.qtd, QStringLiteral("venda %1").arg(v.venda));
            if (i.grade > 0)
                l->grade[i.grade] -= i.qtd;
        }
        // The stock of an open sale is already reduced, but its debts arise with the payment, so
        // an unfinished sale stops here.
        if (!v.fechada)
            continue;
        // Every method that makes receivables (store credit, bank slip, cards) made them for
        // what was paid with it, in the name of the sale's customer (none named: the final
        // consumer, person 1).
        const int cliente = v.pagamento.value(s("cliente")).toInt() > 0 ? v.pagamento.value(s("cliente")).toInt() : 1;
        l->receber[cliente] += aReceberDaVenda(v);
    }
    for (const SessaoLivro& se : std::as_const(l->sessoes)) {
        // The float and supplies come out of the general account and withdrawals go back into it;
        // the closing returns the counted cash. With 100, 50, 30 and a count of 320 the account
        // ends at -100 - 50 + 30 + 320 = 200, which is the cash sold. A session not closed keeps
        // its money out.
        l->caixa[kContaGeral] += -se.abertura - se.suprimentos + se.sangrias;
        if (se.fechada)
            l->caixa[kContaGeral] += se.contado;
    }
    // Runs after the sales are complete, because a return that reverses instalments looks up the
    // lines and the payment of its sale.
    aplicarRetaguarda(*l);
    // The fiscal stock: the lines of every document the authority holds as authorised.
    for (const DocumentoAutoridade& d : std::as_const(f.autoridade.documentos)) {
        // The status comes from the authority's store and the cancellations from its log, so both
        // are tested. Quantities are subtracted in the fiscal stock for NFC-e and NF-e alike,
        // whatever the ledgers say about them.
        if (d.status != 100 || f.autoridade.canceladas.contains(d.chave))
            continue;
        for (const ItemAutoridade& i : d.itens)
            l->fiscal[produtoDoItem(i)] -= i.qtd;
    }
    return l;
}

// The books are worked out once per set of sources.
const Livros& livros(FontesConferencia& f)
{
    // Once filled, the books are not rebuilt, so later changes to the ledger or the authority's
    // records in f would go unnoticed. The reference returned belongs to f and is valid while f
    // keeps the books.
    if (!f.livros)
        f.livros = montarLivros(f);
    return *std::static_pointer_cast<Livros>(f.livros);
}

// ---------------------------------------------------------------------------------------------
// Checks

ResultadoConferencia conferirRazoes(FontesConferencia& f)
{
    // The count is the number of ledger lines read. The differences are the inconsistencies met
    // during the replay, plus the sales left open with lines on them; an open sale without lines
    // is accepted, as a terminal may end its day on an empty screen.
    const Livros& l = livros(f);
    ResultadoConferencia r;
    r.conferidos = static_cast<int>(f.razao.size());
    r.diferencas = l.incoerencias;
    for (const VendaLivro& v : l.vendas)
        if (!v.fechada && !v.cancelada && !v.itens.isEmpty())
            r.diferencas << QStringLiteral("%1, venda %2: terminou o dia aberta com %3 linha(s)").arg(v.processo).arg(v.venda).arg(v.itens.size());
    return r;
}

// Each sale of the ledgers: situation, total, lines, payments, the register movement.
ResultadoConferencia conferirVendas(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    QSet<int> doRazao;
    for (const VendaLivro& v : l.vendas) {
        // The number is noted before the empty open sales are skipped, so that the last query of
        // this function does not take any known sale for a stray one.
        doRazao.insert(v.venda);
        if (!v.fechada && !v.cancelada && v.itens.isEmpty())
            continue;
        ++r.conferidos;
        QSqlQuery m = c.executar(QStringLiteral("SELECT SITUACAO, CAST(TOTAL AS VARCHAR(30)), CAST(COALESCE(DESCONTO, 0) AS VARCHAR(30)) "
                                                "FROM VENDAS_MASTER WHERE CODIGO = ?"),
                                 {v.venda});
        if (!m.next()) {
            r.diferencas << QStringLiteral("venda %1 (%2): ausente do banco").arg(v.venda).arg(v.processo);
            continue;
        }
        const QString sit = t(m.value(0));
        const Currency total = dinheiro(m.value(1));
        // Closing the result before the next query frees its cursor; the other queries of this
        // loop are finished in the same way.
        m.finish();
        // Cancellation takes precedence over closing, and a sale that is neither should be open,
        // which the table writes as 'X'.
        const QString esperada = v.cancelada ? s("C") : v.fechada ? s("F")
                                                                  : s("X");
        // With the wrong situation the further comparisons would repeat the same fault in other
        // words, so the sale ends with this one difference.
        if (sit != esperada) {
            r.diferencas << QStringLiteral("venda %1: situação '%2', o terminal registrou '%3'").arg(v.venda).arg(sit, esperada);
            continue;
        }
        // The lines, as the terminal rang them up.
        QMap<int, ItemLivro> banco;
        QSqlQuery d = c.executar(QStringLiteral("SELECT ITEM, ID_PRODUTO, COALESCE(FK_GRADE, 0), CAST(QTD AS VARCHAR(30)), "
                                                "CAST(PRECO AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) FROM VENDAS_DETALHE WHERE FKVENDA = ?"),
                                 {v.venda});
        while (d.next()) {
            ItemLivro i {d.value(0).toInt(), d.value(1).toInt(), d.value(2).toInt(), dinheiro(d.value(3)), dinheiro(d.value(4)),
                         dinheiro(d.value(5))};
            banco.insert(i.item, i);
        }
        d.finish();
        for (const ItemLivro& i : v.itens) {
            if (!banco.contains(i.item)) {
                r.diferencas << QStringLiteral("venda %1: a linha %2 (produto %3, %4) que o terminal lançou não está no banco")
                                    .arg(v.venda)
                                    .arg(i.item)
                                    .arg(i.produto)
                                    .arg(i.qtd.toString(3));
                continue;
            }
            // Taking the line out of the database's map leaves there, after the loop, exactly the
            // lines that the terminal did not record.
            const ItemLivro b = banco.take(i.item);
            // The line's total is left out of the comparison because the payment may have spread a
            // discount over it; the product, quantity and unit price are not affected by that.
            if (b.produto != i.produto || b.qtd != i.qtd || b.preco != i.preco)
                r.diferencas << QStringLiteral("venda %1, linha %2: banco produto %3 qtd %4 preço %5; terminal produto %6 qtd %7 preço %8")
                                    .arg(v.venda)
                                    .arg(i.item)
                                    .arg(b.produto)
                                    .arg(b.qtd.toString(3), b.preco.toString(2))
                                    .arg(i.produto)
                                    .arg(i.qtd.toString(3), i.preco.toString(2));
            // The variant is compared when the terminal recorded one. A recorded 0 says nothing
            // about the database's variant.
            if (i.grade > 0 && b.grade != i.grade)
                r.diferencas << QStringLiteral("venda %1, linha %2: variante %3, o terminal escolheu %4").arg(v.venda).arg(i.item).arg(b.grade).arg(i.grade);
        }
        for (const ItemLivro& b : std::as_const(banco))
            r.diferencas << QStringLiteral("venda %1: a linha %2 (produto %3, %4) do banco o terminal não lançou")
                                .arg(v.venda)
                                .arg(b.item)
                                .arg(b.produto)
                                .arg(b.qtd.toString(3));
        if (!v.fechada)
            continue;
        // Total, payments and the register's movement of a closed sale.
        const Currency esperado = campo(v.pagamento, "total");
        if (total != esperado)
            r.diferencas << QStringLiteral("venda %1: total %2, o terminal pagou %3").arg(v.venda).arg(total.toString(2), esperado.toString(2));
        Currency linhas;
        for (const ItemLivro& i : v.itens)
            linhas += i.total;
        const Currency desconto = campo(v.pagamento, "desconto");
        // The lines keep up to four decimals, so the rounding is done once on the final result:
        // lines of 10.005 and 2.50 less a discount of 0.50 make 12.005, which rounds to 12.01.
        // Rounding each line first could give another cent.
        if (centavos(linhas - desconto) != esperado)
            r.diferencas << QStringLiteral("venda %1: as linhas somam %2, menos o desconto %3, e o total pago foi %4")
                                .arg(v.venda)
                                .arg(linhas.toString(2), desconto.toString(2), esperado.toString(2));
        QHash<int, Currency> formas;
        // The same method may appear more than once in a payment, so its amounts are added before
        // being compared, and the database's rows below are added in the same way.
        for (const QJsonValue& x : v.pagamento.value(s("formas")).toArray())
            formas[x.toObject().value(s("forma")).toInt()] += campo(x.toObject(), "valor");
        QHash<int, Currency> pagas;
        Currency troco;
        QSqlQuery p = c.executar(QStringLiteral("SELECT ID_FORMA, CAST(VALOR AS VARCHAR(30)), CAST(COALESCE(TROCO, 0) AS VARCHAR(30)) "
                                                "FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND VALOR > 0"),
                                 {v.venda});
        while (p.next()) {
            pagas[p.value(0).toInt()] += dinheiro(p.value(1));
            troco += dinheiro(p.value(2));
        }
        p.finish();
        // Walks the methods that the terminal recorded with a positive amount. The sum of all
        // payment rows against the sale's total is held by one of the rules in kRegrasDocumentos.
        for (auto it = formas.cbegin(); it != formas.cend(); ++it)
            if (it.value() > Currency() && pagas.value(it.key()) != it.value())
                r.diferencas << QStringLiteral("venda %1: forma %2 paga %3 no banco, %4 no terminal")
                                    .arg(v.venda)
                                    .arg(it.key())
                                    .arg(pagas.value(it.key()).toString(2), it.value().toString(2));
        if (troco != campo(v.pagamento, "troco"))
            r.diferencas << QStringLiteral("venda %1: troco %2 no banco, %3 dado pelo terminal")
                                .arg(v.venda)
                                .arg(troco.toString(2), campo(v.pagamento, "troco").toString(2));
        // The rows are collected first because their number matters: a closed sale must have
        // exactly one register movement, for its whole total. None and several are both reported
        // with the count.
        const QList<QVariant> movimentos = [&] {
            QList<QVariant> x;
            QSqlQuery q = c.executar(QStringLiteral("SELECT CAST(ENTRADA AS VARCHAR(30)) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?"), {v.venda});
            while (q.next())
                x << q.value(0);
            return x;
        }();
        if (movimentos.size() != 1)
            r.diferencas << QStringLiteral("venda %1: %2 movimento(s) de caixa").arg(v.venda).arg(movimentos.size());
        else if (dinheiro(movimentos.first()) != esperado)
            r.diferencas << QStringLiteral("venda %1: movimento de caixa %2, o total pago foi %3")
                                .arg(v.venda)
                                .arg(dinheiro(movimentos.first()).toString(2), esperado.toString(2));
        // The receivables the payment screen said it wrote (a sale returned since is left to the
        // per-person book, which follows the reversal).
        bool devolvida = false;
        // Any return of this sale counts, even a partial one, because the reversal may have
        // changed its receivables.
        for (const QJsonObject& o : l.operacoes)
            devolvida = devolvida || (o.value(s("op")).toString().startsWith(QLatin1String("devolucao-venda")) && o.value(s("venda")).toInt() == v.venda);
        const Currency parcelas = aReceberDaVenda(v);
        // Adds the original values of the titles, not what is still open, so instalments received
        // since the sale do not disturb the comparison.
        const Currency receber = dinheiro(c.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR), 0) AS VARCHAR(30)) FROM CRECEBER WHERE FK_VENDA = ?"),
                                                  {v.venda}));
        if (receber != parcelas && !devolvida)
            r.diferencas << QStringLiteral("venda %1: contas a receber %2, pago a prazo e em cartão %3").arg(v.venda).arg(receber.toString(2), parcelas.toString(2));
    }
    // The terminals sold nothing the ledgers do not know.
    QSqlQuery q = c.executar(QStringLiteral("SELECT V.CODIGO, V.SITUACAO, V.FK_USUARIO FROM VENDAS_MASTER V WHERE V.FK_USUARIO >= 100 "
                                            "AND V.FK_USUARIO < 200 AND (V.SITUACAO IN ('F', 'C') OR EXISTS (SELECT 1 FROM VENDAS_DETALHE D "
                                            "WHERE D.FKVENDA = V.CODIGO))"));
    // The query covers users 100 to 199, and takes open sales only if they have lines. An open
    // sale without lines is accepted here just as it is at the top of the function.
    while (q.next())
        if (!doRazao.contains(q.value(0).toInt()))
            r.diferencas << QStringLiteral("venda %1 ('%2', operador %3) no banco sem registro em razão algum")
                                .arg(q.value(0).toInt())
                                .arg(t(q.value(1)))
                                .arg(q.value(2).toInt());
    return r;
}

// Each closed sale has one NFC-e, authorised under the key the terminal was told, whose
// authorised XML carries the sale's lines, and whose stored lines are the XML's.
ResultadoConferencia conferirNFCe(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    for (const VendaLivro& v : l.vendas) {
        if (!v.fechada)
            continue;
        ++r.conferidos;
        QSqlQuery q = c.executar(QStringLiteral("SELECT CODIGO, SITUACAO, CHAVE, NUMERO, XML FROM NFCE_MASTER WHERE FK_VENDA = ?"), {v.venda});
        // All rows are read before judging, so the difference can tell how many documents the sale
        // has. With none or several there is no single one to compare, and the sale is left at
        // that.
        QList<QVariantList> docs;
        while (q.next())
            docs << QVariantList {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
        q.finish();
        if (docs.size() != 1) {
            r.diferencas << QStringLiteral("venda %1 com %2 NFC-e").arg(v.venda).arg(docs.size());
            continue;
        }
        const int codigo = docs[0][0].toInt();
        const QString situacao = t(docs[0][1]), chave = t(docs[0][2]), xml = docs[0][4].toString();
        const int numero = docs[0][3].toInt();
        // Situation "T" is the authorised one. Any other ends the checks of this sale, since a key
        // and an authorised XML cannot be expected for it.
        if (situacao != QLatin1String("T")) {
            r.diferencas << QStringLiteral("venda %1: NFC-e %2 na situação '%3'").arg(v.venda).arg(numero).arg(situacao);
            continue;
        }
        // The terminal's key and number may have been replaced by lerContingencia, so a document
        // sent later is compared with the last answer and not with the first.
        if (chave != v.chave || numero != v.numeroNFCe)
            r.diferencas << QStringLiteral("venda %1: NFC-e %2 chave %3 no banco; o terminal foi informado do número %4, chave %5")
                                .arg(v.venda)
                                .arg(numero)
                                .arg(chave)
                                .arg(v.numeroNFCe)
                                .arg(v.chave);
        // This looks in the request log, while the comparison of lines further down uses the
        // authority's store. A number that differs from the one inside the key is reported
        // separately.
        if (!f.autoridade.autorizadas.contains(chave))
            r.diferencas << QStringLiteral("venda %1: a chave %2 (número %3) não foi autorizada pela SEFAZ").arg(v.venda).arg(chave).arg(numero);
        else if (f.autoridade.autorizadas.value(chave) != numero)
            r.diferencas << QStringLiteral("venda %1: chave %2 autorizada com outro número").arg(v.venda).arg(chave);
        if (f.autoridade.canceladas.contains(chave))
            r.diferencas << QStringLiteral("venda %1: a chave %2 foi cancelada na SEFAZ").arg(v.venda).arg(chave);
        // The stored document must bear the key in both places: as the parameter of the QR code
        // address and as the Id of the signed element. A row whose key was changed while its
        // document was not is found this way.
        if (!xml.contains(QStringLiteral("p=") + chave) || !xml.contains(QStringLiteral("Id=\"NFe") + chave + u'"'))
            r.diferencas << QStringLiteral("venda %1: o documento gravado (QR code impresso) não traz a chave %2").arg(v.venda).arg(chave);
        // The authorised XML against the sale's lines, and the stored lines against the XML.
        const auto it = f.autoridade.documentos.constFind(chave);
        // An empty collection means that no documents of the authority were loaded, and the XML
        // part is then passed over silently. When there are some, one that is missing is a
        // difference.
        if (it == f.autoridade.documentos.cend()) {
            if (!f.autoridade.documentos.isEmpty())
                r.diferencas << QStringLiteral("venda %1: a SEFAZ não guarda o XML da chave %2").arg(v.venda).arg(chave);
            continue;
        }
        // Quantities are added per product on all three sides, so a product split over several
        // lines, or lines in another order, does not count as a difference. An XML item that is
        // not in the catalogue falls under product 0.
        QMap<int, Currency> xmlQtd, vendaQtd, bancoQtd;
        Currency xmlTotal;
        for (const ItemAutoridade& i : it->itens) {
            xmlQtd[produtoDoItem(i)] += i.qtd;
            xmlTotal += i.vProd - i.vDesc;
        }
        for (const ItemLivro& i : v.itens)
            vendaQtd[i.produto] += i.qtd;
        // In NFCE_DETALHE the column FKVENDA holds the code of the NFC-e, not the number of the
        // sale, which is why codigo is bound here.
        QSqlQuery n = c.executar(QStringLiteral("SELECT ID_PRODUTO, CAST(QTD AS VARCHAR(30)) FROM NFCE_DETALHE WHERE FKVENDA = ?"), {codigo});
        while (n.next())
            bancoQtd[n.value(0).toInt()] += dinheiro(n.value(1));
        n.finish();
        // Two passes describe the difference: the first goes over the sale's products whose
        // quantity is not the same in the XML, the second adds the products that appear in the XML
        // alone. One pass over either side would miss the other's extra products.
        if (xmlQtd != vendaQtd) {
            QStringList l2;
            for (auto x = vendaQtd.cbegin(); x != vendaQtd.cend(); ++x)
                if (xmlQtd.value(x.key()) != x.value())
                    l2 << QStringLiteral("produto %1: XML %2, venda %3").arg(x.key()).arg(xmlQtd.value(x.key()).toString(3), x.value().toString(3));
            for (auto x = xmlQtd.cbegin(); x != xmlQtd.cend(); ++x)
                if (!vendaQtd.contains(x.key()))
                    l2 << QStringLiteral("produto %1: XML %2, venda 0").arg(x.key()).arg(x.value().toString(3));
            r.diferencas << QStringLiteral("venda %1: o XML autorizado (NFC-e %2) não traz as linhas da venda: %3").arg(v.venda).arg(numero).arg(l2.join(QStringLiteral("; ")));
        }
        // Compares the stored lines with the XML and not with the sale, so a fault in storing the
        // document can be told from a fault in building it.
        if (bancoQtd != xmlQtd) {
            QStringList l2;
            for (auto x = bancoQtd.cbegin(); x != bancoQtd.cend(); ++x)
                if (xmlQtd.value(x.key()) != x.value())
                    l2 << QStringLiteral("produto %1: banco %2, XML %3").arg(x.key()).arg(x.value().toString(3), xmlQtd.value(x.key()).toString(3));
            for (auto x = xmlQtd.cbegin(); x != xmlQtd.cend(); ++x)
                if (!bancoQtd.contains(x.key()))
                    l2 << QStringLiteral("produto %1: banco 0, XML %2").arg(x.key()).arg(x.value().toString(3));
            r.diferencas << QStringLiteral("venda %1: as linhas gravadas da NFC-e %2 diferem do XML autorizado: %3").arg(v.venda).arg(numero).arg(l2.join(QStringLiteral("; ")));
        }
        // The declared total may equal the sum of the lines exactly or after rounding to the cent:
        // lines adding up to 12.005 agree with a declared 12.01.
        if (xmlTotal - it->vNF != Currency() && centavos(xmlTotal) != it->vNF)
            r.diferencas << QStringLiteral("venda %1: o XML autorizado soma %2 nas linhas e declara %3").arg(v.venda).arg(xmlTotal.toString(2), it->vNF.toString(2));
        if (it->vNF != campo(v.pagamento, "total"))
            r.diferencas << QStringLiteral("venda %1: a NFC-e %2 declara %3, o terminal cobrou %4")
                                .arg(v.venda)
                                .arg(numero)
                                .arg(it->vNF.toString(2), campo(v.pagamento, "total").toString(2));
        // The taxes the shop set for each product.
        for (const ItemAutoridade& i : it->itens) {
            const int p = produtoDoItem(i);
            const TributacaoProduto tr = tributacaoProduto(p);
            // Only the last two digits are compared, on both sides, because the code may be
            // written with a leading origin digit: "060" and "60" are the same. The rate is a
            // whole percentage in the shop's table, and an item without a rate tag reads as zero.
            const QString cst = i.cst.size() == 2 ? i.cst : i.cst.right(2);
            if (i.cfop != QLatin1String(tr.cfop) || cst != QString::fromLatin1(tr.cst).right(2) || i.pICMS != Currency::fromInt(tr.aliquota))
                r.diferencas << QStringLiteral("venda %1, produto %2: a NFC-e declara CFOP %3, CST %4, %5 %; o cadastro diz CFOP %6, CST %7, %8 %")
                                    .arg(v.venda)
                                    .arg(p)
                                    .arg(i.cfop, i.cst, i.pICMS.toString(2), QString::fromLatin1(tr.cfop), QString::fromLatin1(tr.cst))
                                    .arg(tr.aliquota);
        }
    }
    return r;
}

// No number of the NFC-e series is used twice, here or at the authority, and every number up to
// the last has a document: authorised, or cancelled or voided (a gap explained).
ResultadoConferencia conferirNumeracao(FontesConferencia& f)
{
    ResultadoConferencia r;
    // Each number maps to the list of its documents as "situation:key". More than one entry is a
    // repeated number, and a number between 1 and the highest without an entry is a gap.
    QMap<int, QStringList> porNumero;
    QSqlQuery q = f.dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO, SITUACAO, CHAVE, SERIE FROM NFCE_MASTER WHERE NUMERO IS NOT NULL ORDER BY NUMERO"));
    QSet<QString> series;
    while (q.next()) {
        porNumero[q.value(0).toInt()] << t(q.value(1)) + u':' + t(q.value(2));
        series << t(q.value(3));
    }
    // The numbers are mapped without their series, so the rest of the check makes sense for a
    // single series. A second one is reported instead of being numbered apart.
    if (series.size() > 1)
        r.diferencas << QStringLiteral("mais de uma série em uso: %1").arg(QStringList(series.begin(), series.end()).join(u','));
    // With no documents the last number is 0 and the loop does not run. Any number that the
    // authority authorised is then caught by the loop at the end.
    const int ultimo = porNumero.isEmpty() ? 0 : porNumero.lastKey();
    for (int n = 1; n <= ultimo; ++n) {
        ++r.conferidos;
        const QStringList docs = porNumero.value(n);
        if (docs.isEmpty()) {
            r.diferencas << QStringLiteral("número %1: lacuna sem inutilização nem documento").arg(n);
            continue;
        }
        if (docs.size() > 1) {
            r.diferencas << QStringLiteral("número %1 usado %2 vezes: %3").arg(n).arg(docs.size()).arg(docs.join(u' '));
            continue;
        }
        // The text is cut at the first colon: "T:3525" gives the situation "T" and the key "3525".
        // A document without a key leaves an empty one.
        const QString situacao = docs.first().section(u':', 0, 0), chave = docs.first().section(u':', 1);
        if (situacao != QLatin1String("T") && situacao != QLatin1String("C") && situacao != QLatin1String("I"))
            r.diferencas << QStringLiteral("número %1 na situação '%2' (nem autorizado, nem cancelado, nem inutilizado)").arg(n).arg(situacao);
        // For a number that the authority does not know the set is empty, and the two comparisons
        // below are passed over. This is the normal case of a voided number.
        const QSet<QString> naAutoridade = f.autoridade.chavesPorNumero.value(n);
        if (naAutoridade.size() > 1)
            r.diferencas << QStringLiteral("número %1 autorizado na SEFAZ sob %2 chaves").arg(n).arg(naAutoridade.size());
        if (!naAutoridade.isEmpty() && !naAutoridade.contains(chave))
            r.diferencas << QStringLiteral("número %1: a SEFAZ autorizou %2, o banco guarda %3").arg(n).arg(*naAutoridade.begin(), chave);
        if (situacao == QLatin1String("C") && !f.autoridade.canceladas.contains(chave))
            r.diferencas << QStringLiteral("número %1 cancelado no banco sem cancelamento na SEFAZ").arg(n);
    }
    // The main loop stops at the highest number in the database, so documents that the authority
    // holds beyond it have to be looked for separately.
    for (auto it = f.autoridade.chavesPorNumero.cbegin(); it != f.autoridade.chavesPorNumero.cend(); ++it)
        if (it.key() > ultimo)
            r.diferencas << QStringLiteral("número %1 autorizado na SEFAZ e ausente do banco").arg(it.key());
    return r;
}

// Lists the NFC-e still in situation 'O' at the end of the run; all of them should have been sent
// by then. The count covers the whole table, so a clean result still shows how many documents were
// looked at.
ResultadoConferencia conferirContingencia(FontesConferencia& f)
{
    ResultadoConferencia r;
    r.conferidos = f.dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM NFCE_MASTER")).toInt();
    QSqlQuery q = f.dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, NUMERO, FK_VENDA, SUBSTITUIDA_POR FROM NFCE_MASTER WHERE SITUACAO = 'O' ORDER BY NUMERO"));
    while (q.next())
        r.diferencas << QStringLiteral("NFC-e %1 (número %2, venda %3, substituída por %4) ainda em contingência")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toInt())
                            .arg(q.value(2).toInt())
                            .arg(q.value(3).toInt());
    return r;
}

// The rows of a drawer session as the database holds them: its cash-register movements (the
// float, supplies and withdrawals), the cash payments of its closed sales net of change and the
// instalments it received in cash.
struct LinhasDaGaveta {
    // The five parts mirror SessaoLivro::gaveta() with the instalments received in cash added,
    // because the database's closing has to account for them too.
    Currency abertura, suprimentos, sangrias, vendas, recebimentos;
    Currency soma() const { return abertura + suprimentos - sangrias + vendas + recebimentos; }
};

// Reads one drawer by its operator and batch. The rows tied to a sale are excluded from the first
// query, since the sales are taken from their payments below and would otherwise be counted twice.
LinhasDaGaveta linhasDaGaveta(TConexao& c, int usuario, int lote)
{
    LinhasDaGaveta g;
    QSqlQuery q = c.executar(QStringLiteral("SELECT TRIM(COALESCE(HISTORICO, '')), CAST(COALESCE(ENTRADA, 0) AS VARCHAR(30)), "
                                            "CAST(COALESCE(SAIDA, 0) AS VARCHAR(30)) FROM CONTAS_MOVIMENTO "
                                            "WHERE ID_USUARIO = ? AND LOTE = ? AND COALESCE(FKVENDA, 0) = 0"),
                             {usuario, lote});
    // Entries are told apart by their description: the exact text "ABERTURA DE CAIXA" is the float
    // and any other entry counts as a supply. Rewording that text in the program would move the
    // float into the supplies. All exits are withdrawals.
    while (q.next()) {
        (q.value(0).toString() == QLatin1String("ABERTURA DE CAIXA") ? g.abertura : g.suprimentos) += dinheiro(q.value(1));
        g.sangrias += dinheiro(q.value(2));
    }
    // Counts closed sales and payment methods of type 'D', net of change: a payment of 50 with 12
    // of change leaves 38 in the drawer.
    g.vendas = dinheiro(c.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(P.VALOR - COALESCE(P.TROCO, 0)), 0) AS VARCHAR(30)) FROM VENDAS_FPG P "
                                               "JOIN VENDAS_MASTER V ON V.CODIGO = P.VENDAS_MASTER JOIN FORMA_PAGAMENTO F ON F.CODIGO = P.ID_FORMA "
                                               "WHERE V.FK_USUARIO = ? AND V.LOTE = ? AND V.SITUACAO = 'F' AND P.VALOR > 0 AND F.TIPO = 'D'"),
                                {usuario, lote}));
    g.recebimentos = dinheiro(c.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(R.VALOR_RECEBIDO), 0) AS VARCHAR(30)) FROM CRRECEBIMENTO R "
                                                     "JOIN FORMA_PAGAMENTO F ON F.CODIGO = R.FK_FORMA_PGTO "
                                                     "WHERE R.FKUSUARIO = ? AND R.ID_SUBCAIXA = ? AND F.TIPO = 'D'"),
                                      {usuario, lote}));
    return g;
}

// Each session: the cash the drawer held by the terminal's own count, against the closing the
// program stored and the cash-book rows of the closing.
ResultadoConferencia conferirCaixas(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    for (const SessaoLivro& se : l.sessoes) {
        ++r.conferidos;
        const QString quem = QStringLiteral("%1, dia %2 (lote %3)").arg(se.processo).arg(se.dia).arg(se.lote);
        // Without a closing there is no count and no stored summary to compare, so the session is
        // reported with the cash its ledger leads to, and the rest is skipped.
        if (!se.fechada) {
            r.diferencas << QStringLiteral("%1: sessão não fechada (gaveta %2)").arg(quem, se.gaveta().toString(2));
            continue;
        }
        // Both figures come from the terminal: the counted cash and the sum of its own operations.
        // This shows a terminal that contradicts itself before the database is consulted.
        if (se.contado != se.gaveta())
            r.diferencas << QStringLiteral("%1: o terminal contou %2, o razão soma %3").arg(quem, se.contado.toString(2), se.gaveta().toString(2));
        // The number after the first letter of the process is the terminal, so "t3" gives 3, from
        // which the operator's code is derived.
        const int usuario = operadorDoTerminal(se.processo.mid(1).toInt());
        const QVariant fechado = c.valor(QStringLiteral("SELECT CAST(SAIDA AS VARCHAR(30)) FROM RESUMO_CAIXA WHERE USUARIO = ? AND LOTE = ? AND FLAG = 'B'"),
                                         {usuario, se.lote});
        // An invalid value means that no closing row exists for the operator and batch, which is
        // different from a closing of zero; dinheiro alone would not tell them apart.
        if (!fechado.isValid())
            r.diferencas << QStringLiteral("%1: o banco não guarda o fechamento (contado %2)").arg(quem, se.contado.toString(2));
        else if (dinheiro(fechado) != se.contado)
            r.diferencas << QStringLiteral("%1: fechamento %2 no banco, o terminal contou %3").arg(quem, dinheiro(fechado).toString(2), se.contado.toString(2));
        // The program's own expectation of the drawer agreed with the count: no shortage or surplus.
        QSqlQuery q = c.executar(QStringLiteral("SELECT HISTORICO, CAST(ENTRADA - SAIDA AS VARCHAR(30)) FROM CAIXA WHERE DOC = ? AND "
                                                "ID_USUARIO = ? AND (HISTORICO STARTING WITH 'FECHAMENTO DO CX' OR HISTORICO STARTING WITH "
                                                "'QUEBRA DE CAIXA' OR HISTORICO STARTING WITH 'SOBRA DE CAIXA') AND EMISSAO = "
                                                "(SELECT CAST(DATA_HORA AS DATE) FROM RESUMO_CAIXA WHERE USUARIO = ? AND LOTE = ? AND FLAG = 'B')"),
                                 {QString(QStringLiteral("CX.") + QString::number(se.conta > 0 ? se.conta : contaDoTerminal(se.processo.mid(1).toInt()))),
                                  usuario, usuario, se.lote});
        // The query brings the closing row and any shortage or surplus row of the same day. The
        // closing is expected; the other two are written when the program reckoned a different
        // drawer, so their mere presence is a difference. Without an account from the opening, the
        // terminal's fixed one is used.
        while (q.next()) {
            const QString h = q.value(0).toString();
            if (!h.startsWith(QLatin1String("FECHAMENTO DO CX")))
                r.diferencas << QStringLiteral("%1: o livro caixa registra \"%2\" de %3 (o programa esperava outra gaveta)").arg(quem, h, dinheiro(q.value(1)).toString(2));
        }
        // The session's own rows: the float, supplies and withdrawals of the drawer, the cash of its
        // closed sales net of change and the instalments received in cash, each against what the
        // terminal did, and their sum against the closing stored.
        const LinhasDaGaveta g = linhasDaGaveta(c, usuario, se.lote);
        // Compares one part of the drawer at a time, so that two errors that cancel each other in
        // the sum are still seen. The name goes through UTF-8, unlike s(), and may have accents.
        const auto parte = [&](const char* nome, Currency banco, Currency razao) {
            if (banco != razao)
                r.diferencas << QStringLiteral("%1: %2 %3 nas linhas do caixa, o terminal fez %4").arg(quem, QString::fromUtf8(nome), banco.toString(2), razao.toString(2));
        };
        parte("abertura", g.abertura, se.abertura);
        parte("suprimentos", g.suprimentos, se.suprimentos);
        parte("sangrias", g.sangrias, se.sangrias);
        parte("vendas em dinheiro", g.vendas, se.vendas);
        // The sum includes the instalments received, which have no counterpart in the terminal's
        // ledger and therefore no comparison of their own above.
        if (fechado.isValid() && g.soma() != dinheiro(fechado))
            r.diferencas << QStringLiteral("%1: as linhas do caixa (operador %2) somam %3 (abertura %4, suprimentos %5, sangrias %6, vendas em dinheiro "
                                           "%7, recebimentos %8) e o fechamento guarda %9")
                                .arg(quem)
                                .arg(usuario)
                                .arg(g.soma().toString(2), g.abertura.toString(2), g.suprimentos.toString(2), g.sangrias.toString(2),
                                     g.vendas.toString(2), g.recebimentos.toString(2), dinheiro(fechado).toString(2));
    }
    return r;
}

QString nomeProduto(int p)
{
    return QStringLiteral("produto %1").arg(p);
}

// Serves the physical and the fiscal stock, which start from the same initial quantity and follow
// different movements. Services are left out, as they have no stock.
ResultadoConferencia conferirEstoque(FontesConferencia& f, bool fiscal)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    QSqlQuery q = f.dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, CAST(QTD_ATUAL AS VARCHAR(30)), CAST(QTD_FISCAL AS VARCHAR(30)) FROM PRODUTO WHERE SERVICO = 'N' ORDER BY CODIGO"));
    while (q.next()) {
        ++r.conferidos;
        const int p = q.value(0).toInt();
        const Currency inicial = f.estoqueInicial(p);
        const Currency banco = dinheiro(q.value(fiscal ? 2 : 1));
        // With an initial 100 and movements adding up to -3 the expected stock is 97. A product
        // without movements must still have its initial quantity, so changes that no ledger
        // explains are found too.
        const Currency esperado = inicial + (fiscal ? l.fiscal.value(p) : l.real.value(p));
        if (banco != esperado)
            r.diferencas << QStringLiteral("%1: estoque%2 %3, esperado %4 (inicial %5, movimentado %6%7)")
                                .arg(nomeProduto(p), fiscal ? QStringLiteral(" fiscal") : QString(), banco.toString(3), esperado.toString(3),
                                     inicial.toString(3), (esperado - inicial).toString(3),
                                     fiscal || !l.origemReal.contains(p) ? QString() : QStringLiteral(", por último ") + l.origemReal.value(p));
    }
    // Variants are checked along with the physical stock alone, because the books keep no fiscal
    // movements for them.
    if (!fiscal) {
        q = f.dados.Conexao.executar(QStringLiteral("SELECT CODIGO, CAST(QTD AS VARCHAR(30)) FROM PRODUTO_GRADE ORDER BY CODIGO"));
        while (q.next()) {
            ++r.conferidos;
            const int g = q.value(0).toInt();
            const Currency esperado = f.estoqueInicialVariante(g) + l.grade.value(g);
            if (dinheiro(q.value(1)) != esperado)
                r.diferencas << QStringLiteral("variante %1: estoque %2, esperado %3").arg(g).arg(dinheiro(q.value(1)).toString(3), esperado.toString(3));
        }
    }
    return r;
}

// Compares the balance of every account in the cash book with the one expected from sessions,
// settlements, transfers and returns. The balance is the sum of entries less exits from zero, with
// no initial amount added.
ResultadoConferencia conferirCaixaPorConta(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    QHash<int, Currency> banco;
    QSqlQuery q = f.dados.Conexao.executar(QStringLiteral("SELECT FKCONTA, CAST(SUM(ENTRADA) - SUM(SAIDA) AS VARCHAR(30)) FROM CAIXA GROUP BY FKCONTA"));
    while (q.next())
        banco.insert(q.value(0).toInt(), dinheiro(q.value(1)));
    // The accounts of both sides are joined, and one that is missing on either side counts as zero
    // there. Unexpected rows in the database and expected ones that were not written both appear.
    QSet<int> contas(l.caixa.keyBegin(), l.caixa.keyEnd());
    for (auto it = banco.cbegin(); it != banco.cend(); ++it)
        contas.insert(it.key());
    QList<int> ordenadas(contas.begin(), contas.end());
    // A QSet has no stable order, so the codes are sorted to give the same report for the same
    // data.
    std::sort(ordenadas.begin(), ordenadas.end());
    for (int conta : ordenadas) {
        ++r.conferidos;
        if (banco.value(conta) != l.caixa.value(conta))
            r.diferencas << QStringLiteral("conta %1: saldo %2 no livro caixa, esperado %3").arg(conta).arg(banco.value(conta).toString(2), l.caixa.value(conta).toString(2));
    }
    return r;
}

// One function for both kinds of titles: receber chooses the expected balances, the table and the
// word used for the person. The amounts compared are what remains open per person, not the titles
// one by one, so two errors of opposite sign for one person cancel out.
ResultadoConferencia conferirTitulos(FontesConferencia& f, bool receber)
{
    const Livros& l = livros(f);
    const QHash<int, Currency>& esperado = receber ? l.receber : l.pagar;
    ResultadoConferencia r;
    QHash<int, Currency> banco;
    QSqlQuery q = f.dados.Conexao.executar(
        receber ? QStringLiteral("SELECT FKCLIENTE, CAST(SUM(VL_RESTANTE) AS VARCHAR(30)) FROM CRECEBER WHERE FKEMPRESA = 1 GROUP BY FKCLIENTE")
                : QStringLiteral("SELECT FKFORNECE, CAST(SUM(VL_RESTANTE) AS VARCHAR(30)) FROM CPAGAR WHERE FKEMPRESA = 1 GROUP BY FKFORNECE"));
    while (q.next())
        banco.insert(q.value(0).toInt(), dinheiro(q.value(1)));
    // As with the accounts, the people of both sides are joined, so a person with a balance on one
    // side alone is compared with zero.
    QSet<int> pessoas(esperado.keyBegin(), esperado.keyEnd());
    for (auto it = banco.cbegin(); it != banco.cend(); ++it)
        pessoas.insert(it.key());
    QList<int> ordem(pessoas.begin(), pessoas.end());
    std::sort(ordem.begin(), ordem.end());
    for (int p : ordem) {
        ++r.conferidos;
        if (banco.value(p) != esperado.value(p))
            r.diferencas << QStringLiteral("%1 %2: em aberto %3 no banco, esperado %4")
                                .arg(receber ? QStringLiteral("cliente") : QStringLiteral("fornecedor"))
                                .arg(p)
                                .arg(banco.value(p).toString(2), esperado.value(p).toString(2));
    }
    return r;
}

// The back office's documents: each NF-e as the authority holds it, the purchases and orders in
// the state the back office was told.
ResultadoConferencia conferirDocumentosRetaguarda(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    // Goes by the last description of each NF-e known to the back office. An NF-e that is not in
    // the table gives an empty situation and so differs from the one reported.
    for (auto it = l.nfes.cbegin(); it != l.nfes.cend(); ++it) {
        ++r.conferidos;
        const QJsonObject& n = it.value();
        const QString sit = n.value(s("situacao")).toString();
        const QString chave = n.value(s("chave")).toString();
        const QString banco = t(c.valor(QStringLiteral("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = ?"), {it.key()}));
        if (banco != sit)
            r.diferencas << QStringLiteral("NF-e %1 (número %2): situação '%3' no banco, a retaguarda foi informada de '%4'")
                                .arg(it.key())
                                .arg(n.value(s("numero")).toInt())
                                .arg(banco, sit);
        // For an authorised NF-e, the log must show the authorisation and no cancellation, and the
        // XML must have the quantities typed for each product. The XML part is skipped if the
        // store does not have the document.
        if (sit == QLatin1String("2")) {
            if (!f.autoridade.autorizadas.contains(chave))
                r.diferencas << QStringLiteral("NF-e %1: autorizada no banco, a SEFAZ não autorizou a chave %2").arg(it.key()).arg(chave);
            if (f.autoridade.canceladas.contains(chave))
                r.diferencas << QStringLiteral("NF-e %1: a SEFAZ cancelou a chave %2, o banco a tem autorizada").arg(it.key()).arg(chave);
            const auto d = f.autoridade.documentos.constFind(chave);
            if (d != f.autoridade.documentos.cend()) {
                QMap<int, Currency> xml, livro;
                for (const ItemAutoridade& i : d->itens)
                    xml[produtoDoItem(i)] += i.qtd;
                for (const QJsonValue& v : n.value(s("itens")).toArray())
                    livro[v.toObject().value(s("produto")).toInt()] += campo(v.toObject(), "qtd");
                if (xml != livro)
                    r.diferencas << QStringLiteral("NF-e %1: o XML autorizado não traz os itens digitados").arg(it.key());
            }
        } else if (sit == QLatin1String("3")) {
            if (!f.autoridade.canceladas.contains(chave))
                r.diferencas << QStringLiteral("NF-e %1: cancelada no banco sem o cancelamento na SEFAZ").arg(it.key());
        } else if (!chave.isEmpty() && f.autoridade.autorizadas.contains(chave) && !f.autoridade.canceladas.contains(chave)) {
            // Reached for situations other than "2" and "3". It finds the NF-e that the authority
            // accepted while the shop did not learn of it, for instance because the answer was
            // lost.
            r.diferencas << QStringLiteral("NF-e %1: a SEFAZ autorizou a chave %2, o banco a tem na situação '%3'").arg(it.key()).arg(chave, sit);
        }
    }
    for (const QJsonObject& o : l.operacoes) {
        const QString op = o.value(s("op")).toString();
        if (op == QLatin1String("nfe-carta") && o.value(s("estado")).toString() == QLatin1String("feito")) {
            ++r.conferidos;
            const QString chave = o.value(s("chave")).toString();
            // The sequence number must be among those the authority registered for the key. A
            // second letter is therefore not covered by the first one's registration.
            if (!f.autoridade.cartas.value(chave).contains(o.value(s("sequencia")).toInt()))
                r.diferencas << QStringLiteral("NF-e %1: carta de correção %2 sem registro na SEFAZ").arg(o.value(s("nfe")).toInt()).arg(o.value(s("sequencia")).toInt());
        }
        if ((op == QLatin1String("compra-digitada") || op == QLatin1String("compra-xml")) && o.value(s("estado")).toString() == QLatin1String("feito")) {
            ++r.conferidos;
            const int compra = o.value(s("compra")).toInt();
            const QString sit = t(c.valor(QStringLiteral("SELECT STATUS FROM COMPRA WHERE ID = ?"), {compra}));
            // The situation comes from the merged operation, and the comparison is made for
            // purchases that the back office completed. A purchase missing from the table gives an
            // empty situation and is reported here.
            if (sit != o.value(s("situacao")).toString())
                r.diferencas << QStringLiteral("compra %1: situação '%2', a retaguarda a finalizou").arg(compra).arg(sit);
            // The number of lines and the quantities per product are two separate checks: a
            // product split in two lines keeps its quantity but changes the count.
            const int linhasBanco = c.valor(QStringLiteral("SELECT COUNT(*) FROM COMPRA_ITENS WHERE FK_COMPRA = ?"), {compra}).toInt();
            if (linhasBanco != o.value(s("itens")).toArray().size())
                r.diferencas << QStringLiteral("compra %1: %2 linha(s) no banco, %3 lançada(s)").arg(compra).arg(linhasBanco).arg(o.value(s("itens")).toArray().size());
            // Each line moved the stock by what the back office typed: its quantity, per product.
            QMap<int, Currency> banco, lancado;
            QSqlQuery q = c.executar(QStringLiteral("SELECT FK_PRODUTO, CAST(QTD AS VARCHAR(30)) FROM COMPRA_ITENS WHERE FK_COMPRA = ?"), {compra});
            while (q.next())
                banco[q.value(0).toInt()] += dinheiro(q.value(1));
            q.finish();
            for (const QJsonValue& v : o.value(s("itens")).toArray())
                lancado[v.toObject().value(s("produto")).toInt()] += campo(v.toObject(), "qtd");
            // The first loop finds quantities that differ and products that the back office did
            // not enter; the second finds the products that are missing from the database.
            for (auto it = banco.cbegin(); it != banco.cend(); ++it)
                if (lancado.value(it.key()) != it.value())
                    r.diferencas << QStringLiteral("compra %1, produto %2: quantidade %3 no banco, a retaguarda lançou %4")
                                        .arg(compra)
                                        .arg(it.key())
                                        .arg(it.value().toString(3), lancado.value(it.key()).toString(3));
            for (auto it = lancado.cbegin(); it != lancado.cend(); ++it)
                if (!banco.contains(it.key()))
                    r.diferencas << QStringLiteral("compra %1, produto %2: a retaguarda lançou %3, o banco não tem a linha").arg(compra).arg(it.key()).arg(it.value().toString(3));
        }
        if (op.startsWith(QLatin1String("devolucao-")) && o.value(s("estado")).toString() == QLatin1String("feito")) {
            // A return finished as the back office was told, with its total.
            ++r.conferidos;
            // The prefix covers both kinds of return, kept in two tables. The kind also picks the
            // query; everything after it is the same for both.
            const bool compra = op == QLatin1String("devolucao-compra");
            QSqlQuery q = c.executar(compra ? QStringLiteral("SELECT SITUACAO, CAST(TOTAL AS VARCHAR(30)) FROM DEVOLUCA_COMPRA_M WHERE CODIGO = ?")
                                            : QStringLiteral("SELECT SITUACAO, CAST(TOTAL AS VARCHAR(30)) FROM DEVOLUCAO_MASTER WHERE CODIGO = ?"),
                                     {o.value(s("devolucao")).toInt()});
            // A return must be in situation "F". Its total is compared when the ledger line has
            // one, because an absent total would read as zero and give a false difference.
            if (!q.next())
                r.diferencas << QStringLiteral("devolução %1 (%2): ausente do banco").arg(o.value(s("devolucao")).toInt()).arg(op);
            else if (t(q.value(0)) != QLatin1String("F") || (o.contains(s("total")) && dinheiro(q.value(1)) != campo(o, "total")))
                r.diferencas << QStringLiteral("devolução %1 (%2): situação '%3', total %4; a retaguarda a finalizou com %5")
                                    .arg(o.value(s("devolucao")).toInt())
                                    .arg(op, t(q.value(0)), dinheiro(q.value(1)).toString(2), campo(o, "total").toString(2));
        }
        if (op == QLatin1String("compra-xml") && o.value(s("estado")).toString() == QLatin1String("feito")) {
            // The purchase carries what the supplier's document says.
            QMap<int, Currency> nota, compra;
            for (const QJsonValue& v : o.value(s("linhas")).toArray())
                nota[v.toObject().value(s("produto")).toInt()] += campo(v.toObject(), "qtd");
            for (const QJsonValue& v : o.value(s("itens")).toArray())
                compra[v.toObject().value(s("produto")).toInt()] += campo(v.toObject(), "qtd");
            // The supplier's lines and the purchase's items are both taken from the ledger, so
            // this checks the import itself; the database was compared with the items further up.
            if (nota != compra)
                r.diferencas << QStringLiteral("compra %1: os itens não são os da NF-e %2 do fornecedor").arg(o.value(s("compra")).toInt()).arg(o.value(s("chave")).toString());
            if (campo(o, "total") != campo(o, "totalNota"))
                r.diferencas << QStringLiteral("compra %1: total %2, a NF-e %3 do fornecedor soma %4")
                                    .arg(o.value(s("compra")).toInt())
                                    .arg(campo(o, "total").toString(2), o.value(s("chave")).toString(), campo(o, "totalNota").toString(2));
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Each document against its own lines and its money

// A rule a document keeps within itself, as a query returning the rows that break it (every
// column text, exact) and the row of the difference each one makes. The products of a quantity
// and a price are worked out by the database in their full scale; a line's value may differ from
// it by the rounding to the cent only.
struct RegraDocumento {
    // The position of a column in the SELECT is its index in the text list given to linha. Adding
    // or moving a column therefore means changing the indexes in the function beside it.
    const char* sql;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    QString (*linha)(const QStringList& c);
};

// Builds the cast by joining adjacent string literals, so the argument must be a literal or
// another macro that expands to literals. The result is text, which keeps the decimals as the
// database has them.
#define QUOREL_TXT(x) "CAST(" x " AS VARCHAR(40))"
// Turns NULL into 0 inside the query. Without it a comparison with NULL would be neither true nor
// false, and a row with a missing amount would escape the rule.
#define QUOREL_Z(x) "COALESCE(" x ", 0)"

const RegraDocumento kRegrasDocumentos[] = {
    // A closed sale's lines: the item's value is the quantity times the price; its total the value
    // less its share of the discount plus its share of the charge.
    {"SELECT D.FKVENDA, D.ITEM, " QUOREL_TXT("D.QTD") ", " QUOREL_TXT("D.PRECO") ", " QUOREL_TXT("CAST(D.QTD AS NUMERIC(18,3)) * CAST(D.PRECO AS NUMERIC(18,2))") ", " QUOREL_TXT(QUOREL_Z("D.VALOR_ITEM")) ", " QUOREL_TXT(QUOREL_Z("D.VDESCONTO")) ", " QUOREL_TXT(QUOREL_Z("D.ACRESCIMO")) ", " QUOREL_TXT(QUOREL_Z("D.TOTAL")) " FROM VENDAS_DETALHE D JOIN VENDAS_MASTER V ON V.CODIGO = D.FKVENDA WHERE V.SITUACAO = 'F' "
                                                                                                                                                                                                                                                                                                                                   "AND (ABS(" QUOREL_Z("D.VALOR_ITEM") " - CAST(D.QTD AS NUMERIC(18,3)) * CAST(D.PRECO AS NUMERIC(18,2))) >= 0.01 "
                                                                                                                                                                                                                                                                                                                                                                        "OR " QUOREL_Z("D.TOTAL") " <> " QUOREL_Z("D.VALOR_ITEM") " - " QUOREL_Z("D.VDESCONTO") " + " QUOREL_Z("D.ACRESCIMO") ") ORDER BY D.FKVENDA, D.ITEM",
     [](const QStringList& c) {
    // The product has the rounding tolerance, but the second condition has none: the total must be
    // exactly the value less the discount plus the charge, all read from the same row.
    return QStringLiteral("venda %1, linha %2: quantidade x preço %3 x %4 = %5; a linha guarda valor %6, desconto %7, acréscimo %8, total %9")
        .arg(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
     }},
    // A closed sale's total: its lines' totals, and their values less the discount plus the charge.
    {"SELECT V.CODIGO, " QUOREL_TXT(QUOREL_Z("V.TOTAL")) ", " QUOREL_TXT("L.ITENS") ", " QUOREL_TXT("L.LINHAS") ", " QUOREL_TXT(QUOREL_Z("V.DESCONTO")) ", " QUOREL_TXT(QUOREL_Z("V.ACRESCIMO")) " FROM VENDAS_MASTER V JOIN (SELECT FKVENDA, SUM(" QUOREL_Z("VALOR_ITEM") ") AS ITENS, SUM(" QUOREL_Z("TOTAL") ") AS LINHAS FROM VENDAS_DETALHE GROUP BY FKVENDA) L ON L.FKVENDA = V.CODIGO WHERE V.SITUACAO = 'F' AND (" QUOREL_Z("V.TOTAL") " <> L.LINHAS OR " QUOREL_Z("V.TOTAL") " <> L.ITENS - " QUOREL_Z("V.DESCONTO") " + " QUOREL_Z("V.ACRESCIMO") ") ORDER BY V.CODIGO",
     [](const QStringList& c) {
    return QStringLiteral("venda %1: total %2; as linhas valem %3 e somam %4 nos totais, desconto %5, acréscimo %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]);
     }},
                     // A closed sale against its money: its payments net of change, and the drawer's rows of the sale.
    {"SELECT X.CODIGO, " QUOREL_TXT("X.TOTAL") ", " QUOREL_TXT("X.PAGO") ", " QUOREL_TXT("X.GAVETA") " FROM (SELECT V.CODIGO, V.LOTE, " QUOREL_Z("V.TOTAL") " AS TOTAL, (SELECT CAST(" QUOREL_Z("SUM(P.VALOR - " QUOREL_Z("P.TROCO") ")") " AS NUMERIC(18,2)) FROM VENDAS_FPG P WHERE P.VENDAS_MASTER = V.CODIGO AND P.VALOR > 0) AS PAGO, "
                                                                                                                                                                                                                                          "(SELECT " QUOREL_Z("SUM(" QUOREL_Z("M.ENTRADA") " - " QUOREL_Z("M.SAIDA") ")") " FROM CONTAS_MOVIMENTO M WHERE M.FKVENDA = V.CODIGO) AS GAVETA "
                                                                                                                                                                                                                                                                                                                          "FROM VENDAS_MASTER V WHERE V.SITUACAO = 'F') X WHERE X.PAGO <> X.TOTAL OR (X.LOTE IS NOT NULL AND X.GAVETA <> X.TOTAL) ORDER BY X.CODIGO",
     [](const QStringList& c) {
    // The payments must match the total for every closed sale. The register rows are compared for
    // the sales that have a batch number, since one without it went through no drawer session.
    return QStringLiteral("venda %1: total %2, os pagamentos somam %3 (menos o troco), as linhas do caixa da venda %4").arg(c[0], c[1], c[2], c[3]);
     }},
    // An authorised NFC-e's lines: quantity times price.
    {"SELECT N.NUMERO, " QUOREL_Z("N.FK_VENDA") ", D.CODIGO, " QUOREL_TXT("D.QTD") ", " QUOREL_TXT("D.PRECO") ", " QUOREL_TXT("CAST(D.QTD AS NUMERIC(18,3)) * CAST(D.PRECO AS NUMERIC(18,2))") ", " QUOREL_TXT(QUOREL_Z("D.VALOR_ITEM")) " FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA WHERE N.SITUACAO = 'T' "
                                                                                                                                                                                                                                         "AND ABS(" QUOREL_Z("D.VALOR_ITEM") " - CAST(D.QTD AS NUMERIC(18,3)) * CAST(D.PRECO AS NUMERIC(18,2))) >= 0.01 ORDER BY N.NUMERO, D.CODIGO",
     [](const QStringList& c) {
    return QStringLiteral("NFC-e %1 (venda %2), linha %3: quantidade x preço %4 x %5 = %6; a linha guarda %7").arg(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
     }},
    // An authorised NFC-e's total: its lines less their discounts plus their other charges, and its
    // sale's total.
    {"SELECT N.NUMERO, " QUOREL_Z("N.FK_VENDA") ", " QUOREL_TXT(QUOREL_Z("N.TOTAL")) ", " QUOREL_TXT("L.LINHAS") ", " QUOREL_TXT("V.TOTAL") " FROM NFCE_MASTER N JOIN (SELECT FKVENDA, SUM(" QUOREL_Z("VALOR_ITEM") " - " QUOREL_Z("VDESCONTO") " + " QUOREL_Z("OUTROS") ") AS LINHAS FROM NFCE_DETALHE GROUP BY FKVENDA) L ON L.FKVENDA = N.CODIGO LEFT JOIN VENDAS_MASTER V ON V.CODIGO = N.FK_VENDA "
                                                                                                                                                                                                                                                                         "WHERE N.SITUACAO = 'T' AND (" QUOREL_Z("N.TOTAL") " <> L.LINHAS OR (V.CODIGO IS NOT NULL AND " QUOREL_Z("N.TOTAL") " <> " QUOREL_Z("V.TOTAL") ")) ORDER BY N.NUMERO",
     [](const QStringList& c) {
    // The last column is empty when the NFC-e has no sale, because the LEFT JOIN then gives NULL,
    // and a dash is printed in its place. The comparison with the sale's total is skipped in the
    // query for the same reason.
    return QStringLiteral("NFC-e %1 (venda %2): total %3, as linhas somam %4, a venda %5").arg(c[0], c[1], c[2], c[3], c[4].isEmpty() ? QStringLiteral("-") : c[4]);
     }},
    // An authorised NF-e's lines: quantity times price.
    {"SELECT M.NUMERO, M.CODIGO, D.CODIGO, " QUOREL_TXT("D.QTD") ", " QUOREL_TXT("D.PRECO") ", " QUOREL_TXT("CAST(D.QTD AS NUMERIC(18,3)) * CAST(D.PRECO AS NUMERIC(18,3))") ", " QUOREL_TXT(QUOREL_Z("D.TOTAL")) " FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE WHERE M.SITUACAO = '2' "
                                                                                                                                                                                                                  "AND ABS(" QUOREL_Z("D.TOTAL") " - CAST(D.QTD AS NUMERIC(18,3)) * CAST(D.PRECO AS NUMERIC(18,3))) >= 0.01 ORDER BY M.CODIGO, D.CODIGO",
     [](const QStringList& c) {
    // Prices are taken with three decimals here, against two in the rules for sales and NFC-e,
    // because of the scale used in the cast.
    return QStringLiteral("NF-e %1 (código %2), linha %3: quantidade x preço %4 x %5 = %6; a linha guarda %7").arg(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
     }},
    // A finished purchase's lines: quantity times the unit cost.
    {"SELECT I.FK_COMPRA, I.ID, " QUOREL_Z("I.FK_PRODUTO") ", " QUOREL_TXT("I.QTD") ", " QUOREL_TXT("I.VL_UNITARIO") ", " QUOREL_TXT("CAST(I.QTD AS NUMERIC(18,4)) * CAST(I.VL_UNITARIO AS NUMERIC(18,4))") ", " QUOREL_TXT(QUOREL_Z("I.VL_ITEM")) " FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA WHERE C.STATUS = 'F' "
                                                                                                                                                                                                                                                   "AND ABS(" QUOREL_Z("I.VL_ITEM") " - CAST(I.QTD AS NUMERIC(18,4)) * CAST(I.VL_UNITARIO AS NUMERIC(18,4))) >= 0.01 ORDER BY I.FK_COMPRA, I.ID",
     [](const QStringList& c) {
    return QStringLiteral("compra %1, linha %2 (produto %3): quantidade x custo %4 x %5 = %6; a linha guarda %7").arg(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
     }},
    // A finished purchase's total: its lines plus IPI, ST, freight, expenses and insurance, less the
    // discount (the header keeps four places).
    {"SELECT C.ID, " QUOREL_TXT(QUOREL_Z("C.TOTAL")) ", " QUOREL_TXT("L.ITENS") ", " QUOREL_TXT(QUOREL_Z("C.SUBTOTAL")) ", " QUOREL_TXT(QUOREL_Z("C.TOTAL_IPI") " + " QUOREL_Z("C.TOTAL_ST") " + " QUOREL_Z("C.FRETE") " + " QUOREL_Z("C.DESPESAS") " + " QUOREL_Z("C.SEGURO")) ", " QUOREL_TXT(QUOREL_Z("C.DESCONTO")) " FROM COMPRA C JOIN (SELECT FK_COMPRA, SUM(" QUOREL_Z("VL_ITEM") ") AS ITENS FROM COMPRA_ITENS GROUP BY FK_COMPRA) L "
                                                                                                                                                                                                                                                                                                                                                                                          "ON L.FK_COMPRA = C.ID WHERE C.STATUS = 'F' AND (ABS(" QUOREL_Z("C.SUBTOTAL") " - L.ITENS) >= 0.01 OR ABS(" QUOREL_Z("C.TOTAL") " - (L.ITENS + " QUOREL_Z("C.TOTAL_IPI") " + " QUOREL_Z("C.TOTAL_ST") " + " QUOREL_Z("C.FRETE") " + " QUOREL_Z("C.DESPESAS") " + " QUOREL_Z("C.SEGURO") " - " QUOREL_Z("C.DESCONTO") ")) >= 0.01) ORDER BY C.ID",
     [](const QStringList& c) {
    // Two conditions share this message: the subtotal against the lines, and the total against the
    // lines with charges added and the discount taken off. Both allow less than a cent, as the
    // header is finer than that.
    return QStringLiteral("compra %1: total %2; as linhas somam %3 (subtotal %4), encargos %5, desconto %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]);
     }},
    // A service order's lines: quantity times price.
    {"SELECT I.FK_OS_MASTER, I.CODIGO, " QUOREL_TXT("I.QTD") ", " QUOREL_TXT("I.PRECO") ", " QUOREL_TXT("CAST(I.QTD AS NUMERIC(18,3)) * CAST(I.PRECO AS NUMERIC(18,4))") ", " QUOREL_TXT(QUOREL_Z("I.TOTAL")) " FROM OS_DETALHE I JOIN OS_MASTER M ON M.CODIGO = I.FK_OS_MASTER WHERE " QUOREL_Z("M.SITUACAO") " <> 'C' "
                                                                                                                                                                                                                                                                                                               "AND ABS(" QUOREL_Z("I.TOTAL") " - CAST(I.QTD AS NUMERIC(18,3)) * CAST(I.PRECO AS NUMERIC(18,4))) >= 0.01 ORDER BY I.FK_OS_MASTER, I.CODIGO",
     [](const QStringList& c) {
    // Cancelled orders, situation 'C', are left out of both rules on service orders. An order
    // whose situation is NULL is still included.
    return QStringLiteral("OS %1, linha %2: quantidade x preço %3 x %4 = %5; a linha guarda %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]);
     }},
    // A service order's total: its lines less the discounts on parts and services.
    {"SELECT M.CODIGO, " QUOREL_TXT(QUOREL_Z("M.TOTAL_GERAL")) ", " QUOREL_TXT("L.LINHAS") ", " QUOREL_TXT(QUOREL_Z("M.SUBTOTAL")) ", " QUOREL_TXT(QUOREL_Z("M.VL_DESC_PECAS") " + " QUOREL_Z("M.VL_DESC_SERVICOS")) " FROM OS_MASTER M JOIN (SELECT FK_OS_MASTER, SUM(" QUOREL_Z("TOTAL") ") AS LINHAS FROM OS_DETALHE GROUP BY FK_OS_MASTER) L ON L.FK_OS_MASTER = M.CODIGO WHERE " QUOREL_Z("M.SITUACAO") " <> 'C' "
                                                                                                                                                                                                                                                                                                                                                                                                             "AND (ABS(" QUOREL_Z("M.SUBTOTAL") " - L.LINHAS) >= 0.01 OR ABS(" QUOREL_Z("M.TOTAL_GERAL") " - (" QUOREL_Z("M.SUBTOTAL") " - " QUOREL_Z("M.VL_DESC_PECAS") " - " QUOREL_Z("M.VL_DESC_SERVICOS") ")) >= 0.01) ORDER BY M.CODIGO",
     [](const QStringList& c) {
    return QStringLiteral("OS %1: total %2; as linhas somam %3 (subtotal %4), descontos %5").arg(c[0], c[1], c[2], c[3], c[4]);
     }},
    // A settled title against its money: what it says was received or paid is what its settlements
    // add up to, and each settlement has its rows in the cash book.
    {"SELECT 'a receber', T.CODIGO, " QUOREL_Z("T.FKCLIENTE") ", " QUOREL_TXT(QUOREL_Z("T.VRECEBIDO")) ", " QUOREL_TXT(QUOREL_Z("B.PAGO")) ", " QUOREL_TXT(QUOREL_Z("B.CAIXA")) " FROM CRECEBER T LEFT JOIN (SELECT R.FKRECEBER, SUM(R.PAGO) AS PAGO, SUM(R.CAIXA) AS CAIXA FROM (SELECT R.FKRECEBER, " QUOREL_Z("R.VALOR_RECEBIDO") " AS PAGO, (SELECT " QUOREL_Z("SUM(" QUOREL_Z("X.ENTRADA") ")") " FROM CAIXA X WHERE X.FKRECEBER = R.CODIGO) AS CAIXA FROM CRRECEBIMENTO R) R "
                                                                                                                                                                                                                                                                                                                                                                                                     "GROUP BY R.FKRECEBER) B ON B.FKRECEBER = T.CODIGO "
                                                                                                                                                                                                                                                                                                                                                                                                     "WHERE " QUOREL_Z("T.VRECEBIDO") " <> " QUOREL_Z("B.PAGO") " OR " QUOREL_Z("B.PAGO") " <> " QUOREL_Z("B.CAIXA") " ORDER BY T.CODIGO",
     [](const QStringList& c) {
    // Three figures have to agree: what the title says was received, the sum of its settlements
    // and the entries of those settlements in the cash book. A title without settlements stays in
    // the result through the LEFT JOIN and counts as zero, so an amount received without any
    // settlement is found.
    return QStringLiteral("título %1 %2 (pessoa %3): recebido %4, as baixas somam %5, o livro caixa %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]);
     }},
    {"SELECT 'a pagar', T.CODIGO, " QUOREL_Z("T.FKFORNECE") ", " QUOREL_TXT(QUOREL_Z("T.VLPAGO")) ", " QUOREL_TXT(QUOREL_Z("B.PAGO")) ", " QUOREL_TXT(QUOREL_Z("B.CAIXA")) " FROM CPAGAR T LEFT JOIN (SELECT R.FKPAGAR, SUM(R.PAGO) AS PAGO, SUM(R.CAIXA) AS CAIXA FROM (SELECT R.FKPAGAR, " QUOREL_Z("R.VALOR_RECEBIDO") " AS PAGO, (SELECT " QUOREL_Z("SUM(" QUOREL_Z("X.SAIDA") ")") " FROM CAIXA X WHERE X.FKPAGAR = R.CODIGO) AS CAIXA FROM CPPAGAMENTO R) R "
                                                                                                                                                                                                                                                                                                                                                                                        "GROUP BY R.FKPAGAR) B ON B.FKPAGAR = T.CODIGO "
                                                                                                                                                                                                                                                                                                                                                                                        "WHERE " QUOREL_Z("T.VLPAGO") " <> " QUOREL_Z("B.PAGO") " OR " QUOREL_Z("B.PAGO") " <> " QUOREL_Z("B.CAIXA") " ORDER BY T.CODIGO",
     [](const QStringList& c) {
    // The mirror of the rule before it: payments instead of receipts, and the exits of the cash
    // book instead of its entries.
    return QStringLiteral("título %1 %2 (pessoa %3): pago %4, as baixas somam %5, o livro caixa %6").arg(c[0], c[1], c[2], c[3], c[4], c[5]);
     }},
    };

#undef QUOREL_TXT
#undef QUOREL_Z

// Every document of the database against its own lines and its money (sales, NFC-e, NF-e,
// purchases and service orders; the sales' payments and drawer rows; the settled titles' cash),
// and each authorised NF-e's stored total and lines against the XML the authority holds.
ResultadoConferencia conferirDocumentosComLinhas(FontesConferencia& f)
{
    ResultadoConferencia r;
    TConexao& c = f.dados.Conexao;
    // The total of documents comes from one query over RDB$DATABASE, Firebird's system table with
    // a single row. It is the number of documents covered, not the number of comparisons.
    r.conferidos = c.valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'F') + (SELECT COUNT(*) FROM NFCE_MASTER "
                                          "WHERE SITUACAO = 'T') + (SELECT COUNT(*) FROM NFE_MASTER WHERE SITUACAO = '2') + (SELECT COUNT(*) FROM "
                                          "COMPRA WHERE STATUS = 'F') + (SELECT COUNT(*) FROM OS_MASTER) + (SELECT COUNT(*) FROM CRECEBER) + "
                                          "(SELECT COUNT(*) FROM CPAGAR) FROM RDB$DATABASE"))
                       .toInt();
    for (const RegraDocumento& regra : kRegrasDocumentos) {
        // The text is read as Latin-1, so the SQL of the rules has to stay plain ASCII.
        QSqlQuery q = c.executar(QString::fromLatin1(regra.sql));
        // The number of columns is asked of the result, so every rule passes on as many texts as
        // its SELECT has, whatever its length.
        const int colunas = q.record().count();
        while (q.next()) {
            QStringList linha;
            for (int i = 0; i < colunas; ++i)
                linha << t(q.value(i));
            r.diferencas << regra.linha(linha);
        }
    }
    QSqlQuery q = c.executar(QStringLiteral("SELECT M.CODIGO, M.NUMERO, M.CHAVE, CAST(COALESCE(M.TOTAL, 0) AS VARCHAR(30)), "
                                            "(SELECT CAST(COALESCE(SUM(D.VL_OPERACAO), 0) AS VARCHAR(30)) FROM NFE_DETALHE D WHERE D.FKNFE = M.CODIGO) "
                                            "FROM NFE_MASTER M WHERE M.SITUACAO = '2' ORDER BY M.CODIGO"));
    while (q.next()) {
        // An NF-e that the store does not have is passed over here; whether it was authorised at
        // all is the concern of conferirDocumentosRetaguarda.
        const auto d = f.autoridade.documentos.constFind(t(q.value(2)));
        if (d == f.autoridade.documentos.cend())
            continue;
        Currency linhasXml;
        // The net value of an item: gross 100, discount 10, other charges 2, freight 5 and
        // insurance 1 make 98. The sum is held against VL_OPERACAO, and the declared vNF against
        // the total of the header.
        for (const ItemAutoridade& i : d->itens)
            linhasXml += i.vProd - i.vDesc + i.vOutro + i.vFrete + i.vSeg;
        if (dinheiro(q.value(3)) != d->vNF || dinheiro(q.value(4)) != linhasXml)
            r.diferencas << QStringLiteral("NF-e %1 (código %2): total %3 e linhas %4 no banco; o XML autorizado declara %5 e suas linhas somam %6")
                                .arg(q.value(1).toInt())
                                .arg(q.value(0).toInt())
                                .arg(dinheiro(q.value(3)).toString(2), dinheiro(q.value(4)).toString(2), d->vNF.toString(2), linhasXml.toString(2));
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Tax files

struct Totais {
    // Sums for one combination of tax code, CFOP and rate. All start at zero, so a combination
    // missing on one side compares as zero.
    Currency operacao, base, imposto;
    int documentos = 0;
};
using ChaveFiscal = std::tuple<QString, QString, int>; // CST, CFOP, rate (hundredths)

// The rate in the key is in hundredths of a percent and the raw amount in ten-thousandths, hence
// the factor of 100: 1800 becomes 180000, printed as 18.00.
QString chaveTexto(const ChaveFiscal& k)
{
    return QStringLiteral("CST %1 CFOP %2 %3 %").arg(std::get<0>(k), std::get<1>(k)).arg(Currency::fromRaw(std::get<2>(k) * 100).toString(2));
}

// Turns a percentage into a whole number that can be compared exactly in a map key: 18 has the raw
// value 180000 and gives 1800, and 1.65 gives 165. Decimals beyond the second are rounded first.
int aliquotaCentesimos(Currency c)
{
    return static_cast<int>(centavos(c).raw() / 100);
}

// The documents of the month the authority holds: exits of the shop.
QList<const DocumentoAutoridade*> saidasDoMes(const FontesConferencia& f, const QDate& ini, const QDate& fim)
{
    // Chosen by the issuer's CNPJ, characters 6 to 19 of the key, and by issue date with both ends
    // included. Cancelled and refused documents are in the list as well; callers separate them.
    // The pointers refer to entries of f.autoridade.documentos and are valid while it is not
    // changed.
    QList<const DocumentoAutoridade*> r;
    for (const DocumentoAutoridade& d : f.autoridade.documentos)
        if (d.chave.mid(6, 14) == cnpjLoja() && d.emissao >= ini && d.emissao <= fim)
            r << &d;
    return r;
}

// Returns the lines of a text file without line ends and without empty lines. In Latin-1 each byte
// becomes one character, so the fixed columns of the Sintegra records stay in place even with
// accented names.
QStringList lerArquivo(const QString& caminho, const char* codificacao = "latin1")
{
    QFile a(caminho);
    // A file that cannot be opened looks like an empty one, so every expected total then appears
    // as a difference.
    if (!a.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = a.readAll();
    const QString texto = qstrcmp(codificacao, "utf8") == 0 ? QString::fromUtf8(b) : QString::fromLatin1(b);
    QStringList r;
    for (QString l : texto.split(u'\n')) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (!l.isEmpty())
            r << l;
    }
    return r;
}

// Finds a tax file by a fragment of its path. A list given in f takes the place of the ledger's
// list entirely, the first match wins, and an empty string means that there is none.
QString arquivoDe(const FontesConferencia& f, const Livros& l, const QString& trecho)
{
    const QStringList todos = f.arquivosFiscais.isEmpty() ? l.arquivosFiscais : f.arquivosFiscais;
    for (const QString& a : todos)
        if (a.contains(trecho))
            return a;
    return {};
}

// The month of the files: the period the back office wrote them for.
std::pair<QDate, QDate> mesDosLivros(const FontesConferencia& f)
{
    // The first SPED Fiscal line that states its period decides it for all tax files. The dates it
    // carries are used as they stand.
    for (const QJsonObject& x : f.razao)
        if (x.value(s("op")).toString() == QLatin1String("sped-fiscal") && x.contains(s("inicio")))
            return {QDate::fromString(x.value(s("inicio")).toString(), Qt::ISODate), QDate::fromString(x.value(s("fim")).toString(), Qt::ISODate)};
    // Without such a line, the month is that of the earliest dated ledger line, from its first to
    // its last day: a run starting on 10 April gives 1 to 30 April. A ledger with no valid date
    // falls back to the current month.
    QDate primeiro;
    for (const QJsonObject& x : f.razao) {
        const QDate d = QDateTime::fromString(x.value(s("quando")).toString(), Qt::ISODateWithMs).date();
        if (d.isValid() && (!primeiro.isValid() || d < primeiro))
            primeiro = d;
    }
    if (!primeiro.isValid())
        primeiro = QDate::currentDate();
    return {QDate(primeiro.year(), primeiro.month(), 1), QDate(primeiro.year(), primeiro.month(), primeiro.daysInMonth())};
}

void compararTotais(ResultadoConferencia& r, const QString& onde, const QMap<ChaveFiscal, Totais>& esperado, const QMap<ChaveFiscal, Totais>& arquivo,
                    bool comImposto = true)
{
    // The map serves to join the keys of both sides without repeats and in a fixed order. A
    // combination present on one side alone is compared with zeros, so both missing and surplus
    // records are reported.
    QMap<ChaveFiscal, bool> chaves;
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        chaves.insert(it.key(), true);
    for (auto it = arquivo.cbegin(); it != arquivo.cend(); ++it)
        chaves.insert(it.key(), true);
    const QList<ChaveFiscal> ordem = chaves.keys();
    for (const ChaveFiscal& k : ordem) {
        ++r.conferidos;
        const Totais e = esperado.value(k), a = arquivo.value(k);
        // One message covers the operation value, the base and the tax, and the file's figures
        // come first. comImposto set to false leaves the tax out of the decision, though it is
        // still printed.
        if (e.operacao != a.operacao || e.base != a.base || (comImposto && e.imposto != a.imposto))
            r.diferencas << QStringLiteral("%1, %2: arquivo %3 / base %4 / imposto %5; documentos %6 / base %7 / imposto %8")
                                .arg(onde, chaveTexto(k), a.operacao.toString(2), a.base.toString(2), a.imposto.toString(2), e.operacao.toString(2),
                                     e.base.toString(2), e.imposto.toString(2));
    }
}

// The month's purchases by CST, entry CFOP and rate: typed ones with their key as the purchase
// screen said it stored their lines, imported ones as their supplier wrote them.
QMap<ChaveFiscal, Totais> entradasDoMes(const Livros& l)
{
    QMap<ChaveFiscal, Totais> esperado;
    for (const QJsonObject& o : l.operacoes) {
        const QString op = o.value(s("op")).toString();
        if (o.value(s("estado")).toString() != QLatin1String("feito"))
            continue;
        QJsonArray compras;
        // A typed purchase enters the tax books when it was marked fiscal and finished. Its lines
        // already have the entry CFOP and the full tax code, so they are used without conversion.
        if (op == QLatin1String("compra-digitada") && o.value(s("fiscal")).toBool() && o.value(s("situacao")).toString() == QLatin1String("F")) {
            // A purchase typed with its key: its lines as the purchase screen said it stored them.
            for (const QJsonValue& lv : o.value(s("itens")).toArray()) {
                const QJsonObject li = lv.toObject();
                Totais& x = esperado[{li.value(s("cst")).toString(), li.value(s("cfop")).toString(), aliquotaCentesimos(campo(li, "aliquota"))}];
                x.operacao += campo(li, "total");
                x.base += campo(li, "base");
                x.imposto += campo(li, "icms");
            }
            continue;
        }
        // A single imported purchase is put in a list of one, so that it goes through the same
        // loop as the purchases of a batch.
        if (op == QLatin1String("compra-xml"))
            compras.append(o);
        else if (op == QLatin1String("compra-lote"))
            compras = o.value(s("compras")).toArray();
        for (const QJsonValue& cv : std::as_const(compras)) {
            const QJsonObject c = cv.toObject();
            // A single purchase must have been finished, in situation "F". Those of a batch are
            // counted whatever situation they bear.
            if (c.value(s("situacao")).toString() != QLatin1String("F") && op != QLatin1String("compra-lote"))
                continue;
            // The supplier's document: its lines as the supplier wrote them, booked under the entry CFOP.
            QJsonArray linhas = o.value(s("linhas")).toArray();
            // A batch keeps the suppliers' documents in its own list, so the lines of each
            // purchase are looked up by access key. One without a matching document ends up with
            // the operation's own lines, if it has any.
            if (op == QLatin1String("compra-lote"))
                for (const QJsonValue& n : o.value(s("notas")).toArray())
                    if (n.toObject().value(s("chave")).toString() == c.value(s("chave")).toString())
                        linhas = n.toObject().value(s("linhas")).toArray();
            for (const QJsonValue& lv : std::as_const(linhas)) {
                const QJsonObject li = lv.toObject();
                // The supplier's exit CFOP becomes the shop's entry CFOP by its first digit: 5102,
                // inside the state, turns into 1102, and 6102, from another state, into 2102.
                const QString cfop = (li.value(s("cfop")).toString().startsWith(u'5') ? QStringLiteral("1") : QStringLiteral("2"))
                    + li.value(s("cfop")).toString().mid(1);
                // The supplier's two-digit tax code gets the origin digit 0 in front, so "00"
                // becomes "000" as in the files. The rate is a whole percentage here, and 18
                // becomes 1800 to match aliquotaCentesimos.
                Totais& x = esperado[{QStringLiteral("0") + li.value(s("cst")).toString(), cfop, li.value(s("aliquota")).toInt() * 100}];
                x.operacao += campo(li, "total");
                x.base += campo(li, "base");
                x.imposto += campo(li, "icms");
            }
        }
    }
    return esperado;
}

// SPED Fiscal: C190 per CST, CFOP and rate against the authorised exits and the finished
// purchases of the month; every cancelled document of the month as cancelled (C100 COD_SIT 02).
ResultadoConferencia conferirSpedFiscal(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    const QString arquivo = arquivoDe(f, l, QStringLiteral("_SPF_"));
    // A file that was not written is one difference of its own; comparing against nothing would
    // bury it under one line for every total.
    if (arquivo.isEmpty()) {
        r.diferencas << QStringLiteral("o SPED Fiscal do mês não foi escrito");
        return r;
    }
    const auto [ini, fim] = mesDosLivros(f);
    QMap<ChaveFiscal, Totais> esperado, noArquivo;
    const QMap<ChaveFiscal, Totais> entradas = entradasDoMes(l);
    QSet<QString> canceladas;
    // Splits the month's documents: the valid ones feed the totals, while the cancelled or refused
    // ones must appear in the file marked as such.
    for (const DocumentoAutoridade* d : saidasDoMes(f, ini, fim)) {
        if (d->status != 100 || f.autoridade.canceladas.contains(d->chave)) {
            canceladas << d->chave;
            continue;
        }
        for (const ItemAutoridade& i : d->itens) {
            // The last two digits of the document's code with a 0 in front make the three-digit
            // form used as key: "00" and "000" both give "000".
            const QString cst = QStringLiteral("0") + i.cst.right(2);
            Totais& x = esperado[{cst, i.cfop, aliquotaCentesimos(i.pICMS)}];
            x.operacao += i.vProd - i.vDesc + i.vOutro + i.vFrete + i.vSeg;
            x.base += i.vBC;
            x.imposto += i.vICMS;
        }
    }
    // C190 summarises entries and exits alike, so the purchases are added to the same expected
    // map.
    for (auto it = entradas.cbegin(); it != entradas.cend(); ++it) {
        Totais& x = esperado[it.key()];
        x.operacao += it.value().operacao;
        x.base += it.value().base;
        x.imposto += it.value().imposto;
    }
    QSet<QString> canceladasNoArquivo, chavesNoArquivo;
    for (const QString& linha : lerArquivo(arquivo)) {
        // The lines start with a bar, so part 0 is empty, part 1 is the record name and each index
        // equals the field number of the layout.
        const QStringList c = linha.split(u'|');
        if (c.size() < 3)
            continue;
        if (c[1] == QLatin1String("C100") && c.size() > 9) {
            // Field 9 of C100 is the access key and field 6 the situation. The keys marked "02"
            // are kept for the check of cancelled documents after the totals.
            chavesNoArquivo << c[9];
            if (c[6] == QLatin1String("02"))
                canceladasNoArquivo << c[9];
        } else if (c[1] == QLatin1String("C190") && c.size() > 8) {
            // Several C190 records may share a combination, one for each document, so they are
            // added up. Fields 2 to 4 make the key, and 5 to 7 are the operation value, base and
            // tax.
            Totais& x = noArquivo[{c[2], c[3], aliquotaCentesimos(Currency::parse(c[4]).value_or(Currency()))}];
            x.operacao += Currency::parse(c[5]).value_or(Currency());
            x.base += Currency::parse(c[6]).value_or(Currency());
            x.imposto += Currency::parse(c[7]).value_or(Currency());
        }
    }
    compararTotais(r, QStringLiteral("C190"), esperado, noArquivo);
    for (const QString& chave : std::as_const(canceladas)) {
        // Each cancelled document counts as one more thing checked, on top of the combinations
        // counted by compararTotais.
        ++r.conferidos;
        if (!canceladasNoArquivo.contains(chave))
            r.diferencas << QStringLiteral("C100: o documento cancelado %1 não aparece como cancelado (COD_SIT 02)").arg(chave);
    }
    return r;
}

// EFD-Contribuições: the PIS and COFINS of the month's taxed authorised exits (CST 01) per rate,
// against block M. M210/M610 declare the base of the month per rate (the sum of the lines' bases)
// and the contribution computed on it once: the base times the rate, rounded to the cent; the
// lines' own contributions, each rounded, may add up to a few cents more or less, and the
// validator holds the file to the computed figure. A base reduced in M215/M615 (returned sales of
// the cumulative regime) is taken off before the rate.
ResultadoConferencia conferirSpedContribuicoes(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    const QString arquivo = arquivoDe(f, l, QStringLiteral("_SPC_"));
    if (arquivo.isEmpty()) {
        r.diferencas << QStringLiteral("a EFD-Contribuições do mês não foi escrita");
        return r;
    }
    const auto [ini, fim] = mesDosLivros(f);
    // The key uses the tax code and the rate with an empty CFOP, as block M does not separate by
    // operation. Only bases are gathered here; the contribution is worked out after the file has
    // been read, since it depends on the file's adjustments.
    QMap<ChaveFiscal, Totais> pis, cofins;
    for (const DocumentoAutoridade* d : saidasDoMes(f, ini, fim)) {
        if (d->status != 100 || f.autoridade.canceladas.contains(d->chave))
            continue;
        for (const ItemAutoridade& i : d->itens) {
            if (i.cstPis == QLatin1String("01"))
                pis[{i.cstPis, QString(), aliquotaCentesimos(i.pPis)}].base += i.vBCPis;
            if (i.cstCofins == QLatin1String("01"))
                cofins[{i.cstCofins, QString(), aliquotaCentesimos(i.pCofins)}].base += i.vBCCofins;
        }
    }
    // Block M as the layout places its fields: M210/M610 COD_CONT, VL_REC_BRT, VL_BC_CONT, then
    // (from layout 3.1.0, 16 fields) the two base adjustments and the adjusted base before the
    // rate (field 8; field 5 in the 13-field layout); the contribution of the period is the last
    // field. M215/M615: IND_AJ_BC ("0" a reduction, "1" an addition), VL_AJ_BC.
    QMap<ChaveFiscal, Totais> m210, m610;
    QMap<ChaveFiscal, Currency> ajusteM210, ajusteM610;
    // An M215 or M615 record does not repeat the rate. It belongs to the last M210 or M610 read
    // before it, whose key is remembered here.
    ChaveFiscal ultima;
    // The file writes a decimal comma, so it becomes a point before parsing: "1,65" gives 1.65. An
    // empty field gives zero.
    const auto valor = [](const QString& v) { return Currency::parse(QString(v).replace(u',', u'.')).value_or(Currency()); };
    for (const QString& linha : lerArquivo(arquivo)) {
        const QStringList c = linha.split(u'|');
        if (c.size() < 3)
            continue;
        const bool m2 = c[1] == QLatin1String("M210"), m6 = c[1] == QLatin1String("M610");
        if ((m2 || m6) && c.size() >= 15) {
            // The bars at both ends add two empty parts, so 16 fields make 18 parts and 13 fields
            // make 15. The number of parts thus tells the layout and where the rate is.
            const QString aliquota = c.size() >= 18 ? c[8] : c[5];
            ultima = {QStringLiteral("01"), QString(), aliquotaCentesimos(valor(aliquota))};
            Totais& x = (m2 ? m210 : m610)[ultima];
            x.base += valor(c[4]);
            // The last field is the part before the final empty one, hence size() - 2, and this
            // holds for both layouts.
            x.imposto += valor(c[c.size() - 2]);
        } else if ((c[1] == QLatin1String("M215") || c[1] == QLatin1String("M615")) && c.size() > 4) {
            // The indicator "0" makes the adjustment negative. Several adjustments for one rate
            // add up.
            const Currency v = valor(c[3]);
            (c[1] == QLatin1String("M215") ? ajusteM210 : ajusteM610)[ultima] += c[2] == QLatin1String("0") ? Currency() - v : v;
        }
    }
    // The contribution the documents give: each rate's base, adjusted as the file says, times the
    // rate, rounded half up once.
    const auto contribuicoes = [](QMap<ChaveFiscal, Totais>& esperado, const QMap<ChaveFiscal, Currency>& ajustes) {
        for (auto it = esperado.begin(); it != esperado.end(); ++it) {
            // A base of 1000.00 has the raw value 10000000; times 165 for 1.65% and divided by
            // 10000 it gives 165000, or 16.50. The adjusted base is used for the tax alone: the
            // base in the map stays as it was, because the file's base field is the one before
            // adjustments.
            const long long base = (it.value().base + ajustes.value(it.key())).raw();
            const long long aliquota = std::get<2>(it.key()); // hundredths of a percent
            // A base in cents times a rate in hundredths of a percent is exact in the amount's four
            // places: only the rounding to the cent is left.
            it.value().imposto = centavos(Currency::fromRaw(base * aliquota / 10000));
        }
    };
    contribuicoes(pis, ajusteM210);
    contribuicoes(cofins, ajusteM610);
    compararTotais(r, QStringLiteral("M210 (PIS)"), pis, m210);
    compararTotais(r, QStringLiteral("M610 (COFINS)"), cofins, m610);
    return r;
}

// The tax files share one folder, so the Sintegra file (named by its month alone) is the one the
// back office's ledger says it wrote; a run without that line looks for the old folder.
QString arquivoSintegra(const FontesConferencia& f, const Livros& l)
{
    // When the file was written more than once, the last successful line gives the path. Unlike
    // arquivoDe, this reads the ledger in f directly.
    QString arquivo;
    for (const QJsonObject& x : f.razao)
        if (x.value(s("op")).toString() == QLatin1String("sintegra") && x.value(s("estado")).toString() == QLatin1String("feito"))
            arquivo = x.value(s("arquivo")).toString();
    return arquivo.isEmpty() ? arquivoDe(f, l, QStringLiteral("Sintegra")) : arquivo;
}

// Sintegra: record 50 of the NF-e per CFOP and rate (cancelled ones with situation "S", their
// values zeroed, and no items of theirs in record 54), record 50 of the purchases, record 61 of
// the NFC-e per rate, against the authorised documents of the month.
ResultadoConferencia conferirSintegra(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    const QString arquivo = arquivoSintegra(f, l);
    if (arquivo.isEmpty() || !QFile::exists(arquivo)) {
        r.diferencas << QStringLiteral("o Sintegra do mês não foi escrito");
        return r;
    }
    const auto [ini, fim] = mesDosLivros(f);
    // The maps come in pairs, expected and found in the file: r50 with a50 for exits, e50 with
    // ae50 for purchases, and r61 with a61 for NFC-e. Unused parts of the key are left empty on
    // both sides so that they match.
    QMap<ChaveFiscal, Totais> r50, r61, a50, a61, e50, ae50;
    QSet<int> canceladas, canceladasNoArquivo, itensNoArquivo;
    const QMap<ChaveFiscal, Totais> entradas = entradasDoMes(l);
    for (auto it = entradas.cbegin(); it != entradas.cend(); ++it) {
        // Record 50 has no tax code, so purchases that differ in it alone fall on the same key and
        // are added together.
        Totais& x = e50[{QString(), std::get<1>(it.key()), std::get<2>(it.key())}];
        x.operacao += it.value().operacao;
        x.base += it.value().base;
        x.imposto += it.value().imposto;
    }
    for (const DocumentoAutoridade* d : saidasDoMes(f, ini, fim)) {
        const bool cancelada = d->status != 100 || f.autoridade.canceladas.contains(d->chave);
        if (cancelada) {
            // Cancelled NF-e are remembered by number to be looked for in the file. Cancelled
            // NFC-e are simply left out of the totals, as record 61 gives sums and not documents.
            if (d->modelo == 55)
                canceladas << d->numero;
            continue;
        }
        for (const ItemAutoridade& i : d->itens) {
            const int aliq = aliquotaCentesimos(i.pICMS);
            // Model 55 goes to record 50 by CFOP and rate; the other documents go to record 61, by
            // rate alone.
            Totais& x = d->modelo == 55 ? r50[{QString(), i.cfop, aliq}] : r61[{QString(), QString(), aliq}];
            x.operacao += i.vProd - i.vDesc + i.vOutro + i.vFrete + i.vSeg;
            x.base += i.vBC;
            x.imposto += i.vICMS;
        }
    }
    for (const QString& linha : lerArquivo(arquivo)) {
        // Records have fixed columns and mid() counts from zero, so column 52 of the layout is
        // index 51. Shorter lines are passed over, since their fields could not be cut out.
        if (linha.startsWith(QLatin1String("50")) && linha.size() >= 126) {
            const QString cfop = linha.mid(51, 4);
            // Index 55 tells who issued the document. "T" with an entry CFOP, starting with 1 or
            // 2, is a purchase, and its totals are kept apart from the shop's own exits.
            if (linha.mid(55, 1) == QLatin1String("T") && (cfop.startsWith(u'1') || cfop.startsWith(u'2'))) {
                // The purchases, issued by third parties.
                Totais& x = ae50[{QString(), cfop, linha.mid(121, 4).toInt()}];
                // Amounts are whole cents padded with zeros: "0000000012345" is 12345 cents, and
                // times 100 gives the raw 1234500, or 123.45.
                x.operacao += Currency::fromRaw(linha.mid(56, 13).toLongLong() * 100);
                x.base += Currency::fromRaw(linha.mid(69, 13).toLongLong() * 100);
                x.imposto += Currency::fromRaw(linha.mid(82, 13).toLongLong() * 100);
                continue;
            }
            // Own exits: issued by the shop ("P").
            if (linha.mid(55, 1) != QLatin1String("P"))
                continue;
            // Own documents with other CFOPs, such as entries that the shop issued itself, are not
            // exits and stay out of this comparison.
            if (!cfop.startsWith(u'5') && !cfop.startsWith(u'6'))
                continue;
            if (linha.mid(125, 1) == QLatin1String("S")) {
                // A cancelled document carries no value nor rate, only its identification.
                canceladasNoArquivo << linha.mid(45, 6).toInt();
                // The 69 characters from index 56 up to the situation are the amounts and the
                // rate, which must all be zeros for a cancelled document.
                if (linha.mid(56, 69) != QString(69, u'0'))
                    r.diferencas << QStringLiteral("registro 50: a NF-e cancelada %1 traz valores (%2)").arg(linha.mid(45, 6).toInt()).arg(linha.mid(56, 69));
                continue;
            }
            Totais& x = a50[{QString(), cfop, linha.mid(121, 4).toInt()}];
            x.operacao += Currency::fromRaw(linha.mid(56, 13).toLongLong() * 100);
            x.base += Currency::fromRaw(linha.mid(69, 13).toLongLong() * 100);
            x.imposto += Currency::fromRaw(linha.mid(82, 13).toLongLong() * 100);
        } else if (linha.startsWith(QLatin1String("54")) && linha.size() >= 126 && linha.mid(16, 2) == QLatin1String("55")
                   && (linha.mid(27, 1) == QLatin1String("5") || linha.mid(27, 1) == QLatin1String("6"))) {
            // The items of the shop's own NF-e (exit CFOPs): a cancelled one has none.
            itensNoArquivo << linha.mid(21, 6).toInt();
        } else if (linha.startsWith(QLatin1String("61")) && !linha.startsWith(QLatin1String("61R")) && linha.size() >= 126
                   && linha.mid(38, 2) == QLatin1String("65")) {
            // The ICMS value of record 61 takes twelve places (84-95), the rate 122-125.
            Totais& x = a61[{QString(), QString(), linha.mid(121, 4).toInt()}];
            // The amounts in record 61 begin one column later than in record 50, at index 57
            // instead of 56. The offsets of one record cannot be reused for the other.
            x.operacao += Currency::fromRaw(linha.mid(57, 13).toLongLong() * 100);
            x.base += Currency::fromRaw(linha.mid(70, 13).toLongLong() * 100);
            x.imposto += Currency::fromRaw(linha.mid(83, 12).toLongLong() * 100);
        }
    }
    compararTotais(r, QStringLiteral("registro 50"), r50, a50);
    compararTotais(r, QStringLiteral("registro 50 (compras)"), e50, ae50);
    compararTotais(r, QStringLiteral("registro 61"), r61, a61);
    // Every cancelled NF-e must appear with its mark in record 50, and must have no items in
    // record 54. The two faults are reported separately.
    for (int n : std::as_const(canceladas)) {
        ++r.conferidos;
        if (!canceladasNoArquivo.contains(n))
            r.diferencas << QStringLiteral("registro 50: a NF-e cancelada %1 não aparece com a situação \"S\"").arg(n);
        if (itensNoArquivo.contains(n))
            r.diferencas << QStringLiteral("registro 54: a NF-e cancelada %1 aparece com itens").arg(n);
    }
    return r;
}

// The month's three files as the tax authority's validators read them: the outside judge of the
// tests (testsupport/validador_sped.h) over each file written. A file missing is the other
// checks' difference, not this one's.
ResultadoConferencia conferirNoValidador(FontesConferencia& f)
{
    const Livros& l = livros(f);
    ResultadoConferencia r;
    // Runs one validator over one file and puts the file's name before each message. Each message
    // returned counts as a difference, so an empty list means that the file was accepted.
    const auto validar = [&](const QString& nome, const QString& arquivo, const std::function<QStringList(const QString&)>& validador) {
        if (arquivo.isEmpty() || !QFile::exists(arquivo))
            return;
        ++r.conferidos;
        for (const QString& e : validador(arquivo))
            r.diferencas << nome + QStringLiteral(": ") + e;
    };
    validar(QStringLiteral("SPED Fiscal"), arquivoDe(f, l, QStringLiteral("_SPF_")),
            [](const QString& a) { return testes::validarArquivoSped(a, testes::ArquivoSped::Fiscal); });
    validar(QStringLiteral("EFD-Contribuições"), arquivoDe(f, l, QStringLiteral("_SPC_")),
            [](const QString& a) { return testes::validarArquivoSped(a, testes::ArquivoSped::Contribuicoes); });
    validar(QStringLiteral("Sintegra"), arquivoSintegra(f, l), testes::validarArquivoSintegra);
    return r;
}

} // namespace

QList<Conferencia> conferenciasDoMes()
{
    // The names are more than titles: conferirMes compares them with the list of held checks, so a
    // renamed check is no longer held until that list changes too. The order is that of the
    // report. The lambdas give the two-way functions the single-argument form that the table
    // needs.
    return {
        {QStringLiteral("razões completos"), conferirRazoes},
        {QStringLiteral("vendas como lançadas"), conferirVendas},
        {QStringLiteral("NFC-e autorizada por venda"), conferirNFCe},
        {QStringLiteral("numeração da série"), conferirNumeracao},
        {QStringLiteral("contingência enviada"), conferirContingencia},
        {QStringLiteral("caixas ao centavo"), conferirCaixas},
        {QStringLiteral("documentos com suas linhas"), conferirDocumentosComLinhas},
        {QStringLiteral("estoque"), [](FontesConferencia& f) { return conferirEstoque(f, false); }},
        {QStringLiteral("estoque fiscal"), [](FontesConferencia& f) { return conferirEstoque(f, true); }},
        {QStringLiteral("livro caixa por conta"), conferirCaixaPorConta},
        {QStringLiteral("contas a receber"), [](FontesConferencia& f) { return conferirTitulos(f, true); }},
        {QStringLiteral("contas a pagar"), [](FontesConferencia& f) { return conferirTitulos(f, false); }},
        {QStringLiteral("documentos da retaguarda"), conferirDocumentosRetaguarda},
        {QStringLiteral("SPED Fiscal"), conferirSpedFiscal},
        {QStringLiteral("EFD-Contribuições"), conferirSpedContribuicoes},
        {QStringLiteral("Sintegra"), conferirSintegra},
        {QStringLiteral("arquivos no validador"), conferirNoValidador},
    };
}

// Runs all checks and returns whether the month passed. A check named in seguradas still runs and
// shows its differences, but does not make the result false. limite bounds the differences printed
// for each check, not their count in the table.
bool conferirMes(FontesConferencia& f, QString* saida, const QStringList& seguradas, int limite)
{
    QString tabela = QStringLiteral("%1 | %2 | %3\n").arg(QStringLiteral("conferência"), -28).arg(QStringLiteral("conferidos"), 10).arg(QStringLiteral("diferenças"), 10);
    // The rule is as long as the header: columns of 28, 10 and 10 with two separators of 3 make
    // 54.
    tabela += QString(54, u'-') + u'\n';
    QString linhas;
    bool ok = true;
    for (const Conferencia& c : conferenciasDoMes()) {
        ResultadoConferencia r;
        try {
            // When a check throws, its result stays empty and the message becomes its one
            // difference, so the remaining checks still run and the failure counts against the
            // month.
            r = c.conferir(f);
        } catch (const std::exception& e) {
            r.diferencas << QStringLiteral("a conferência falhou: %1").arg(QString::fromUtf8(e.what()));
        }
        const bool segurada = seguradas.contains(c.nome);
        tabela += QStringLiteral("%1 | %2 | %3%4\n")
                      .arg(c.nome, -28)
                      .arg(r.conferidos, 10)
                      .arg(r.diferencas.size(), 10)
                      .arg(segurada && !r.diferencas.isEmpty() ? QStringLiteral("  (segurada: falha conhecida em aberto)") : QString());
        if (!r.diferencas.isEmpty()) {
            if (!segurada)
                ok = false;
            linhas += QStringLiteral("\n== %1%2\n").arg(c.nome, segurada ? QStringLiteral(" (segurada)") : QString());
            // With a limit of 5 and 8 differences, five are printed and the next line says that 3
            // more exist.
            for (qsizetype i = 0; i < r.diferencas.size() && i < limite; ++i)
                linhas += QStringLiteral("  ") + r.diferencas[i] + u'\n';
            if (r.diferencas.size() > limite)
                linhas += QStringLiteral("  ... e mais %1\n").arg(r.diferencas.size() - limite);
        }
    }
    // The text is optional: a caller interested in the outcome alone passes a null pointer. The
    // table comes first and the details of all checks follow it.
    if (saida)
        *saida = tabela + linhas;
    return ok;
}

} // namespace quorel::dia
