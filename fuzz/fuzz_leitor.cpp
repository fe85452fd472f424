// The XML tag reader of the fiscal documents on any text: groups at several levels, fields of
// every kind and attributes.
#include "base/errors.h"
#include "fiscal/core/xml/leitor.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// Loads the bytes into the tag reader, extracts nested groups and then reads fields and attributes
// whether or not those groups were found. A quorel::Erro ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    quorel::TLeitor l;
    l.CarregarArquivo(b);
    static const QString tags[] = {QStringLiteral("infNFe"), QStringLiteral("det"), QStringLiteral("prod"),
                                   QStringLiteral("a"), QStringLiteral("x")};
    try {
        // Levels 1, 2 and 3 extract infNFe, det and prod in turn.
        for (int nivel = 1; nivel <= 3; ++nivel)
            l.rExtrai(nivel, tags[nivel - 1]);
        l.rExtrai(1, QStringLiteral("a"), {}, 2);
        // Counting through the enum's integer values tries each type from tcStr to tcDe1 on all
        // five tags.
        for (int tipo = quorel::tcStr; tipo <= quorel::tcDe1; ++tipo) {
            for (const QString& t : tags)
                (void)l.rCampo(quorel::TpcnTipoCampo(tipo), t);
        }
        (void)l.rCampoCNPJCPF();
        (void)l.rAtributo(QStringLiteral("Id"), QStringLiteral("infNFe"));
        (void)l.rAtributo(QStringLiteral("versao"));
    } catch (const quorel::Erro&) {
    }
    return 0;
}
