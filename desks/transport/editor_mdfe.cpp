/*
 * Keeps the header of one manifest in memory as a map of column values and writes it, together
 * with its child rows, to the database. novo or abrir fills the map and definir changes it. The
 * writes here go through comCabecalho, which opens a transaction, lets postarNaTransacao insert
 * the header or lock and update it, and then runs the caller's step on the detail rows. The new
 * key and number stay pending until the transaction has ended well, when depoisDePostar adopts
 * them. Detail rows are not cached: the list methods query them each time. Transmission is enabled
 * by gravar after its checks, and a later change disables it again.
 */
#include "desks/transport/editor_mdfe.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "fiscal/core/tables/chave.h"
#include "desks/transport/autoridade_mdfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include <QDate>
#include <QSqlQuery>

namespace quorel::mdfe {

namespace {

// Thrown inside the numbering transaction: the shown number is taken in the series.
struct NumeroRepetido { };

QString textoCampo(const QVariantMap& m, const char* campo)
{
    return m.value(QString::fromLatin1(campo)).toString();
}

// An absent column, a null and plain blanks all count as empty, but a zero does not: UNIDADE_CARGA
// "0" (M3) passes as filled.
bool campoVazio(const QVariantMap& m, const char* campo)
{
    return textoCampo(m, campo).trimmed().isEmpty();
}

// A route state typed: upper-cased; one that is no state is refused by name.
QString ufDoPercurso(const QString& uf)
{
    const QString u = uf.trimmed().toUpper();
    // The list holds capitals, so the comparison needs the upper-cased text: " sp " becomes "SP"
    // and is accepted, while "xx" is refused and quoted as typed. Blank input passes through as an
    // empty text, which the callers take as no state.
    if (!u.isEmpty() && !ufsMDFe().contains(u))
        throw Erro(QStringLiteral("UF do Percurso inválida: \"%1\"").arg(uf.trimmed()));
    return u;
}

} // namespace

const QList<OpcaoMDFe>& unidadesCarga()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<OpcaoMDFe> t {{"0", "M3"}, {"1", "KG"}, {"2", "TON"}, {"3", "UNIDADE"}, {"4", "LITROS"}, {"5", "MMBTU "}};
    return t;
}

const QList<OpcaoMDFe>& tiposCarga()
{
    static const QList<OpcaoMDFe> t {
        {"0", "GranelSolido"},
        {"1", "GranelLiquido"},
        {"2", "Frigorificada"},
        {"3", "Conteinerizada"},
        {"4", "cargaGeral"},
        {"5", "Neogranel"},
        {"6", "PerigosaGranelSolido"},
        {"7", "PerigosaGranelLiquido"},
        {"8", "PerigosaCargaFrigorificada"},
        {"9", "PerigosaConteinerizada"},
        {"10", "PerigosaCargaGeral"},
    };
    return t;
}

const QStringList& ufsMDFe()
{
    static const QStringList t {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return t;
}

// Both objects are held by reference and must outlive the editor.
EditorMDFe::EditorMDFe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void EditorMDFe::novo()
{
    // The series is checked before any member changes, so a throw here leaves the manifest
    // currently in the editor untouched.
    const int serie = serieMDFe(m_dados);
    if (serie <= 0)
        throw Erro(QStringLiteral("Informe a série do MDFe nos parâmetros fiscais da empresa."));
    m_codigo = 0;
    m_gravado = false;
    m_editado = false;
    m_gravarHabilitado = true;
    m_transmitirHabilitado = false;
    // The whole map is replaced, so nothing of an earlier manifest carries over. TIPO_CARGA 4 is
    // "cargaGeral" and UNIDADE_CARGA "1" is "KG" in the lists above.
    m_cab = {
        {QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa},
        {QStringLiteral("SITUACAO"), QStringLiteral("A")},
        {QStringLiteral("DATA"), QDate::currentDate()},
        {QStringLiteral("VALOR_CARGA"), QStringLiteral("0")},
        {QStringLiteral("ID_MUNICIPIO"), QStringLiteral("0")},
        {QStringLiteral("QTD_CTE"), 1},
        {QStringLiteral("TIPO_CARGA"), 4},
        {QStringLiteral("SERIE"), serie},
        {QStringLiteral("RESP_SEGURO"), 1},
        {QStringLiteral("UNIDADE_CARGA"), QStringLiteral("1")},
        {QStringLiteral("TIPO_MDFE"), QStringLiteral("NFE")},
        {QStringLiteral("TIPO"), QStringLiteral("NENHUM")},
        {QStringLiteral("CARGA_PROPRIA"), QStringLiteral("N")},
    };
    // For display and for the duplicate check; the number actually stored is the one numerarMDFe
    // hands out in postarNaTransacao.
    m_cab.insert(QStringLiteral("NUMERO_MDFE"), proximoNumeroMDFe(m_dados, serie));
}

void EditorMDFe::abrir(int codigo)
{
    // Set first because carregar binds m_codigo in its query.
    m_codigo = codigo;
    carregar();
    if (m_cab.isEmpty())
        throw Erro(QStringLiteral("MDFe não encontrado."));
    m_gravado = true;
    m_editado = false;
    m_gravarHabilitado = true;
    m_transmitirHabilitado = false;
}

void EditorMDFe::recarregar()
{
    // A manifest not stored yet has no row to read, so what was typed in it is kept.
    if (!m_gravado)
        return;
    carregar();
    m_editado = false;
}

void EditorMDFe::carregar()
{
    // The company is part of the condition, so a key belonging to another company gives an empty
    // map, just like a key that does not exist.
    m_cab = lerLinha(m_dados.Conexao, QStringLiteral("SELECT * FROM MDFE_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                     {m_codigo, m_dados.idEmpresa});
    // The key lives in m_codigo. Left in the map, it would end up among the columns that
    // postarNaTransacao updates, since the list removed there does not name it.
    m_cab.remove(QStringLiteral("CODIGO"));
}

void EditorMDFe::definir(const QString& campo, const QVariant& valor)
{
    const QString c = campo.toUpper();
    // Identity, numbering, status and the results of transmission cannot be typed; an attempt to
    // set one is ignored without a message.
    static const QStringList kFixos {QStringLiteral("CODIGO"), QStringLiteral("NUMERO_MDFE"), QStringLiteral("SITUACAO"),
                                     QStringLiteral("FK_EMPRESA"), QStringLiteral("SERIE"), QStringLiteral("CHAVE"),
                                     QStringLiteral("PROTOCOLO"), QStringLiteral("XML"), QStringLiteral("DATA_EMISSAO")};
    if (!editavel() || kFixos.contains(c))
        return;
    // Setting the same value again must not disable transmission. The contains test is needed
    // because an absent column reads as an invalid QVariant, which would equal an invalid value
    // being set for the first time.
    if (m_cab.value(c) == valor && m_cab.contains(c))
        return;
    m_cab.insert(c, valor);
    m_editado = true;
    alterado();
}

void EditorMDFe::alterado()
{
    // What gravar checked no longer holds after a change, so the manifest must be saved again
    // before it can be transmitted.
    m_gravarHabilitado = true;
    m_transmitirHabilitado = false;
}

// Runs inside the transaction opened by comCabecalho. A first store leaves its results in
// m_codigoPendente and m_numeroPendente instead of m_codigo and m_cab, because a rollback would
// not undo changes to members.
void EditorMDFe::postarNaTransacao()
{
    Conexao& c = m_dados.Conexao;
    m_codigoPendente = 0;
    if (!m_gravado) {
        const int serie = m_cab.value(QStringLiteral("SERIE")).toInt();
        // The lookup uses the number on screen, while the insert uses the one handed out here. If
        // 15 is shown and another terminal has stored 15, the row is found and the throw abandons
        // the transaction. If 15 is still free, the row is stored under numero, and depoisDePostar
        // then shows that number.
        numerarMDFe(m_dados, serie, [&](int numero) {
            const bool repetido = c.valor(QStringLiteral("SELECT 1 FROM MDFE_MASTER WHERE NUMERO_MDFE = ? AND SERIE = ? AND FK_EMPRESA = ?"),
                                          {m_cab.value(QStringLiteral("NUMERO_MDFE")), serie, m_dados.idEmpresa})
                                      .isValid();
            if (repetido)
                throw NumeroRepetido {};
            const int codigo = m_dados.Numerador(QStringLiteral("MDFE_MASTER"));
            // A copy, so m_cab keeps the shown number if the insert or a later step fails.
            QVariantMap campos = m_cab;
            campos.insert(QStringLiteral("CODIGO"), codigo);
            campos.insert(QStringLiteral("NUMERO_MDFE"), numero);
            inserirLinha(c, QStringLiteral("MDFE_MASTER"), campos);
            m_codigoPendente = codigo;
            m_numeroPendente = numero;
        });
        return;
    }
    // Another terminal's sending may have left since this editor read the row.
    const QVariantMap naBase = lerLinha(c, QStringLiteral("SELECT XML, PROTOCOLO FROM MDFE_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                                        {m_codigo, m_dados.idEmpresa});
    // Judged on the values just read from the database; the check in comCabecalho sees the copy in
    // memory, which may be older.
    if (transporte::envioIncerto(naBase.value(QStringLiteral("XML")), naBase.value(QStringLiteral("PROTOCOLO"))))
        throw Erro(transporte::mensagemEnvioIncerto(QStringLiteral("MDFe")));
    QVariantMap campos;
    // Without edits campos stays empty, and gravarSeAberto then locks the row and tests its status
    // without changing its data.
    if (m_editado) {
        campos = m_cab;
        // The whole map is written, not just the edited columns, so the columns that typing may
        // not change are taken out. Otherwise an empty PROTOCOLO read earlier could replace one
        // stored since then.
        for (const char* fixo : {"NUMERO_MDFE", "FK_EMPRESA", "SERIE", "SITUACAO", "CHAVE", "PROTOCOLO", "XML", "DATA_EMISSAO"})
            campos.remove(QString::fromLatin1(fixo));
    }
    // Also with nothing typed: the header row is locked by this transaction and must still be
    // open, so another terminal's transmission or cancellation is never written over.
    if (!gravarSeAberto(campos))
        throw Erro(QStringLiteral("Este MDFe não está mais aberto (situação %1) e não pode ser alterado.")
                       .arg(situacaoMDFe(c.valor(QStringLiteral("SELECT SITUACAO FROM MDFE_MASTER WHERE CODIGO = ?"), {m_codigo})
                                             .toString())));
}

bool EditorMDFe::gravarSeAberto(const QVariantMap& campos)
{
    // With nothing else to write the row is still updated: the update locks it.
    QStringList sets;
    // Added when campos does not set the status itself, as one UPDATE may not assign a column
    // twice. With PLACA alone the list becomes "SITUACAO = SITUACAO,PLACA = ?"; with nothing it is
    // still a valid SET.
    if (!campos.contains(QStringLiteral("SITUACAO")))
        sets << QStringLiteral("SITUACAO = SITUACAO");
    QVariantList valores;
    // Names and values are appended in the same pass, so each placeholder meets its own value; the
    // two keys of the WHERE clause come last.
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        valores << it.value();
    }
    valores << m_codigo << m_dados.idEmpresa;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("UPDATE MDFE_MASTER SET %1 WHERE CODIGO = ? AND FK_EMPRESA = ? AND SITUACAO = 'A'").arg(sets.join(u',')), valores);
    // No row matched means the key is gone, belongs to another company or is no longer 'A'. The
    // status test and the write are one statement, so no other terminal can come between them.
    return q.numRowsAffected() > 0;
}

// Call it only after the transaction has ended well. A pending key other than 0 marks a first
// store; after an update it is 0 and only the edited flag is cleared.
void EditorMDFe::depoisDePostar()
{
    if (m_codigoPendente) {
        m_codigo = m_codigoPendente;
        m_cab.insert(QStringLiteral("NUMERO_MDFE"), m_numeroPendente);
        m_gravado = true;
        m_codigoPendente = 0;
    }
    m_editado = false;
}

bool EditorMDFe::comCabecalho(const std::function<void()>& fn)
{
    // An unanswered sending is explained to the user, whereas a manifest that is not open gives a
    // plain false below with no message.
    if (aberto() && envioIncerto()) {
        m_dialogos.mensagem(transporte::mensagemEnvioIncerto(QStringLiteral("MDFe")));
        return false;
    }
    if (!aberto())
        return false;
    Conexao& c = m_dados.Conexao;
    try {
        transacaoEntreTerminais(c, [&] {
            postarNaTransacao();
            if (fn) {
                // The detail rows name the manifest by the key just given to it.
                const int antes = m_codigo;
                // fn reads m_codigo through the editor, so the member is lent the pending key. For
                // a new manifest given key 57, m_codigo goes from 0 to 57 while fn runs and back
                // to 0 afterwards; depoisDePostar makes it 57 for good once the transaction has
                // ended.
                if (m_codigoPendente)
                    m_codigo = m_codigoPendente;
                try {
                    fn();
                } catch (...) {
                    // The exception must leave the transaction body so that the header is undone
                    // too, and the editor must then still look unstored.
                    m_codigo = antes;
                    throw;
                }
                m_codigo = antes;
            }
        });
    } catch (const NumeroRepetido&) {
        m_codigoPendente = 0;
        m_dialogos.mensagem(QStringLiteral("Já existe MDFe com esta numeração!"));
        // Another terminal stored this number first: the next one is shown, so the next save
        // goes through instead of failing for as long as the editor stays open.
        m_cab.insert(QStringLiteral("NUMERO_MDFE"), proximoNumeroMDFe(m_dados, m_cab.value(QStringLiteral("SERIE")).toInt()));
        return false;
    } catch (...) {
        // The header may already have been inserted when a later step failed; its key was rolled
        // back with it and must not be adopted.
        m_codigoPendente = 0;
        throw;
    }
    depoisDePostar();
    return true;
}

bool EditorMDFe::postar()
{
    if (!editavel())
        return false;
    // Nothing typed since the last store, so no transaction is opened.
    if (m_gravado && !m_editado)
        return true;
    return comCabecalho({});
}

bool EditorMDFe::gravar(const QString& percursoPendente)
{
    if (!aberto())
        return false;
    if (envioIncerto()) {
        m_dialogos.mensagem(transporte::mensagemEnvioIncerto(QStringLiteral("MDFe")));
        return false;
    }
    // Converted before the transaction, so an invalid state throws with nothing stored.
    const QString uf = ufDoPercurso(percursoPendente);
    if (!comCabecalho([&] {
            // A blank state adds no row, but the header is stored all the same.
            if (!uf.isEmpty())
                inserirLinha(m_dados.Conexao, QStringLiteral("MDFE_PERCURSO"),
                             {{QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("MDFE_PERCURSO"))},
                              {QStringLiteral("FK_MDFE_MASTER"), m_codigo},
                              {QStringLiteral("UF"), uf}});
        }))
        return false;
    // The checks run after the header was stored: a failed one keeps only the transmission
    // disabled.
    m_transmitirHabilitado = false;
    const char* falta = nullptr;
    // itens() queries the database, so only stored documents count. The chain stops at the first
    // failure, and the user sees one message at a time.
    if (itens().isEmpty())
        falta = "Informe os itens da NF-e";
    else if (campoVazio(m_cab, "PLACA"))
        falta = "Informe a Placa";
    else if (campoVazio(m_cab, "UNIDADE_CARGA"))
        falta = "Informe a Unidade de Carga";
    else if (campoVazio(m_cab, "UF_INICIO"))
        falta = "Informe a UF de Origem!";
    else if (campoVazio(m_cab, "UF_FIM"))
        falta = "Informe a UF de Destino!";
    else if (campoVazio(m_cab, "PRODUTO_PREDOMINANTE"))
        falta = "Informe o Produto Predominante";
    else if (campoVazio(m_cab, "FK_TRANSPORTADOR"))
        falta = "Informe a Transportadora";
    else if (campoVazio(m_cab, "FK_MOTORISTA"))
        falta = "Informe o Motorista";
    if (falta) {
        m_dialogos.mensagem(QString::fromUtf8(falta));
        return false;
    }
    // Saving stays disabled until alterado enables it again. When a check fails this line is not
    // reached, so the user can correct the field and save again.
    m_gravarHabilitado = false;
    m_dialogos.mensagem(QStringLiteral("MDFe gravado com sucesso!"));
    m_transmitirHabilitado = true;
    return true;
}

// ---- documents ----

int EditorMDFe::novoItem(const QVariantMap& campos)
{
    int codigo = 0;
    // On a manifest not stored yet this also numbers and inserts the header, so a failure in the
    // item undoes both.
    if (!comCabecalho([&] {
            codigo = m_dados.Numerador(QStringLiteral("MDFE_DETALHE"));
            QVariantMap linha {{QStringLiteral("CODIGO"), codigo},
                               {QStringLiteral("FK_MDFE_MASTER"), m_codigo},
                               {QStringLiteral("FK_EMPRESA"), m_dados.idEmpresa},
                               {QStringLiteral("FK_USUARIO"), m_dados.idUsuario}};
            // Keys starting with VIRTUAL_ come from joins, such as VIRTUAL_DESTINATARIO in
            // itens(), and are no columns of the table, so the insert would fail on them.
            for (auto it = campos.cbegin(); it != campos.cend(); ++it)
                if (!it.key().startsWith(QStringLiteral("VIRTUAL_"), Qt::CaseInsensitive))
                    linha.insert(it.key().toUpper(), it.value());
            // Set again after the loop, so a CODIGO or manifest key in campos, as in a row copied
            // from itens(), cannot replace the new ones.
            linha.insert(QStringLiteral("CODIGO"), codigo);
            linha.insert(QStringLiteral("FK_MDFE_MASTER"), m_codigo);
            inserirLinha(m_dados.Conexao, QStringLiteral("MDFE_DETALHE"), linha);
        }))
        return 0;
    alterado();
    return codigo;
}

void EditorMDFe::alterarItem(int codigo, const QVariantMap& campos)
{
    if (!m_gravado)
        return;
    comCabecalho([&] {
        QStringList sets;
        QVariantList valores;
        for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
            const QString k = it.key().toUpper();
            // Lets a row from itens() be passed back whole: from CODIGO, VIRTUAL_DESTINATARIO and
            // FK_DESTINATARIO only "FK_DESTINATARIO = ?" remains. The keys are skipped so that an
            // item can neither change its key nor move to another manifest.
            if (k.startsWith(QStringLiteral("VIRTUAL_")) || k == QLatin1String("CODIGO") || k == QLatin1String("FK_MDFE_MASTER"))
                continue;
            sets << k + QStringLiteral(" = ?");
            valores << it.value();
        }
        // An UPDATE with an empty SET is invalid SQL; the header stored before this step is still
        // committed.
        if (sets.isEmpty())
            return;
        valores << codigo << m_codigo;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("UPDATE MDFE_DETALHE SET %1 WHERE CODIGO = ? AND FK_MDFE_MASTER = ?").arg(sets.join(u',')), valores);
        // The item was deleted meanwhile or belongs to another manifest. Throwing also rolls back
        // the header changes stored in the same transaction.
        if (q.numRowsAffected() == 0)
            throw Erro(QStringLiteral("O item não existe mais neste MDFe."));
    });
    alterado();
}

void EditorMDFe::excluirItem(int codigo)
{
    if (!m_gravado)
        return;
    if (comCabecalho([&] {
            // The manifest key in the condition keeps a key from another manifest from deleting
            // anything; no match is not an error.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM MDFE_DETALHE WHERE CODIGO = ? AND FK_MDFE_MASTER = ?"), {codigo, m_codigo});
        }))
        alterado();
}

QList<QVariantMap> EditorMDFe::itens() const
{
    // The LEFT JOIN keeps items that have no consignee, with an empty name; an inner join would
    // hide them from the list and from the check in gravar.
    return lerLinhas(m_dados.Conexao,
                     QStringLiteral("SELECT md.*, de.NOME AS VIRTUAL_DESTINATARIO FROM MDFE_DETALHE md "
                                    "LEFT JOIN CTE_DESTINATARIO de ON de.CODIGO = md.FK_DESTINATARIO "
                                    "WHERE md.FK_MDFE_MASTER = ? ORDER BY md.CODIGO"),
                     {m_codigo});
}

// ---- route ----

int EditorMDFe::novoPercurso(const QString& uf)
{
    const QString u = ufDoPercurso(uf);
    // Tested before comCabecalho, so a blank state does not cause a new manifest to be numbered
    // and stored.
    if (u.isEmpty() || !editavel())
        return 0;
    int codigo = 0;
    if (!comCabecalho([&] {
            codigo = m_dados.Numerador(QStringLiteral("MDFE_PERCURSO"));
            inserirLinha(m_dados.Conexao, QStringLiteral("MDFE_PERCURSO"),
                         {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("FK_MDFE_MASTER"), m_codigo}, {QStringLiteral("UF"), u}});
        }))
        return 0;
    alterado();
    return codigo;
}

void EditorMDFe::excluirPercurso(int codigo)
{
    if (!m_gravado)
        return;
    if (comCabecalho([&] {
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM MDFE_PERCURSO WHERE CODIGO = ? AND FK_MDFE_MASTER = ?"), {codigo, m_codigo});
        }))
        alterado();
}

QList<QVariantMap> EditorMDFe::percursos() const
{
    return lerLinhas(m_dados.Conexao, QStringLiteral("SELECT * FROM MDFE_PERCURSO WHERE FK_MDFE_MASTER = ? ORDER BY CODIGO"), {m_codigo});
}

// ---- insurers and endorsements ----

int EditorMDFe::novaSeguradora(const QVariantMap& campos)
{
    int codigo = 0;
    if (!comCabecalho([&] {
            codigo = m_dados.Numerador(QStringLiteral("MDFE_SEGURADORA"));
            // Defaults that campos may override: with VALOR_CARGA 1000 the insured value starts at
            // 1000 unless campos brings its own VALOR_SEGURADO. The keys are set after the loop
            // and cannot be overridden.
            QVariantMap linha {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Emitente")},
                               {QStringLiteral("VALOR_SEGURADO"), m_cab.value(QStringLiteral("VALOR_CARGA"))}};
            for (auto it = campos.cbegin(); it != campos.cend(); ++it)
                linha.insert(it.key().toUpper(), it.value());
            linha.insert(QStringLiteral("CODIGO"), codigo);
            linha.insert(QStringLiteral("FK_MDFE"), m_codigo);
            inserirLinha(m_dados.Conexao, QStringLiteral("MDFE_SEGURADORA"), linha);
        }))
        return 0;
    alterado();
    return codigo;
}

void EditorMDFe::alterarSeguradora(int codigo, const QVariantMap& campos)
{
    if (!m_gravado)
        return;
    comCabecalho([&] {
        QStringList sets;
        QVariantList valores;
        for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
            const QString k = it.key().toUpper();
            if (k == QLatin1String("CODIGO") || k == QLatin1String("FK_MDFE"))
                continue;
            sets << k + QStringLiteral(" = ?");
            valores << it.value();
        }
        if (sets.isEmpty())
            return;
        valores << codigo << m_codigo;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("UPDATE MDFE_SEGURADORA SET %1 WHERE CODIGO = ? AND FK_MDFE = ?").arg(sets.join(u',')), valores);
        if (q.numRowsAffected() == 0)
            throw Erro(QStringLiteral("A seguradora não existe mais neste MDFe."));
    });
    alterado();
}

void EditorMDFe::excluirSeguradora(int codigo)
{
    if (!m_gravado)
        return;
    if (comCabecalho([&] {
            Conexao& c = m_dados.Conexao;
            // The endorsements are deleted by insurer key alone, so the insurer must first be
            // shown to belong to this manifest; otherwise another manifest's endorsements would
            // go.
            if (!c.valor(QStringLiteral("SELECT 1 FROM MDFE_SEGURADORA WHERE CODIGO = ? AND FK_MDFE = ?"), {codigo, m_codigo}).isValid())
                return;
            // Endorsements go before the insurer they refer to, so none is left pointing at a
            // deleted row.
            c.executar(QStringLiteral("DELETE FROM MDFE_AVERBACAO WHERE FK_MDFE_SEGURADORA = ?"), {codigo});
            c.executar(QStringLiteral("DELETE FROM MDFE_SEGURADORA WHERE CODIGO = ? AND FK_MDFE = ?"), {codigo, m_codigo});
        }))
        alterado();
}

QList<QVariantMap> EditorMDFe::seguradoras() const
{
    return lerLinhas(m_dados.Conexao, QStringLiteral("SELECT * FROM MDFE_SEGURADORA WHERE FK_MDFE = ? ORDER BY CODIGO"), {m_codigo});
}

int EditorMDFe::novaAverbacao(int seguradora, const QString& averbacao)
{
    // An endorsement needs an insurer already stored, so unlike novoItem this does not create the
    // manifest.
    if (!m_gravado || averbacao.trimmed().isEmpty())
        return 0;
    int codigo = 0;
    if (!comCabecalho([&] {
            Conexao& c = m_dados.Conexao;
            // Throwing rather than returning undoes the header update as well, and no endorsement
            // key is drawn.
            if (!c.valor(QStringLiteral("SELECT 1 FROM MDFE_SEGURADORA WHERE CODIGO = ? AND FK_MDFE = ?"), {seguradora, m_codigo}).isValid())
                throw Erro(QStringLiteral("Escolha a seguradora da averbação na aba Seguradora."));
            codigo = m_dados.Numerador(QStringLiteral("MDFE_AVERBACAO"));
            inserirLinha(c, QStringLiteral("MDFE_AVERBACAO"),
                         {{QStringLiteral("CODIGO"), codigo},
                          {QStringLiteral("FK_MDFE_SEGURADORA"), seguradora},
                          {QStringLiteral("AVERBACAO"), averbacao.trimmed()}});
        }))
        return 0;
    alterado();
    return codigo;
}

void EditorMDFe::excluirAverbacao(int codigo)
{
    if (!m_gravado)
        return;
    if (comCabecalho([&] {
            // MDFE_AVERBACAO is tied to the manifest only through its insurer, so ownership is
            // tested with a subquery.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM MDFE_AVERBACAO WHERE CODIGO = ? AND FK_MDFE_SEGURADORA IN "
                                                    "(SELECT CODIGO FROM MDFE_SEGURADORA WHERE FK_MDFE = ?)"),
                                     {codigo, m_codigo});
        }))
        alterado();
}

QList<QVariantMap> EditorMDFe::averbacoes(int seguradora) const
{
    // The join applies the same ownership rule when reading: an insurer of another manifest gives
    // an empty list.
    return lerLinhas(m_dados.Conexao,
                     QStringLiteral("SELECT av.* FROM MDFE_AVERBACAO av JOIN MDFE_SEGURADORA s ON s.CODIGO = av.FK_MDFE_SEGURADORA "
                                    "WHERE av.FK_MDFE_SEGURADORA = ? AND s.FK_MDFE = ? ORDER BY av.CODIGO"),
                     {seguradora, m_codigo});
}

} // namespace quorel::mdfe
