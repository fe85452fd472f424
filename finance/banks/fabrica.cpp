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

#include <algorithm>
#include <array>

namespace quorel::bancos {

namespace {

// The one list of the banks: every kind with its name as stored, the class that serves it, its
// compensation number, its name, and the numbers a return file carries that pick it (a bank
// reached through another's number is picked by its own class, not by the file). A new bank is a
// row here (with its header above) and its kind in tipos.h; nothing else outside its own files.
// A kind with no class yet is served by TVORaBancoPendente, which knows the bank but refuses slips
// and files.
using Criar = std::unique_ptr<TVORaBancoClass> (*)(TVORaBanco*);

template <typename Banco>
std::unique_ptr<TVORaBancoClass> criar(TVORaBanco* owner)
{
    return std::make_unique<Banco>(owner);
}

struct RegistroBanco {
    TVORaTipoCobranca tipo;
    const char* identificador;
    const char* classe;
    Criar criar;
    int numero;
    const char* nome;
    std::array<int, 3> numerosDoArquivo; // 0: none
    const char* rotulo; // the kind in words, as the collection settings offer it
};

constexpr std::array<RegistroBanco, kQtdTiposCobranca> kBancos = {{
    {cobNenhum, "cobNenhum", "TVORaBancoClass", criar<TVORaBancoClass>, 0, "Não definido", {}, "Nenhum banco"},
    {cobBancoDoBrasil, "cobBancoDoBrasil", "TVORaBancoBrasil", criar<TVORaBancoBrasil>, 1, "Banco do Brasil", {1}, "Banco do Brasil"},
    {cobSantander, "cobSantander", "TVORaBancoSantander", criar<TVORaBancoSantander>, 33, "BANCO SANTANDER", {8, 33, 353}, "Santander"},
    {cobCaixaEconomica, "cobCaixaEconomica", "TVORaCaixaEconomica", criar<TVORaCaixaEconomica>, 104, "Caixa Economica Federal", {104}, "Caixa Econômica Federal"},
    {cobCaixaSicob, "cobCaixaSicob", "TVORaCaixaEconomicaSICOB", criar<TVORaCaixaEconomicaSICOB>, 104, "Caixa Economica Federal", {}, "Caixa Econômica Federal (SICOB)"},
    {cobBradesco, "cobBradesco", "TVORaBancoBradesco", criar<TVORaBancoBradesco>, 237, "BRADESCO", {237}, "Bradesco"},
    {cobItau, "cobItau", "TVORaBancoItau", criar<TVORaBancoItau>, 341, "BANCO ITAU SA", {341}, "Itaú"},
    {cobBancoMercantil, "cobBancoMercantil", "TVORaBancoMercantil", criar<TVORaBancoMercantil>, 389, "Banco Mercantil", {389}, "Banco Mercantil do Brasil"},
    {cobSicred, "cobSicred", "TVORaBancoSicredi", criar<TVORaBancoSicredi>, 748, "Sicredi", {748}, "Sicredi"},
    {cobBancoob, "cobBancoob", "TVORaBancoob", criar<TVORaBancoob>, 756, "Sicoob", {756}, "Sicoob (Bancoob)"},
    {cobBanrisul, "cobBanrisul", "TVORaBanrisul", criar<TVORaBanrisul>, 41, "Banrisul", {41}, "Banrisul"},
    {cobBanestes, "cobBanestes", "TVORaBancoBanestes", criar<TVORaBancoBanestes>, 21, "Banestes", {21}, "Banestes"},
    {cobHSBC, "cobHSBC", "TVORaBancoHSBC", criar<TVORaBancoHSBC>, 399, "HSBC", {399}, "HSBC"},
    {cobBancoDoNordeste, "cobBancoDoNordeste", "TVORaBancoNordeste", criar<TVORaBancoNordeste>, 4, "Banco do Nordeste", {4}, "Banco do Nordeste"},
    {cobBRB, "cobBRB", "TVORaBancoBRB", criar<TVORaBancoBRB>, 70, "BRB", {70}, "BRB - Banco de Brasília"},
    {cobBicBanco, "cobBicBanco", "TVORaBancoBic", criar<TVORaBancoBic>, 237, "Bicbanco", {}, "BicBanco"},
    {cobBradescoSICOOB, "cobBradescoSICOOB", "TVORaBancoBradescoSICOOB", criar<TVORaBancoBradescoSICOOB>, 237, "Sicoob (Bradesco)", {}, "Bradesco (convênio SICOOB)"},
    {cobBancoSafra, "cobBancoSafra", "TVORaBancoSafra", criar<TVORaBancoSafra>, 422, "Banco Safra", {422}, "Banco Safra"},
    {cobSafraBradesco, "cobSafraBradesco", "TVORaBancoSafraBradesco", criar<TVORaBancoSafraBradesco>, 237, "Safra (Bradesco)", {}, "Safra (convênio Bradesco)"},
    {cobBancoCECRED, "cobBancoCECRED", "TVORaBancoCecred", criar<TVORaBancoCecred>, 85, "Ailos", {85}, "Ailos (CECRED)"},
    {cobBancoDaAmazonia, "cobBancoDaAmazonia", "TVORaBancoAmazonia", criar<TVORaBancoAmazonia>, 3, "Banco da Amazônia", {3}, "Banco da Amazônia"},
    {cobBancoDoBrasilSICOOB, "cobBancoDoBrasilSICOOB", "TVORaBancoBrasilSICOOB", criar<TVORaBancoBrasilSICOOB>, 1, "Sicoob (Banco do Brasil)", {}, "Banco do Brasil (convênio SICOOB)"},
    {cobUniprime, "cobUniprime", "TVORaUniprime", criar<TVORaUniprime>, 99, "Uniprime", {99}, "Uniprime"},
    {cobUnicredRS, "cobUnicredRS", "TVORaBancoUnicredRS", criar<TVORaBancoUnicredRS>, 91, "Unicred", {91}, "Unicred RS"},
    {cobBanese, "cobBanese", "TVORaBancoBanese", criar<TVORaBancoBanese>, 47, "Banese", {47}, "Banese"},
    {cobCrediSIS, "cobCrediSIS", "TVORaBancoCredisis", criar<TVORaBancoCredisis>, 97, "CrediSIS", {97}, "CrediSIS"},
    {cobUnicredES, "cobUnicredES", "TVORaBancoUnicredES", criar<TVORaBancoUnicredES>, 136, "Unicred ES", {136}, "Unicred ES"},
    {cobBancoCresolSCRS, "cobBancoCresolSCRS", "TVORaBancoCresolSCRS", criar<TVORaBancoCresolSCRS>, 237, "Cresol (Bradesco)", {}, "Cresol SC/RS"},
    {cobCitiBank, "cobCitiBank", "TVORaBancoCitiBank", criar<TVORaBancoCitiBank>, 745, "CITIBANK", {745}, "Citibank"},
    {cobBancoABCBrasil, "cobBancoABCBrasil", "TVORaBancoABCBrasil", criar<TVORaBancoABCBrasil>, 246, "Banco ABC Brasil", {246}, "Banco ABC Brasil"},
    {cobDaycoval, "cobDaycoval", "TVORaBancoDaycoval", criar<TVORaBancoDaycoval>, 707, "Banco Daycoval", {707}, "Daycoval"},
    {cobUniprimeNortePR, "cobUniprimeNortePR", "TVORaUniprimeNortePR", criar<TVORaUniprimeNortePR>, 84, "Uniprime Norte do Paraná", {84}, "Uniprime Norte do Paraná"},
    {cobBancoPine, "cobBancoPine", "TVORaBancoPine", criar<TVORaBancoPine>, 643, "Banco Pine", {643}, "Banco Pine"},
    {cobBancoPineBradesco, "cobBancoPineBradesco", "TVORaBancoPineBradesco", criar<TVORaBancoPineBradesco>, 237, "Pine (Bradesco)", {}, "Banco Pine (convênio Bradesco)"},
    {cobUnicredSC, "cobUnicredSC", "TVORaBancoUnicredSC", criar<TVORaBancoUnicredSC>, 237, "Unicred SC", {}, "Unicred SC"},
    {cobBancoAlfa, "cobBancoAlfa", "TVORaBancoAlfa", criar<TVORaBancoAlfa>, 25, "Banco Alfa", {25}, "Banco Alfa"},
    {cobBancoDoBrasilAPI, "cobBancoDoBrasilAPI", "TVORaBancoBrasil", criar<TVORaBancoBrasil>, 1, "Banco do Brasil", {}, "Banco do Brasil (API)"},
    {cobBancoDoBrasilWS, "cobBancoDoBrasilWS", "TVORaBancoBrasil", criar<TVORaBancoBrasil>, 1, "Banco do Brasil", {}, "Banco do Brasil (Web Service)"},
    {cobBancoCresol, "cobBancoCresol", "TVORaBancoCresol", criar<TVORaBancoCresol>, 133, "Cresol", {133}, "Cresol"},
    {cobMoneyPlus, "cobMoneyPlus", "TVORaBancoBradescoMoneyPlus", criar<TVORaBancoBradescoMoneyPlus>, 274, "MONEYPLUS", {274}, "Money Plus"},
    {cobBancoC6, "cobBancoC6", "TVORaBancoC6", criar<TVORaBancoC6>, 336, "Banco C6", {336}, "C6 Bank"},
    {cobBancoRendimento, "cobBancoRendimento", "TVORaBancoRendimento", criar<TVORaBancoRendimento>, 633, "Banco Rendimento", {633}, "Banco Rendimento"},
    {cobBancoInter, "cobBancoInter", "TVORaBancoInter", criar<TVORaBancoInter>, 77, "Banco Inter", {77}, "Banco Inter"},
    {cobBancoSofisaSantander, "cobBancoSofisaSantander", "TVORaBancoSofisaSantander", criar<TVORaBancoSofisaSantander>, 33, "Sofisa (Santander)", {637}, "Sofisa (convênio Santander)"},
    {cobBS2, "cobBS2", "TVORaBancoBS2", criar<TVORaBancoBS2>, 218, "Banco BS2", {218}, "Banco BS2"},
    {cobPenseBankAPI, "cobPenseBankAPI", "TVORaBancoPenseBank", criar<TVORaBancoPenseBank>, 1, "PenseBank", {}, "PenseBank (API)"},
    {cobBTGPactual, "cobBTGPactual", "TVORaBancoBTGPactual", criar<TVORaBancoBTGPactual>, 208, "Banco BTG Pactual", {208}, "BTG Pactual"},
    {cobBancoOriginal, "cobBancoOriginal", "TVORaBancoOriginal", criar<TVORaBancoOriginal>, 212, "Banco Original", {212}, "Banco Original"},
    {cobBancoVotorantim, "cobBancoVotorantim", "TVORaBancoVotorantim", criar<TVORaBancoVotorantim>, 655, "Banco Votorantim", {655}, "Banco Votorantim"},
    {cobBancoPefisa, "cobBancoPefisa", "TVORaBancoPefisa", criar<TVORaBancoPefisa>, 174, "Banco Pefisa", {174}, "Pefisa"},
    {cobBancoFibra, "cobBancoFibra", "TVORaBancoFibra", criar<TVORaBancoFibra>, 224, "Banco Fibra", {224}, "Banco Fibra"},
}};

constexpr bool emOrdem()
{
    for (std::size_t i = 0; i < kBancos.size(); ++i)
        if (static_cast<std::size_t>(kBancos[i].tipo) != i || kBancos[i].rotulo == nullptr)
            return false;
    return true;
}
static_assert(emOrdem(), "a lista dos bancos segue a ordem dos tipos de cobrança, cada um com seu rótulo");

const RegistroBanco* registro(TVORaTipoCobranca tipo)
{
    const auto i = static_cast<std::size_t>(tipo);
    return i < kBancos.size() ? &kBancos[i] : nullptr;
}

class TVORaBancoPendente : public TVORaBancoClass {
public:
    TVORaBancoPendente(TVORaBanco* owner, const RegistroBanco& r)
        : TVORaBancoClass(owner)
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
    const RegistroBanco* r = registro(tipo);
    if (!r)
        return std::make_unique<TVORaBancoClass>(owner);
    if (r->criar)
        return r->criar(owner);
    return std::make_unique<TVORaBancoPendente>(owner, *r);
}

QString NomeClasseBanco(TVORaTipoCobranca tipo)
{
    const RegistroBanco* r = registro(tipo);
    return r ? QString::fromLatin1(r->classe) : QStringLiteral("TVORaBancoClass");
}

QString NomeTipoCobranca(int tipo)
{
    if (tipo < 0 || tipo >= kQtdTiposCobranca)
        return {};
    return QString::fromLatin1(kBancos[static_cast<std::size_t>(tipo)].identificador);
}

QString RotuloTipoCobranca(int tipo)
{
    if (tipo < 0 || tipo >= kQtdTiposCobranca)
        return {};
    return QString::fromUtf8(kBancos[static_cast<std::size_t>(tipo)].rotulo);
}

int TipoCobrancaPorNome(const QString& nome)
{
    for (const RegistroBanco& r : kBancos)
        if (nome == QLatin1StringView(r.identificador))
            return static_cast<int>(r.tipo);
    return -1;
}

TVORaTipoCobranca TVORaBoleto::GetTipoCobranca(int NumeroBanco, const QString& Carteira)
{
    for (const RegistroBanco& r : kBancos) {
        if (NumeroBanco <= 0 || std::find(r.numerosDoArquivo.begin(), r.numerosDoArquivo.end(), NumeroBanco) == r.numerosDoArquivo.end())
            continue;
        if (r.tipo != cobBancoPine)
            return r.tipo;
        // Pine's number serves Pine and Pine through Bradesco, told apart by the wallet (9). A
        // return names no wallet: the file is Pine's, whose reader serves both kinds.
        if (Carteira.trimmed().isEmpty())
            return cobBancoPine;
        bool ok = false;
        const int c = Carteira.trimmed().toInt(&ok);
        if (!ok)
            throw Erro(QStringLiteral("\"%1\" não é um valor inteiro válido").arg(Carteira));
        return c == 9 ? cobBancoPineBradesco : cobBancoPine;
    }
    throw Erro(QStringLiteral("Erro ao configurar o tipo de cobrança.\r\nNúmero do Banco inválido: %1").arg(NumeroBanco));
}

} // namespace quorel::bancos
