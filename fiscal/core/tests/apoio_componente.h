#pragma once
// A fiscal-document component for the tests of the settings tree, the base component and the
// web-service cycle: the NF-e service table, a model name and namespace of its own, and the
// installation folder pointed at a temporary folder so nothing lands beside the test program.
#include "apoio_ssl.h"
#include "base/home.h"
#include "fiscal/core/componente.h"

#include <QTemporaryDir>

namespace quorel::teste {

class ComponenteTeste : public RAVOrIVi {
public:
    ComponenteTeste()
        : RAVOrIVi(Adiar {})
    {
        Inicializar();
        Configuracoes().WebServices().ResourceName = QStringLiteral("VORaNFeServicos");
    }
    QString Modelo = QStringLiteral("NFe");
    QString NomeSchema; // what every service maps to, when set
    QString GetNomeModeloDFe() override { return Modelo; }
    QString GetNameSpaceURI() override { return QStringLiteral("http://www.portalfiscal.inf.br/nfe"); }
    QString NomeServicoToNomeSchema(const QString&) override { return NomeSchema; }
};

// The installation folder of the test program: a temporary folder, set once.
inline QString homeTeste()
{
    static QTemporaryDir dir;
    static const bool feito = [] {
        Home::definir(dir.path());
        return true;
    }();
    Q_UNUSED(feito)
    return Home::pasta();
}

// Every log line the component hands to its hook.
struct LogCapturado {
    QStringList linhas;
    bool tratar = false;
    void ligar(RAVOrIVi& c)
    {
        c.OnGerarLog = [this](const QString& l, bool& tratado) {
            linhas << l;
            tratado = tratar;
        };
    }
};

} // namespace quorel::teste
