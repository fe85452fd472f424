#include "issuing/espera_nfe.h"

#include "issuing/dmnfe.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/webservices/execucao_nfe.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorel::issuing {

namespace {

class JanelaEspera : public QDialog {
public:
    JanelaEspera(QWidget* pai, TExecucaoNFe& execucao)
        : QDialog(pai)
        , m_execucao(execucao)
    {
        setWindowTitle(QStringLiteral("Aguarde"));
        setModal(true);
        auto* l = new QVBoxLayout(this);
        m_texto = new QLabel(QStringLiteral("Comunicando com a SEFAZ..."), this);
        QFont f = m_texto->font();
        f.setPointSize(13);
        f.setBold(true);
        m_texto->setFont(f);
        m_texto->setMinimumWidth(380);
        l->addWidget(m_texto);
        auto* abandonar = new QPushButton(QStringLiteral("Esc | Abandonar"), this);
        abandonar->setAutoDefault(false);
        l->addWidget(abandonar);
        connect(abandonar, &QPushButton::clicked, this, [this] { reject(); });
    }
    void status(int s)
    {
        // A status without a text of its own leaves the last one.
        const QString t = TdmNFe::textoStatus(TStatusVORaNFe(s));
        if (!t.isEmpty())
            m_texto->setText(t);
    }
    void reject() override
    {
        // The operator gives up waiting: the exchange ends (with the abandonment) and the
        // window closes when it has.
        m_texto->setText(QStringLiteral("Abandonando a comunicação..."));
        m_execucao.Abandonar();
    }

private:
    TExecucaoNFe& m_execucao;
    QLabel* m_texto = nullptr;
};

} // namespace

void executarComEspera(QWidget* pai, TVORaNFe& nfe, const std::function<void(TVORaNFe&)>& operacao)
{
    TExecucaoNFe execucao(nfe);
    JanelaEspera espera(pai, execucao);
    QEventLoop laco;
    QObject::connect(&execucao, &TExecucaoNFe::StatusMudou, &espera, [&espera](int s) { espera.status(s); });
    QObject::connect(&execucao, &TExecucaoNFe::Terminou, &laco, &QEventLoop::quit);
    // Quick answers never flash a window; until the window shows, the keyboard waits, so no
    // other action of the screen starts in the middle of this one.
    bool terminou = false;
    QObject::connect(&execucao, &TExecucaoNFe::Terminou, &laco, [&terminou] { terminou = true; });
    QTimer mostrar;
    mostrar.setSingleShot(true);
    QObject::connect(&mostrar, &QTimer::timeout, &laco, [&laco] { laco.exit(1); });
    execucao.Iniciar(operacao);
    if (execucao.EmAndamento()) {
        mostrar.start(300);
        if (laco.exec(QEventLoop::ExcludeUserInputEvents) == 1 && !terminou) {
            espera.show();
            laco.exec();
        }
    }
    mostrar.stop();
    espera.hide();
    execucao.Esperar();
    execucao.VerificarErro();
}

} // namespace quorel::issuing
