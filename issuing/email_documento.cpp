/*
 * Fills the e-mail dialog's logic object from one issued document and opens the dialog, through
 * the caller's own opener when one is given. The preparar callback is where
 * preencherEmailDocumento can run, before the operator sees the fields.
 */
#include "issuing/email_documento.h"

#include "app/data/dados.h"
#include "app/forms/email.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfce_a4.h"
#include "fiscal/nfe/impressao/danfe_rl.h"

#include <QDir>

namespace quorel::issuing {

void preencherEmailDocumento(TDados& dados, int empresa, EmailLogica& e, const DocumentoEmail& d)
{
    e.vNumero = d.numero;
    e.vNome = dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toString().trimmed();
    e.vTipo = d.nfce ? QStringLiteral("NFCE") : QStringLiteral("NFE");
    e.vTituloAnexo.clear();
    e.eNotaFiscal = true;
    e.AnexaArquivo = false;
    TVORaNFe& n = e.VORaNFe();
    n.NotasFiscais().Clear();
    // The model is set before the XML is loaded, and the old documents are cleared so that only
    // this one is attached.
    n.Configuracoes().Geral().setModeloDF(d.nfce ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe);
    n.NotasFiscais().LoadFromString(d.xml);
    e.anexos.clear();
    e.email = d.email.trimmed();
    e.assunto = d.assunto;
    e.mensagem = d.mensagem;
    // The two DANFE types differ, so both are cast to their common base to let one set of
    // assignments serve either.
    RAVOrIViDANFeReport& danfe = d.nfce ? static_cast<RAVOrIViDANFeReport&>(e.DanfeNFCe()) : static_cast<RAVOrIViDANFeReport&>(e.DanfeNFe());
    danfe.vTribFed = d.tribFed;
    danfe.vTribEst = d.tribEst;
    danfe.vTribMun = d.tribMun;
    danfe.MostraPreview = false;
    // Without a folder the DANFE keeps the path it already had.
    if (!d.pastaPdf.isEmpty()) {
        QDir().mkpath(d.pastaPdf);
        danfe.setPathPDF(d.pastaPdf);
    }
}

void abrirEmailDocumento(TDados& dados, Dialogos& dialogos, QWidget* pai, const AbrirEmail& abrir,
                         const std::function<void(EmailLogica&)>& preparar)
{
    if (abrir)
        abrir(pai, preparar);
    else
        abrirDialogoEmail(dados, dialogos, pai, preparar);
}

} // namespace quorel::issuing
