/*
 * Replaces the IBPT table with the rows of a CSV file and keeps the texts a screen shows about it.
 * escolherArquivo puts a path in arquivo and atualizar reads it from there, so a caller may also
 * set the path itself. atualizar opens and parses the file first, then deletes and inserts in one
 * transaction, and last counts the table's rows. Its outcome stays in the label texts and the
 * error list, to be read after it returns.
 */
#include "desks/bookkeeping/ibpt_importacao.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"

#include <QFileInfo>
#include <QSet>

namespace quorel {

namespace {

// An invalid date gives an empty text, both in the label and in the stored columns.
QString dataIbpt(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The handler catches std::exception, so the casts recover the types that carry their own QString
// message; the rest is read from what() as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    if (const auto* banco = dynamic_cast<const ErroBanco*>(&e))
        return banco->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

IBPTLogica::IBPTLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// A text of "13.45" becomes "13,45"; one without a point stays as it is.
QString IBPTLogica::taxa(double v)
{
    QString t = TVORaIBPTax::FormatarNumero(v);
    const qsizetype p = t.indexOf(u'.');
    if (p >= 0)
        t[p] = u',';
    return t;
}

bool IBPTLogica::escolherArquivo()
{
    // The dialog starts in the folder of the current path, and a cancelled choice leaves arquivo
    // untouched.
    const std::optional<QString> nome = m_dialogos.abrirArquivo(QStringLiteral("Abrir arquivo"), QStringLiteral("Tabela IBPTax (*.csv)"),
                                                                QFileInfo(arquivo).absolutePath());
    if (!nome || nome->trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo Inválido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    arquivo = *nome;
    return true;
}

bool IBPTLogica::atualizar()
{
    if (arquivo.trimmed().isEmpty() || !QFileInfo(arquivo).isFile()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo não existe!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_erros.clear();
    m_importando = true;
    // The destructor lowers the flag on each way out, the early return and exceptions included; a
    // flag left up would make the screen refuse later imports.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim {m_importando};

    TVORaIBPTax leitor;
    // Set before AbrirTabela, which reports the rejected lines while it reads.
    leitor.OnErroImportacao = [this](const QString& linha, const QString& erro) { m_erros << linha << erro << QString(); };
    bool gravou = false;
    bool contar = false;
    try {
        if (!leitor.AbrirTabela(arquivo))
            return false;
        m_versao = QStringLiteral("Versão: ") + leitor.VersaoArquivo;
        m_vigencia = QStringLiteral("Vigência: ") + QStringLiteral("%1 a %2").arg(dataIbpt(leitor.VigenciaInicio), dataIbpt(leitor.VigenciaFim));
        m_chave = QStringLiteral("Chave: ") + leitor.ChaveArquivo;
        m_fonte = QStringLiteral("Fonte: ") + leitor.Fonte;
        // From here on the rows are counted even if the write fails, so the label tells what the
        // table really holds.
        contar = true;

        const QString inicio = dataIbpt(leitor.VigenciaInicio), fimVigencia = dataIbpt(leitor.VigenciaFim);
        const QString inserir = QStringLiteral("INSERT INTO IBPT (CODIGO, EX, TIPO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, "
                                               "ESTADUAL, MUNICIPAL, VIGENCIAINICIO, VIGENCIAFIM, CHAVE, VERSAO, FONTE) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const auto cortar = [](const QString& t, int n) { return t.left(n); };
        const int total = leitor.Itens.Count();
        // One transaction with the insert prepared once: the shop's table is replaced whole or
        // stays as it was.
        m_dados.Conexao.emTransacao(
            [&] {
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM IBPT"));
            const QString zero = QStringLiteral("0");
            m_dados.Conexao.executar(inserir, {QStringLiteral("00000000"), QString(), zero, QStringLiteral("DIVERSOS"), zero, zero, zero, zero, inicio, fimVigencia, cortar(leitor.ChaveArquivo, 12), cortar(leitor.VersaoArquivo, 11), cortar(leitor.Fonte, 30)});
            QSet<QString> presentes {QStringLiteral("00000000")};
            for (int i = 0; i < total; ++i) {
                const TVORaIBPTaxRegistro* r = leitor.Itens.Items(i);
                // A code that has not exactly eight characters is left out: 01012100, 01012100 and
                // 0101 give one row.
                if (r->NCM.size() == 8 && !presentes.contains(r->NCM)) {
                    presentes.insert(r->NCM);
                    m_dados.Conexao.executar(
                        inserir, {r->NCM, cortar(r->Excecao, 6), QString::number(static_cast<int>(r->Tabela)), cortar(r->Descricao, 255), taxa(r->FederalNacional).left(18), taxa(r->FederalImportado).left(19), taxa(r->Estadual).left(11), taxa(r->Municipal).left(12), inicio, fimVigencia, cortar(leitor.ChaveArquivo, 12), cortar(leitor.VersaoArquivo, 11), cortar(leitor.Fonte, 30)});
                }
                // Counts rows examined, not inserted: 1200 rows report 0, 500 and 1000 here, then
                // 1200 after the commit.
                if (progresso && (i % 500 == 0))
                    progresso(i, total);
            }
            },
            5, ModoTransacao::Preparadas);
        if (progresso)
            progresso(total, total);
        gravou = true;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemDe(e), Dialogos::Tipo::Erro);
    }
    if (contar)
        m_quantidade = QStringLiteral("Quantidade de itens: ")
            + QString::number(m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM IBPT")).toInt());
    return gravou;
}

} // namespace quorel
