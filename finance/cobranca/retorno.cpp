/*
 * Reads bank return files from the configured folder, weighs their values against what the company
 * sent, settles the paid slips and records the titles; a recorded return is later processed or
 * archived, and can be printed. For each file lerArquivos hashes the bytes, lets the slip engine
 * parse them, calls conferirRetorno, asks the user about refused lines, calls registrarRetorno and
 * then moverParaBackup. The checking and the recording both identify a title by its index in the
 * engine's list, so that list must stay unchanged between them. Money is booked while reading;
 * processar only carries registration results over to the receivables. A return leaves SITUACAO 0
 * once, to 1 (processed) or to 2 (archived).
 */
#include "finance/cobranca/retorno.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/textcodec.h"
#include "db/conexao.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/cobranca/dmcbr.h"
#include "finance/receivables/liquidacao.h"
#include "finance/valores.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

namespace quorel::financeiro {

using namespace bancos;

namespace {

// The column order is a contract with resumoRetorno, which reads by position; a new column goes at
// the end or both change together. The trailing space lets abrir and relatorio append their own
// WHERE.
const QString kSelecaoRetorno = QStringLiteral(
    "SELECT ID_CBR_RETORNO, DTHORA_CADASTRO, DTHORA_PROCESSAMENTO, DTHORA_ARQUIVAMENTO, ARQUIVO_DATA, ARQUIVO_NOME, ARQUIVO_LOCAL, "
    "ARQUIVO_MD5, SITUACAO, ARQUIVO_QUANT_TITULOS, ARQUIVO_NUMERO FROM CBR_RETORNO ");

RetornoResumo resumoRetorno(const QSqlQuery& q)
{
    // Dates that are null in the row come out as null QDateTime values, which relatorio tests to
    // tell whether the return was processed or archived.
    RetornoResumo r;
    r.id = q.value(0).toLongLong();
    r.cadastro = q.value(1).toDateTime();
    r.processamento = q.value(2).toDateTime();
    r.arquivamento = q.value(3).toDateTime();
    r.dataArquivo = q.value(4).toDateTime();
    r.nome = q.value(5).toString();
    r.local = q.value(6).toString();
    r.md5 = q.value(7).toString();
    r.situacao = q.value(8).toInt();
    r.quantidade = q.value(9).toInt();
    r.numero = q.value(10).toInt();
    return r;
}

// Makes a folder ready to have a file name appended. An empty folder becomes "/", so a caller that
// must refuse an empty setting has to test the setting itself, as lerArquivos does.
QString pastaComBarra(QString p)
{
    p = p.trimmed();
    if (!p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

// The title number a return line is looked up by: digits only, -1 when it is not a number.
qint64 numeroTitulo(const QString& texto)
{
    // Converting to a number makes the bank's zero padding irrelevant: "0000123" and "123" both
    // give 123. Empty text fails the conversion too and gives -1, which achar refuses before it
    // looks in the tables.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// What was written into the remittance for a title. The value is the one sent to the bank, not the
// receivable's present one, so a return is weighed against what the bank was told.
struct TituloRemetido {
    QString razao;
    Currency valor;
};

// The receivable behind a slip number, with its situation as it was when the tables were loaded;
// "T" is treated as settled.
struct ReceberBoleto {
    int codigo = 0;
    QString situacao;
};

// The titles of this company's remittances (the first remittance that wrote a number wins) and
// its slip receivables, read once for a whole file.
class TitulosDaEmpresa {
public:
    // Loads both tables into hashes so that each title of the file is looked up without a query of
    // its own. The data is a snapshot: registrarRetorno reads the situation again before it
    // settles anything.
    TitulosDaEmpresa(TDados& dados, int empresa)
    {
        // A title written without a slip number is keyed by its ID_CBR_TITULOS instead. The ORDER
        // BY decides which row is kept when a number repeats.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT COALESCE(NBOLETO, ID_CBR_TITULOS), CLI_RAZAOSOCIAL, CAST(VALOR AS VARCHAR(30)) FROM "
                           "CBR_REMESSA_TITULOS WHERE ID_EMPRESA = ? ORDER BY ID_CBR_REMESSA, ID_CBR_TITULOS"),
            {empresa});
        while (q.next()) {
            const qint64 n = q.value(0).toLongLong();
            // Without this test a later row would replace the earlier one. A number 57 written in
            // remittances 3 and 8 keeps the name and value of remittance 3.
            if (!m_remetidos.contains(n))
                m_remetidos.insert(n, {q.value(1).toString(), dinheiroDe(q.value(2))});
        }
        q.finish();
        QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT NBOLETO, CODIGO, SITUACAO FROM CRECEBER WHERE FKEMPRESA = ? AND "
                                                            "NBOLETO IS NOT NULL ORDER BY CODIGO"),
                                             {empresa});
        while (r.next()) {
            const qint64 n = r.value(0).toLongLong();
            // When two receivables carry the same slip number, the one with the lowest CODIGO is
            // kept, because of the ORDER BY.
            if (!m_receber.contains(n))
                m_receber.insert(n, {r.value(1).toInt(), r.value(2).toString().trimmed()});
        }
    }
    // A title counts as the company's only when it was both sent in a remittance and still has a
    // receivable; one without the other is not found. On false, r and cr are left as they were.
    bool achar(qint64 n, TituloRemetido& r, ReceberBoleto& cr) const
    {
        if (n < 0 || !m_remetidos.contains(n) || !m_receber.contains(n))
            return false;
        r = m_remetidos.value(n);
        cr = m_receber.value(n);
        return true;
    }
    // A return's title: by its document number in CNAB 400, else by its our-number and then its
    // document number.
    bool achar(const TVORaTitulo& t, bool cnab400, TituloRemetido& r, ReceberBoleto& cr) const
    {
        // Our-number and document number are tried as plain numbers against the same keys, so the
        // order matters when both would match different titles: the our-number wins outside CNAB
        // 400.
        const QString numero = (cnab400 ? t.NumeroDocumento : t.NossoNumero()).trimmed();
        if (achar(numeroTitulo(numero), r, cr))
            return true;
        return !cnab400 && achar(numeroTitulo(t.NumeroDocumento), r, cr);
    }

private:
    QHash<qint64, TituloRemetido> m_remetidos;
    QHash<qint64, ReceberBoleto> m_receber;
};

// The file's lines as the engine splits them: at line feeds, a carriage return before one
// dropped, blank lines at the end left out.
QList<QByteArray> linhasDoArquivo(const QByteArray& conteudo)
{
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece, and ends up as "a" and "b". Blank
    // lines in the middle are kept, so that index + 1 remains the line's number in the file.
    QList<QByteArray> linhas = conteudo.split('\n');
    for (QByteArray& l : linhas)
        if (l.endsWith('\r'))
            l.chop(1);
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    return linhas;
}

QString reais(Currency v) { return QStringLiteral("R$ ") + v.toStringBR(); }

} // namespace

// The field and the reason go in through one arg call, so a percent sign inside the reason is not
// taken for a place marker.
QString RecusaRetorno::texto() const { return QStringLiteral("Linha %1, %2: %3").arg(linha).arg(campo, motivo); }

// Makes two passes, one over the raw lines for their length and one over the parsed titles for
// their values, and returns the refusals in line order. It changes nothing in the database; what
// becomes of a refused line is decided by lerArquivos. An empty result means that no line was
// refused.
QList<RecusaRetorno> conferirRetorno(TDados& dados, const TVORaBoleto& boleto, bool cnab400, const QByteArray& conteudo)
{
    QList<RecusaRetorno> recusas;
    const TListadeBoletos& lista = boleto.ListadeBoletos;
    // Lets a line of the wrong length be tied to the title the engine read from it. A line that
    // gave no title gets -1 as its title.
    QHash<int, int> tituloDaLinha;
    for (int i = 0; i < lista.Count(); ++i)
        tituloDaLinha.insert(lista[i].LinhaArquivo, i);

    if (boleto.LayoutRemessa == c400) {
        const QList<QByteArray> linhas = linhasDoArquivo(conteudo);
        for (qsizetype i = 1; i + 1 < linhas.size(); ++i) {
            const qsizetype n = linhas[i].size();
            if (n == 400)
                continue;
            // The index counts from zero, while LinhaArquivo and the messages count from one.
            const int linha = static_cast<int>(i) + 1;
            recusas.append({linha, tituloDaLinha.value(linha, -1), QStringLiteral("tamanho da linha"),
                            QStringLiteral("a linha tem %1 posições; um registro do layout CNAB 400 tem 400 (a linha foi cortada)").arg(n)});
        }
    }

    // Loaded once here, ahead of the loop, since it reads the remitted titles and slip receivables
    // of the whole company.
    const TitulosDaEmpresa titulos(dados, dados.idEmpresa);
    // Multiplies before dividing, so the fraction of a cent is still there when the result is
    // rounded half up to two places. At an example margin of 10, a face of 33,35 gives 3,335 and
    // so 3,34.
    const auto limite = [](Currency face, int percentual) {
        return dividir(face * percentual, 100, Arredondamento::MeioParaCima, 2);
    };
    for (int i = 0; i < lista.Count(); ++i) {
        const TVORaTitulo& t = lista[i];
        TituloRemetido rem;
        ReceberBoleto cr;
        const bool nosso = titulos.achar(t, cnab400, rem, cr);
        // The reference is the value that was sent. For a title that is not found it is the
        // document value from the file itself, so there the document value always passes and only
        // the other amounts can be refused.
        const Currency face = nosso ? rem.valor : t.ValorDocumento();
        if (!nosso && face <= Currency())
            continue; // not the company's and no value of its own: nothing to weigh it against
        // The margin is taken from the face value once and serves both as an addition to the face
        // (paid, received) and as a ceiling of its own (interest, fine).
        const Currency folga = limite(face, kToleranciaRetornoPercentual);
        const QString deFace = nosso ? QStringLiteral("o título foi enviado com %1").arg(reais(face))
                                     : QStringLiteral("o documento vale %1").arg(reais(face));
        // One row for each amount checked: its name for the message, the amount, the highest
        // accepted amount and the rule in words.
        struct Valor {
            const char* campo;
            Currency valor, maximo;
            const char* regra;
        };
        // With a face of 100,00 and an example margin of 10%, paid and received may reach 110,00,
        // interest and fine 10,00 each, discount and rebate 100,00 each. Each amount is judged on
        // its own; they are not summed.
        const Valor valores[] = {
            {"valor do documento", t.ValorDocumento(), face + folga, "o valor de face mais %1%"},
            {"valor pago", t.ValorPago, face + folga, "o valor de face mais %1%"},
            {"valor recebido", t.ValorRecebido, face + folga, "o valor de face mais %1%"},
            {"juros de mora", t.ValorMoraJuros, folga, "%1% do valor de face"},
            {"outros créditos (multa)", t.ValorOutrosCreditos, folga, "%1% do valor de face"},
            {"desconto", t.ValorDesconto, face, "o valor de face"},
            {"abatimento", t.ValorAbatimento, face, "o valor de face"},
        };
        for (const Valor& v : valores) {
            // An amount equal to its maximum is accepted. Each amount above its maximum adds a
            // refusal of its own, so one title can appear several times in the result.
            if (v.valor <= v.maximo)
                continue;
            // Only the rules with a margin name its percentage.
            QString regra = QString::fromUtf8(v.regra);
            // The discount and rebate rules have no place marker, and QString::arg on such a text
            // would only log a warning, hence the test.
            if (regra.contains(QLatin1String("%1")))
                regra = regra.arg(kToleranciaRetornoPercentual);
            recusas.append({t.LinhaArquivo, i, QString::fromUtf8(v.campo),
                            QStringLiteral("%1 passa do alcance do título (%2; o máximo aceito é %3, %4)")
                                .arg(reais(v.valor), deFace, reais(v.maximo), regra)});
        }
    }
    // The sort has to be stable: refusals of the same line keep the order they were added in, with
    // the line length ahead of the values. lerArquivos stores the first reason of each title, so
    // this order decides which one is recorded.
    std::stable_sort(recusas.begin(), recusas.end(), [](const RecusaRetorno& a, const RecusaRetorno& b) { return a.linha < b.linha; });
    return recusas;
}

// The numbers are those written by registrarRetorno (0), processar (1) and arquivar (2). Another
// value gives an empty text instead of an error.
QString RetornoResumo::situacaoDescricao() const
{
    switch (situacao) {
    case 0:
        return QStringLiteral("ABERTO");
    case 1:
        return QStringLiteral("PROCESSADO");
    case 2:
        return QStringLiteral("ARQUIVADO");
    default:
        return QString();
    }
}

// Covers a refused registration as well as a refused command; the result is stored in
// TITULO_RECUSADO.
bool recusado(int tipo) { return tipo == toRetornoRegistroRecusado || tipo == toRetornoComandoRecusado; }

// Decides which titles are settled, and does so by the name of the type. A payment after write-off
// or without registration counts through the shared prefix too. Renaming a type, or adding one
// with this prefix, changes what gets booked as money.
bool ocorrenciaDePagamento(int tipo) { return NomeTipoOcorrencia(tipo).startsWith(QLatin1String("toRetornoLiquidado")); }

// Records one file in one transaction: the header row, then for each title its settlement if it is
// due and its row in CBR_RETORNO_TITULOS. naoLiquidar maps a title's index in the engine's list to
// the history text stored in place of a settlement. Settings are checked before the transaction
// starts, and an error inside it leaves nothing of the file recorded.
ResultadoRetorno registrarRetorno(TDados& dados, TVORaBoleto& boleto, bool cnab400, const QString& pasta, const QString& nome,
                                  const QByteArray& conteudo, const QString& md5, const QHash<int, QString>& naoLiquidar)
{
    ResultadoRetorno res;
    const int empresa = dados.idEmpresa;
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT ID_PLANO_BOLETO, ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), {empresa});
    const bool temEmpresa = e.next();
    const QVariant plano = temEmpresa ? e.value(0) : QVariant();
    const int caixaGeral = temEmpresa ? e.value(1).toInt() : 0;
    e.finish();

    // Loaded outside the transaction and therefore possibly out of date by the time a title is
    // settled; the totals read further down have the last word.
    const TitulosDaEmpresa titulosDaEmpresa(dados, empresa);
    const auto achar = [&](qint64 n, TituloRemetido& r, ReceberBoleto& cr) { return titulosDaEmpresa.achar(n, r, cr); };

    const TListadeBoletos& lista = boleto.ListadeBoletos;
    const int n = lista.Count();
    // An upper limit for the receipts needed: payment occurrences that are not set aside,
    // including titles that later turn out to be missing or already settled.
    int pagos = 0;
    for (int i = 0; i < n; ++i)
        if (ocorrenciaDePagamento(lista[i].OcorrenciaOriginal.Tipo) && !naoLiquidar.contains(i))
            ++pagos;
    // The chart account and the cash account are demanded only when the file has something to
    // settle. A file with nothing but registration answers is recorded without them.
    if (pagos > 0) {
        if (!plano.isValid() || plano.isNull())
            throw Erro(QStringLiteral("Informe o plano de contas da emissão de boletos!"));
        if (caixaGeral <= 0)
            throw Erro(QStringLiteral("Configure a conta caixa no cadastro de empresa!"));
        // A slip paid is money received: booked under a debit entry it would read as an expense.
        QSqlQuery p = dados.Conexao.executar(QStringLiteral("SELECT DC, DESCRICAO FROM PLANO WHERE CODIGO = ?"), {plano});
        if (p.next() && p.value(0).toString().trimmed() == QLatin1String("D"))
            throw Erro(QStringLiteral("O plano de contas de recebimento de boletos (%1 - %2) é de débito, e o recebimento de um boleto "
                                      "é um crédito. Informe um plano de crédito no cadastro da empresa.")
                           .arg(plano.toInt())
                           .arg(p.value(1).toString().trimmed()));
    }
    // Taken before the transaction block, so the block uses the same number each time it runs.
    const qint64 id = TdtmCBR::global(dados).GetNewIDRetorno();
    const DescricaoTitulos& d = descricaoReceber();
    const QDate hoje = QDate::currentDate();
    const QString texto = deAnsi(conteudo);
    dados.Conexao.emTransacao(
        [&] {
        // Starting the result over inside the block keeps liquidados right if the block is run
        // again.
        res = {};
        res.id = id;
        // The row starts with SITUACAO 0 and no processing or archiving time, which is what
        // enables F3 and F4 for it. The whole text of the file is stored with it, and its MD5 is
        // what lerArquivos later recognises it by. An invalid file date is stored as null.
        dados.Conexao.executar(QStringLiteral("INSERT INTO CBR_RETORNO (ID_EMPRESA, ID_CBR_RETORNO, DTHORA_CADASTRO, ARQUIVO, "
                                              "ARQUIVO_NOME, ARQUIVO_DATA, ARQUIVO_NUMERO, ARQUIVO_LOCAL, ARQUIVO_MD5, "
                                              "ARQUIVO_QUANT_TITULOS, SITUACAO) VALUES (?, ?, CURRENT_TIMESTAMP, ?, ?, ?, ?, ?, ?, ?, 0)"),
                               {empresa, id, texto, nome.left(250),
                                boleto.DataArquivo.isValid() ? QVariant(boleto.DataArquivo.startOfDay()) : QVariant(QMetaType::fromType<QDateTime>()),
                                boleto.NumeroArquivo, pasta.left(300), md5, n});
        // The receipt numbers are taken in one call and handed out as titles are settled. The list
        // cannot run out, because a title is settled only if it met the condition counted in
        // pagos. With three payments of which one was settled before, three numbers are taken and
        // two used.
        QList<int> recibos = pagos > 0 ? dados.Numeradores(QStringLiteral("CRRECEBIMENTO"), pagos) : QList<int>();
        int proximoRecibo = 0;
        for (int i = 0; i < n; ++i) {
            const TVORaTitulo& t = lista[i];
            const int tipo = t.OcorrenciaOriginal.Tipo;
            TituloRemetido rem;
            ReceberBoleto cr;
            const QString numero = (cnab400 ? t.NumeroDocumento : t.NossoNumero()).trimmed();
            // A number that is present but not numeric stops the whole file. An empty one does
            // not: it is looked up as -1, is not found, and the title is recorded as such.
            if (!numero.isEmpty() && numeroTitulo(numero) < 0)
                throw Erro(QStringLiteral("O número \"%1\" do título %2 do arquivo não é um número.").arg(numero).arg(i + 1));
            // The same search order as the title version of TitulosDaEmpresa::achar, spelled out
            // here because the number is checked before it is used.
            bool achou = achar(numeroTitulo(numero), rem, cr);
            if (!achou && !cnab400)
                achou = achar(numeroTitulo(t.NumeroDocumento), rem, cr);
            QString historico = QStringLiteral("Título não Localizado.");
            bool jaLiquidado = false;
            // A title set aside skips the settlement altogether but is still recorded, with the
            // reason from naoLiquidar as its history.
            const bool separado = naoLiquidar.contains(i);
            if (separado) {
                historico = naoLiquidar.value(i);
            } else if (achou) {
                historico = QStringLiteral("Título Localizado.");
                jaLiquidado = cr.situacao == QLatin1String("T");
                // The paid amount has priority; the received amount is used only when the file
                // gives no paid amount above zero.
                const Currency valor = t.ValorPago > Currency() ? t.ValorPago : t.ValorRecebido;
                if (ocorrenciaDePagamento(tipo) && !jaLiquidado && valor > Currency()) {
                    // Read inside the transaction, because the situation from the snapshot may no
                    // longer hold: an earlier line of this same file, or another terminal, may
                    // have settled the title since. Without it a title listed twice could be
                    // received twice.
                    const TotaisTitulo atual = travarTitulo(dados, d, cr.codigo);
                    if (atual.situacao == QLatin1String("T")) {
                        jaLiquidado = true;
                    } else {
                        // The receipt is dated by the occurrence, failing that by the credit date,
                        // and failing both by today.
                        const QDate data = t.DataOcorrencia.isValid() ? t.DataOcorrencia
                            : t.DataCredito.isValid()                 ? t.DataCredito
                                                                      : hoje;
                        // The instalment takes at most what is still open and the surplus is
                        // booked as interest. With 100,00 open, a payment of 103,50 gives 100,00
                        // plus 3,50 of interest; a payment of 80,00 gives 80,00, no interest, and
                        // leaves 20,00 open. The two parts always add up to the amount received.
                        const Currency parcela = valor < atual.restante ? valor : atual.restante;
                        const Currency juros = valor - parcela;
                        const int recibo = recibos.at(proximoRecibo++);
                        // Discounts are written as zero: a payment below the open amount is a
                        // partial receipt, not a discount. The fixed form of payment 1 has to
                        // agree with the one given to the cash entry below.
                        dados.Conexao.executar(
                            QStringLiteral("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, FKCONTA, FK_FORMA_PGTO, DATA, FKPLANO, "
                                           "FKUSUARIO, VALOR_PARCELA, PERC_JUROS, JUROS, PERC_DESCONTO, DESCONTO, VALOR_RECEBIDO, "
                                           "FKKEMPRESA) VALUES (?, ?, ?, 1, ?, ?, ?, CAST(? AS NUMERIC(18,2)), 0, "
                                           "CAST(? AS NUMERIC(18,2)), 0, 0, CAST(? AS NUMERIC(18,2)), ?)"),
                            {recibo, cr.codigo, caixaGeral, data, plano, dados.idUsuario, sqlDinheiro(parcela),
                             sqlDinheiro(juros), sqlDinheiro(valor), empresa});
                        // The cash entry mirrors the receipt: baixa carries the receipt's number,
                        // and the amount is the full one, interest included. The name is the one
                        // sent in the remittance, not the customer's present one.
                        BaixaCaixa b;
                        b.titulo = cr.codigo;
                        b.baixa = recibo;
                        b.data = data;
                        b.valor = valor;
                        b.conta = caixaGeral;
                        b.plano = plano.toInt();
                        b.formaPagamento = 1;
                        b.nome = rem.razao;
                        b.empresaTitulo = empresa;
                        b.empresa = empresa;
                        b.usuario = dados.idUsuario;
                        b.subcaixa = QVariant(QMetaType::fromType<int>());
                        gravarCaixa(dados, d, b);
                        // Runs after the receipt is in the table, so that the recalculation can
                        // take it into account. Moved above the insert, it would work from the old
                        // receipts.
                        recalcularTitulo(dados, d, cr.codigo, data);
                        historico = QStringLiteral("Título Liquidado.");
                        ++res.liquidados;
                    }
                }
                // jaLiquidado is set only for a title settled before this line, so one settled
                // just now keeps "Título Liquidado.". The text also applies to occurrences that
                // are not payments when the receivable is already settled.
                if (jaLiquidado)
                    historico = QStringLiteral("Título já se encontrada Liquidado.");
            }
            const QString nn = t.NossoNumero().trimmed();
            // Stays a typed null when the line has no our-number. In CNAB 400 the lookup went by
            // the document number, so this is the first place where a malformed our-number is
            // noticed, and it stops the file as well.
            QVariant titulo(QMetaType::fromType<qint64>());
            if (!nn.isEmpty()) {
                bool ok = false;
                const qint64 v = nn.toLongLong(&ok);
                if (!ok)
                    throw Erro(QStringLiteral("O nosso número \"%1\" do título %2 do arquivo não é um número.").arg(nn).arg(i + 1));
                titulo = v;
            }
            // This one occurrence feeds two columns, TITULO_SEMREGISTRO and
            // TITULO_LIQUIDADO_LIMITEP.
            const bool semRegistro = tipo == toRetornoLiquidadoAposBaixaOuNaoRegistro;
            const auto sn = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };
            // Titles that were not found or were set aside get a row as well, numbered by their
            // position from one. Texts are cut to a fixed length before they are stored.
            // ID_CRECEBER is filled only for a title that was found and not set aside; processar
            // relies on that null to leave the receivable alone.
            dados.Conexao.executar(
                QStringLiteral("INSERT INTO CBR_RETORNO_TITULOS (ID_EMPRESA, ID_CBR_RETORNO, ID_CBR_RETORNO_TITULOS, TITULO, "
                               "TITULO_LOCALIZADO, TITULO_JALIQUIDADO, TITULO_SEMREGISTRO, TITULO_LIQUIDADO_LIMITEP, "
                               "TITULO_RECUSADO, SEU_NUMERO, NOSSO_NUMERO, VALOR_DOCUMENTO, VALOR_PAGO, VALOR_RECEBIDO, "
                               "VALOR_DESCONTO, VALOR_JUROS, VALOR_DESPESA, DATA_OCORRENCIA, ID_BANCO, ID_AGENCIA, ORIGEM, "
                               "FORMA_PAGAMENTO, TIPO_OCORRENCIA, TIPO_OCORRENCIA_DESC, HISTORICO, MOT_REJ_COMANDO, "
                               "MOT_REJ_COMANDO_DESC, ID_CRECEBER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                               "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                {empresa, id, i + 1, titulo, sn(achou), sn(jaLiquidado), sn(semRegistro), sn(semRegistro),
                 sn(recusado(tipo)), t.SeuNumero.left(50), t.NossoNumero().left(50),
                 sqlDinheiro(t.ValorDocumento()), sqlDinheiro(t.ValorPago), sqlDinheiro(t.ValorRecebido),
                 sqlDinheiro(t.ValorDesconto), sqlDinheiro(t.ValorMoraJuros), sqlDinheiro(t.ValorDespesaCobranca),
                 t.DataOcorrencia.isValid() ? QVariant(t.DataOcorrencia) : QVariant(QMetaType::fromType<QDate>()),
                 QString::number(t.Liquidacao.Banco).left(3), t.Liquidacao.Agencia.left(11), t.Liquidacao.Origem.left(300),
                 t.Liquidacao.FormaPagto.left(300), tipo, t.OcorrenciaOriginal.Descricao().left(300), historico.left(300),
                 t.MotivoRejeicaoComando.join(u'\n').left(300), t.DescricaoMotivoRejeicaoComando.join(u'\n').left(300),
                 achou && !separado ? QVariant(cr.codigo) : QVariant(QMetaType::fromType<int>())});
        }
        res.titulos = n;
        },
        5, ModoTransacao::Preparadas);
    return res;
}

// Moves a file into the BKP folder beneath its own, creating that folder on first use. A failure
// raises an error and leaves the file where it was.
void moverParaBackup(const QString& pasta, const QString& nome)
{
    const QString origem = pastaComBarra(pasta) + nome;
    // A file that is already gone counts as moved. arquivar depends on this, since reading a
    // return has normally moved its file before.
    if (!QFile::exists(origem))
        return;
    QDir dir(pastaComBarra(pasta));
    if (!dir.exists(QStringLiteral("BKP")) && !dir.mkdir(QStringLiteral("BKP")))
        throw Erro(QStringLiteral("Não foi possível criar a pasta ") + dir.filePath(QStringLiteral("BKP")));
    const QString destino = dir.filePath(QStringLiteral("BKP/") + nome);
    // QFile::rename does not overwrite, so an older backup of the same name is first put aside
    // with the milliseconds of the current time: "A.RET" becomes, for example, "A.RET.042".
    if (QFile::exists(destino))
        QFile::rename(destino, destino + QTime::currentTime().toString(QStringLiteral(".zzz")));
    if (!QFile::rename(origem, destino))
        throw Erro(QStringLiteral("Não foi possível mover o arquivo ") + origem + QStringLiteral(" para ") + destino);
}

// --- the screen's logic ------------------------------------------------------------------------------

RetornoLogica::RetornoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    // A default that the owner of the object may replace. If it is emptied, F7 is still accepted
    // but shows nothing.
    mostrarRelatorio = [](const relatorio::Documento& d) { relatorio::mostrarOuImprimir(nullptr, d, {}); };
}

void RetornoLogica::carregarDireitos()
{
    // The order matters: the menu item is set first because Habilitacoes is called with it, and
    // direitosDaTela then reads the rights from m_dados.
    m_dados.aMenu = QStringLiteral("Retorno1");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmRETORNOmanutencao"));
    direitos = direitosDaTela(m_dados);
}

// The tab is only a filter for abrir, so changing it reloads the list from the database.
void RetornoLogica::setAba(Aba aba)
{
    m_aba = aba;
    abrir();
}

void RetornoLogica::abrir()
{
    // Indexed by the value of Aba: no filter, processed, not processed, archived. A new tab needs
    // its entry at the same position. Archiving does not set the processing time, so archived
    // returns match the third condition as well as the fourth.
    static const char* const condicoes[] = {"", " AND (NOT DTHORA_PROCESSAMENTO IS NULL)", " AND (DTHORA_PROCESSAMENTO IS NULL)",
                                            " AND (NOT DTHORA_ARQUIVAMENTO IS NULL)"};
    QList<RetornoResumo> linhas;
    // The condition starts with AND because the company filter is always there; newest returns
    // come first.
    QSqlQuery q = m_dados.Conexao.executar(kSelecaoRetorno + QStringLiteral("WHERE ID_EMPRESA = ?")
                                               + QLatin1StringView(condicoes[m_aba]) + QStringLiteral(" ORDER BY ID_CBR_RETORNO DESC"),
                                           {m_dados.idEmpresa});
    while (q.next())
        linhas << resumoRetorno(q);
    recarregar(std::move(linhas));
}

// Returns the recorded titles of one return in file order. processar and relatorio both work from
// these rows, not from the file, so they give the same result after the file has been moved.
QList<RetornoTitulo> RetornoLogica::titulos(qint64 id) const
{
    QList<RetornoTitulo> r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT ID_CBR_RETORNO_TITULOS, NOSSO_NUMERO, TIPO_OCORRENCIA_DESC, HISTORICO, CAST(VALOR_DOCUMENTO AS "
                       "VARCHAR(30)), CAST(VALOR_PAGO AS VARCHAR(30)), CAST(VALOR_RECEBIDO AS VARCHAR(30)), CAST(VALOR_JUROS AS "
                       "VARCHAR(30)), CAST(VALOR_DESCONTO AS VARCHAR(30)), CAST(VALOR_DESPESA AS VARCHAR(30)), TITULO_LOCALIZADO, "
                       "TITULO_JALIQUIDADO, TITULO_LIQUIDADO_LIMITEP, TITULO_RECUSADO, TITULO_SEMREGISTRO, TIPO_OCORRENCIA, "
                       "ID_CRECEBER FROM CBR_RETORNO_TITULOS WHERE ID_EMPRESA = ? AND ID_CBR_RETORNO = ? ORDER BY ID_CBR_RETORNO_TITULOS"),
        {m_dados.idEmpresa, id});
    while (q.next()) {
        RetornoTitulo t;
        t.item = q.value(0).toLongLong();
        t.nossoNumero = q.value(1).toString();
        t.ocorrencia = q.value(2).toString();
        t.historico = q.value(3).toString();
        // The order of these pointers must follow columns 4 to 9 of the SELECT. A swapped pair
        // would still compile and put, say, the discount under interest.
        Currency* const valores[] = {&t.valorDocumento, &t.valorPago, &t.valorRecebido, &t.juros, &t.desconto, &t.despesa};
        for (int i = 0; i < 6; ++i)
            *valores[i] = dinheiroDe(q.value(4 + i));
        // The flags stay as the texts "S" and "N". They are trimmed so that padding from the
        // database does not spoil comparisons such as the one in processar.
        t.localizado = q.value(10).toString().trimmed();
        t.jaLiquidado = q.value(11).toString().trimmed();
        t.limite = q.value(12).toString().trimmed();
        t.recusado = q.value(13).toString().trimmed();
        t.semRegistro = q.value(14).toString().trimmed();
        t.tipoOcorrencia = q.value(15).toInt();
        // A null ID_CRECEBER becomes 0, which means that the title has no receivable to update.
        t.receber = q.value(16).toInt();
        r << t;
    }
    return r;
}

// Reading, processing and archiving depend on the user's rights; reloading and the report are open
// to whoever can see the screen. Unknown keys are not visible, and tecla refuses them for that
// reason.
bool RetornoLogica::visivel(int tecla) const
{
    switch (tecla) {
    case Qt::Key_F2:
        return direitos.incluir;
    case Qt::Key_F3:
        return direitos.editar;
    case Qt::Key_F4:
        return direitos.excluir;
    case Qt::Key_F5:
    case Qt::Key_F7:
        return true;
    default:
        return false;
    }
}

// Processing and archiving need an open return, and the report needs only a selected one. Keys
// that do not depend on a row are enabled even with an empty list.
bool RetornoLogica::habilitado(int tecla) const
{
    const RetornoResumo* r = selecionada();
    switch (tecla) {
    case Qt::Key_F3:
    case Qt::Key_F4:
        return r && r->situacao == 0;
    case Qt::Key_F7:
        return r != nullptr;
    default:
        return true;
    }
}

bool RetornoLogica::tecla(int t)
{
    // Both tests repeat what the buttons show, so a shortcut cannot do what a hidden or disabled
    // button would not. They also guarantee a selected row for the report below, which uses it
    // without a test of its own.
    if (!visivel(t) || !habilitado(t))
        return false;
    switch (t) {
    case Qt::Key_F2:
        lerArquivos();
        break;
    case Qt::Key_F3:
        processar();
        break;
    case Qt::Key_F4:
        arquivar();
        break;
    case Qt::Key_F5:
        abrir();
        break;
    case Qt::Key_F7:
        if (mostrarRelatorio)
            mostrarRelatorio(relatorio(selecionada()->id));
        break;
    default:
        return false;
    }
    return true;
}

// Reads the .RET files of the folder one after another and returns how many were recorded. Each
// file has its own transaction: when one fails, the files before it stay recorded and those after
// it are not reached. Files passed over are gathered and reported together at the end.
int RetornoLogica::lerArquivos()
{
    // The settings are checked before a file is touched, so a missing one stops the reading with
    // nothing moved or recorded.
    const QVariant plano = m_dados.Conexao.valor(QStringLiteral("SELECT ID_PLANO_BOLETO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    if (plano.isNull() || !m_dados.BuscaPlanoConta(plano.toInt()))
        throw Erro(QStringLiteral("Plano de Contas de Recebimento de Boletos não configurado!"));
    const ConfigCBR c = lerConfigCBR(m_dados);
    if (!c.existe)
        throw Erro(mensagemSemConfiguracao());
    const QString pasta = pastaComBarra(c.dirRecebe);
    // The setting itself is tested for being empty because pasta would then be "/", a folder that
    // exists.
    if (c.dirRecebe.trimmed().isEmpty() || !QDir(pasta).exists())
        throw Erro(QStringLiteral("Aviso!!! Diretório \"%1\" configurado para retorno não existe, processo interronpido.").arg(pasta));
    QStringList arquivos;
    // Sorting by name gives a fixed reading order, and the extension is accepted in either case.
    for (const QString& f : QDir(pasta).entryList(QDir::Files, QDir::Name))
        if (f.endsWith(QLatin1String(".RET"), Qt::CaseInsensitive))
            arquivos << f;
    if (arquivos.isEmpty())
        throw Erro(QStringLiteral("Não foi encontrado nenhum arquivo para processamento!"));
    TdtmCBR& cbr = TdtmCBR::global(m_dados);
    int gravados = 0;
    QStringList naoLidos; // what the owner is told at the end
    for (int i = 0; i < arquivos.size(); ++i) {
        const QString& nome = arquivos[i];
        // Reports files finished, not the one being started, so the first call comes with 1 when
        // the second file begins. The call after the loop completes the count.
        if (progresso && i > 0)
            progresso(i, static_cast<int>(arquivos.size()));
        QFile f(pasta + nome);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível ler o arquivo ") + pasta + nome);
        // The bytes are kept in memory since they are needed for the hash, the line lengths and
        // the stored text.
        const QByteArray conteudo = f.readAll();
        f.close();
        // A file is known by its content: the same bytes under another name are the same return,
        // and a return recorded twice would be processed twice.
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Md5).toHex()).toUpper();
        // The MD5 is compared as uppercase text, the same form registrarRetorno stores, and only
        // within this company. If several returns match, the message names the one with the lowest
        // number.
        QSqlQuery lido = m_dados.Conexao.executar(QStringLiteral("SELECT FIRST 1 ID_CBR_RETORNO, ARQUIVO_NOME, DTHORA_CADASTRO FROM CBR_RETORNO "
                                                                 "WHERE ID_EMPRESA = ? AND ARQUIVO_MD5 = ? ORDER BY ID_CBR_RETORNO"),
                                                  {m_dados.idEmpresa, md5});
        if (lido.next()) {
            naoLidos << QStringLiteral("\"%1\": o mesmo conteúdo já foi lido no retorno %2 (arquivo \"%3\", em %4); não é lido de novo "
                                       "e foi movido para a pasta BKP.")
                            .arg(nome)
                            .arg(lido.value(0).toLongLong())
                            .arg(lido.value(1).toString(), lido.value(2).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
            lido.finish();
            moverParaBackup(pasta, nome);
            continue;
        }
        lido.finish();
        // The engine is one shared object, so it is configured again for each file before the
        // folder and name are set.
        cbr.ConfigurarBoleta(true);
        TVORaBoleto& b = cbr.boleto();
        b.DirArqRetorno = pasta;
        b.NomeArqRetorno = nome;
        // Opened anew so that the engine reads from the first byte.
        f.open(QIODevice::ReadOnly);
        b.LerRetorno(&f);
        f.close();
        // Such a file is neither recorded nor moved, so the next reading meets it again.
        if (b.ListadeBoletos.Count() == 0) {
            naoLidos << QStringLiteral("\"%1\": o arquivo não tem nenhum título (só o cabeçalho e o rodapé); nada foi lido dele e ele "
                                       "continua na pasta.")
                            .arg(nome);
            continue;
        }
        // Checked before anything is settled: a file with a refused line settles only the lines
        // the owner takes, one by one; without that it is not recorded and stays in the folder.
        const QList<RecusaRetorno> recusas = conferirRetorno(m_dados, b, c.cnab400(), conteudo);
        // Keyed by index in the engine's list, with the reason as the value; registrarRetorno
        // writes that reason as the title's history.
        QHash<int, QString> naoLiquidar;
        if (!recusas.isEmpty()) {
            QStringList textos;
            for (const RecusaRetorno& r : recusas) {
                textos << r.texto();
                if (r.titulo >= 0 && !naoLiquidar.contains(r.titulo))
                    naoLiquidar.insert(r.titulo, QStringLiteral("Linha recusada: ") + r.texto());
            }
            m_dialogos.mensagem(QStringLiteral("O arquivo de retorno \"%1\" tem linhas recusadas; nada dele é liquidado sem a sua "
                                               "escolha:\r\n\r\n%2")
                                    .arg(nome, textos.join(QStringLiteral("\r\n"))),
                                Dialogos::Tipo::Aviso, QStringLiteral("Retorno recusado"));
            // Declining leaves the file in the folder and unrecorded, so that it can be read again
            // later.
            if (!m_dialogos.confirmar(QStringLiteral("Deseja escolher, linha a linha, quais das outras linhas do arquivo \"%1\" aceitar? "
                                                     "As linhas recusadas não são liquidadas.")
                                          .arg(nome))) {
                naoLidos << QStringLiteral("\"%1\": tem linhas recusadas e não foi lido; continua na pasta.").arg(nome);
                continue;
            }
            const TListadeBoletos& lista = b.ListadeBoletos;
            // Refused titles are not offered, so the user cannot accept them here. The index k
            // must be the one registrarRetorno uses, which holds because both walk the same list.
            for (int k = 0; k < lista.Count(); ++k) {
                if (naoLiquidar.contains(k))
                    continue;
                const TVORaTitulo& t = lista[k];
                const QString pergunta = QStringLiteral("Linha %1 do arquivo \"%2\": título %3, %4, valor %5, pago %6.\r\n\r\n"
                                                        "Aceita esta linha?")
                                             .arg(t.LinhaArquivo)
                                             .arg(nome, (c.cnab400() ? t.NumeroDocumento : t.NossoNumero()).trimmed(),
                                                  t.OcorrenciaOriginal.Descricao(), reais(t.ValorDocumento()),
                                                  reais(t.ValorPagoOuRecebido()));
                // A line turned down is still recorded with the return; it just settles nothing.
                if (!m_dialogos.confirmar(pergunta, QStringLiteral("Linha %1").arg(t.LinhaArquivo)))
                    naoLiquidar.insert(k, QStringLiteral("Linha %1 não aceita na leitura do arquivo.").arg(t.LinhaArquivo));
            }
        }
        try {
            registrarRetorno(m_dados, b, c.cnab400(), pasta, nome, conteudo, md5, naoLiquidar);
        } catch (const std::exception& e) {
            // The list is reloaded before the error goes up, so the files recorded before this one
            // are already visible.
            abrir();
            throw Erro(QStringLiteral("Erro ao processar os arquivos de retorno:\r\n") + mensagemErroBanco(e));
        }
        // The file is moved only after it is recorded. If the move fails, the next reading
        // recognises the content by its MD5 and moves the file then; the reverse order could put a
        // file away without recording it.
        ++gravados;
        moverParaBackup(pasta, nome);
    }
    if (progresso)
        progresso(static_cast<int>(arquivos.size()), static_cast<int>(arquivos.size()));
    abrir();
    if (!naoLidos.isEmpty())
        m_dialogos.mensagem(QStringLiteral("%1 de %2 arquivo(s) de retorno lido(s). Não lidos:\r\n\r\n%3")
                                .arg(gravados)
                                .arg(arquivos.size())
                                .arg(naoLidos.join(QStringLiteral("\r\n"))),
                            Dialogos::Tipo::Aviso, QStringLiteral("Retorno"));
    return gravados;
}

// Marks an open return as processed and writes the bank's answers into the registration columns of
// the receivables. It books no money, as that happened when the file was read. False means that
// nothing was selected or the user declined; failures are raised as errors.
bool RetornoLogica::processar()
{
    const RetornoResumo* sel = selecionada();
    if (!sel)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Confirma processamento do Arquivo selecionado ?"), QStringLiteral("Confirmação!")))
        return false;
    // A copy, because abrir replaces the list that sel points into and the number is needed
    // afterwards.
    const RetornoResumo r = *sel;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The condition on SITUACAO makes this update the claim on the return: if another
            // terminal was first, no row changes and the action stops. It comes before the
            // receivables are touched, and a later error undoes it along with them.
            QSqlQuery l = m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_RETORNO SET SITUACAO = 1, DTHORA_PROCESSAMENTO = "
                                                                  "CURRENT_TIMESTAMP WHERE ID_EMPRESA = ? AND ID_CBR_RETORNO = ? AND "
                                                                  "SITUACAO = 0"),
                                                   {m_dados.idEmpresa, r.id});
            if (l.numRowsAffected() != 1)
                throw Erro(QStringLiteral("O retorno já foi processado ou arquivado em outro terminal."));
            for (const RetornoTitulo& t : titulos(r.id)) {
                // Leaves out titles that were not found, or that were refused or not accepted when
                // the file was read.
                if (t.receber <= 0 || t.localizado == QLatin1String("N"))
                    continue;
                QString sql;
                QVariantList p;
                // The occurrence date is not part of RetornoTitulo, so it is fetched for each
                // title; it stays null if the bank gave none.
                QSqlQuery oc = m_dados.Conexao.executar(QStringLiteral("SELECT DATA_OCORRENCIA FROM CBR_RETORNO_TITULOS WHERE ID_EMPRESA = ? "
                                                                       "AND ID_CBR_RETORNO = ? AND ID_CBR_RETORNO_TITULOS = ?"),
                                                        {m_dados.idEmpresa, r.id, t.item});
                const QVariant data = oc.next() ? oc.value(0) : QVariant();
                oc.finish();
                // Each case supplies a fixed SET fragment and the values for its markers in the
                // same order. Changing one means changing the other.
                switch (t.tipoOcorrencia) {
                // The only case here that marks the deadline: it sets RETORNO_LIMITE_PRAZO and the
                // history 'LIMITE', along with the occurrence date and the file name.
                case toRetornoBaixadoInstAgencia:
                    sql = QStringLiteral("RETORNO_ID_CBR_RETORNO = ?, RETORNO_LIMITE_PRAZO = 'S', REGISTRO_DATA = ?, REGISTRO_ARQUIVO = ?, "
                                         "REGISTRO_HISTORICO = 'LIMITE'");
                    p = {r.id, data, r.nome.left(200)};
                    break;
                // These occurrences, payments among them, only link the receivable to this return.
                // Its situation and amounts are not touched.
                case toRetornoBaixadoViaArquivo:
                case toRetornoBaixaSimples:
                case toRetornoBaixado:
                case toRetornoBaixaAutomatica:
                case toRetornoBaixaSolicitada:
                case toRetornoDebitoTarifas:
                case toRetornoLiquidado:
                    sql = QStringLiteral("RETORNO_ID_CBR_RETORNO = ?");
                    p = {r.id};
                    break;
                case toRetornoLiquidadoAposBaixaOuNaoRegistro:
                    sql = QStringLiteral("RETORNO_SEM_REGISTRO = 'S', RETORNO_ID_CBR_RETORNO = ?");
                    p = {r.id};
                    break;
                // A confirmation is stored as status "R" and either kind of refusal as "E". The
                // return is linked through REGISTRO_ID_CBR_RETORNO here, not through
                // RETORNO_ID_CBR_RETORNO as in the other cases.
                case toRetornoRegistroConfirmado:
                case toRetornoRegistroRecusado:
                case toRetornoComandoRecusado:
                    sql = QStringLiteral("REGISTRO_ID_CBR_RETORNO = ?, REGISTRO_STATUS = ?, REGISTRO_DATA = ?, REGISTRO_ARQUIVO = ?");
                    p = {r.id, t.tipoOcorrencia == toRetornoRegistroConfirmado ? QStringLiteral("R") : QStringLiteral("E"), data,
                         r.nome.left(200)};
                    break;
                default:
                    // An occurrence the registration columns do not follow: recorded, passed over.
                    continue;
                }
                // Appended last because the WHERE markers follow those of the SET fragment. For a
                // confirmation that makes six values: four from the case, then the receivable and
                // the company.
                p << t.receber << m_dados.idEmpresa;
                m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET ") + sql + QStringLiteral(" WHERE CODIGO = ? AND FKEMPRESA = ?"), p);
            }
        });
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Erro no processamento do arquivo: \r\n\r\n") + mensagemErroBanco(e));
    }
    // The reload comes first, since localizar searches the list as it now stands and selects the
    // same return again.
    abrir();
    localizar(r.id);
    return true;
}

// Closes an open return without processing it: the receivables keep their registration columns as
// they are. Receipts booked when the file was read stay booked.
bool RetornoLogica::arquivar()
{
    const RetornoResumo* sel = selecionada();
    if (!sel)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Atenção, esta opção não processa o Arquivo, apenas marca como Arquivado. Confirma mesmo assim ?"),
                              QStringLiteral("Confirmação!")))
        return false;
    // Copied for the same reason as in processar: the id, folder and name are used after the list
    // is reloaded.
    const RetornoResumo r = *sel;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The same claim as in processar, so of two terminals acting on one return only the
            // first succeeds, whichever of the two actions each has chosen.
            QSqlQuery l = m_dados.Conexao.executar(QStringLiteral("UPDATE CBR_RETORNO SET SITUACAO = 2, DTHORA_ARQUIVAMENTO = "
                                                                  "CURRENT_TIMESTAMP WHERE ID_EMPRESA = ? AND ID_CBR_RETORNO = ? AND "
                                                                  "SITUACAO = 0"),
                                                   {m_dados.idEmpresa, r.id});
            if (l.numRowsAffected() != 1)
                throw Erro(QStringLiteral("O retorno já foi processado ou arquivado em outro terminal."));
        });
        abrir();
        localizar(r.id);
        // Comes after the transaction, so an error in moving the file is reported while the return
        // stays archived.
        moverParaBackup(r.local, r.nome);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Erro no arquivamento do arquivo: \r\n\r\n") + mensagemErroBanco(e));
    }
    return true;
}

// Builds the report from the database alone: the header lines as one parameter, the titles as one
// data set and the company's row as another.
relatorio::Documento RetornoLogica::relatorio(qint64 id) const
{
    QSqlQuery h = m_dados.Conexao.executar(kSelecaoRetorno + QStringLiteral("WHERE ID_EMPRESA = ? AND ID_CBR_RETORNO = ?"),
                                           {m_dados.idEmpresa, id});
    // The company is part of the condition, so the number of another company's return is reported
    // as not found.
    if (!h.next())
        throw Erro(QStringLiteral("Retorno %1 não encontrado.").arg(id));
    const RetornoResumo r = resumoRetorno(h);
    h.finish();
    const QString fmt = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    QStringList cab = {QStringLiteral("Retorno Número.....: %1").arg(id),
                       QStringLiteral("Data Cadastro......: ") + r.cadastro.toString(fmt)};
    // A processed return shows its processing time and an archived one its archiving time; an open
    // one gets the fixed text.
    if (!r.processamento.isNull())
        cab << QStringLiteral("Data Processamento.: ") + r.processamento.toString(fmt);
    else if (!r.arquivamento.isNull())
        cab << QStringLiteral("Data Arquivamento..: ") + r.arquivamento.toString(fmt);
    else
        cab << QStringLiteral("Data Arquivamento..: Arquivo ainda não processado.");
    // The folder was stored with its closing slash by lerArquivos, so the name can follow
    // directly.
    cab << QStringLiteral("Arquivo............: ") + r.local + r.nome;
    // These names are what the report layout refers to, and their order is the order of the values
    // added below. Both lists have fourteen entries and must change together.
    relatorio::ConjuntoDados d(QStringLiteral("frxDBRetorno"),
                               {QStringLiteral("Noss Num"), QStringLiteral("Vl Docum"), QStringLiteral("Vl Pago"), QStringLiteral("Vl Juros"),
                                QStringLiteral("Vl Desc"), QStringLiteral("Vl Desp"), QStringLiteral("Ocorrência"), QStringLiteral("Rc"),
                                QStringLiteral("Nr"), QStringLiteral("Jl"), QStringLiteral("Lt"), QStringLiteral("Lc"),
                                QStringLiteral("Sacado"), QStringLiteral("Doc")});
    // Payers by receivable, read in one query instead of one for each title. A receivable that
    // occurs twice in the return simply writes the same entry again.
    QHash<int, std::pair<QString, QString>> pagadores;
    QSqlQuery p = m_dados.Conexao.executar(QStringLiteral("SELECT T.ID_CRECEBER, P.RAZAO, P.CNPJ FROM CBR_RETORNO_TITULOS T JOIN CRECEBER CR "
                                                          "ON CR.CODIGO = T.ID_CRECEBER JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE WHERE "
                                                          "T.ID_EMPRESA = ? AND T.ID_CBR_RETORNO = ?"),
                                           {m_dados.idEmpresa, id});
    while (p.next())
        pagadores.insert(p.value(0).toInt(), {p.value(1).toString(), p.value(2).toString()});
    p.finish();
    for (const RetornoTitulo& t : titulos(id)) {
        // A title without a receivable looks up 0, finds nothing and gets an empty name and
        // document, so it is still printed.
        const auto pg = pagadores.value(t.receber);
        // The amounts become doubles only for printing; nothing is calculated from them here.
        // Occurrence and payer are cut to 15 and 22 characters.
        d.adicionar({t.nossoNumero, t.valorDocumento.toDouble(), t.valorPago.toDouble(), t.juros.toDouble(), t.desconto.toDouble(),
                     t.despesa.toDouble(), t.ocorrencia.left(15), t.recusado, t.semRegistro, t.jaLiquidado, t.limite, t.localizado,
                     pg.first.left(22), pg.second});
    }
    relatorio::Dados dados;
    dados.adicionar(std::move(d));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    dados.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    // The header lines and the legend of the short column titles travel as a single text,
    // separated by three spaces.
    const QString parametro = cab.join(QStringLiteral("   "))
        + QStringLiteral("   Legenda: [Rc - Recusado], [Nr  Não Registrado], [Jl - Já Liquidado], [Lt - Liquidado por Limite de Tempo], "
                         "[Lc - Localizado]");
    // The layout has to be registered under this name before prepararRelatorio asks for it by the
    // same name.
    relatorio::RegistroRelatorios::padrao().registrar({QStringLiteral("RelRetorno.fr3"), QStringLiteral("RETORNO"), {QStringLiteral("frxDBRetorno")}, {QStringLiteral("PARAMETRO")}, QSizeF(210, 297), true, {}});
    // Answers only for PARAMETRO, in either case; for another name it returns no value. The text
    // is captured by copy, so the function does not depend on this method's local variables.
    return relatorio::prepararRelatorio(QStringLiteral("RelRetorno.fr3"), dados, [parametro](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return parametro;
        return std::nullopt;
    });
}

} // namespace quorel::financeiro
