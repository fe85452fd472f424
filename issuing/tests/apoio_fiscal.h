/*
 * Stores a sellable company and one paid NFC-e in the test database, then gives tests the tools to
 * judge documents built from them. SetUp runs the base fixture first and inserts the rows from
 * company to document lines, calling pagamento and linha for payments and items; derived fixtures
 * call it before altering those rows. Printer output and the main XML and PDF paths point into a
 * folder owned by the fixture object. The free functions work without the database, and
 * opcoesSimulador hands the simulator the same CNPJ and CSC that SetUp stores, so both sides
 * agree.
 */
#pragma once
// What the fiscal set-up and NFC-e filling tests share: a company with its fiscal parameters
// (the test certificate of the project's fixtures stored as PKCS #12 bytes, its password and the CSC
// enciphered), this computer's terminal printing to a file, the installation row, a customer,
// products, a paid sale and its stored NFC-e; the outside judges (xmllint with the official
// schema, the tax-authority simulator started on free ports).
#include "testsupport/fontes.h"
#include "app/tests/ambiente.h"
#include "base/currency.h"
#include "issuing/componentes_nfe.h"
#include "testsupport/simulador_sefaz.h"

#include <QDir>
#include <ostream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Texts in failure messages as text, not as lists of characters.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace quorel::teste {

// The project's folder, which holds the test data in fixtures/ and the tools in tools/.
inline QString compartilhado()
{
    return caminhoFonte();
}
inline QString fixture(const QString& relativo) { return compartilhado() + QStringLiteral("/fixtures/") + relativo; }

// Money as written ("42.00", "1,5").
inline Currency c(const char* texto)
{
    // The result is dereferenced untested, so the text must be an amount that Currency can parse.
    return *Currency::parse(QString::fromLatin1(texto));
}

// Digits only, while the EMPRESA row holds the same number with punctuation; change both together,
// and the certificate file with them.
inline const QString kCNPJEmitente = QStringLiteral("06157250000116");
inline const QString kSenhaCertificado = QStringLiteral("minhasenha");
inline const QString kIdCSC = QStringLiteral("1");
// SetUp enciphers this into TOKEN and opcoesSimulador passes it in clear, so one edit here keeps
// the stored code and the simulator's in step.
inline const QString kCSC = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");
inline const QString kTerminal = QStringLiteral("CAIXA01");

inline QString arquivoCertificado() { return fixture(QStringLiteral("certs/cert_cnpj_06157250000116_senha_minhasenha.pfx")); }

// A folder whose path has no capital letters: the terminal's port is lower-cased by the set-up.
class PastaMinuscula {
public:
    PastaMinuscula()
    {
        // The counter separates folders within one process and the process id separates test
        // programs running side by side: process 4242 gets names ending in 4242-1, then 4242-2.
        static int n = 0;
        m_caminho = QDir::tempPath().toLower() + QStringLiteral("/quorel-fiscal-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
        // Creates missing parents too, since on a case-sensitive file system the lower-cased
        // temporary path may not exist yet.
        QDir().mkpath(m_caminho);
    }
    // Deletes the folder with all its contents, so files to be inspected must be read while the
    // object lives.
    ~PastaMinuscula() { QDir(m_caminho).removeRecursively(); }
    QString caminho(const QString& nome) const { return m_caminho + u'/' + nome; }

private:
    // Kept without a trailing slash, which caminho adds. Only this part is lower-cased, so names
    // given to caminho must be lower case where that matters.
    QString m_caminho;
};

class AmbienteFiscal : public AmbienteDados {
protected:
    PastaMinuscula saida;
    issuing::ComponentesNFe componentes;

    QString arquivoImpressora() const { return saida.caminho(QStringLiteral("impressora.prn")); }
    // The value stored in PORTA: the file prefix and then the path that arquivoImpressora returns,
    // so a test reads what was printed from the latter.
    QString portaImpressora() const { return QStringLiteral("file:") + arquivoImpressora(); }

    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Must equal the EMPRESA code inserted next, which the parameters, the sale and the
        // document also refer to.
        dados.idEmpresa = 1;
        dados.nometerminal = kTerminal;
        sql("INSERT INTO EMPRESA (CODIGO, CNPJ, IE, IM, RAZAO, FANTASIA, FONE, CEP, ENDERECO, NUMERO, COMPLEMENTO, "
            "BAIRRO, CIDADE, ID_CIDADE, UF, ID_UF, CRT, INFORMAR_GTIN, RESPONSAVEL_TECNICO, OBSNFCE) VALUES "
            "(1, '06.157.250/0001-16', '110.042.490.114', '12345', 'Mercearia São João Ltda', 'Mercearia & Cia', "
            "'(11) 3333-4444', '01001000', 'Rua das Flores', '100', 'Loja 2', 'Centro', 'São Paulo', 3550308, 'SP', 35, "
            "3, 'S', 'S', 'Volte sempre')");
        QFile pfx(arquivoCertificado());
        // A fatal assertion leaves SetUp at once, without parameters, terminal, products or sale.
        // It does not stop a derived SetUp, which has to test HasFatalFailure itself.
        ASSERT_TRUE(pfx.open(QIODevice::ReadOnly)) << "certificado de teste ausente: " << arquivoCertificado().toStdString();
        // The ten bound values follow the column order: CSC id in clear, CSC and password
        // enciphered, certificate bytes, then six paths. The paths ending in _NFE are fixed
        // folders outside the fixture's own, so a test that writes there must redirect them first.
        sql("INSERT INTO VENDAS_PARAMETROS (EMPRESA, AMBIENTE, TIPO_EMISSAO, CRYPTLIB, HTTPLIB, XMLSIGN, SSL_TIPO, "
            "VERSAONFE, VERSAOQRCODE, IDTOKEN, TOKEN, SENHACERTIFICADO, CERTFICADO_DADOS_PFX, UF, FORMATOALERTA, "
            "AGUARDAR, TENTATIVAS, INTERVALO, CLIENTE_PADRAO, TIPO_APLICATIVO, LITERAL, VISUALIZAR, SALVARSOAP, "
            "AJUSTARAUTO, PATHSCHEMAS, PATHSALVAR, PATHNFE, PATHINUTI, PATHEVENTO, PATHPDF, "
            "PATHSCHEMAS_NFE, PATHSALVARNFE, PATHENVIADA_NFE, PATHINUTI_NFE, PATHEVENTO_NFE, PATHPDF_NFE) VALUES "
            "(1, 1, 4, '3', '2', '4', 5, 3, 2, ?, ?, ?, ?, 'SP', 'TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.', "
            "5, 5, 10, 1, 'N', 'N', 'N', 'N', 'S', ?, ?, ?, ?, ?, ?, '/nfe/schemas', '/nfe/xml', '/nfe/enviadas', "
            "'/nfe/inutilizacao', '/nfe/evento', '/nfe/pdf')",
            {kIdCSC, TDados::Crypt(QStringLiteral("C"), kCSC), TDados::Crypt(QStringLiteral("C"), kSenhaCertificado),
             pfx.readAll(), fixture(QStringLiteral("schemas/nfe")), saida.caminho(QStringLiteral("xml")),
             saida.caminho(QStringLiteral("enviadas")), saida.caminho(QStringLiteral("inutilizacao")),
             saida.caminho(QStringLiteral("evento")), saida.caminho(QStringLiteral("pdf"))});
        sql("INSERT INTO VENDAS_TERMINAIS (NOME, SERIE, TIPOIMPRESSORA, MODELO, PORTA, VELOCIDADE, PAGINA_CODIGO, "
            "COLUNAS, L1, L2, L3, L4, QRCODE_LATERAL, LARGURA_BOBINA, MARGEM_DIREITA, MARGEM_ESQUERDA, MARGEM_INFERIOR, "
            "MARGEM_SUPERIOR, ESPACO_ENTRE_LINHAS, LINHAS_ENTRE_CUPOM) VALUES "
            "(?, '1', '2', 'EPSON', ?, 9600, 'pc850', 48, 32, 32, 1, 1, 'S', 576, 0.5, 0.6, 0.7, 0.8, '0', '3')",
            {kTerminal, portaImpressora()});
        // Updates without inserting, so it takes effect only if CONFIG already has a row.
        sql("UPDATE CONFIG SET CNPJ = '11.222.333/0001-81', CONTATO = 'Suporte Quorel', "
            "EMAIL_SUPORTE = 'suporte@quorel.com.br', FONE1 = '(11)4000-1234', SITE = 'www.quorel.com.br'");
        // Customer 1 is the CLIENTE_PADRAO of the parameters and the buyer in both the sale and
        // the document.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (1, 'CONSUMIDOR')");
        // Customer 2 lives in another state than the company; no row stored here refers to him.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FONE1, CEP, ENDERECO, NUMERO, BAIRRO, CODMUN, MUNICIPIO, UF) VALUES "
            "(2, 'José da Silva', '(21)98888-7777', '20040002', 'Avenida Brasil', '2000', 'Jardim América', 3304557, "
            "'Rio de Janeiro', 'RJ')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, ORIGEM) VALUES (10, 'Arroz tipo 1 5kg', 0)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, ORIGEM) VALUES (11, 'Azeite importado 500ml', 1)");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (2, 'CARTÃO CRÉDITO', 'C')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'CARTÃO DÉBITO', 'e')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (4, 'CONVÊNIO', 'T')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (5, 'PROMISSÓRIA', 'N')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (6, 'PIX', 'Z')");

        // Sale 100: 44.00 of goods, 2.00 off, paid 50.00 in cash for 42.00 (change 8.00).
        sql("INSERT INTO VENDAS_MASTER (CODIGO, FKEMPRESA, ID_CLIENTE, SUBTOTAL, DESCONTO, TOTAL, DINHEIRO) "
            "VALUES (100, 1, 1, 44.00, 2.00, 42.00, 50.00)");
        // Records the 42.00 owed, not the 50.00 handed over; the 8.00 of change appears only in
        // the document's TROCO.
        pagamento(1, 100, 1, "42.00");
        // The totals are the sums of the two lines below: 20.00 + 24.00 = 44.00, ICMS base 18.00 +
        // 12.00 = 30.00, ICMS 3.24 + 2.16 = 5.40, PIS twice 0.13 = 0.26, COFINS twice 0.60 = 1.20.
        // Changing a line, or a constant in linha, means changing this row.
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FK_VENDA, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, "
            "CPF_NOTA, OBSERVACOES, SUBTOTAL, DESCONTO, OUTROS, TOTAL, DINHEIRO, TROCO, BASEICMS, TOTALICMS, "
            "TOTALICMSPIS, TOTALICMSCOFINS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP, SITUACAO) VALUES "
            "(7, 321, '1', '58203917', '65', 100, 1, 1, 1, '', 'Pedido 55', 44.00, 2.00, 0, 42.00, 50.00, 8.00, "
            "30.00, 5.40, 0.26, 1.20, 3.10, 5.40, 0, 0.50, 'O')");
        linha(1, 7, 1, 10, "7891234567895", "20.00", "1.000", "020", "102");
        linha(2, 7, 2, 11, "SEM GTIN", "24.00", "2.000", "060", "500");
        // linha writes no discount or ICMS, so they are added here: 20.00 less 2.00 gives a base
        // of 18.00, and 18% of it is 3.24.
        sql("UPDATE NFCE_DETALHE SET VDESCONTO = 2.00, BASE_ICMS = 18.00, ALIQ_ICMS = 18.00, VALOR_ICMS = 3.24 "
            "WHERE CODIGO = 1");
        // The base is half of the 24.00 line, and 18% of 12.00 is 2.16.
        sql("UPDATE NFCE_DETALHE SET BASE_ICMS = 12.00, ALIQ_ICMS = 18.00, VALOR_ICMS = 2.16 WHERE CODIGO = 2");
    }

    void pagamento(int codigo, int venda, int forma, const char* valor)
    {
        // The amount is bound as decimal text, which avoids a binary rounding on the way in. Code
        // 1 is already taken by SetUp.
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR) VALUES (?, ?, ?, ?)",
            {codigo, venda, forma, QString::fromLatin1(valor)});
    }

    // Here valor is the whole line's value, not the unit price, and mestre is the NFCE_MASTER code
    // (7), although the column is called FKVENDA.
    void linha(int codigo, int mestre, int item, int produto, const char* barra, const char* valor, const char* qtd,
               const char* cst, const char* csosn)
    {
        // PRECO is valor divided by qtd to two decimals, so 24.00 over 2.000 gives 12.00 and qtd
        // must not be zero. The last three bindings repeat valor for the item value and the PIS
        // and COFINS bases; the tax amounts are constants that do not follow valor.
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, COD_BARRA, UNIDADE, NCM, CFOP, CST, CSOSN, "
            "CST_PIS, CST_COFINS, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, "
            "VALOR_PIS_ICMS, BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, TRIB_FED, TRIB_EST, TRIB_MUN, "
            "TRIB_IMP) VALUES (?, ?, ?, ?, ?, 'UN', '10063021', '5102', ?, ?, '01', '01', ?, ?, ?, 0, 0, ?, 0.65, 0.13, "
            "?, 3.00, 0.60, 1.55, 2.70, 0, 0.25)",
            {codigo, mestre, item, produto, QString::fromLatin1(barra), QString::fromLatin1(cst),
             QString::fromLatin1(csosn), QString::fromLatin1(qtd),
             QString::number(QString::fromLatin1(valor).toDouble() / QString::fromLatin1(qtd).toDouble(), 'f', 2),
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(valor)});
    }
};

// Validates a document against the official schema with xmllint; empty when valid, else the
// tool's complaint.
inline QString errosSchema(const QString& xml, const QString& schema = QStringLiteral("schemas/nfe/nfe_v4.00.xsd"))
{
    // Removed with its contents on every return path.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("doc.xml"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("não gravou o documento");
    f.write(xml.toUtf8());
    // Closing flushes the buffer, so xmllint reads the whole document.
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), fixture(schema), arquivo});
    // Also false when xmllint could not be started, so a missing tool gives this same message and
    // is not mistaken for a valid document.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint não terminou");
    if (p.exitCode() == 0)
        return {};
    return QString::fromUtf8(p.readAllStandardError());
}

// The synchronous lote of one signed document, as the authorisation service sends it.
inline QString envelopeAutorizacao(QString assinado)
{
    // An XML declaration may stand only at the very start of a document, so it is cut before
    // nesting. If its closing mark is found at position 36, the first 38 characters go.
    if (assinado.startsWith(QStringLiteral("<?xml")))
        assinado.remove(0, assinado.indexOf(QStringLiteral("?>")) + 2);
    // The signed text is joined in as it stands, not parsed and written again, which could alter
    // what the signature covers.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"><enviNFe "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                          "<indSinc>1</indSinc>")
        + assinado + QStringLiteral("</enviNFe></nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

// The tax-authority simulator (testsupport/simulador_sefaz.h) for this company: the CNPJ of the
// test certificate, its security code.
inline QStringList opcoesSimulador() { return {QStringLiteral("--csc"), kCNPJEmitente + u':' + kIdCSC + u':' + kCSC}; }

// The text between two markers (empty when absent).
inline QString trecho(const QString& texto, const QString& de, const QString& ate)
{
    // The first occurrence counts and both markers are part of the result: with "[" and "]", the
    // text "a[b]c" gives "[b]".
    const qsizetype i = texto.indexOf(de);
    if (i < 0)
        return {};
    // The search starts at the opening marker itself, not after it, so a closing marker contained
    // in the opening one matches there and ends the result early.
    const qsizetype j = texto.indexOf(ate, i);
    return j < 0 ? QString() : texto.mid(i, j + ate.size() - i);
}

} // namespace quorel::teste
