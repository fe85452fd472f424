#pragma once
// What the web-service tests share: a configured NF-e component in a folder of its own, the
// program's service table pointed at a test server, documents the tax-authority simulator
// accepts, and SOAP replies for the tests that answer the component themselves.
#include "apoio_leitura.h"
#include "base/home.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace quorel::teste {

inline const QString kCSCTeste = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");
inline const QString kNomeHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
inline const QString kItemHomologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// The wall clock of the issuer's state (UTC-3, no daylight saving), whatever the machine's zone.
inline QDateTime agoraSP(int segundos = 0)
{
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(segundos - 3 * 3600);
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
}

// An NFC-e the simulator authorises (homologation texts, issued a minute ago).
inline TNFe nfceHomologacao(const QString& cnpj, int numero, int codigo)
{
    TNFe n = documentoBase(65);
    n.Emit.CNPJCPF = cnpj;
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    n.Ide.dEmi = agoraSP(-60);
    n.Ide.nNF = numero;
    n.Ide.cNF = codigo;
    n.Det[0].Prod.xProd = kItemHomologacao;
    return n;
}

// An NF-e the simulator authorises, addressed to 'destinatario'.
inline TNFe nfeHomologacao(const QString& cnpj, const QString& destinatario, int numero, int codigo)
{
    TNFe n = documentoBase(55);
    n.Emit.CNPJCPF = cnpj;
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    n.Ide.nNF = numero;
    n.Ide.cNF = codigo;
    n.Ide.dEmi = agoraSP(-600);
    n.Ide.idDest = TpcnDestinoOperacao::doInterna;
    n.Dest.CNPJCPF = destinatario;
    n.Dest.xNome = kNomeHomologacao;
    n.Dest.EnderDest.cMun = 3550308;
    n.Dest.EnderDest.xMun = QStringLiteral("Sao Paulo");
    n.Dest.EnderDest.UF = QStringLiteral("SP");
    n.Dest.EnderDest.CEP = 1001000;
    n.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
    n.pag[0].vPag = n.Total.ICMSTot.vNF;
    n.pag.vTroco = Currency();
    return n;
}

// The NF-e component of a test: its own folders, the official schemas, homologation in SP.
class ComponenteWS {
    QTemporaryDir m_pasta; // first: it outlives the component

public:
    explicit ComponenteWS(TpcnModeloDF modelo = TpcnModeloDF::moNFCe)
    {
        Home::definir(m_pasta.path());
        nfe = std::make_unique<TVORaNFe>();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        c.Geral().setSSLLib(libOpenSSL);
        c.Geral().setModeloDF(modelo);
        c.Geral().setIdCSC(QStringLiteral("1"));
        c.Geral().setCSC(kCSCTeste);
        c.WebServices().setUF(QStringLiteral("SP"));
        c.WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
        c.WebServices().setTimeOut(60000);
        c.WebServices().AguardarConsultaRet = 0;
        c.WebServices().Salvar = true;
        c.Arquivos().setPathSchemas(caminhoFixture(QStringLiteral("schemas/nfe")));
        c.Arquivos().setPathSalvar(pasta(QStringLiteral("Docs")));
        c.Arquivos().PathNFe = pasta(QStringLiteral("NFe"));
        c.Arquivos().PathInu = pasta(QStringLiteral("Inu"));
        c.Arquivos().PathEvento = pasta(QStringLiteral("Evento"));
        c.Arquivos().DownloadDFe.PathDownload = pasta(QStringLiteral("Download"));
    }

    QString pasta(const QString& nome) const { return m_pasta.filePath(nome); }

    void certificado(const QString& pfx, const QByteArray& senha, const QString& ca = {})
    {
        nfe->Configuracoes().Certificados().setArquivoPFX(pfx);
        nfe->Configuracoes().Certificados().setSenha(senha);
        nfe->SSL().ArquivoCertificadosCA = ca;
    }

    // The program's own service table with every HTTPS host replaced by 'base'.
    void servidor(const QString& base)
    {
        TWebServicesConf& ws = nfe->Configuracoes().WebServices();
        ws.Params.clear();
        ws.LerParams();
        static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
        for (QString& linha : ws.Params)
            linha.replace(host, QStringLiteral("=") + base + u'/');
        nfe->LerParamsIni(false);
    }

    // Files under a folder (recursive), names only.
    QStringList arquivos(const QString& nome) const
    {
        QStringList r;
        QDirIterator it(pasta(nome), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << QFileInfo(it.next()).fileName();
        r.sort();
        return r;
    }
    // The full path of the first file of that name under a folder; empty when none.
    QString achar(const QString& nome, const QString& arquivo) const
    {
        QDirIterator it(pasta(nome), {arquivo}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    static QString ler(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<TVORaNFe> nfe;
};

// A SOAP 1.2 reply holding 'corpo' in the service's result element.
inline QString respostaSoap(const QString& corpo, const QString& elemento = QStringLiteral("nfeResultMsg"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><")
        + elemento + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/X\">") + corpo + QStringLiteral("</")
        + elemento + QStringLiteral("></soap:Body></soap:Envelope>");
}

// One protocol of a note: key and digest taken from the request sent.
inline QString protocolo(const QString& chave, const QString& digest, int cStat, const QString& motivo,
                         const QString& nProt = QStringLiteral("135260000000001"))
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>")
        + chave + QStringLiteral("</chNFe><dhRecbto>2026-07-15T10:31:00-03:00</dhRecbto><nProt>") + nProt
        + QStringLiteral("</nProt><digVal>") + digest + QStringLiteral("</digVal><cStat>") + QString::number(cStat)
        + QStringLiteral("</cStat><xMotivo>") + motivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

// Keys and digests of the notes of a lote, in order.
inline QList<QPair<QString, QString>> notasDoLote(const QString& envelope)
{
    QList<QPair<QString, QString>> r;
    static const QRegularExpression re(QStringLiteral("Id=\"NFe(\\d{44})\".*?<DigestValue>([^<]*)</DigestValue>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    auto it = re.globalMatch(envelope);
    while (it.hasNext()) {
        const auto m = it.next();
        r.append({m.captured(1), m.captured(2)});
    }
    return r;
}

} // namespace quorel::teste
