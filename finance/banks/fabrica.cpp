#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/tabelas.h"

#include <algorithm>
#include <array>

namespace quorel::bancos {

#define QUOREL_BANCO(tipo, classe, ...) std::unique_ptr<TVORaBancoClass> criar##classe(TVORaBanco* owner);
#include "finance/banks/lista_bancos.h"
#undef QUOREL_BANCO

// A kind whose bank has no layouts yet is served by this class (its class in the list of the
// banks): it knows the bank's number and name but refuses slips and files with a clear message.
class TVORaBancoPendente : public TVORaBancoClass {
public:
    explicit TVORaBancoPendente(TVORaBanco* owner);

    [[noreturn]] void recusar(const char* o_que) const { recusarNaoImplementado(o_que, Nome, Numero); }

    QString MontarCodigoBarras(const TVORaTitulo&) override { recusar("Boleto"); }
    QString GerarRegistroHeader240(int) override { recusar("CNAB 240"); }
    void GerarRegistroHeader400(int, QStringList&) override { recusar("CNAB 400"); }
    void LerRetorno240(const LinhasRetorno&) override { recusar("Retorno CNAB 240"); }
    void LerRetorno400(const LinhasRetorno&) override { recusar("Retorno CNAB 400"); }
};
QUOREL_CLASSE_DE_BANCO(TVORaBancoPendente)
QUOREL_CLASSE_DE_BANCO(TVORaBancoClass)

namespace {

// The list of the banks (lista_bancos.h) as the factory reads it: each kind with its name as
// stored, the class that serves it, its compensation number, its name, the numbers a return file
// carries that pick it and its caption. The classes are named, not included: each bank's own .cpp
// instantiates criarBanco for its class (banco.h).
using Criar = std::unique_ptr<TVORaBancoClass> (*)(TVORaBanco*);

struct RegistroBanco {
    TVORaTipoCobranca tipo;
    const char* identificador;
    const char* classe;
    Criar criar;
    int numero;
    const char* nome;
    const char* rotulo; // the kind in words, as the collection settings offer it
    std::array<int, 3> numerosDoArquivo; // 0: none
};

constexpr std::array<RegistroBanco, kQtdTiposCobranca> kBancos = {{
#define QUOREL_BANCO(tipo, classe, numero, nome, rotulo, ...) {tipo, #tipo, #classe, criar##classe, numero, nome, rotulo, {__VA_ARGS__}},
#include "finance/banks/lista_bancos.h"
#undef QUOREL_BANCO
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

} // namespace

std::unique_ptr<TVORaBancoClass> CriarBancoClass(TVORaTipoCobranca tipo, TVORaBanco* owner)
{
    const RegistroBanco* r = registro(tipo);
    return r ? r->criar(owner) : std::make_unique<TVORaBancoClass>(owner);
}

TVORaBancoPendente::TVORaBancoPendente(TVORaBanco* owner)
    : TVORaBancoClass(owner)
{
    const RegistroBanco& r = *registro(owner->TipoCobranca());
    Numero = r.numero;
    Nome = QString::fromUtf8(r.nome);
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
