// Screen translation: recording a screen's texts in TRADUTOR and applying the translations of
// the active language.
#include "app/shell/tradutor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTranslator>
#include <QVBoxLayout>
#include <functional>

namespace quorel {

namespace {

// Texts of Qt's file dialog that its pt_BR catalogue of this Qt release leaves in English (the
// file type column says "Folder").
class TradutorComplementar : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue is ever loaded into this translator, so the base class would report it as
    // empty. Returning false makes installTranslator() treat it as one that has texts to offer.
    bool isEmpty() const override { return false; }
    // Qt takes the first non-null answer among its installed translators, so the null string
    // returned for another context, or for a text absent from the table, passes the question on to
    // the next one.
    QString translate(const char* contexto, const char* texto, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0 && qstrcmp(contexto, "QFileIconProvider") != 0)
            return {};
        // The keys must match Qt's English source texts exactly. The %1 has to survive in the
        // translation because the caller fills it afterwards: "%1 File" with "txt" becomes
        // "Arquivo txt".
        static const QHash<QByteArray, QString> textos = {{"Folder", QStringLiteral("Pasta")},
                                                          {"Drive", QStringLiteral("Unidade")},
                                                          {"File", QStringLiteral("Arquivo")},
                                                          {"%1 File", QStringLiteral("Arquivo %1")}};
        return textos.value(QByteArray(texto));
    }
};

} // namespace

// LC_ALL outranks every other LC_ variable, so a Portuguese LC_TIME has no effect while a foreign
// LC_ALL is set. With LC_ALL=en_US.UTF-8 the value is copied to the categories below, LC_ALL is
// removed and LC_TIME becomes pt_BR.UTF-8.
void prepararLocalBrasileiro()
{
    // Qt reads the system locale (the file dialog's dates) from these variables once; a machine
    // in English or C would show "12 Dec". The C library keeps the machine's other categories.
    const QByteArray todos = qgetenv("LC_ALL");
    if (!todos.isEmpty() && !todos.startsWith("pt")) {
        // A category that already has its own value keeps it; only the empty ones inherit from
        // LC_ALL. The copy has to come before LC_ALL is unset, or those categories would fall back
        // to LANG.
        for (const char* v : {"LC_CTYPE", "LC_COLLATE", "LC_MESSAGES", "LC_NUMERIC", "LC_MONETARY"})
            if (qgetenv(v).isEmpty())
                qputenv(v, todos);
        qunsetenv("LC_ALL");
    }
    // Any Portuguese value is accepted, so a machine set to pt_PT keeps its own date format.
    if (!qgetenv("LC_TIME").startsWith("pt"))
        qputenv("LC_TIME", "pt_BR.UTF-8");
}

// The default locale and the complementary texts are put in place before the catalogue is looked
// for, so both stay in effect when the function returns false.
bool carregarTraducoesQt()
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    // Installed first, so Qt's catalogue (installed after it) is asked first.
    QCoreApplication::installTranslator(new TradutorComplementar(QCoreApplication::instance()));
    auto* qt = new QTranslator(QCoreApplication::instance());
    // "qt_pt_BR" gathers qtbase and the other modules' catalogues that Debian installs.
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The gathered catalogue is tried first; qtbase alone is the fallback and still covers the
    // standard widgets and dialogs.
    if (!qt->load(brasil, QStringLiteral("qt"), QStringLiteral("_"), pasta)
        && !qt->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"), pasta)) {
        // The translator has not been installed yet, so nothing else refers to it and it can be
        // deleted at once instead of waiting for its parent.
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

namespace {

constexpr int kTamanho = 50; // TELA, OBJETO and both texts are VARCHAR(50)

// A control without a name has no key to be recorded under. Qt gives many of its own helper
// widgets names starting with "qt_", such as the line edit inside a spin box, and their texts do
// not belong to the screen.
bool interno(const QObject* o)
{
    return o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_"));
}

// Visits every translatable text under `tela`: (object key, current text, setter).
void visitar(QWidget* tela, const std::function<void(const QString&, const QString&, const std::function<void(const QString&)>&)>& fn)
{
    // The search is recursive and covers non-widgets such as actions. `tela` itself is not among
    // its own children, so its window title is not visited. The list is built before the loop, so
    // a setter that creates or removes children does not disturb the iteration.
    for (QObject* o : tela->findChildren<QObject*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(o)) {
            // A password field's text is never recorded nor replaced.
            if (interno(e) || e->echoMode() != QLineEdit::Normal)
                continue;
            // The setter holds a bare pointer to the control and is meant to be called during the
            // visit, not stored for later.
            fn(e->objectName(), e->text(), [e](const QString& t) { e->setText(t); });
        } else if (auto* l = qobject_cast<QLabel*>(o)) {
            if (!interno(l))
                fn(l->objectName(), l->text(), [l](const QString& t) { l->setText(t); });
        } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            // Check boxes, radio buttons and tool buttons are covered too. The text includes the &
            // shortcut mark, so a translation must carry its own.
            if (!interno(b))
                fn(b->objectName(), b->text(), [b](const QString& t) { b->setText(t); });
        } else if (auto* tw = qobject_cast<QTabWidget*>(o)) {
            for (int i = 0; i < tw->count(); ++i) {
                QWidget* pagina = tw->widget(i);
                if (!pagina || interno(pagina))
                    continue;
                // The key is the page's name rather than its index, so a tab that changes position
                // keeps its translation.
                fn(pagina->objectName(), tw->tabText(i), [tw, pagina](const QString& t) {
                    // The index is looked up when the setter runs; it is -1 if the page has left
                    // the tab widget meanwhile.
                    const int j = tw->indexOf(pagina);
                    if (j >= 0)
                        tw->setTabText(j, t);
                });
            }
        } else if (auto* m = qobject_cast<QMenu*>(o)) {
            if (!interno(m))
                fn(m->objectName(), m->title(), [m](const QString& t) { m->setTitle(t); });
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            if (!interno(a) && !a->isSeparator())
                fn(a->objectName(), a->text(), [a](const QString& t) { a->setText(t); });
        } else if (auto* v = qobject_cast<QAbstractItemView*>(o)) {
            QAbstractItemModel* modelo = v->model();
            // A table's header is itself an item view over the same model. It has no name unless
            // one is given to it, so this test normally keeps its columns from being visited a
            // second time.
            if (interno(v) || !modelo)
                continue;
            for (int c = 0; c < modelo->columnCount(); ++c) {
                // The field name identifies the column, so reordering the columns in the model
                // does not detach the recorded texts. The displayed header cannot serve as the key
                // because translation replaces it.
                const QString campo = modelo->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
                if (campo.isEmpty())
                    continue;
                fn(v->objectName() + u'.' + campo, modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                   [modelo, c](const QString& t) { modelo->setHeaderData(c, Qt::Horizontal, t, Qt::DisplayRole); });
            }
        }
    }
}

} // namespace

// Recording and applying share visitar(), so both build the same keys for the same screen. A null
// screen gives an empty list.
QList<TextoTela> textosDaTela(QWidget* tela)
{
    QList<TextoTela> r;
    if (!tela)
        return r;
    visitar(tela, [&r](const QString& objeto, const QString& texto, const auto&) { r.append({objeto, texto}); });
    return r;
}

// With nothing to apply the walk over the controls is skipped. Texts without an entry are left as
// they are, and controls that share a name all receive the same translation.
void aplicarTextos(QWidget* tela, const QList<TextoTela>& traducoes)
{
    if (!tela || traducoes.isEmpty())
        return;
    QHash<QString, QString> mapa;
    // When `traducoes` repeats a key, the later entry replaces the earlier one.
    for (const TextoTela& t : traducoes)
        mapa.insert(t.objeto, t.texto);
    visitar(tela, [&mapa](const QString& objeto, const QString&, const std::function<void(const QString&)>& definir) {
        const auto it = mapa.constFind(objeto);
        if (it != mapa.constEnd())
            definir(*it);
    });
}

// --- logic -----------------------------------------------------------------------------------

TradutorLogica::TradutorLogica(TDados& dados)
    : m_dados(dados)
{
}

bool TradutorLogica::ativo()
{
    Dataset& e = m_dados.qry(QStringLiteral("qryEmpresa"));
    // The row already open in qryEmpresa is preferred, which saves a query on each screen
    // activation. The position is checked before the field is read, because an open dataset may
    // still have no current row.
    if (e.ativo() && !e.vazio() && e.posicao() >= 0 && e.posicao() < e.registros() && e.temCampo(QStringLiteral("MULTI_IDIOMA")))
        return e.texto(QStringLiteral("MULTI_IDIOMA")) == QLatin1String("S");
    // A missing company or a NULL flag becomes an empty string and counts as off. Trimming lets a
    // padded "S " count as on.
    return m_dados.Conexao.valor(QStringLiteral("SELECT MULTI_IDIOMA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

// Besides answering, this may open qryIdiomas. Once it is open its current row decides, so any
// code that moves that dataset also changes the active language.
int TradutorLogica::idiomaAtivo()
{
    Dataset& i = m_dados.qry(QStringLiteral("qryIdiomas"));
    if (!i.ativo()) {
        i.setOrdem(QStringLiteral("ORDER BY DESCRICAO"));
        i.abrir();
        i.primeiro();
    }
    if (i.vazio() || i.posicao() < 0 || i.posicao() >= i.registros())
        return 1;
    return int(i.inteiro(QStringLiteral("CODIGO")));
}

QList<std::pair<int, QString>> TradutorLogica::idiomas()
{
    QList<std::pair<int, QString>> r;
    // A separate query is used so that listing the languages does not move the current row of
    // qryIdiomas.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO FROM IDIOMAS ORDER BY DESCRICAO"));
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString()});
    return r;
}

// The language is a parameter rather than the active one, so the translator window can show
// another language. The screen name is cut to the column size just as cadastrar() cuts it, so a
// 60-character name still finds its rows.
QList<TradutorLogica::Linha> TradutorLogica::linhas(const QString& tela, int idioma)
{
    QList<Linha> r;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, OBJETO, TEXTO_PT_BR, TEXTO_TRADUZIDO FROM TRADUTOR "
                                                          "WHERE TELA = ? AND CODIGO_IDIOMA = ? ORDER BY CODIGO"),
                                           {tela.left(kTamanho), idioma});
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return r;
}

QList<TextoTela> TradutorLogica::traducoes(const QString& tela)
{
    QList<TextoTela> r;
    for (const Linha& l : linhas(tela, idiomaAtivo())) {
        // A freshly recorded row has no translation yet; leaving it out lets the control keep its
        // text instead of becoming blank.
        if (!l.textoTraduzido.trimmed().isEmpty())
            r.append({l.objeto, l.textoTraduzido});
    }
    return r;
}

// An existing row is left untouched even if the screen's text has changed since, so recording a
// screen again does not lose its translations. Each language has its own set of rows.
void TradutorLogica::cadastrar(const QString& tela, int idioma, const QString& objeto, const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return;
    // The lookup cuts the keys exactly as the INSERT does; otherwise a long name would never match
    // its stored row and would be recorded again each time.
    const QVariant existe = m_dados.Conexao.valor(
        QStringLiteral("SELECT 1 FROM TRADUTOR WHERE TELA = ? AND CODIGO_IDIOMA = ? AND OBJETO = ?"),
        {tela.left(kTamanho), idioma, objeto.left(kTamanho)});
    if (existe.isValid())
        return;
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("INSERT INTO TRADUTOR (CODIGO, CODIGO_IDIOMA, TELA, OBJETO, TEXTO_PT_BR) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {m_dados.Numerador(QStringLiteral("TRADUTOR")), idioma, tela.left(kTamanho),
                              objeto.left(kTamanho), texto.left(kTamanho)});
    t.commit();
}

// Saving an empty text effectively removes the translation, since traducoes() drops blank ones.
void TradutorLogica::traduzir(int codigo, const QString& texto)
{
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("UPDATE TRADUTOR SET TEXTO_TRADUZIDO = ? WHERE CODIGO = ?"),
                             {texto.left(kTamanho), codigo});
    t.commit();
}

// --- TDados ----------------------------------------------------------------------------------

void TDados::GetComponentes(QWidget* form)
{
    // The list is cleared even when there is no screen or translation is off, so entries from the
    // previous screen do not linger.
    aMenu.clear();
    if (!form)
        return;
    // Set before the flag is tested, since TfrmTradutor takes from vForm the screen whose rows it
    // lists.
    vForm = form->objectName();
    try {
        TradutorLogica l(*this);
        if (!l.ativo())
            return;
        aplicarTextos(form, l.traducoes(vForm));
    } catch (...) {
        // A screen keeps its design texts when the translations cannot be read.
    }
}

// Unlike GetComponentes(), database errors are passed on to the caller here.
void TDados::SetComponentes(QWidget* form)
{
    if (!form)
        return;
    TradutorLogica l(*this);
    if (!l.ativo())
        return;
    vForm = form->objectName();
    // One transaction spans the whole screen, so a failure partway does not commit only some of
    // its texts.
    Transacao t(Conexao);
    for (const TextoTela& x : textosDaTela(form))
        CadastraObjeto(vForm, x.objeto, x.texto);
    t.commit();
}

// The text is filed under the language active at the time of the call, which is looked up again
// for each text.
void TDados::CadastraObjeto(const QString& Formulario, const QString& objeto, const QString& texto)
{
    TradutorLogica l(*this);
    l.cadastrar(Formulario, l.idiomaAtivo(), objeto, texto);
}

// --- translator window -----------------------------------------------------------------------

TfrmTradutor::TfrmTradutor(TDados& dados, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados)
{
    setObjectName(QStringLiteral("frmTradutor"));
    setWindowTitle(QStringLiteral("Tradutor"));
    resize(640, 480);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    m_idioma = new QComboBox(this);
    m_idioma->setObjectName(QStringLiteral("cbIdioma"));
    topo->addWidget(m_idioma);
    topo->addStretch();
    raiz->addLayout(topo);
    m_grade = new QTableWidget(0, 2, this);
    m_grade->setObjectName(QStringLiteral("gridTradutor"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Texto Português"), QStringLiteral("Texto Traduzido")});
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    raiz->addWidget(m_grade);

    m_carregando = true;
    const int ativo = m_logica.idiomaAtivo();
    for (const auto& [codigo, descricao] : m_logica.idiomas())
        m_idioma->addItem(descricao, codigo);
    // findData() gives -1 when the active language is not in the list. The picker then has no
    // selection and Filtra() falls back to language 1.
    m_idioma->setCurrentIndex(m_idioma->findData(ativo));
    m_carregando = false;
    // activated is emitted for the user's choice only, not for setCurrentIndex(). Picking a
    // language here reloads the grid and leaves the active language alone.
    connect(m_idioma, &QComboBox::activated, this, [this](int) { Filtra(); });
    // itemChanged is also emitted when code fills the grid, so m_carregando must be raised during
    // loading or every row would be written back to the database.
    connect(m_grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (m_carregando || it->column() != 1)
            return;
        m_logica.traduzir(it->data(Qt::UserRole).toInt(), it->text());
    });
    Filtra();
}

void TfrmTradutor::Filtra()
{
    const QVariant v = m_idioma->currentData();
    const int idioma = v.isValid() ? v.toInt() : 1;
    // The rows are read before m_carregando is raised, so an exception here cannot leave the flag
    // set and later edits ignored.
    const auto linhas = m_logica.linhas(m_dados.vForm, idioma);
    m_carregando = true;
    m_grade->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        auto* pt = new QTableWidgetItem(linhas[i].textoPtBr);
        // Leaving out ItemIsEditable makes the Portuguese column read-only.
        pt->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grade->setItem(i, 0, pt);
        auto* tr = new QTableWidgetItem(linhas[i].textoTraduzido);
        // The row's CODIGO travels with the cell, and the itemChanged handler uses it to know
        // which record to update. setItem() takes ownership and deletes the item it replaces.
        tr->setData(Qt::UserRole, linhas[i].codigo);
        m_grade->setItem(i, 1, tr);
    }
    m_carregando = false;
}

} // namespace quorel
