/*
 * Builds matching data for one sale and its cancellation, and wires a SAT component to a temporary
 * folder. The key and CNPJ constants tie the pieces together: both signed documents carry them,
 * and SatConfigurado puts the same CNPJ in the component's emitter settings. A test can wrap a
 * component in SatConfigurado, fill the sale with preencherVenda, run a command and then inspect
 * the outcome through arquivos, logContem and mensagemDe.
 */
#pragma once
// What the SAT component's tests share: signed documents as a device returns them, a sale ready
// to send, and a component whose log is kept in memory.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/sat.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace quorel::teste {

// The 44 digits embed values that cfeAssinado writes again as separate fields: cUF 35, the
// emitter's CNPJ, mod 59, nserieSAT 900004019, nCFe 000012 and the final digit 2 as cDV. A change
// here has to be made there too.
inline const QString kChaveVenda = QStringLiteral("35240511222333000181599000040190000120000012");
inline const QString kChaveCanc = QStringLiteral("35240511222333000181599000040190000130000013");
inline const QString kCNPJEmit = QStringLiteral("11222333000181");
inline const QString kCodigoAtivacao = QStringLiteral("Ativ@cao-Secreta-123");

// A signed sale CF-e (layout 0.08) of 10.50 issued on 10/05/2024 09:01:02.
inline QByteArray cfeAssinado(const QString& chave = kChaveVenda)
{
    // The key fills both the Id and the signature's Reference URI, which must name the same
    // element. Passing another chave changes only those two places; nCFe and cDV stay those of
    // kChaveVenda.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<CFe><infCFe Id=\"CFe%1\" versao=\"0.08\" versaoDadosEnt=\"0.08\" versaoSB=\"010000\">"
               "<ide><cUF>35</cUF><cNF>123456</cNF><mod>59</mod><nserieSAT>900004019</nserieSAT><nCFe>000012</nCFe>"
               "<dEmi>20240510</dEmi><hEmi>090102</hEmi><cDV>2</cDV><tpAmb>2</tpAmb><CNPJ>%2</CNPJ>"
               "<signAC>SGR</signAC><assinaturaQRCODE>QRQR</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide>"
               "<emit><CNPJ>%2</CNPJ><xNome>Mercado Bom Preço</xNome><enderEmit><xLgr>Rua das Flores</xLgr><nro>7</nro>"
               "<xBairro>Centro</xBairro><xMun>São Paulo</xMun><CEP>01001000</CEP></enderEmit><IE>111111111111</IE>"
               "<cRegTrib>1</cRegTrib><indRatISSQN>N</indRatISSQN></emit><dest><CPF>12345678909</CPF></dest>"
               "<det nItem=\"1\"><prod><cProd>001</cProd><xProd>Café</xProd><NCM>09012100</NCM><CFOP>5102</CFOP>"
               "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.50</vUnCom><vProd>10.50</vProd><indRegra>A</indRegra>"
               "<vItem>10.50</vItem></prod><imposto><ICMS><ICMSSN102><Orig>0</Orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
               "<PIS><PISSN><CST>49</CST></PISSN></PIS><COFINS><COFINSSN><CST>49</CST></COFINSSN></COFINS></imposto></det>"
               "<total><ICMSTot><vICMS>0.00</vICMS><vProd>10.50</vProd><vDesc>0.00</vDesc><vPIS>0.00</vPIS>"
               "<vCOFINS>0.00</vCOFINS><vPISST>0.00</vPISST><vCOFINSST>0.00</vCOFINSST><vOutro>0.00</vOutro></ICMSTot>"
               "<vCFe>10.50</vCFe></total><pgto><MP><cMP>01</cMP><vMP>10.50</vMP></MP><vTroco>0.00</vTroco></pgto>"
               "</infCFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<Reference URI=\"#CFe%1\"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate>"
               "</X509Data></KeyInfo></Signature></CFe>")
        .arg(chave, kCNPJEmit)
        .toUtf8();
}

// The signed cancellation of that sale, issued on 10/05/2024 09:10:00.
inline QByteArray cfeCancAssinado(const QString& chave = kChaveCanc, const QString& venda = kChaveVenda)
{
    // Here %1 is the cancellation's own key and %2 the key of the sale it cancels, written in
    // chCanc with the same "CFe" prefix as the sale's Id. The issue date and time stand both
    // directly under infCFe and inside ide, so the two pairs have to be changed together.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe Id=\"CFe%1\" chCanc=\"CFe%2\" versao=\"0.08\">"
               "<dEmi>20240510</dEmi><hEmi>091000</hEmi><ide><cUF>35</cUF><cNF>654321</cNF><mod>59</mod>"
               "<nserieSAT>900004019</nserieSAT><nCFe>000013</nCFe><dEmi>20240510</dEmi><hEmi>091000</hEmi><cDV>3</cDV>"
               "<CNPJ>%3</CNPJ><signAC>SGR</signAC><assinaturaQRCODE>QR</assinaturaQRCODE>"
               "<numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>%3</CNPJ><xNome>Mercado Bom Preço</xNome>"
               "<enderEmit><xLgr>Rua</xLgr><nro>7</nro><xBairro>Centro</xBairro><xMun>Sao Paulo</xMun><CEP>01001000</CEP>"
               "</enderEmit><IE>111111111111</IE></emit><dest><CPF>12345678909</CPF></dest><total><vCFe>10.50</vCFe></total>"
               "</infCFe><Signature><SignedInfo><Reference URI=\"#CFe%1\"><DigestValue>ZA==</DigestValue></Reference>"
               "</SignedInfo><SignatureValue>cw==</SignatureValue><KeyInfo><X509Data><X509Certificate>Yw==</X509Certificate>"
               "</X509Data></KeyInfo></Signature></CFeCanc>")
        .arg(chave, venda, kCNPJEmit)
        .toUtf8();
}

// A sale of one item, filled as the sale-closing code fills it after InicializaCFe.
inline void preencherVenda(sat::TVORaSAT& sat)
{
    sat.InicializaCFe();
    cfe::TCFe& c = sat.CFe();
    // Punctuated here, while the signed documents carry the same CPF as bare digits, so comparing
    // the two needs the punctuation removed.
    c.Dest.CNPJCPF = QStringLiteral("123.456.789-09");
    cfe::TDetCollectionItem& item = c.Det.New();
    item.nItem = 1;
    item.Prod.cProd = QStringLiteral("001");
    item.Prod.xProd = QStringLiteral("Café");
    item.Prod.NCM = QStringLiteral("09012100");
    item.Prod.CFOP = QStringLiteral("5102");
    item.Prod.uCom = QStringLiteral("UN");
    item.Prod.qCom = Currency::fromInt(1);
    item.Prod.vUnCom = 10.5;
    item.Imposto.ICMS.CSOSN = TpcnCSOSNIcms::csosn102;
    item.Imposto.PIS.CST = TpcnCstPis::pis49;
    item.Imposto.COFINS.CST = TpcnCstCofins::cof49;
    cfe::TMPCollectionItem& pagamento = c.Pagto.New();
    // The raw value counts ten-thousandths: 105000 is 10.50, the one unit at 10.5 above, so the
    // payment covers the sale exactly with no change due.
    pagamento.vMP = Currency::fromRaw(105000);
}

// The component's settings as the SAT data module gives them, its files under a temporary
// folder and its log in memory.
class SatConfigurado {
public:
    // The component keeps a callback that writes to this object's log, so it must not log anything
    // after this object is destroyed. The temporary folder goes away at the same moment, and with
    // it the files the component saved there.
    explicit SatConfigurado(sat::TVORaSAT& s)
        : sat(s)
    {
        sat.OnGetcodigoDeAtivacao = [](QString& c) { c = kCodigoAtivacao; };
        sat.OnGetsignAC = [](QString& c) { c = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"); };
        sat.OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        sat.ValidarNumeroSessaoResposta = true;
        sat.NumeroTentativasValidarSessao = 3;
        // The same layout that cfeAssinado and cfeCancAssinado declare in versao.
        sat.Config().infCFe_versaoDadosEnt = 0.08;
        sat.Config().ide_CNPJ = QStringLiteral("16716114000172");
        sat.Config().ide_numeroCaixa = 1;
        sat.Config().emit_CNPJ = kCNPJEmit;
        sat.Config().emit_IE = QStringLiteral("111111111111");
        sat.Config().setEhUTF8(true);
        // A name before "::" is looked up only among namespaces and types, so this is the
        // namespace even though the parameter is also called sat.
        sat::TVORaSATConfigArquivos& a = sat.ConfigArquivos();
        a.SalvarCFe = a.SalvarCFeCanc = a.SalvarEnvio = true;
        a.SepararPorCNPJ = a.SepararPorAno = true;
        a.setSepararPorMes(true);
        // Three sibling folders, so arquivos("Vendas") lists sales without cancellations or sent
        // files mixed in. They are only named here, not created.
        a.setPastaCFeVenda(pasta("Vendas"));
        a.setPastaCFeCancelamento(pasta("Cancelamentos"));
        a.setPastaEnvio(pasta("Enviado"));
    }
    QString pasta(const char* nome) const { return dir.path() + u'/' + QLatin1StringView(nome); }
    // Files under a folder, relative to it, sorted.
    QStringList arquivos(const char* nome) const
    {
        // Each level calls itself for its subfolders and puts the subfolder's name before what
        // comes back. For Vendas/2024/05/a.xml the innermost call gives "a.xml", the next
        // "05/a.xml" and the outermost "2024/05/a.xml". Empty folders add nothing to the list.
        QStringList r;
        const QString base = pasta(nome);
        QDir d(base);
        // A folder that was never created gives an empty list, the same as one with no files, so a
        // test can check that nothing was saved.
        if (!d.exists()) return r;
        // Without NoDotAndDotDot the listing would include "." and the recursion would not end.
        for (const QFileInfo& i : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (i.isDir()) {
                const QString sub = QString::fromLatin1(nome) + u'/' + i.fileName();
                // The path goes down as Latin-1, which pasta decodes again, so folder names must
                // stay within that character set.
                for (const QString& f : arquivos(sub.toLatin1().constData()))
                    r << i.fileName() + u'/' + f;
            } else {
                r << i.fileName();
            }
        }
        // Sorts the joined paths, since the directory listing orders one level at a time and may
        // place files and subfolders differently.
        r.sort();
        return r;
    }
    bool logContem(const QString& trecho) const
    {
        // The search is case-sensitive and looks at one logged line at a time; a text split over
        // two lines is not found.
        for (const QString& l : log)
            if (l.contains(trecho)) return true;
        return false;
    }

    sat::TVORaSAT& sat;
    QTemporaryDir dir;
    QStringList log;
};

// Runs f and gives the text of the Erro it throws, including derived types such as EVORaSATErro.
// Other exceptions pass through to the caller. An empty result means that nothing was thrown or
// that the error had no text.
template <typename F>
QString mensagemDe(F&& f)
{
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

} // namespace quorel::teste
