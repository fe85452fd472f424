/*
 * Turns a remittance file into the text of a return by reading its records through the bank's
 * remittance layouts and writing them back through the return layouts. The header copies the
 * account data from the remittance's first line; after it comes one detail per requested entry, in
 * the order of the list, and then a trailer. The list of lines already built also supplies the
 * sequence numbers, so records have to be appended in file order.
 */
#pragma once
// A Banco do Brasil CNAB 400 return built from a remittance file with the engine's record tables:
// what the bank would answer for the titles given.
#include "finance/banks/bancobrasil.h"
#include "finance/banks/boleto.h"
#include "finance/banks/registro.h"

#include <QFile>
#include <QList>
#include <QStringList>

namespace quorel::teste {

struct LinhaRetorno {
    int nboleto;
    bancos::TVORaTipoOcorrencia ocorrencia;
    const char* recebido; // cents
};

// A CNAB 400 return of the bank for the remittance file: one detail per line given.
inline QByteArray retornoBB400(const QString& remessa, const QList<LinhaRetorno>& linhas)
{
    QFile f(remessa);
    f.open(QIODevice::ReadOnly);
    // rem[0] is read as the header, so the file must exist and start with that record; the empty
    // piece after the last line break is dropped.
    const QStringList rem = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const bancos::LayoutRegistro& h = bancos::TVORaBancoBrasil::LayoutHeader400();
    const bancos::LayoutRegistro& d = bancos::TVORaBancoBrasil::LayoutDetalhe400Convenio7();
    bancos::Registro rh(bancos::TVORaBancoBrasil::LayoutRetornoHeader400());
    rh.set("Agencia", h.ler(rem[0], "Agencia").toString()).set("DigitoAgencia", h.ler(rem[0], "DigitoAgencia").toString()).set("Conta", h.ler(rem[0], "Conta").toString()).set("DigitoConta", h.ler(rem[0], "DigitoConta").toString()).set("Convenio7", h.ler(rem[0], "Convenio7").toString()).set("NomeCedente", h.ler(rem[0], "NomeCedente").toString()).set("Banco", 1).set("NomeBanco", "BANCO DO BRASIL").set("Data", "150626").set("NumeroArquivo", 7).set("Sequencia", 1);
    QStringList saida {rh.montar()};
    bancos::TVORaBoleto bb;
    bb.Banco().setTipoCobranca(bancos::cobBancoDoBrasil);
    for (const LinhaRetorno& lr : linhas) {
        // Stays empty when no remittance detail carries the number, and then the fallbacks below
        // apply; with several matches the last one wins.
        QString modelo;
        for (const QString& l : rem)
            if (l.startsWith(u'7') && d.lerTrim(l, "NumeroDocumento") == QString::number(lr.nboleto))
                modelo = l;
        bancos::Registro r(bancos::TVORaBancoBrasil::LayoutRetornoDetalhe400Convenio7());
        // Seventeen digits when nboleto has three: 123 gives 12345670000017123, split below into
        // 1234567 and 0000017123.
        const QString nn = modelo.isEmpty() ? QStringLiteral("12345670000017%1").arg(lr.nboleto) : d.ler(modelo, "NossoNumero").toString();
        r.set("TipoRegistro", "7").set("SeuNumero", QString()).set("ConvenioNossoNumero", nn.left(7)).set("NossoNumero", nn.right(10)).set("Motivo", "00").set("Carteira", "17").set("Ocorrencia", bb.Banco().TipoOCorrenciaToCod(lr.ocorrencia)).set("DataOcorrencia", "120626").set("NumeroDocumento", QString::number(lr.nboleto)).set("Vencimento", "100626").set("Valor", modelo.isEmpty() ? QStringLiteral("10000") : d.ler(modelo, "Valor").toString()).set("DataCredito", "130626").set("Tarifa", "250").set("ValorRecebido", lr.recebido).set("Sequencia", static_cast<int>(saida.size()) + 1);
        saida << r.montar();
    }
    // 1 + 393 + 6 characters make 400; with two details the trailer's number is 000004.
    saida << QStringLiteral("9") + QString(393, u' ') + QStringLiteral("%1").arg(saida.size() + 1, 6, 10, QLatin1Char('0'));
    return saida.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

} // namespace quorel::teste
