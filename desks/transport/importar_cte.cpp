/*
 * Fills the CT-e open in the editor from one NF-e, found either in the NFE_MASTER table or in an
 * XML file. Both imports follow the same path: refuse early with a message, post the editor, then
 * in one transaction find or create the recipient, set the header fields, add the document row,
 * total the cargo and post again. The header is written only through m_editor, while recipients go
 * straight to CTE_DESTINATARIO. A refusal returns false; a failure inside the transaction reloads
 * the editor and reaches the caller as an exception.
 */
#include "desks/transport/importar_cte.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "db/conexao.h"
#include "fiscal/nfe/componente_nfe.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/editor_cte.h"

#include <QFileInfo>

namespace quorel::cte {

// Only the length decides, and the characters are not checked. 11 characters are masked as a CPF,
// so 12345678901 becomes 123.456.789-01 with FÍSICA; 14 are masked as a CNPJ, so 12345678000199
// becomes 12.345.678/0001-99 with JURÍDICA. Any other length gives no text, with JURÍDICA.
DocumentoFormatado formatarDocumento(const QString& d)
{
    if (d.size() == 11)
        return {d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.right(2), QStringLiteral("FÍSICA")};
    if (d.size() == 14)
        return {d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.right(2), QStringLiteral("JURÍDICA")};
    return {QString(), QStringLiteral("JURÍDICA")};
}

QString codigoUnidade(const QString& unidade)
{
    static const QList<QPair<QStringList, const char*>> kCodigos {
        {{QStringLiteral("M3")}, "0"},
        {{QStringLiteral("KG")}, "1"},
        {{QStringLiteral("TON"), QStringLiteral("TN"), QStringLiteral("T")}, "2"},
        {{QStringLiteral("UN"), QStringLiteral("UND"), QStringLiteral("UNID"), QStringLiteral("UNIDADE")}, "3"},
        {{QStringLiteral("L"), QStringLiteral("LT"), QStringLiteral("LITRO"), QStringLiteral("LITROS")}, "4"},
    };
    // Spaces and case do not matter: " kg " is looked up as KG and gives "1".
    const QString u = unidade.trimmed().toUpper();
    for (const auto& [nomes, codigo] : kCodigos)
        if (nomes.contains(u))
            return QString::fromLatin1(codigo);
    // A unit that is not listed, such as CX, or an empty one shares the code of M3.
    return QStringLiteral("0");
}

ImportarCTe::ImportarCTe(TDados& dados, Dialogos& dialogos, EditorCTe& editor)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_editor(editor)
{
}

// The sums are read from CTE_DETALHE and not from the editor, so a document counts only once its
// row is stored. That is why both imports call this after novoDocumento and inside the same
// transaction. The sums cover all documents of the CT-e, not just the one being imported.
void ImportarCTe::somar()
{
    Conexao& c = m_dados.Conexao;
    const QVariantMap s = lerLinha(c, QStringLiteral("SELECT SUM(TOTAL) VALOR, SUM(QTD) QTD FROM CTE_DETALHE WHERE FK_CTE_MASTER = ?"),
                                   {m_editor.codigo()});
    m_editor.definir(QStringLiteral("VALOR_CARGA"), dinheiroDe(s.value(QStringLiteral("VALOR"))).toString(2));
    m_editor.definir(QStringLiteral("QTD"), dinheiroDe(s.value(QStringLiteral("QTD"))).toString(3));
}

bool ImportarCTe::ImportaNFe(int empresa, const QString& numero)
{
    if (!m_editor.editavel())
        return false;
    if (numero.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o número da Nota"));
        return false;
    }
    Conexao& c = m_dados.Conexao;
    // The note is searched under the company passed in, while the recipient, the origin and the
    // check for an earlier CT-e use m_dados.idEmpresa.
    const QVariantMap nota = lerLinha(c, QStringLiteral("SELECT * FROM NFE_MASTER WHERE FKEMPRESA = ? AND NUMERO = ?"),
                                      {empresa, numero.trimmed()});
    if (nota.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Nota não foi encontrada ou não foi gerada por este emitente!"));
        return false;
    }
    // Posting comes before the import writes anything, so a false here leaves no recipient or
    // document behind.
    if (!m_editor.postar())
        return false;
    // One product stands for the whole note: the one with the largest single line, the lower
    // ID_PRODUTO winning a tie. Lines of the same product are not added up. If product 7 has lines
    // of 10 and 4 and product 9 has one of 12, product 9 is taken with QTD 12, although product 7
    // totals 14. PRECO is the highest price of the chosen product, which may come from a different
    // line than QTD.
    const QVariantMap produto
        = lerLinha(c, QStringLiteral("SELECT FIRST 1 NFD.ID_PRODUTO, MAX(NFD.QTD) QTD, MAX(NFD.PRECO) PRECO FROM NFE_DETALHE NFD "
                                     "WHERE NFD.FKNFE = ? GROUP BY 1 ORDER BY 2 DESC, 1"),
                   {nota.value(QStringLiteral("CODIGO"))});
    // The left join keeps the description when the product's unit is not in UNIDADE. CODIGO is
    // then null, and codigoUnidade turns it into "0".
    const QVariantMap descricao = lerLinha(c, QStringLiteral("SELECT PRO.DESCRICAO, UN.CODIGO FROM PRODUTO PRO "
                                                             "LEFT JOIN UNIDADE UN ON PRO.UNIDADE = UN.CODIGO WHERE PRO.CODIGO = ?"),
                                           {produto.value(QStringLiteral("ID_PRODUTO"))});
    // Looks for the same key in a CT-e of this company whose SITUACAO is 'T'. Finding one only
    // shows the notice below, and the import goes on. The message comes before the transaction, so
    // no transaction stays open while the user reads it.
    const bool jaTransmitida = c.valor(QStringLiteral("SELECT FIRST 1 CD.CHAVE FROM CTE_DETALHE CD JOIN CTE_MASTER CM ON CM.CODIGO = CD.FK_CTE_MASTER "
                                                      "WHERE CD.CHAVE = ? AND CM.SITUACAO = 'T' AND CM.FKEMPRESA = ?"),
                                       {nota.value(QStringLiteral("CHAVE")), m_dados.idEmpresa})
                                   .isValid();
    if (jaTransmitida)
        m_dialogos.mensagem(QStringLiteral("Nota já foi cadastrada!"));
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT UF, ID_CIDADE, CIDADE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    const QVariantMap pessoa = lerLinha(c, QStringLiteral("SELECT * FROM PESSOA WHERE CODIGO = ?"), {nota.value(QStringLiteral("ID_CLIENTE"))});

    try {
        c.emTransacao([&] {
            // The CNPJ is compared as PESSOA holds it, with no formatting. A recipient that is
            // found is used as stored, and its row is not updated from PESSOA.
            QVariantMap dest = lerLinha(c, QStringLiteral("SELECT * FROM CTE_DESTINATARIO WHERE CNPJ = ? AND FK_EMPRESA = ?"),
                                        {pessoa.value(QStringLiteral("CNPJ")), m_dados.idEmpresa});
            if (dest.isEmpty()) {
                // The map's keys are the column names of CTE_DESTINATARIO, so the lines after the
                // insert read dest the same way whether the row was found or just created.
                dest = {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("CTE_DESTINATARIO"))},
                        {QStringLiteral("NOME"), pessoa.value(QStringLiteral("RAZAO")).toString().left(50)},
                        {QStringLiteral("CNPJ"), pessoa.value(QStringLiteral("CNPJ"))},
                        {QStringLiteral("IE"), pessoa.value(QStringLiteral("IE"))},
                        {QStringLiteral("ENDERECO"), pessoa.value(QStringLiteral("ENDERECO"))},
                        {QStringLiteral("NUMERO"), pessoa.value(QStringLiteral("NUMERO"))},
                        {QStringLiteral("BAIRRO"), pessoa.value(QStringLiteral("BAIRRO"))},
                        {QStringLiteral("ID_CIDADE"), pessoa.value(QStringLiteral("CODMUN"))},
                        {QStringLiteral("CEP"), pessoa.value(QStringLiteral("CEP"))},
                        {QStringLiteral("UF"), pessoa.value(QStringLiteral("UF"))},
                        {QStringLiteral("CIDADE"), pessoa.value(QStringLiteral("MUNICIPIO"))},
                        {QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa}};
                inserirLinha(c, QStringLiteral("CTE_DESTINATARIO"), dest);
            }
            m_editor.definir(QStringLiteral("FK_REMETENTE"), 0);
            m_editor.definir(QStringLiteral("FKTRANSPORTADOR"), nota.value(QStringLiteral("ID_TRANSPORTADOR")));
            m_editor.definir(QStringLiteral("UFINI"), emp.value(QStringLiteral("UF")));
            m_editor.definir(QStringLiteral("UFFIM"), dest.value(QStringLiteral("UF")));
            m_editor.definir(QStringLiteral("FK_DESTINATARIO"), dest.value(QStringLiteral("CODIGO")));
            m_editor.definir(QStringLiteral("CODMUNINI"), emp.value(QStringLiteral("ID_CIDADE")));
            m_editor.definir(QStringLiteral("CODMUNFIM"), dest.value(QStringLiteral("ID_CIDADE")));
            m_editor.definir(QStringLiteral("MUNICIPIOINI"), emp.value(QStringLiteral("CIDADE")));
            m_editor.definir(QStringLiteral("MINICIPIOFIM"), dest.value(QStringLiteral("CIDADE")));
            m_editor.definir(QStringLiteral("VALOR_SERVICO"), QStringLiteral("0"));
            // QTD and PRECO describe the chosen product, but TOTAL is that of the whole note, so
            // TOTAL need not equal QTD times PRECO. UNIDADE keeps the unit's own text, unlike
            // METRAGEM in the header, which takes the numeric code.
            m_editor.novoDocumento({{QStringLiteral("CHAVE"), nota.value(QStringLiteral("CHAVE"))},
                                    {QStringLiteral("NUMERO"), nota.value(QStringLiteral("NUMERO"))},
                                    {QStringLiteral("DESCRICAO"), descricao.value(QStringLiteral("DESCRICAO")).toString().left(100)},
                                    {QStringLiteral("FK_DESTINATARIO"), dest.value(QStringLiteral("CODIGO"))},
                                    {QStringLiteral("QTD"), produto.value(QStringLiteral("QTD"))},
                                    {QStringLiteral("UNIDADE"), descricao.value(QStringLiteral("CODIGO")).toString().left(3)},
                                    {QStringLiteral("PRECO"), produto.value(QStringLiteral("PRECO"))},
                                    {QStringLiteral("TOTAL"), nota.value(QStringLiteral("TOTAL"))}});
            somar();
            // The cargo weighs what the NF-e's transport volumes weigh.
            m_editor.definir(QStringLiteral("PESOB"), dinheiroDe(nota.value(QStringLiteral("PESOB"))).toString(3));
            m_editor.definir(QStringLiteral("PESOL"), dinheiroDe(nota.value(QStringLiteral("PESOL"))).toString(3));
            // This must follow somar, which sets the VALOR_CARGA copied here. With a rate of zero,
            // RECEBIDO keeps the value it had.
            if (dinheiroDe(m_editor.valor(QStringLiteral("ALIQUOTA_ICMS"))) > Currency())
                m_editor.definir(QStringLiteral("RECEBIDO"), m_editor.valor(QStringLiteral("VALOR_CARGA")));
            // The editor and the builder read the unit as the editor's code.
            m_editor.definir(QStringLiteral("METRAGEM"), codigoUnidade(descricao.value(QStringLiteral("CODIGO")).toString()));
            // Posting inside the transaction ties the header to the document row and the
            // recipient: an exception here undoes them together.
            m_editor.postar();
        });
    } catch (...) {
        // Nothing of the import was stored: the header shows what is stored.
        m_editor.recarregar();
        throw;
    }
    return true;
}

bool ImportarCTe::ImportaXml(const QString& caminho)
{
    if (!m_editor.editavel())
        return false;
    // isFile also turns away folders and paths that do not exist, before the reader is given the
    // path.
    if (caminho.trimmed().isEmpty() || !QFileInfo(caminho).isFile()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo Inválido!"));
        return false;
    }
    TVORaNFe leitor;
    leitor.NotasFiscais().Clear();
    leitor.NotasFiscais().LoadFromFile(caminho);
    if (leitor.NotasFiscais().Count() == 0) {
        m_dialogos.mensagem(QStringLiteral("Arquivo Inválido!"));
        return false;
    }
    // Only the first note of the file is imported. nfe, and later end, refer to data inside
    // leitor, so leitor has to live until the transaction is over.
    const TNFe& nfe = leitor.NotasFiscais().Items(0).NFe();
    if (!m_editor.postar())
        return false;
    Conexao& c = m_dados.Conexao;
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT UF, ID_CIDADE, CIDADE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    // The XML carries the document number as bare digits. The masked text is what the recipient
    // search compares and what a new recipient stores, so both must use doc.texto or the next
    // import would not find the row.
    const DocumentoFormatado doc = formatarDocumento(nfe.Dest.CNPJCPF);
    const TenderDest& end = nfe.Dest.EnderDest;
    const Currency vNF = nfe.Total.ICMSTot.vNF;
    try {
        c.emTransacao([&] {
            QVariantMap dest = lerLinha(c, QStringLiteral("SELECT * FROM CTE_DESTINATARIO WHERE CNPJ = ? AND FK_EMPRESA = ?"), {doc.texto, m_dados.idEmpresa});
            if (dest.isEmpty()) {
                dest = {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("CTE_DESTINATARIO"))},
                        {QStringLiteral("NOME"), nfe.Dest.xNome.left(50)},
                        {QStringLiteral("CNPJ"), doc.texto},
                        {QStringLiteral("PESSOA"), doc.pessoa},
                        {QStringLiteral("IE"), nfe.Dest.IE},
                        {QStringLiteral("ENDERECO"), end.xLgr.left(50)},
                        {QStringLiteral("NUMERO"), end.nro.left(10)},
                        {QStringLiteral("BAIRRO"), end.xBairro.left(35)},
                        {QStringLiteral("ID_CIDADE"), end.cMun},
                        {QStringLiteral("CIDADE"), end.xMun.left(35)},
                        {QStringLiteral("CEP"), QString::number(end.CEP)},
                        {QStringLiteral("UF"), end.UF},
                        {QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa},
                        {QStringLiteral("FK_USUARIO"), m_dados.idUsuario},
                        {QStringLiteral("ATIVO"), 0}};
                inserirLinha(c, QStringLiteral("CTE_DESTINATARIO"), dest);
            }
            m_editor.definir(QStringLiteral("FK_REMETENTE"), 0);
            m_editor.definir(QStringLiteral("FKTRANSPORTADOR"), 0);
            m_editor.definir(QStringLiteral("UFINI"), emp.value(QStringLiteral("UF")));
            // The destination state and city come from the file's address, not from the
            // recipient's row. A recipient already stored with another address therefore does not
            // change the route of this CT-e.
            m_editor.definir(QStringLiteral("UFFIM"), end.UF);
            m_editor.definir(QStringLiteral("FK_DESTINATARIO"), dest.value(QStringLiteral("CODIGO")));
            m_editor.definir(QStringLiteral("CODMUNINI"), emp.value(QStringLiteral("ID_CIDADE")));
            m_editor.definir(QStringLiteral("CODMUNFIM"), end.cMun);
            m_editor.definir(QStringLiteral("MUNICIPIOINI"), emp.value(QStringLiteral("CIDADE")));
            m_editor.definir(QStringLiteral("MINICIPIOFIM"), end.xMun.left(40));
            m_editor.definir(QStringLiteral("RECEBIDO"), QStringLiteral("0"));
            m_editor.definir(QStringLiteral("VALOR_SERVICO"), QStringLiteral("0"));
            // The Id in an NF-e XML is the access key with "NFe" in front; mid(3) drops those
            // three letters, and an Id without them is used whole. The description is that of the
            // last item, so a note with 3 items uses Items(2), and a note without items gets an
            // empty text. PRECO receives the note's total vNF. QTD and TOTAL are not passed, so
            // somar counts whatever the stored row holds for them.
            m_editor.novoDocumento({{QStringLiteral("CHAVE"), nfe.infNFe.ID.startsWith(QLatin1String("NFe")) ? nfe.infNFe.ID.mid(3) : nfe.infNFe.ID},
                                    {QStringLiteral("NUMERO"), nfe.Ide.nNF},
                                    {QStringLiteral("FK_DESTINATARIO"), dest.value(QStringLiteral("CODIGO"))},
                                    {QStringLiteral("DESCRICAO"), nfe.Det.Count() ? nfe.Det.Items(nfe.Det.Count() - 1).Prod.xProd.left(100) : QString()},
                                    {QStringLiteral("PRECO"), vNF.toString(2)}});
            somar();
            Currency pesoB, pesoL;
            // The header takes the weight of all volumes together: gross weights of 10.5 and 4.25
            // give a PESOB of 14.75.
            for (int i = 0; i < nfe.Transp.Vol.Count(); ++i) {
                pesoB += nfe.Transp.Vol.Items(i).pesoB;
                pesoL += nfe.Transp.Vol.Items(i).pesoL;
            }
            m_editor.definir(QStringLiteral("PESOB"), pesoB.toString(3));
            m_editor.definir(QStringLiteral("PESOL"), pesoL.toString(3));
            // The items' unit is not read from the file. The code is fixed at the one
            // codigoUnidade gives for M3 and for unlisted units.
            m_editor.definir(QStringLiteral("METRAGEM"), QStringLiteral("0"));
            m_editor.postar();
        });
    } catch (...) {
        // Nothing of the import was stored: the header shows what is stored.
        m_editor.recarregar();
        // Thrown again after the reload, so the caller still learns of the failure and has to
        // handle it.
        throw;
    }
    return true;
}

} // namespace quorel::cte
