/*
 * Connects the NF-e desk to the program and implements its small entry tab. Registration installs
 * the editor's preview and the menu screen, then hands over to the supplier-note screens. On the
 * tab, buttons, Enter and function keys all lead to abrirEditor, which prepares a modal editor and
 * runs it only when loading succeeded.
 */
#include "fiscal/issuing/nfe/registro_nfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/nfe/montagem_nfe.h"
#include "fiscal/issuing/nfe/tela_nfe.h"
#include "fiscal/issuing/nfe/telas_nfe_entrada.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorel::issuing {

void registrarNFe()
{
    // "F3 | Preview": the document built as F4 builds it, shown through the DANFE the set-up links.
    definirPreviewNFe([](EditorNFe& editor, QWidget*) {
        // The preview works on the shared module, so it is configured for NF-e first; GerarNFCe
        // then builds the document in the module's components, from which ImprimirDocumentos shows
        // it.
        TdmNFe& modulo = TdmNFe::global(editor.dados());
        modulo.configurar(QStringLiteral("NFe"));
        GerarNFCe(editor.dados(), modulo.componentes(), editor.codigo());
        modulo.ImprimirDocumentos();
    });
    registrarTela(QStringLiteral("MnNFe"), QStringLiteral("TfrmNFeEntrada"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmNFeEntrada(d, g, pai); });
    registrarNotasFornecedor();
}

TfrmNFeEntrada::TfrmNFeEntrada(TDados& dados, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai)
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    setObjectName(QStringLiteral("frmNFeEntrada"));
    setWindowTitle(QStringLiteral("NF-e"));
    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    auto* novo = new QPushButton(QStringLiteral("F2 | Novo"));
    auto* alterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    m_numero = new QLineEdit;
    // With this validator Qt emits returnPressed only for 1 to 999999999. The button and F3 skip
    // that check: an empty field converts to 0 and starts a new NF-e.
    m_numero->setValidator(new QIntValidator(1, 999999999, m_numero));
    m_numero->setMaximumWidth(120);
    linha->addWidget(novo);
    linha->addWidget(new QLabel(QString::fromUtf8("Nº Nota")));
    linha->addWidget(m_numero);
    linha->addWidget(alterar);
    linha->addStretch(1);
    raiz->addLayout(linha);
    raiz->addStretch(1);
    connect(novo, &QPushButton::clicked, this, [this] { abrirEditor(0); });
    connect(alterar, &QPushButton::clicked, this, [this] { abrirEditor(m_numero->text().toInt()); });
    connect(m_numero, &QLineEdit::returnPressed, this, [this] { abrirEditor(m_numero->text().toInt()); });
}

void TfrmNFeEntrada::abrirEditor(int numero)
{
    TfrmCadNFe editor(m_dados, m_dialogos, this);
    try {
        if (numero <= 0) {
            editor.novaNFe();
        } else {
            // A number can occur on more than one row, for instance in different series; the row
            // with the highest CODIGO is opened.
            const QVariant codigo = m_dados.Conexao.valor(
                QStringLiteral("SELECT FIRST 1 CODIGO FROM NFE_MASTER WHERE FKEMPRESA = ? AND NUMERO = ? ORDER BY CODIGO DESC"),
                { m_dados.idEmpresa, numero });
            if (!codigo.isValid()) {
                m_dialogos.mensagem(QString::fromUtf8("NF-e não encontrada!"), Dialogos::Tipo::Aviso);
                return;
            }
            editor.abrir(codigo.toInt());
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return;
    }
    // Reached only after novaNFe or abrir finished without an exception, so a failed load never
    // shows an editor.
    editor.exec();
}

// QLineEdit leaves F2 and F3 unhandled, so they arrive here even while the number is being typed.
// Other keys go on to QWidget.
void TfrmNFeEntrada::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F2)
        abrirEditor(0);
    else if (e->key() == Qt::Key_F3)
        abrirEditor(m_numero->text().toInt());
    else
        QWidget::keyPressEvent(e);
}

} // namespace quorel::issuing
