#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/bancobanese.h"
#include "finance/banks/bancobanestes.h"
#include "finance/banks/bancobanrisul.h"
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancobrb.h"
#include "finance/banks/bancobtg.h"
#include "finance/banks/bancoc6.h"
#include "finance/banks/bancointer.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/bancocaixa.h"
#include "finance/banks/bancocecred.h"
#include "finance/banks/bancocitibank.h"
#include "finance/banks/bancocredisis.h"
#include "finance/banks/bancohsbc.h"
#include "finance/banks/bancoitau.h"
#include "finance/banks/bancomercantil.h"
#include "finance/banks/bancosantander.h"
#include "finance/banks/banconordeste.h"
#include "finance/banks/bancosicoob.h"
#include "finance/banks/bancosicredi.h"
#include "finance/banks/bancounicred.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/bancouniprime.h"
#include "finance/banks/bancoabc.h"
#include "finance/banks/bancoalfa.h"
#include "finance/banks/bancooriginal.h"
#include "finance/banks/bancopensebank.h"
#include "finance/banks/bancopine.h"
#include "finance/banks/bancovotorantim.h"
#include "finance/banks/bancosafra.h"
#include "finance/banks/bancobic.h"
#include "finance/banks/bancodaycoval.h"
#include "finance/banks/bancorendimento.h"
#include "finance/banks/tabelas.h"

#include <array>

namespace quorel::bancos {

namespace {

// Every bank kind with the class that serves it, its compensation number and its name.
// Layout classes are added bank by bank; a kind whose class is not built yet is served by
// TVORaBancoPendente, which knows the bank but refuses slips and files.
struct RegistroBanco {
    TVORaTipoCobranca tipo;
    const char* classe;
    int numero;
    const char* nome;
};

constexpr std::array<RegistroBanco, kQtdTiposCobranca> kBancos = {{
    {cobNenhum, "TVORaBancoClass", 0, "Não definido"},
    {cobBancoDoBrasil, "TVORaBancoBrasil", 1, "Banco do Brasil"},
    {cobSantander, "TVORaBancoSantander", 33, "BANCO SANTANDER"},
    {cobCaixaEconomica, "TVORaCaixaEconomica", 104, "Caixa Economica Federal"},
    {cobCaixaSicob, "TVORaCaixaEconomicaSICOB", 104, "Caixa Economica Federal"},
    {cobBradesco, "TVORaBancoBradesco", 237, "BRADESCO"},
    {cobItau, "TVORaBancoItau", 341, "BANCO ITAU SA"},
    {cobBancoMercantil, "TVORaBancoMercantil", 389, "Banco Mercantil"},
    {cobSicred, "TVORaBancoSicredi", 748, "Sicredi"},
    {cobBancoob, "TVORaBancoob", 756, "Sicoob"},
    {cobBanrisul, "TVORaBanrisul", 41, "Banrisul"},
    {cobBanestes, "TVORaBancoBanestes", 21, "Banestes"},
    {cobHSBC, "TVORaBancoHSBC", 399, "HSBC"},
    {cobBancoDoNordeste, "TVORaBancoNordeste", 4, "Banco do Nordeste"},
    {cobBRB, "TVORaBancoBRB", 70, "BRB"},
    {cobBicBanco, "TVORaBancoBic", 237, "Bicbanco"},
    {cobBradescoSICOOB, "TVORaBancoBradescoSICOOB", 237, "Sicoob (Bradesco)"},
    {cobBancoSafra, "TVORaBancoSafra", 422, "Banco Safra"},
    {cobSafraBradesco, "TVORaBancoSafraBradesco", 237, "Safra (Bradesco)"},
    {cobBancoCECRED, "TVORaBancoCecred", 85, "Ailos"},
    {cobBancoDaAmazonia, "TVORaBancoAmazonia", 3, "Banco da Amazônia"},
    {cobBancoDoBrasilSICOOB, "TVORaBancoBrasilSICOOB", 1, "Sicoob (Banco do Brasil)"},
    {cobUniprime, "TVORaUniprime", 99, "Uniprime"},
    {cobUnicredRS, "TVORaBancoUnicredRS", 91, "Unicred"},
    {cobBanese, "TVORaBancoBanese", 47, "Banese"},
    {cobCrediSIS, "TVORaBancoCredisis", 97, "CrediSIS"},
    {cobUnicredES, "TVORaBancoUnicredES", 136, "Unicred ES"},
    {cobBancoCresolSCRS, "TVORaBancoCresolSCRS", 237, "Cresol (Bradesco)"},
    {cobCitiBank, "TVORaBancoCitiBank", 745, "CITIBANK"},
    {cobBancoABCBrasil, "TVORaBancoABCBrasil", 246, "Banco ABC Brasil"},
    {cobDaycoval, "TVORaBancoDaycoval", 707, "Banco Daycoval"},
    {cobUniprimeNortePR, "TVORaUniprimeNortePR", 84, "Uniprime Norte do Paraná"},
    {cobBancoPine, "TVORaBancoPine", 643, "Banco Pine"},
    {cobBancoPineBradesco, "TVORaBancoPineBradesco", 237, "Pine (Bradesco)"},
    {cobUnicredSC, "TVORaBancoUnicredSC", 237, "Unicred SC"},
    {cobBancoAlfa, "TVORaBancoAlfa", 25, "Banco Alfa"},
    {cobBancoDoBrasilAPI, "TVORaBancoBrasil", 1, "Banco do Brasil"},
    {cobBancoDoBrasilWS, "TVORaBancoBrasil", 1, "Banco do Brasil"},
    {cobBancoCresol, "TVORaBancoCresol", 133, "Cresol"},
    {cobMoneyPlus, "TVORaBancoBradescoMoneyPlus", 274, "MONEYPLUS"},
    {cobBancoC6, "TVORaBancoC6", 336, "Banco C6"},
    {cobBancoRendimento, "TVORaBancoRendimento", 633, "Banco Rendimento"},
    {cobBancoInter, "TVORaBancoInter", 77, "Banco Inter"},
    {cobBancoSofisaSantander, "TVORaBancoSofisaSantander", 33, "Sofisa (Santander)"},
    {cobBS2, "TVORaBancoBS2", 218, "Banco BS2"},
    {cobPenseBankAPI, "TVORaBancoPenseBank", 1, "PenseBank"},
    {cobBTGPactual, "TVORaBancoBTGPactual", 208, "Banco BTG Pactual"},
    {cobBancoOriginal, "TVORaBancoOriginal", 212, "Banco Original"},
    {cobBancoVotorantim, "TVORaBancoVotorantim", 655, "Banco Votorantim"},
    {cobBancoPefisa, "TVORaBancoPefisa", 174, "Banco Pefisa"},
    {cobBancoFibra, "TVORaBancoFibra", 224, "Banco Fibra"},
}};

const RegistroBanco* registro(TVORaTipoCobranca tipo)
{
    for (const RegistroBanco& r : kBancos)
        if (r.tipo == tipo)
            return &r;
    return nullptr;
}

class TVORaBancoPendente : public TVORaBancoClass {
public:
    TVORaBancoPendente(TVORaBanco* owner, const RegistroBanco& r) : TVORaBancoClass(owner)
    {
        Numero = r.numero;
        Nome = QString::fromUtf8(r.nome);
    }

    [[noreturn]] void recusar(const char* o_que) const { recusarNaoImplementado(o_que, Nome, Numero); }

    QString MontarCodigoBarras(const TVORaTitulo&) override { recusar("Boleto"); }
    QString GerarRegistroHeader240(int) override { recusar("CNAB 240"); }
    void GerarRegistroHeader400(int, QStringList&) override { recusar("CNAB 400"); }
    void LerRetorno240(const LinhasRetorno&) override { recusar("Retorno CNAB 240"); }
    void LerRetorno400(const LinhasRetorno&) override { recusar("Retorno CNAB 400"); }
};

} // namespace

std::unique_ptr<TVORaBancoClass> CriarBancoClass(TVORaTipoCobranca tipo, TVORaBanco* owner)
{
    switch (tipo) {
    case cobNenhum:
        return std::make_unique<TVORaBancoClass>(owner);
    case cobBancoDoBrasil:
    case cobBancoDoBrasilAPI:
    case cobBancoDoBrasilWS:
        return std::make_unique<TVORaBancoBrasil>(owner);
    case cobBradesco:
        return std::make_unique<TVORaBancoBradesco>(owner);
    case cobBancoDoNordeste:
        return std::make_unique<TVORaBancoNordeste>(owner);
    case cobHSBC:
        return std::make_unique<TVORaBancoHSBC>(owner);
    case cobMoneyPlus:
        return std::make_unique<TVORaBancoBradescoMoneyPlus>(owner);
    case cobSicred:
        return std::make_unique<TVORaBancoSicredi>(owner);
    case cobBancoob:
        return std::make_unique<TVORaBancoob>(owner);
    case cobBancoDoBrasilSICOOB:
        return std::make_unique<TVORaBancoBrasilSICOOB>(owner);
    case cobBradescoSICOOB:
        return std::make_unique<TVORaBancoBradescoSICOOB>(owner);
    case cobCaixaEconomica:
        return std::make_unique<TVORaCaixaEconomica>(owner);
    case cobCaixaSicob:
        return std::make_unique<TVORaCaixaEconomicaSICOB>(owner);
    case cobCitiBank:
        return std::make_unique<TVORaBancoCitiBank>(owner);
    case cobItau:
        return std::make_unique<TVORaBancoItau>(owner);
    case cobBancoMercantil:
        return std::make_unique<TVORaBancoMercantil>(owner);
    case cobBancoDaAmazonia:
        return std::make_unique<TVORaBancoAmazonia>(owner);
    case cobBanrisul:
        return std::make_unique<TVORaBanrisul>(owner);
    case cobBanese:
        return std::make_unique<TVORaBancoBanese>(owner);
    case cobBanestes:
        return std::make_unique<TVORaBancoBanestes>(owner);
    case cobSantander:
        return std::make_unique<TVORaBancoSantander>(owner);
    case cobBancoSofisaSantander:
        return std::make_unique<TVORaBancoSofisaSantander>(owner);
    case cobBRB:
        return std::make_unique<TVORaBancoBRB>(owner);
    case cobBancoCECRED:
        return std::make_unique<TVORaBancoCecred>(owner);
    case cobCrediSIS:
        return std::make_unique<TVORaBancoCredisis>(owner);
    case cobUnicredRS:
        return std::make_unique<TVORaBancoUnicredRS>(owner);
    case cobUnicredES:
        return std::make_unique<TVORaBancoUnicredES>(owner);
    case cobUnicredSC:
        return std::make_unique<TVORaBancoUnicredSC>(owner);
    case cobBancoCresolSCRS:
        return std::make_unique<TVORaBancoCresolSCRS>(owner);
    case cobBancoCresol:
        return std::make_unique<TVORaBancoCresol>(owner);
    case cobUniprime:
        return std::make_unique<TVORaUniprime>(owner);
    case cobUniprimeNortePR:
        return std::make_unique<TVORaUniprimeNortePR>(owner);
    case cobBancoAlfa:
        return std::make_unique<TVORaBancoAlfa>(owner);
    case cobBancoPine:
        return std::make_unique<TVORaBancoPine>(owner);
    case cobBancoPineBradesco:
        return std::make_unique<TVORaBancoPineBradesco>(owner);
    case cobBancoVotorantim:
        return std::make_unique<TVORaBancoVotorantim>(owner);
    case cobBancoABCBrasil:
        return std::make_unique<TVORaBancoABCBrasil>(owner);
    case cobBancoOriginal:
        return std::make_unique<TVORaBancoOriginal>(owner);
    case cobPenseBankAPI:
        return std::make_unique<TVORaBancoPenseBank>(owner);
    case cobBancoInter:
        return std::make_unique<TVORaBancoInter>(owner);
    case cobBS2:
        return std::make_unique<TVORaBancoBS2>(owner);
    case cobBancoC6:
        return std::make_unique<TVORaBancoC6>(owner);
    case cobBancoPefisa:
        return std::make_unique<TVORaBancoPefisa>(owner);
    case cobBancoFibra:
        return std::make_unique<TVORaBancoFibra>(owner);
    case cobBTGPactual:
        return std::make_unique<TVORaBancoBTGPactual>(owner);
    case cobBancoSafra:
        return std::make_unique<TVORaBancoSafra>(owner);
    case cobSafraBradesco:
        return std::make_unique<TVORaBancoSafraBradesco>(owner);
    case cobBicBanco:
        return std::make_unique<TVORaBancoBic>(owner);
    case cobDaycoval:
        return std::make_unique<TVORaBancoDaycoval>(owner);
    case cobBancoRendimento:
        return std::make_unique<TVORaBancoRendimento>(owner);
    default:
        break;
    }
    if (const RegistroBanco* r = registro(tipo))
        return std::make_unique<TVORaBancoPendente>(owner, *r);
    return std::make_unique<TVORaBancoClass>(owner);
}

QString NomeClasseBanco(TVORaTipoCobranca tipo)
{
    const RegistroBanco* r = registro(tipo);
    return r ? QString::fromLatin1(r->classe) : QStringLiteral("TVORaBancoClass");
}

} // namespace quorel::bancos
