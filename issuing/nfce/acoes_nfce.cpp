/*
 * Carries out the NFC-e list's actions on a row: cancelling, voiding numbers, recovering,
 * printing, e-mailing and sending by WhatsApp. The XML is read again from NFCE_MASTER by xmlDe(),
 * and the fiscal work goes through the module in m_nfe, whose component and loaded notes are
 * shared between actions. Cancelling and voiding need the module's success first; only then are
 * the sale, the stock or the number's row changed here, inside a transaction. Exceptions caught in
 * the actions are shown by erro() and become a false result.
 */
#include "issuing/nfce/acoes_nfce.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/data/fontes_estoque.h"
#include "app/data/recebimentos_venda.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "issuing/dmnfe.h"
#include "issuing/email_documento.h"
#include "issuing/nfce/nfce_tela.h"
#include "issuing/nfce/numeracao_nfce.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfce_a4.h"
#include "fiscal/nfe/messages/evento.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>

namespace quorel::issuing {

namespace {

// Erro gives its own QString message; what() of other exceptions is read as UTF-8, so accents
// survive.
QString textoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

QString pastaPDF(TDados& dados)
{
    // No parameter row, or a null path, comes out as an empty text, which gravarDanfePDF takes as
    // "leave the printer's folder as it is".
    return dados.Conexao.valor(QStringLiteral("SELECT PATHPDF FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {empresaEmUso(dados)})
        .toString()
        .trimmed();
}

} // namespace

// Prints the first note loaded in `nfe` through `impressora` and returns the path the printer
// recorded. The caller loads the note beforehand; an empty component throws before any printer
// setting is touched.
QString gravarDanfePDF(TVORaNFe& nfe, RAVOrIViDANFeReport& impressora, const QString& pasta, bool cancelada, Currency tribFed,
                       Currency tribEst, Currency tribMun)
{
    if (nfe.NotasFiscais().Count() == 0)
        throw Erro(QStringLiteral("Nenhum documento carregado para gerar o PDF."));
    impressora.MostraPreview = false;
    impressora.MostraStatus = false;
    // mkpath also creates the missing parent folders. A blank folder skips both steps, so the
    // printer keeps the path it already had.
    if (!pasta.trimmed().isEmpty()) {
        QDir().mkpath(pasta);
        impressora.setPathPDF(pasta);
    }
    impressora.Cancelada = cancelada;
    impressora.vTribFed = tribFed;
    impressora.vTribEst = tribEst;
    impressora.vTribMun = tribMun;
    // The component prints through its linked printer: this one for the PDF, the terminal's
    // own back afterwards (also after a failure).
    TDANFeLigado* antes = nfe.DANFE();
    // The destructor does the relinking, so it happens on a normal return and when ImprimirPDF
    // throws alike. It holds the former link, so that one must be read before SetDANFE replaces
    // it.
    struct Religar {
        TVORaNFe& n;
        TDANFeLigado* p;
        ~Religar() { n.SetDANFE(p); }
    } religar {nfe, antes};
    nfe.SetDANFE(&impressora);
    nfe.NotasFiscais().Items(0).ImprimirPDF();
    return impressora.ArquivoPDF();
}

QString gravarDanfeNFCeA4(TVORaNFe& nfe, const QString& pasta, bool cancelada, Currency tribFed, Currency tribEst, Currency tribMun)
{
    // This printer lives only for the call. gravarDanfePDF puts the former one back before
    // returning, otherwise the component would keep a pointer to a destroyed object.
    TVORaNFeDANFCeFortesA4 a4;
    return gravarDanfePDF(nfe, a4, pasta, cancelada, tribFed, tribEst, tribMun);
}

AcoesNFCe::AcoesNFCe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_nfe(nfe)
{
}

void AcoesNFCe::erro(const std::exception& e)
{
    m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Erro);
}

// The company is part of the search, so a code belonging to another company counts as not found
// and throws. The XML itself may come back empty, which callers that need it check. `situacao` may
// be null when the status is of no interest.
QString AcoesNFCe::xmlDe(int codigo, QString* situacao)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT XML, SITUACAO FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                           {codigo, empresaEmUso(m_dados)});
    if (!q.next())
        throw Erro(QStringLiteral("NFC-e de código %1 não encontrada.").arg(codigo));
    if (situacao)
        *situacao = q.value(1).toString().trimmed();
    return q.value(0).toString();
}

// ---- F2 -----------------------------------------------------------------------------------

bool AcoesNFCe::cancelar(const LinhaListaNFCe& linha)
{
    // The sale is reversed with its document: a sale that cannot be (a receivable already
    // received) is refused before a reason is asked and the authority cancels the document.
    try {
        // A document already "C", or one without a sale (a null FK_VENDA reads as 0), skips the
        // check and goes straight to the reason.
        QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT FK_VENDA, SITUACAO FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                               {linha.codigo, empresaEmUso(m_dados)});
        if (q.next() && q.value(1).toString().trimmed() != QLatin1String("C") && q.value(0).toInt() > 0)
            ChecaRecebimentosDaVenda(m_dados, q.value(0).toInt());
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    const std::optional<QString> justificativa
        = m_dialogos.perguntar(QStringLiteral("Cancelamento"), QStringLiteral("Justificativa do Cancelamento"));
    // A closed box is the operator changing his mind: nothing is sent.
    if (!justificativa)
        return false;
    // Declared outside the try because the final message reports it; it stays empty when no sale
    // is reversed.
    EstornoVenda estorno;
    try {
        // The status is taken before CancelaNFe runs. Read afterwards, it could already be "C",
        // and the sale would be mistaken for one reversed earlier.
        QString antes;
        const QString xml = xmlDe(linha.codigo, &antes);
        if (!m_nfe.CancelaNFe(xml, *justificativa, linha.codigo, QStringLiteral("NFCe"), QStringLiteral("C"))) {
            // The reason shown is the one in the first event's answer; without any event a fixed
            // text takes its place.
            const auto& eventos = m_nfe.VORaNFe().EventoNFe().Evento;
            m_dialogos.mensagem(eventos.isEmpty() ? QStringLiteral("Cancelamento não realizado.") : eventos[0].RetInfEvento.xMotivo,
                                Dialogos::Tipo::Erro);
            return false;
        }
        // A document cancelled before (and confirmed again now) had its sale reversed then.
        if (antes != QLatin1String("C")) {
            const int venda = m_dados.Conexao
                                  .valor(QStringLiteral("SELECT FK_VENDA FROM NFCE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                         {linha.codigo, empresaEmUso(m_dados)})
                                  .toInt();
            if (venda > 0)
                estorno = CancelaPedido(venda);
        }
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    QString msg = QStringLiteral("Cancelamento realizado com sucesso!");
    // The reversal's text is added only when there is one, so a document without a sale gets the
    // plain success message.
    if (const QString estornado = estorno.texto(); !estornado.isEmpty())
        msg += QStringLiteral("\n\n") + estornado;
    m_dialogos.mensagem(msg);
    return true;
}

// Marks the sale cancelled, reverses its finance and returns its serials and stock, all in one
// transaction. It returns what was reversed, or an empty result when there was nothing to do.
EstornoVenda AcoesNFCe::CancelaPedido(int venda)
{
    EstornoVenda estorno;
    // The shared stock module is used when there is one; otherwise `proprio` owns a temporary one,
    // which must outlive the transaction below because the lambda uses the raw pointer.
    TDMEstoque* estoque = TDMEstoque::DMEstoque();
    std::unique_ptr<TDMEstoque> proprio;
    if (!estoque) {
        proprio = std::make_unique<TDMEstoque>(m_dados);
        estoque = proprio.get();
    }
    const int empresa = empresaEmUso(m_dados);
    m_dados.Conexao.emTransacao([&] {
        // Reset inside the body, so that a second run of it would not start with the result of the
        // first.
        estorno = EstornoVenda();
        // The sale's row is the lock, and its status says whether it was reversed already: the
        // sale is cancelled with its document, so its items count nowhere as sold any more.
        const QVariant situacao = m_dados.Conexao.valorTravado(
            QStringLiteral("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ? AND FKEMPRESA = ? WITH LOCK"), {venda, empresa});
        // An invalid value means this company has no such sale. Leaving here for a sale already
        // "C" is what keeps a second call from returning the same stock twice.
        if (!situacao.isValid() || situacao.toString().trimmed() == QLatin1String("C"))
            return;
        // The code alone is enough: the locked read above already tied the sale to this company.
        m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ?"), {venda});
        estorno = m_dados.EstornaFinanceiro(venda);
        struct Linha {
            int produto, serial, grade;
            Quantidade qtd;
            bool moveu;
        };
        // Only what the sale took from stock comes back (an item of a service order moved with
        // the order).
        QList<Linha> linhas;
        // The condition put in place of %1 comes from the stock module's own definition of a
        // sale's lines, so what returns follows the same rule as what is counted as taken. QTD is
        // cast to text, so dinheiroDe does not receive a floating-point value. A null serial or
        // grade becomes 0, meaning none.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT I.ID_PRODUTO, COALESCE(I.ID_SERIAL, 0), COALESCE(I.FK_GRADE, 0), CAST(I.QTD AS VARCHAR(30)), "
                           "IIF(%1, 1, 0) FROM VENDAS_DETALHE I WHERE I.FKVENDA = ? ORDER BY I.ITEM, I.CODIGO")
                .arg(QLatin1String(estoque::fonteDoDocumento(QStringLiteral("VENDA"), estoque::Saldo::Real)->linhas)),
            {venda});
        while (q.next())
            linhas << Linha {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), dinheiroDe(q.value(3)), q.value(4).toInt() == 1};
        // The items are all copied and the cursor closed before the updates start, so the stock
        // calls run with no query still open over the sale's lines.
        q.finish();
        for (const Linha& l : linhas) {
            // Done before the stock test, so a serial is released even when its item moved no
            // stock.
            if (l.serial > 0)
                m_dados.estornaserial(l.serial);
            if (!l.moveu)
                continue;
            // The same quantity goes to each call: an item of 3 with grade 5 passes 3 to the
            // product, its composition and the grade, while with grade 0 only the first two are
            // called.
            estoque->AtualizaEstoque(l.produto, u'E', u'R', Quantidade(), l.qtd);
            estoque->AtualizaComposicao(l.produto, u'E', u'R', Quantidade(), l.qtd);
            if (l.grade > 0)
                estoque->AtualizaGrade(l.produto, l.grade, Currency(), u'E', l.qtd);
        }
    });
    return estorno;
}

// ---- F3 -----------------------------------------------------------------------------------

AcoesNFCe::Inutilizacao AcoesNFCe::painelInutilizacao(const LinhaListaNFCe* linha, const QDate& hoje)
{
    // The panel starts with a range of a single number: for row 120 both ends are "120". Without a
    // row, series and range stay empty, and inutilizar refuses them until they are typed.
    Inutilizacao p;
    p.ano = QString::number(hoje.year());
    p.modelo = QStringLiteral("65");
    if (linha) {
        p.serie = linha->serie;
        p.inicial = p.final = QString::number(linha->numero);
    }
    p.justificativa = QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO");
    return p;
}

bool AcoesNFCe::inutilizar(const Inutilizacao& p)
{
    // Accepts " 12 " but throws for "" or "12a", quoting the text as typed. Since it runs before
    // the module is called, a mistyped field sends nothing.
    const auto inteiro = [](const QString& texto, int& destino) {
        bool ok = false;
        destino = texto.trimmed().toInt(&ok);
        if (!ok)
            throw Erro(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    };
    QList<int> recusados;
    try {
        int inicial = 0, final = 0, serie = 0;
        inteiro(p.inicial, inicial);
        inteiro(p.final, final);
        // Parsed only as a check; the calls below take the series as text, so its leading zeros
        // are kept.
        inteiro(p.serie, serie);
        const QString cnpj
            = m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)}).toString();
        // A refusal throws, so the local rows are left alone unless the module reports success.
        if (!m_nfe.Inutilizar(p.justificativa, cnpj, p.ano, p.modelo, p.serie, inicial, final, QStringLiteral("NFCe")))
            throw Erro(QStringLiteral("Inutilização não realizada."));
        recusados = InutilizaNFCe(p.serie.trimmed(), inicial, final);
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    QString msg = QStringLiteral("Inutilizado com sucesso!");
    // Refused numbers don't turn the result into a failure; they are only listed after the success
    // text.
    if (!recusados.isEmpty()) {
        QStringList n;
        for (int r : recusados)
            n << QString::number(r);
        msg += QStringLiteral("\n\nNúmeros já autorizados, cancelados ou denegados não foram alterados: ") + n.join(QStringLiteral(", "));
    }
    m_dialogos.mensagem(msg);
    return true;
}

// Records the range locally, both ends included, and returns the numbers it left alone. For 10 to
// 12, with 10 in some other status, 11 at "T" and 12 without a row: 10 becomes "I" and loses its
// items, 11 is returned, and 12 gets a new row.
QList<int> AcoesNFCe::InutilizaNFCe(const QString& serie, int inicial, int final)
{
    QList<int> recusados;
    if (final < inicial)
        return recusados;
    Conexao& c = m_dados.Conexao;
    const int empresa = empresaEmUso(m_dados);
    const int serieNumero = serie.trimmed().toInt();
    emTransacaoEntreTerminais(c, [&] {
        // Emptied at the start of the body, so that running it again would not list a number
        // twice.
        recusados.clear();
        for (int n = inicial; n <= final; ++n) {
            // The row of this number in this series of model 65 (the series compared as a
            // number: "1" and "001" are one series).
            QSqlQuery q = c.executar(QStringLiteral("SELECT CODIGO, SITUACAO, SERIE FROM NFCE_MASTER WHERE FKEMPRESA = ? AND NUMERO = ? "
                                                    "AND MODELO = '65' ORDER BY CODIGO"),
                                     {empresa, n});
            int codigo = 0;
            QString situacao;
            // The lowest CODIGO of the series wins, through the ORDER BY; `codigo` left at 0 means
            // the number has no row.
            while (q.next()) {
                if (q.value(2).toString().trimmed().toInt() != serieNumero)
                    continue;
                codigo = q.value(0).toInt();
                situacao = q.value(1).toString().trimmed();
                break;
            }
            q.finish();
            if (codigo != 0) {
                // These are the states inutilizar describes to the operator as authorised,
                // cancelled or denied; such a row keeps its key and its items.
                if (situacao == QLatin1String("T") || situacao == QLatin1String("C") || situacao == QLatin1String("X")) {
                    recusados << n;
                    continue;
                }
                // The row itself stays, since it holds the number in the sequence; only its key is
                // replaced and its items removed.
                c.executar(QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = 'I', CHAVE = ? WHERE CODIGO = ?"), {kChaveNaoGerada, codigo});
                c.executar(QStringLiteral("DELETE FROM NFCE_DETALHE WHERE FKVENDA = ?"), {codigo});
                continue;
            }
            const QDate hoje = QDate::currentDate();
            // A number never recorded gets a row with zero totals and no items. The company fills
            // both ID_EMITENTE and FKEMPRESA, hence its appearing twice in the values.
            c.executar(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, CHAVE, MODELO, SERIE, DATA_EMISSAO, DATA_SAIDA, ID_EMITENTE, "
                                      "FKEMPRESA, ID_CLIENTE, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, SUBTOTAL, TOTAL, SITUACAO) "
                                      "VALUES (?, ?, ?, '65', ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 'I')"),
                       {m_dados.Numerador(QStringLiteral("NFCE_MASTER")), n, kChaveNaoGerada, serie.trimmed(), hoje, hoje, empresa, empresa});
        }
    });
    return recusados;
}

// ---- F4 -----------------------------------------------------------------------------------

bool AcoesNFCe::recuperar(const QList<LinhaListaNFCe>& lista, int atual)
{
    if (atual < 0 || atual >= lista.size())
        return false;
    const bool todos = m_dialogos.confirmar(QStringLiteral("Deseja Recuperar Todos?"));
    const int ultimo = todos ? int(lista.size()) - 1 : atual;
    try {
        // The first exception ends the run: earlier rows keep what was done for them, and later
        // ones are not tried.
        for (int i = atual; i <= ultimo; ++i) {
            const LinhaListaNFCe& l = lista[i];
            // A document replaced in contingency is never recorded as the sale's: found
            // authorised, it is cancelled; unknown, its number voided.
            if (NFCeSubstituida(m_dados, l.codigo)) {
                const RespostaNFCe r = ResolverNFCeSubstituida(m_dados, m_nfe, l.codigo);
                // An answer that settles nothing is raised as an error, so its message is shown
                // and the run stops here.
                if (!r.registra())
                    throw Erro(r.mensagem);
                continue;
            }
            // The one answer dispatcher moves the fiscal stock once, when the row first becomes "T".
            m_nfe.RecuperaNFe(l.codigo, xmlDe(l.codigo), QStringLiteral("NFCe"), l.tribMun, l.tribEst, l.tribFed);
        }
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    return true;
}

// ---- F6 -----------------------------------------------------------------------------------

bool AcoesNFCe::imprimir(const LinhaListaNFCe& linha)
{
    try {
        QString situacao;
        // The status comes from the table along with the XML, so a document cancelled after the
        // list was read is printed with its present status.
        const QString xml = xmlDe(linha.codigo, &situacao);
        m_nfe.ImprimirNFe(xml, situacao, QStringLiteral("NFCe"), linha.tribFed, linha.tribEst, linha.tribMun);
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    return true;
}

// ---- F8 -----------------------------------------------------------------------------------

void AcoesNFCe::prepararEmail(EmailLogica& e, const LinhaListaNFCe& linha)
{
    // Fills the e-mail dialog for one document. It throws instead of showing errors, which leaves
    // the reporting to email().
    const QString xml = xmlDe(linha.codigo);
    if (xml.trimmed().isEmpty())
        throw Erro(QStringLiteral("NFC-e %1 sem XML gravado.").arg(linha.numero));
    const QString numero = QString::number(linha.numero);

    // The module's component keeps the note's XML file.
    m_nfe.ConfiguraNFCe();
    TNotasFiscais& notas = m_nfe.VORaNFe().NotasFiscais();
    // Clearing first leaves only this document in the shared component, so GravarXML does not work
    // on notes from an earlier action.
    notas.Clear();
    if (!notas.LoadFromString(xml) || notas.Count() == 0)
        throw Erro(QStringLiteral("XML da NFC-e inválido ou vazio"));
    notas.GravarXML();

    const QString pasta = pastaPDF(m_dados);
    // The braces fill the fields by position, so this order has to follow the structure's
    // declaration.
    preencherEmailDocumento(m_dados, empresaEmUso(m_dados), e,
                            {true, linha.numero, xml, linha.email, QStringLiteral("NFC-e nº ") + numero,
                             QStringLiteral("SEGUE EM ANEXO XML E DANFE NFC-e nº ") + numero, pasta, linha.tribFed, linha.tribEst,
                             linha.tribMun});
    // This is the dialog's component, not the module's used above. gravarDanfePDF throws when it
    // holds no note, hence its place after preencherEmailDocumento.
    TVORaNFe& n = e.VORaNFe();
    // The DANFE's PDF in the PDF folder, beside the XML file (the dialog sends its own).
    gravarDanfeNFCeA4(n, pasta, linha.situacao == QLatin1String("C"), linha.tribFed, linha.tribEst, linha.tribMun);
}

bool AcoesNFCe::email(const LinhaListaNFCe& linha, QWidget* pai)
{
    try {
        // The lambda captures by reference, so it is valid only while this call lasts.
        abrirEmailDocumento(m_dados, m_dialogos, pai, abrirEmail, [&](EmailLogica& e) { prepararEmail(e, linha); });
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    return true;
}

// ---- Ctrl+E -------------------------------------------------------------------------------

QString AcoesNFCe::pdfDaNota(const LinhaListaNFCe& linha)
{
    // Gives the path of the document's PDF, an existing file or a new one. No stored XML gives an
    // empty path, while XML that cannot be loaded throws.
    QString situacao;
    const QString xml = xmlDe(linha.codigo, &situacao);
    if (xml.trimmed().isEmpty())
        return {};
    m_nfe.ConfiguraNFCe();
    TNotasFiscais& notas = m_nfe.VORaNFe().NotasFiscais();
    notas.Clear();
    if (!notas.LoadFromString(xml) || notas.Count() == 0)
        throw Erro(QStringLiteral("XML da NFC-e inválido ou vazio"));
    const QString pasta = pastaPDF(m_dados);
    const QString arquivo = QDir(pasta).filePath(DigitosDoTexto(linha.chave) + QStringLiteral("-nfe.pdf"));
    // A file already there is reused except for a cancelled document, since it may have been made
    // before the cancellation and lack its mark; that one is printed again.
    if (QFileInfo::exists(arquivo) && situacao != QLatin1String("C"))
        return arquivo;
    return gravarDanfeNFCeA4(m_nfe.VORaNFe(), pasta, situacao == QLatin1String("C"), linha.tribFed, linha.tribEst, linha.tribMun);
}

bool AcoesNFCe::whats(const LinhaListaNFCe& linha)
{
    try {
        // Without XML there is nothing to send: it ends quietly, before any PDF or question.
        if (xmlDe(linha.codigo).trimmed().isEmpty())
            return false;
        const QString pdf = pdfDaNota(linha);
        // The file is checked on disk before the operator is asked for a number.
        if (pdf.isEmpty() || !QFileInfo::exists(pdf))
            return false;
        // The row's own number is offered as the answer, reduced to its digits.
        const std::optional<QString> fone
            = m_dialogos.perguntar(QStringLiteral("Digite o numero do whatsapp"), QStringLiteral("Número:"), DigitosDoTexto(linha.whatsapp).trimmed());
        if (!fone)
            return false;
        // The area code and the number, typed with or without separators.
        const QString numero = DigitosDoTexto(*fone).trimmed();
        bool soDigitos = true;
        for (const QChar ch : numero)
            soDigitos = soDigitos && ch.isDigit();
        // Eleven digits are two of area code and nine of mobile number. Typed with the country
        // code 55 in front it would have thirteen, and is refused.
        if (numero.size() != 11 || !soDigitos) {
            m_dialogos.mensagem(QStringLiteral("Numero de Celular Inválido!"), Dialogos::Tipo::Erro);
            return false;
        }
        const QString razao
            = m_dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA WHERE CODIGO = ?"), {empresaEmUso(m_dados)}).toString().trimmed();
        // A true result means this call ended without an exception, not that the message was
        // delivered.
        m_dados.InsereMensagemZap(pdf, numero, QStringLiteral("NFE"), razao, linha.razao, QString(),
                                  QStringLiteral("Conforme solicitado, segue DANFE da NFCe Número:") + QString::number(linha.numero));
    } catch (const std::exception& e) {
        erro(e);
        return false;
    }
    return true;
}

} // namespace quorel::issuing
