/*
 * Turns receivables into printed bank slips, and overdue ones into queued WhatsApp texts. For
 * slips, the receivables are numbered, the company's CBR_CONFIG row sets up the slip engine, one
 * title per receivable joins the engine's list, and the print component lays that list out for the
 * preview and the e-mail. Configuration has to run before titles are added, because it chooses the
 * bank class and empties the list. Collection messages need only the database: the customers are
 * picked first, then their texts are queued inside one transaction. Settings problems are thrown
 * as Erro with text for the operator, while e-mail problems come back as text.
 */
#include "finance/cobranca.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/util.h"
#include "finance/banks/boleto_fortes.h"
#include "base/home.h"
#include "finance/email.h"
#include "finance/valores.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QBuffer>
#include <QDir>
#include <QSqlQuery>

namespace quorel::financeiro {

using namespace bancos;

namespace {

} // namespace

// --- settings ------------------------------------------------------------------------------------

ConfigCBR lerConfigCBR(TDados& dados)
{
    // A company without a row gets the default values back with existe still false, so callers
    // test that flag instead of catching an error.
    ConfigCBR c;
    // The agency digit can sit in two columns: AGENCIAD wins unless it is null or blank, and then
    // AGENCIADIG is taken.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CODBANCO, NUMERO_BOLETO, TIPOCOBRANCA, AGENCIA, COALESCE(NULLIF(TRIM(AGENCIAD), ''), AGENCIADIG), "
                       "CONTA, CONTADIG, CODCEDENTE, CONVENIO, CARTEIRA, MODALIDADE, ESPECIEDOC, COBMOEDA, COBACEITE, LOCALPAGTO, "
                       "INSTRUCAO1, INSTRUCAO2, CNAB, DIRENVIA, DIRRECEBE, DIRRECEBEBKP FROM CBR_CONFIG WHERE ID_EMPRESA = ?"),
        {dados.idEmpresa});
    if (!q.next())
        return c;
    c.existe = true;
    c.codBanco = q.value(0).toInt();
    c.numeroBoleto = q.value(1).toInt();
    // The order here must follow the SELECT list from its third column on: entry i receives column
    // i + 2, so entry 0 (tipoCobranca) takes column 2 and entry 18 (dirRecebeBkp) takes column 20.
    // A text column added to the query needs its pointer at the same place and a higher loop
    // bound.
    QString* const textos[] = {&c.tipoCobranca, &c.agencia, &c.agenciaDigito, &c.conta, &c.contaDigito, &c.codCedente,
                               &c.convenio, &c.carteira, &c.modalidade, &c.especieDoc, &c.cobMoeda, &c.cobAceite,
                               &c.localPagto, &c.instrucao1, &c.instrucao2, &c.cnab, &c.dirEnvia, &c.dirRecebe, &c.dirRecebeBkp};
    for (int i = 0; i < 19; ++i)
        *textos[i] = q.value(i + 2).toString();
    return c;
}

QString mensagemSemConfiguracao()
{
    // imprimir searches error texts for "Boleto > Configuração" to decide whether to add its own
    // hint, so that wording must stay the same in both places.
    return QStringLiteral("Configuração da cobrança não foi efetuada, favor corrigir.\r\n"
                          "Informe o banco e a conta em Boleto > Configuração.");
}

// The position of the matching name is the kind itself: ConfigurarBoleta casts it to
// TVORaTipoCobranca. Blanks around the name are ignored. ConfigurarBoleta treats 0 like -1, as no
// bank chosen.
int StrToTipoCobranca(const QString& nome)
{
    const QString n = nome.trimmed();
    if (n.isEmpty())
        return -1;
    for (int i = 0; i < kQtdTiposCobranca; ++i)
        if (NomeTipoCobranca(i).compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ConfiguracaoCobranca::ConfiguracaoCobranca(TDados& dados)
    : m_dados(dados)
    , m_boleto(std::make_unique<TVORaBoleto>())
    , m_impressao(std::make_unique<TVORaBoletoFCFortes>())
{
    // The print component works on this same engine, so titles added through boleto() are the ones
    // documento() and EnviarEmal lay out.
    m_impressao->setVORaBoleto(m_boleto.get());
}

ConfiguracaoCobranca::~ConfiguracaoCobranca()
{
    // The print component was given a bare pointer to the engine, so it has to go before m_boleto
    // does.
    m_impressao.reset();
}

// Reads the settings afresh on each call, so a changed CBR_CONFIG row takes effect the next time.
// The row must exist and name a bank, by kind or by number, before the engine is touched.
void ConfiguracaoCobranca::ConfigurarBoleta(bool checarPastas)
{
    m_config = lerConfigCBR(m_dados);
    const ConfigCBR& c = m_config;
    const int tipo = StrToTipoCobranca(c.tipoCobranca);
    if (!c.existe)
        throw Erro(mensagemSemConfiguracao());
    // "Nenhum banco" is what the settings screen shows before a bank is chosen: a slip or a file
    // of no bank reaches nobody, so with no bank number either the owner is told where to choose.
    if (tipo <= 0 && c.codBanco <= 0)
        throw Erro(QStringLiteral("Nenhum banco foi escolhido para a cobrança.\r\nEscolha o banco (Tipo) em Boleto > Configuração."));
    TVORaBoleto& b = *m_boleto;
    b.LayoutRemessa = c.cnab400() ? c400 : c240;
    // The kind named on the settings screen; rows that name none (bank number only) take the kind
    // of their bank number. Each bank class keeps its own our-number width.
    b.Banco().setTipoCobranca(tipo > 0 ? static_cast<TVORaTipoCobranca>(tipo)
                                       : TVORaBoleto::GetTipoCobranca(c.codBanco, c.carteira.trimmed()));
    TVORaCedente& ced = b.Cedente;
    ced.setAgencia(c.agencia.trimmed());
    ced.AgenciaDigito = c.agenciaDigito.trimmed();
    ced.setConta(c.conta.trimmed());
    ced.ContaDigito = c.contaDigito.trimmed();
    ced.Convenio = c.convenio.trimmed();
    ced.CodigoCedente = c.codCedente.trimmed();
    ced.Modalidade = c.modalidade.trimmed();
    // imprimirNumerados copies these public fields onto each title. The codes lose their
    // surrounding blanks; the instruction is free text and is kept as stored.
    carteira = c.carteira.trimmed();
    especieDoc = c.especieDoc.trimmed();
    especieMod = c.cobMoeda.trimmed();
    localPagamento = c.localPagto.trimmed();
    instrucao1 = c.instrucao1;
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT RAZAO, FANTASIA, CNPJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, FONE FROM EMPRESA "
                       "WHERE CODIGO = ?"),
        {m_dados.idEmpresa});
    if (e.next()) {
        ced.Nome = e.value(0).toString();
        ced.FantasiaCedente = e.value(1).toString();
        const QString doc = soDigitos(e.value(2).toString());
        // The payee's kind follows from the digit count alone: 11 digits is a CPF, so a person;
        // any other length, an empty document included, counts as a company.
        ced.TipoInscricao = doc.size() == 11 ? pFisica : pJuridica;
        if (!doc.isEmpty())
            ced.setCNPJCPF(doc);
        ced.Logradouro = e.value(3).toString();
        ced.NumeroRes = e.value(4).toString();
        ced.Complemento = e.value(5).toString();
        ced.Bairro = e.value(6).toString();
        ced.Cidade = e.value(7).toString();
        ced.UF = e.value(8).toString();
        ced.CEP = e.value(9).toString();
        ced.Telefone = e.value(10).toString();
    }
    e.finish();
    b.DirArqRetorno = c.dirRecebe;
    b.DirArqRemessa = c.dirEnvia;
    m_impressao->setDirLogo(Home::caminho(QStringLiteral("Boleto/Logos")));
    // Titles left from an earlier use of this object would otherwise be printed again with the new
    // ones.
    b.ListadeBoletos.Clear();
    // The folders are tested last, so when one is missing the bank, the payee and the folder names
    // have already been set on the engine.
    if (checarPastas) {
        if (c.dirRecebe.trimmed().isEmpty() || !QDir(c.dirRecebe.trimmed()).exists())
            throw Erro(QStringLiteral("Diretório de Retorno não existe, favor verificar!\r\n\r\n") + c.dirRecebe);
        if (c.dirEnvia.trimmed().isEmpty() || !QDir(c.dirEnvia.trimmed()).exists())
            throw Erro(QStringLiteral("Diretório de Remessa não existe, favor verificar!\r\n\r\n") + c.dirEnvia);
    }
}

relatorio::Documento ConfiguracaoCobranca::documento() const { return m_impressao->documento(); }

// Both mail conditions are tested before the PDF is made, so a company without mail settings gets
// its answer without any layout work. The titles must already be in the list.
QString ConfiguracaoCobranca::EnviarEmal(const QString& endereco, const QString& nome)
{
    const QString daEmpresa
        = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString().trimmed();
    if (daEmpresa.isEmpty() || !emailConfigurado(m_dados.FEmail))
        return QStringLiteral("E-mail da empresa não configurado: boletos não enviados.");
    QByteArray pdf;
    // The buffer writes straight into pdf, which is complete only once the buffer is closed; the
    // attachment below reads it after that.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    m_impressao->GerarPDF(buffer);
    buffer.close();
    const QString para = endereco.trimmed().isEmpty() ? daEmpresa.toLower() : endereco.trimmed().toLower();
    return financeiro::enviarEmail(m_dados.FEmail, {para, QStringLiteral("Boleto -") + nome, QStringLiteral("SEGUE EM ANEXO BOLETO DE COBRANÇA"), {{QStringLiteral("boleto.pdf"), QStringLiteral("application/pdf"), pdf}}});
}

// --- slips ---------------------------------------------------------------------------------------

ImpressaoBoletos::ImpressaoBoletos(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    mostrar = [](const relatorio::Documento& d) { relatorio::mostrarOuImprimir(nullptr, d, {}); };
    // Capturing this ties the default to this very object, so it must not be moved while the
    // default is in use. The PDF argument goes unused because EnviarEmal renders its own from the
    // same title list.
    enviarEmail = [this](const QString& email, const QString& nome, const QByteArray&) -> QString {
        return m_config ? m_config->EnviarEmal(email, nome) : QString();
    };
}

int ImpressaoBoletos::imprimir(const QList<int>& receber)
{
    // Numbered first: a receivable without a number becomes a slip with the next one.
    for (int codigo : receber)
        m_dados.UpdateTipoBoleto(codigo);
    // Only Erro is reworded; a failure of another type passes through unchanged.
    try {
        return imprimirNumerados(receber);
    } catch (const Erro& e) {
        // The bank refuses a slip for what its settings lack (agreement, wallet, account): the
        // message says which, and here where it is set.
        const QString onde = QStringLiteral("Boleto > Configuração");
        // A message that already names the settings screen, such as the one for a missing row, is
        // passed on as it is, so the operator does not read the same hint twice.
        if (e.mensagem().contains(onde))
            throw;
        throw Erro(e.mensagem() + QStringLiteral("\r\nConfira os dados do banco em ") + onde + u'.');
    }
}

// Each call builds a new configuration, which replaces the previous one and its titles;
// configuracao() then gives the new one. The receivables must have their slip numbers by now,
// since NBOLETO feeds both the document number and the our-number.
int ImpressaoBoletos::imprimirNumerados(const QList<int>& receber)
{
    m_config = std::make_unique<ConfiguracaoCobranca>(m_dados);
    // Printing a slip needs no remittance or return folder.
    m_config->ConfigurarBoleta(false);
    TVORaBoleto& b = m_config->boleto();
    QString email, nome;
    for (int codigo : receber) {
        // The amount is cast to text in the database, so it reaches dinheiroDe as decimal digits
        // and not as a binary fraction. The LEFT JOIN keeps a receivable whose customer row is
        // gone; its payer fields are then blank.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CR.NBOLETO, CR.DATA, CR.DTVENCIMENTO, CAST(CR.VALOR AS VARCHAR(30)), P.RAZAO, P.CNPJ, P.ENDERECO, "
                           "P.NUMERO, P.BAIRRO, P.UF, P.MUNICIPIO, P.CEP, P.EMAIL1, P.COMPLEMENTO FROM CRECEBER CR "
                           "LEFT JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE WHERE CR.CODIGO = ? AND CR.FKEMPRESA = ?"),
            {codigo, m_dados.idEmpresa});
        // An unknown key, or one of another company, is passed over without an error and is
        // missing from the returned count.
        if (!q.next())
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        const QString numero = q.value(0).toString();
        t.NumeroDocumento = numeroDocumento.isEmpty() ? numero : numeroDocumento;
        t.DataProcessamento = QDateTime::currentDateTime();
        t.DataDocumento = q.value(1).toDate();
        t.setVencimento(q.value(2).toDate());
        t.setValorDocumento(dinheiroDe(q.value(3)));
        t.EspecieDoc = m_config->especieDoc;
        t.EspecieMod() = m_config->especieMod;
        t.setCarteira(m_config->carteira);
        // The wallet has to be on the title first, because the our-number is formed from
        // t.Carteira(). It uses the slip number even when numeroDocumento replaces the document
        // number.
        t.setNossoNumero(b.Banco().BancoClass().NossoNumeroDoNumero(t.Carteira(), numero));
        t.Aceite = atNao;
        t.Sacado().NomeSacado = q.value(4).toString();
        t.Sacado().CNPJCPF = q.value(5).toString();
        t.Sacado().Logradouro = q.value(6).toString();
        t.Sacado().Numero = q.value(7).toString();
        t.Sacado().Bairro = q.value(8).toString();
        t.Sacado().UF = q.value(9).toString();
        t.Sacado().Cidade = q.value(10).toString();
        t.Sacado().CEP = q.value(11).toString();
        t.Sacado().Complemento = q.value(13).toString();
        t.ValorDesconto = t.ValorMoraJuros = t.ValorAbatimento = Currency();
        t.PercentualMulta = 0;
        t.setDataProtesto(QDate());
        t.LocalPagamento = m_config->localPagamento;
        t.Mensagem = QStringList {m_config->instrucao1};
        // Keeps the first address found among the customers as the suggestion in the e-mail
        // question.
        if (email.isEmpty())
            email = q.value(12).toString().trimmed();
        nome = t.Sacado().NomeSacado;
    }
    const int n = b.ListadeBoletos.Count();
    // With no title there is neither a preview nor an e-mail question.
    if (n == 0)
        return 0;
    // Laid out once, so the preview and the PDF handed to enviarEmail come from the same document.
    const relatorio::Documento doc = m_config->documento();
    if (mostrar)
        mostrar(doc);
    if (m_dialogos.confirmar(QStringLiteral("Deseja enviar boleto(s) para o email do cliente?"))) {
        const auto endereco = m_dialogos.perguntar(QStringLiteral("Email do Cliente"), QStringLiteral("Email:"), email);
        if (endereco && !endereco->trimmed().isEmpty() && enviarEmail) {
            QByteArray pdf;
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            relatorio::salvarPdf(doc, buffer);
            buffer.close();
            // The slips have already been shown by now, so a failed e-mail only brings a warning
            // and the count is returned as usual.
            const QString erro = enviarEmail(endereco->trimmed(), nome, pdf);
            if (!erro.isEmpty())
                m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
        }
    }
    return n;
}

// --- collection messages -------------------------------------------------------------------------

QString textoCobranca(const QList<std::pair<QDate, Currency>>& parcelas)
{
    // One line per entry, in the order given. Two entries have one separator between them, a
    // single entry has none, and an empty list gives an empty text.
    QStringList linhas;
    for (const auto& [vencimento, valor] : parcelas)
        linhas << vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  R$ ") + formatoBR(valor);
    return linhas.join(QStringLiteral("\\n"));
}

int enviarCobranca(TDados& dados, int cliente)
{
    // One BETWEEN serves both cases: customer 57 searches from 57 to 57, and 0 searches from 1 to
    // 99999.
    const int de = cliente != 0 ? cliente : 1;
    const int ate = cliente != 0 ? cliente : 99999;
    // The selected, overdue, unpaid receivables of this company: another company's debts are
    // not collected under this company's name.
    const QString condicao = QStringLiteral("CR.DTVENCIMENTO < CURRENT_DATE AND CR.SITUACAO IS DISTINCT FROM 'T' "
                                            "AND CR.VL_RESTANTE > 0 AND CR.FLAG = 'S' AND CR.FKEMPRESA = ? ");
    struct Devedor {
        int codigo;
        QString fantasia, whatsapp;
    };
    QList<Devedor> devedores;
    // The company is bound first because the placeholder inside condicao comes before the two of
    // the range. IS DISTINCT FROM in that condition also keeps receivables whose SITUACAO is null,
    // which a plain <> would drop.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT DISTINCT CR.FKCLIENTE, PES.FANTASIA, PES.WHATSAPP FROM CRECEBER CR "
                       "LEFT JOIN PESSOA PES ON PES.CODIGO = CR.FKCLIENTE WHERE ")
            + condicao + QStringLiteral("AND CR.FKCLIENTE BETWEEN ? AND ? ORDER BY 1"),
        {dados.idEmpresa, de, ate});
    while (q.next())
        devedores << Devedor {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    q.finish();
    // This is raised only when no receivable matches. Customers who match but have no usable
    // number give a count of 0 instead.
    if (devedores.isEmpty())
        throw Erro(QStringLiteral("Selecione as parcelas!"));
    QString fantasia, padrao;
    {
        QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT FANTASIA, MENSAGEM_COBRANCA FROM EMPRESA WHERE CODIGO = ?"),
                                             {dados.idEmpresa});
        if (e.next()) {
            fantasia = e.value(0).toString();
            padrao = e.value(1).toString();
        }
    }
    int enviadas = 0;
    dados.Conexao.emTransacao([&] {
        // The count starts over with the body, so running the body again cannot add to an earlier
        // total.
        enviadas = 0;
        for (const Devedor& d : devedores) {
            // The sender expects a mobile number with its area code: exactly 11 characters.
            if (d.whatsapp.isEmpty() || d.whatsapp.size() != 11)
                continue;
            QList<std::pair<QDate, Currency>> parcelas;
            // Reuses condicao, so the lines listed for a customer meet the same tests that put the
            // customer on the list. The oldest debt comes first, and the key settles equal due
            // dates.
            QSqlQuery a = dados.Conexao.executar(
                QStringLiteral("SELECT CR.DTVENCIMENTO, CAST(CR.VL_RESTANTE AS VARCHAR(30)) FROM CRECEBER CR WHERE ") + condicao
                    + QStringLiteral("AND CR.FKCLIENTE = ? ORDER BY CR.DTVENCIMENTO, CR.CODIGO"),
                {dados.idEmpresa, d.codigo});
            while (a.next())
                parcelas.append({a.value(0).toDate(), dinheiroDe(a.value(1))});
            a.finish();
            dados.InsereMensagemZap(QString(), d.whatsapp, QStringLiteral("RECEBER"), fantasia, d.fantasia, padrao,
                                    textoCobranca(parcelas));
            ++enviadas;
        }
    });
    return enviadas;
}

// Turns each standard exception from the two-argument version into a message and false, so a
// screen can call it without a try block of its own.
bool enviarCobranca(TDados& dados, Dialogos& dialogos, int cliente)
{
    try {
        enviarCobranca(dados, cliente);
    } catch (const std::exception& e) {
        // Erro and ErroBanco carry their own QString message, which is preferred; any other
        // exception has only what(), read as UTF-8.
        const auto* erro = dynamic_cast<const Erro*>(&e);
        const auto* banco = dynamic_cast<const ErroBanco*>(&e);
        const QString motivo = erro ? erro->mensagem() : banco ? banco->mensagem()
                                                               : QString::fromUtf8(e.what());
        dialogos.mensagem(QStringLiteral("Erro:\r\n") + motivo
                              + QStringLiteral("\r\nEntre em contato com o suporte e peça atualização para o whatsapp!"),
                          Dialogos::Tipo::Erro);
        return false;
    }
    dialogos.mensagem(QStringLiteral("Contas enviadas para lista de cobrança!"));
    return true;
}

} // namespace quorel::financeiro
