// Item entry wired into the sale screen's window.
#include "pos/sale/itens_tela.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/sale/dialogos_item_widget.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_balanca.h"
#include "pos/sale/pdv_widget.h"
#include "pos/sale/variantes_widget.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace quorel::pos {

namespace {

bool ehEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A printable key outside `permitidos` (digits always pass) is discarded.
bool teclaRecusada(const QKeyEvent* k, QStringView permitidos)
{
    // True means the filter should swallow the key. Keys with no text, such as arrows, and control
    // characters such as Backspace pass. With u"," a "5" or "," goes through, while "." or "a" is
    // dropped.
    const QString t = k->text();
    if (t.isEmpty() || t.at(0) < QChar(0x20))
        return false;
    const QChar c = t.at(0);
    return !(c.isDigit() || permitidos.contains(c));
}

// Writing only a differing text keeps the cursor and selection of a field that is already right.
// The null check matters for the observation field, which the PDV page does not have.
void escrever(QLineEdit* e, const QString& texto)
{
    if (e && e->text() != texto) {
        const QSignalBlocker b(e);
        e->setText(texto);
    }
}

} // namespace

EntradaItensTela::EntradaItensTela(TFrmPDV& tela, TDados& dados, Dialogos& dialogos, TDMEstoque& estoque)
    : QObject(&tela)
    , m_tela(tela)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_balancaPropria(std::make_unique<BalancaSerialPDV>())
    , m_logica(std::make_unique<ItensLogica>(dados, dialogos, estoque, tela.logica()))
{
    // The logic gets a bare pointer; the scale itself stays owned by this object until usarBalanca
    // points the logic at another one.
    m_logica->balanca = m_balancaPropria.get();
    // Once the logic has changed the items, the same sale is opened again by its code before the
    // window is refreshed, so the grid is drawn from reloaded items.
    m_logica->aoMudarItens = [this] {
        m_tela.logica().AbreVenda(m_tela.logica().venda().codigo);
        m_tela.atualizar();
    };
    // The variant and serial dialogs of item entry, over this window.
    m_logica->dialogoGrade = [this](GradeLogica& g) {
        TFrmGrade d(g, &m_tela);
        m_tela.executarModal(d);
    };
    m_logica->dialogoSerial = [this] {
        TfrmSerial d(&m_tela);
        m_tela.executarModal(d);
        // Read while the dialog object still exists; the text is returned however the dialog was
        // closed.
        return d.edtSerial->text();
    };
    m_logica->aoMudarEntrada = [this] { mostrar(); };
    // Wrapped so that a settings error becomes a message instead of leaving the constructor and
    // undoing the whole object.
    protegido([this] { m_logica->carregarConfiguracao(); });
    m_logica->entrada.precoSomenteLeitura = m_tela.logica().somenteLeituraPreco();
    // The product fields of all three pages are wired once, here. The handlers find the field in
    // use through the current mode, so a mode change needs no rewiring.
    for (const char* nome : {"EdtProdutoP", "edtProdutoR", "edtProdutoD"}) {
        auto* e = qobject_cast<QLineEdit*>(m_tela.componente(QString::fromLatin1(nome)));
        e->installEventFilter(this);
        // textEdited fires for the user's edits only, not for setText, so the mostrar at the end
        // cannot start this handler again. The fields are read first because the logic works on
        // the entry, not on the widgets.
        connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
            lerCampos();
            protegido([&] { m_logica->EdtProdutoPChange(t); });
            mostrar();
        });
    }
    for (const char* nome : {"edtQtdP", "edtQtdR", "EdtQtdD", "edtPrecoP", "edtPrecoR", "EdtPrecoD"})
        m_tela.componente(QString::fromLatin1(nome))->installEventFilter(this);
    auto* busca = qobject_cast<QTableWidget*>(m_tela.componente(QStringLiteral("DBGridBuscaP")));
    busca->installEventFilter(this);
    busca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    busca->setSelectionBehavior(QAbstractItemView::SelectRows);
    busca->verticalHeader()->setVisible(false);
    // The grid's row number is the index in the logic's list of found products, because mostrar
    // fills the rows in that order.
    connect(busca, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        m_logica->escolherDaBusca(linha);
        mostrar();
        focar(campoProduto());
    });
    connect(qobject_cast<QPushButton*>(m_tela.componente(QStringLiteral("btnBuscaPreco"))), &QPushButton::clicked, this,
            [this] { buscaPreco(); });
    m_tela.installEventFilter(this);
    m_tela.acaoItens = [this](Acao a) { return acao(a); };
}

EntradaItensTela::~EntradaItensTela()
{
    // The hook captured this object, so it must not stay set once the object is gone.
    m_tela.acaoItens = nullptr;
}

void EntradaItensTela::usarBalanca(BalancaPDV* balanca)
{
    // Ownership stays with the caller, who must keep the scale alive while the logic can read it.
    // The settings reach it at the next preparar.
    m_logica->balanca = balanca;
}

void EntradaItensTela::preparar()
{
    // All three steps share one guard: if the settings cannot be read, the price field's state and
    // the scale are left as they were.
    protegido([this] {
        m_logica->carregarConfiguracao();
        m_logica->entrada.precoSomenteLeitura = m_tela.logica().somenteLeituraPreco();
        m_logica->ConfiguraBalanca();
    });
}

// Runs a step of the logic and turns its exceptions into messages, so none reaches Qt's event
// handling. Whatever follows the throwing line inside fn is skipped; callers use this by setting a
// local flag or result last and testing it afterwards.
void EntradaItensTela::protegido(const std::function<void()>& fn)
{
    bool houveMensagem = true;
    try {
        fn();
        houveMensagem = false;
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
    }
    // After a message the cashier goes on from the product field, whichever field was left: the
    // entry it refused was cleared, and the next scan belongs there.
    if (houveMensagem && m_tela.isVisible()) {
        QLineEdit* produto = campoProduto();
        // The earlier value is put back rather than false, because this may run inside enter,
        // sairPreco or leituraForaDoProduto, which hold the flag themselves and still need it set.
        const bool antes = m_ocupado;
        m_ocupado = true; // moving the focus here writes nothing
        focar(produto);
        m_ocupado = antes;
    }
}

// Picks the field by the current mode. A null name means the page has no such field and gives a
// null pointer, which callers of campoObs must expect on the PDV page.
QLineEdit* EntradaItensTela::campo(const char* pdv, const char* restaurante, const char* delivery) const
{
    const Modo m = m_tela.logica().modo();
    const char* nome = m == Modo::Restaurante ? restaurante : m == Modo::Delivery ? delivery
                                                                                  : pdv;
    return nome ? qobject_cast<QLineEdit*>(m_tela.componente(QString::fromLatin1(nome))) : nullptr;
}

QLineEdit* EntradaItensTela::campoProduto() const
{
    return campo("EdtProdutoP", "edtProdutoR", "edtProdutoD");
}

QLineEdit* EntradaItensTela::campoQtd() const
{
    return campo("edtQtdP", "edtQtdR", "EdtQtdD");
}

QLineEdit* EntradaItensTela::campoPreco() const
{
    return campo("edtPrecoP", "edtPrecoR", "EdtPrecoD");
}

QLineEdit* EntradaItensTela::campoObs() const
{
    return campo(nullptr, "edtOBSR", "edtObsD");
}

// The text is selected so that the next key or scan replaces it. setFocus delivers the FocusOut of
// the field being left, which may write the item; set m_ocupado first when it must not.
void EntradaItensTela::focar(QLineEdit* e)
{
    if (e && e->isEnabled() && e->parentWidget()->isEnabled()) {
        e->setFocus();
        e->selectAll();
    }
}

// Copies the widgets into the entry. Call it before a logic step that uses the entry, since
// mostrar afterwards writes the entry back and would overwrite anything typed but not yet read.
void EntradaItensTela::lerCampos()
{
    Entrada& en = m_logica->entrada;
    en.produto = campoProduto()->text();
    en.quantidade = campoQtd()->text();
    en.preco = campoPreco()->text();
    en.observacao = campoObs() ? campoObs()->text() : QString();
}

void EntradaItensTela::mostrar()
{
    const Entrada& en = m_logica->entrada;
    escrever(campoProduto(), en.produto);
    escrever(campoQtd(), en.quantidade);
    escrever(campoPreco(), en.preco);
    escrever(campoObs(), en.observacao);
    campoPreco()->setReadOnly(en.precoSomenteLeitura);
    if (m_tela.logica().modo() == Modo::PDV) {
        qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("lblTotalP")))->setText(en.total);
        mostrarFoto();
    }

    // The search grid lies over the item grid while products are being looked up (PDV page).
    auto* busca = qobject_cast<QTableWidget*>(m_tela.componente(QStringLiteral("DBGridBuscaP")));
    auto* itens = m_tela.componente(QStringLiteral("DBGridP"));
    // The search may be active in the logic in any mode, but its grid is only shown on the PDV
    // page; elsewhere it is hidden at the end.
    const bool visivel = m_logica->buscaVisivel() && m_tela.logica().modo() == Modo::PDV;
    if (visivel) {
        const QList<ProdutoPDV>& lista = m_logica->encontrados();
        busca->setRowCount(static_cast<int>(lista.size()));
        for (int r = 0; r < lista.size(); ++r) {
            const ProdutoPDV& p = lista[r];
            const QStringList celulas {QString::number(p.codigo), p.descricao, formatar(m_logica->virtualPreco(p), 2),
                                       formatar(p.qtdAtual, 3), p.unidade, p.referencia, formatar(p.qtdFiscal, 3)};
            for (int c = 0; c < celulas.size(); ++c) {
                auto* it = new QTableWidgetItem(celulas[c]);
                if (c == 0 || c == 2 || c == 3 || c == 6)
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the new cell and deletes the one it replaces, so
                // refilling on every refresh does not pile up items.
                busca->setItem(r, c, it);
            }
        }
        if (m_logica->atual() >= 0)
            busca->selectRow(m_logica->atual());
        // Over the item grid's caption bar too: the search grid carries its own titles.
        const QRect g = itens->geometry();
        // QRect::bottom is top + height - 1, hence the + 1. An item grid at y 30 with height 300
        // has bottom 329, so the search grid runs from 0 to height 330 and both end on the same
        // edge.
        busca->setGeometry(g.x(), 0, g.width(), g.bottom() + 1);
        busca->raise();
    }
    busca->setVisible(visivel);
}

void EntradaItensTela::mostrarFoto()
{
    // The found product's picture, scaled; without one, the screen's logo.
    const ProdutoPDV* p = m_logica->produto();
    const int codigo = p ? p->codigo : 0;
    // mostrar runs on every keystroke in the product field, so the picture is only loaded when the
    // product changes. The initial -1 matches neither a product nor 0, so the first call always
    // draws something.
    if (codigo == m_fotoDe)
        return;
    // Noted before loading: if the picture cannot be read, the message appears once and not again
    // at each refresh for the same product.
    m_fotoDe = codigo;
    auto* imagem = qobject_cast<QLabel*>(m_tela.componente(QStringLiteral("imaPDVProduto")));
    QPixmap foto;
    QByteArray dados;
    if (codigo > 0)
        protegido([&] { dados = m_logica->fotoProduto(codigo); });
    // Bytes that do not decode as an image are treated like a missing picture. Setting the text
    // also removes the previous pixmap from the label.
    if (!dados.isEmpty() && foto.loadFromData(dados))
        imagem->setPixmap(foto.scaled(imagem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imagem->setText(QStringLiteral("Quorel"));
}

bool EntradaItensTela::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == &m_tela) {
        // Delayed to the event loop so the show event finishes first; any message from preparar
        // then comes up after the window's own handling of it.
        if (e->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { preparar(); });
        return false;
    }
    auto* campoEvento = qobject_cast<QLineEdit*>(obj);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (campoEvento && campoEvento == campoProduto()) {
            if (ehEnter(k)) {
                // A scan over text left in the field (a description written by an earlier item)
                // is the code alone.
                const QString antes = m_leitor.textoAntes();
                // With "CAFE" in the field, a scan of 7891234567895 would otherwise be looked up
                // together with the old text. When the field was empty before the burst it already
                // holds just the code, and nothing needs rewriting.
                if (const std::optional<QString> codigo = m_leitor.enter(static_cast<qint64>(k->timestamp()));
                    codigo && !antes.isEmpty()) {
                    escrever(campoEvento, *codigo);
                    lerCampos();
                    protegido([&] { m_logica->EdtProdutoPChange(*codigo); });
                }
                enter();
                return true;
            }
            {
                const QString t = k->text();
                // The filter sees the key before the field inserts it, so text() is still the text
                // from before this character, as the reader requires. Shift alone does not break a
                // burst; other keys without a printable character do.
                if (t.size() == 1 && t.at(0) >= QChar(0x20) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                    m_leitor.caractere(t.at(0), static_cast<qint64>(k->timestamp()), campoEvento->text());
                else if (k->key() != Qt::Key_Shift)
                    m_leitor.interromper();
            }
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                const int passo = k->key() == Qt::Key_Up ? -1 : 1;
                if (m_logica->buscaVisivel()) {
                    lerCampos();
                    protegido([&] { m_logica->moverBusca(passo); });
                    mostrar();
                } else {
                    auto* grade = qobject_cast<QTableWidget*>(m_tela.componente(
                        m_tela.logica().modo() == Modo::Restaurante    ? QStringLiteral("DBGridR")
                            : m_tela.logica().modo() == Modo::Delivery ? QStringLiteral("DBGridD")
                                                                       : QStringLiteral("DBGridP")));
                    // Clamping also covers a grid with no current row: from -1, Down gives 0 and
                    // Up gives -2, raised to 0. On the last of five rows, Down stays at 4.
                    if (grade && grade->rowCount() > 0)
                        grade->selectRow(std::clamp(grade->currentRow() + passo, 0, grade->rowCount() - 1));
                }
                return true;
            }
            const QString t = k->text();
            // Esc is let through without asking the logic, so it can still reach the screen. Any
            // other key with text that the logic refuses is swallowed here.
            if (!t.isEmpty() && t.at(0) != QChar(0x1b) && !m_logica->teclaAceitaProduto(t.at(0)))
                return true;
            return false;
        }
        if (campoEvento && campoEvento == campoQtd()) {
            if (leituraEmOutroCampo(campoEvento, k))
                return true;
            if (ehEnter(k)) {
                lerCampos();
                // Stays false when conferirQuantidade throws. The entry is then shown as the logic
                // left it and the cashier returns to the product instead of going on to the price.
                bool aceita = false;
                protegido([&] {
                    m_logica->conferirQuantidade();
                    aceita = true;
                });
                if (!aceita) {
                    mostrar();
                    focar(campoProduto());
                    return true;
                }
                focar(campoPreco());
                return true;
            }
            return teclaRecusada(k, u",");
        }
        if (campoEvento && campoEvento == campoPreco()) {
            if (leituraEmOutroCampo(campoEvento, k))
                return true;
            if (ehEnter(k)) {
                focar(campoProduto()); // leaving the price field writes the item
                return true;
            }
            return teclaRecusada(k, u",.");
        }
        if (obj == m_tela.componente(QStringLiteral("DBGridBuscaP")) && ehEnter(k)) {
            escolherBusca();
            return true;
        }
    }
    // In quick-register mode the quantity field does not keep the focus. The move waits for the
    // event loop so that it does not happen in the middle of the focus change now being delivered.
    if (e->type() == QEvent::FocusIn && campoEvento && campoEvento == campoQtd()
        && m_logica->ehCaixaRapido() == QLatin1String("S"))
        QTimer::singleShot(0, this, [this] { focar(campoProduto()); });
    // This is where leaving a field takes effect: quantity is processed by edtQtdPExit, price
    // writes the item. While m_ocupado is set, focus moves made by the code itself are ignored.
    if (e->type() == QEvent::FocusOut && campoEvento && !m_ocupado) {
        if (campoEvento == campoQtd()) {
            lerCampos();
            protegido([&] { m_logica->edtQtdPExit(); });
            mostrar();
        } else if (campoEvento == campoPreco()) {
            sairPreco();
        }
    }
    return QObject::eventFilter(obj, e);
}

bool EntradaItensTela::leituraEmOutroCampo(QLineEdit* campo, const QKeyEvent* k)
{
    const auto ms = static_cast<qint64>(k->timestamp());
    if (ehEnter(k)) {
        // Every Enter goes to the reader, which also clears what it gathered. A typed Enter gives
        // no code, and the false result lets the field's own Enter handling run.
        const std::optional<QString> codigo = m_leitor.enter(ms);
        if (!codigo)
            return false;
        leituraForaDoProduto(campo, *codigo);
        return true;
    }
    const QString t = k->text();
    if (t.size() == 1 && t.at(0) >= QChar(0x20) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        m_leitor.caractere(t.at(0), ms, campo->text());
    else if (k->key() != Qt::Key_Shift)
        m_leitor.interromper();
    // The burst's digits do enter this field as they arrive, since nobody can tell them from
    // typing until Enter; leituraForaDoProduto takes them out again.
    return false;
}

void EntradaItensTela::leituraForaDoProduto(QLineEdit* campo, const QString& codigo)
{
    // The field gets back what it held before the burst; that value completes the waiting item.
    {
        const QSignalBlocker b(campo);
        // With quantity "2" and a scan of 7891234567895, the field holds both by now; textoAntes
        // is "2", which is what the waiting item must be written with.
        campo->setText(m_leitor.textoAntes());
    }
    m_ocupado = true;
    lerCampos();
    // Both calls share one guard, so a refused quantity skips edtPrecoPExit and the item is not
    // written. A blank product means nothing is waiting, and only the new code is entered.
    if (!m_logica->entrada.produto.trimmed().isEmpty())
        protegido([&] {
            m_logica->conferirQuantidade();
            m_logica->edtPrecoPExit();
        });
    mostrar();
    QLineEdit* produto = campoProduto();
    focar(produto);
    // Held until the focus has reached the product field, or the FocusOut of the price field would
    // write the item a second time. It must be released before enter, which returns at once while
    // it is set.
    m_ocupado = false;
    // The scan itself, as if it had been read in the product field.
    escrever(produto, codigo);
    lerCampos();
    // escrever raises no signal, so the change handler is called by hand, just as textEdited would
    // have done for typed text.
    protegido([&] { m_logica->EdtProdutoPChange(codigo); });
    enter();
}

void EntradaItensTela::enter()
{
    // Processing an Enter can open dialogs that run their own event loop; a second Enter arriving
    // meanwhile is dropped instead of entering the item twice.
    if (m_ocupado)
        return;
    m_ocupado = true;
    lerCampos();
    // If the logic throws, this value remains and the switch falls to its default, which returns
    // to the product field.
    AposEnter r = AposEnter::Nada;
    protegido([&] { r = m_logica->EdtProdutoPEnter(); });
    m_ocupado = false;
    mostrar();
    switch (r) {
    case AposEnter::Quantidade:
        focar(campoQtd());
        break;
    case AposEnter::Observacao:
        focar(campoObs());
        break;
    case AposEnter::Concluir:
        // An empty product field concludes the sale, as F7 does.
        QCoreApplication::postEvent(&m_tela, new QKeyEvent(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier));
        break;
    default:
        focar(campoProduto());
        break;
    }
}

void EntradaItensTela::sairPreco()
{
    // Keeps focus changes caused while the item is being written, such as a message box opening,
    // from starting the exit handling again.
    m_ocupado = true;
    lerCampos();
    if (!m_logica->entrada.produto.trimmed().isEmpty())
        protegido([&] { m_logica->edtPrecoPExit(); });
    m_ocupado = false;
    mostrar();
}

void EntradaItensTela::escolherBusca()
{
    auto* busca = qobject_cast<QTableWidget*>(m_tela.componente(QStringLiteral("DBGridBuscaP")));
    lerCampos();
    m_logica->escolherDaBusca(busca->currentRow());
    mostrar();
    focar(campoProduto());
}

int EntradaItensTela::itemAtual() const
{
    const Modo m = m_tela.logica().modo();
    auto* grade = qobject_cast<QTableWidget*>(m_tela.componente(
        m == Modo::Restaurante ? QStringLiteral("DBGridR") : m == Modo::Delivery ? QStringLiteral("DBGridD")
                                                                                 : QStringLiteral("DBGridP")));
    const QList<ItemVenda>& itens = m_tela.logica().itens();
    const int linha = grade ? grade->currentRow() : -1;
    // Grid rows follow the order of itens(), but the item's own number is returned, not the row:
    // with items 1, 2 and 4, row 2 gives 4. With no valid row the last item is meant, and 0 stands
    // for an empty sale.
    if (linha >= 0 && linha < itens.size())
        return itens[linha].item;
    return itens.isEmpty() ? 0 : itens.last().item;
}

// True means the action belongs to item entry, even when it was refused or ended in a message; the
// screen should act on its own only after false.
bool EntradaItensTela::acao(Acao a)
{
    switch (a) {
    case Acao::DeletarItem: {
        const int item = itemAtual();
        protegido([&] { m_logica->btnDelItemClick(item); });
        focar(campoProduto());
        return true;
    }
    case Acao::Desconto:
        alterarPreco();
        return true;
    case Acao::RemoverItem:
        removerItem();
        return true;
    case Acao::BuscaAvancada:
        pesquisaAvancada();
        return true;
    default:
        return false;
    }
}

void EntradaItensTela::alterarPreco()
{
    if (!m_logica->descontoItemVisivel() || !m_tela.logica().visivel(QStringLiteral("btnDesconto")))
        return;
    const int item = itemAtual();
    const ItemVenda* atual = nullptr;
    for (const ItemVenda& i : m_tela.logica().itens())
        if (i.item == item)
            atual = &i;
    if (!atual)
        return;
    // Copied now because atual points into the sale's item list, which may be loaded again while
    // the authorisation or the dialog runs.
    const QString descricao = atual->descricao;
    const Currency preco = atual->preco;
    bool autorizado = false;
    protegido([&] { autorizado = m_logica->autorizarAlteracaoPreco(); });
    if (!autorizado)
        return;
    Tfrmdesconhecido d(&m_tela);
    d.lblProduto->setText(descricao);
    d.edtPreco->setText(formatar(preco, 2));
    m_tela.executarModal(d);
    // The item is named by its number, which stays meaningful if the list was reloaded while the
    // dialog was open.
    protegido([&] { m_logica->aplicarPrecoDigitado(item, d.edtPreco->text()); });
    focar(campoProduto());
}

void EntradaItensTela::pesquisaAvancada()
{
    TfrmPesquisa d(m_dados, &m_tela);
    m_tela.executarModal(d);
    // The chosen description is handled as if it had been typed in the product field, so it starts
    // the normal lookup. A blank one leaves the entry untouched.
    if (!d.vDescricao.trimmed().isEmpty()) {
        lerCampos();
        protegido([&] { m_logica->EdtProdutoPChange(d.vDescricao.trimmed()); });
        mostrar();
    }
    focar(campoProduto());
}

void EntradaItensTela::removerItem()
{
    // The dialog receives the logic itself and works on it directly, so nothing is read back here
    // after it closes.
    TFrmRemoveProduto d(m_dados, m_dialogos, *m_logica, &m_tela);
    m_tela.executarModal(d);
    focar(campoProduto());
}

void EntradaItensTela::buscaPreco()
{
    TFrmBuscaPreco d(m_dados, &m_tela);
    m_tela.executarModal(d);
    focar(campoProduto());
}

} // namespace quorel::pos
