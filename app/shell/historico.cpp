// "Histórico de Usuários": the user-activity log, filtered by period, company, user, screen,
// operation and record, with the details of the row under the cursor.
#include "app/shell/historico.h"

#include "app/forms/dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorel {

// Only references are kept, so dados and dialogos must outlive this object. No query runs until
// abrir or filtrar is called.
HistoricoLogica::HistoricoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void HistoricoLogica::abrir(const QDate& hoje)
{
    // A fresh Filtro drops company, user, screen, operation and record as well, so nothing chosen
    // in an earlier opening narrows the new one.
    m_filtro = Filtro {};
    // The period covers the whole month, not just the days up to hoje: 10/02/2024 gives 01/02/2024
    // to 29/02/2024, since daysInMonth accounts for leap years.
    m_filtro.inicio = QDate(hoje.year(), hoje.month(), 1);
    m_filtro.fim = QDate(hoje.year(), hoje.month(), hoje.daysInMonth());

    // Each list starts with an empty entry, which filtrar reads as "no condition". NULLs are
    // skipped because they would turn into a second empty entry.
    const auto distintos = [this](const char* sql) {
        QStringList r {QString()};
        QSqlQuery q = m_dados.Conexao.executar(QString::fromLatin1(sql));
        while (q.next())
            if (!q.value(0).isNull())
                r << q.value(0).toString();
        return r;
    };
    m_telas = distintos("SELECT DISTINCT TELA FROM LOG_MASTER ORDER BY 1");
    m_operacoes = distintos("SELECT DISTINCT OPERACAO FROM LOG_MASTER ORDER BY 1");

    m_usuarios.clear();
    QSqlQuery u = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, LOGIN FROM (SELECT USU.CODIGO, USU.LOGIN FROM USUARIOS USU "
                       "UNION SELECT 0 AS CODIGO, '<Todos>' AS LOGIN FROM RDB$DATABASE) ORDER BY CODIGO"));
    while (u.next())
        m_usuarios.append({u.value(0).toInt(), u.value(1).toString()});
    // Releases the cursor as soon as the list has been copied, before the next statement runs on
    // the same connection.
    u.finish();
    m_empresas.clear();
    // Sorting is by name here, not by code, so the position of the code 0 entry depends on how the
    // database orders "<" against the company names. Look it up by its code, not by index 0.
    // Negative codes are left out.
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, FANTASIA FROM (SELECT E.CODIGO, E.FANTASIA FROM EMPRESA E "
                       "UNION SELECT 0 AS CODIGO, '<todas as empresas>' AS FANTASIA FROM RDB$DATABASE) "
                       "WHERE CODIGO >= 0 ORDER BY FANTASIA"));
    while (e.next())
        m_empresas.append({e.value(0).toInt(), e.value(1).toString()});
    e.finish();
    filtrar();
}

// Builds the WHERE clause from the filter fields that are set and replaces m_linhas with the
// result, newest entries first. References obtained from linhas() refer to the same list and see
// the new rows.
bool HistoricoLogica::filtrar()
{
    // Emptied before the period is checked, so a refused filter cannot leave the rows of the
    // previous one on view.
    m_linhas.clear();
    if (!m_filtro.inicio.isValid() || !m_filtro.fim.isValid()) {
        m_dialogos.mensagem(QStringLiteral("Informe um período válido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Every condition binds its value: names with quotes and any typed record are safe.
    QString onde;
    // The placeholders are positional, so values must be appended in the order their conditions
    // join onde. Company 3 with screen "X" gives " AND LOG.FK_EMPRESA = ? AND LOG.TELA = ?" and
    // the list inicio, fim, 3, "X". The two dates come first because BETWEEN precedes onde in the
    // statement.
    QVariantList p {m_filtro.inicio, m_filtro.fim};
    if (m_filtro.empresa != 0) {
        onde += QStringLiteral(" AND LOG.FK_EMPRESA = ?");
        p << m_filtro.empresa;
    }
    if (m_filtro.usuario != 0) {
        onde += QStringLiteral(" AND LOG.FK_USUARIO = ?");
        p << m_filtro.usuario;
    }
    if (!m_filtro.tela.isEmpty()) {
        onde += QStringLiteral(" AND LOG.TELA = ?");
        p << m_filtro.tela;
    }
    if (!m_filtro.operacao.isEmpty()) {
        onde += QStringLiteral(" AND LOG.OPERACAO = ?");
        p << m_filtro.operacao;
    }
    // A record made only of blanks counts as not filled in and adds no condition.
    if (!m_filtro.registro.trimmed().isEmpty()) {
        onde += QStringLiteral(" AND LOG.REGISTRO = ?");
        p << m_filtro.registro;
    }
    // The LEFT JOIN keeps log entries whose user no longer has a row in USUARIOS; their login
    // comes back NULL and is stored as an empty string. An inner join would drop them from the
    // log.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT LOG.CODIGO, LOG.DATA, LOG.HORA, USU.LOGIN, LOG.TELA, LOG.OPERACAO, LOG.REGISTRO, LOG.DESCRICAO "
                       "FROM LOG_MASTER LOG LEFT JOIN USUARIOS USU ON USU.CODIGO = LOG.FK_USUARIO "
                       "WHERE LOG.DATA BETWEEN ? AND ?")
            + onde + QStringLiteral(" ORDER BY LOG.DATA DESC, LOG.HORA DESC, USU.LOGIN"),
        p);
    while (q.next()) {
        // Filled by position: the SELECT columns 0 to 7 must stay in the same order as the fields
        // of Linha.
        m_linhas.append({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toTime(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()});
    }
    return true;
}

// The period and the record are left as they are and still restrict the rows that the closing
// filtrar loads.
void HistoricoLogica::limpar()
{
    m_filtro.empresa = 0;
    m_filtro.usuario = 0;
    m_filtro.tela.clear();
    m_filtro.operacao.clear();
    filtrar();
}

// Each LOG_DETALHE row becomes one line of text, in CODIGO order. A log entry without details
// gives an empty string.
QString HistoricoLogica::detalhes(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT HISTORICO FROM LOG_DETALHE WHERE LOG_MASTER = ? ORDER BY CODIGO"), {codigo});
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r.join(u'\n');
}

// --- window ----------------------------------------------------------------------------------

TfrmHistorico_usuario::TfrmHistorico_usuario(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_logica(dados, dialogos)
{
    setObjectName(QStringLiteral("frmHistorico_usuario"));
    setWindowTitle(QStringLiteral("Histórico de Usuários"));
    resize(900, 600);
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Filtrar Histórico"), this);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(grupo);
    m_tela = new QComboBox(grupo);
    m_tela->setObjectName(QStringLiteral("cbTela"));
    m_operacao = new QComboBox(grupo);
    m_operacao->setObjectName(QStringLiteral("cbOperacao"));
    m_inicio = new QDateEdit(grupo);
    m_inicio->setObjectName(QStringLiteral("MaskInicio"));
    m_fim = new QDateEdit(grupo);
    m_fim->setObjectName(QStringLiteral("MaskFim"));
    // Both ends of the period get the same format and a drop-down calendar.
    for (QDateEdit* d : {m_inicio, m_fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(m_inicio);
    periodo->addWidget(m_fim);
    m_usuario = new QComboBox(grupo);
    m_usuario->setObjectName(QStringLiteral("cbUsuario"));
    m_empresa = new QComboBox(grupo);
    m_empresa->setObjectName(QStringLiteral("cbEmpresa"));
    m_registro = new QLineEdit(grupo);
    m_registro->setObjectName(QStringLiteral("edtReg"));
    form->addRow(QStringLiteral("Tela"), m_tela);
    form->addRow(QStringLiteral("Operação"), m_operacao);
    form->addRow(QStringLiteral("Período"), periodo);
    form->addRow(QStringLiteral("Usuário"), m_usuario);
    form->addRow(QStringLiteral("Empresa"), m_empresa);
    form->addRow(QStringLiteral("Registro"), m_registro);
    auto* botoes = new QHBoxLayout;
    auto* filtrarBtn = new QPushButton(QStringLiteral("Filtrar"), grupo);
    filtrarBtn->setObjectName(QStringLiteral("btnFiltrar"));
    auto* limparBtn = new QPushButton(QStringLiteral("Limpar"), grupo);
    limparBtn->setObjectName(QStringLiteral("btnLimpar"));
    botoes->addWidget(filtrarBtn);
    botoes->addWidget(limparBtn);
    form->addRow(botoes);
    raiz->addWidget(grupo);

    auto* paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("PageControl1"));
    m_grade = new QTableWidget(0, 7, paginas);
    m_grade->setObjectName(QStringLiteral("gridLog"));
    // titulos, campos and the valores array in mostrarLinhas describe the same seven columns and
    // must keep the same order and length.
    const QStringList titulos = {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Usuário"), QStringLiteral("Tela"),
                                 QStringLiteral("Operação"), QStringLiteral("Registro"), QStringLiteral("Descrição")};
    const QStringList campos = {QStringLiteral("DATA"), QStringLiteral("HORA"), QStringLiteral("LOGIN"), QStringLiteral("TELA"),
                                QStringLiteral("OPERACAO"), QStringLiteral("REGISTRO"), QStringLiteral("DESCRICAO")};
    m_grade->setHorizontalHeaderLabels(titulos);
    // Each column header also carries its database field name under Qt::UserRole, beside the
    // visible title, so a column can be identified without relying on the translated text.
    for (int i = 0; i < campos.size(); ++i)
        m_grade->model()->setHeaderData(i, Qt::Horizontal, campos[i], Qt::UserRole);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_grade->setObjectName(QStringLiteral("gridLog"));
    auto* lista = new QWidget(paginas);
    lista->setObjectName(QStringLiteral("TabLista"));
    (new QVBoxLayout(lista))->addWidget(m_grade);
    paginas->addTab(lista, QStringLiteral("Lista de Movimentações"));
    auto* det = new QWidget(paginas);
    det->setObjectName(QStringLiteral("TabDetalhes"));
    m_detalhes = new QPlainTextEdit(det);
    m_detalhes->setObjectName(QStringLiteral("memoDetalhes"));
    m_detalhes->setReadOnly(true);
    (new QVBoxLayout(det))->addWidget(m_detalhes);
    paginas->addTab(det, QStringLiteral("Detalhes"));
    raiz->addWidget(paginas);

    connect(filtrarBtn, &QPushButton::clicked, this, &TfrmHistorico_usuario::filtrar);
    connect(limparBtn, &QPushButton::clicked, this, &TfrmHistorico_usuario::limpar);
    // Follows the cursor whether it moves by mouse, by keyboard or by setCurrentCell. The four
    // indexes are ignored because mostrarDetalhes asks the grid for its current row.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { mostrarDetalhes(); });
}

// Loads the lists and the first result on the first show only. Showing the window again after
// hiding it keeps the filter and rows as the user left them.
void TfrmHistorico_usuario::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Has to run before the controls are filled: it sets the period and loads the lists copied
    // below.
    m_logica.abrir();
    const auto& f = m_logica.filtro();
    m_inicio->setDate(f.inicio);
    m_fim->setDate(f.fim);
    m_tela->clear();
    // The first item added to an empty combo box becomes current, so the empty entry is selected
    // and no screen is filtered.
    m_tela->addItems(m_logica.telas());
    m_operacao->clear();
    m_operacao->addItems(m_logica.operacoes());
    m_usuario->clear();
    for (const auto& u : m_logica.usuarios())
        m_usuario->addItem(u.texto, u.codigo);
    m_usuario->setCurrentIndex(m_usuario->findData(0));
    m_empresa->clear();
    for (const auto& x : m_logica.empresas())
        m_empresa->addItem(x.texto, x.codigo);
    m_empresa->setCurrentIndex(m_empresa->findData(0));
    mostrarLinhas();
}

// Copies every control into the logic's filter, so it must run before each query started from the
// window. A combo box with no current item yields an invalid QVariant, which toInt turns into 0,
// meaning no restriction.
void TfrmHistorico_usuario::lerFiltro()
{
    auto& f = m_logica.filtro();
    f.inicio = m_inicio->date();
    f.fim = m_fim->date();
    f.tela = m_tela->currentText();
    f.operacao = m_operacao->currentText();
    f.usuario = m_usuario->currentData().toInt();
    f.empresa = m_empresa->currentData().toInt();
    f.registro = m_registro->text();
}

// The result of the logic's filtrar is not needed: on a refused period its list is already empty,
// so mostrarLinhas clears the grid and the details.
void TfrmHistorico_usuario::filtrar()
{
    lerFiltro();
    m_logica.filtrar();
    mostrarLinhas();
}

void TfrmHistorico_usuario::limpar()
{
    // Read first so that dates and record typed since the last search survive the clearing. The
    // combo values read here are then reset by the logic, and the controls below are brought into
    // line with it.
    lerFiltro();
    m_logica.limpar();
    m_tela->setCurrentIndex(0);
    m_operacao->setCurrentIndex(0);
    m_usuario->setCurrentIndex(m_usuario->findData(0));
    m_empresa->setCurrentIndex(m_empresa->findData(0));
    mostrarLinhas();
}

void TfrmHistorico_usuario::mostrarLinhas()
{
    const auto& linhas = m_logica.linhas();
    m_grade->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        const QString valores[] = {l.data.toString(QStringLiteral("dd/MM/yyyy")), l.hora.toString(QStringLiteral("HH:mm:ss")),
                                   l.login, l.tela, l.operacao, l.registro, l.descricao};
        for (int c = 0; c < 7; ++c) {
            // The grid owns the items, and setItem deletes the one it replaces, so refilling does
            // not leak.
            auto* it = new QTableWidgetItem(valores[c]);
            // Only column 0 carries the log code; mostrarDetalhes reads it from there whichever
            // column the cursor is in.
            if (c == 0)
                it->setData(Qt::UserRole, l.codigo);
            m_grade->setItem(i, c, it);
        }
    }
    if (!linhas.isEmpty())
        m_grade->setCurrentCell(0, 0);
    // Needed even after setCurrentCell: when the cursor was already at row 0, column 0, no signal
    // is emitted although the row now holds another entry. With no rows, this call clears the old
    // details.
    mostrarDetalhes();
}

void TfrmHistorico_usuario::mostrarDetalhes()
{
    const int linha = m_grade->currentRow();
    // currentRow is -1 on an empty grid, and a row just added by setRowCount has no items until
    // the loop fills it.
    if (linha < 0 || !m_grade->item(linha, 0)) {
        m_detalhes->clear();
        return;
    }
    m_detalhes->setPlainText(m_logica.detalhes(m_grade->item(linha, 0)->data(Qt::UserRole).toInt()));
}

void TfrmHistorico_usuario::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // ActivationChange arrives both on gaining and on losing activation; the second test keeps
    // only the gain.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_dados.GetComponentes(this);
}

} // namespace quorel
