/*
 * Reads the current company's tax rows into a hash keyed by letter and its products into a list,
 * then updates the matching products one by one inside a single transaction. A modal form runs
 * that work on its own thread and draws the bar and the label from the callback made after each
 * product. An exception ends in a dialog message, and the form closes either way.
 */
#include "admin/tributacao_produtos.h"

#include "app/forms/cadastro_base.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "issuing/registros_nfce.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorel {

// Both reads finish before the transaction opens, so the total is known before the first update.
int AtualizaTributacaoLogica::executar(const std::function<void(int, int)>& progresso)
{
    const int empresa = issuing::empresaEmUso(m_dados);
    // The company's rows by letter.
    QHash<QString, QVariantList> porSigla;
    QSqlQuery r = m_dados.Conexao.executar(
        QStringLiteral("SELECT SIGLA, CFOP_DENTRO, CFOP_FORA, CST_DENTRO, CST_FORA, CSOSN_DENTRO, CSOSN_FORA, "
                       "ALIQ_ICMS_P_DENTRO, ALIQ_ICMS_P_FORA, CSTIPI FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? "
                       "ORDER BY CODIGO"),
        {empresa});
    while (r.next()) {
        const QString sigla = r.value(0).toString().trimmed();
        // Rows come in CODIGO order, so the first one wins when a letter is repeated. Blank
        // letters are dropped, so a product without a letter matches nothing.
        if (sigla.isEmpty() || porSigla.contains(sigla))
            continue;
        QVariantList v;
        // The values keep the order of the SELECT, from CFOP_DENTRO at v[0] to CSTIPI at v[8]. The
        // UPDATE below binds its first nine placeholders in that same order, so the two column
        // lists must change together.
        for (int i = 1; i <= 9; ++i)
            v << r.value(i);
        // The outside-state CFOP is a number in the product: 5102 when the row's is not one.
        bool numero = false;
        // For example, '6405' is stored as 6405, while 'XX' or an empty value becomes 5102.
        const int fora = v[1].toString().trimmed().toInt(&numero);
        v[1] = numero ? fora : 5102;
        porSigla.insert(sigla, v);
    }

    QList<std::pair<int, QString>> produtos;
    QSqlQuery p = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, SITUACAO_TRIBUTARIA FROM PRODUTO WHERE EMPRESA = ? ORDER BY CODIGO"), {empresa});
    while (p.next())
        produtos.append({p.value(0).toInt(), p.value(1).toString().trimmed()});

    int alterados = 0;
    const int total = int(produtos.size());
    m_dados.Conexao.emTransacao([&] {
        // Zeroed inside the body, so a count left by an undone run would not carry into another
        // one.
        alterados = 0;
        int feitos = 0;
        for (const auto& [codigo, sigla] : std::as_const(produtos)) {
            const auto it = porSigla.constFind(sigla);
            if (it != porSigla.cend()) {
                QVariantList v = it.value();
                v << codigo << empresa;
                const QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE PRODUTO SET CFOP = ?, CFOP_EXTERNO = ?, CSTICMS = ?, CST_EXTERNO = ?, "
                                   "CSOSN = ?, CSOSN_EXTERNO = ?, ALIQ_ICM = ?, ALIQ_ICMS_EXTERNO = ?, CSTIPI = ? "
                                   "WHERE CODIGO = ? AND EMPRESA = ?"),
                    v);
                alterados += u.numRowsAffected() > 0 ? 1 : 0;
            }
            // Products without a row count here too, so the progress reaches the total: three
            // products with two matches end at 3 of 3 with two changed.
            ++feitos;
            if (progresso)
                progresso(feitos, total);
        }
    });
    return alterados;
}

TFProdutoAtuTributacao::TFProdutoAtuTributacao(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("FProdutoAtuTributacao"));
    setWindowTitle(QStringLiteral("Atualiza Tributação"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Atualizando a tributação dos produtos..."), this);
    m_texto = new QLabel(this);
    m_texto->setObjectName(QStringLiteral("lblProgresso"));
    m_barra = new QProgressBar(this);
    l->addWidget(titulo);
    l->addWidget(m_barra);
    l->addWidget(m_texto);
    resize(420, 120);
}

void TFProdutoAtuTributacao::executar()
{
    // The work runs here, not in a loop of its own: the window repaints its progress between
    // products and takes no input meanwhile.
    setWindowModality(Qt::ApplicationModal);
    show();
    // Lets the window appear before the queries hold the thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        AtualizaTributacaoLogica logica(m_dados);
        // Assigned only when the update returns; after an exception the form keeps the earlier
        // count, 0 on a new form.
        m_alterados = logica.executar([this](int feitos, int total) {
            m_barra->setMaximum(total);
            m_barra->setValue(feitos);
            m_texto->setText(QStringLiteral("%1 de %2").arg(feitos).arg(total));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagemDetalhada(QStringLiteral("Não foi possível atualizar a tributação dos produtos; "
                                                    "nenhum produto foi alterado."),
                                     mensagemErroBanco(e));
    }
    accept();
    close();
}

} // namespace quorel
