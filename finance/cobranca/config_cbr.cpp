/*
 * Holds the logic behind the collection settings screen: it offers the bank kinds, loads the
 * company's CBR_CONFIG row into valores, lets folders be chosen and writes the row back. abrir
 * fills valores, edits change it and set alterado, and gravar saves it and clears the flag. A
 * company without a row starts from defaults that reach the database only through gravar.
 */
#include "finance/cobranca/config_cbr.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/home.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/tipos.h"

#include <QDir>

namespace quorel::financeiro {

// Makes sure the working folders exist before the screen offers them as defaults. mkdir creates a
// single level, so "Boleto" has to come before its subfolders in the list.
ConfigCBRLogica::ConfigCBRLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    QDir home(Home::pasta());
    for (const char* p : {"Boleto", "Boleto/Remessa", "Boleto/Retorno", "Boleto/Backup"})
        if (!home.exists(QLatin1StringView(p)))
            home.mkdir(QLatin1StringView(p));
}

// The order must stay that of the kinds, as a position in this list is the number that numeroBanco
// and rotuloTipo take.
QStringList ConfigCBRLogica::tipos()
{
    QStringList r;
    for (int i = 0; i < bancos::kQtdTiposCobranca; ++i)
        r << bancos::NomeTipoCobranca(i);
    return r;
}

// The number belongs to the bank class, so a temporary engine is set to the kind and asked for it.
// Kind 0 and values outside the list give 0, meaning no number.
int ConfigCBRLogica::numeroBanco(int tipo)
{
    if (tipo <= 0 || tipo >= bancos::kQtdTiposCobranca)
        return 0;
    bancos::TVORaBoleto b;
    b.Banco().setTipoCobranca(static_cast<bancos::TVORaTipoCobranca>(tipo));
    return b.Banco().Numero();
}

QString ConfigCBRLogica::rotuloTipo(int tipo)
{
    if (tipo < 0 || tipo >= bancos::kQtdTiposCobranca)
        return {};
    const QString nome = bancos::RotuloTipoCobranca(tipo);
    // Padded to three digits: bank 1 is shown as (001), and 341 stays (341). A kind without a
    // number shows its name alone.
    const int numero = numeroBanco(tipo);
    // The name first: the drop-down finds a bank by the letters typed.
    return numero > 0 ? QStringLiteral("%1 (%2)").arg(nome).arg(numero, 3, 10, QLatin1Char('0')) : nome;
}

void ConfigCBRLogica::abrir()
{
    valores = lerConfigCBR(m_dados);
    m_novo = !valores.existe;
    alterado = false;
    // Only a new configuration gets defaults; an existing row is shown as stored, blanks included.
    // alterado stays false, so the defaults alone do not count as an edit.
    if (m_novo) {
        if (QDir(Home::caminho(QStringLiteral("Boleto/Remessa"))).exists()) {
            valores.dirEnvia = Home::caminho(QStringLiteral("Boleto/Remessa"));
            valores.dirRecebe = Home::caminho(QStringLiteral("Boleto/Retorno"));
            valores.dirRecebeBkp = Home::caminho(QStringLiteral("Boleto/Backup"));
        }
        valores.localPagto = QStringLiteral("PAGAR EM QUALQUER BANCO OU NAS CASAS LOTERICAS");
        valores.cnab = QStringLiteral("CNAB 240");
    }
}

bool ConfigCBRLogica::escolherPasta(int qual)
{
    // The position is the meaning of qual: 0 for remittances, 1 for returns, 2 for the backup of
    // returns.
    QString* const pastas[] = {&valores.dirEnvia, &valores.dirRecebe, &valores.dirRecebeBkp};
    if (qual < 0 || qual > 2)
        return false;
    const auto escolhida = m_dialogos.selecionarPasta(QStringLiteral("Selecione um diretório"),
                                                      pastas[qual]->isEmpty() ? Home::pasta() : *pastas[qual]);
    if (!escolhida || escolhida->isEmpty())
        return false;
    QString p = *escolhida;
    // Trailing separators are cut, so "/dados//" becomes "/dados"; the length test keeps a lone
    // "/" from becoming empty.
    while (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    *pastas[qual] = p;
    alterado = true;
    return true;
}

bool ConfigCBRLogica::gravar()
{
    const ConfigCBR& v = valores;
    try {
        // A typed null: an empty agency is stored as NULL, not as 0.
        QVariant agencia(QMetaType::fromType<int>());
        if (!v.agencia.trimmed().isEmpty()) {
            bool ok = false;
            const int a = v.agencia.trimmed().toInt(&ok);
            // Text such as "1234-5" fails the conversion, and numbers above 32767 are refused even
            // with five digits. The throw comes before the transaction, so nothing is written, and
            // the catch below shows the message.
            if (!ok || a < 0 || a > 32767)
                throw Erro(QStringLiteral("Agência deve ser um número de até 5 dígitos."));
            agencia = a;
        }
        // Blank text becomes NULL and longer text is cut to n characters, so each n should match
        // the width of its column.
        const auto texto = [](const QString& s, int n) { return s.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s.left(n)); };
        // MATCHING on the company keeps one row each, updated or inserted. The slip fee is not
        // part of valores, so the subquery carries over the stored one, or 0 for a new row. The
        // company is therefore bound twice, first and last.
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(
                QStringLiteral("UPDATE OR INSERT INTO CBR_CONFIG (ID_EMPRESA, DIRENVIA, DIRRECEBE, DIRRECEBEBKP, NUMERO_BOLETO, CNAB, "
                               "TIPOCOBRANCA, CODBANCO, AGENCIA, AGENCIAD, CONTA, CONTADIG, CODCEDENTE, CONVENIO, CARTEIRA, MODALIDADE, "
                               "ESPECIEDOC, COBMOEDA, COBACEITE, LOCALPAGTO, INSTRUCAO1, VLRTARIFABOLETA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, COALESCE((SELECT VLRTARIFABOLETA FROM CBR_CONFIG WHERE "
                               "ID_EMPRESA = ?), 0)) MATCHING (ID_EMPRESA)"),
                {m_dados.idEmpresa, texto(v.dirEnvia, 300), texto(v.dirRecebe, 300), texto(v.dirRecebeBkp, 300),
                 v.numeroBoleto > 0 ? QVariant(v.numeroBoleto) : QVariant(QMetaType::fromType<int>()), texto(v.cnab, 10),
                 texto(v.tipoCobranca, 30), v.codBanco > 0 ? QVariant(v.codBanco) : QVariant(QMetaType::fromType<int>()), agencia,
                 texto(v.agenciaDigito, 10), texto(v.conta, 15), texto(v.contaDigito, 1), texto(v.codCedente, 20),
                 texto(v.convenio, 15), texto(v.carteira, 15), texto(v.modalidade, 15), texto(v.especieDoc, 3),
                 texto(v.cobMoeda, 10), texto(v.cobAceite, 10), texto(v.localPagto, 100), texto(v.instrucao1, 300),
                 m_dados.idEmpresa});
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Ocorreu o erro abaixo no processo, favor contactar suporte!\r\n\r\n") + mensagemErroBanco(e),
                            Dialogos::Tipo::Erro);
        // valores and the flags stay as they were, so the operator can correct the entry and save
        // again.
        return false;
    }
    m_novo = false;
    alterado = false;
    valores.existe = true;
    return true;
}

} // namespace quorel::financeiro
