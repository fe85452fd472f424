#include "app/data/empresa_padrao.h"

#include "base/currency.h"
#include "base/errors.h"

#include <QDate>

namespace quorel {

namespace {

using T = PadraoEmpresa::Tipo;

constexpr bool kImposto = true;

// One row per column. The account codes assume the seed rows of a new database (chart of
// accounts and money accounts).
const PadraoEmpresa kPadroes[] = {
    // Identity.
    {"FUNDACAO", T::Hoje, nullptr},
    {"USU_CAD", T::Inteiro, "0"},
    {"USU_ATU", T::Inteiro, "0"},
    {"IE", T::Texto, ""}, // an empty text, not NULL: the fiscal documents read it as text
    {"CRT", T::Inteiro, "1"},
    {"CODIGO_PAIS", T::Inteiro, "1058"},
    // Chart-of-accounts and money-account codes.
    {"ID_CAIXA_GERAL", T::Inteiro, "1"},
    {"ID_PLANO_VENDA", T::Inteiro, "2"},
    {"ID_PLANO_TRANSFERENCIA_C", T::Inteiro, "3"},
    {"ID_PLANO_TRANSFERENCIA_D", T::Inteiro, "4"},
    {"ID_PLANO_TAXA_CARTAO", T::Inteiro, "8"},
    {"ID_PLANO_CONTA_DEVOLUCAO", T::Inteiro, "9"},
    {"ID_PLA_CONTA_FICHA_CLI", T::Inteiro, "10"},
    {"ID_PLANO_CONTA_RETIRADA", T::Inteiro, "11"},
    {"ID_PLANO_ABERTURA", T::Inteiro, "14"},
    {"ID_PLANO_COMPRA", T::Inteiro, "15"},
    {"ID_PLANO_BOLETO", T::Inteiro, "16"},
    {"COD_FPG_DINHEIRO", T::Inteiro, "1"},
    {"EMPRESA_PADRAO", T::Inteiro, "1"},
    // Document numbering.
    {"N_INICIAL_NFE", T::Inteiro, "1"},
    {"NFE_SERIE", T::Inteiro, "1"},
    {"N_INICIAL_NFCE", T::Inteiro, "1"},
    {"ULTIMONSU", T::Texto, "0"},
    // Credit, interest and margins.
    {"PRAZO_MAXIMO", T::Inteiro, "1"},
    {"CARENCIA_JUROS", T::Inteiro, "0"},
    {"DESCONTO_MAXIMO", T::Dinheiro, "0"},
    {"JUROS_DIA", T::Dinheiro, "0"},
    {"LUCRO_PADRAO", T::Dinheiro, "0"},
    {"LIMITE_DIARIO", T::Dinheiro, "1"},
    // Default taxes ("Interno": inside the company's state; "Externo": with another state).
    {"CFOP", T::Texto, "5102", kImposto},
    {"CST_ICMS", T::Texto, "041", kImposto},
    {"CSOSN", T::Texto, "102", kImposto},
    {"ALIQ_ICMS", T::Dinheiro, "0", kImposto},
    {"CFOP_EXTERNO", T::Texto, "6102", kImposto},
    {"CST_EXTERNO", T::Texto, "041", kImposto},
    {"CSOSN_EXTERNO", T::Texto, "102", kImposto},
    {"ALIQ_ICMS_EXTERNO", T::Dinheiro, "0", kImposto},
    {"CST_ENTRADA", T::Texto, "07", kImposto},
    {"CST_SAIDA", T::Texto, "07", kImposto},
    {"ALIQ_PIS", T::Dinheiro, "0", kImposto},
    {"ALIQ_COF", T::Dinheiro, "0", kImposto},
    {"CST_IPI", T::Texto, "53", kImposto},
    {"ALIQ_IPI", T::Dinheiro, "0", kImposto},
    // Interstate ICMS difference: all of it owed to the destination state.
    {"DIFAL_ORIGEM", T::Dinheiro, "0"},
    {"DIFAL_DESTINO", T::Dinheiro, "100"},
    // Behaviour flags that start on.
    {"BLOQUEAR_ESTOQUE_NEGATIVO", T::Texto, "S"},
    {"USA_PDV", T::Texto, "S"},
    {"CHECA_ESTOQUE_FISCAL", T::Texto, "S"},
    {"EXIBE_RESUMO_CAIXA", T::Texto, "S"},
    {"BAIXAR_ESTOQUE_NFE", T::Texto, "S"},
    {"PESQUISA_POR_PARTE", T::Texto, "S"},
    {"RATEAR_FRETE", T::Texto, "S"},
    {"DESCONTO_ITEM_PDV", T::Texto, "S"},
    {"BLOQUEAR_CPF", T::Texto, "S"},
    {"USAR_NUMERO_INICIAL", T::Texto, "S"},
    {"EXIBE_F3", T::Texto, "S"},
    {"EXIBE_F4", T::Texto, "S"},
    // Behaviour flags that start off.
    {"CAIXA_RAPIDO", T::Texto, "N"},
    {"DESCONTO_PROD_PROMO", T::Texto, "N"},
    {"ENVIAR_EMAIL_NFE", T::Texto, "N"},
    {"TABELA_PRECO", T::Texto, "N"},
    {"INFORMAR_GTIN", T::Texto, "N"},
    {"EXCLUI_PDV", T::Texto, "N"},
    {"RECOLHE_FCP", T::Texto, "N"},
    {"BLOQUEAR_PRECO", T::Texto, "N"},
    {"TRANSPORTADORA", T::Texto, "N"},
    {"RESPONSAVEL_TECNICO", T::Texto, "N"},
    {"LER_PESO", T::Texto, "N"},
    {"CHECA_LIMITE", T::Texto, "N"},
    {"HABILITA_DESCONTO_PDV", T::Texto, "N"},
    {"PUXA_CFOP_PRODUTO", T::Texto, "N"},
    {"HABILITA_ACRESCIMO", T::Texto, "N"},
    {"SEGUNDA_VIA_NFCE", T::Texto, "N"},
    {"PAGAMENTO_DINHEIRO", T::Texto, "N"},
    {"AUTO_CADASTRO_PRODUTO", T::Texto, "N"},
    {"LANCAR_CARTAO_CR", T::Texto, "N"},
    {"EXIBE_ESTOQUE_FISCAL", T::Texto, "N"},
    {"OCULTAR_SALDO_ANTERIOR", T::Texto, "N"},
    {"TRANSMITIR_CARTAO_AUTO", T::Texto, "N"},
    {"SERVIDOR_SMTP_PROPRIO", T::Texto, "N"},
    {"USA_CREDITO_SIMPLES", T::Texto, "N"},
    {"MULTI_IDIOMA", T::Texto, "N"},
    {"VENDA_SEMENTE", T::Texto, "N"},
    {"LOJA_ROUPA", T::Texto, "N"},
    {"IMP_F5", T::Texto, "N"},
    {"IMP_F6", T::Texto, "N"},
    {"RECIBO_VIAS", T::Texto, "N"},
    {"MOSTRA_RESUMO_CAIXA", T::Texto, "N"},
    {"CAIXA_UNICO", T::Texto, "N"},
    {"LANCAR_CARTAO_CREDITO", T::Texto, "N"},
    {"PESQUISA_REFERENCIA", T::Texto, "N"},
    {"RESTAURANTE", T::Texto, "N"},
    {"FARMACIA", T::Texto, "N"},
    {"REPLICAR_DADOS", T::Texto, "N"},
    // Texts.
    {"OBS_CARNE", T::Texto, "OBRIGADO PELA PREFERÊNCIA!"},
};

// The Simples Nacional statement a Simples company's NF-e carries in the tax-authority remarks.
constexpr const char* kDeclaracaoSimples = "I - \"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL\"; e II - \"NÃO GERA DIREITO A "
                                           "CRÉDITO FISCAL DE ISS E DE IPI\".";

// A row inserted through the shared company query (the settings screens that add a company
// without the register) is meant to be usable at once: it starts in the seed city (ID_UF before
// ID_CIDADE, whose change rule then fills UF from the city), with the Simples Nacional statement
// that a new NF-e copies from OBSFISCO (CRT 1 above), and with the sale screen's quick cash on.
// The register and the wizard leave these to the user: their city comes from the CNPJ lookup or
// the typed address, where a preset code would disagree with the city typed, and the quick cash
// is a check box of the register's parameters page that starts unticked.
const PadraoEmpresa kProprioCompartilhada[] = {
    {"ID_UF", T::Inteiro, "15"},
    {"ID_CIDADE", T::Inteiro, "1505502"},
    {"CAIXA_RAPIDO", T::Texto, "S"},
    {"OBSFISCO", T::Texto, kDeclaracaoSimples},
};

// "Restaura Padrões" (and the wizard's finish) puts the accountant's usual starting point over
// the default taxes: ICMS CST 000 inside and outside the state, PIS/COFINS CST 98 ("Outras
// Operações de Entrada") on entries and 99 on exits, and a Simples Nacional rate of 0, which a new
// row leaves empty. (49 is an exit code: an entry never carries it.)
const PadraoEmpresa kRestaurados[] = {
    {"CST_ICMS", T::Texto, "000", kImposto},
    {"CST_EXTERNO", T::Texto, "000", kImposto},
    {"CST_ENTRADA", T::Texto, "98", kImposto},
    {"CST_SAIDA", T::Texto, "99", kImposto},
    {"ALIQUOTA_SIMPLES", T::Dinheiro, "0", kImposto},
};

// What follows from the regime beyond the regime itself. A Simples Nacional company (also over the
// sub-limit, which still pays PIS/COFINS in the single payment) states the Simples on its NF-e and
// keeps the accountant's Simples starting point for PIS/COFINS (98 on entries, 99 on exits); a
// normal-regime company states nothing of the kind and starts from taxed exits (01) and entries
// with credit (50). The ICMS situations are the restore's for all three (CST 000 paired with CSOSN
// 102): each regime's documents read the code of their own list.
const PadraoEmpresa kRegimeSimples[] = {
    {"CST_ENTRADA", T::Texto, "98", kImposto},
    {"CST_SAIDA", T::Texto, "99", kImposto},
    {"OBSFISCO", T::Texto, kDeclaracaoSimples},
};
const PadraoEmpresa kRegimeNormal[] = {
    {"CST_ENTRADA", T::Texto, "50", kImposto},
    {"CST_SAIDA", T::Texto, "01", kImposto},
    {"OBSFISCO", T::Texto, ""},
};

const RegimeTributario kRegimes[] = {
    {1, "1 - Simples Nacional"},
    {2, "2 - Simples Nacional, excesso de sublimite de receita bruta"},
    {3, "3 - Regime Normal (Lucro Presumido ou Lucro Real)"},
};

void aplicarTodos(Dataset& ds, std::span<const PadraoEmpresa> lista)
{
    for (const PadraoEmpresa& p : lista)
        p.aplicar(ds);
}

} // namespace

QVariant PadraoEmpresa::valorDoCampo() const
{
    switch (tipo) {
    case Tipo::Hoje:
        return QDate::currentDate();
    case Tipo::Inteiro:
        return QString::fromLatin1(valor).toInt();
    case Tipo::Dinheiro: {
        const auto c = Currency::parse(QString::fromLatin1(valor));
        if (!c)
            throw Erro(QStringLiteral("Valor padrão inválido para %1.").arg(nome()));
        return c->toString(4);
    }
    case Tipo::Texto:
        break;
    }
    // Never a null text: an empty default is stored as an empty text.
    const QString texto = QString::fromUtf8(valor);
    return texto.isEmpty() ? QVariant(QString(QLatin1String(""))) : QVariant(texto);
}

void PadraoEmpresa::aplicar(Dataset& ds) const
{
    ds.definir(nome(), valorDoCampo());
}

std::span<const PadraoEmpresa> padroesEmpresa()
{
    return kPadroes;
}

std::span<const PadraoEmpresa> padroesProprios(NovaEmpresa origem)
{
    switch (origem) {
    case NovaEmpresa::Compartilhada:
        return kProprioCompartilhada;
    case NovaEmpresa::Cadastro:
        break;
    }
    // The register and the wizard take the common table as it is.
    return {};
}

std::span<const PadraoEmpresa> impostosRestaurados()
{
    return kRestaurados;
}

void aplicarPadroesEmpresa(Dataset& empresa, NovaEmpresa origem)
{
    aplicarTodos(empresa, padroesEmpresa());
    aplicarTodos(empresa, padroesProprios(origem));
}

void aplicarImpostosRestaurados(Dataset& empresa)
{
    for (const PadraoEmpresa& p : padroesEmpresa())
        if (p.imposto)
            p.aplicar(empresa);
    aplicarTodos(empresa, impostosRestaurados());
    // The restored taxes are those of the company's own regime.
    const int crt = empresa.valor(QStringLiteral("CRT")).toInt();
    for (const PadraoEmpresa& p : padroesDoRegime(crt))
        if (p.imposto)
            p.aplicar(empresa);
}

std::span<const PadraoEmpresa> padroesDoRegime(int crt)
{
    switch (crt) {
    case 1:
    case 2: return kRegimeSimples;
    case 3: return kRegimeNormal;
    default: return {};
    }
}

void aplicarRegime(Dataset& empresa, int crt)
{
    const auto lista = padroesDoRegime(crt);
    if (lista.empty())
        throw Erro(QStringLiteral("Regime tributário %1 desconhecido.").arg(crt));
    empresa.definir(QStringLiteral("CRT"), crt);
    aplicarTodos(empresa, lista);
}

std::span<const RegimeTributario> regimesTributarios()
{
    return kRegimes;
}

} // namespace quorel
