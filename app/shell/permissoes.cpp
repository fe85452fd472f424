// Screens and permissions: TELAS from the menu, PEMISSOES per user and screen, the rights a
// screen applies to its buttons, and the permissions screen's logic.
#include "app/shell/permissoes.h"

#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QSet>
#include <QSqlQuery>

namespace quorel {

namespace {

const QString kSeparador = QStringLiteral("-");

// True when the dataset is open, has rows and its cursor stands on one of them. InserePermissoes
// relies on this before it reads a user's code, because a cursor past the last row has no code to
// give.
bool posicionado(Dataset& ds)
{
    return ds.ativo() && !ds.vazio() && ds.posicao() >= 0 && ds.posicao() < ds.registros();
}

// The database error is tried first, then the program's own error type. Whatever is left gives its
// what() text, read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const ErroBanco*>(&e))
        return b->mensagem();
    if (const auto* x = dynamic_cast<const Erro*>(&e))
        return x->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

// CHAR flags read by plain queries come padded with blanks: they are trimmed before comparing.

QString RemoveAcento(const QString& texto)
{
    // Both strings must keep the same length and order, since sem is read at the index found in
    // com: "ç" stands at index 12, where sem holds "c".
    static const QString com = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString sem = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString r = texto;
    for (QChar& c : r) {
        const qsizetype i = com.indexOf(c);
        if (i >= 0)
            c = sem.at(i);
    }
    return r;
}

// The first pass numbers the menu-bar menus in list order and notes the parent of the other items;
// the second climbs those parents. With menus A and B, an item x in B and an item y under x, the
// result is A {0, 0}, B {0, 1}, x {1, 1} and y {2, 1}.
QHash<QString, PosicaoMenu> posicoesDoMenu(const QList<ItemMenu>& itens)
{
    QHash<QString, PosicaoMenu> r;
    QHash<QString, QString> pais;
    int barra = 0;
    for (const ItemMenu& i : itens) {
        if (i.pai.isEmpty()) {
            r.insert(i.nome, {0, barra++});
        } else {
            pais.insert(i.nome, i.pai);
        }
    }
    // Deeper items take their level and menu-bar position from their chain of parents.
    for (const ItemMenu& i : itens) {
        if (i.pai.isEmpty())
            continue;
        int nivel = 0;
        QString atual = i.nome;
        // The bound on nivel ends the climb after at most five steps, so parent names that form a
        // loop cannot hang it.
        while (pais.contains(atual) && nivel <= 4) {
            atual = pais.value(atual);
            ++nivel;
        }
        // An item whose chain does not end at a menu-bar menu, or that lies deeper than level 3,
        // gets no entry. Callers therefore test for presence before they use a position.
        const auto raiz = r.constFind(atual);
        if (raiz == r.constEnd() || raiz->nivel != 0 || nivel > 3)
            continue;
        // raiz is read while the argument is built, before insert() can rehash the table and
        // invalidate the iterator.
        r.insert(i.nome, {nivel, raiz->pai});
    }
    return r;
}

// An item already known by name keeps its CODIGO, so the PEMISSOES rows that point to it through
// FKTELA stay attached. The shared qryTelas is refreshed after the commit, and only if somebody
// had it open.
void InsereTela(TDados& dados, const QList<ItemMenu>& itens)
{
    const QHash<QString, PosicaoMenu> pos = posicoesDoMenu(itens);
    try {
        Transacao t(dados.Conexao);
        // The screens already registered, by their exact (case-sensitive) item name.
        QHash<QString, int> registradas;
        {
            // Where two rows carry the same name, the ascending order and the contains() test keep
            // the lowest code. The block also ends this query before the writes start.
            QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, TELA FROM TELAS ORDER BY CODIGO"));
            while (q.next()) {
                const QString tela = q.value(1).toString();
                if (!registradas.contains(tela))
                    registradas.insert(tela, q.value(0).toInt());
            }
        }
        const QString sql = QStringLiteral("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NIVEL, PAI, NOME, FLAG) "
                                           "VALUES (?, ?, ?, ?, ?, ?) MATCHING (CODIGO)");
        // Going level by level gives new keys to the menu-bar menus first, then to the items below
        // them, in menu order within a level.
        for (int nivel = 0; nivel <= 3; ++nivel) {
            for (const ItemMenu& i : itens) {
                const auto p = pos.constFind(i.nome);
                if (i.nome.isEmpty() || p == pos.constEnd() || p->nivel != nivel)
                    continue;
                int codigo = registradas.value(i.nome, 0);
                // A separator without a row gets none. A new code is noted at once, so a second
                // item with the same name reuses it and does not add another row.
                if (!registradas.contains(i.nome)) {
                    if (i.legenda == kSeparador)
                        continue;
                    codigo = dados.Numerador(QStringLiteral("TELAS"));
                    registradas.insert(i.nome, codigo);
                }
                // FLAG 'S' is the resting value. AjustaMenu depends on it, because it tells
                // current rows from old ones by a temporary '*'.
                dados.Conexao.executar(sql, {codigo, i.nome, nivel, p->pai, RemoveAcento(i.legenda).left(100), QStringLiteral("S")});
            }
        }
        t.commit();
    } catch (const std::exception& e) {
        // Whatever failed inside the transaction leaves as an Erro that carries the readable text,
        // so the caller has one type to handle for it.
        throw Erro(mensagemDe(e));
    }
    Dataset& telas = dados.qry(QStringLiteral("qryTelas"));
    if (telas.ativo())
        telas.reabrir();
}

// Gives each user a PEMISSOES row for each screen that still lacks one; rows already there are not
// touched. It has to follow InsereTela, or new screens would get no rows. The outer loop must walk
// qryUsuarios itself, since InserePermissoes takes the user from that cursor.
void TDados::AjustaPermissoes()
{
    // Both queries are shared, so a filter left by another use is cleared first: it would hide
    // screens or users, and they would be left without rows.
    Dataset& telas = qry(QStringLiteral("qryTelas"));
    telas.setWhere({});
    telas.setOrdem({});
    telas.reabrir();
    Dataset& usuarios = qry(QStringLiteral("qryUsuarios"));
    usuarios.setWhere({});
    usuarios.setOrdem(QStringLiteral("ORDER BY LOGIN"));
    usuarios.reabrir();

    // Every missing row of one pass is written together.
    Transacao t(Conexao);
    for (usuarios.primeiro(); !usuarios.eof(); usuarios.proximo()) {
        // The codes a user already has are read once into a set. With screens 1, 2 and 3 and rows
        // for 1 and 3, only screen 2 is inserted.
        QSet<int> existentes;
        QSqlQuery q = Conexao.executar(QStringLiteral("SELECT FKTELA FROM PEMISSOES WHERE FKUSUARIO = ?"),
                                       {usuarios.valor(QStringLiteral("CODIGO"))});
        while (q.next())
            existentes.insert(q.value(0).toInt());
        // Releases the cursor before InserePermissoes inserts into the table it was reading.
        q.finish();
        for (telas.primeiro(); !telas.eof(); telas.proximo()) {
            const int codigoTela = int(telas.inteiro(QStringLiteral("CODIGO")));
            if (!existentes.contains(codigoTela))
                InserePermissoes(codigoTela);
        }
    }
    t.commit();
    // The users query is left on the logged-in user, so whatever reads "the current user" of it
    // afterwards (the dashboard switch) reads that user's row.
    usuarios.localizar(QStringLiteral("CODIGO"), idUsuario);
}

// Adds the rights row of one screen for the user on which qryUsuarios stands, and does nothing
// when it stands on none. It opens no transaction of its own; AjustaPermissoes holds one around
// the whole pass.
void TDados::InserePermissoes(int aTela)
{
    Dataset& usuarios = qry(QStringLiteral("qryUsuarios"));
    if (!posicionado(usuarios))
        return;
    // The only user of a new installation gets every right; later users and screens start with
    // none.
    const int total = Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS")).toInt();
    const QString f = total == 1 ? QStringLiteral("S") : QStringLiteral("N");
    Conexao.executar(QStringLiteral("INSERT INTO PEMISSOES (FKUSUARIO, FKTELA, VISUALIZAR, EXCLUIR, EDITAR, INCLUIR, VISIVEL) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {usuarios.valor(QStringLiteral("CODIGO")), aTela, f, f, f, f, f});
}

// Writes the form's name as GRUPO on the row of the item in aMenu, so aMenu must already hold that
// item's name when this is called.
void TDados::UpdateTela(const QString& aForm)
{
    try {
        Transacao t(Conexao);
        Conexao.executar(QStringLiteral("UPDATE TELAS SET GRUPO = ? WHERE TELA = ?"), {aForm, aMenu});
        t.commit();
    } catch (...) {
        // The screen then reads its rights by a GRUPO that may be stale.
    }
}

// Leaves qryPermissoesBotao open on the logged-in user's rights for the screens of this GRUPO,
// ready for direitosDaTela. UpdateTela has to run before it, because the filter looks for the
// GRUPO written there.
void TDados::Habilitacoes(const QString& aMenuItem, const QString& aForm)
{
    Q_UNUSED(aMenuItem); // every caller passes aMenu, which UpdateTela reads
    UpdateTela(aForm);
    Dataset& b = qry(QStringLiteral("qryPermissoesBotao"));
    b.fechar();
    b.setWhere(QStringLiteral("WHERE T.GRUPO = :GRUPO AND P.FKUSUARIO = :USUARIO"));
    b.setParametro(QStringLiteral("GRUPO"), aForm);
    b.setParametro(QStringLiteral("USUARIO"), idUsuario);
    b.abrir();
}

// A closed or empty query leaves all four rights false, so a screen without a rights row grants
// nothing.
Direitos direitosDaTela(TDados& dados)
{
    Direitos d;
    Dataset& b = dados.qry(QStringLiteral("qryPermissoesBotao"));
    if (!b.ativo() || b.vazio())
        return d;
    b.primeiro();
    const auto s = [&b](const char* c) { return b.texto(QString::fromLatin1(c)) == QLatin1String("S"); };
    d.visualizar = s("VISUALIZAR");
    d.incluir = s("INCLUIR");
    d.editar = s("EDITAR");
    d.excluir = s("EXCLUIR");
    return d;
}

// Rows that share a screen name are joined with "or": 'N' and 'S' give true in either order.
QHash<QString, bool> direitosDeVer(TDados& dados, int usuario)
{
    QHash<QString, bool> r;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT TE.TELA, PE.VISUALIZAR FROM PEMISSOES PE "
                                                        "LEFT JOIN TELAS TE ON TE.CODIGO = PE.FKTELA WHERE PE.FKUSUARIO = ?"),
                                         {usuario});
    while (q.next()) {
        // The LEFT JOIN also returns rights whose screen is gone from TELAS; they have no name to
        // serve as a key.
        if (q.value(0).isNull())
            continue;
        const QString tela = q.value(0).toString();
        r.insert(tela, r.value(tela, false) || q.value(1).toString().trimmed() == QLatin1String("S"));
    }
    return r;
}

// Reads and combines but writes nothing. Without the right, a menu-bar menu comes out hidden yet
// enabled, while a deeper item keeps its own visibility and comes out disabled.
// PrincipalLogica::podeVer depends on this split.
QList<EstadoMenu> HabilitaMenus(TDados& dados, const QList<ItemMenu>& itens, int usuario)
{
    const QHash<QString, PosicaoMenu> pos = posicoesDoMenu(itens);
    const QHash<QString, bool> ver = direitosDeVer(dados, usuario);
    QList<EstadoMenu> r;
    for (const ItemMenu& i : itens) {
        const auto p = pos.constFind(i.nome);
        if (i.nome.isEmpty() || p == pos.constEnd() || i.legenda == kSeparador)
            continue;
        EstadoMenu e;
        e.nome = i.nome;
        e.nivel = p->nivel;
        const bool direito = ver.value(i.nome, false);
        if (p->nivel == 0) {
            // A menu-bar menu is shown only with the right: without a row it stays hidden too.
            e.visivel = direito;
            e.habilitado = true;
        } else {
            e.visivel = i.visivel;
            e.habilitado = direito;
        }
        r << e;
    }
    return r;
}

// Both names must match the object names letter for letter, capitals included, because
// aplicarMenus searches by them.
const QList<std::pair<QString, QString>>& botoesDoMenu()
{
    static const QList<std::pair<QString, QString>> tabela = {
        {QStringLiteral("btnPessoas"), QStringLiteral("MnPessoas")},
        {QStringLiteral("btnProdutos"), QStringLiteral("MNProdutos")},
        {QStringLiteral("btnPagar"), QStringLiteral("MNCP")},
        {QStringLiteral("btnReceber"), QStringLiteral("MnCR")},
        {QStringLiteral("btnCaixa"), QStringLiteral("MnCaixa")},
        {QStringLiteral("btnCompra"), QStringLiteral("MnCompra")},
        {QStringLiteral("btnOrcamento"), QStringLiteral("MnOramento")},
        {QStringLiteral("BtnPedidoVenda"), QStringLiteral("MNVendas")},
        {QStringLiteral("btnPedidoWeb"), QStringLiteral("MNPedidosWeb")},
        {QStringLiteral("btnOS"), QStringLiteral("MNServicos")},
        {QStringLiteral("btnPDV"), QStringLiteral("MnPDV")},
        {QStringLiteral("btnNFe"), QStringLiteral("MnNFe")},
        {QStringLiteral("btnMDFe"), QStringLiteral("MnMDFe")},
        {QStringLiteral("BtnCTe"), QStringLiteral("MNCTe")},
        {QStringLiteral("btnBackup"), QStringLiteral("MnBackup")},
    };
    return tabela;
}

// Marks the rows of the present items with '*', deletes the rows whose FLAG holds another value,
// then puts 'S' back. The steps must keep this order and share one transaction, or a half-done
// pass could leave marks behind.
void AjustaMenu(TDados& dados, const QList<ItemMenu>& itens)
{
    const QHash<QString, PosicaoMenu> pos = posicoesDoMenu(itens);
    {
        Transacao t(dados.Conexao);
        for (const ItemMenu& i : itens) {
            // Separators and items without a position stay unmarked, so they do not protect a row
            // from the delete below.
            if (i.legenda == kSeparador || i.nome.isEmpty() || !pos.contains(i.nome))
                continue;
            dados.Conexao.executar(QStringLiteral("UPDATE TELAS SET FLAG = '*' WHERE TELA = ?"), {i.nome});
        }
        dados.Conexao.executar(QStringLiteral("DELETE FROM TELAS WHERE FLAG <> '*'"));
        // Rights of screens that no longer exist would show as nameless rows.
        dados.Conexao.executar(
            QStringLiteral("DELETE FROM PEMISSOES PE WHERE NOT EXISTS (SELECT 1 FROM TELAS TE WHERE TE.CODIGO = PE.FKTELA)"));
        // Without this reset, old marks would protect the rows of items removed from the menu
        // before the next run.
        dados.Conexao.executar(QStringLiteral("UPDATE TELAS SET FLAG = 'S'"));
        t.commit();
    }
    Dataset& telas = dados.qry(QStringLiteral("qryTelas"));
    if (telas.ativo())
        telas.reabrir();
    dados.dialogos().mensagem(QStringLiteral("Menu Ajusta com sucesso!"));
}

// --- permissions screen ----------------------------------------------------------------------

PermissoesLogica::PermissoesLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void PermissoesLogica::abrir()
{
    m_usuarios.clear();
    QSqlQuery u = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, LOGIN FROM USUARIOS ORDER BY LOGIN"));
    while (u.next())
        m_usuarios.append({u.value(0).toInt(), u.value(1).toString()});
    u.finish();
    // Tab n is turned back into PAI n - 1 by recarregar, so this list must follow PAI, and the
    // menu-bar menus must be numbered from 0 without a gap.
    m_abas = {QStringLiteral("Todos")};
    QSqlQuery t = m_dados.Conexao.executar(QStringLiteral("SELECT TELA FROM TELAS WHERE NIVEL = 0 ORDER BY PAI"));
    while (t.next())
        m_abas << t.value(0).toString().mid(2);
    m_aba = 0;
    // The user and the tab must both be set before recarregar, which filters by them. Without
    // users the code is 0.
    m_usuario = m_usuarios.isEmpty() ? 0 : m_usuarios.first().first;
    recarregar();
}

void PermissoesLogica::selecionarUsuario(int codigo)
{
    m_usuario = codigo;
    recarregar();
}

void PermissoesLogica::selecionarAba(int indice)
{
    m_aba = indice < 0 ? 0 : indice;
    recarregar();
}

void PermissoesLogica::recarregar()
{
    m_linhas.clear();
    QString sql = QStringLiteral("SELECT PE.FKTELA, TE.NOME, TE.PAI, PE.VISUALIZAR, PE.INCLUIR, PE.EDITAR, PE.EXCLUIR "
                                 "FROM PEMISSOES PE LEFT JOIN TELAS TE ON TE.CODIGO = PE.FKTELA WHERE PE.FKUSUARIO = ?");
    QVariantList p {m_usuario};
    if (m_aba > 0) {
        sql += QStringLiteral(" AND TE.PAI = ?");
        p << m_aba - 1;
    }
    sql += QStringLiteral(" ORDER BY TE.NOME");
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    while (q.next()) {
        m_linhas.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString().trimmed(),
                         q.value(4).toString().trimmed(), q.value(5).toString().trimmed(), q.value(6).toString().trimmed()});
    }
}

// A column name cannot be a bound parameter, so it goes into the SQL text. It comes from this
// fixed list and not from input.
QString PermissoesLogica::nomeColuna(Coluna c)
{
    switch (c) {
    case Coluna::Visualizar:
        return QStringLiteral("VISUALIZAR");
    case Coluna::Incluir:
        return QStringLiteral("INCLUIR");
    case Coluna::Editar:
        return QStringLiteral("EDITAR");
    case Coluna::Excluir:
        return QStringLiteral("EXCLUIR");
    }
    return {};
}

// The row is an index into the list as last loaded; one outside it is ignored. The value in memory
// changes after the commit, so a failed write leaves it equal to the database.
void PermissoesLogica::alternar(int linha, Coluna coluna)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    Linha& l = m_linhas[linha];
    QString* v = coluna == Coluna::Visualizar ? &l.visualizar
        : coluna == Coluna::Incluir           ? &l.incluir
        : coluna == Coluna::Editar            ? &l.editar
                                              : &l.excluir;
    const QString novo = *v == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("UPDATE PEMISSOES SET %1 = ? WHERE FKUSUARIO = ? AND FKTELA = ?").arg(nomeColuna(coluna)),
                             {novo, m_usuario, l.fktela});
    t.commit();
    *v = novo;
}

// Touches just the rows now loaded, that is, the selected user under the selected tab. They are
// written in one transaction, and the list is read again once that has closed.
void PermissoesLogica::marcarTodos(Coluna coluna, bool marcado)
{
    const QString v = marcado ? QStringLiteral("S") : QStringLiteral("N");
    {
        Transacao t(m_dados.Conexao);
        for (const Linha& l : std::as_const(m_linhas)) {
            m_dados.Conexao.executar(
                QStringLiteral("UPDATE PEMISSOES SET %1 = ? WHERE FKUSUARIO = ? AND FKTELA = ?").arg(nomeColuna(coluna)),
                {v, m_usuario, l.fktela});
        }
        t.commit();
    }
    recarregar();
}

} // namespace quorel
