/*
 * Keeps a CF-e model in step with its XML text. Writing goes through TCFeW and reading through
 * TCFeR, and both paths end by storing the text in m_xmlOriginal, which AsXMLString and SaveToFile
 * prefer over generating it again. Changes made to the model afterwards therefore do not show in
 * that text until GerarXML runs again or the session is cleared.
 */
#include "fiscal/sat/cfe.h"

#include "fiscal/sat/cfe_comum.h"
#include "fiscal/sat/cfe_escrita.h"
#include "fiscal/sat/cfe_leitura.h"

namespace quorel::cfe {

bool TEntrega::vazia() const
{
    return xLgr.isEmpty() && nro.isEmpty() && xCpl.isEmpty() && xBairro.isEmpty() && xMun.isEmpty() && UF.isEmpty();
}

TCFe::TCFe()
{
    Clear();
}

// Writer options such as RetirarAcentos and IdentarXML are not reset; they survive both kinds of
// clearing.
void TCFe::Clear()
{
    infCFe = TInfCFe {};
    ide.cUF = 0;
    ide.modelo = 0;
    ide.nserieSAT = 0;
    ide.numeroCaixa = 0;
    ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    ide.CNPJ.clear();
    ide.signAC.clear();
    Emit = TEmit {};
    ClearSessao();
}

void TCFe::ClearSessao()
{
    m_xmlOriginal.clear();
    NomeArquivo.clear();
    ide.cNF = 0;
    ide.nCFe = 0;
    ide.limparEmissao();
    ide.cDV = 0;
    ide.assinaturaQRCODE.clear();
    Dest = TDest {};
    Entrega = TEntrega {};
    Det.Clear();
    Total = TTotal {};
    Pagto.Clear();
    InfAdic.infCpl.clear();
    InfAdic.obsFisco.Clear();
    obsFisco.Clear();
    signature.Clear();
}

QByteArray TCFe::GerarXML(bool ApenasTagsAplicacao)
{
    TCFeW escritor(*this);
    escritor.Gerador.Opcoes.RetirarAcentos = RetirarAcentos;
    escritor.Gerador.Opcoes.RetirarEspacos = RetirarEspacos;
    escritor.Gerador.Opcoes.IdentarXML = IdentarXML;
    escritor.Gerador.Opcoes.TamanhoIdentacao = TamanhoIdentacao;
    escritor.Opcoes.AjustarTagNro = AjustarTagNro;
    escritor.GerarXml(ApenasTagsAplicacao);
    m_xmlOriginal = detalhe::comDeclaracaoUtf8(escritor.Gerador.ArquivoFormatoXML);
    return m_xmlOriginal;
}

QByteArray TCFe::AsXMLString()
{
    // After GerarXML(true) this is the sale data alone, not the whole layout.
    if (!m_xmlOriginal.isEmpty()) return m_xmlOriginal;
    return GerarXML(false);
}

void TCFe::SetXMLString(const QByteArray& AValue)
{
    // The reader clears the model when the text is a signed CF-e; a conversion error must still
    // leave XMLOriginal as it was.
    const QByteArray antes = m_xmlOriginal;
    try {
        TCFeR leitor(*this);
        leitor.Leitor.Arquivo = detalhe::textoParaLeitura(AValue, true);
        leitor.LerXml();
    } catch (...) {
        m_xmlOriginal = antes;
        throw;
    }
    // Stored last, since a clear done by the reader also empties this field.
    m_xmlOriginal = AValue;
}

bool TCFe::LoadFromFile(const QString& AFileName)
{
    SetXMLString(detalhe::lerArquivo(AFileName));
    // Set after the load for two reasons: a failed read throws before this line, and ClearSessao
    // would erase a name set earlier.
    NomeArquivo = AFileName;
    return true;
}

bool TCFe::SaveToFile(const QString& AFileName)
{
    detalhe::gravarArquivo(AFileName, AsXMLString());
    NomeArquivo = AFileName;
    return true;
}

} // namespace quorel::cfe
