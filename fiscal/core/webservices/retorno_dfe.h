#pragma once
// The answer the transport documents' services share in shape: the answer to a batch sent for
// authorisation (retEnviCte, retEnviMDFe: the batch's status and its receipt), read through
// TLeitor and the typed field reads of leitor_campos.h. The event answers are read with the
// events (evento_dfe.h).
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/core/tables/tabelas.h"

#include <QDateTime>
#include <QString>

namespace quorel {

struct TInfRec {
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0;
};

// The answer to a batch; LerRaiz reads Leitor.Arquivo under the family's root element.
class TRetEnvioLoteDFe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    int cStat = 0;
    int cUF = 0;
    QString verAplic;
    QString xMotivo;
    TInfRec infRec;

protected:
    // True when the root was found and read; false when it is missing or reading raised. An
    // answer without infRec leaves the receipt empty.
    bool LerRaiz(const QString& raiz)
    {
        try {
            const leitura::Campos c {Leitor};
            bool ok = false;
            leitura::RecusarDeclaracoes(Leitor.Arquivo);
            if (Leitor.rExtrai(1, raiz).isEmpty()) return false;
            versao = Leitor.rAtributo(QStringLiteral("versao="));
            tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
            cUF = c.inteiro("cUF");
            verAplic = c.texto("verAplic");
            cStat = c.inteiro("cStat");
            xMotivo = c.texto("xMotivo");
            if (!Leitor.rExtrai(2, QStringLiteral("infRec")).isEmpty()) {
                infRec.nRec = c.texto("nRec");
                infRec.dhRecbto = c.dataHora("dhRecbto");
                infRec.tMed = c.inteiro("tMed");
            }
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

} // namespace quorel
