/*
 * Edits the header of a model 67 CT-e OS, kept as a CTE_MASTER row, and supplies the option lists
 * for its fields. novo or abrir fills the in-memory field map, definir and escolherCidade change
 * it, and gravar checks it and writes it back. A key of zero marks a header not stored yet, which
 * gravar inserts with a number reserved at that moment; a non-zero key means an update. The status
 * is a digit here, '1' being open, unlike the letters of the road CT-e.
 */
#include "desks/transport/editor_cteos.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/valor_digitado.h"
#include "db/conexao.h"
#include "desks/transport/dmcte.h"
#include "desks/transport/envio_incerto.h"
#include "desks/transport/numeracao_cte.h"

#include <QDate>
#include <QTime>

namespace quorel::cte {

namespace {

// Thrown inside the numbering transaction: a number typed by hand is taken in the series.
struct NumeroOSRepetido { };

// These columns are handled as amounts: novo starts them at "0" and definir parses what is typed
// into them with two places. A column missing from this list would be stored as plain uppercase
// text.
const char* const kTitulosDinheiro[] = {"TOTAL", "RECEBIDO", "VPIS", "VCOFINS", "VINSS", "VIR", "VCLSS", "VTOTTIRB"};

} // namespace

// Digits count from 1 and the list from 0, so "2" reads entry 1, TRANSMITIDA. Text that is no
// integer, or a number outside 1 to 6, gives an empty string; the range test runs before the list
// is indexed.
QString situacaoCTeOS(const QString& digito)
{
    static const QStringList t {QStringLiteral("ABERTA"), QStringLiteral("TRANSMITIDA"), QStringLiteral("CANCELADA"),
                                QStringLiteral("DUPLICIDADE"), QStringLiteral("INUTILIZADA"), QStringLiteral("DENEGADA")};
    bool ok = false;
    const int d = digito.trimmed().toInt(&ok);
    return ok && d >= 1 && d <= 6 ? t.at(d - 1) : QString();
}

// The integer is the value stored in TIPOSERVICO, the text its label; novo starts with 5,
// TranspPessoas.
const QList<QPair<int, QString>>& tiposServicoCTeOS()
{
    static const QList<QPair<int, QString>> t {{0, QStringLiteral("Normal")}, {1, QStringLiteral("Subcontratacao")}, {2, QStringLiteral("Redespacho")}, {3, QStringLiteral("Intermediario")}, {4, QStringLiteral("Multimodal")}, {5, QStringLiteral("TranspPessoas")}, {6, QStringLiteral("TranspValores")}, {7, QStringLiteral("ExcessoBagagem ")}};
    return t;
}

// Pairs for RESPSEG, where novo starts with 0, Remetente.
const QList<QPair<int, QString>>& responsaveisSeguroCTeOS()
{
    static const QList<QPair<int, QString>> t {{0, QStringLiteral("Remetente")}, {1, QStringLiteral("Expedidor")}, {2, QStringLiteral("Recebedor")}, {3, QStringLiteral("Destinatario")}, {4, QStringLiteral("EmitenteCTe")}, {5, QStringLiteral("TomadorServico")}};
    return t;
}

const QStringList& ufsCTeOS()
{
    static const QStringList t = QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO")
                                     .split(u' ');
    return t;
}

const QStringList& EditorCTeOS::camposDinheiro()
{
    static const QStringList t = [] {
        QStringList r;
        for (const char* c : kTitulosDinheiro)
            r << QString::fromLatin1(c);
        return r;
    }();
    return t;
}

EditorCTeOS::EditorCTeOS(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// The series is checked before any member changes, so a company without one gets the exception and
// the header being edited stays as it was. Nothing is written to CTE_MASTER here.
void EditorCTeOS::novo()
{
    const QString serie = m_dados.Conexao.valor(QStringLiteral("SELECT CTE_SERIE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa})
                              .toString()
                              .trimmed();
    if (serie.isEmpty())
        throw Erro(QStringLiteral("Cadaste o numero de Série do CTe"));
    m_codigo = 0;
    m_cab = {{QStringLiteral("FKEMPRESA"), m_dados.idEmpresa},
             {QStringLiteral("SITUACAO"), QStringLiteral("1")},
             {QStringLiteral("DATA"), QDate::currentDate()},
             {QStringLiteral("HORA"), QTime::currentTime()},
             {QStringLiteral("NROREGESTADUAL"), QString()},
             // No chartering term is assumed: the operator types the carrier's own (or its state
             // registration instead).
             {QStringLiteral("TAF"), QString()},
             {QStringLiteral("FINALIDADE"), 0},
             {QStringLiteral("MODELO"), 67},
             {QStringLiteral("TIPOSERVICO"), 5},
             {QStringLiteral("RESPSEG"), 0},
             {QStringLiteral("DOCUMENTO"), QStringLiteral("N")},
             {QStringLiteral("SERIE"), serie.toInt()},
             {QStringLiteral("QTD"), QStringLiteral("1")}};
    for (const QString& c : camposDinheiro())
        m_cab.insert(c, QStringLiteral("0"));
    // The shown number is remembered apart from the NUMERO field so that gravar can tell a number
    // typed by the user from the untouched preview.
    m_numeroMostrado = proximoNumeroCTe(m_dados, serie.toInt());
    m_cab.insert(QStringLiteral("NUMERO"), m_numeroMostrado);
}

void EditorCTeOS::abrir(int codigo)
{
    // The company is part of the condition, so a key belonging to another company is reported as
    // not found.
    m_cab = lerLinha(m_dados.Conexao, QStringLiteral("SELECT * FROM CTE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"), {codigo, m_dados.idEmpresa});
    if (m_cab.isEmpty())
        throw Erro(QStringLiteral("CT-e OS não encontrado."));
    // The key lives in m_codigo alone; left in the map, it would go along with the fields that
    // gravar passes to the update.
    m_cab.remove(QStringLiteral("CODIGO"));
    m_codigo = codigo;
}

// Field names are matched in uppercase. Key, status and company are silently ignored, since they
// are not for typing. Amounts must parse or an exception leaves the previous value in place; QTD
// takes three places, the others two. Other text is uppercased, while dates and numbers keep their
// type.
void EditorCTeOS::definir(const QString& campo, const QVariant& valor)
{
    const QString c = campo.toUpper();
    if (c == QLatin1String("CODIGO") || c == QLatin1String("SITUACAO") || c == QLatin1String("FKEMPRESA"))
        return;
    if (camposDinheiro().contains(c) || c == QLatin1String("QTD")) {
        const int casas = c == QLatin1String("QTD") ? 3 : 2;
        const std::optional<Currency> v = valorDigitado(valor.toString(), casas);
        if (!v)
            throw Erro(QStringLiteral("Valor inválido em %1: '%2'").arg(c, valor.toString().trimmed()));
        m_cab.insert(c, v->toString(casas));
        return;
    }
    if (valor.typeId() == QMetaType::QString)
        m_cab.insert(c, valor.toString().toUpper());
    else
        m_cab.insert(c, valor);
}

// Sets code, name and state together from the CIDADE row, for the origin or the destination. An
// unknown code empties the municipality code, which makes gravar stop and ask for that
// municipality.
void EditorCTeOS::escolherCidade(bool origem, const QVariant& codigo)
{
    const QVariantMap cidade = lerLinha(m_dados.Conexao, QStringLiteral("SELECT DESCRICAO, UF FROM CIDADE WHERE CODIGO = ?"), {codigo});
    if (cidade.isEmpty()) {
        m_cab.insert(origem ? QStringLiteral("CODMUNINI") : QStringLiteral("CODMUNFIM"), QVariant());
        return;
    }
    m_cab.insert(origem ? QStringLiteral("CODMUNINI") : QStringLiteral("CODMUNFIM"), codigo.toInt());
    m_cab.insert(origem ? QStringLiteral("MUNICIPIOINI") : QStringLiteral("MINICIPIOFIM"), cidade.value(QStringLiteral("DESCRICAO")));
    m_cab.insert(origem ? QStringLiteral("UFINI") : QStringLiteral("UFFIM"), cidade.value(QStringLiteral("UF")));
}

// Returns an empty string once stored, or the name of the column the user must correct, after
// showing the message. A stored row that may not be changed raises an exception instead.
QString EditorCTeOS::gravar()
{
    static const struct {
        const char* coluna;
        const char* mensagem;
    } kChecagens[] = {{"FKTOMADOR", "Informe o Tomador do Serviço"},
                      {"FKTRANSPORTADOR", "Informe o Transportador"},
                      {"CFOP", "Informe o CFOP"},
                      {"CODMUNINI", "Informe o Municipio de Origem"},
                      {"CODMUNFIM", "Informe o Municipio de Destino"}};
    // Stops at the first missing field, in table order, before the database is touched.
    for (const auto& k : kChecagens) {
        const QVariant v = m_cab.value(QString::fromLatin1(k.coluna));
        if (v.isNull() || v.toString().trimmed().isEmpty()) {
            m_dialogos.mensagem(QString::fromUtf8(k.mensagem));
            return QString::fromLatin1(k.coluna);
        }
    }
    Conexao& c = m_dados.Conexao;
    if (m_codigo) {
        // The row may have been sent since this editor read it: a row no longer open, or whose
        // last sending's outcome is unknown, is not changed; the sending's own columns are never
        // written from here.
        const QVariantMap naBase = lerLinha(c, QStringLiteral("SELECT SITUACAO, XML, PROTOCOLO FROM CTE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                            {m_codigo, m_dados.idEmpresa});
        // A row that no longer exists reads as an empty status and is refused here too.
        if (naBase.value(QStringLiteral("SITUACAO")).toString().trimmed() != QLatin1String("1"))
            throw Erro(QStringLiteral("CTe não pode ser alterado!"));
        if (transporte::envioIncerto(naBase.value(QStringLiteral("XML")), naBase.value(QStringLiteral("PROTOCOLO"))))
            throw Erro(transporte::mensagemEnvioIncerto(QStringLiteral("CT-e OS"), QStringLiteral("F4")));
        QVariantMap campos = m_cab;
        // The map still holds these columns as abrir read them, so writing them back could undo a
        // status, key or protocol recorded since.
        for (const char* doEnvio : {"FKEMPRESA", "SITUACAO", "CHAVE", "XML", "PROTOCOLO"})
            campos.remove(QString::fromLatin1(doEnvio));
        Transacao t(c);
        atualizarLinha(c, QStringLiteral("CTE_MASTER"), m_codigo, campos);
        t.commit();
        return QString();
    }
    const int serie = m_cab.value(QStringLiteral("SERIE")).toInt();
    const int digitado = m_cab.value(QStringLiteral("NUMERO")).toInt();
    try {
        transacaoEntreTerminais(c, [&] {
            // Reserving comes first so that the search for a typed number below runs with the
            // series already locked. With 120 shown and left alone, a reservation of 121 stores
            // 121; with 200 typed, 200 is stored if free in the series.
            int numero = reservarNumeroCTe(m_dados, serie);
            // A number typed over the one shown is kept when it is free in the series; the one
            // shown is only a preview, and the lock gives the next free one.
            if (digitado > 0 && digitado != m_numeroMostrado) {
                // The search covers this company and series only; the same number in another
                // series is no conflict. Throwing leaves the transaction before a key is drawn or
                // a row inserted.
                if (c.valor(QStringLiteral("SELECT 1 FROM CTE_MASTER WHERE NUMERO = ? AND FKEMPRESA = ? AND SERIE = ?"),
                            {digitado, m_dados.idEmpresa, serie})
                        .isValid())
                    throw NumeroOSRepetido {};
                numero = digitado;
            }
            const int codigo = m_dados.Numerador(QStringLiteral("CTE_MASTER"));
            QVariantMap campos = m_cab;
            campos.insert(QStringLiteral("CODIGO"), codigo);
            campos.insert(QStringLiteral("NUMERO"), numero);
            inserirLinha(c, QStringLiteral("CTE_MASTER"), campos);
            m_codigo = codigo;
            // The stored number may differ from the preview, so the map takes it over for display.
            m_cab.insert(QStringLiteral("NUMERO"), numero);
        });
    } catch (const NumeroOSRepetido&) {
        m_codigo = 0;
        m_dialogos.mensagem(QStringLiteral("Já existe CTe com esta numeração!"));
        return QStringLiteral("NUMERO");
    }
    return QString();
}

} // namespace quorel::cte
