/*
 * Turns one CT-e or NF-e, stored here or read from a file, into a row of MDFE_DETALHE and brings
 * the MDFE_MASTER header into line with it. Both imports first check that the manifest set through
 * setManifesto is open, then do their lookups and refusals, and only then enter emTransacao, where
 * gravar writes header, item and totals in that order. Where the consignee must be found or
 * registered, consignatario runs inside that same transaction, because it may insert a row. A
 * stored CT-e skips this step, since its own row already carries FK_DESTINATARIO.
 */
#include "desks/transport/importar_mdfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "desks/transport/linhas.h"
#include "desks/transport/importar_cte.h"

#include <QFileInfo>

namespace quorel::mdfe {

using transporte::inserirLinha;
using transporte::lerLinha;

namespace {

// The register's columns are short; a longer text from a file is cut, never refused.
QString corte(const QString& t, int n)
{
    // Trimming comes before the cut, so leading blanks do not use up the n characters: with n = 2,
    // " SP " gives "SP", not " S".
    return t.trimmed().left(n);
}

// The postal code as the register keeps it: its eight digits.
QString soDigitos(const QString& t)
{
    // Digits keep their order and the rest is dropped: "01310-100" becomes "01310100". The caller
    // cuts to eight characters after this step, so a hyphen does not cost a digit.
    QString r;
    for (QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

// A postal code read as a number keeps its leading zeros.
QString cep(int numero)
{
    // The number is padded to eight places: 1310100 becomes "01310100". Zero or less stands for no
    // postal code and gives an empty text, not "00000000".
    return numero > 0 ? QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')) : QString();
}

// The key of an "NFe..." or "CTe..." Id: from its fourth character.
QString chaveDoId(const QString& id)
{
    // An Id of three characters or fewer gives an empty key and raises nothing.
    return id.mid(3);
}

} // namespace

// The manifest code stays 0 until setManifesto is called, and both imports look that code up, so
// it has to be set before either of them.
ImportarMDFe::ImportarMDFe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

bool ImportarMDFe::manifestoAberto()
{
    // The company is part of the condition, so an open manifest of another company does not count.
    // The letter is trimmed before the comparison, so a blank-padded "A " still passes.
    const QVariant s = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM MDFE_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                                             {m_manifesto, m_dados.idEmpresa});
    if (s.toString().trimmed() == QLatin1String("A"))
        return true;
    m_dialogos.mensagem(QStringLiteral("Só é possível importar documentos em um MDFe aberto!"));
    return false;
}

QVariantMap ImportarMDFe::consignatario(int empresa, const Consignatario& d)
{
    Conexao& c = m_dados.Conexao;
    // The register is looked up by the document number exactly as it is written there.
    QVariantMap dest = lerLinha(c, QStringLiteral("SELECT * FROM CTE_DESTINATARIO WHERE CNPJ = ? AND FK_EMPRESA = ?"), {d.cnpj, empresa});
    // A consignee already registered is returned as stored; the name, address and city of the
    // document at hand do not update it. The header's end state and city therefore follow the
    // register, even when the document says otherwise.
    if (!dest.isEmpty())
        return dest;
    // The new row is returned without being read back, so this map must hold what the callers take
    // from it: CODIGO, UF and ID_CIDADE. Its upper-case keys match those of lerLinha, which lets
    // callers treat a found row and a new one alike.
    dest = {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("CTE_DESTINATARIO"))},
            {QStringLiteral("PESSOA"), d.pessoa},
            {QStringLiteral("NOME"), corte(d.nome, 50)},
            {QStringLiteral("CNPJ"), d.cnpj},
            {QStringLiteral("IE"), corte(d.ie, 20)},
            {QStringLiteral("ENDERECO"), corte(d.endereco, 50)},
            {QStringLiteral("NUMERO"), corte(d.numero, 10)},
            {QStringLiteral("BAIRRO"), corte(d.bairro, 35)},
            {QStringLiteral("ID_CIDADE"), d.idCidade},
            {QStringLiteral("CIDADE"), corte(d.cidade, 35)},
            {QStringLiteral("CEP"), soDigitos(d.cep).left(8)},
            {QStringLiteral("UF"), corte(d.uf, 2)},
            {QStringLiteral("FK_USUARIO"), m_dados.idUsuario},
            {QStringLiteral("FK_EMPRESA"), empresa}};
    inserirLinha(c, QStringLiteral("CTE_DESTINATARIO"), dest);
    return dest;
}

// It opens no transaction of its own, so it must be called inside one: its three writes belong
// together.
void ImportarMDFe::gravar(const QVariantMap& cabecalho, const Item& item)
{
    Conexao& c = m_dados.Conexao;
    // The header goes first. atualizarLinha throws when no row has this code, so a manifest
    // deleted in the meantime stops the import before an item is inserted.
    transporte::atualizarLinha(c, QStringLiteral("MDFE_MASTER"), m_manifesto, cabecalho);
    // Value is written with two decimals and weight with three, the same scales used for the
    // header totals below.
    inserirLinha(c, QStringLiteral("MDFE_DETALHE"),
                 {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("MDFE_DETALHE"))},
                  {QStringLiteral("FK_MDFE_MASTER"), m_manifesto},
                  {QStringLiteral("CHAVE"), item.chave},
                  {QStringLiteral("NUMERO"), item.numero},
                  {QStringLiteral("FK_DESTINATARIO"), item.destinatario},
                  {QStringLiteral("VALOR"), dinheiroDe(item.valor).toString(2)},
                  {QStringLiteral("PESO"), dinheiroDe(item.peso).toString(3)},
                  {QStringLiteral("FK_USUARIO"), m_dados.idUsuario},
                  {QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa}});
    // The totals are recounted over every item: the header never drifts from its items.
    const QVariantMap t = lerLinha(c, QStringLiteral("SELECT COUNT(*) ITEM, SUM(MDF.VALOR) VALOR, SUM(MDF.PESO) PESO FROM MDFE_DETALHE MDF "
                                                     "WHERE MDF.FK_MDFE_MASTER = ?"),
                                   {m_manifesto});
    // The query ran after the insert, so it includes the new item: items of 100.00 and 250.50 give
    // QTD_CTE 2 and VALOR_CARGA 350.50. QTD_CTE counts NF-e items as well, whatever the column's
    // name suggests.
    transporte::atualizarLinha(c, QStringLiteral("MDFE_MASTER"), m_manifesto,
                               {{QStringLiteral("QTD_CTE"), t.value(QStringLiteral("ITEM"))},
                                {QStringLiteral("VALOR_CARGA"), dinheiroDe(t.value(QStringLiteral("VALOR"))).toString(2)},
                                {QStringLiteral("QTD_CARGA"), dinheiroDe(t.value(QStringLiteral("PESO"))).toString(3)},
                                // '1': the weight is in kg.
                                {QStringLiteral("UNIDADE_CARGA"), QStringLiteral("1")}});
}

bool ImportarMDFe::importarDoBanco(const QString& tipo, int empresa, const QString& numero)
{
    // This check precedes every lookup, so with a closed manifest the user hears about the
    // manifest and not about the document.
    if (!manifestoAberto())
        return false;
    Conexao& c = m_dados.Conexao;
    bool ok = false;
    // An empty, non-numeric or too large text leaves ok false; the query below is then skipped and
    // the document counts as not found.
    const qint64 n = numero.trimmed().toLongLong(&ok);
    // Case and outer blanks are ignored, and any type other than "CTE" is handled as an NF-e.
    const bool ehCte = tipo.trimmed().toUpper() == QLatin1String("CTE");
    if (ehCte) {
        // Only an authorised CT-e travels under a manifest.
        const QVariantMap ct = ok ? lerLinha(c, QStringLiteral("SELECT FIRST 1 * FROM CTE_MASTER WHERE NUMERO = ? AND FKEMPRESA = ? AND SITUACAO = 'T' "
                                                               "ORDER BY CODIGO DESC"),
                                             {n, empresa})
                                  : QVariantMap();
        // An unreadable number, an unknown one and a CT-e whose SITUACAO is not 'T' all end here
        // with an empty map. If several rows match, the query has taken the one with the highest
        // CODIGO.
        if (ct.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("CTe não foi encontrada ou não foi transmitido!"));
            return false;
        }
        c.emTransacao([&] {
            // The route's start comes from the CT-e itself (UFINI, CODMUNINI), whereas the other
            // imports start from the company's own city.
            gravar({{QStringLiteral("FK_TRANSPORTADOR"), ct.value(QStringLiteral("FKTRANSPORTADOR"))},
                    {QStringLiteral("UF_INICIO"), ct.value(QStringLiteral("UFINI"))},
                    {QStringLiteral("ID_ORIGEM"), ct.value(QStringLiteral("CODMUNINI"))},
                    {QStringLiteral("UF_FIM"), ct.value(QStringLiteral("UFFIM"))},
                    {QStringLiteral("ID_DESTINO"), ct.value(QStringLiteral("CODMUNFIM"))},
                    {QStringLiteral("TIPO_MDFE"), QStringLiteral("CTE")},
                    {QStringLiteral("CARGA_PROPRIA"), QStringLiteral("S")}},
                   {ct.value(QStringLiteral("CHAVE")).toString(), ct.value(QStringLiteral("NUMERO")),
                    ct.value(QStringLiteral("FK_DESTINATARIO")).toInt(), ct.value(QStringLiteral("VALOR_CARGA")),
                    ct.value(QStringLiteral("QTD"))});
        });
        return true;
    }
    const QVariantMap nota = ok ? lerLinha(c, QStringLiteral("SELECT FIRST 1 * FROM NFE_MASTER WHERE NUMERO = ? AND FKEMPRESA = ? ORDER BY CODIGO DESC"),
                                           {n, empresa})
                                : QVariantMap();
    if (nota.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Nota não foi encontrada!"));
        return false;
    }
    const QVariantMap cliente
        = lerLinha(c, QStringLiteral("SELECT * FROM PESSOA WHERE CODIGO = ?"), {nota.value(QStringLiteral("ID_CLIENTE"))});
    // The unloading municipality of the document is its consignee's city: without one the
    // manifest could not be built, so nothing is imported.
    if (cliente.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("O cliente da Nota %1 não está cadastrado!").arg(nota.value(QStringLiteral("NUMERO")).toString()),
                            Dialogos::Tipo::Erro);
        return false;
    }
    // toInt gives 0 for a null or non-numeric code, so a city code never filled in is refused just
    // like a zero.
    if (cliente.value(QStringLiteral("CODMUN")).toInt() <= 0) {
        m_dialogos.mensagem(QStringLiteral("O cliente %1 - %2 não tem o código do município cadastrado!")
                                .arg(cliente.value(QStringLiteral("CODIGO")).toString(), cliente.value(QStringLiteral("RAZAO")).toString()),
                            Dialogos::Tipo::Erro);
        return false;
    }
    // The start of the route belongs to the company that owns the manifest (idEmpresa), which need
    // not be 'empresa', the one whose note is being read.
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT UF, ID_CIDADE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    auto v = [&cliente](const char* col) { return cliente.value(QString::fromLatin1(col)).toString(); };
    c.emTransacao([&] {
        // The braces fill Consignatario by position, so their order must follow its declaration.
        // Nearly all its fields are QString: two swapped values would still compile and end up in
        // the wrong columns.
        const QVariantMap dest = consignatario(empresa, {v("TIPO"), v("RAZAO"), v("CNPJ"), v("IE"), v("ENDERECO"), v("NUMERO"), v("BAIRRO"), v("MUNICIPIO"), v("CEP"), v("UF"), cliente.value(QStringLiteral("CODMUN")).toInt()});
        // The second argument fills Item by position too: key, number, consignee, value from TOTAL
        // and weight from PESOL.
        gravar({{QStringLiteral("FK_TRANSPORTADOR"), nota.value(QStringLiteral("ID_TRANSPORTADOR"))},
                {QStringLiteral("UF_INICIO"), emp.value(QStringLiteral("UF"))},
                {QStringLiteral("ID_ORIGEM"), emp.value(QStringLiteral("ID_CIDADE"))},
                {QStringLiteral("UF_FIM"), dest.value(QStringLiteral("UF"))},
                {QStringLiteral("ID_DESTINO"), dest.value(QStringLiteral("ID_CIDADE"))},
                {QStringLiteral("TIPO_MDFE"), QStringLiteral("NFE")}},
               {nota.value(QStringLiteral("CHAVE")).toString(), nota.value(QStringLiteral("NUMERO")), dest.value(QStringLiteral("CODIGO")).toInt(),
                nota.value(QStringLiteral("TOTAL")), nota.value(QStringLiteral("PESOL"))});
    });
    return true;
}

bool ImportarMDFe::importarArquivo(const QString& tipo, const QString& caminho)
{
    const bool ehCte = tipo.trimmed().toUpper() == QLatin1String("CTE");
    if (!manifestoAberto())
        return false;
    // isFile is false for a folder as well as for a missing path, so both are turned away here.
    if (caminho.trimmed().isEmpty() || !QFileInfo(caminho.trimmed()).isFile()) {
        m_dialogos.mensagem(ehCte ? QStringLiteral("Arquivo não encontrado!") : QStringLiteral("Arquivo Inválido!"));
        return false;
    }
    // The file is read whole before anything is written: an engine's refusal stops here.
    Consignatario d;
    // Both branches fill these same two structures, so the checks and writes after them are shared
    // by the two document types.
    Item item;
    if (ehCte) {
        cte::TVORaCTe leitor;
        leitor.Conhecimentos().Clear();
        // A failed load and an empty list both throw, because Items(0) below needs at least one
        // document. The caller gets an exception here, not the false returned for a bad path.
        if (!leitor.Conhecimentos().LoadFromFile(caminho.trimmed()) || leitor.Conhecimentos().Count() == 0)
            throw Erro(QStringLiteral("Arquivo Inválido!"));
        // Only the first document loaded is imported. The reader ends with this branch, so d and
        // item take their own copies of what is needed later.
        const cte::TCTe& ct = leitor.Conhecimentos().Items(0).CTe();
        const cte::DocumentoFormatado doc = cte::formatarDocumento(ct.dest.CNPJCPF);
        const cte::TEndereco& e = ct.dest.enderDest;
        // formatarDocumento answers "JURÍDICA" even for a length it does not recognise, so the
        // person type is kept only when the formatted text is not empty.
        d = {doc.texto.isEmpty() ? QString() : doc.pessoa, ct.dest.xNome, doc.texto, ct.dest.IE, e.xLgr, e.nro, e.xBairro, e.xMun,
             cep(e.CEP), e.UF, e.cMun};
        item = {chaveDoId(ct.infCTe.Id), ct.ide.nCT, 0, 0, 0};
    } else {
        TVORaNFe leitor;
        leitor.NotasFiscais().Clear();
        if (!leitor.NotasFiscais().LoadFromFile(caminho.trimmed()) || leitor.NotasFiscais().Count() == 0)
            throw Erro(QStringLiteral("Arquivo Inválido!"));
        const TNFe& nf = leitor.NotasFiscais().Items(0).NFe();
        const cte::DocumentoFormatado doc = cte::formatarDocumento(nf.Dest.CNPJCPF);
        const auto& e = nf.Dest.EnderDest;
        d = {doc.texto.isEmpty() ? QString() : doc.pessoa, nf.Dest.xNome, doc.texto, nf.Dest.IE, e.xLgr, e.nro, e.xBairro, e.xMun,
             cep(e.CEP), e.UF, e.cMun};
        // Count is tested before Items(0) because an NF-e may list no volumes; the weight is then
        // "0".
        item = {chaveDoId(nf.infNFe.ID), nf.Ide.nNF, 0, nf.Total.ICMSTot.vNF.toString(2),
                nf.Transp.Vol.Count() > 0 ? nf.Transp.Vol.Items(0).pesoL.toString(3) : QStringLiteral("0")};
    }
    // This code becomes ID_CIDADE of a newly registered consignee and, through it, the header's
    // ID_DESTINO. A missing one is refused here, while nothing has been written.
    if (d.idCidade <= 0) {
        m_dialogos.mensagem(QStringLiteral("O destinatário %1 do arquivo não tem o código do município!").arg(d.nome), Dialogos::Tipo::Erro);
        return false;
    }
    Conexao& c = m_dados.Conexao;
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT UF, ID_CIDADE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    c.emTransacao([&] {
        const QVariantMap dest = consignatario(m_dados.idEmpresa, d);
        // The consignee's code is known only now, since a new one gets its number inside the
        // transaction. item is captured by reference, so it must be completed before gravar reads
        // it.
        item.destinatario = dest.value(QStringLiteral("CODIGO")).toInt();
        gravar({{QStringLiteral("FK_TRANSPORTADOR"), 0},
                {QStringLiteral("UF_INICIO"), emp.value(QStringLiteral("UF"))},
                {QStringLiteral("ID_ORIGEM"), emp.value(QStringLiteral("ID_CIDADE"))},
                {QStringLiteral("UF_FIM"), dest.value(QStringLiteral("UF"))},
                {QStringLiteral("ID_DESTINO"), dest.value(QStringLiteral("ID_CIDADE"))},
                {QStringLiteral("TIPO_MDFE"), ehCte ? QStringLiteral("CTE") : QStringLiteral("NFE")}},
               item);
    });
    return true;
}

} // namespace quorel::mdfe
