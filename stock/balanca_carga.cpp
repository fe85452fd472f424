/*
 * Collects the products that carry a scale prefix into the writer's item list and has the writer
 * generate its files in the chosen folder. The model, the items and the folder are kept in the
 * object between calls, so setModelo and the folder choice come before gerar. gerar refills the
 * items from the database each time, and a failure on the way ends there as a message to the user.
 */
#include "stock/balanca_carga.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QSqlQuery>

namespace quorel::estoque {

BalancaLogica::BalancaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    m_carga.OnProgresso = [this](const QString& m, int atual, int total) {
        if (aoProgresso)
            aoProgresso(m, atual, total);
    };
}

QStringList BalancaLogica::modelos()
{
    // An entry's position is the ordinal of its family, so a selected index can go straight to
    // setModelo.
    QStringList r;
    for (int i = 0; i < QtdModelosCargaBal; ++i)
        r << NomeModeloCargaBal(TVORaCargaBalModelo(i));
    return r;
}

void BalancaLogica::setModelo(int indice)
{
    // An index outside the list, such as -1 for no selection, keeps the current family; the cast
    // alone would accept it.
    if (indice >= 0 && indice < QtdModelosCargaBal)
        m_carga.Modelo = TVORaCargaBalModelo(indice);
}

bool BalancaLogica::escolherDiretorio()
{
    const auto pasta = m_dialogos.selecionarPasta(QStringLiteral("Selecione o diretório onde serão gerados os arquivos:"),
                                                  m_diretorio);
    if (!pasta)
        return false;
    m_diretorio = *pasta;
    return true;
}

void BalancaLogica::preencher()
{
    const QVariant tipo = m_dados.Conexao.valor(QStringLiteral("SELECT TIPO_BALANCA FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                                                {m_dados.idEmpresa});
    TVORaCargaBalTipoVenda venda = TVORaCargaBalTipoVenda::tpvPeso;
    // A null setting becomes 0 and stays weighed.
    switch (tipo.isNull() ? 0 : tipo.toInt()) {
    case 2: venda = TVORaCargaBalTipoVenda::tpvUnidade; break;
    case 3: venda = TVORaCargaBalTipoVenda::tpvEAN13; break;
    default: break;
    }
    // Read once, so that a run across midnight judges every product by the same day.
    const QDate dia = hoje();
    // Without this a second gerar would add every product again.
    m_carga.Produtos.Clear();
    // Every company's products: the scale serves the counter whatever company sells.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, PR_VENDA, PRECO_PROMO_VAREJO, INICIO_PROMOCAO, FIM_PROMOCAO FROM PRODUTO "
                       "WHERE PREFIXO_BALANCA IS NOT NULL AND PREFIXO_BALANCA <> '' ORDER BY CODIGO"));
    while (q.next()) {
        TVORaCargaBalItem& item = m_carga.Produtos.New();
        item.ModeloEtiqueta = 1;
        item.Tipo = venda;
        item.Setor.Codigo = 1;
        item.Codigo = q.value(0).toInt();
        item.Descricao = q.value(1).toString();
        item.ValorVenda = dinheiroDe(q.value(2));
        // A missing start counts as long ago; a missing end means no promotion.
        const QDate inicio = q.value(4).toDate(), fim = q.value(5).toDate();
        // Both end days count: on 10 March an end of 10 March still applies, one of 9 March does
        // not.
        const bool emPromocao = (!inicio.isValid() || inicio <= dia) && fim.isValid() && fim >= dia;
        const Currency promocional = q.value(3).isNull() ? Currency() : dinheiroDe(q.value(3));
        // A promotion without a price would put the item on the scale for nothing.
        if (emPromocao && promocional.raw() > 0)
            item.ValorVenda = promocional;
        item.Validade = 0;
    }
}

bool BalancaLogica::gerar()
{
    QString erro;
    try {
        preencher();
        m_carga.GerarArquivos(m_diretorio);
        m_dialogos.mensagem(QStringLiteral("Arquivo gerado com sucesso!"));
        return true;
    } catch (const Erro& e) {
        erro = e.mensagem();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    m_dialogos.mensagem(QStringLiteral("Ocorreu o seguinte erro:\n") + erro, Dialogos::Tipo::Erro);
    return false;
}

} // namespace quorel::estoque
