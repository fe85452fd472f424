// Item entry of the sale screen: lookups, price fill, checks and the write of one item.
#include "pos/sale/itens.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/like.h"
#include "devices/scales/balanca.h"
#include "pos/sale/itens_balanca.h"
#include "pos/sale/pdv.h"
#include "pos/sale/variantes.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel::pos {

namespace {

const QString kSuporte = QStringLiteral("\r\nEntre em contato com o suporte!");

Currency dinheiro(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

bool flag(const QVariant& v)
{
    return v.toString().trimmed() == QLatin1String("S");
}

// Money and quantities go to the database as exact decimal text.
QString txt(Currency v, int decimais)
{
    return v.toString(decimais);
}

ProdutoPDV lerProduto(const QSqlQuery& q)
{
    ProdutoPDV p;
    p.codigo = q.value(0).toInt();
    p.descricao = q.value(1).toString();
    p.codbarra = q.value(2).toString();
    p.referencia = q.value(3).toString();
    p.unidade = q.value(4).toString();
    p.prefixoBalanca = q.value(5).toString().trimmed();
    p.localizacao = q.value(6).toString();
    p.prVenda = dinheiro(q.value(7));
    p.precoAtacado = dinheiro(q.value(8));
    p.precoPromoVarejo = dinheiro(q.value(9));
    p.precoPromoAtacado = dinheiro(q.value(10));
    p.eMedio = dinheiro(q.value(11));
    p.qtdAtacado = dinheiro(q.value(12));
    p.qtdAtual = dinheiro(q.value(13));
    p.qtdFiscal = dinheiro(q.value(14));
    p.desconto = dinheiro(q.value(15));
    p.inicioPromocao = q.value(16).toDate();
    p.fimPromocao = q.value(17).toDate();
    p.pesado = flag(q.value(18));
    p.precoVariavel = flag(q.value(19));
    p.servico = flag(q.value(20));
    p.grade = flag(q.value(21));
    p.serial = flag(q.value(22));
    p.composicao = flag(q.value(23));
    return p;
}

} // namespace

ItensLogica::ItensLogica(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque, PDVLogica& pdv)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
    , m_pdv(pdv)
{
}

QSqlQuery ItensLogica::executar(const QString& sql, const QVariantList& parametros)
{
    // Inside the counter's transactions (mode Preparadas) each statement text is prepared once
    // per connection: preparing costs far more than running, and every scan runs the same few.
    return m_dados.Conexao.executar(sql, parametros);
}

QVariant ItensLogica::valor(const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q = executar(sql, parametros);
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

int ItensLogica::inserirLinha(const QVariantList& valores)
{
    // The columns after the key, bound in this order; the fourth is the sale again, for the item
    // number: the next after the sale's last line (the descending index on (FKVENDA, ITEM) reads
    // only that line), taken by the insert itself and handed back, one statement less per scan.
    // The sale's row, updated first in the same transaction, keeps two terminals from taking the
    // same number.
    static const QString sql = QStringLiteral(
        "INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, FK_MESA, ID_PRODUTO, ITEM, COD_BARRA, QTD, E_MEDIO, PRECO, VALOR_ITEM, "
        "VDESCONTO, TOTAL, SITUACAO, UNIDADE, QTD_DEVOLVIDA, ACRESCIMO, OS, OBSERVACAO, FK_GRADE, ID_SERIAL) "
        "VALUES (%1, ?, ?, ?, (SELECT COALESCE(MAX(ITEM), 0) + 1 FROM VENDAS_DETALHE WHERE FKVENDA = ?), "
        "?, ?, ?, ?, ?, NULL, ?, NULL, ?, 0, NULL, NULL, ?, ?, ?) RETURNING ITEM");
    const auto item = [](QSqlQuery q) {
        const int r = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        return r;
    };
    // The first key of a connection goes through the numerator, which keeps the generator at
    // or above every key already written. After it, keys are taken from the generator a block
    // at a time and handed out here: the generator's page is written durably by every commit
    // that moved it, one synchronous page write in each scan's few, and a block spares it to
    // all scans but one. Blocks of two terminals never overlap; the keys a closed program did
    // not use are left unused, as a rolled-back scan leaves its own. A key written by other
    // means since is refused by the primary key (that statement alone is undone): the block is
    // dropped and the numerator, which skips used keys, gives the next.
    if (m_geradorPronto) {
        if (m_proximaChave > m_ultimaChave) {
            const qint64 ultima = valor(QStringLiteral("SELECT GEN_ID(GEN_VENDAS_DETALHE, %1) FROM RDB$DATABASE").arg(BlocoDeChaves)).toLongLong();
            m_proximaChave = ultima - BlocoDeChaves + 1;
            m_ultimaChave = ultima;
        }
        try {
            const int r = item(executar(sql.arg(QLatin1String("?")), QVariantList {m_proximaChave} + valores));
            ++m_proximaChave;
            return r;
        } catch (const ErroBanco& e) {
            if (!e.duplicado())
                throw;
            m_proximaChave = m_ultimaChave + 1;
        }
    }
    const int codigo = m_dados.Numerador(QStringLiteral("VENDAS_DETALHE"), QStringLiteral("CODIGO"));
    m_geradorPronto = true;
    return item(executar(sql.arg(QLatin1String("?")), QVariantList {codigo} + valores));
}

QDate ItensLogica::dataHoje() const
{
    return hoje ? hoje() : QDate::currentDate();
}

void ItensLogica::carregarConfiguracao()
{
    m_cfg = Config();
    QSqlQuery e = executar(
        QStringLiteral("SELECT PESQUISA_POR_PARTE, LER_PESO, CAIXA_RAPIDO, BLOQUEAR_PRECO, CHECA_ESTOQUE_FISCAL, "
                       "BLOQUEAR_ESTOQUE_NEGATIVO, DESCONTO_PROD_PROMO, EXCLUI_PDV, DESCONTO_ITEM_PDV, EXIBE_ESTOQUE_FISCAL "
                       "FROM EMPRESA WHERE CODIGO = ?"),
        {m_dados.idEmpresa});
    if (e.next()) {
        m_cfg.pesquisaPorParte = flag(e.value(0));
        m_cfg.lerPeso = flag(e.value(1));
        m_cfg.caixaRapido = flag(e.value(2));
        m_cfg.bloquearPreco = flag(e.value(3));
        m_cfg.checaEstoqueFiscal = e.value(4).toString().trimmed() != QLatin1String("N");
        m_cfg.bloquearEstoqueNegativo = flag(e.value(5));
        m_cfg.descontoProdPromo = flag(e.value(6));
        m_cfg.excluiPdv = flag(e.value(7));
        m_descontoItem = flag(e.value(8));
        m_exibeEstoqueFiscal = flag(e.value(9));
    }
    e.finish();
    QSqlQuery p = executar(
        QStringLiteral("SELECT PREFIXO_BALANCA, MODELO_BALANCA FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa});
    if (p.next()) {
        m_cfg.prefixoBalanca = p.value(0).toString().trimmed();
        m_cfg.modeloBalanca = p.value(1).toInt();
    }
    m_caixaRapido = m_cfg.caixaRapido ? QStringLiteral("S") : QStringLiteral("N");
}

void ItensLogica::ConfiguraBalanca()
{
    if (!m_cfg.lerPeso || !balanca)
        return;
    try {
        QSqlQuery t = executar(
            QStringLiteral("SELECT BALANCA_MARCA, BALANCA_PORTA, BALANCA_VELOCIDADE, BALANCA_DATABITS, BALANCA_PARIDADE, "
                           "BALANCA_STOPBITS, BALANCA_HANDSHAKING FROM VENDAS_TERMINAIS WHERE NOME = ?"),
            {m_dados.nometerminal});
        TConfiguracaoBalanca c;
        if (t.next()) {
            c.Marca = t.value(0).toString().trimmed();
            c.Porta = t.value(1).toString().trimmed();
            c.Velocidade = t.value(2).toString().trimmed();
            c.DataBits = t.value(3).toString().trimmed();
            c.Paridade = t.value(4).toString().trimmed();
            c.StopBits = t.value(5).toString().trimmed();
            c.HandShaking = t.value(6).toString().trimmed();
        }
        balanca->configurar(c);
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("Balança Habilitada! Verifique a configuração da Balança:\r\n") + e.mensagem());
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Balança Habilitada! Verifique a configuração da Balança:\r\n") + QString::fromUtf8(e.what()));
    }
}

void ItensLogica::limparEntrada()
{
    entrada.produto.clear();
    entrada.observacao.clear();
    entrada.quantidade = QStringLiteral("1");
    entrada.preco = QStringLiteral("0,00");
    entrada.total = QStringLiteral("0,00");
}

const ProdutoPDV* ItensLogica::produto() const
{
    return m_atual >= 0 && m_atual < m_encontrados.size() ? &m_encontrados[m_atual] : nullptr;
}

bool ItensLogica::paginaPDV() const
{
    return m_pdv.modo() == Modo::PDV;
}

Quantidade ItensLogica::quantidadeProposta() const
{
    const TextoProduto t = analisarTexto(entrada.produto);
    return lerQuantidade(t.quantidade.isEmpty() ? entrada.quantidade : t.quantidade);
}

Currency ItensLogica::virtualPreco(const ProdutoPDV& p) const
{
    return precoProposto(p, quantidadeProposta(), dataHoje());
}

Currency ItensLogica::virtualPreco() const
{
    const ProdutoPDV* p = produto();
    return p ? virtualPreco(*p) : Currency();
}

// --- lookups ---------------------------------------------------------------------------------

QString ItensLogica::sqlBase() const
{
    // Only products with real stock are found when the company does not check the fiscal one.
    return QStringLiteral("PRO.CODIGO, PRO.DESCRICAO, PRO.CODBARRA, PRO.REFERENCIA, PRO.UNIDADE, PRO.PREFIXO_BALANCA, "
                          "PRO.LOCALIZACAO, PRO.PR_VENDA, PRO.PRECO_ATACADO, PRO.PRECO_PROMO_VAREJO, PRO.PRECO_PROMO_ATACADO, "
                          "PRO.E_MEDIO, PRO.QTD_ATACADO, PRO.QTD_ATUAL, PRO.QTD_FISCAL, PRO.DESCONTO, PRO.INICIO_PROMOCAO, "
                          "PRO.FIM_PROMOCAO, PRO.PRODUTO_PESADO, PRO.PRECO_VARIAVEL, PRO.SERVICO, PRO.GRADE, PRO.SERIAL, PRO.COMPOSICAO "
                          "FROM PRODUTO PRO WHERE (PRO.EMPRESA = ?)")
        + (m_cfg.checaEstoqueFiscal ? QString() : QStringLiteral(" AND (PRO.QTD_ATUAL > 0)"))
        + QStringLiteral(" AND (PRO.ATIVO = 'S') ");
}

bool ItensLogica::pesquisar(const QString& condicao, const QVariantList& parametros, bool porDescricao)
{
    m_encontrados.clear();
    m_atual = -1;
    QVariantList p {m_pdv.venda().existe() ? m_pdv.venda().empresa : m_dados.idEmpresa};
    p += parametros;
    // The description search follows the typing: a bounded page of rows is enough for the grid.
    QSqlQuery q = executar((porDescricao ? QStringLiteral("SELECT FIRST 200 ") : QStringLiteral("SELECT ")) + sqlBase() + condicao, p);
    while (q.next())
        m_encontrados << lerProduto(q);
    if (!m_encontrados.isEmpty())
        m_atual = 0;
    return m_atual >= 0;
}

bool ItensLogica::PesquisaCodBarra(const QString& pesquisa, const QString& texto)
{
    TextoProduto t = analisarTexto(texto);
    t.pesquisa = pesquisa;
    return ehEtiquetaBalanca(t, m_cfg.prefixoBalanca) ? PesquisaCodBarraBalanca(pesquisa) : PesquisaCodBarraGeral(pesquisa);
}

bool ItensLogica::PesquisaCodBarraGeral(const QString& codigo)
{
    // A bar code, a reference and an internal code go into the same field. An exact bar code
    // wins over a product whose internal code merely equals the code's first six digits.
    const QString barra = codigo.left(14);
    bool ok = false;
    const int interno = codigo.left(6).toInt(&ok);
    if (!pesquisar(QStringLiteral(" AND ((PRO.CODBARRA = ?) OR (PRO.REFERENCIA = ?) OR (PRO.CODIGO = ?))"),
                   {barra, codigo.left(19), ok ? interno : -1}))
        return false;
    // The few rows found are put in order here: a sort in the engine costs more than the rest of
    // the lookup. The exact bar code first, then by bar code, a missing one first (as the
    // database orders them; its comparison ignores trailing spaces).
    const auto chave = [](const QString& t) {
        qsizetype n = t.size();
        while (n > 0 && t.at(n - 1) == u' ')
            --n;
        return t.left(n);
    };
    const QString alvo = chave(barra);
    std::stable_sort(m_encontrados.begin(), m_encontrados.end(), [&](const ProdutoPDV& a, const ProdutoPDV& b) {
        const bool ea = !a.codbarra.isNull() && chave(a.codbarra) == alvo;
        const bool eb = !b.codbarra.isNull() && chave(b.codbarra) == alvo;
        if (ea != eb)
            return ea;
        if (a.codbarra.isNull() != b.codbarra.isNull())
            return a.codbarra.isNull();
        return chave(a.codbarra) < chave(b.codbarra);
    });
    return true;
}

bool ItensLogica::PesquisaCodBarraBalanca(const QString& codigo)
{
    // Equalities: every row found has the same key, so no ORDER BY (a sort in the engine costs
    // more than the lookup itself).
    if (pesquisar(QStringLiteral(" AND (PRO.PREFIXO_BALANCA = ?)"), {codigo.left(7)}))
        return true;
    return pesquisar(QStringLiteral(" AND (PRO.CODIGO = ?)"), {codigoDaEtiqueta(codigo, m_cfg.modeloBalanca)});
}

bool ItensLogica::PesquisaDescricao(const QString& texto)
{
    // What was typed matches itself: a '%' or '_' in it is no wildcard.
    const QString descricao = QString((m_cfg.pesquisaPorParte ? QStringLiteral("%") : QString()) + literalLike(texto) + u'%');
    if (!pesquisar(QStringLiteral(" AND ((PRO.DESCRICAO LIKE ? ESCAPE '\\') OR (PRO.REFERENCIA LIKE ? ESCAPE '\\')) ORDER BY PRO.DESCRICAO"),
                   {descricao, QString(literalLike(texto.left(19)) + u'%')}, true))
        return false;
    PrecoVariavel();
    BuscaPreco(entrada.produto);
    ItemDesconhecido();
    return true;
}

QByteArray ItensLogica::fotoProduto(int codigo) const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT FOTO FROM PRODUTO WHERE CODIGO = ?"), {codigo}).toByteArray();
}

// --- price fill ------------------------------------------------------------------------------

void ItensLogica::BuscaPreco(const QString& texto)
{
    const ProdutoPDV* p = produto();
    if (!p)
        return;
    const TextoProduto t = analisarTexto(texto);
    const bool etiqueta = !p->prefixoBalanca.isEmpty() && !m_cfg.prefixoBalanca.isEmpty() && !texto.isEmpty()
        && texto.at(0) == m_cfg.prefixoBalanca.at(0);
    const Arredondamento totalItem = paginaPDV() ? Arredondamento::ABNT : Arredondamento::MeioParaCima;
    if (etiqueta && !t.temAsterisco) {
        const Currency vp = virtualPreco(*p);
        const LeituraEtiqueta l = decodificarEtiqueta(t.pesquisa, m_cfg.modeloBalanca, p->unidade, vp);
        entrada.quantidade = l.textoQuantidade;
        entrada.preco = formatar(vp, 2);
        entrada.total = l.textoTotal;
        return;
    }
    if (!t.quantidade.isEmpty() || (etiqueta && t.temAsterisco)) {
        try {
            entrada.quantidade = t.quantidade;
            const Quantidade q = lerQuantidade(t.quantidade);
            Currency vp = virtualPreco(*p);
            if (etiqueta && p->grade && fkGrade > 0) {
                const Currency precoGrade = dinheiro(
                    valor(QStringLiteral("SELECT PRECO FROM PRODUTO_GRADE WHERE CODIGO = ?"), {fkGrade}));
                if (precoGrade > Currency())
                    vp = precoGrade;
            }
            entrada.preco = formatar(vp, 2);
            entrada.total = formatar(multiplicar(q, vp, totalItem, 2), 2);
        } catch (const std::exception&) {
            throw Erro(QStringLiteral("Não foi possível Selecionar Produto!"));
        }
        return;
    }
    const Currency vp = virtualPreco(*p);
    entrada.preco = formatar(vp, 2);
    entrada.total = formatar(multiplicar(lerQuantidade(entrada.quantidade), vp, totalItem, 2), 2);
}

void ItensLogica::PrecoVariavel()
{
    if (!m_cfg.caixaRapido)
        return;
    const ProdutoPDV* p = produto();
    if (p && p->precoVariavel) {
        m_caixaRapido = QStringLiteral("N");
        entrada.precoSomenteLeitura = false;
    } else {
        m_caixaRapido = QStringLiteral("S");
    }
}

void ItensLogica::ItemDesconhecido()
{
    PrecoVariavel();
    if (!m_cfg.caixaRapido)
        return;
    entrada.precoSomenteLeitura = m_caixaRapido != QLatin1String("N");
    const ProdutoPDV* p = produto();
    if (p && p->codigo != 0 && !entrada.produto.isEmpty())
        entrada.precoSomenteLeitura = p->precoVariavel ? false : m_cfg.bloquearPreco;
}

void ItensLogica::BuscaPeso()
{
    const ProdutoPDV* p = produto();
    if (!p || !p->pesado || !m_cfg.lerPeso || !balanca)
        return;
    // A scale label or a quantity typed before "*" already says how much: the scale is not asked
    // (its answer would overwrite the quantity, or fail with nothing on the plate).
    const TextoProduto t = analisarTexto(entrada.produto);
    if (!t.quantidade.isEmpty() || ehEtiquetaBalanca(t, m_cfg.prefixoBalanca))
        return;
    const double peso = balanca->lerPeso(2000);
    if (peso > 0)
        entrada.quantidade = formatar(Currency::fromDouble(peso), 4);
    else
        throw Erro(MensagemLeituraPeso(peso));
}

// --- the product field -------------------------------------------------------------------------

void ItensLogica::EdtProdutoPChange(const QString& texto)
{
    entrada.produto = texto;
    if (texto.isEmpty()) {
        m_buscaVisivel = false;
        return;
    }
    if (paginaPDV() && !texto.contains(u'*')) {
        entrada.quantidade = QStringLiteral("1");
        m_buscaVisivel = false;
    }
    if (!pesquisaProduto)
        return;
    const TextoProduto t = analisarTexto(texto);
    if (!texto.trimmed().isEmpty()) {
        m_buscaVisivel = true;
        if (!t.pesquisaNumerica())
            PesquisaDescricao(t.pesquisa);
    }
}

bool ItensLogica::teclaAceitaProduto(QChar c) const
{
    if (!entrada.produto.startsWith(u'*'))
        return true;
    return c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(27) || (c >= u'1' && c <= u'9');
}

AposEnter ItensLogica::EdtProdutoPEnter()
{
    const QString texto = entrada.produto;
    const TextoProduto t = analisarTexto(texto);
    if (t.comecaComAsterisco)
        return AposEnter::Nada;
    const auto limpar = [&] {
        const ProdutoPDV* p = produto();
        if (p && !p->grade && m_caixaRapido == QLatin1String("S")) {
            entrada.produto.clear();
            entrada.observacao.clear();
            m_buscaVisivel = false;
        }
    };
    if (texto.trimmed().isEmpty())
        return AposEnter::Concluir; // an empty field concludes the sale
    AposEnter r = AposEnter::Nada;
    // A variant or a serial chosen for an earlier product never passes to this one.
    fkGrade = 0;
    idSerial = 0;
    try {
        // The lookup, the checks and the write of a scan share one transaction: one durable
        // commit per item. An update conflict with another terminal runs the scan again.
        int pendente = SemDialogo;
        m_dados.Conexao.emTransacao(
            [&] {
            pendente = SemDialogo;
            r = enterNaTransacao(texto, t, pendente);
            },
            20, ModoTransacao::Preparadas);
        // The variant and serial dialogs wait for the operator: they run after the lookup's
        // transaction, and the item they lead to is written in a transaction of its own.
        if ((pendente & DialogoGrade) && ChamaGrade())
            r = AposEnter::Inserido;
        if ((pendente & DialogoSerial) && ChamaSerial())
            r = AposEnter::Inserido;
    } catch (...) {
        limpar();
        throw;
    }
    limpar();
    return r;
}

AposEnter ItensLogica::enterNaTransacao(const QString& texto, const TextoProduto& t, int& pendente)
{
    AposEnter r = AposEnter::Nada;
    {
        if (t.pesquisaNumerica()) {
            if (PesquisaCodBarra(t.pesquisa, texto)) {
                BuscaPeso();
                BuscaPreco(texto);
            }
        } else if (!texto.trimmed().isEmpty()) {
            if (!produto())
                PesquisaDescricao(t.pesquisa);
            // The chosen description is written into the field (not in quick checkout).
            if (produto() && m_caixaRapido != QLatin1String("S")) {
                pesquisaProduto = false;
                entrada.produto = produto()->descricao;
                pesquisaProduto = true;
            }
            if (produto()) {
                BuscaPeso();
                BuscaPreco(entrada.produto);
            }
        }
        if (texto.trimmed().isEmpty())
            return AposEnter::Concluir;
        PrecoVariavel();
        const ProdutoPDV* p = produto();
        if (m_caixaRapido != QLatin1String("S")) {
            if (!paginaPDV()) {
                // On the restaurant and delivery pages a product sold by variant is written as
                // soon as its variant is chosen.
                if (p && p->grade)
                    pendente = DialogoGrade;
                r = AposEnter::Observacao;
            } else {
                if (p && p->grade)
                    pendente |= DialogoGrade;
                if (p && p->serial)
                    pendente |= DialogoSerial;
                r = AposEnter::Quantidade;
            }
        } else if (p && p->grade) {
            pendente = DialogoGrade;
        } else if (p && p->serial && paginaPDV()) {
            pendente = DialogoSerial;
        } else {
            BuscaPeso();
            ItemDesconhecido();
            if (InsereItem(texto, paginaPDV() ? QString() : entrada.observacao, lerPreco(entrada.preco),
                           lerQuantidade(entrada.quantidade)))
                r = AposEnter::Inserido;
        }
    }
    return r;
}

void ItensLogica::moverBusca(int passo)
{
    if (!m_buscaVisivel || m_encontrados.isEmpty())
        return;
    m_atual = std::clamp(m_atual + passo, 0, static_cast<int>(m_encontrados.size()) - 1);
    BuscaPreco(entrada.produto);
}

void ItensLogica::escolherDaBusca(int linha)
{
    if (linha < 0 || linha >= m_encontrados.size())
        return;
    m_atual = linha;
    pesquisaProduto = false;
    const qsizetype pos = entrada.produto.indexOf(u'*');
    entrada.produto = (pos >= 0 ? entrada.produto.left(pos + 1) : QString()) + m_encontrados[linha].descricao;
    pesquisaProduto = true;
}

void ItensLogica::edtQtdPExit()
{
    const Arredondamento modo = paginaPDV() ? Arredondamento::ABNT : Arredondamento::MeioParaCima;
    entrada.total = formatar(multiplicar(lerQuantidade(entrada.quantidade), lerPreco(entrada.preco), modo, 2), 2);
}

Quantidade ItensLogica::quantidadeMaxima()
{
    return Currency::fromRaw(999999990); // 99.999,999 at four decimal places
}

namespace {
QString mensagemQuantidadeMaxima()
{
    return QStringLiteral("Quantidade inválida! A quantidade de um item vai até 99.999,999.");
}
} // namespace

void ItensLogica::conferirQuantidade()
{
    if (lerQuantidade(entrada.quantidade) > quantidadeMaxima())
        recusarEntrada(mensagemQuantidadeMaxima());
}

bool ItensLogica::edtPrecoPExit()
{
    const bool rotuloMantido = m_pdv.modo() == Modo::Delivery && !m_cfg.prefixoBalanca.isEmpty()
        && entrada.produto.startsWith(m_cfg.prefixoBalanca.at(0));
    if (!rotuloMantido)
        edtQtdPExit();
    return InsereItem(entrada.produto, paginaPDV() ? QString() : entrada.observacao, lerPreco(entrada.preco),
                      lerQuantidade(entrada.quantidade));
}

// --- writing ---------------------------------------------------------------------------------

void ItensLogica::mudou()
{
    if (aoMudarItens)
        aoMudarItens();
}

void ItensLogica::recusarEntrada(const QString& mensagem)
{
    limparEntrada();
    throw Erro(mensagem);
}

int ItensLogica::numeroNFCe(int venda)
{
    // As TDados::checanfce, in one statement: this runs at every scan. A signed document kept by
    // a closing a stop cut short counts too: the authority may hold it, and the sale closes with it.
    return valor(QStringLiteral("SELECT FIRST 1 NUMERO FROM NFCE_MASTER WHERE FK_VENDA = ? AND NUMERO > 0 AND "
                                "((SITUACAO <> 'G' AND SITUACAO <> 'O') OR (SITUACAO = 'O' AND XML CONTAINING '<Signature'))"),
                 {venda})
        .toInt();
}

void ItensLogica::checarNFCe(int venda, const QString& rotulo)
{
    if (const int numero = numeroNFCe(venda))
        recusarEntrada(QStringLiteral("Operação não permitida, Já existe NFC-e gerada para esta venda!\r\nNFC-e ") + rotulo
                       + u' ' + QString::number(numero));
}

bool ItensLogica::ValidaItem(Quantidade quantidade, Currency preco)
{
    if (m_dados.tela != QLatin1String("PDV"))
        return false;
    const ProdutoPDV* p = produto();
    if (!p)
        return false;
    if (quantidade > quantidadeMaxima())
        recusarEntrada(mensagemQuantidadeMaxima());
    if (m_cfg.bloquearEstoqueNegativo) {
        if (p->qtdAtual < Currency() && !p->servico)
            recusarEntrada(QStringLiteral("Estoque Negativo!"));
        else if (p->qtdAtual < quantidade && !p->servico)
            recusarEntrada(QStringLiteral("Estoque insuficiente!"));
        if (p->grade) {
            const Quantidade saldo = dinheiro(
                valor(QStringLiteral("SELECT QTD FROM PRODUTO_GRADE WHERE CODIGO = ?"), {fkGrade}));
            if (quantidade > saldo)
                throw Erro(QStringLiteral("Quantidade Grade Insuficiente"));
        }
    }
    const Currency vp = precoProposto(*p, quantidade, dataHoje());
    if (emPromocao(*p, dataHoje())) {
        if (!m_cfg.descontoProdPromo) {
            if (preco < vp) {
                m_dialogos.mensagem(QStringLiteral("Não é permitido descontos para produtos em promoção!"), Dialogos::Tipo::Aviso);
                return false;
            }
        } else if (descontoExcede(preco, vp, p->desconto)) {
            m_dialogos.mensagem(mensagemDescontoMaximo(p->desconto), Dialogos::Tipo::Aviso);
            return false;
        }
        return true;
    }
    // The price the screen itself proposed (the wholesale price, say) is never a discount.
    if (preco < vp && descontoExcede(preco, p->prVenda, p->desconto)) {
        m_dialogos.mensagem(mensagemDescontoMaximo(p->desconto), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

void ItensLogica::moverEstoque(int produto, int grade, Quantidade qtd, QChar movimento, bool composto)
{
    m_estoque.AtualizaEstoque(produto, movimento, u'R', Quantidade(), qtd);
    m_estoque.AtualizaGrade(produto, grade, Currency(), movimento, qtd);
    // The lookup of this transaction already read whether the product is a kit.
    if (composto)
        m_estoque.AtualizaComposicao(produto, movimento, u'R', Quantidade(), qtd);
}

// --- variants, serial numbers, kits ------------------------------------------------------------

bool ItensLogica::insereDaPagina()
{
    return InsereItem(entrada.produto, paginaPDV() ? QString() : entrada.observacao, lerPreco(entrada.preco),
                      lerQuantidade(entrada.quantidade));
}

bool ItensLogica::ChamaGrade()
{
    const ProdutoPDV* p = produto();
    if (!p || !p->grade)
        return false;
    // While the list is open each variant shows its price; a variant without a price of its own
    // shows the product's, and Esc leaves the product's price as the lookup proposed it.
    const QString precoProduto = entrada.preco, totalProduto = entrada.total;
    const Currency base = lerPreco(precoProduto);
    const Arredondamento modo = paginaPDV() ? Arredondamento::ABNT : Arredondamento::MeioParaCima;
    fkGrade = -1;
    GradeLogica g(m_dados);
    g.aoMover = [&](const Variante& v) {
        const Currency preco = v.preco > Currency() ? v.preco : base;
        entrada.preco = formatar(preco, 2);
        entrada.total = formatar(multiplicar(lerQuantidade(entrada.quantidade), preco, modo, 2), 2);
        if (aoMudarEntrada)
            aoMudarEntrada();
    };
    g.abrir(p->codigo);
    if (dialogoGrade)
        dialogoGrade(g);
    g.aoMover = nullptr;
    fkGrade = g.idGrade;
    entrada.preco = precoProduto;
    entrada.total = totalProduto;
    AtualziaPrecoGrade(lerQuantidade(entrada.quantidade));
    if (paginaPDV() && m_caixaRapido != QLatin1String("S"))
        return false; // written when the price field is left
    return insereDaPagina();
}

void ItensLogica::AtualziaPrecoGrade(Quantidade quantidade)
{
    if (fkGrade <= 0)
        return;
    const Currency preco = dinheiro(valor(QStringLiteral("SELECT PRECO FROM PRODUTO_GRADE WHERE CODIGO = ?"), {fkGrade}));
    if (preco <= Currency())
        return;
    // Written without grouping, so a price above one thousand reads back whole.
    entrada.preco = formatar(preco, 2);
    entrada.total = formatar(multiplicar(quantidade, preco, paginaPDV() ? Arredondamento::ABNT : Arredondamento::MeioParaCima, 2), 2);
}

bool ItensLogica::ChamaSerial()
{
    idSerial = 0;
    const ProdutoPDV* p = produto();
    if (!p || !p->serial)
        return false;
    const QString serie = dialogoSerial ? dialogoSerial() : QString();
    idSerial = BaixaSerial(p->codigo, serie);
    if (m_caixaRapido != QLatin1String("S"))
        return false; // written when the price field is left
    return insereDaPagina();
}

int ItensLogica::BaixaSerial(int produto, const QString& serie)
{
    // An empty answer matches a serial registered with an empty number (an empty text may reach
    // the driver as NULL, which matches nothing).
    const QVariant codigo = serie.isEmpty()
        ? valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO_SERIAL WHERE ID_PRODUTO = ? AND NUMERO_SERIE = '' ORDER BY CODIGO"),
                {produto})
        : valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO_SERIAL WHERE ID_PRODUTO = ? AND NUMERO_SERIE = ? ORDER BY CODIGO"),
                {produto, serie});
    if (!codigo.isValid() || codigo.isNull())
        throw Erro(QStringLiteral("Serial não foi encontrado!"));
    return codigo.toInt();
}

bool ItensLogica::validaComposicao(const ProdutoPDV& p, Quantidade quantidade)
{
    if (m_dados.tela == QLatin1String("FPG") || !p.composicao || !m_cfg.bloquearEstoqueNegativo)
        return true;
    for (const Componente& c : componentesDoKit(m_dados, p.codigo)) {
        QSqlQuery q = executar(QStringLiteral("SELECT QTD_ATUAL, SERVICO FROM PRODUTO WHERE CODIGO = ?"), {c.produto});
        if (!q.next() || flag(q.value(1)))
            continue; // a service keeps no stock
        const Quantidade saldo = dinheiro(q.value(0));
        q.finish();
        if (multiplicar(quantidade, c.quantidade, Arredondamento::MeioParaCima, DecimaisQuantidade) > saldo)
            throw Erro(QStringLiteral("Estoque Insuficinete dos Itens deste KIT !"));
    }
    return true;
}

void ItensLogica::checarComponentes(const QList<Componente>& componentes)
{
    for (const Componente& c : componentes) {
        QSqlQuery q = executar(QStringLiteral("SELECT QTD_ATUAL, SERVICO FROM PRODUTO WHERE CODIGO = ?"), {c.produto});
        if (q.next() && !flag(q.value(1)) && dinheiro(q.value(0)) < Currency())
            throw Erro(QStringLiteral("Estoque Insuficinete dos Itens deste KIT !"));
    }
}

bool ItensLogica::InsereItem(const QString& texto, const QString& observacao, Currency preco, Quantidade quantidade)
{
    if (texto.startsWith(u'*') || texto.trimmed().isEmpty() || !produto())
        return false;
    // An occupied table shows the operator's own order; the first item of an operator who has
    // none there starts it (the table was opened at another terminal or by another operator).
    if (!m_pdv.venda().existe() && m_pdv.modo() == Modo::Restaurante && m_pdv.mesaAtual > 0
        && valor(QStringLiteral("SELECT SITUACAO FROM MESAS WHERE CODIGO = ?"), {m_pdv.mesaAtual}).toString().trimmed()
            == QLatin1String("O"))
        m_pdv.VendaExiste();
    const int venda = m_pdv.venda().codigo;
    if (venda <= 0)
        return false;
    checarNFCe(venda, QStringLiteral("Número"));
    if (preco <= Currency()) {
        m_dialogos.mensagem(QStringLiteral("Produto está com o preço inválido"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (const QString teto = acimaDoTetoPDV(preco, QStringLiteral("Preço")); !teto.isEmpty()) {
        m_dialogos.mensagem(teto, Dialogos::Tipo::Aviso);
        return false;
    }
    if (quantidade <= Currency() || quantidade > Currency::fromInt(9999)) {
        m_dialogos.mensagem(QStringLiteral("Produto está com a quantidade inválida"), Dialogos::Tipo::Aviso);
        if (quantidade > Currency::fromInt(9999))
            limparEntrada();
        return false;
    }
    if (!ValidaItem(quantidade, preco))
        return false;
    const ProdutoPDV p = *produto();
    if (!validaComposicao(p, quantidade))
        return false;
    // Only the product they were chosen for carries a variant or a serial.
    const int grade = p.grade ? std::max(fkGrade, 0) : 0;
    const int serial = p.serial ? idSerial : 0;
    const QList<Componente> componentes = p.composicao ? componentesDoKit(m_dados, p.codigo) : QList<Componente>();
    const Currency valorItem = multiplicar(quantidade, preco, Arredondamento::ABNT, DecimaisMoeda);
    const int mesa = m_pdv.modo() == Modo::Restaurante && m_pdv.mesaAtual > 0 ? m_pdv.mesaAtual : 0;
    bool semEstoque = false;
    QString semEstoqueKit;
    try {
        // The item, its stock move, the wholesale re-pricing and the sale's totals commit
        // together: an item never stands without its stock move, nor a move without its item.
        m_dados.Conexao.emTransacao([&] {
            semEstoque = false;
            semEstoqueKit.clear();
            // The sale row is the lock that numbers the items of one sale one after the other.
            // The same statement adds the item to the totals (the database adds exact decimals)
            // and reads them back, so the lines are not summed again.
            QSqlQuery trava = executar(
                QStringLiteral("UPDATE VENDAS_MASTER SET SUBTOTAL = COALESCE(SUBTOTAL, 0) + CAST(? AS NUMERIC(18,2)), "
                               "TOTAL = COALESCE(SUBTOTAL, 0) + CAST(? AS NUMERIC(18,2)) - COALESCE(DESCONTO, 0) + COALESCE(ACRESCIMO, 0) "
                               "WHERE CODIGO = ? AND SITUACAO = 'X' "
                               "RETURNING CODIGO, SUBTOTAL, TOTAL, DESCONTO, ACRESCIMO, PERCENTUAL, PERCENTUAL_ACRESCIMO, FK_OS, FKORCAMENTO"),
                {txt(valorItem, 2), txt(valorItem, 2), venda});
            if (!trava.next() || trava.value(0).toInt() != venda)
                throw Erro(QStringLiteral("A venda %1 não está mais aberta!").arg(venda));
            const Currency subtotal = dinheiro(trava.value(1));
            const QVariant totalGravado = trava.value(2);
            const Currency desconto = dinheiro(trava.value(3));
            const Currency acrescimo = dinheiro(trava.value(4));
            const QVariant percentualGravado = trava.value(5), percentualAcrescimoGravado = trava.value(6);
            const bool digitada = trava.value(7).toInt() == 0 && trava.value(8).toInt() == 0;
            trava.finish();
            const QVariant nuloTexto(QMetaType::fromType<QString>());
            const int item = inserirLinha({venda, mesa > 0 ? QVariant(mesa) : QVariant(QMetaType::fromType<int>()), p.codigo, venda,
                                           p.codbarra.trimmed().left(14), txt(quantidade, 3), txt(p.eMedio, 2), txt(preco, 2), txt(valorItem, 2),
                                           txt(valorItem, 2), p.unidade.left(3), observacao.isEmpty() ? nuloTexto : QVariant(observacao.left(150)),
                                           grade, serial});
            moverEstoque(p.codigo, grade, quantidade, u'S', p.composicao);
            // The balance checked when the product was read may have been sold meanwhile at
            // another terminal: once this move holds the product's row, the balance it left is
            // the real one, and a shop that blocks negative stock refuses the item. (A kit moves
            // its components, not its own row.)
            if (m_cfg.bloquearEstoqueNegativo && !p.servico && !p.composicao
                && dinheiro(valor(QStringLiteral("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?"), {p.codigo})) < Currency()) {
                semEstoque = true;
                throw Erro(QStringLiteral("Estoque insuficiente!"));
            }
            if (p.composicao) {
                // The same for a kit's components: their moves hold their rows now.
                if (m_cfg.bloquearEstoqueNegativo) {
                    try {
                        checarComponentes(componentes);
                    } catch (const Erro& e) {
                        semEstoqueKit = e.mensagem();
                        throw;
                    }
                }
                InsereComposicao(m_dados,
                                 valor(QStringLiteral("SELECT CODIGO FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = ?"), {venda, item})
                                     .toInt());
            }
            Currency repreco;
            if (p.qtdAtacado > Currency() && p.precoAtacado > Currency())
                repreco = ChecaATACADO(p, venda);
            // The figures are written again only when the re-pricing or the percentages of a
            // discount or surcharge change them (a sale without either keeps its zeros).
            const Currency soma = subtotal + repreco;
            const auto igual = [](const QVariant& v, Currency c) { return !v.isNull() && dinheiro(v) == c; };
            if (soma.isZero() || !repreco.isZero() || !igual(totalGravado, soma - desconto + acrescimo)
                || !igual(percentualGravado, percentual(desconto, soma)) || !igual(percentualAcrescimoGravado, percentual(acrescimo, soma)))
                gravarTotais(venda, soma, desconto, acrescimo, digitada);
        },
                                    20, ModoTransacao::Preparadas);
    } catch (const Erro& e) {
        if (semEstoque)
            recusarEntrada(e.mensagem());
        if (!semEstoqueKit.isEmpty())
            throw Erro(semEstoqueKit);
        throw Erro(e.mensagem() + kSuporte);
    } catch (const ErroBanco& e) {
        // Inside a scan's transaction a conflict goes back to it, which runs the scan again.
        if (m_dados.Conexao.profundidade() > 0 && (e.conflito() || e.perdida()))
            throw;
        throw Erro(e.mensagem() + kSuporte);
    }
    limparEntrada();
    fkGrade = 0;
    idSerial = 0;
    m_encontrados.clear();
    m_atual = -1;
    m_buscaVisivel = false;
    mudou();
    return true;
}

Currency ItensLogica::ChecaATACADO(const ProdutoPDV& p, int venda)
{
    // The wholesale price applies from the product's wholesale quantity summed over every line of
    // that product in this sale, whatever the quantity of each line.
    const Quantidade soma = dinheiro(valor(
        QStringLiteral("SELECT SUM(QTD) FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ID_PRODUTO = ?"), {venda, p.codigo}));
    if (soma < p.qtdAtacado)
        return {};
    struct Linha {
        int codigo;
        Quantidade qtd;
        Currency valorItem, desconto, acrescimo;
    };
    QList<Linha> linhas;
    QSqlQuery q = executar(
        QStringLiteral("SELECT CODIGO, QTD, VALOR_ITEM, VDESCONTO, ACRESCIMO FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ID_PRODUTO = ? "
                       "AND (PRECO IS NULL OR PRECO <> ?)"),
        {venda, p.codigo, txt(p.precoAtacado, 2)});
    while (q.next())
        linhas << Linha {q.value(0).toInt(), dinheiro(q.value(1)), dinheiro(q.value(2)), dinheiro(q.value(3)), dinheiro(q.value(4))};
    q.finish();
    Currency variacao;
    for (const Linha& l : linhas) {
        const Currency valorItem = multiplicar(l.qtd, p.precoAtacado, Arredondamento::ABNT, DecimaisMoeda);
        executar(QStringLiteral("UPDATE VENDAS_DETALHE SET PRECO = ?, VALOR_ITEM = ?, TOTAL = ? WHERE CODIGO = ?"),
                 {txt(p.precoAtacado, 2), txt(valorItem, 2), txt(valorItem - l.desconto + l.acrescimo, 2), l.codigo});
        variacao += valorItem - l.valorItem;
    }
    return variacao;
}

void ItensLogica::CalculaTotalVenda(int venda)
{
    m_dados.Conexao.emTransacao([&] {
        QSqlQuery m = executar(
            QStringLiteral("SELECT (SELECT SUM(VALOR_ITEM) FROM VENDAS_DETALHE WHERE FKVENDA = M.CODIGO), M.DESCONTO, M.ACRESCIMO, "
                           "M.FK_OS, M.FKORCAMENTO FROM VENDAS_MASTER M WHERE M.CODIGO = ?"),
            {venda});
        if (!m.next())
            return;
        const Currency soma = dinheiro(m.value(0));
        const Currency desconto = dinheiro(m.value(1));
        const Currency acrescimo = dinheiro(m.value(2));
        const bool digitada = m.value(3).toInt() == 0 && m.value(4).toInt() == 0;
        m.finish();
        gravarTotais(venda, soma, desconto, acrescimo, digitada);
    },
                                5, ModoTransacao::Preparadas);
}

Currency ItensLogica::percentual(Currency parte, Currency soma)
{
    if (soma.isZero())
        return {};
    const Currency cem = Currency::fromInt(100);
    return dividir(multiplicar(parte, cem, Arredondamento::MeioParaCima), soma, Arredondamento::MeioParaCima, 2);
}

void ItensLogica::gravarTotais(int venda, Currency soma, Currency desconto, Currency acrescimo, bool digitada)
{
    if (!soma.isZero()) {
        executar(QStringLiteral("UPDATE VENDAS_MASTER SET SUBTOTAL = ?, TOTAL = ?, PERCENTUAL = ?, PERCENTUAL_ACRESCIMO = ? "
                                "WHERE CODIGO = ?"),
                 {txt(soma, 2), txt(soma - desconto + acrescimo, 2), txt(percentual(desconto, soma), 2),
                  txt(percentual(acrescimo, soma), 2), venda});
    } else if (digitada) {
        executar(QStringLiteral("UPDATE VENDAS_MASTER SET SUBTOTAL = 0, TOTAL = 0, ACRESCIMO = 0, DESCONTO = 0, "
                                "PERCENTUAL = 0, PERCENTUAL_ACRESCIMO = 0 WHERE CODIGO = ?"),
                 {venda});
    } else {
        // A sale that came from a service order or a quote keeps the discount it brought.
        executar(QStringLiteral("UPDATE VENDAS_MASTER SET SUBTOTAL = 0, TOTAL = 0, ACRESCIMO = 0, "
                                "PERCENTUAL_ACRESCIMO = 0 WHERE CODIGO = ?"),
                 {venda});
    }
}

void ItensLogica::AtualizaPreco(int item, Currency preco)
{
    const int venda = m_pdv.venda().codigo;
    QSqlQuery q = executar(
        QStringLiteral("SELECT D.CODIGO, D.QTD, D.VDESCONTO, D.ACRESCIMO, P.QTD_ATACADO, P.DESCONTO, P.PRECO_ATACADO, P.PR_VENDA "
                       "FROM VENDAS_DETALHE D LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.FKVENDA = ? AND D.ITEM = ?"),
        {venda, item});
    if (!q.next())
        return;
    const int codigo = q.value(0).toInt();
    const Quantidade qtd = dinheiro(q.value(1));
    const Currency vdesconto = dinheiro(q.value(2)), acrescimo = dinheiro(q.value(3));
    ProdutoPDV p;
    p.qtdAtacado = dinheiro(q.value(4));
    p.desconto = dinheiro(q.value(5));
    p.precoAtacado = dinheiro(q.value(6));
    p.prVenda = dinheiro(q.value(7));
    q.finish();
    if (descontoExcede(preco, basePrecoAlterado(p, qtd), p.desconto))
        throw Erro(QStringLiteral("Desconto maior que o permitido!"));
    const Currency valorItem = multiplicar(preco, qtd, Arredondamento::ABNT, DecimaisMoeda);
    m_dados.Conexao.emTransacao([&] {
        QSqlQuery u = executar(
            QStringLiteral("UPDATE VENDAS_DETALHE SET PRECO = ?, VALOR_ITEM = ?, TOTAL = ? WHERE CODIGO = ?"),
            {txt(preco, 2), txt(valorItem, 2), txt(valorItem - vdesconto + acrescimo, 2), codigo});
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O item %1 não existe mais nesta venda!").arg(item));
        CalculaTotalVenda(venda);
        // A kit item keeps the component rows it was written with (none is added twice).
        InsereComposicao(m_dados, codigo);
    },
                                5, ModoTransacao::Preparadas);
    mudou();
    if (aposGravarItem)
        aposGravarItem(item);
}

bool ItensLogica::autorizarAlteracaoPreco()
{
    if (!m_descontoItem)
        return false;
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (m_pdv.supervisor)
            m_pdv.supervisor();
    }
    return m_dados.vAutorizar;
}

void ItensLogica::aplicarPrecoDigitado(int item, const QString& texto)
{
    const Currency preco = lerPreco(texto);
    if (preco <= Currency())
        return;
    if (const QString teto = acimaDoTetoPDV(preco, QStringLiteral("Preço")); !teto.isEmpty())
        throw Erro(teto);
    const QVariant atual = valor(
        QStringLiteral("SELECT PRECO FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = ?"), {m_pdv.venda().codigo, item});
    if (!atual.isValid() || dinheiro(atual) == preco)
        return;
    AtualizaPreco(item, preco);
}

bool ItensLogica::btnDelItemClick(int item)
{
    const int venda = m_pdv.venda().codigo;
    if (venda <= 0 || item <= 0)
        return false;
    const QString pergunta = QStringLiteral("Deseja Excluir Item?\r\n") + m_pdv.GerouNFCe(QStringLiteral("EXCLUIR ITEM"));
    if (!m_dialogos.confirmar(pergunta, QStringLiteral("Confirmação")))
        return false;
    if (m_cfg.excluiPdv && !m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (m_pdv.supervisor)
            m_pdv.supervisor();
        if (!m_dados.vAutorizar)
            return false;
    }
    ExcluiItem(item, true);
    return true;
}

void ItensLogica::ExcluiItem(int item, bool zerarDesconto)
{
    const int venda = m_pdv.venda().codigo;
    QSqlQuery q = executar(
        QStringLiteral("SELECT CODIGO, ID_PRODUTO, FK_GRADE, QTD, OS FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = ?"),
        {venda, item});
    if (!q.next())
        return;
    const int codigo = q.value(0).toInt();
    const int produtoItem = q.value(1).toInt();
    const int grade = q.value(2).toInt();
    const Quantidade qtd = dinheiro(q.value(3));
    // Items of a service order moved their stock there; nothing moves while paying.
    const bool moveEstoque = q.value(4).toString().trimmed() != QLatin1String("S") && m_dados.tela != QLatin1String("FPG");
    q.finish();
    if (moveEstoque) {
        if (const int numero = numeroNFCe(venda))
            throw Erro(QStringLiteral("Operação não permitida, Já existe NFC-e gerada para esta venda!\r\nNFC-e número ")
                       + QString::number(numero));
    }
    m_dados.Conexao.emTransacao([&] {
        QSqlQuery d = executar(QStringLiteral("DELETE FROM VENDAS_DETALHE WHERE CODIGO = ?"), {codigo});
        if (d.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O item %1 não existe mais nesta venda!").arg(item));
        if (moveEstoque)
            moverEstoque(produtoItem, grade, qtd, u'E');
        if (zerarDesconto)
            executar(QStringLiteral("UPDATE VENDAS_MASTER SET DESCONTO = 0 WHERE CODIGO = ? "
                                    "AND COALESCE(FK_OS, 0) = 0 AND COALESCE(FKORCAMENTO, 0) = 0"),
                     {venda});
        CalculaTotalVenda(venda);
    },
                                5, ModoTransacao::Preparadas);
    mudou();
}

bool ItensLogica::RemoverPorCodigoBarras(const QString& codigo)
{
    const QVariant item = valor(
        QStringLiteral("SELECT FIRST 1 ITEM FROM VENDAS_DETALHE WHERE FKVENDA = ? AND COD_BARRA = ? ORDER BY ITEM"),
        {m_pdv.venda().codigo, codigo.trimmed()});
    if (!item.isValid()) {
        m_dialogos.mensagem(QStringLiteral(" Produto não encontrado "), Dialogos::Tipo::Aviso);
        return false;
    }
    ExcluiItem(item.toInt(), false);
    return true;
}

void ItensLogica::DescontoVenda(Currency desconto)
{
    const int venda = m_pdv.venda().codigo;
    m_dados.Conexao.emTransacao([&] {
        executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET DESCONTO = ?, TOTAL = COALESCE(SUBTOTAL, 0) - ? + COALESCE(ACRESCIMO, 0) "
                           "WHERE CODIGO = ?"),
            {txt(desconto, 2), txt(desconto, 2), venda});
        CalculaTotalVenda(venda);
    },
                                5, ModoTransacao::Preparadas);
    mudou();
}

} // namespace quorel::pos
