#pragma once
#include <functional>
// Set-up shared by the tests of Safra, Bic, Daycoval and Rendimento: a remittance that must be
// refused (and write nothing) and the bank's CNAB 400 return of a remittance of the family.
#include "apoio.h"

namespace quorel::bancos::teste {

inline QString remessaRecusada(TVORaBoleto& b)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    const QString msg = mensagemDe([&] { b.GerarRemessaStream(1, buf); });
    EXPECT_EQ(buf.size(), 0) << "nothing of a refused remittance is written";
    return msg;
}

// A change to a remittance of one title (wallet "09") that stops it: the message names what
// does not fit (`trecho`), and nothing is written. Each case starts from a payee `configurar` sets.
struct MudancaRecusada {
    std::function<void(TVORaBoleto&)> mudar;
    const char* trecho;
};

inline void conferirMudancasRecusadas(const std::function<void(TVORaBoleto&)>& configurar,
                                      std::initializer_list<MudancaRecusada> casos)
{
    for (const MudancaRecusada& c : casos) {
        TVORaBoleto x;
        configurar(x);
        novoTitulo(x, 1, QStringLiteral("09"));
        c.mudar(x);
        const QString msg = remessaRecusada(x);
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.trecho))) << msg.toStdString();
    }
}

// The return answering each detail ("1") of a remittance: company columns (018-062), our number
// (`nn` characters at 063), wallet, document, due date and amount echoed, paid in full, with
// `ocorrencia` and, at `posMotivo`, `motivo`.
inline QStringList retornoDaFamilia(const QStringList& remessa, const char* banco, const QString& empresa,
                                    const char* ocorrencia, int nn, int posMotivo = 0, const QString& motivo = {})
{
    QString h = brancos(400);
    gravarEm(h, 1, QStringLiteral("02RETORNO01COBRANCA"));
    gravarEm(h, 27, empresa);
    gravarEm(h, 47, QStringLiteral("PADARIA SAO JOAO LTDA"));
    gravarEm(h, 77, QLatin1StringView(banco).toString());
    gravarEm(h, 95, QStringLiteral("150624"));
    gravarEm(h, 109, QStringLiteral("00042"));
    gravarEm(h, 392, QStringLiteral("042"));
    QStringList r {h};
    for (const QString& l : remessa) {
        if (!l.startsWith(u'1'))
            continue;
        QString d = brancos(400);
        gravarEm(d, 1, QStringLiteral("102") + QStringLiteral("06157250000116"));
        gravarEm(d, 18, l.mid(17, 45));
        gravarEm(d, 63, l.mid(62, nn));
        gravarEm(d, 108, l.mid(107, 1) + QLatin1StringView(ocorrencia) + QStringLiteral("140624"));
        gravarEm(d, 117, l.mid(110, 10));
        gravarEm(d, 147, l.mid(120, 6) + l.mid(126, 13));
        gravarEm(d, 254, l.mid(126, 13));
        gravarEm(d, 296, QStringLiteral("170624"));
        if (posMotivo)
            gravarEm(d, posMotivo, motivo);
        r << d;
    }
    fecharRetorno400(r);
    return r;
}

} // namespace quorel::bancos::teste
