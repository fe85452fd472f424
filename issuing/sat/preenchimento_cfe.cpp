/*
 * Turns the stored rows of one document into a CF-e, has the SAT device issue it and writes the
 * device's answer back to the row. For a sale, control runs from EmitirCFeDaVenda through
 * EnviarCFe, GerarCFe, lerFonteCFe and preencherCFe, and after the answer to GravarCFe. The CF-e
 * being worked on lives in the component inside TDMSat, so filling, sending, recording and
 * printing share that one object and must run in this order. Reading is kept apart from filling:
 * preencherCFe takes no connection and works from FonteCFe alone.
 */
#include "issuing/sat/preenchimento_cfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "fiscal/core/xml/validador.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/sat/dmsat.h"
#include "fiscal/sat/cfe.h"

namespace quorel::issuing {

namespace {

// Compares as integers, so a code read as the text "12" equals one read as the number 12. Null or
// non-numeric text matches nothing.
bool mesmoCodigo(const QVariant& a, const QVariant& b)
{
    // A null of a numeric type can convert to 0, so without this test two missing codes could
    // compare equal.
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    return okA && okB && x == y;
}

QString somenteDigitos(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (c.isDigit())
            r.append(c);
    return r;
}

QString mensagemItem(const QString& modelo, const QString& codigo, const LinhaNFCe& l)
{
    // The three values are replaced in a single pass, so a "%1" inside a product description is
    // left as it is.
    return modelo.arg(codigo, QString::number(l.idProduto), l.descricao);
}

// The origin is the first character of the line's CST: a published origin code, 0 to 8.
TpcnOrigemMercadoria origem(const LinhaNFCe& l)
{
    // With CST "060" the origin is "0" and the remaining "60" is the tax code read in
    // preencherCFe. An empty CST gives an empty text here and ends in the error below.
    const QString c = l.cst.trimmed().left(1);
    if (c.size() == 1 && c.at(0) >= u'0' && c.at(0) <= u'8')
        return TpcnOrigemMercadoria(c.at(0).unicode() - u'0');
    throw Erro(mensagemItem(QStringLiteral("Código origem \"%1\" inválida para o item \"%2 - %3\""), c, l));
}

// Rounds half up at the fourth decimal, so 0.65 becomes 0.0065 and 1.655 becomes 0.0166.
Currency fracao(Currency percentual)
{
    // 1.65 (percent) is sent as 0.0165.
    return dividir(percentual, 100, Arredondamento::MeioParaCima, 4);
}

struct FormaCFe {
    char letra;
    TpcnCodigoMP cMP;
};
// Searched by the one-letter TIPO of the payment form. F, N and X share store credit; a letter
// missing here adds no payment.
const FormaCFe kFormas[] = {
    {'D', TpcnCodigoMP::mpDinheiro},
    {'Q', TpcnCodigoMP::mpCheque},
    {'T', TpcnCodigoMP::mpOutros},
    {'C', TpcnCodigoMP::mpCartaodeCredito},
    {'E', TpcnCodigoMP::mpCartaodeDebito},
    {'F', TpcnCodigoMP::mpCreditoLoja},
    {'N', TpcnCodigoMP::mpCreditoLoja},
    {'X', TpcnCodigoMP::mpCreditoLoja},
};

void pagamento(cfe::TCFe& c, TpcnCodigoMP cMP, Currency valor)
{
    cfe::TMPCollectionItem& mp = c.Pagto.New();
    mp.cMP = cMP;
    mp.vMP = valor;
}

// Two terminals must never send one document twice: its row is locked for the send. Another
// terminal that committed its send meanwhile makes the lock fail as a conflict; one that is
// still sending makes this one wait, then fail the same way.
void travar(TDados& dados, int nfce, const QString& situacoes, const QString& recusa)
{
    QSqlQuery q;
    try {
        // The update changes no value: it takes the row lock and tests the status in the same
        // statement. The status list is spliced into the SQL text, so it must be a literal from
        // the code.
        q = dados.Conexao.executar(
            QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = SITUACAO WHERE CODIGO = ? AND FKEMPRESA = ? AND SITUACAO IN (%1)")
                .arg(situacoes),
            {nfce, empresaEmUso(dados)});
    } catch (const ErroBanco& e) {
        if (e.conflito())
            throw Erro(recusa);
        throw;
    }
    // No row changed means that the document is gone, belongs to another company or has left the
    // accepted statuses.
    if (q.numRowsAffected() != 1)
        throw Erro(recusa);
}

const QString kJaEnviado = QStringLiteral(
    "Este documento já foi enviado ao SAT (por outro terminal?) ou não está mais gravado nem em contingência. "
    "Atualize a lista.");

} // namespace

// The listed total is the row's own, so the comparison in preencherCFe holds and the sale's
// payments are used, unless the row changes in between. numeroCaixa stays unset, which selects the
// stored FK_CAIXA.
EmissaoCFe emissaoCFeDoRegistro(TDados& dados, int nfce)
{
    const MestreNFCe m = lerMestreNFCe(dados, nfce);
    EmissaoCFe e;
    e.nfce = m.codigo;
    e.venda = m.fkVenda;
    e.listada = {m.idCliente, m.cpfNota, m.total, m.dinheiro};
    return e;
}

EmissaoCFe emissaoCFeDaVenda(TDados& dados, int venda)
{
    // The sale's listed row as the NFC-e of the sale reads it, with the CPF typed on the sale.
    const EmissaoNFCe n = emissaoDaVenda(dados, venda);
    EmissaoCFe e;
    e.nfce = n.nfce;
    e.venda = venda;
    // When totalComparado differs from the document's stored total, preencherCFe leaves the sale's
    // payment rows out and puts one cash payment in their place.
    e.listada = {n.cliente,
                 dados.Conexao.valor(QStringLiteral("SELECT CPF_NOTA FROM VENDAS_MASTER WHERE CODIGO = ?"), {venda}).toString(),
                 n.totalComparado, n.dinheiro};
    e.numeroCaixa = dados.idCaixa;
    e.daVenda = true;
    return e;
}

// Within EnviarCFe this runs after the row lock, so the master row read here is the one being
// sent.
FonteCFe lerFonteCFe(TDados& dados, const EmissaoCFe& e)
{
    FonteCFe f;
    f.mestre = lerMestreNFCe(dados, e.nfce);
    f.fkCaixa = dados.Conexao.valor(QStringLiteral("SELECT FK_CAIXA FROM NFCE_MASTER WHERE CODIGO = ?"), {f.mestre.codigo}).toInt();
    f.linhas = lerLinhasNFCe(dados, f.mestre.codigo);
    f.clientePadrao = dados.Conexao.valor(QStringLiteral("SELECT CLIENTE_PADRAO FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                                          {empresaEmUso(dados)});
    if (!f.mestre.idCliente.isNull())
        f.razaoCliente = dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM PESSOA WHERE CODIGO = ?"), {f.mestre.idCliente})
                             .toString();
    // Without a sale the payment list stays empty and preencherCFe falls back on cash.
    if (e.venda != 0) {
        Dataset d(dados.Conexao);
        // The kind of payment of an active form only: a form switched off adds no payment.
        d.setSql(QStringLiteral("SELECT FPG.TIPO, VFPG.VALOR FROM VENDAS_FPG VFPG "
                                "LEFT JOIN FORMA_PAGAMENTO FPG ON FPG.CODIGO = VFPG.ID_FORMA AND FPG.ATIVO = 'S' "
                                "WHERE VFPG.VENDAS_MASTER = :VENDA ORDER BY VFPG.CODIGO"));
        d.setParametro(QStringLiteral("VENDA"), e.venda);
        d.abrir();
        // A row whose form is inactive comes through the left join with an empty TIPO, matches no
        // letter in kFormas and so drops out during the filling.
        for (d.primeiro(); !d.eof(); d.proximo())
            f.pagamentos << PagamentoCFe {d.texto(QStringLiteral("TIPO")).trimmed(), d.dinheiro(QStringLiteral("VALOR"))};
    }
    return f;
}

// Items are appended without emptying Det first, so filling the same CF-e twice would double them.
// An error halfway leaves the CF-e partly filled.
void preencherCFe(const FonteCFe& f, const EmissaoCFe& e, cfe::TCFe& c)
{
    const MestreNFCe& m = f.mestre;
    c.ide.numeroCaixa = e.numeroCaixa.value_or(f.fkCaixa);

    // A sale without a customer is the anonymous consumer's.
    if (e.listada.idCliente.isNull() || mesmoCodigo(e.listada.idCliente, f.clientePadrao)) {
        // Fewer than nine digits count as no CPF given: "1234" leaves the consumer unidentified,
        // while eleven digits are sent.
        const QString cpf = DigitosDoTexto(e.listada.cpfNota);
        c.Dest.CNPJCPF = cpf.size() < 9 ? QString() : cpf;
        c.Dest.xNome = QStringLiteral("CONSUMIDOR FINAL");
    } else {
        // An identified customer takes the CPF or CNPJ of the stored document, not the one of the
        // listed row.
        c.Dest.CNPJCPF = DigitosDoTexto(m.cpfNota);
        c.Dest.xNome = f.razaoCliente;
    }
    c.Entrega.xLgr.clear();
    c.Entrega.nro.clear();
    c.Entrega.xCpl.clear();
    c.Entrega.xBairro.clear();
    c.Entrega.xMun.clear();
    c.Entrega.UF.clear();

    const bool normal = c.Emit.cRegTrib == TpcnRegTrib::RTRegimeNormal;
    Currency descontoDasLinhas;
    int n = 0;
    for (const LinhaNFCe& l : f.linhas) {
        cfe::TDetCollectionItem& det = c.Det.New();
        // Items are numbered from 1 by their position in the list, not by the item number stored
        // with the line.
        det.nItem = ++n;
        cfe::TProd& p = det.Prod;
        p.cEAN = somenteDigitos(l.codBarra);
        // A bar code without digits, such as "SEM GTIN", is empty by now and skips the check. One
        // with digits must pass it, or the whole CF-e is refused.
        if (!p.cEAN.isEmpty()) {
            const QString erro = fiscal::ValidarGTIN(p.cEAN);
            if (!erro.isEmpty())
                throw Erro(QStringLiteral("GTIN inválido: ") + erro);
        }
        p.cProd = QString::number(l.idProduto);
        p.xProd = l.descricao;
        p.NCM = l.ncm;
        p.CEST.clear();
        p.CFOP = l.cfop;
        p.uCom = l.unidade;
        p.qCom = l.qtd;
        p.vUnCom = l.preco.toDouble();
        p.vDesc = l.vDesconto;
        p.vOutro = l.outros;
        p.EhCombustivel = false;
        det.infAdProd.clear();
        descontoDasLinhas += l.vDesconto;

        cfe::TImposto& imp = det.Imposto;
        cfe::TICMS& icms = imp.ICMS;
        icms.orig = origem(l);
        bool ok = false;
        if (normal) {
            const QString codigo = l.cst.trimmed().mid(1, 2);
            icms.CST = StrToCSTICMS(ok, codigo);
            if (!ok)
                throw Erro(mensagemItem(QStringLiteral("Código do CST \"%1\" inválido para o item \"%2 - %3\""), codigo, l));
            // The ICMS rate goes as the stored percentage, unlike the PIS and COFINS rates, which
            // fracao divides by 100.
            icms.pICMS = l.aliqIcms;
        } else {
            const QString codigo = l.csosn.trimmed();
            icms.CSOSN = StrToCSOSNIcms(ok, codigo);
            // The second test refuses an empty code even if the conversion accepts it.
            if (!ok || icms.CSOSN == TpcnCSOSNIcms::csosnVazio)
                throw Erro(mensagemItem(QStringLiteral("Código do VSOSN \"%1\" inválido para o item \"%2 - %3\""), codigo, l));
        }

        const bool cst49 = !normal || icms.CSOSN == TpcnCSOSNIcms::csosn500;
        // Outside the normal regime both contributions go as 49 and the line's own PIS and COFINS
        // codes are not read.
        if (cst49) {
            imp.PIS.CST = TpcnCstPis::pis49;
            imp.COFINS.CST = TpcnCstCofins::cof49;
        } else {
            const QString pis = l.cstPis.trimmed();
            imp.PIS.CST = StrToCSTPIS(ok, pis);
            if (!ok || pis.isEmpty())
                throw Erro(mensagemItem(QStringLiteral("Código CST do Pis \"%1\" inválido para o item \"%2 - %3\""), pis, l));
            const QString cofins = l.cstCofins.trimmed();
            imp.COFINS.CST = StrToCSTCOFINS(ok, cofins);
            if (!ok || cofins.isEmpty())
                throw Erro(
                    mensagemItem(QStringLiteral("Código CST do Cofins \"%1\" inválido para o item \"%2 - %3\""), cofins, l));
        }
        // Base and rate go together: a line with rate 0 sends base 0 too, even if a base is
        // stored. A rate of 0.65 sends the stored base and 0.0065.
        const bool temPis = l.aliqPis > Currency();
        imp.PIS.vBC = temPis ? l.basePis : Currency();
        imp.PIS.pPIS = temPis ? fracao(l.aliqPis) : Currency();
        imp.PIS.qBCProd = imp.PIS.vAliqProd = Currency();
        const bool temCofins = l.aliqCofins > Currency();
        imp.COFINS.vBC = temCofins ? l.baseCofins : Currency();
        imp.COFINS.pCOFINS = temCofins ? fracao(l.aliqCofins) : Currency();
        imp.COFINS.qBCProd = imp.COFINS.vAliqProd = Currency();
        imp.vItem12741 = l.tribMun + l.tribEst + l.tribFed + l.tribImp;
    }

    // The stored discount is the sum of the lines' own discounts, which travel with the items:
    // only what the lines do not carry goes on the subtotal (sending both would give it twice).
    const Currency restante = m.desconto - descontoDasLinhas;
    // With a stored discount of 5.00 and lines carrying 3.00, the subtotal gets 2.00. Lines that
    // carry more than the stored discount give 0, not a negative value.
    c.Total.DescAcrEntr.vDescSubtot = restante > Currency() ? restante : Currency();
    c.Total.vCFeLei12741 = m.tribMun + m.tribEst + m.tribFed + m.tribImp;

    c.Pagto.Clear();
    // The sale's payments are used while the listed total equals the document's; otherwise they
    // describe another amount and the stored total goes as cash.
    if (m.total == e.listada.total) {
        for (const PagamentoCFe& pg : f.pagamentos) {
            if (pg.valor <= Currency())
                continue;
            const QString letra = pg.tipo.toUpper();
            for (const FormaCFe& fp : kFormas) {
                if (letra != QLatin1String(&fp.letra, 1))
                    continue;
                // Cash is the money handed over (the device gives the change back).
                const bool dinheiro = fp.letra == 'D' && e.listada.dinheiro > Currency();
                // With 50.00 handed over for a cash row of 37.40, 50.00 is sent; when no cash
                // amount is listed, the row's 37.40 goes.
                pagamento(c, fp.cMP, dinheiro ? e.listada.dinheiro : pg.valor);
                break;
            }
        }
    } else {
        pagamento(c, TpcnCodigoMP::mpDinheiro, m.total);
    }
    // A CF-e always carries its payment: a document without a sale, or whose payments are all of
    // kinds without a code, is paid in cash for its stored total.
    if (c.Pagto.isEmpty())
        pagamento(c, TpcnCodigoMP::mpDinheiro, m.total);
}

bool GerarCFe(TDados& dados, TDMSat& sat, const EmissaoCFe& e)
{
    const FonteCFe f = lerFonteCFe(dados, e);
    // Tested before InicializaCFe, so a document without lines leaves the component's current CF-e
    // untouched.
    if (f.linhas.isEmpty())
        return false;
    try {
        sat.VORaSAT1.InicializaCFe();
        preencherCFe(f, e, sat.VORaSAT1.CFe());
    } catch (const std::exception& ex) {
        throw Erro(QString::fromUtf8(ex.what()));
    }
    return true;
}

// Reads the component's CF-e as the send left it, so it must run before another document is loaded
// there. EnviarCFe may call it a second time, after a rollback.
CFeGravado GravarCFe(TDados& dados, TDMSat& sat, const EmissaoCFe& e)
{
    cfe::TCFe& c = sat.VORaSAT1.CFe();
    CFeGravado g;
    g.chave = somenteDigitos(c.infCFe.ID);
    g.nCFe = c.ide.nCFe;
    g.serieSAT = QString::number(c.ide.nserieSAT);
    g.emissao = QDateTime(c.ide.dEmi(), c.ide.hEmi());
    // The original text is preferred because an XML rebuilt from the fields may differ in its
    // bytes and no longer match its signature.
    QByteArray xml = c.XMLOriginal();
    if (xml.isEmpty())
        xml = c.AsXMLString();
    QString sql = QStringLiteral("UPDATE NFCE_MASTER SET PROTOCOLO = '', XML = ?, CHAVE = ?, SAT_NUMERO_CFE = ?, "
                                 "SAT_NUMERO_SERIE = ?, FLAG = 'N', ABERTO = 'N', SITUACAO = 'T', DATA_EMISSAO = ?, "
                                 "DATA_SAIDA = ?, HORA_EMISSAO = ?, HORA_SAIDA = ?");
    // The values follow the question marks in order; date and time appear twice, for issue and
    // exit. A column added to the SQL needs its value at the same place.
    QVariantList p {QString::fromUtf8(xml), g.chave, g.nCFe, g.serieSAT, g.emissao.date(), g.emissao.date(),
                    g.emissao.time(), g.emissao.time()};
    if (e.daVenda) {
        sql += QStringLiteral(", FK_VENDA = ?");
        p << e.venda;
    }
    sql += QStringLiteral(" WHERE CODIGO = ? AND FKEMPRESA = ?");
    p << e.nfce << empresaEmUso(dados);
    if (dados.Conexao.executar(sql, p).numRowsAffected() != 1)
        throw Erro(QStringLiteral("O documento %1 foi excluído em outro terminal.").arg(e.nfce));
    return g;
}

CFeGravado EnviarCFe(TDados& dados, TDMSat& sat, const EmissaoCFe& e, const std::function<void()>& aoGravar)
{
    sat::TVORaSAT& s = sat.VORaSAT1;
    Transacao t(dados.Conexao);
    // The lock comes before the rows are read and the device is called, because a CF-e once issued
    // cannot be undone by rolling back.
    travar(dados, e.nfce, QStringLiteral("'G', 'O'"), kJaEnviado);
    if (!GerarCFe(dados, sat, e))
        throw Erro(kSemProdutoCFe);
    try {
        s.EnviarDadosVenda();
    } catch (const std::exception& ex) {
        const QString msg = QString::fromUtf8(ex.what());
        throw Erro(QStringLiteral("Ocorreu o seguinte erro ao tentar enviar o CF-e:\r\n") + msg + QStringLiteral("\r\n\r\n")
                   + QStringLiteral("%1 - %2").arg(s.Resposta().codigoDeErro).arg(s.Resposta().mensagemRetorno));
    }
    // A return code other than 6000 counts as a refusal; the exception leaves before anything is
    // recorded.
    if (s.Resposta().codigoDeRetorno != 6000)
        throw Erro(QStringLiteral("%1 - %2").arg(s.Resposta().codigoDeErro).arg(s.Resposta().mensagemRetorno));

    // The device has issued the CF-e: from here on it must not be lost.
    try {
        // The recording comes first, so the closing finds the document already marked as sent. If
        // the closing throws, both are undone together.
        CFeGravado g = GravarCFe(dados, sat, e);
        if (aoGravar)
            aoGravar();
        t.commit();
        return g;
    } catch (const std::exception& ex) {
        const QString motivo = QString::fromUtf8(ex.what());
        // This also undoes the recording above and must come before the second transaction opens
        // on the same connection.
        t.rollback();
        const QString chave = somenteDigitos(s.CFe().infCFe.ID);
        // What closes the sale failed: the CF-e itself is still recorded on its own, so it is never
        // sent again.
        QString registro;
        try {
            Transacao so(dados.Conexao);
            // The component still holds the issued CF-e, so the same answer can be written again,
            // this time without the closing that failed.
            GravarCFe(dados, sat, e);
            so.commit();
            registro = QStringLiteral("O CF-e foi gravado no documento, mas a venda não foi concluída: ");
        } catch (const std::exception&) {
            registro = QStringLiteral("O CF-e NÃO pôde ser gravado no documento (o XML está salvo na pasta de vendas do "
                                      "SAT); não o envie de novo: ");
        }
        // Raised even when the second recording worked, because the sale itself has not been
        // closed. The key tells the operator which CF-e exists.
        throw Erro(QStringLiteral("O SAT emitiu o CF-e %1. ").arg(chave) + registro + motivo);
    }
}

CFeGravado EmitirCFeDaVenda(TDados& dados, TDMSat& sat, int venda, const std::function<void()>& fecharVenda,
                            const std::function<void(const QString&)>& avisoImpressao, const std::function<void(int)>& progresso)
{
    const EmissaoCFe e = emissaoCFeDaVenda(dados, venda);
    sat.Reiniciar();
    // A device that is not ready stops the sale here, before the transaction opens and the row is
    // locked.
    sat.VerificarSAT();
    if (progresso)
        progresso(50);
    const CFeGravado g = EnviarCFe(dados, sat, e, fecharVenda);
    if (progresso)
        progresso(100);
    // The CF-e is recorded before its receipt prints: a printer that fails loses nothing.
    try {
        sat.VORaSAT1.ImprimirExtrato();
    } catch (const std::exception& ex) {
        const QString msg = QString::fromUtf8(ex.what());
        // Without this callback the printing error is dropped and the CF-e is still returned as
        // issued.
        if (avisoImpressao)
            avisoImpressao(QStringLiteral("CF-e emitido, mas o extrato não pôde ser impresso: %1\r\nReimprima-o pela tela do SAT.")
                               .arg(msg));
    }
    return g;
}

} // namespace quorel::issuing
