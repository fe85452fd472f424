// bibliotecas: quorel_finance_banks
// Bank return files (CNAB 240 and 400): any bytes, read by the Banco do Brasil class (or the
// SICOOB-through-Bradesco one) and, with the payee taken from the file, by whatever bank the file
// names.
#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quorel::bancos;
    if (size == 0)
        return 0;
    TVORaBoleto boleto;
    // The first byte chooses the payee set-up and the bank (Safra or SICOOB through Bradesco,
    // whose files carry the correspondent's number, Caixa's SICOB, whose files carry Caixa's
    // number and so are read by it only when it is chosen, or Banco do Brasil); the rest is the file.
    const uint8_t modo = data[0];
    boleto.Banco().setTipoCobranca((modo & 32)       ? cobSafraBradesco
                                       : (modo & 16) ? cobCaixaSicob
                                       : (modo & 8)  ? cobBradescoSICOOB
                                                     : cobBancoDoBrasil);
    boleto.LeCedenteRetorno = (modo & 1) != 0;
    boleto.LerNossoNumeroCompleto = (modo & 2) != 0;
    boleto.Cedente.Convenio = (modo & 4) ? QStringLiteral("1234567") : QStringLiteral("123456");
    boleto.Cedente.setAgencia(QStringLiteral("1234"));
    boleto.Cedente.setConta(QStringLiteral("98765"));
    QBuffer arquivo;
    arquivo.setData(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    arquivo.open(QIODevice::ReadOnly);
    try {
        boleto.LerRetorno(&arquivo);
        for (int i = 0; i < boleto.ListadeBoletos.Count(); ++i) {
            const TVORaTitulo& t = boleto.ListadeBoletos[i];
            (void)t.OcorrenciaOriginal.Descricao();
            (void)t.OcorrenciaOriginal.CodigoBanco();
        }
    } catch (const quorel::Erro&) {
        // A refused file is an answer, not a fault.
    }
    return 0;
}
