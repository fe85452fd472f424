/*
 * Builds the widgets and key handling that the transport editors and import windows inherit.
 * montarTeclas fills m_botoes and keyPressEvent consults it, so a key other than F12 reaches the
 * subclass's acao only once its button exists. In the import window criarCampos must run before
 * posicionar and mostrarModo, which use the widgets it creates.
 */
#include "desks/transport/janelas_mesa.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "desks/transport/telas_transporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace quorel::transporte {

EditorDaMesa::EditorDaMesa(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
}

QHBoxLayout* EditorDaMesa::montarTeclas(bool remetente)
{
    static const QList<QPair<int, QString>> kTeclas {
        {Qt::Key_F2, QStringLiteral("Gravar")},
        {Qt::Key_F3, QStringLiteral("Transmitir")},
        {Qt::Key_F4, QStringLiteral("Imprimir")},
        {Qt::Key_F5, QStringLiteral("Importar")},
        {Qt::Key_F6, QStringLiteral("Destinatário")},
        {Qt::Key_F7, QStringLiteral("Transportador")},
        {Qt::Key_F8, QStringLiteral("Veículos")},
        {Qt::Key_F9, QStringLiteral("Remetente")},
        {Qt::Key_F12, QStringLiteral("Sair")},
    };
    auto* barra = new QHBoxLayout;
    for (const auto& [tecla, texto] : kTeclas) {
        // Skipping F9 here also keeps it out of m_botoes, so keyPressEvent will not pass that key
        // to acao.
        if (tecla == Qt::Key_F9 && !remetente)
            continue;
        // Qt numbers the function keys consecutively, so F12 gives 11 + 1 and the caption "F12 |".
        QPushButton* b = botaoTecla(QStringLiteral("F%1 |").arg(tecla - Qt::Key_F1 + 1), texto, this);
        m_botoes.insert(tecla, b);
        barra->addWidget(b);
        // The lambda takes its own copy of the key; before C++20 a structured binding cannot be
        // captured by name.
        connect(b, &QPushButton::clicked, this, [this, t = tecla] {
            if (t == Qt::Key_F12) {
                if (m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"), QStringLiteral("Confirmação")))
                    accept();
                return;
            }
            acao(t);
        });
    }
    return barra;
}

void EditorDaMesa::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    // F12 is tested first because m_botoes holds it too and would send it to acao.
    if (k == Qt::Key_F12) {
        accept();
        return;
    }
    if (m_botoes.contains(k)) {
        acao(k);
        return;
    }
    if (k == Qt::Key_Escape)
        return; // F12 leaves; Esc would drop the document half-typed
    QDialog::keyPressEvent(e);
}

JanelaImportacao::JanelaImportacao(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
}

void JanelaImportacao::criarCampos(bool marcaPrimeiro)
{
    // Qt's default tab order follows the order of creation, so the moment this box is made decides
    // its place.
    auto marca = [this] { m_lerXml = new QCheckBox(QStringLiteral("Ler XML"), this); };
    if (marcaPrimeiro)
        marca();
    m_rotulo = new QLabel(QStringLiteral("Empresa"), this);
    m_empresa = new QComboBox(this);
    listarEmpresas(m_empresa, m_dados.Conexao, m_dados.idEmpresa);
    m_rotuloNumero = new QLabel(QStringLiteral("Número"), this);
    m_numero = new QLineEdit(this);
    // Nine digits at most fit a 32-bit int. Empty text passes as well, so the import has to cope
    // with it.
    m_numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_numero));
    if (!marcaPrimeiro)
        marca();
    m_caminho = new QLineEdit(this);
    m_procurar = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a QDialog are auto-default; without this, Enter in a field could press
    // "...".
    m_procurar->setAutoDefault(false);
}

void JanelaImportacao::posicionar(QGridLayout* g, int linha)
{
    g->addWidget(m_rotulo, linha, 0);
    g->addWidget(m_empresa, linha, 1, 1, 2);
    // The path shares its cell with the company box, so mostrarModo must hide one of them.
    g->addWidget(m_caminho, linha, 1);
    g->addWidget(m_procurar, linha, 2);
    g->addWidget(m_rotuloNumero, linha + 1, 0);
    g->addWidget(m_numero, linha + 1, 1, 1, 2);
}

void JanelaImportacao::mostrarModo()
{
    const bool xml = m_lerXml->isChecked();
    m_empresa->setVisible(!xml);
    m_numero->setVisible(!xml);
    m_rotuloNumero->setVisible(!xml);
    m_caminho->setVisible(xml);
    m_procurar->setVisible(xml);
    m_rotulo->setText(xml ? QStringLiteral("Caminho") : QStringLiteral("Empresa"));
}

} // namespace quorel::transporte
