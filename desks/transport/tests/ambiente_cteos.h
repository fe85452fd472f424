#pragma once
// What the CT-e OS tests share, over the road CT-e's company and parameters: a service taker in
// Curitiba, a carrier with its vehicle, the rights on the CT-e OS screen, and a CT-e OS stored
// through the editor with every box filled.
#include "ambiente_cte.h"
#include "desks/transport/editor_cteos.h"

namespace quorel::teste {

class AmbienteCTeOS : public AmbienteCTe {
public:
    void SetUp() override;
    // A new CT-e OS filled and stored; its code.
    int novaOS(const QString& total = QStringLiteral("1500,00"));
    void preencher(cte::EditorCTeOS& e);
};

} // namespace quorel::teste
