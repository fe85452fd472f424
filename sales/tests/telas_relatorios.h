#pragma once
// What the report screens' window tests share over a fixture database: the screen of a menu item
// opened from its registration, its report kept instead of shown, and a report written as PDF and
// read back with pdftotext.
#include "app/shell/menu.h"
#include "report/registro.h"
#include "sales/tela_parametros.h"
#include "testsupport/texto_pdf.h"

#include <memory>

namespace quorel::teste {

template <class Base>
class TelasDeRelatorio : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        vendas::registrarTelasRelatorios();
    }

    std::unique_ptr<vendas::TelaParametros> abrir(const char* item)
    {
        const TelaRegistrada* t = telaRegistrada(QString::fromLatin1(item));
        if (!t)
            return nullptr;
        auto* w = qobject_cast<vendas::TelaParametros*>(t->fabrica(this->dados, this->dialogos, nullptr));
        if (w)
            w->mostrar = [this](const estoque::PedidoRelatorio& r) { pedidos.append(r); };
        return std::unique_ptr<vendas::TelaParametros>(w);
    }

    static QString pdf(const estoque::PedidoRelatorio& r)
    {
        return textoDoPdf(relatorio::prepararRelatorio(r.modelo, r.dados, r.respostas()));
    }

    QList<estoque::PedidoRelatorio> pedidos;
};

} // namespace quorel::teste
