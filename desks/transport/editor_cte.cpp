/*
 * Keeps one CT-e header in memory as a column map, with its documents and insurers in their own
 * tables, and takes it from typing to authorisation. A new header gets only a preview number;
 * escreverCabecalho takes the real one inside a transaction at the first save or with the first
 * document, and aplicar copies the outcome into the editor afterwards. Grid rows come in as texts,
 * pass through lerLinhaDigitada and alteracoes, and reach the tables as changed columns. GerarCTE
 * builds the fiscal document from the map and the related tables, and transmitir signs it, stores
 * it and then sends it. That order matters, because the stored key and XML are what a later
 * attempt consults after a lost answer.
 */
#include "desks/transport/editor_cte.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "fiscal/core/tables/chave.h"
#include "desks/transport/autoridade_cte.h"
#include "desks/transport/numeracao_cte.h"
#include "people/transportadora.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::cte {

namespace {

// The position of a letter here is the index into the text lists of situacaoEditor and
// situacaoLista, so the three must keep the same order. 'D' is at 3, which gives DUPLICIDADE in
// both.
const QString kSituacoes = QStringLiteral("ATCDI");

// Thrown inside the numbering transaction: the shown number is taken in the series.
struct NumeroRepetido { };

// Returned as trimmed text rather than a number, so that novo can tell a series that was not
// configured from one that converts to 0.
QString lerSerie(TDados& d)
{
    return d.Conexao.valor(QStringLiteral("SELECT CTE_SERIE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {d.idEmpresa})
        .toString()
        .trimmed();
}

// The layout wants the postal code as an integer, so a leading zero is lost: "01310100" becomes
// 1310100. Blank or non-numeric text gives 0 instead of an error.
int cepNumero(const QVariant& v)
{
    bool ok = false;
    const int n = TiraPontos(v.toString()).toInt(&ok);
    return ok ? n : 0;
}

Currency dinheiroCampo(const QVariantMap& m, const char* campo)
{
    return dinheiroDe(m.value(QString::fromLatin1(campo)));
}

} // namespace

QString situacaoEditor(const QString& letra)
{
    static const QStringList t {QStringLiteral("ABERTO"), QStringLiteral("TRANSMITIDO"), QStringLiteral("CANCELADO"),
                                QStringLiteral("DUPLICIDADE"), QStringLiteral("INUTILIZADO")};
    // An empty letter must not reach at(0), which requires at least one character. An unknown
    // letter gives -1 from indexOf as well, and both cases end in an empty text.
    const qsizetype i = letra.isEmpty() ? -1 : kSituacoes.indexOf(letra.at(0));
    return i < 0 ? QString() : t.at(i);
}

// Works like situacaoEditor, over the same letter positions, with the wording in the feminine
// form.
QString situacaoLista(const QString& letra)
{
    static const QStringList t {QStringLiteral("ABERTA"), QStringLiteral("TRANSMITIDA"), QStringLiteral("CANCELADA"),
                                QStringLiteral("DUPLICIDADE"), QStringLiteral("INUTILIZADA")};
    const qsizetype i = letra.isEmpty() ? -1 : kSituacoes.indexOf(letra.at(0));
    return i < 0 ? QString() : t.at(i);
}

// Reads without taking a lock, so two terminals can be given the same number. It serves for
// display, while the number that is stored comes from reservarNumeroCTe in escreverCabecalho.
int proximoNumeroCTe(TDados& dados, int serie)
{
    Conexao& c = dados.Conexao;
    // MAX over a series without rows is null, which toInt turns into 0, so the configured start
    // below applies only until the series has its first positive number. With 41 as the highest
    // number the result is 42.
    const int maior = c.valor(QStringLiteral("SELECT MAX(NUMERO) FROM CTE_MASTER WHERE SERIE = ? AND FKEMPRESA = ?"), {serie, dados.idEmpresa})
                          .toInt();
    if (maior > 0)
        return maior + 1;
    const QVariant inicial = c.valor(QStringLiteral("SELECT CTE_NUMERO FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {dados.idEmpresa});
    // CTE_NUMERO is the first number itself, not the last one used: 500 makes the series start at
    // 500. Null, zero and negative values start it at 1.
    return inicial.isNull() || inicial.toInt() <= 0 ? 1 : inicial.toInt();
}

// The aggregates give one row even when the user has no entry for the menu item. Its columns are
// then null, none of them compares equal to "S", and all four rights end up false.
Direitos direitosDoMenu(TDados& dados, const QString& menu)
{
    Direitos d;
    const QVariantMap p = lerLinha(dados.Conexao,
                                   // A right given on any of the user's rows for the item counts ('S' is the greatest).
                                   QStringLiteral("SELECT MAX(P.VISUALIZAR) VISUALIZAR, MAX(P.INCLUIR) INCLUIR, MAX(P.EDITAR) EDITAR, "
                                                  "MAX(P.EXCLUIR) EXCLUIR FROM PEMISSOES P JOIN TELAS T ON T.CODIGO = P.FKTELA "
                                                  "WHERE T.TELA = ? AND P.FKUSUARIO = ?"),
                                   {menu, dados.idUsuario});
    // Trimmed before comparing, so a value padded with blanks by a fixed-width column still counts
    // as "S".
    const auto s = [&p](const char* c) { return p.value(QString::fromLatin1(c)).toString().trimmed() == QLatin1String("S"); };
    d.visualizar = s("VISUALIZAR");
    d.incluir = s("INCLUIR");
    d.editar = s("EDITAR");
    d.excluir = s("EXCLUIR");
    return d;
}

// The rights are read once, here. A change to the user's permissions while this editor exists is
// not seen by the copies it holds.
EditorCTe::EditorCTe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_direitos(direitosDoMenu(dados, QStringLiteral("MNCTe")))
{
    // The main window shows its people button to the users who may see the people screen.
    m_liberaDestinatario = direitosDoMenu(dados, QStringLiteral("MnPessoas")).visualizar;
}

// Prepares an unsaved CT-e in memory and writes nothing to the database. The code stays 0 and
// m_gravado false until escreverCabecalho inserts the row and aplicar records it.
void EditorCTe::novo()
{
    const QString serie = lerSerie(m_dados);
    // Checked before the state is touched, so when the series is missing the exception leaves the
    // previously loaded CT-e as it was.
    if (serie.isEmpty())
        throw Erro(QStringLiteral("Cadaste o numero de Série do CTe"));
    m_codigo = 0;
    m_gravado = false;
    m_novo = true;
    m_gravarHabilitado = true;
    // Transmitting stays disabled until definir changes a field or gravar completes its checks.
    m_transmitirHabilitado = false;
    m_cab.clear();
    const auto zero = QVariant(QStringLiteral("0"));
    m_cab = {
        {QStringLiteral("FKEMPRESA"), m_dados.idEmpresa},
        {QStringLiteral("SITUACAO"), QStringLiteral("A")},
        {QStringLiteral("TIPO"), QStringLiteral("CTE")},
        {QStringLiteral("DATA"), QDate::currentDate()},
        {QStringLiteral("TOMADOR"), QStringLiteral("0")},
        {QStringLiteral("FINALIDADE"), 0},
        {QStringLiteral("DOCUMENTO"), QStringLiteral("N")},
        {QStringLiteral("MODELO"), 57},
        {QStringLiteral("METRAGEM"), QStringLiteral("0")},
        {QStringLiteral("SERIE"), serie.toInt()},
        {QStringLiteral("QTD"), 1},
    };
    // The amounts start at "0", so the inserted row holds a zero rather than a null when the user
    // leaves them alone.
    for (const char* c : {"TOTAL", "RECEBIDO", "VALOR_CARGA", "VALOR_SERVICO", "VPIS", "VCOFINS", "VINSS", "VIR", "VCLSS", "VTOTTIRB",
                          "BASE_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS", "OUTROS_TRIBUTOS"})
        m_cab.insert(QString::fromLatin1(c), zero);
    // A preview for the screen. escreverCabecalho checks whether it was taken meanwhile and stores
    // the number reserved under the lock.
    m_cab.insert(QStringLiteral("NUMERO"), proximoNumeroCTe(m_dados, serie.toInt()));
}

// Loads by code within the company in use, so a code belonging to another company is reported as
// not found.
void EditorCTe::abrir(int codigo)
{
    m_codigo = codigo;
    carregar();
    if (m_cab.isEmpty())
        throw Erro(QStringLiteral("CT-e não encontrado."));
    m_gravado = true;
    m_novo = false;
    m_gravarHabilitado = true;
    m_transmitirHabilitado = false;
}

// Replaces the map with what the database holds now and drops unsaved typing. A CT-e that was not
// stored yet has no row to read, so it is left untouched.
void EditorCTe::recarregar()
{
    if (!m_gravado)
        return;
    carregar();
    m_editado = false;
}

// An absent row leaves m_cab empty, which abrir uses as its test for not found.
void EditorCTe::carregar()
{
    m_cab = lerLinha(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                     {m_codigo, m_dados.idEmpresa});
    // The primary key lives in m_codigo alone. Kept in the map, it would be among the columns
    // gravarCabecalho hands to the update.
    m_cab.remove(QStringLiteral("CODIGO"));
}

// The route for typed header fields into the map. NUMERO, SITUACAO and CODIGO are turned away
// because numbering, transmission and the insert set them; nothing reaches the database before
// postar or novoDocumento.
void EditorCTe::definir(const QString& campo, const QVariant& valor)
{
    if (!editavel() || campo == QLatin1String("NUMERO") || campo == QLatin1String("SITUACAO") || campo == QLatin1String("CODIGO"))
        return;
    m_cab.insert(campo.toUpper(), valor);
    m_editado = true;
    m_gravarHabilitado = true;
    m_transmitirHabilitado = true;
}

// Stores the header if there is something to store. True also covers the cases with nothing to do,
// including a CT-e that is not editable, so callers that need editability must test it themselves
// first, as gravar and novaSeguradora do. False means the shown number was already taken.
bool EditorCTe::postar()
{
    if (!editavel())
        return true;
    if (m_gravado && !m_editado)
        return true;
    CabecalhoGravado g;
    try {
        // The outcome goes into a local value, and the editor's own fields change in aplicar after
        // the transaction has returned. An exception therefore leaves m_gravado, m_codigo and the
        // map as they were.
        transacaoEntreTerminais(m_dados.Conexao, [&] { g = escreverCabecalho(); });
    } catch (const NumeroRepetido&) {
        numeroRepetido();
        return false;
    }
    aplicar(g);
    return true;
}

// Must run inside a transaction opened by the caller (postar or novoDocumento), since the number's
// lock row, the check for a duplicate and the insert belong together. It does not touch the
// editor's fields but describes what it wrote in the result, with escrito false when a stored
// header had no changes.
EditorCTe::CabecalhoGravado EditorCTe::escreverCabecalho()
{
    Conexao& c = m_dados.Conexao;
    // For a stored header these initial values are already the final ones. For a new one the code
    // and the number are replaced below.
    CabecalhoGravado g {m_codigo, m_cab.value(QStringLiteral("NUMERO")).toInt(), false};
    if (m_gravado) {
        if (m_editado) {
            gravarCabecalho();
            g.escrito = true;
        }
        return g;
    }
    const int serie = m_cab.value(QStringLiteral("SERIE")).toInt();
    // The series' lock row is taken first, so the check below and the number taken see every
    // number stored before.
    const int numero = reservarNumeroCTe(m_dados, serie);
    const bool repetido = c.valor(QStringLiteral("SELECT 1 FROM CTE_MASTER WHERE NUMERO = ? AND FKEMPRESA = ? AND SERIE = ? AND MODELO = ?"),
                                  {m_cab.value(QStringLiteral("NUMERO")), m_dados.idEmpresa, serie, m_cab.value(QStringLiteral("MODELO"))})
                              .isValid();
    // Leaves before a code is drawn or a row inserted. The caller catches it outside the
    // transaction and shows the message there, so the lock row is not held while the user reads.
    if (repetido)
        throw NumeroRepetido {};
    // The reserved number wins over the one on the screen. The two may differ, and aplicar then
    // brings the stored one into the map.
    g.numero = numero;
    g.codigo = m_dados.Numerador(QStringLiteral("CTE_MASTER"));
    // A copy, so the reserved number and the code reach the insert without altering m_cab before
    // the transaction has ended.
    QVariantMap campos = m_cab;
    campos.insert(QStringLiteral("NUMERO"), g.numero);
    campos.insert(QStringLiteral("CODIGO"), g.codigo);
    inserirLinha(c, QStringLiteral("CTE_MASTER"), campos);
    g.escrito = true;
    return g;
}

// Called after the transaction has returned, never from inside it. With escrito false it does
// nothing, which keeps the flags of an unchanged header.
void EditorCTe::aplicar(const CabecalhoGravado& g)
{
    if (!g.escrito)
        return;
    m_codigo = g.codigo;
    m_cab.insert(QStringLiteral("NUMERO"), g.numero);
    m_gravado = true;
    m_editado = false;
}

void EditorCTe::numeroRepetido()
{
    m_dialogos.mensagem(QStringLiteral("Já existe CTe com esta numeração!"));
    // Another terminal stored this number first: the next one is shown, so the next save goes
    // through instead of failing for as long as the editor stays open.
    m_cab.insert(QStringLiteral("NUMERO"), proximoNumeroCTe(m_dados, m_cab.value(QStringLiteral("SERIE")).toInt()));
}

// Updates the stored row from the map. The row is read again first, because the state held in
// memory may be older than a sending made elsewhere; an unanswered sending stops the update with
// an exception.
void EditorCTe::gravarCabecalho()
{
    // Another terminal's sending may have left since this editor read the row.
    const QVariantMap naBase = lerLinha(m_dados.Conexao, QStringLiteral("SELECT XML, PROTOCOLO FROM CTE_MASTER WHERE CODIGO = ?"), {m_codigo});
    if (transporte::envioIncerto(naBase.value(QStringLiteral("XML")), naBase.value(QStringLiteral("PROTOCOLO"))))
        throw Erro(transporte::mensagemEnvioIncerto(QStringLiteral("CT-e")));
    QVariantMap campos = m_cab;
    // The number and the company are fixed when the row is inserted, so later saves leave both
    // columns out of the update.
    campos.remove(QStringLiteral("NUMERO"));
    campos.remove(QStringLiteral("FKEMPRESA"));
    atualizarLinha(m_dados.Conexao, QStringLiteral("CTE_MASTER"), m_codigo, campos);
}

// The header is stored before the checks on vehicle, CST, unit and documents. A message from one
// of them therefore means the typing is already kept but the CT-e is not yet ready to transmit,
// and the buttons do not switch over.
bool EditorCTe::gravar()
{
    // Tested ahead of editavel so that an unanswered sending gets its explanation instead of a
    // silent false.
    if (aberto() && envioIncerto()) {
        m_dialogos.mensagem(transporte::mensagemEnvioIncerto(QStringLiteral("CT-e")));
        return false;
    }
    // Needed before postar, which answers true for a CT-e that is not editable.
    if (!editavel())
        return false;
    if (!postar())
        return false;
    auto vazio = [this](const char* c) { return m_cab.value(QString::fromLatin1(c)).toString().trimmed().isEmpty(); };
    if (vazio("FK_VEICULO")) {
        m_dialogos.mensagem(QStringLiteral("Informe a Placa"));
        return false;
    }
    if (m_cab.value(QStringLiteral("CST_ICMS")).isNull()) {
        m_dialogos.mensagem(QStringLiteral("Informe o CST"));
        return false;
    }
    if (m_cab.value(QStringLiteral("METRAGEM")).isNull()) {
        m_dialogos.mensagem(QStringLiteral("Informe a Metragem"));
        return false;
    }
    // Documents are counted in the database, not in the map, so the ones that matter are those
    // already stored under m_codigo.
    if (documentos().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe os itens da NF-e"));
        return false;
    }
    // Saving goes off and transmitting on together; the next accepted definir turns saving on
    // again.
    m_gravarHabilitado = false;
    m_transmitirHabilitado = true;
    return true;
}

// Accepts a CFOP that is active ('S' in ATIVO) and of TIPO 'S'. A blank one matches no row and
// raises the same error.
void EditorCTe::checarCFOP()
{
    const bool ativo = m_dados.Conexao
                           .valor(QStringLiteral("SELECT 1 FROM CFOP WHERE CODIGO = ? AND ATIVO = 'S' AND TIPO = 'S'"),
                                  {m_cab.value(QStringLiteral("CFOP"))})
                           .isValid();
    if (!ativo)
        throw Erro(QStringLiteral("CFOP não encontrado!"));
}

// Adds a document and returns its code, or 0 when the CT-e is not editable or its number was
// taken. A missing CFOP raises an exception before the transaction starts.
int EditorCTe::novoDocumento(const QVariantMap& campos)
{
    if (!editavel())
        return 0;
    checarCFOP();
    Conexao& c = m_dados.Conexao;
    CabecalhoGravado g;
    int codigo = 0;
    try {
        // A header typed and not stored yet is stored (numbered) with its first document.
        transacaoEntreTerminais(c, [&] {
            // The detail row needs the header's code, which for a new CT-e exists only in g at
            // this point, because m_codigo changes later, in aplicar. Header and document share
            // the transaction, so a failed document insert does not leave a numbered header
            // behind.
            g = escreverCabecalho();
            codigo = m_dados.Numerador(QStringLiteral("CTE_DETALHE"));
            QVariantMap linha {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("FK_CTE_MASTER"), g.codigo}, {QStringLiteral("PRECO"), QStringLiteral("0")}, {QStringLiteral("QTD"), 1}};
            // The caller's columns go in after the defaults and replace them, so an omitted price
            // stays "0" and an omitted quantity stays 1.
            for (auto it = campos.cbegin(); it != campos.cend(); ++it)
                linha.insert(it.key().toUpper(), it.value());
            // Calculated only when the caller gave no TOTAL. Halves round up at the second
            // decimal: 1.5 x 10.33 = 15.495 is stored as 15.50.
            if (!linha.contains(QStringLiteral("TOTAL")))
                linha.insert(QStringLiteral("TOTAL"), multiplicar(dinheiroDe(linha.value(QStringLiteral("QTD"))), dinheiroDe(linha.value(QStringLiteral("PRECO"))), Arredondamento::MeioParaCima, 2).toString(2));
            inserirLinha(c, QStringLiteral("CTE_DETALHE"), linha);
        });
    } catch (const NumeroRepetido&) {
        numeroRepetido();
        return 0;
    }
    aplicar(g);
    // A changed document list has to pass through gravar's checks again before transmitting is
    // offered.
    m_transmitirHabilitado = false;
    m_gravarHabilitado = true;
    return codigo;
}

// Changes the given columns of a stored document. A code that does not belong to this CT-e is
// ignored without a message.
void EditorCTe::alterarDocumento(int codigo, const QVariantMap& campos)
{
    if (!editavel())
        return;
    Conexao& c = m_dados.Conexao;
    // The read by document and header code is what ties the row to this CT-e, because the update
    // further down goes by the document's code alone.
    QVariantMap atual = lerLinha(c, QStringLiteral("SELECT * FROM CTE_DETALHE WHERE CODIGO = ? AND FK_CTE_MASTER = ?"), {codigo, m_codigo});
    if (atual.isEmpty())
        return;
    QVariantMap novo;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        novo.insert(it.key().toUpper(), it.value());
    // A new quantity or price makes the stored total stale, so it is recalculated unless the
    // caller supplies one. The factor that was not given comes from the stored row: a stored 2 x
    // 10.00 with the quantity changed to 3 gives 30.00.
    if ((novo.contains(QStringLiteral("QTD")) || novo.contains(QStringLiteral("PRECO"))) && !novo.contains(QStringLiteral("TOTAL"))) {
        const QVariant q = novo.value(QStringLiteral("QTD"), atual.value(QStringLiteral("QTD")));
        const QVariant p = novo.value(QStringLiteral("PRECO"), atual.value(QStringLiteral("PRECO")));
        novo.insert(QStringLiteral("TOTAL"), multiplicar(dinheiroDe(q), dinheiroDe(p), Arredondamento::MeioParaCima, 2).toString(2));
    }
    atualizarLinha(c, QStringLiteral("CTE_DETALHE"), codigo, novo);
    m_transmitirHabilitado = false;
    m_gravarHabilitado = true;
}

void EditorCTe::excluirDocumento(int codigo)
{
    if (!editavel())
        return;
    // The header code in the condition keeps a code from another CT-e from being deleted here.
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM CTE_DETALHE WHERE CODIGO = ? AND FK_CTE_MASTER = ?"), {codigo, m_codigo});
}

QList<QVariantMap> EditorCTe::documentos() const
{
    // The order by code is also what GerarCTE relies on: the first row names the predominant
    // product.
    return lerLinhas(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_DETALHE WHERE FK_CTE_MASTER = ? ORDER BY CODIGO"), {m_codigo});
}

// The header is posted first because the insurer row refers to m_codigo, which is 0 until the CT-e
// is stored. Unlike a first document, the insurer is inserted after the header's transaction, so
// the header remains stored if this insert fails.
int EditorCTe::novaSeguradora(const QVariantMap& campos)
{
    if (!editavel() || !postar())
        return 0;
    const int codigo = m_dados.Numerador(QStringLiteral("CTE_SEGURADORA"));
    // The defaults make the issuer responsible for the full cargo value. Columns in campos replace
    // them afterwards.
    QVariantMap linha {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("FK_CTE"), m_codigo},
                       {QStringLiteral("RESPONSAVEL"), QStringLiteral("Emitente do CT-e")},
                       {QStringLiteral("VALOR_SEGURADO"), m_cab.value(QStringLiteral("VALOR_CARGA"))}};
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        linha.insert(it.key().toUpper(), it.value());
    inserirLinha(m_dados.Conexao, QStringLiteral("CTE_SEGURADORA"), linha);
    return codigo;
}

void EditorCTe::excluirSeguradora(int codigo)
{
    if (!editavel())
        return;
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM CTE_SEGURADORA WHERE CODIGO = ? AND FK_CTE = ?"), {codigo, m_codigo});
}

QList<QVariantMap> EditorCTe::seguradoras() const
{
    return lerLinhas(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_SEGURADORA WHERE FK_CTE = ? ORDER BY CODIGO"), {m_codigo});
}

// Describes the grid by position: textosDaLinha and lerLinhaDigitada pair the texts with these
// entries by index, so reordering them reorders the cells. The last figure is the text length for
// text columns and the number of decimals for money columns. The list is static, so the reference
// stays valid.
const QList<ColunaGrade>& colunasDocumentos()
{
    static const QList<ColunaGrade> c {
        {"NUMERO", "Documento", ColunaGrade::Inteiro},
        {"DESCRICAO", "Descrição", ColunaGrade::Texto, 100},
        {"CHAVE", "Chave Documento", ColunaGrade::Chave, 44},
        {"PRECO", "Preço", ColunaGrade::Dinheiro, 2},
        {"QTD", "Qtd.", ColunaGrade::Dinheiro, 3},
        {"TOTAL", "Total", ColunaGrade::Dinheiro, 2},
    };
    return c;
}

const QList<ColunaGrade>& colunasSeguradoras()
{
    // The two option texts are stored as they are and compared literally in GerarCTE and in
    // novaSeguradora's default, so they must change together.
    static const QList<ColunaGrade> c {
        {"RESPONSAVEL", "Responsável", ColunaGrade::Opcao, 100, {QStringLiteral("Emitente do CT-e"), QStringLiteral("Tomador de Serviço")}},
        {"NOME", "Nome", ColunaGrade::Texto, 100},
        {"VALOR_SEGURADO", "Valor", ColunaGrade::Dinheiro, 2},
        {"APOLICE", "Apolice", ColunaGrade::Texto, 100},
        {"AVERBACAO", "Averbação", ColunaGrade::Texto, 100},
    };
    return c;
}

// Produces the cell texts that alteracoes later compares with what the user left in the grid. A
// change of format here must match what the grid shows, or untouched cells will count as edited.
QStringList textosDaLinha(const QList<ColunaGrade>& colunas, const QVariantMap& linha)
{
    QStringList r;
    for (const ColunaGrade& c : colunas) {
        const QVariant v = linha.value(QString::fromLatin1(c.coluna));
        r << (c.tipo == ColunaGrade::Dinheiro ? dinheiroDe(v).toStringBR(c.tamanho) : v.toString().trimmed());
    }
    return r;
}

// Converts one grid row into column values, stopping at the first invalid cell with its message in
// erro, which must point to a string. A text list shorter than the columns is read as if the
// remaining cells were blank.
std::optional<QVariantMap> lerLinhaDigitada(const QList<ColunaGrade>& colunas, const QStringList& textos, QString* erro)
{
    QVariantMap r;
    for (int i = 0; i < colunas.size(); ++i) {
        const ColunaGrade& c = colunas[i];
        const QString t = textos.value(i).trimmed();
        const QString coluna = QString::fromLatin1(c.coluna);
        const QString titulo = QString::fromUtf8(c.titulo);
        switch (c.tipo) {
        // Upper-cased and then cut to the column's size, so an overlong text is shortened rather
        // than refused.
        case ColunaGrade::Texto: r.insert(coluna, t.toUpper().left(c.tamanho)); break;
        case ColunaGrade::Inteiro: {
            bool ok = t.isEmpty();
            const int n = t.toInt(&ok);
            // Negative numbers are refused along with non-numeric text, while a blank cell is
            // accepted and becomes a null value below.
            if (!t.isEmpty() && (!ok || n < 0)) {
                *erro = QStringLiteral("'%1' não é um número inteiro válido").arg(t);
                return std::nullopt;
            }
            r.insert(coluna, t.isEmpty() ? QVariant() : QVariant(n));
            break;
        }
        case ColunaGrade::Chave: {
            // Typed with or without its blanks and prefix; stored as its 44 digits.
            QString chave = t;
            chave.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            // A blank cell passes here, since whether a key is required depends on the header and
            // is decided in gravarDocumento. Text without a single digit is still refused, because
            // the test for blank looks at what was typed and not at the stripped key.
            if (!t.isEmpty() && (chave.size() != 44 || !ValidarChave(chave))) {
                *erro = QStringLiteral("Chave de NFe inválida");
                return std::nullopt;
            }
            r.insert(coluna, chave);
            break;
        }
        case ColunaGrade::Dinheiro: {
            // The column's size is passed as the number of decimals, 3 for the quantity and 2 for
            // the prices. Text that yields no value and negative amounts get the same out-of-range
            // message.
            const std::optional<Currency> v = valorDigitado(t, c.tamanho);
            if (!v || *v < Currency()) {
                *erro = mensagemValorForaDoIntervalo(titulo);
                return std::nullopt;
            }
            r.insert(coluna, v->toString(c.tamanho));
            break;
        }
        case ColunaGrade::Opcao: {
            // The beginning of an option is enough, in either case: "tom" selects "Tomador de
            // Serviço". If several options matched, the last would win, and a blank cell stores an
            // empty choice.
            QString escolha;
            for (const QString& o : c.opcoes)
                if (!t.isEmpty() && o.startsWith(t, Qt::CaseInsensitive))
                    escolha = o;
            if (!t.isEmpty() && escolha.isEmpty()) {
                *erro = QStringLiteral("'%1' não é %2 válido: %3").arg(t, titulo, c.opcoes.join(QStringLiteral(" ou ")));
                return std::nullopt;
            }
            r.insert(coluna, escolha);
            break;
        }
        }
    }
    return r;
}

// Reduces a typed row to the columns that should be written. An empty atual means a new row. The
// result may be an empty map, which means nothing changed, while nullopt means a cell was invalid
// and the message has been shown.
std::optional<QVariantMap> EditorCTe::alteracoes(const QList<ColunaGrade>& colunas, const QStringList& textos, const QVariantMap& atual)
{
    QString erro;
    std::optional<QVariantMap> v = lerLinhaDigitada(colunas, textos, &erro);
    if (!v) {
        m_dialogos.mensagem(erro);
        return std::nullopt;
    }
    // A new row takes the defaults for what was left blank; a stored one changes only what was
    // typed over.
    const QStringList antes = atual.isEmpty() ? QStringList() : textosDaLinha(colunas, atual);
    for (int i = 0; i < colunas.size(); ++i) {
        const QString t = textos.value(i).trimmed();
        // On a new row, blanks are removed so that the defaults of novoDocumento and
        // novaSeguradora survive. On a stored row a cell goes when its text equals the one shown
        // before, so clearing a filled cell counts as a change and is kept.
        if (atual.isEmpty() ? t.isEmpty() : t == antes.value(i))
            v->remove(QString::fromLatin1(colunas[i].coluna));
    }
    return v;
}

// Entry point of the documents grid, where codigo 0 means a new row. Returns the row's code, also
// when nothing changed, and 0 when it was refused, not found or not editable.
int EditorCTe::gravarDocumento(int codigo, const QStringList& textos)
{
    if (!editavel())
        return 0;
    const QVariantMap atual = codigo ? lerLinha(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_DETALHE WHERE CODIGO = ? AND FK_CTE_MASTER = ?"),
                                                {codigo, m_codigo})
                                     : QVariantMap();
    if (codigo && atual.isEmpty())
        return 0;
    const std::optional<QVariantMap> v = alteracoes(colunasDocumentos(), textos, atual);
    if (!v)
        return 0;
    // The NF-e a CT-e carries is named by its key; typed documents ("avulso") need none.
    const QString chave = v->value(QStringLiteral("CHAVE"), atual.value(QStringLiteral("CHAVE"))).toString();
    if (chave.isEmpty() && m_cab.value(QStringLiteral("DOCUMENTO")).toString() != QLatin1String("S")) {
        m_dialogos.mensagem(QStringLiteral("Informe a Chave do Documento"));
        return 0;
    }
    if (!codigo)
        return novoDocumento(*v);
    if (!v->isEmpty())
        alterarDocumento(codigo, *v);
    return codigo;
}

// Follows the same steps as gravarDocumento, without the key requirement. The read by CT-e code
// comes first because the update goes by the insurer's code alone.
int EditorCTe::gravarSeguradora(int codigo, const QStringList& textos)
{
    if (!editavel())
        return 0;
    Conexao& c = m_dados.Conexao;
    const QVariantMap atual = codigo ? lerLinha(c, QStringLiteral("SELECT * FROM CTE_SEGURADORA WHERE CODIGO = ? AND FK_CTE = ?"), {codigo, m_codigo})
                                     : QVariantMap();
    if (codigo && atual.isEmpty())
        return 0;
    const std::optional<QVariantMap> v = alteracoes(colunasSeguradoras(), textos, atual);
    if (!v)
        return 0;
    if (!codigo)
        return novaSeguradora(*v);
    if (!v->isEmpty())
        atualizarLinha(c, QStringLiteral("CTE_SEGURADORA"), codigo, *v);
    return codigo;
}

// Gets the shared qryTransp dataset ready for entering a new carrier. It must be closed before its
// SQL is replaced, and an edit left open by an earlier use is cancelled first.
// transportadoraFechada is the counterpart when the form closes.
bool EditorCTe::prepararTransportadora()
{
    if (!editavel())
        return false;
    Dataset& t = m_dados.qry(QStringLiteral("qryTransp"));
    if (t.editando())
        t.cancelar();
    t.fechar();
    // The register shows only the new carrier: the list it reads holds no company's rows.
    t.setSql(QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE EMPRESA = :EMPRESA /*where*/ /*ordem*/"));
    // Filters and order left by another user of the dataset would otherwise be carried into this
    // query.
    t.setWhere(QString());
    t.setOrdem(QString());
    t.setParametro(QStringLiteral("EMPRESA"), -1);
    t.abrir();
    pessoas::novaTransportadora(m_dados, t);
    return true;
}

// Cancels an edit still pending when the form closes, so that the shared dataset is not left in
// edit state for its next user.
void EditorCTe::transportadoraFechada()
{
    Dataset& t = m_dados.qry(QStringLiteral("qryTransp"));
    if (t.editando())
        t.cancelar();
}

// Appends one document to the component's list and fills it from m_cab and the related tables. It
// neither clears the list nor signs, so transmitir does both around it. The header has to be
// posted first, because the number comes from the map and the documents and insurers come from the
// tables under m_codigo.
void EditorCTe::GerarCTE(TVORaCTe& cte)
{
    Conexao& c = m_dados.Conexao;
    const QVariantMap& h = m_cab;
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    const QVariantMap par = lerLinha(c, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa});
    auto hs = [&h](const char* col) { return h.value(QString::fromLatin1(col)).toString(); };
    auto es = [&emp](const char* col) { return emp.value(QString::fromLatin1(col)).toString(); };
    auto cidade = [&c](const QVariant& codigo) {
        return c.valor(QStringLiteral("SELECT DESCRICAO FROM CIDADE WHERE CODIGO = ?"), {codigo}).toString();
    };

    Conhecimento& doc = cte.Conhecimentos().Add();
    TCTe& m = doc.CTe();
    m.infCTe.versao = 4.0;
    TIde& ide = m.ide;
    ide.cUF = emp.value(QStringLiteral("ID_UF")).toInt();
    ide.CFOP = h.value(QStringLiteral("CFOP")).toInt();
    ide.natOp = c.valor(QStringLiteral("SELECT DESCRICAO FROM CFOP WHERE CODIGO = ?"), {h.value(QStringLiteral("CFOP"))}).toString().left(50);
    // An amount received above zero marks the freight as paid, otherwise it is to be paid.
    ide.forPag = dinheiroCampo(h, "RECEBIDO") > Currency() ? TpcteFormaPagamento::fpPago : TpcteFormaPagamento::fpAPagar;
    ide.indGlobalizado = TIndicador::tiNao;
    ide.modelo = 57;
    ide.serie = h.value(QStringLiteral("SERIE")).toInt();
    ide.nCT = h.value(QStringLiteral("NUMERO")).toInt();
    ide.cCT = GerarCodigoDFe(ide.nCT, 8);
    // The moment of building, not the header's DATA. After authorisation registrarAutorizado
    // copies this date into the row, so the two agree.
    ide.dhEmi = QDateTime::currentDateTime();
    ide.tpImp = TpcnTipoImpressao::tiRetrato;
    ide.tpEmis = TpcnTipoEmissao::teNormal;
    ide.tpAmb = ambienteDoParametro(par.value(QStringLiteral("AMBIENTE")));
    ide.tpCTe = h.value(QStringLiteral("FINALIDADE")).toInt() == 1 ? TpcteTipoCTe::tcComplemento : TpcteTipoCTe::tcNormal;
    ide.procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("4.0");
    // The company-wide parameter is a starting value. The payer's own record replaces it further
    // down when found, so the sender and recipient blocks must stay after this assignment.
    const int indicador = par.value(QStringLiteral("TIPO_CONTRIBUINTE_CTE")).toInt();
    ide.indIEToma = indicador == 1 ? TpcnindIEDest::inIsento
        : indicador == 2           ? TpcnindIEDest::inNaoContribuinte
                                   : TpcnindIEDest::inContribuinte;
    ide.cMunEnv = emp.value(QStringLiteral("ID_CIDADE")).toInt();
    ide.xMunEnv = es("CIDADE");
    ide.UFEnv = es("UF");
    ide.modal = TpcteModal::mdRodoviario;
    ide.tpServ = TpcteTipoServico::tsNormal;
    ide.cMunIni = h.value(QStringLiteral("CODMUNINI")).toInt();
    ide.xMunIni = cidade(h.value(QStringLiteral("CODMUNINI")));
    ide.UFIni = hs("UFINI");
    ide.cMunFim = h.value(QStringLiteral("CODMUNFIM")).toInt();
    ide.xMunFim = cidade(h.value(QStringLiteral("CODMUNFIM")));
    ide.UFFim = hs("UFFIM");
    ide.retira = TpcteRetira::rtSim;
    // Only "1" makes the recipient the payer; a blank or other value falls to the sender. The flag
    // also decides which of the two records below may set indIEToma.
    const bool tomaRemetente = hs("TOMADOR") != QLatin1String("1");
    ide.toma03.Toma = tomaRemetente ? TpcteTomador::tmRemetente : TpcteTomador::tmDestinatario;

    if (!hs("OBS_FISCO").trimmed().isEmpty()) {
        auto& o = m.Compl.ObsFisco.New();
        o.xCampo = QStringLiteral("Fisco");
        o.xTexto = hs("OBS_FISCO").trimmed();
    }
    if (!hs("OBS_CONTRIBUINTE").trimmed().isEmpty())
        m.Compl.xObs = hs("OBS_CONTRIBUINTE").trimmed();
    // The flow fields take at most 15 characters of the city names looked up above, so those
    // lookups must come first.
    m.Compl.fluxo.xOrig = ide.xMunIni.left(15);
    m.Compl.fluxo.xDest = ide.xMunFim.left(15);

    m.Emit.CNPJ = TiraPontos(es("CNPJ"));
    m.Emit.IE = TiraPontos(es("IE"));
    m.Emit.xNome = es("RAZAO");
    m.Emit.xFant = es("FANTASIA");
    TEnderEmit& ee = m.Emit.enderEmit;
    ee.xLgr = es("ENDERECO");
    ee.nro = es("NUMERO");
    ee.xCpl = es("COMPLEMENTO");
    ee.xBairro = es("BAIRRO");
    ee.cMun = emp.value(QStringLiteral("ID_CIDADE")).toInt();
    ee.xMun = es("CIDADE");
    ee.CEP = cepNumero(emp.value(QStringLiteral("CEP")));
    ee.UF = es("UF");
    ee.fone = TiraPontos(es("FONE"));
    const int crt = emp.value(QStringLiteral("CRT")).toInt();
    m.Emit.CRT = crt == 3 ? TCRT::crtRegimeNormal : crt == 2 ? TCRT::crtSimplesExcessoReceita
                                                             : TCRT::crtSimplesNacional;

    auto endereco = [&](TEndereco& e, const QVariantMap& p) {
        e.xLgr = p.value(QStringLiteral("ENDERECO")).toString();
        e.nro = p.value(QStringLiteral("NUMERO")).toString();
        e.xBairro = p.value(QStringLiteral("BAIRRO")).toString();
        e.cMun = p.value(QStringLiteral("ID_CIDADE")).toInt();
        e.xMun = p.value(QStringLiteral("CIDADE")).toString();
        e.CEP = cepNumero(p.value(QStringLiteral("CEP")));
        e.UF = p.value(QStringLiteral("UF")).toString();
        e.cPais = 1058;
        e.xPais = QStringLiteral("Brasil");
    };
    // When the sender is not found, the group is left as the component created it, and indIEToma
    // keeps the value from the parameter.
    const QVariantMap rem = lerLinha(c, QStringLiteral("SELECT * FROM CTE_REMETENTE WHERE CODIGO = ?"), {h.value(QStringLiteral("FK_REMETENTE"))});
    if (!rem.isEmpty()) {
        m.rem.CNPJCPF = TiraPontos(rem.value(QStringLiteral("CNPJ")).toString());
        if (rem.value(QStringLiteral("CONTRIBUINTE")).toString().trimmed() == QLatin1String("S")) {
            m.rem.IE = TiraPontos(rem.value(QStringLiteral("IE")).toString());
            if (tomaRemetente)
                ide.indIEToma = TpcnindIEDest::inContribuinte;
        } else if (tomaRemetente) {
            ide.indIEToma = TpcnindIEDest::inNaoContribuinte;
        }
        m.rem.xNome = m.rem.xFant = rem.value(QStringLiteral("NOME")).toString();
        endereco(m.rem.enderReme, rem);
    }
    const QVariantMap dest
        = lerLinha(c, QStringLiteral("SELECT * FROM CTE_DESTINATARIO WHERE CODIGO = ?"), {h.value(QStringLiteral("FK_DESTINATARIO"))});
    if (!dest.isEmpty()) {
        const QString ie = dest.value(QStringLiteral("IE")).toString();
        // A blank registration and the word ISENTO, in either case, both mean a recipient who is
        // not a contributor. Neither is written to the IE field.
        const bool naoContribuinte = ie.toUpper() == QLatin1String("ISENTO") || ie.trimmed().isEmpty();
        if (!tomaRemetente)
            ide.indIEToma = naoContribuinte ? TpcnindIEDest::inNaoContribuinte : TpcnindIEDest::inContribuinte;
        if (!naoContribuinte)
            m.dest.IE = TiraPontos(ie);
        m.dest.CNPJCPF = TiraPontos(dest.value(QStringLiteral("CNPJ")).toString());
        m.dest.xNome = dest.value(QStringLiteral("NOME")).toString();
        endereco(m.dest.enderDest, dest);
    }

    const Currency servico = dinheiroCampo(h, "VALOR_SERVICO");
    m.vPrest.vTPrest = servico;
    // The amount to receive is the service's value (the layout bounds it by vTPrest).
    m.vPrest.vRec = servico;
    // No component group: the service's value is the whole of the price (vTPrest, vRec).

    const QString cst = hs("CST_ICMS").trimmed();
    // Rounded to two decimals once, before the choice of group, so the groups that carry amounts
    // receive the same figures.
    const Currency bc = RoundABNT(dinheiroCampo(h, "BASE_ICMS"), 2), aliq = RoundABNT(dinheiroCampo(h, "ALIQUOTA_ICMS"), 2),
                   vicms = RoundABNT(dinheiroCampo(h, "VALOR_ICMS"), 2);
    TICMS& icms = m.imp.ICMS;
    if (cst == QLatin1String("00")) {
        icms.SituTrib = TpcnCSTIcms::cst00;
        icms.ICMS00 = {TpcnCSTIcms::cst00, bc, aliq, vicms};
    } else if (cst == QLatin1String("20")) {
        icms.SituTrib = TpcnCSTIcms::cst20;
        icms.ICMS20.CST = TpcnCSTIcms::cst20;
        icms.ICMS20.vBC = bc;
        icms.ICMS20.pICMS = aliq;
        icms.ICMS20.vICMS = vicms;
    } else if (cst == QLatin1String("40") || cst == QLatin1String("41") || cst == QLatin1String("51")) {
        const TpcnCSTIcms v = cst == QLatin1String("40") ? TpcnCSTIcms::cst40 : cst == QLatin1String("41") ? TpcnCSTIcms::cst41
                                                                                                           : TpcnCSTIcms::cst51;
        icms.SituTrib = v;
        icms.ICMS45.CST = v;
    } else if (cst == QLatin1String("60")) {
        icms.SituTrib = TpcnCSTIcms::cst60;
        icms.ICMS60.CST = TpcnCSTIcms::cst60;
    } else if (cst == QLatin1String("90")) {
        icms.SituTrib = TpcnCSTIcms::cst90;
        icms.ICMS90.CST = TpcnCSTIcms::cst90;
        icms.ICMS90.vBC = bc;
        icms.ICMS90.pICMS = aliq;
        icms.ICMS90.vICMS = vicms;
    }
    m.imp.vTotTrib = dinheiroCampo(h, "OUTROS_TRIBUTOS");
    // The parameter is a percentage, and four decimals are kept through both steps: a service of
    // 1000.00 at 0.65 gives 650.0000 and then 6.5000.
    m.imp.infTribFed.vPIS = dividir(multiplicar(servico, dinheiroCampo(par, "CTE_PIS"), Arredondamento::MeioParaCima, 4), 100, Arredondamento::MeioParaCima, 4);
    m.imp.infTribFed.vCOFINS
        = dividir(multiplicar(servico, dinheiroCampo(par, "CTE_COFINS"), Arredondamento::MeioParaCima, 4), 100, Arredondamento::MeioParaCima, 4);

    const QList<QVariantMap> docs = documentos();
    TInfCarga& carga = m.infCTeNorm.infCarga;
    carga.vCarga = dinheiroCampo(h, "VALOR_CARGA");
    if (!docs.isEmpty())
        carga.proPred = docs.first().value(QStringLiteral("DESCRICAO")).toString();
    auto& q = carga.infQ.New();
    q.qCarga = dinheiroCampo(h, "QTD");
    // METRAGEM is the index into this table, so the order is part of the stored data: 0 is the
    // cubic metre, which novo sets as the default, and 1 the kilogram. Entries may be added at the
    // end only together with the range check below.
    static const struct {
        TUnidMed u;
        const char* tp;
    } kUnidades[] = {
        {TUnidMed::uM3, "PESO CUBADO"}, {TUnidMed::uKG, "PESO BRUTO"}, {TUnidMed::uTON, "PESO BRUTO"}, {TUnidMed::uUNIDADE, "UNIDADES"}, {TUnidMed::uLITROS, "LITRAGEM"}};
    bool okUnidade = false;
    const int unidade = hs("METRAGEM").trimmed().toInt(&okUnidade);
    // Blank text converts to 0 as well, so okUnidade is what separates an unset unit from the
    // cubic metre. Without a usable index the unit is not assigned.
    if (okUnidade && unidade >= 0 && unidade <= 4) {
        q.cUnid = kUnidades[unidade].u;
        q.tpMed = QString::fromUtf8(kUnidades[unidade].tp);
    }

    // The header decides for the whole list: either each document goes as an NF-e key, or each
    // goes as a declaration with description, number and value. This is the same flag that lets
    // gravarDocumento accept a row without a key.
    const bool avulsos = hs("DOCUMENTO") == QLatin1String("S");
    for (const QVariantMap& d : docs) {
        if (!avulsos) {
            m.infCTeNorm.infDoc.infNFe.New().chave = d.value(QStringLiteral("CHAVE")).toString();
        } else {
            auto& o = m.infCTeNorm.infDoc.infOutros.New();
            o.tpDoc = TpcteTipoDocumento::tdDeclaracao;
            o.descOutros = d.value(QStringLiteral("DESCRICAO")).toString();
            o.nDoc = d.value(QStringLiteral("NUMERO")).toString();
            o.vDocFisc = RoundHalfEven(dinheiroDe(d.value(QStringLiteral("TOTAL"))), 2);
        }
    }

    TpcteRspSeg resp = TpcteRspSeg::rsRemetente;
    for (const QVariantMap& s : seguradoras()) {
        // Compared with the option texts of colunasSeguradoras. The second comparison uses
        // QStringLiteral because its "ç" is outside what a Latin-1 view of UTF-8 source bytes
        // would match.
        const QString r = s.value(QStringLiteral("RESPONSAVEL")).toString();
        if (r == QLatin1String("Emitente do CT-e"))
            resp = TpcteRspSeg::rsEmitenteCTe;
        else if (r == QStringLiteral("Tomador de Serviço"))
            resp = TpcteRspSeg::rsTomadorServico;
        auto& g = m.infCTeNorm.seg.New();
        g.respSeg = resp;
        g.xSeg = s.value(QStringLiteral("NOME")).toString();
        g.nApol = s.value(QStringLiteral("APOLICE")).toString();
        g.vCarga = dinheiroDe(s.value(QStringLiteral("VALOR_SEGURADO")));
        g.nAver = s.value(QStringLiteral("AVERBACAO")).toString();
    }

    TRodo& rodo = m.infCTeNorm.rodo;
    const QVariantMap veic = lerLinha(c, QStringLiteral("SELECT * FROM VEICULOS_CAVALO WHERE PLACA = ?"), {h.value(QStringLiteral("FK_VEICULO"))});
    if (!veic.isEmpty()) {
        auto& v = rodo.veic.New();
        v.cInt = QStringLiteral("001");
        v.placa = veic.value(QStringLiteral("PLACA")).toString();
        v.UF = veic.value(QStringLiteral("UF")).toString();
        v.RENAVAM = veic.value(QStringLiteral("RENAVAM")).toString();
        v.tara = veic.value(QStringLiteral("TARA")).toInt();
        v.capKG = veic.value(QStringLiteral("PESO")).toInt();
        const int tipo = veic.value(QStringLiteral("TIPO")).toInt();
        // The stored number is cast straight to the enumeration, so it is checked against the
        // range first. A value outside it leaves the component's own default, as with the body
        // types below.
        if (tipo >= 0 && tipo <= 6)
            v.tpRod = TpcteTipoRodado(tipo);
        const int car = veic.value(QStringLiteral("CARROCERIA")).toInt();
        if (car >= 0 && car <= 5)
            v.tpCar = TpcteTipoCarroceria(car);
        int n = 0;
        for (const QVariantMap& r : lerLinhas(c, QStringLiteral("SELECT * FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = ? ORDER BY CODIGO"),
                                              {h.value(QStringLiteral("FK_VEICULO"))})) {
            // Trailers whose plate does not have exactly seven characters are left out of the
            // document, and the counter does not advance for them.
            if (r.value(QStringLiteral("PLACA")).toString().size() != 7)
                continue;
            rodo.RNTRC = veic.value(QStringLiteral("RNTC")).toString();
            auto& t = rodo.veic.New();
            t.cInt = QStringLiteral("00") + QString::number(++n);
            t.placa = r.value(QStringLiteral("PLACA")).toString();
            t.RENAVAM = r.value(QStringLiteral("RENAVAM")).toString();
            t.tara = r.value(QStringLiteral("TARA")).toInt();
            t.capKG = r.value(QStringLiteral("PESO")).toInt();
            const int tc = r.value(QStringLiteral("CARROCERIA")).toInt();
            if (tc >= 0 && tc <= 5)
                t.tpCar = TpcteTipoCarroceria(tc);
            t.UF = r.value(QStringLiteral("UF")).toString();
        }
    }
    const QVariantMap transp = lerLinha(c, QStringLiteral("SELECT NOME, CNPJ FROM TRANSPORTADORA WHERE CODIGO = ?"),
                                        {h.value(QStringLiteral("FKTRANSPORTADOR"))});
    if (!transp.isEmpty()) {
        auto& mo = rodo.moto.New();
        mo.xNome = transp.value(QStringLiteral("NOME")).toString();
        mo.CPF = transp.value(QStringLiteral("CNPJ")).toString();
        rodo.RNTRC = QStringLiteral("00000000");
    }
    // The delivery date has no time, so the start of that day is used. A missing date gives an
    // invalid date and time rather than today's.
    rodo.dPrev = h.value(QStringLiteral("DATA_ENTREGA")).toDate().startOfDay();
    rodo.lota = TpcteLotacao::ltNao;

    const QVariantMap tecnico = transporte::responsavelTecnico(c, emp);
    if (!tecnico.isEmpty()) {
        m.infRespTec.CNPJ = tecnico.value(QStringLiteral("CNPJ")).toString();
        m.infRespTec.xContato = tecnico.value(QStringLiteral("CONTATO")).toString();
        m.infRespTec.email = tecnico.value(QStringLiteral("EMAIL")).toString();
        m.infRespTec.fone = tecnico.value(QStringLiteral("FONE")).toString();
    }
    // Matches the choice of tcComplemento above: a complementary CT-e must name the key of the one
    // it completes.
    if (h.value(QStringLiteral("FINALIDADE")).toInt() == 1)
        m.infCteComp.chave = hs("CHAVE_REFERENCIADA");
}

// Returns true when the CT-e ends up recorded as transmitted, whether by this sending, an earlier
// one or under another key. False means it was not attempted, with a message where something must
// be typed; failures of the sending leave as exceptions.
bool EditorCTe::transmitir(TdmCTe& dm, AutoridadeCTe& autoridade)
{
    // A CT-e that is no longer open is never changed by a key: a second F3 on a transmitted
    // one does nothing. One whose last sending went unanswered is transmitted (consulted first).
    if (!aberto() || !direitoDeGravar() || (!m_gravado && m_cab.isEmpty()))
        return false;
    // The CFOP and CST are tested before the component is configured and before the header is
    // posted, so a missing one costs neither a number nor a call to the authority.
    if (m_cab.value(QStringLiteral("CFOP")).isNull() || m_cab.value(QStringLiteral("CFOP")).toString().trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite a CFOP!"));
        return false;
    }
    if (m_cab.value(QStringLiteral("CST_ICMS")).toString().trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o CST!"));
        return false;
    }
    dm.ConfiguraCTe();
    // The printer belongs to the data module and outlives this call, so a cancelled mark set for
    // an earlier document must not reach this print.
    dm.VORaCTeDACTeRL1.Cancelada = false;
    TVORaCTe& cte = dm.VORaCTe;
    cte.Conhecimentos().Clear();
    Conexao& c = m_dados.Conexao;

    // Writes the row and the map with the same values, so that situacao and envioIncerto judge the
    // state just stored. The row must already exist under m_codigo.
    auto gravarNaLinha = [&](const QVariantMap& campos) {
        atualizarLinha(c, QStringLiteral("CTE_MASTER"), m_codigo, campos);
        for (auto it = campos.cbegin(); it != campos.cend(); ++it)
            m_cab.insert(it.key(), it.value());
    };
    // The closing step for a document authorised under its own key. The protocol, XML, key and
    // date are taken from the component's document, since after a consultation or sending it is
    // what the authority answered about.
    auto registrarAutorizado = [&](Conhecimento& d) {
        gravarNaLinha({{QStringLiteral("PROTOCOLO"), d.CTe().procCTe.nProt},
                       {QStringLiteral("XML"), d.XMLOriginal()},
                       {QStringLiteral("CHAVE"), d.NumID()},
                       {QStringLiteral("DATA"), d.CTe().ide.dhEmi.date()},
                       {QStringLiteral("SITUACAO"), QStringLiteral("T")}});
        m_transmitirHabilitado = false;
        m_gravarHabilitado = false;
    };

    // A stored key may already be authorised (an answer lost after a sending): the authority is
    // asked first, and an authorised document is recorded as such instead of sent again.
    const QString chave = m_cab.value(QStringLiteral("CHAVE")).toString();
    // Decided from the map before the component is involved, and it chooses the path below: resend
    // the stored document or build a new one.
    const bool incerto = envioIncerto();
    if (!m_cab.value(QStringLiteral("CHAVE")).isNull() && chave.size() == 44) {
        cte.Conhecimentos().LoadFromString(m_cab.value(QStringLiteral("XML")).toString());
        // 100 is the authority's status for an authorised document. After a refusal the key
        // remains but the XML was cleared, so there is nothing to load, the count is 0 and the
        // flow goes on to a new document without consulting.
        if (cte.Conhecimentos().Count() > 0 && autoridade.consultar(cte) == 100) {
            m_dialogos.mensagem(QStringLiteral("Conhecimento de frete já transmitido!"));
            registrarAutorizado(cte.Conhecimentos().Items(0));
            return true;
        }
    }
    if (incerto) {
        // Not found at the authority: the stored signed document goes again exactly as it left,
        // under its key (never rebuilt under a new code while the first sending may still arrive).
        cte.Conhecimentos().Clear();
        cte.Conhecimentos().LoadFromString(m_cab.value(QStringLiteral("XML")).toString());
        if (cte.Conhecimentos().Count() == 0)
            throw Erro(QStringLiteral("O XML assinado guardado deste CT-e não pôde ser lido."));
    } else {
        // A taken number stops the transmission here, after numeroRepetido has put the next one in
        // the map.
        if (!postar())
            return false;
        // The consultation above may have left the old document in the list. Items(0) must be the
        // one built now, as it is the one signed, stored and recorded.
        cte.Conhecimentos().Clear();
        GerarCTE(cte);
        cte.Conhecimentos().Assinar();
        // Signing and validation come before the write below, so an exception from either leaves
        // the row's key and XML as they were.
        cte.Conhecimentos().Validar();
        Conhecimento& novo = cte.Conhecimentos().Items(0);
        // The key and the signed document are kept before they leave.
        gravarNaLinha({{QStringLiteral("CHAVE"), novo.NumID()}, {QStringLiteral("XML"), novo.XMLOriginal()}});
    }
    Conhecimento& d = cte.Conhecimentos().Items(0);

    try {
        autoridade.enviar(cte);
    } catch (const std::exception& e) {
        const int recusa = transporte::codigoDaRecusa(e);
        if (recusa == transporte::kDuplicidade || recusa == transporte::kDuplicidadeOutraChave) {
            // The number is at the authority: what it holds is recorded (the same key consulted,
            // or the other key its answer names); unresolved, the sending stays unknown.
            const QString minha = d.NumID();
            const QString motivo = d.Msg();
            if (recusa == transporte::kDuplicidade && autoridade.consultar(cte) == 100) {
                m_dialogos.mensagem(QStringLiteral("Conhecimento de frete já transmitido!"));
                registrarAutorizado(cte.Conhecimentos().Items(0));
                return true;
            }
            // Reached with the other-key refusal, or when consulting our own key did not give 100.
            // Without an authorised document under another key, the original exception goes on and
            // the stored XML stays, so the next attempt starts with a consultation.
            if (const auto outra = transporte::outraChaveAutorizada(autoridade, cte, e, motivo, minha)) {
                // The document under the other key is not the one kept here: its key and protocol
                // are recorded, the signed document that did not go is dropped.
                gravarNaLinha({{QStringLiteral("PROTOCOLO"), outra->protocolo},
                               {QStringLiteral("XML"), QVariant()},
                               {QStringLiteral("CHAVE"), outra->chave},
                               {QStringLiteral("SITUACAO"), QStringLiteral("T")}});
                m_transmitirHabilitado = false;
                m_gravarHabilitado = false;
                m_dialogos.mensagem(transporte::mensagemOutraChave(*outra));
                return true;
            }
            throw;
        }
        // Refused: the document is not authorised; the signed one is dropped and the CT-e is
        // open for changes again. A failure that may have reached the authority keeps it.
        if (!transporte::podeTerChegado(e))
            gravarNaLinha({{QStringLiteral("XML"), QVariant()}});
        throw;
    }
    // Recorded before the files are written, so a failure to save the XML or PDF cannot lose the
    // authorisation.
    registrarAutorizado(d);
    d.GravarXML();
    // The folder has to be set before ImprimirPDF, which has no path argument of its own.
    dm.VORaCTeDACTeRL1.setPathPDF(m_dados.Conexao
                                      .valor(QStringLiteral("SELECT PATH_PDF_CTE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                                             {m_dados.idEmpresa})
                                      .toString());
    cte.Conhecimentos().ImprimirPDF();
    return true;
}

// Reprints from the stored XML rather than from the tables, so later changes to registers do not
// alter the printed document. Situations other than 'T' return false.
bool EditorCTe::imprimir(TdmCTe& dm)
{
    dm.ConfiguraCTe();
    if (situacao() != QLatin1String("T"))
        return false;
    TVORaCTe& cte = dm.VORaCTe;
    // Imprimir, ImprimirPDF and GravarXML work on the list, so what an earlier operation left
    // there is removed first.
    cte.Conhecimentos().Clear();
    cte.Conhecimentos().LoadFromString(m_cab.value(QStringLiteral("XML")).toString());
    cte.Conhecimentos().Imprimir();
    dm.VORaCTeDACTeRL1.setPathPDF(
        m_dados.Conexao.valor(QStringLiteral("SELECT PATH_PDF_CTE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa}).toString());
    cte.Conhecimentos().ImprimirPDF();
    cte.Conhecimentos().GravarXML();
    return true;
}

// Plates of the trailers tied to the vehicle in the header as it stands now, even if that choice
// was not saved yet. Without a vehicle the list is empty and the database is not asked.
QStringList EditorCTe::reboques() const
{
    QStringList r;
    const QString placa = valor(QStringLiteral("FK_VEICULO")).toString().trimmed();
    if (placa.isEmpty())
        return r;
    for (const QVariantMap& l : lerLinhas(m_dados.Conexao, QStringLiteral("SELECT PLACA FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = ? ORDER BY CODIGO"),
                                          {placa}))
        r << l.value(QStringLiteral("PLACA")).toString().trimmed();
    return r;
}

} // namespace quorel::cte
