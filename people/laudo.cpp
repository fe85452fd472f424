/*
 * Edits, lists, cancels and prints rows of the LAUDO table. In the editor, novo or abrir fills the
 * campos map, and salvar or finalizar hands it to gravar, which writes the whole row. The list
 * takes its search and current row from ListaPeriodoLogica and adds the checks a change of status
 * needs. Those checks share m_dados.vAutorizar, set before the supervisor callback runs and read
 * again after it. For e-mail, gerarPdf comes first, since prepararEmail attaches the path it is
 * given.
 */
#include "people/laudo.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/errors.h"
#include "base/home.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::pessoas {

namespace {

// Number columns that novo starts at 0.0 and gravar lets through to the table. A new number column
// must be named here or in gravar's own short list, or its value is dropped without a message.
const QStringList& colunasReais()
{
    static const QStringList c = {QStringLiteral("PESO_LIQUIDO"), QStringLiteral("PESO_TARA"), QStringLiteral("PESO_BRUTO"),
                                  QStringLiteral("QUEIMADOS"), QStringLiteral("ARDIDOS"), QStringLiteral("MOFADOS"),
                                  QStringLiteral("AVARIADOS"), QStringLiteral("IMPUREZAS"), QStringLiteral("AMASSADOS"),
                                  QStringLiteral("UMIDADE"), QStringLiteral("ESVERDEADOS"), QStringLiteral("PICADOS"),
                                  QStringLiteral("FERMENTADOS")};
    return c;
}

} // namespace

QString numeroLaudo(int codigo)
{
    return QStringLiteral("BOM/") + QStringLiteral("%1").arg(codigo, 4, 10, QLatin1Char('0'));
}

CadLaudo::CadLaudo(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void CadLaudo::novo()
{
    campos.clear();
    const QDate hoje = QDate::currentDate();
    campos.insert(QStringLiteral("CODIGO"), 0);
    campos.insert(QStringLiteral("DATA_CLASSIFICACAO"), hoje);
    campos.insert(QStringLiteral("DATA_EMISSAO"), hoje);
    campos.insert(QStringLiteral("SITUACAO"), QStringLiteral("A"));
    for (const QString& c : colunasReais())
        campos.insert(c, 0.0);
    for (const char* c : {"VEICULO_VISTORIA", "INSETOS", "SEMENTES_TOXICAS"})
        campos.insert(QLatin1String(c), QStringLiteral("NÃO"));
}

bool CadLaudo::abrir(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM LAUDO WHERE CODIGO = ?"), {codigo});
    if (!q.next())
        return false;
    // Cleared only once a row is found, so a failed abrir leaves the previous certificate in
    // campos.
    campos.clear();
    const QSqlRecord r = q.record();
    // Keys go to upper case because novo, gravar and codigo look them up that way. Cutting
    // trailing blanks keeps padding from counting towards the length check in gravar.
    for (int i = 0; i < r.count(); ++i)
        campos.insert(r.fieldName(i).toUpper(), semBrancosAoFim(q.value(i)));
    return true;
}

bool CadLaudo::gravar()
{
    try {
        m_dados.Conexao.emTransacao([&] {
            int codigo = campos.value(QStringLiteral("CODIGO")).toInt();
            // Zero or less marks a certificate not stored yet, so its key is drawn here; a stored
            // one keeps its key and MATCHING finds its row.
            if (codigo <= 0)
                codigo = m_dados.Numerador(QStringLiteral("LAUDO"));
            // Work goes on in a copy, so a length error or a failed statement leaves campos
            // untouched: a new certificate still has key 0 and the next attempt draws another
            // number.
            QVariantMap c = campos;
            c.insert(QStringLiteral("CODIGO"), codigo);
            c.insert(QStringLiteral("LAUDO"), numeroLaudo(codigo));
            const auto tamanhos = m_dados.Conexao.tamanhosDeTexto(QStringLiteral("LAUDO"));
            QStringList nomes, marcas;
            QVariantList valores;
            for (auto it = c.cbegin(); it != c.cend(); ++it) {
                // After abrir, campos holds whatever SELECT * returned. The key, the text columns
                // with a known length, the numbers of colunasReais and the three columns named
                // here are written; the rest are passed over and keep their stored value on an
                // update.
                if (it.key() != QLatin1String("CODIGO") && !tamanhos.contains(it.key()) && !colunasReais().contains(it.key())
                    && !QStringList {QStringLiteral("DATA_CLASSIFICACAO"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("NOTA_FISCAL")}.contains(it.key()))
                    continue;
                if (tamanhos.contains(it.key()) && it.value().toString().size() > tamanhos.value(it.key()))
                    throw Erro(QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(it.key()).arg(tamanhos.value(it.key())));
                nomes << it.key();
                marcas << QStringLiteral("?");
                valores << it.value();
            }
            m_dados.Conexao.executar(QStringLiteral("UPDATE OR INSERT INTO LAUDO (%1) VALUES (%2) MATCHING (CODIGO)")
                                         .arg(nomes.join(u','), marcas.join(u',')),
                                     valores);
            // Gives the editor the drawn key and the number, so a second save updates the same row
            // instead of adding another.
            campos = c;
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

bool CadLaudo::salvar()
{
    if (somenteLeitura)
        return false;
    if (!gravar())
        return false;
    m_dialogos.mensagem(QStringLiteral("Laudo Salvo com Sucesso!"));
    return true;
}

bool CadLaudo::finalizar()
{
    if (somenteLeitura)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR LAUDOS?")))
        return false;
    // gravar reads campos, so 'F' has to be in the map before the call. The old status is put back
    // if the call fails, or a later salvar would store the 'F'.
    const QVariant antes = campos.value(QStringLiteral("SITUACAO"));
    campos.insert(QStringLiteral("SITUACAO"), QStringLiteral("F"));
    if (!gravar()) {
        campos.insert(QStringLiteral("SITUACAO"), antes);
        return false;
    }
    return sair();
}

bool CadLaudo::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"));
}

// --- list ------------------------------------------------------------------------------------

ListaLaudo::ListaLaudo(TDados& dados, Dialogos& dialogos)
    : ListaPeriodoLogica(dados, dialogos, ListaPeriodo(QStringLiteral("SELECT * FROM LAUDO lc WHERE CODIGO > 0 /*where*/"), QStringLiteral("DATA_CLASSIFICACAO"), QString(), {{QStringLiteral("CODIGO"), QStringLiteral("Número"), BuscaPeriodo::Numero, 0.06}, {QStringLiteral("DATA_CLASSIFICACAO"), QStringLiteral("Data"), BuscaPeriodo::Data, 0.11}, {QStringLiteral("CLIENTE"), QStringLiteral("Empresa"), BuscaPeriodo::Nome, 0.19}, {QStringLiteral("LOCAL_CLASSIFICAO"), QStringLiteral("Local"), BuscaPeriodo::Nome, 0.15}, {QStringLiteral("NUMERO_CONTRATO"), QStringLiteral("Contrato"), BuscaPeriodo::Nome, 0.13}, {QStringLiteral("PLACA"), QStringLiteral("Placa"), BuscaPeriodo::Inicio, 0.08}, {QStringLiteral("NOTA_FISCAL"), QStringLiteral("Nota"), BuscaPeriodo::Numero, 0.08}, {QStringLiteral("MOTORISTA"), QStringLiteral("Motorista"), BuscaPeriodo::Inicio, 0.16}}, {{QStringLiteral("Todos"), {}}, {QStringLiteral("Aberto"), QStringLiteral("A")}, {QStringLiteral("Fechado"), QStringLiteral("F")}, {QStringLiteral("Cancelado"), QStringLiteral("C")}}, QStringLiteral("SITUACAO")),
                         false)
{
}

void ListaLaudo::aoMostrar()
{
    const QDate hoje = QDate::currentDate();
    // dayOfWeek counts Monday as 1: on a Wednesday 1 - 3 goes back two days, and on a Monday the
    // date stays as it is.
    m_lista.inicio = hoje.addDays(1 - hoje.dayOfWeek());
    m_lista.fim = hoje;
    m_lista.porParte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                           .toString()
                           .trimmed()
        == QLatin1String("S");
    // Column 0 without toggling means CODIGO ascending, with the search text cleared. The dates
    // and porParte must be set before localiza, which builds the query from them.
    m_lista.clique(0, false);
    localiza();
}

bool ListaLaudo::alterar()
{
    const int c = codigoAtual();
    if (c <= 0)
        return false;
    // Read from the table and not from the loaded row, because another terminal may have changed
    // the status since the last search.
    const QString s = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM LAUDO WHERE CODIGO = ?"), {c}).toString().trimmed();
    if (s == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Não é possível alterar Laudo Cancelado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.vAutorizar = true;
    if (s == QLatin1String("F")) {
        if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja REABRIR LAUDO")))
            return false;
        if (!m_dados.eSupervisor) {
            // Withdrawn before the callback, whose own result is not used: the handler grants the
            // reopening by setting vAutorizar to true. With no handler the flag stays false and
            // the request is refused.
            m_dados.vAutorizar = false;
            if (supervisor)
                supervisor();
        }
    }
    return m_dados.vAutorizar;
}

bool ListaLaudo::cancelar()
{
    const int c = codigoAtual();
    if (c <= 0)
        return false;
    const QString s = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM LAUDO WHERE CODIGO = ?"), {c}).toString().trimmed();
    if (s == QLatin1String("C")) {
        m_dialogos.mensagem(QStringLiteral("Laudo já está CANCELADO!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.vAutorizar = true;
    if (s == QLatin1String("F") && !m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    if (!m_dados.vAutorizar || !m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR LAUDO?")))
        return false;
    try {
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(QStringLiteral("UPDATE LAUDO SET SITUACAO = 'C' WHERE CODIGO = ?"), {c});
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Laudo Cancelado Com Sucesso!"));
    // Searches again and looks for the same key. On the Aberto tab the cancelled row no longer
    // matches, so the first remaining row becomes current.
    atualizar();
    return true;
}

relatorio::Dados ListaLaudo::dadosRelatorio() const
{
    relatorio::Dados d;
    QVariantList p;
    // sql fills p while it builds the text, so it must run before p is passed on. Filters and
    // order are the list's, but the rows are read afresh.
    const QString sql = m_lista.sql(p);
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBLaudo"), q));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

QString ListaLaudo::gerarPdf()
{
    const QString arquivo = Home::caminho(QStringLiteral("Temp/LAUDO.PDF"));
    try {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        // Removes the PDF of an earlier run, which the isFile check at the end would otherwise
        // accept even if this run wrote none.
        QFile::remove(arquivo);
        const relatorio::Documento doc = relatorio::prepararRelatorio(QStringLiteral("RelLaudo.fr3"), dadosRelatorio());
        relatorio::InformacaoPdf info;
        info.titulo = QStringLiteral("LAUDO DE CLASSIFICAÇÃO");
        info.autor = QStringLiteral("Quorel");
        relatorio::salvarPdf(doc, arquivo, info);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return {};
    }
    return QFileInfo(arquivo).isFile() ? arquivo : QString();
}

void ListaLaudo::prepararEmail(EmailLogica& email, const QString& pdf) const
{
    email.vNome = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    const QString assunto = QStringLiteral("Laudo de Classificação Nº %1").arg(codigoAtual());
    email.assunto = assunto;
    email.vTituloAnexo = assunto;
    email.mensagem = QStringLiteral("SEGUE EM ANEXO ") + assunto;
    email.AnexaArquivo = true;
    email.anexos = {pdf};
}

} // namespace quorel::pessoas
