/*
 * Imports XML files of purchases, NFC-e or NF-e in a batch, one transaction per file. The user's
 * choice fills a folder and a list of names; processar walks that list, and importarArquivo checks
 * each document before opening its transaction. Inside it, gravarCompra or gravarDocumento writes
 * the header and items, both relying on parte and produto to find or register the person and the
 * goods. The company's tax defaults are read once per run and shared by all new products. A
 * failing file adds a line to the error list and the batch goes on, while purchases also collect
 * stock balances for the closing message.
 */
#include "desks/nfe/importacao_lote.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "desks/nfe/nfe_entrada.h"
#include "fiscal/nfe/document/nfe.h"
#include "people/comum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

namespace quorel::issuing {

namespace {

// Ties go to the even digit: at two places 0.125 becomes 0.12 and 0.135 becomes 0.14. The finance
// code of the NF-e rounds its instalments half up instead, so the two modes must not be mixed.
constexpr auto kParLote = Arredondamento::MeioParaPar;

// Money and rates bound as text, so the decimals never pass through binary floating point.
QVariant decLote(Currency v, int casas = 2) { return arredondar(v, casas, kParLote).toString(casas); }
// Gives a typed null for an empty string, so a field absent from the XML is stored as NULL and not
// as an empty text.
QVariant nuloSeVazio(const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }

// membroImportacaoXml uses the numeric value of the type as an index here, so the rows must stand
// in the order of the enumeration. The number is the document model a file must have to be
// imported, and the last text opens the closing message.
const MembroImportacaoXml kMembros[] = {
    {TipoImportacaoXml::Compra, QStringLiteral("Importar Compra em Lote"), 55, true, QStringLiteral("Importação Finalizada!")},
    {TipoImportacaoXml::NFCe, QStringLiteral("Importar XML de NFCe"), 65, false, QStringLiteral("NFC-e Importado com sucesso!")},
    {TipoImportacaoXml::NFe, QStringLiteral("Importar XML de NFe"), 55, false, QStringLiteral("NF-e Importado com sucesso!")},
};

// The published code texts of the item's taxes, and the stored ICMS situation (origin digit and
// two-digit CST).
struct CodigosItemLote {
    QString cst, csosn, cstIpi, cstPis, cstCofins;
};
// Gathers the codes as text for the item inserts. The origin digit is put before the CST, so
// origin 0 with CST 00 gives "000".
CodigosItemLote codigosDoItem(const TImposto& im)
{
    CodigosItemLote c;
    c.cst = OrigToStr(im.ICMS.orig) + CSTICMSToStr(im.ICMS.CST);
    // An unset CSOSN becomes an empty string here, which nuloSeVazio later stores as NULL.
    c.csosn = im.ICMS.CSOSN == TpcnCSOSNIcms::csosnVazio ? QString() : CSOSNIcmsToStr(im.ICMS.CSOSN);
    c.cstIpi = CSTIPIToStr(im.IPI.CST);
    c.cstPis = CSTPISToStr(im.PIS.CST);
    c.cstCofins = CSTCOFINSToStr(im.COFINS.CST);
    return c;
}

// Keeps the order and length of its input. importarArquivo depends on this when it pairs the
// balances read afterwards with the movements by index.
QList<int> produtosDe(const QList<MovimentoEstoque>& movidos)
{
    QList<int> r;
    for (const MovimentoEstoque& m : movidos)
        r << m.produto;
    return r;
}

// The 44-digit key in the document identifier ("NFe" + key).
QString chaveDoIdentificador(const TNFe& nfe) { return nfe.infNFe.ID.mid(3).left(44); }

} // namespace

const MembroImportacaoXml& membroImportacaoXml(TipoImportacaoXml tipo)
{
    return kMembros[static_cast<int>(tipo)];
}

// Replaces by position: a character found in the first string becomes the one at the same place in
// the second. Lower-case accented letters come out as plain capitals, so "São" gives "SAo", and
// callers that want even case apply toUpper afterwards. Ç is kept, and ç becomes Ç.
QString RemoveAcentos(const QString& texto)
{
    // Both strings must keep the same length, 28 characters each, because an index found in the
    // first is used unchecked in the second.
    static const QString de = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString para = QStringLiteral("AAEOUAOAEIOUÇUAAEOUAOAEIOUÇU");
    QString r = texto;
    for (QChar& c : r)
        if (const qsizetype i = de.indexOf(c); i >= 0)
            c = para[i];
    return r;
}

// The length alone decides: 11 digits are formatted as a CPF of a natural person and 14 as a CNPJ
// of a company. Text of another length is returned unchanged and counted as a company. The
// formatted number matters because parte searches and stores PESSOA.CNPJ in that form.
DocumentoParte documentoComPontuacao(const QString& digitos)
{
    if (digitos.size() == 11)
        return {rotinas::FormataCPF(digitos), pessoas::kFisica};
    if (digitos.size() == 14)
        return {rotinas::FormataCnpj(digitos), pessoas::kJuridica};
    return {digitos, pessoas::kJuridica};
}

// Lists the folder itself without its subfolders, hidden and system files included, sorted by
// name. The result holds bare names, so processar has to join them with the folder again.
QStringList ListarArquivos(const QString& pasta)
{
    QStringList r;
    const QFileInfoList entradas = QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& f : entradas)
        if (f.fileName().endsWith(QLatin1String("xml"), Qt::CaseInsensitive))
            r << f.fileName();
    return r;
}

ImportacaoXml::ImportacaoXml(TDados& dados, Dialogos& dialogos, TipoImportacaoXml tipo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_membro(membroImportacaoXml(tipo))
{
}

// Leaves the present list alone until a new choice succeeds, so cancelling keeps it.
// importarIndividual empties it first, and cancelling there leaves nothing to import.
bool ImportacaoXml::importarTodos() { return escolher(true); }

bool ImportacaoXml::importarIndividual()
{
    notas.clear();
    return escolher(false);
}

bool ImportacaoXml::escolher(bool todos)
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que Deseja Importar XML?")))
        return false;
    // The dialog picks a file even when the whole folder is wanted. In that case only the folder
    // of the picked file counts.
    const auto arquivo = m_dialogos.abrirArquivo(QStringLiteral("Importar XML"), QStringLiteral("Xml (*.xml *.Xml *.XML);;Todos (*)"));
    if (!arquivo || arquivo->trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo inválido!"));
        return false;
    }
    const QFileInfo f(*arquivo);
    caminho = f.absolutePath();
    if (todos)
        notas = ListarArquivos(caminho);
    else
        notas = QStringList {f.fileName()};
    return true;
}

// A row outside the list is ignored, so a grid with no selection (-1) is harmless.
void ImportacaoXml::removerNota(int linha)
{
    if (linha >= 0 && linha < notas.size())
        notas.removeAt(linha);
}

// Every listed file ends in exactly one of the three counts: written, skipped or failed.
// Exceptions are caught inside the loop, so one bad file does not stop those after it, and what
// earlier files committed stays.
ImportacaoXml::Resultado ImportacaoXml::processar()
{
    Resultado r;
    erros.clear();
    m_movido.clear();
    // Forces lerEmpresa to read the company again, so changes to its defaults since the last run
    // take effect.
    m_empresaLida = false;
    for (int i = 0; i < notas.size(); ++i) {
        // Reports the number of files already finished. For three files the hook sees 0, 1 and 2
        // of 3, then 3 of 3 after the loop.
        if (progresso)
            progresso(i, static_cast<int>(notas.size()));
        const QString& nome = notas[i];
        try {
            if (importarArquivo(QDir(caminho).filePath(nome)))
                ++r.importados;
            else
                ++r.ignorados;
        } catch (const Erro& e) {
            // The file name and the message are joined with a bar, in the same form for all three
            // kinds of exception.
            erros << nome + u'|' + e.mensagem();
        } catch (const ErroBanco& e) {
            erros << nome + u'|' + e.mensagem();
        } catch (const std::exception& e) {
            erros << nome + u'|' + QString::fromLocal8Bit(e.what());
        }
    }
    if (progresso)
        progresso(static_cast<int>(notas.size()), static_cast<int>(notas.size()));
    r.falhas = static_cast<int>(erros.size());
    QString final = m_membro.mensagemFinal;
    // Only purchases fill m_movido, so the stock summary is added for them alone, and only if at
    // least one was written.
    if (m_membro.tipo == TipoImportacaoXml::Compra && r.importados > 0)
        final += QStringLiteral("\r\n\r\n%1 compra(s) com entrada em %2.\r\nEstoque:\r\n")
                     .arg(r.importados)
                     .arg(dataEntrada.toString(QStringLiteral("dd/MM/yyyy")))
            + resumoEstoque(m_movido).join(QStringLiteral("\r\n"));
    if (r.falhas == 0)
        m_dialogos.mensagem(final);
    else
        m_dialogos.mensagem(final + QStringLiteral("\r\n\r\n%1 arquivo(s) não importado(s): veja a página \"Erros\".").arg(r.falhas),
                            Dialogos::Tipo::Aviso);
    return r;
}

// Reads the company once per run. The flag is set last, so a read that throws is tried again by
// the next file.
void ImportacaoXml::lerEmpresa()
{
    if (m_empresaLida)
        return;
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT UF, CFOP, CSOSN, CST_ICMS, CST_ENTRADA, CST_SAIDA, CST_IPI, ALIQ_ICMS, ALIQ_PIS, ALIQ_COF, ALIQ_IPI, "
                       "CFOP_EXTERNO, CSOSN_EXTERNO, CST_EXTERNO, ALIQ_ICMS_EXTERNO FROM EMPRESA WHERE CODIGO = ?"),
        {m_dados.idEmpresa});
    if (!e.next())
        throw Erro(QStringLiteral("Empresa %1 não cadastrada.").arg(m_dados.idEmpresa));
    m_ufEmpresa = e.value(0).toString().trimmed();
    // Columns 1 to 14 are kept as a block, and produto appends them unchanged to its INSERT. Their
    // order here must match the columns from CFOP to ALIQ_ICMS_EXTERNO there.
    m_fiscalEmpresa.clear();
    for (int i = 1; i < 15; ++i)
        m_fiscalEmpresa << e.value(i);
    m_empresaLida = true;
}

// True means the document was written and false that it was skipped, either for being of another
// model or for being a purchase already present. Everything else that prevents the import is
// thrown, and processar records it. All checks come before the transaction, so a question to the
// user never waits while the lock row is held.
bool ImportacaoXml::importarArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo: ") + f.errorString());
    const QByteArray bytes = f.readAll();
    // Read first by the parser for outside documents: a DOCTYPE or malformed text stops here.
    QString erroXml;
    if (!LerXmlExterno(bytes, &erroXml))
        throw Erro(QStringLiteral("O arquivo não é uma NF-e válida! ") + erroXml.trimmed());
    // This text is parsed, used for the signature check and finally stored in the XML column, so
    // all three work on the same content.
    const QString xml = QString::fromUtf8(bytes);
    TNFe nfe;
    if (!nfe.SetXMLString(xml) || nfe.Det.Count() == 0)
        throw Erro(QStringLiteral("O arquivo não é uma NF-e válida!"));
    // A different model is not an error: an NFC-e found during an NF-e import is counted as
    // skipped.
    if (nfe.Ide.modelo != m_membro.modelo)
        return false;
    QString detalhe;
    // A signature that does not match stops the file outright. A missing one leaves the decision
    // to the user, and a refusal counts as a failure, not as a skipped file.
    switch (conferirAssinaturaNFe(xml, &detalhe)) {
    case AssinaturaNFe::Confere: break;
    case AssinaturaNFe::NaoConfere: throw Erro(mensagemAssinaturaNaoConfere(detalhe));
    case AssinaturaNFe::Ausente:
        if (!m_dialogos.confirmar(QStringLiteral("%1\r\n%2").arg(QFileInfo(arquivo).fileName(), perguntaSemAssinatura())))
            throw Erro(QStringLiteral("NF-e sem assinatura digital: não importada."));
        break;
    }
    // Only for a purchase must the recipient be this company; in the other two imports the
    // recipient is the customer.
    if (m_membro.tipo == TipoImportacaoXml::Compra)
        if (const auto alheio = destinatarioAlheio(m_dados, nfe))
            throw Erro(QStringLiteral("NF-e destinada a %1, não a esta empresa: não importada.").arg(*alheio));
    lerEmpresa();
    bool gravou = true;
    QList<MovimentoEstoque> movidos;
    // Terminals importing at once take turns on the lock row for each file: the second looks up
    // the party, the products and the document after the first committed them, so a supplier, a
    // product or a purchase both files carry is written once.
    Conexao& c = m_dados.Conexao;
    transacaoEntreTerminais(
        c,
        [&] {
        if (!c.valorTravado(QStringLiteral("SELECT NOME FROM QUOREL_TRAVA_CADASTRO WHERE NOME = 'IMPORTA_XML' WITH LOCK")).isValid())
            throw Erro(QStringLiteral("A tabela de travas do cadastro não tem a linha IMPORTA_XML."));
        // Starts each run of the body with an empty list, so balances from an earlier run could
        // not be mixed in.
        movidos.clear();
        if (m_membro.tipo == TipoImportacaoXml::Compra)
            gravou = gravarCompra(nfe, xml, movidos);
        else
            gravarDocumento(nfe, xml);
        // Read in the transaction that wrote the purchase: what it moved, and nothing else.
        const QList<MovimentoEstoque> depois = saldosDosProdutos(m_dados, produtosDe(movidos));
        // Works by index, since the balances were asked for in the order of movidos. For NFC-e and
        // NF-e the list is empty and the loop does nothing.
        for (int i = 0; i < movidos.size(); ++i)
            movidos[i].depois = depois[i].depois;
        },
        ModoTransacao::Preparadas);
    // Reached only when the transaction ended without an exception, so the summary leaves out the
    // products of files that failed.
    m_movido << movidos;
    return gravou;
}

// The party of the document (the issuer of a purchase, the recipient otherwise), found by its
// punctuated document in any company, or registered. A recipient without a document (a consumer
// not identified) is the final consumer, person 1.
int ImportacaoXml::parte(const TNFe& nfe, QString* uf)
{
    const bool compra = m_membro.tipo == TipoImportacaoXml::Compra;
    const QString digitos = (compra ? nfe.Emit.CNPJCPF : nfe.Dest.CNPJCPF).trimmed();
    const TenderEmit& end = compra ? nfe.Emit.EnderEmit : nfe.Dest.EnderDest;
    Conexao& c = m_dados.Conexao;
    if (digitos.isEmpty()) {
        if (compra)
            throw Erro(QStringLiteral("O emitente da NF-e não tem CNPJ/CPF."));
        *uf = end.UF;
        return 1;
    }
    const DocumentoParte doc = documentoComPontuacao(digitos);
    QSqlQuery q = c.executar(QStringLiteral("SELECT FIRST 1 CODIGO, UF FROM PESSOA WHERE CNPJ = ? ORDER BY CODIGO"), {doc.numero});
    if (q.next()) {
        *uf = q.value(1).toString().trimmed();
        return q.value(0).toInt();
    }
    // From here on the person is registered with the data of the document. A recipient has no
    // separate trade name here, so the name serves for both columns.
    const QString nome = (compra ? nfe.Emit.xNome : nfe.Dest.xNome).toUpper();
    const QString fantasia = compra ? nfe.Emit.xFant.toUpper() : nome;
    const QString ie = compra ? nfe.Emit.IE : nfe.Dest.IE;
    // The district keeps its accents in the NFC-e import only.
    const QString bairro = m_membro.tipo == TipoImportacaoXml::NFCe ? end.xBairro.toUpper() : RemoveAcentos(end.xBairro).toUpper();
    // The issuer of a purchase and any natural person get "2"; a company that is the recipient
    // gets "0".
    const QString isento = compra || doc.tipo == pessoas::kFisica ? QStringLiteral("2") : QStringLiteral("0");
    // The postal code keeps its eight digits (leading zeros included).
    const QString cep = end.CEP > 0 ? rotinas::ZeroEsquerda(QString::number(end.CEP), 8) : QString();
    const int codigo = m_dados.Numerador(QStringLiteral("PESSOA"));
    // Texts are cut to fixed lengths before they are bound. The import type sets the role: a
    // purchase registers a supplier (CLI 'N', FORN 'S') with no tax regime, the other types a
    // customer with the roles reversed and the regime SIMPLES.
    c.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, EMPRESA, RAZAO, FANTASIA, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, UF, CODMUN, CEP, "
                              "FONE1, CNPJ, TIPO, IE, ISENTO, REGIME_TRIBUTARIO, CLI, FORN, ATIVO, FATURA, CHEQUE, CCF, SPC, ADM, TRAN, "
                              "FAB, FUN, LIMITE, DT_CADASTRO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', 'N', "
                              "'N', 'N', 'N', 'N', 'N', 'N', 'N', 0, CURRENT_DATE)"),
               {codigo, m_dados.idEmpresa, RemoveAcentos(nome).toUpper().left(100), RemoveAcentos(fantasia).toUpper().left(50),
                RemoveAcentos(end.xLgr).toUpper().left(50), end.nro.left(10), bairro.left(35), end.xMun.toUpper().left(35),
                end.UF.toUpper().left(2), end.cMun, nuloSeVazio(cep), nuloSeVazio(end.fone.left(14)), doc.numero, doc.tipo,
                nuloSeVazio(ie.left(20)), isento,
                compra ? QVariant(QMetaType::fromType<QString>()) : QVariant(QStringLiteral("SIMPLES")),
                compra ? QStringLiteral("N") : QStringLiteral("S"), compra ? QStringLiteral("S") : QStringLiteral("N")});
    *uf = end.UF;
    return codigo;
}

// The item's product: by description and bar code when the item has a GTIN, else by description
// alone (whatever the company or active flag); registered when none matches.
int ImportacaoXml::produto(const TNFe& nfe, int item, QString* descricao)
{
    const TProd& pr = nfe.Det[item].Prod;
    const QString d = pr.xProd.left(100).trimmed().toUpper();
    const QString barra = pr.cEAN.trimmed();
    Conexao& c = m_dados.Conexao;
    // The literal "SEM GTIN" counts as no bar code, like an empty field, and only the description
    // is compared. With several matches the lowest code wins, so repeated imports choose the same
    // product.
    QSqlQuery q = barra.isEmpty() || barra == QLatin1String("SEM GTIN")
        ? c.executar(QStringLiteral("SELECT FIRST 1 CODIGO, DESCRICAO FROM PRODUTO WHERE DESCRICAO = ? ORDER BY CODIGO"), {d})
        : c.executar(QStringLiteral("SELECT FIRST 1 CODIGO, DESCRICAO FROM PRODUTO WHERE DESCRICAO = ? AND CODBARRA = ? ORDER BY CODIGO"),
                     {d, barra});
    if (q.next()) {
        *descricao = q.value(1).toString();
        return q.value(0).toInt();
    }
    const int codigo = m_dados.Numerador(QStringLiteral("PRODUTO"));
    *descricao = RemoveAcentos(d).toUpper().left(100);
    // The unit price of the document becomes both the sale price and the cost of a new product,
    // with four decimals.
    const QVariant preco = decLote(Currency::fromDouble(pr.vUnCom), 4);
    QVariantList p {codigo, *descricao, nuloSeVazio(pr.cEAN.left(20)), nuloSeVazio(pr.uCom.left(3)), nuloSeVazio(pr.NCM.left(10)),
                    nuloSeVazio(pr.CEST.left(10)), preco, preco, m_dados.idEmpresa};
    // Nine values precede the fourteen company defaults, which makes the 23 placeholders of the
    // INSERT. A column added to either group must be added in the same place in the statement.
    p << m_fiscalEmpresa;
    c.executar(
        QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, UNIDADE, NCM, CEST, PR_VENDA, PR_CUSTO, EMPRESA, CFOP, CSOSN, CSTICMS, "
                       "CSTE, CSTS, CSTIPI, ALIQ_ICM, ALIQ_PIS, ALIQ_COF, ALIQ_IPI, CFOP_EXTERNO, CSOSN_EXTERNO, CST_EXTERNO, "
                       "ALIQ_ICMS_EXTERNO, QTD_MIN, GRUPO, TIPO, ATIVO, EFISCAL, REMEDIO, GRADE, COMBUSTIVEL, IMPRIME_TICKET, "
                       "PRECO_VARIAVEL, PAGA_COMISSAO, SERVICO, COMPOSICAO, RESTAUTANTE, APLICACAO, LOCALIZACAO, PR_CUSTO2, PERC_CUSTO, "
                       "ESTOQUE_INICIAL, E_MEDIO, QTD_FISCAL, ICMS_DIFERIDO, ORIGEM, MVA_NORMAL, MARGEM, QTD_ATUAL, QTD_ATACADO, "
                       "PR_CUSTO_ANTERIOR, PR_VENDA_ANTERIOR, ULT_COMPRA, ULT_COMPRA_ANTERIOR, PRECO_ATACADO, COMISSAO, DESCONTO, MVA, "
                       "REDUCAO_BASE, FCP, DT_CADASTRO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, "
                       "'00-MERCADORIA PARA REVENDA', 'S', 'S', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', '', '', 0, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CURRENT_DATE)"),
        p);
    return codigo;
}

// The key is looked up before anything is written, so a purchase already present for this company
// registers no supplier or product and returns false. Otherwise the supplier comes first, then the
// header, then the items, which refer to both.
bool ImportacaoXml::gravarCompra(const TNFe& nfe, const QString& xml, QList<MovimentoEstoque>& movidos)
{
    Conexao& c = m_dados.Conexao;
    // The protocol's key; a document without its protocol is known by the key of its identifier.
    QString chave = nfe.procNFe.chNFe.trimmed();
    if (chave.isEmpty())
        chave = chaveDoIdentificador(nfe);
    if (c.valor(QStringLiteral("SELECT FIRST 1 1 FROM COMPRA WHERE CHAVE = ? AND EMPRESA = ?"), {chave, m_dados.idEmpresa}).isValid())
        return false;
    QString ufFornecedor;
    const int fornecedor = parte(nfe, &ufFornecedor);
    // One CFOP is worked out from the two states and used for every item; the CFOP in the
    // supplier's document is not taken over.
    const QString cfop = cfopEntrada(ufFornecedor, m_ufEmpresa);
    const bool simples = nfe.Emit.CRT == TpcnCRT::crtSimplesNacional;
    // Read back from the register, so the purchase shows the name stored for the supplier even
    // when the document spells it differently.
    const QString nome = c.valor(QStringLiteral("SELECT RAZAO FROM PESSOA WHERE CODIGO = ?"), {fornecedor}).toString();

    const int compra = m_dados.Numerador(QStringLiteral("COMPRA"), QStringLiteral("ID"));
    // Takes the keys for all items at once; item i uses chaves[i].
    const QList<int> chaves = m_dados.Numeradores(QStringLiteral("COMPRA_ITENS"), nfe.Det.Count(), QStringLiteral("ID"));
    // The IPI, PIS and COFINS bases of the header are added up from the items, while the tax
    // amounts themselves come from the document's totals.
    Currency baseIpi, basePis, baseCofins;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TImposto& im = nfe.Det[i].Imposto;
        baseIpi += im.IPI.vBC;
        basePis += im.PIS.vBC;
        baseCofins += im.COFINS.vBC;
    }
    const TICMSTot& tot = nfe.Total.ICMSTot;
    const QDate emissao = nfe.Ide.dEmi.date();
    // Without a chosen entry date the purchase enters today.
    const QDate entrada = dataEntrada.isValid() ? dataEntrada : QDate::currentDate();
    c.executar(QStringLiteral("INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, NOME, STATUS, DTENTRADA, DTEMISSAO, NR_NOTA, MODELO, SERIE, CHAVE, "
                              "SUBTOTAL, FRETE, SEGURO, DESPESAS, DESCONTO, TOTAL, BASE_ICM, TOTAL_ICM, BASE_ST, TOTAL_ST, BASE_IPI, "
                              "TOTAL_IPI, BASE_PIS, TOTAL_PIS, BASE_COF, TOTAL_COF, XML, GERA_CP, GERA_ES, AJUSTA_PC, AJUSTA_PV, EHFISCAL, "
                              "LEUXML) VALUES (?, ?, ?, ?, 'F', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'N', "
                              "'N', 'N', 'S', 'S')"),
               {compra, m_dados.idEmpresa, fornecedor, nome.left(100), entrada, emissao, QString::number(nfe.Ide.nNF),
                QString::number(nfe.Ide.modelo), QString::number(nfe.Ide.serie), chave, decLote(tot.vProd), decLote(tot.vFrete),
                decLote(tot.vSeg), decLote(tot.vOutro), decLote(tot.vDesc), decLote(tot.vNF), decLote(tot.vBC), decLote(tot.vICMS), decLote(tot.vBCST),
                decLote(tot.vST), decLote(baseIpi), decLote(tot.vIPI), decLote(basePis), decLote(tot.vPIS), decLote(baseCofins), decLote(tot.vCOFINS), xml});

    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& det = nfe.Det[i];
        const TProd& pr = det.Prod;
        const TImposto& im = det.Imposto;
        QString descricao;
        const int prod = produto(nfe, i, &descricao);
        // The product's balance before this purchase touched it (a new product: 0).
        if (std::none_of(movidos.cbegin(), movidos.cend(), [prod](const MovimentoEstoque& m) { return m.produto == prod; }))
            movidos << saldosDosProdutos(m_dados, {prod});
        const CodigosItemLote cod = codigosDoItem(im);
        // The ICMS situation is worked out anew for the entry from the supplier's regime, origin,
        // CST, CSOSN and ICMS amount. CST_ICM stores this result, not the combined code in
        // cod.cst.
        const SituacaoIcms s = situacaoIcmsEntrada(simples, OrigToStr(im.ICMS.orig), CSTICMSToStr(im.ICMS.CST), cod.csosn, im.ICMS.vICMS);
        // ITEM keeps the number given in the document and falls back to the position when that is
        // missing. Quantity, unit price and item value have four decimals, the other amounts and
        // rates two.
        c.executar(QStringLiteral("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, EMPRESA, ITEM, FK_PRODUTO, DESCRICAO, FK_PRODUTO_FORN, QTD, "
                                  "VL_UNITARIO, VL_ITEM, FRETE1, SEGURO, DESPESA, DESCONTO, BLOQUEADO, CST_ICM, CSOSN, BASE_ICMS, ALIQ_ICMS, "
                                  "VL_ICMS, BASE_ST, ALIQ_ST, VL_ST, CST_IPI, BASE_IPI, ALIQ_IPI, VL_IPI, CST_PIS, BASE_PIS, ALIQ_PIS, "
                                  "VL_PIS, CST_COF, BASE_COF, ALIQ_COF, VL_COF, CFOP, GERA_CP, GERA_ES, SITUACAO, EH_FISCAL, QTD_DEVOLVIDA) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, 'N', 'N', 'F', 'S', 0)"),
                   {chaves[i], compra, m_dados.idEmpresa, pr.nItem > 0 ? pr.nItem : i + 1, prod, descricao.left(100),
                    nuloSeVazio(pr.cProd.left(30)), decLote(pr.qCom, 4), decLote(Currency::fromDouble(pr.vUnCom), 4), decLote(pr.vProd, 4),
                    decLote(pr.vFrete), decLote(pr.vSeg), decLote(pr.vOutro), decLote(pr.vDesc), s.cstIcms.left(5), nuloSeVazio(cod.csosn),
                    decLote(im.ICMS.vBC), decLote(im.ICMS.pICMS), decLote(im.ICMS.vICMS), decLote(im.ICMS.vBCST), decLote(im.ICMS.pICMSST),
                    decLote(im.ICMS.vICMSST), cod.cstIpi.left(3), decLote(im.IPI.vBC), decLote(im.IPI.pIPI), decLote(im.IPI.vIPI), cod.cstPis.left(3),
                    decLote(im.PIS.vBC), decLote(im.PIS.pPIS), decLote(im.PIS.vPIS), cod.cstCofins.left(3), decLote(im.COFINS.vBC),
                    decLote(im.COFINS.pCOFINS), decLote(im.COFINS.vCOFINS), cfop});
    }
    return true;
}

// Importing a document again replaces it: the header found by its key keeps its code, and its
// items are deleted and written anew. For this reason it has no skipped result, unlike
// gravarCompra. The NFC-e and NF-e tables differ in names and in a few columns, which the branches
// below select.
void ImportacaoXml::gravarDocumento(const TNFe& nfe, const QString& xml)
{
    Conexao& c = m_dados.Conexao;
    const bool nfce = m_membro.tipo == TipoImportacaoXml::NFCe;
    const QString mestre = nfce ? QStringLiteral("NFCE_MASTER") : QStringLiteral("NFE_MASTER");
    const QString detalhe = nfce ? QStringLiteral("NFCE_DETALHE") : QStringLiteral("NFE_DETALHE");
    const QString chave = chaveDoIdentificador(nfe);
    QString uf;
    const int cliente = parte(nfe, &uf);
    const QVariant existente = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM %1 WHERE CHAVE = ? AND FKEMPRESA = ? ORDER BY CODIGO").arg(mestre),
                                       {chave, m_dados.idEmpresa});
    // A new number is drawn only when the key is unknown for this company, so links to the
    // existing code remain valid after a second import.
    const int codigo = existente.isValid() ? existente.toInt() : m_dados.Numerador(mestre);
    const TICMSTot& tot = nfe.Total.ICMSTot;
    // Takes the first valid of the exit hour, the exit date and the issue date. Only the time part
    // is used below.
    const QDateTime saida = nfe.Ide.hSaiEnt.isValid() ? nfe.Ide.hSaiEnt : (nfe.Ide.dSaiEnt.isValid() ? nfe.Ide.dSaiEnt : nfe.Ide.dEmi);
    // This list and the values in p grow side by side: 26 entries in common, one more for an NFC-e
    // and three more for an NF-e. A column added here needs its value at the same position in p.
    QString colunas = QStringLiteral("CODIGO, SITUACAO, FKEMPRESA, FK_CAIXA, FK_USUARIO, FK_VENDEDOR, ID_EMITENTE, ID_CLIENTE, FLAG, "
                                     "DATA_EMISSAO, DATA_SAIDA, HORA_EMISSAO, HORA_SAIDA, NUMERO, MODELO, SERIE, CHAVE, PROTOCOLO, "
                                     "SUBTOTAL, DESCONTO, TOTAL, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS, XML");
    QVariantList p {codigo, nfce ? QStringLiteral("T") : QStringLiteral("2"), m_dados.idEmpresa, 1, 1, 1, 1, cliente, QStringLiteral("N"),
                    nfe.Ide.dEmi.date(), nfe.Ide.dEmi.date(), saida.time(), saida.time(), nfe.Ide.nNF, QString::number(nfe.Ide.modelo),
                    QString::number(nfe.Ide.serie), chave, nuloSeVazio(nfe.procNFe.nProt.trimmed()), decLote(tot.vProd), decLote(tot.vDesc),
                    decLote(tot.vNF), decLote(tot.vBC), decLote(tot.vICMS), decLote(tot.vPIS), decLote(tot.vCOFINS), xml};
    if (nfce) {
        colunas += QStringLiteral(", ABERTO");
        p << QStringLiteral("N");
    } else {
        colunas += QStringLiteral(", FRETE, SEGURO, OUTROS");
        p << decLote(tot.vFrete) << decLote(tot.vSeg) << decLote(tot.vOutro);
    }
    // Builds one placeholder per value, 27 for an NFC-e and 29 for an NF-e, so the statement
    // follows the length of p.
    QString marcas = QStringLiteral("?");
    for (int i = 1; i < p.size(); ++i)
        marcas += QStringLiteral(", ?");
    // MATCHING (CODIGO) makes Firebird update the row with that code or insert it when there is
    // none, so one statement serves both cases.
    c.executar(QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (CODIGO)").arg(mestre, colunas, marcas), p);
    // Removes the items of an earlier import of the same document; without this they would stand
    // beside the new ones. For a new code it deletes nothing.
    c.executar(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(detalhe, nfce ? QStringLiteral("FKVENDA") : QStringLiteral("FKNFE")), {codigo});

    const QList<int> chaves = m_dados.Numeradores(detalhe, nfe.Det.Count());
    // The literals in VALUES take no entry in v: 25 values are bound for an NFC-e item and 29 for
    // an NF-e item.
    const QString sqlItem = nfce
        ? QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, NCM, CFOP, UNIDADE, COD_BARRA, QTD, PRECO, VALOR_ITEM, "
                         "VDESCONTO, OUTROS, BLOQUEADO, CST, CSOSN, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, "
                         "VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (?, ?, ?, ?, ?, ?, "
                         "?, ?, ?, ?, ?, ?, 0, 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        : QStringLiteral("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, NCM, CFOP, UNIDADE, COD_BARRA, QTD, PRECO, TOTAL, "
                         "DESCONTO, FRETE, DESPESAS, SEGURO, GERA_ES, BLOQUEADO, CST, CSOSN, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, "
                         "BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, DESCRICAO) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TProd& pr = nfe.Det[i].Prod;
        const TImposto& im = nfe.Det[i].Imposto;
        QString descricao;
        const int prod = produto(nfe, i, &descricao);
        const CodigosItemLote cod = codigosDoItem(im);
        // Items are numbered by position here. Prices and item values get two decimals in an NFC-e
        // and three in an NF-e, so a unit price of 1.236 is stored as 1.24 or 1.236.
        QVariantList v {chaves[i], codigo, i + 1, prod, nuloSeVazio(pr.NCM.left(10)), nuloSeVazio(pr.CFOP.left(4)),
                        nuloSeVazio(pr.uCom.left(3)), nuloSeVazio(pr.cEAN.left(nfce ? 20 : 14)), decLote(pr.qCom, 3),
                        decLote(Currency::fromDouble(pr.vUnCom), nfce ? 2 : 3), decLote(pr.vProd, nfce ? 2 : 3), decLote(pr.vDesc)};
        // The order is FRETE, DESPESAS, SEGURO, as in the item INSERT. The header lists the
        // insurance before the other expenses, so the two sequences must not be copied from each
        // other.
        if (!nfce)
            v << decLote(pr.vFrete) << decLote(pr.vOutro) << decLote(pr.vSeg);
        v << cod.cst << nuloSeVazio(cod.csosn) << decLote(im.ICMS.vBC) << decLote(im.ICMS.pICMS) << decLote(im.ICMS.vICMS) << cod.cstPis
          << decLote(im.PIS.vBC) << decLote(im.PIS.pPIS) << decLote(im.PIS.vPIS) << cod.cstCofins << decLote(im.COFINS.vBC) << decLote(im.COFINS.pCOFINS)
          << decLote(im.COFINS.vCOFINS);
        // The NF-e browser lists an item by its own description: the product's.
        if (!nfce)
            v << descricao.left(100);
        c.executar(sqlItem, v);
    }
}

} // namespace quorel::issuing
