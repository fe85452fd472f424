// Self-service plates: the weighing over the scale component, the bound list search, the ticket
// through the report layer, the cancel.
#include "pos/restaurant/selfservice.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/logwriter.h"
#include "devices/scales/balanca.h"
#include "pos/sale/precos.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>

#include <sys/stat.h>

namespace quorel::pos {

namespace {

// Sells plates by weight: it reads the scale, prices the plate, stores the order with its barcode,
// prints the ticket, and lists or cancels orders. The list logic creates a weighing object for one
// plate, prepares a new or an existing order in it, opens the scale and then hands it to the
// window callback. Readings arrive by event, and the save closes the weighing, so the list learns
// the outcome from a flag after the window returns. Both parts share the scale object, which
// outlives each weighing and is closed between plates. Stored orders are read again from the
// database before they are changed, as other terminals work on the same table.
const QString kSemProduto = QStringLiteral(
    "Produto do Self-Service não configurado. Configure no cadastro da Empresa->Paramentros->Comanda Self-Service.");
const QString kSemPeso = QStringLiteral("Não foi possível obter o peso.");
// Used twice: when a reading arrives, and again when the barcode is built.
const QString kLimiteEtiqueta = QStringLiteral("Peso acima do limite da etiqueta (99,999 kg).");
const QString kJaCancelada = QStringLiteral("Comanda já está CANCELADA!");
const QString kModeloComanda = QStringLiteral("RelComandaSelfService.fr3");
// Five digits of grams: 99,999 kg is the heaviest plate a ticket can carry.
constexpr qint64 kGramasMaximo = 99999;

QString dataBR(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Only a capital S counts as yes, with spaces around it allowed; null, empty or a small s is no.
bool sim(const QVariant& v) { return v.toString().trimmed() == QLatin1String("S"); }

// A terminal line (a pseudo-terminal or a serial adapter under a name the port rules do not know)
// is read as a serial port, not as a file.
bool ehTerminal(const QString& porta)
{
    // The leading slash is tested first, so names such as COM1 never reach stat(). That call
    // follows links, so a link under /dev/ to a character device is accepted too.
    struct stat s { };
    return porta.startsWith(QLatin1Char('/')) && ::stat(QFile::encodeName(porta).constData(), &s) == 0 && S_ISCHR(s.st_mode)
        && porta.startsWith(QLatin1String("/dev/"));
}

// Rounds to whole grams at once, so the weight shown, priced, stored and coded is the same one:
// 0.4564 kg becomes 0.456.
Quantidade pesoDe(double kg)
{
    return SimpleRoundTo(Currency::fromDouble(kg), 3);
}

// Escala raw units make one kilogram, so a thousandth of it makes one gram and 0.456 kg gives 456.
// Rounding first means the integer division cuts nothing off.
qint64 gramas(Quantidade peso)
{
    return SimpleRoundTo(peso, 3).raw() / (Currency::Escala / 1000);
}

// Reads by position, so a column moved in kColunasComanda must move here as well. The query must
// already stand on a row.
ComandaSelfService lerComanda(QSqlQuery& q)
{
    // CODIGO, FK_PRODUTO, DESCRICAO, DATA, HORA, CODIGO_BARRAS, SITUACAO, PRECO_QUILO, PESO, TOTAL
    ComandaSelfService c;
    c.codigo = q.value(0).toInt();
    c.produto = q.value(1).toInt();
    c.descricao = q.value(2).toString().trimmed();
    c.data = q.value(3).toDate();
    c.hora = q.value(4).toTime();
    c.codigoBarras = q.value(5).toString().trimmed();
    c.situacao = q.value(6).toString().trimmed();
    c.precoQuilo = dinheiroDe(q.value(7));
    c.peso = dinheiroDe(q.value(8));
    c.total = dinheiroDe(q.value(9));
    return c;
}

// Ends in an open WHERE whose first parameter is the company, so callers add only AND conditions
// and bind the company first. The LEFT JOIN keeps an order whose product is gone, with an empty
// description. The amounts come as text, which keeps binary floating point out of the money.
const QString kColunasComanda = QStringLiteral(
    "SELECT PED.CODIGO, PED.FK_PRODUTO, PRD.DESCRICAO, PED.DATA_LANCAMENTO, PED.HORA_LANCAMENTO, PED.CODIGO_BARRAS, "
    "PED.SITUACAO, CAST(PED.PRECO_QUILO AS VARCHAR(30)), CAST(PED.PESO AS VARCHAR(30)), CAST(PED.TOTAL AS VARCHAR(30)) "
    "FROM PEDIDO_SELFSEVICE PED LEFT JOIN PRODUTO PRD ON PRD.CODIGO = PED.FK_PRODUTO WHERE PED.FK_EMPRESA = ?");

} // namespace

// Waits in a nested event loop, so the windows keep painting and reacting. Other handlers can
// therefore run before this returns. Zero or less handles the events already waiting and does not
// wait.
void pausaComEventos(int ms)
{
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// Gives the digit that brings the weighted sum up to a multiple of ten. For 200012300456 the sum
// is 18+5+12+3+6+1+2 = 47, so the digit is 3. The last remainder turns 10 into 0 when the sum is
// already a multiple of ten. The text must hold digits only, since digitValue() gives -1 for
// anything else.
int digitoGS1(const QString& digitos)
{
    int soma = 0;
    // From the right, the digits weigh 3, 1, 3, 1...
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        const int d = digitos.at(digitos.size() - 1 - i).digitValue();
        soma += (i % 2 == 0) ? 3 * d : d;
    }
    return (10 - soma % 10) % 10;
}

// Builds the 13 digits of the ticket: a 2, the product in six digits, the grams in five and the
// check digit. Both ranges are tested first because the padding sets only a minimum width: a
// longer number would not be cut, it would lengthen the code.
QString GeraCodigoBarras(int produto, Quantidade peso)
{
    const qint64 g = gramas(peso);
    if (g > kGramasMaximo)
        throw Erro(kLimiteEtiqueta);
    if (produto < 0 || produto > 999999)
        throw Erro(QStringLiteral("Código do produto %1 não cabe na etiqueta (6 dígitos).").arg(produto));
    // Product 123 at 0.456 kg gives 2, 000123 and 00456, that is 200012300456, and with its check
    // digit 2000123004563.
    const QString doze = QStringLiteral("2") + QStringLiteral("%1").arg(produto, 6, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(g, 5, 10, QLatin1Char('0'));
    return doze + QString::number(digitoGS1(doze));
}

// Uses the sale's own price rule with the weight as the quantity, so promotion and wholesale
// prices apply to plates too. A negative weight counts as zero.
Currency precoSelfService(const ProdutoPDV& p, Quantidade peso, const QDate& hoje)
{
    return precoProposto(p, peso > Currency() ? peso : Currency(), hoje);
}

// --- the weighing -----------------------------------------------------------------------------------

PesoSelfServiceLogica::PesoSelfServiceLogica(TDados& dados, Dialogos& dialogos, TVORaBAL& balanca)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_balanca(balanca)
    , m_vivo(std::make_shared<bool>(true))
{
    status = QStringLiteral("Posicione o prato sobre a balança e presione ENTER");
}

PesoSelfServiceLogica::~PesoSelfServiceLogica()
{
    // The scale lives on after the window; it is closed when the window goes.
    m_balanca.OnLePeso = nullptr;
    // Desativar() may throw, and an exception must not leave a destructor. The event is cleared
    // first so that closing cannot call back into an object being destroyed.
    try {
        m_balanca.Desativar();
    } catch (...) {
    }
}

void PesoSelfServiceLogica::avisar()
{
    if (aoMudar)
        aoMudar();
}

// Prepares a new order in memory only; the row is inserted by btnSalvarClick(). The product is
// checked before the number is drawn, so a missing setting uses up no number.
void PesoSelfServiceLogica::novo(const QDate& dia)
{
    const int produto = m_dados.Conexao
                            .valor(QStringLiteral("SELECT CB_ID_PRODUTO_1 FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                            .toInt();
    if (produto <= 0)
        throw Erro(kSemProduto);
    m_comanda = ComandaSelfService();
    m_comanda.produto = produto;
    m_comanda.situacao = QStringLiteral("A");
    m_comanda.data = dia;
    // The numerator's generator never gives a number twice: an order abandoned leaves a gap.
    m_comanda.codigo = m_dados.Numerador(QStringLiteral("PEDIDO_SELFSEVICE"));
    m_edicao = false;
}

// Loads a stored order to be weighed again and makes the save an UPDATE. Returns false when the
// company has no such order, leaving the current one as it was. A cancelled order loads too;
// pesar() refuses it.
bool PesoSelfServiceLogica::abrir(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(kColunasComanda + QStringLiteral(" AND PED.CODIGO = ?"), {m_dados.idEmpresa, codigo});
    if (!q.next())
        return false;
    m_comanda = lerComanda(q);
    m_edicao = true;
    return true;
}

// Clears what the last plate left, reads the company's and the terminal's settings, and opens the
// scale. novo() or abrir() must come first, because a reading is priced with the order's product.
// Any failure leaves as one Erro whose text names the scale settings.
void PesoSelfServiceLogica::FormShow()
{
    FPesoCapturado = false;
    FIncluiu = false;
    FValor = FTotal = FPeso = Currency();
    totaisVisiveis = false;
    dicaEsc = true;
    m_fechada = false;
    m_salvando = false;
    try {
        // The scale object is reused from plate to plate, so it is closed before its model and
        // port are set again.
        m_balanca.Desativar();
        m_monitora = sim(m_dados.Conexao.valor(QStringLiteral("SELECT CB_MONITORA_BALANCA FROM EMPRESA WHERE CODIGO = ?"),
                                               {m_dados.idEmpresa}));
        QSqlQuery t = m_dados.Conexao.executar(QStringLiteral("SELECT BALANCA_MARCA, BALANCA_PORTA FROM VENDAS_TERMINAIS WHERE NOME = ?"),
                                               {m_dados.nometerminal});
        if (!t.next())
            throw Erro(QStringLiteral("Terminal não cadastrado!"));
        bool numero = false;
        // Text that is not a number, or a number outside the known models, falls back to model 0,
        // so the cast below never makes a value outside the enumeration's range.
        int marca = t.value(0).toString().trimmed().toInt(&numero);
        if (!numero || marca < 0 || marca > static_cast<int>(TVORaBALModelo::balUranoUDC))
            marca = 0;
        const QString porta = t.value(1).toString().trimmed();
        t.finish();
        if (porta.isEmpty())
            throw Erro(QStringLiteral("Porta da balança não informada no cadastro do terminal."));
        m_balanca.SetModelo(static_cast<TVORaBALModelo>(marca));
        m_balanca.SetPorta(porta);
        // Must come after the port is set and before the scale is opened, as it corrects the
        // device type for that port.
        if (ehTerminal(porta))
            m_balanca.Device().SetDeviceType(TVORaDeviceType::dtSerial);
        m_balanca.SetMonitorarBalanca(m_monitora);
        // The scale can outlive this object. The weak pointer expires with it, and a late reading
        // is then dropped instead of using a dead this.
        std::weak_ptr<bool> vivo = m_vivo;
        // Set before Ativar(), so a watched scale that reports as soon as it opens finds its
        // handler in place.
        m_balanca.OnLePeso = [this, vivo](double peso, const QByteArray&) {
            if (!vivo.expired())
                VORaBAL1LePeso(peso);
        };
        m_balanca.Ativar();
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("Balança Habilitada! Verifique a configuração da Balança:\r\n") + e.mensagem());
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Balança Habilitada! Verifique a configuração da Balança:\r\n") + QString::fromUtf8(e.what()));
    }
    status = m_monitora ? QStringLiteral("Posicione o prato sobre a balança e aguarde a impressão.")
                        : QStringLiteral("Posicione o prato sobre a balança e presione ENTER.");
    avisar();
}

// The first Enter reads and the next one saves. A reading that was refused leaves FPesoCapturado
// false, so Enter then simply reads again. On a watched scale, Enter during the pause saves at
// once, and the timer later finds the weighing closed.
void PesoSelfServiceLogica::teclaEnter()
{
    if (m_fechada)
        return;
    if (!FPesoCapturado)
        CapturaPeso();
    else
        btnSalvarClick();
}

// Closes without storing, and only while dicaEsc is set. CapturaPeso() clears it once a weight
// asked for by Enter is captured; from then on Esc does nothing here.
void PesoSelfServiceLogica::teclaEsc()
{
    if (dicaEsc && !m_fechada)
        fechar();
}

void PesoSelfServiceLogica::CapturaPeso()
{
    m_balanca.LePeso(3000); // the reading arrives through the event
    // Looks at the flag that the event handler sets, as the reading itself is not returned here.
    // After a refused reading the flag is still false, so the first prompt stays.
    if (FPesoCapturado && !m_monitora) {
        dicaEsc = false;
        status = QStringLiteral("Pressione ENTER para confirmar.");
        avisar();
    }
}

// Turns one reading into weight, price and total. Readings that come after the close or during the
// pause before saving are ignored, so one plate is not captured twice.
void PesoSelfServiceLogica::VORaBAL1LePeso(double peso)
{
    if (m_fechada || m_salvando)
        return;
    const Quantidade q = pesoDe(peso);
    // Both tests are needed: 0.0004 kg is above zero but rounds to 0.000, which could not be sold.
    if (peso <= 0 || q <= Currency()) {
        // A watched scale reports the empty plate and the plate being set down on its own: only
        // a reading asked for with Enter is told to the operator.
        if (!m_monitora)
            m_dialogos.mensagem(kSemPeso, Dialogos::Tipo::Aviso);
        return;
    }
    // Refused here as well as in GeraCodigoBarras(), so the operator is told while the plate is
    // still on the scale and no weight is captured.
    if (gramas(q) > kGramasMaximo) {
        m_dialogos.mensagem(kLimiteEtiqueta, Dialogos::Tipo::Aviso);
        return;
    }
    ProdutoPDV p;
    QSqlQuery r = m_dados.Conexao.executar(
        QStringLiteral("SELECT INICIO_PROMOCAO, FIM_PROMOCAO, CAST(PR_VENDA AS VARCHAR(30)), CAST(PRECO_PROMO_VAREJO AS VARCHAR(30)), "
                       "CAST(PRECO_PROMO_ATACADO AS VARCHAR(30)), CAST(PRECO_ATACADO AS VARCHAR(30)), CAST(QTD_ATACADO AS VARCHAR(30)) "
                       "FROM PRODUTO WHERE CODIGO = ?"),
        {m_comanda.produto});
    if (r.next()) {
        p.inicioPromocao = r.value(0).toDate();
        p.fimPromocao = r.value(1).toDate();
        p.prVenda = dinheiroDe(r.value(2));
        p.precoPromoVarejo = dinheiroDe(r.value(3));
        p.precoPromoAtacado = dinheiroDe(r.value(4));
        p.precoAtacado = dinheiroDe(r.value(5));
        p.qtdAtacado = dinheiroDe(r.value(6));
    }
    r.finish();
    FPeso = q;
    // The price is today's, also when an older order is weighed again; that order's own date plays
    // no part.
    FValor = precoSelfService(p, q, hoje ? hoje() : QDate::currentDate());
    // Rounds halves up to cents: 0.250 kg at 49.90 is 12.475 and becomes 12.48.
    FTotal = multiplicar(FValor, FPeso, Arredondamento::MeioParaCima, 2);
    totaisVisiveis = true;
    FPesoCapturado = true;
    avisar();
    if (m_monitora) {
        // The plate rests a moment on the scale before it is stored; readings in between are the
        // same plate.
        m_salvando = true;
        std::weak_ptr<bool> vivo = m_vivo;
        // The save waits for the timer, so the weighing is not closed from inside the scale's own
        // event.
        QTimer::singleShot(pausaSalvarMs, [this, vivo] {
            // The order of the tests matters: m_fechada belongs to this object and may be read
            // only once the weak pointer shows that it still exists.
            if (vivo.expired() || m_fechada)
                return;
            // Lowered before the save, so if storing fails the watched scale can deliver a new
            // reading and the plate gets another try.
            m_salvando = false;
            btnSalvarClick();
        });
    }
}

QString PesoSelfServiceLogica::textoPreco() const
{
    return QStringLiteral("Preço Kg: ") + FValor.toStringBR(2);
}

QString PesoSelfServiceLogica::textoPeso() const
{
    return QStringLiteral("Peso: : ") + FPeso.toStringBR(3) + QStringLiteral(" Kg L");
}

QString PesoSelfServiceLogica::textoTotal() const
{
    return QStringLiteral("Total R$ : ") + FTotal.toStringBR(2);
}

// Stores the captured plate and closes the weighing. With no weight or a zero total it does
// nothing. On failure the message is shown and the weighing stays open, so the save can be tried
// again.
void PesoSelfServiceLogica::btnSalvarClick()
{
    if (m_fechada || !(FPeso > Currency() && FTotal > Currency()))
        return;
    try {
        // Built before the transaction starts, so a product or weight that does not fit the code
        // writes nothing.
        const QString codigo = GeraCodigoBarras(m_comanda.produto, FPeso);
        const QTime agora = QTime::currentTime();
        m_dados.Conexao.emTransacao([&] {
            // Both statements bind these five values in this order. INSERT puts the four key
            // values in front, with the situation as a literal between date and time; UPDATE puts
            // the order number and company behind.
            const QVariantList valores {agora, FValor.toString(2), FPeso.toString(3), FTotal.toString(2), codigo};
            if (!m_edicao) {
                QVariantList p {m_comanda.codigo, m_dados.idEmpresa, m_comanda.produto, m_comanda.data};
                p << valores;
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO PEDIDO_SELFSEVICE (CODIGO, FK_EMPRESA, FK_PRODUTO, DATA_LANCAMENTO, SITUACAO, HORA_LANCAMENTO, "
                                   "PRECO_QUILO, PESO, TOTAL, CODIGO_BARRAS) VALUES (?, ?, ?, ?, 'A', ?, ?, ?, ?, ?)"),
                    p);
            } else {
                QVariantList p = valores;
                p << m_comanda.codigo << m_dados.idEmpresa;
                // The order keeps its number and its date; only the time, the amounts and the code
                // change. The test for 'A' makes a cancelled order match no row, which the count
                // below then reveals.
                QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE PEDIDO_SELFSEVICE SET HORA_LANCAMENTO = ?, PRECO_QUILO = ?, PESO = ?, TOTAL = ?, CODIGO_BARRAS = ? "
                                   "WHERE CODIGO = ? AND FK_EMPRESA = ? AND SITUACAO = 'A'"),
                    p);
                // Cancelled at another terminal while it was on the scale.
                if (u.numRowsAffected() != 1)
                    throw Erro(kJaCancelada);
            }
        });
        // Copied into the order only after the transaction has succeeded, so a failed save leaves
        // the order in memory as it was.
        m_comanda.hora = agora;
        m_comanda.precoQuilo = FValor;
        m_comanda.peso = FPeso;
        m_comanda.total = FTotal;
        m_comanda.codigoBarras = codigo;
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    // Set only after a successful save and before fechar(), because pesar() reads it to tell a
    // stored plate from an abandoned one.
    FIncluiu = true;
    fechar();
}

// The flag goes up first, so readings and the pending timer already see the weighing as closed.
// The handler is removed before the scale stops, and aoFechar comes last, when nothing is left to
// shut down.
void PesoSelfServiceLogica::fechar()
{
    m_fechada = true;
    m_balanca.OnLePeso = nullptr;
    m_balanca.Desativar();
    avisar();
    if (aoFechar)
        aoFechar();
}

// --- the list ---------------------------------------------------------------------------------------

SelfServiceLogica::SelfServiceLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

SelfServiceLogica::~SelfServiceLogica() = default;

// Starts with both dates on the given day. The rights for this screen must be loaded by
// Habilitacoes() before direitosDaTela() picks them up.
void SelfServiceLogica::FormCreate(const QDate& dia)
{
    dataInicio = dataFim = dataBR(dia);
    m_dados.Habilitacoes(QStringLiteral("mnPedidoSelfService"), QStringLiteral("TFViewRestaurantePedidoSelfService"));
    m_direitos = direitosDaTela(m_dados);
    localiza();
}

// Change and cancel share the edit right. A name not listed here is visible.
bool SelfServiceLogica::botaoVisivel(const QString& nome) const
{
    if (nome == QLatin1String("bbNovo"))
        return m_direitos.incluir;
    if (nome == QLatin1String("bbAlterar") || nome == QLatin1String("btnCancelar"))
        return m_direitos.editar;
    return true;
}

void SelfServiceLogica::avisar()
{
    if (aoMudar)
        aoMudar();
}

// A scale supplied from outside wins. Otherwise one is created on first use and kept, so the
// following plates reuse it.
TVORaBAL& SelfServiceLogica::escala()
{
    if (balanca)
        return *balanca;
    if (!m_balancaPropria)
        m_balancaPropria = std::make_unique<TVORaBAL>();
    return *m_balancaPropria;
}

QStringList SelfServiceLogica::titulos()
{
    return {QStringLiteral(">>Número"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Cód. Produto"),
            QStringLiteral("Produto"), QStringLiteral("Preço Kg"), QStringLiteral("Peso"), QStringLiteral("Total")};
}

void SelfServiceLogica::mudarAba(Aba a)
{
    aba = a;
    localiza();
}

// Reloads the list from the dates, the tab and the search text, and keeps the selection where it
// can. A bad date shows a message and returns false with the old list still in place. Both dates
// are included in the range.
bool SelfServiceLogica::localiza()
{
    const QDate i = QDate::fromString(dataInicio.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QDate f = QDate::fromString(dataFim.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!i.isValid() || !f.isValid()) {
        // When both dates are wrong, the message names the first one only.
        m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg((!i.isValid() ? dataInicio : dataFim).trimmed()),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    QString sql = kColunasComanda + QStringLiteral(" AND PED.DATA_LANCAMENTO >= ? AND PED.DATA_LANCAMENTO <= ?");
    QVariantList p {m_dados.idEmpresa, i, f};
    if (aba == Aba::Aberto)
        sql += QStringLiteral(" AND PED.SITUACAO = 'A'");
    else if (aba == Aba::Cancelado)
        sql += QStringLiteral(" AND PED.SITUACAO = 'C'");
    const QString texto = edtLoc.trimmed();
    bool vazia = false;
    if (!texto.isEmpty()) {
        // The order number's beginning; what is not digits matches no order.
        bool digitos = true;
        // isDigit() also accepts the digits of other scripts, which could not match the number's
        // text in the database; the limit of 128 leaves only 0 to 9.
        for (const QChar c : texto)
            digitos = digitos && c.isDigit() && c.unicode() < 128;
        if (digitos) {
            // Compares the number as text, from its start: 12 finds 12, 120 and 1234, but not 312.
            sql += QStringLiteral(" AND CAST(PED.CODIGO AS VARCHAR(12)) LIKE ?");
            p << QString(texto + QLatin1Char('%'));
        } else {
            // The list becomes empty without a query being run.
            vazia = true;
        }
    }
    sql += QStringLiteral(" ORDER BY PED.CODIGO");
    QList<ComandaSelfService> linhas;
    if (!vazia) {
        QSqlQuery q = m_dados.Conexao.executar(sql, p);
        while (q.next())
            linhas << lerComanda(q);
    }
    // Read before the rows are replaced, because corrente() gives a pointer to a row of the old
    // list.
    const int antes = corrente() ? corrente()->codigo : 0;
    m_linhas = std::move(linhas);
    // The first row is the fallback, and -1 marks an empty list. The loop below goes back to the
    // order selected before, if it is still listed.
    atual = m_linhas.isEmpty() ? -1 : 0;
    for (int k = 0; k < m_linhas.size(); ++k)
        if (m_linhas[k].codigo == antes)
            atual = k;
    avisar();
    return true;
}

bool SelfServiceLogica::btnAtualizarClick()
{
    return localiza();
}

// Adds up the rows now in the list, so it follows the dates, the tab and the search. Where the tab
// does not filter by situation, cancelled orders count too.
Currency SelfServiceLogica::TTOTAL() const
{
    Currency t;
    for (const ComandaSelfService& c : m_linhas)
        t += c.total;
    return t;
}

// Weighs one plate; 0 for existente means a new order. Returns the order's number when it was
// stored, 0 when the window closed without saving or the order was not found, and -1 when the
// preparation failed and its message was shown. The weighing object is local, so its destructor
// closes the scale on each way out.
int SelfServiceLogica::pesar(int existente)
{
    PesoSelfServiceLogica peso(m_dados, m_dialogos, escala());
    peso.hoje = hoje;
    try {
        if (existente == 0) {
            peso.novo(hoje ? hoje() : QDate::currentDate());
        } else if (!peso.abrir(existente)) {
            return 0;
        } else if (peso.comanda().situacao == QLatin1String("C")) {
            throw Erro(kJaCancelada); // cancelled at another terminal since the list was read
        }
        peso.FormShow();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return -1;
    }
    // The callback must return only after the window has closed, since the result is read on the
    // next line.
    if (abrirPeso)
        abrirPeso(peso);
    return peso.FIncluiu ? peso.comanda().codigo : 0;
}

// Keeps taking plates, one weighing after the other, until one ends without being stored or cannot
// start. Each stored plate is printed and then selected in the list.
void SelfServiceLogica::bbNovoClick()
{
    if (!m_direitos.incluir)
        return;
    for (;;) {
        // The weighing window is released (and the scale closed) before the ticket prints.
        const int codigo = pesar(0);
        if (codigo > 0)
            ImprimeComanda(codigo, false);
        btnAtualizarClick();
        // The reload keeps the earlier selection, so the new order has to be looked up here. When
        // nothing was stored, the code is 0 or -1 and the selection stays.
        for (int k = 0; k < m_linhas.size(); ++k)
            if (m_linhas[k].codigo == codigo)
                atual = k;
        avisar();
        if (codigo <= 0)
            return;
        // Time to take the plate away before the scale opens for the next one. Events are still
        // handled meanwhile.
        pausaComEventos(pausaEntrePratosMs);
    }
}

void SelfServiceLogica::bbAlterarClick()
{
    if (!m_direitos.editar)
        return;
    const ComandaSelfService* c = corrente();
    if (!c)
        return;
    // This looks at the list, which may be out of date; pesar() checks the situation again on the
    // row it reads from the database.
    if (c->situacao == QLatin1String("C")) {
        m_dialogos.mensagem(kJaCancelada, Dialogos::Tipo::Aviso);
        return;
    }
    // The plate weighed again has a new code: the old ticket no longer reads it.
    if (const int codigo = pesar(c->codigo); codigo > 0)
        ImprimeComanda(codigo, false);
    btnAtualizarClick();
}

// Cancels the selected order after a confirmation. The row is not deleted; it gets situation C and
// moves to the cancelled tab.
void SelfServiceLogica::btnCancelarClick()
{
    const ComandaSelfService* c = corrente();
    if (!c)
        return;
    if (c->situacao == QLatin1String("C")) {
        m_dialogos.mensagem(kJaCancelada, Dialogos::Tipo::Aviso);
        return;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR ESTA COMANDA?"), QStringLiteral("Confirmação")))
        return;
    int afetadas = 0;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The condition on the situation makes the row count tell who cancelled: 1 means this
            // call did, 0 means the order was already cancelled or is gone.
            QSqlQuery u = m_dados.Conexao.executar(
                QStringLiteral("UPDATE PEDIDO_SELFSEVICE SET SITUACAO = 'C' WHERE CODIGO = ? AND FK_EMPRESA = ? AND SITUACAO <> 'C'"),
                {c->codigo, m_dados.idEmpresa});
            afetadas = u.numRowsAffected();
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    // Another terminal may have cancelled it since the list was read.
    m_dialogos.mensagem(afetadas == 1 ? QStringLiteral("Comanda Cancelada Com Sucesso!") : kJaCancelada,
                        afetadas == 1 ? Dialogos::Tipo::Informacao : Dialogos::Tipo::Aviso);
    btnAtualizarClick();
}

// Gives the terminal's port without its RAW: mark, in capitals or not: RAW:LPT1 becomes LPT1.
QString SelfServiceLogica::impressoraComanda() const
{
    QString porta = m_dados.Conexao.valor(QStringLiteral("SELECT PORTA FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_dados.nometerminal})
                        .toString();
    porta.remove(QStringLiteral("RAW:"), Qt::CaseInsensitive);
    return porta.trimmed();
}

// Collects the order and the company for the ticket. ImprimeComanda() looks the first set up by
// its name, so the two names must stay equal. An unknown number is no error here; it gives a set
// with no records.
relatorio::Dados SelfServiceLogica::dadosComanda(int codigo) const
{
    relatorio::Dados d;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT PED.CODIGO, PED.FK_EMPRESA, PED.FK_PRODUTO, PED.DATA_LANCAMENTO, PED.HORA_LANCAMENTO, PED.CODIGO_BARRAS, "
                       "PED.SITUACAO, PED.PRECO_QUILO, PED.PESO, PED.TOTAL, PRD.DESCRICAO PRODUTO FROM PEDIDO_SELFSEVICE PED "
                       "LEFT JOIN PRODUTO PRD ON PRD.CODIGO = PED.FK_PRODUTO WHERE PED.FK_EMPRESA = ? AND PED.CODIGO = ?"),
        {m_dados.idEmpresa, codigo});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBPedidoSelfService"), q));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

// Prepares the ticket and passes it to the imprimir callback, for preview or print. Failures are
// shown and give false, and the order itself stays stored, so the ticket can be printed again.
bool SelfServiceLogica::ImprimeComanda(int codigo, bool visualizar)
{
    LogWriter::padrao().info(QStringLiteral("log"), QStringLiteral("Imprime comanda %1").arg(codigo));
    bool ok = false;
    try {
        const relatorio::Dados d = dadosComanda(codigo);
        // Stops here when the order is missing, before an empty ticket could be prepared.
        if (d.conjunto(QStringLiteral("frxDBPedidoSelfService"))->registros() == 0)
            throw Erro(QStringLiteral("Comanda %1 não encontrada.").arg(codigo));
        const relatorio::Documento doc = relatorio::prepararRelatorio(kModeloComanda, d, {}, pastaRelatorio);
        // With no print callback set, the result is false and nothing is printed.
        ok = imprimir && imprimir(doc, impressoraComanda(), visualizar);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    // Runs after a failure too. It replaces the rows, so a pointer from corrente() taken before
    // this call must not be used after it.
    localiza();
    return ok;
}

} // namespace quorel::pos
