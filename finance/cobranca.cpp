#include "finance/cobranca.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/email.h"
#include "finance/valores.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"

#include <QBuffer>
#include <QSqlQuery>

namespace quorel::financeiro {

using namespace bancos;

namespace {

QString digitos(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

} // namespace

// --- settings ------------------------------------------------------------------------------------

ConfiguracaoCobranca::ConfiguracaoCobranca(TDados& dados)
    : m_dados(dados)
    , m_boleto(std::make_unique<TVORaBoleto>())
{
}

ConfiguracaoCobranca::~ConfiguracaoCobranca() = default;

void ConfiguracaoCobranca::ConfigurarBoleta()
{
    QSqlQuery c = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODBANCO, AGENCIA, AGENCIADIG, CONTA, CONTADIG, CONVENIO, CODCEDENTE, CARTEIRA, MODALIDADE, "
                       "ESPECIEDOC, COBMOEDA, LOCALPAGTO, INSTRUCAO1 FROM CBR_CONFIG WHERE ID_EMPRESA = ?"),
        { m_dados.idEmpresa });
    if (!c.next() || c.value(0).toInt() <= 0)
        throw Erro(QStringLiteral("Configuração da cobrança não foi efetuada, favor corrigir."));
    TVORaBoleto& b = *m_boleto;
    b.Banco().setTipoCobranca(TVORaBoleto::GetTipoCobranca(c.value(0).toInt(), c.value(7).toString()));
    TVORaCedente& ced = b.Cedente;
    ced.setAgencia(c.value(1).toString());
    ced.AgenciaDigito = c.value(2).toString().trimmed();
    ced.setConta(c.value(3).toString().trimmed());
    ced.ContaDigito = c.value(4).toString().trimmed();
    ced.Convenio = c.value(5).toString().trimmed();
    ced.CodigoCedente = c.value(6).toString().trimmed();
    ced.Modalidade = c.value(8).toString().trimmed();
    carteira = c.value(7).toString().trimmed();
    especieDoc = c.value(9).toString().trimmed();
    especieMod = c.value(10).toString().trimmed();
    localPagamento = c.value(11).toString().trimmed();
    instrucao1 = c.value(12).toString();
    c.finish();
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT RAZAO, FANTASIA, CNPJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, FONE FROM EMPRESA "
                       "WHERE CODIGO = ?"),
        { m_dados.idEmpresa });
    if (e.next()) {
        ced.Nome = e.value(0).toString();
        ced.FantasiaCedente = e.value(1).toString();
        const QString doc = digitos(e.value(2).toString());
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
    b.ListadeBoletos.Clear();
}

relatorio::Documento ConfiguracaoCobranca::documento() const
{
    TVORaBoleto& b = *m_boleto;
    relatorio::ConjuntoDados d(QStringLiteral("frxDBBoleto"),
                               { QStringLiteral("BANCO"), QStringLiteral("LINHA_DIGITAVEL"), QStringLiteral("CODIGO_BARRAS"),
                                 QStringLiteral("CEDENTE"), QStringLiteral("CEDENTE_DOC"), QStringLiteral("AGENCIA_CODIGO"),
                                 QStringLiteral("VENCIMENTO"), QStringLiteral("DATA_DOCUMENTO"), QStringLiteral("DOCUMENTO"),
                                 QStringLiteral("ESPECIE_DOC"), QStringLiteral("ACEITE"), QStringLiteral("DATA_PROCESSAMENTO"),
                                 QStringLiteral("NOSSO_NUMERO"), QStringLiteral("CARTEIRA"), QStringLiteral("ESPECIE"),
                                 QStringLiteral("VALOR"), QStringLiteral("SACADO"), QStringLiteral("SACADO_DOC"),
                                 QStringLiteral("SACADO_ENDERECO"), QStringLiteral("SACADO_CIDADE"), QStringLiteral("LOCAL_PAGAMENTO"),
                                 QStringLiteral("INSTRUCOES") });
    const QString banco = QStringLiteral("%1-%2").arg(b.Banco().Numero(), 3, 10, QChar(u'0')).arg(b.Banco().Digito());
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QString barras = b.Banco().MontarCodigoBarras(t);
        const TVORaSacado& s = t.Sacado;
        d.adicionar({ banco, b.Banco().MontarLinhaDigitavel(barras, &t), barras, b.Cedente.Nome, b.Cedente.CNPJCPF(),
                      b.Banco().MontarCampoCodigoCedente(t), t.Vencimento(), t.DataDocumento, t.NumeroDocumento, t.EspecieDoc,
                      t.Aceite == atSim ? QStringLiteral("S") : QStringLiteral("N"), t.DataProcessamento.date(),
                      b.Banco().MontarCampoNossoNumero(t), t.Carteira(), t.EspecieMod, t.ValorDocumento().toDouble(),
                      s.NomeSacado, s.CNPJCPF, QString(s.Logradouro + QStringLiteral(", ") + s.Numero + u' ' + s.Complemento + QStringLiteral(" - ") + s.Bairro),
                      QString(s.CEP + QStringLiteral(" - ") + s.Cidade + u'/' + s.UF), t.LocalPagamento, t.Mensagem.join(u'\n') });
    }
    relatorio::Dados dados;
    dados.adicionar(std::move(d));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa });
    dados.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return relatorio::prepararRelatorio(QStringLiteral("Boleto.fr3"), dados);
}

// --- slips ---------------------------------------------------------------------------------------

ImpressaoBoletos::ImpressaoBoletos(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    mostrar = [](const relatorio::Documento& d) { relatorio::mostrarOuImprimir(nullptr, d, {}); };
    enviarEmail = [this](const QString& email, const QString& nome, const QByteArray& pdf) -> QString {
        // Without the company's account nothing is sent (and nothing is said).
        if (!emailConfigurado(m_dados.FEmail))
            return {};
        return financeiro::enviarEmail(m_dados.FEmail, { email, QStringLiteral("Boleto -") + nome,
                                                         QStringLiteral("SEGUE EM ANEXO BOLETO DE COBRANÇA"),
                                                         { { QStringLiteral("boleto.pdf"), QStringLiteral("application/pdf"), pdf } } });
    };
}

int ImpressaoBoletos::imprimir(const QList<int>& receber)
{
    // Numbered first: a receivable without a number becomes a slip with the next one.
    for (int codigo : receber)
        m_dados.UpdateTipoBoleto(codigo);
    m_config = std::make_unique<ConfiguracaoCobranca>(m_dados);
    m_config->ConfigurarBoleta();
    TVORaBoleto& b = m_config->boleto();
    const bool bancoDoBrasil = b.Banco().Numero() == 1;
    QString email, nome;
    for (int codigo : receber) {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CR.NBOLETO, CR.DATA, CR.DTVENCIMENTO, CAST(CR.VALOR AS VARCHAR(30)), P.RAZAO, P.CNPJ, P.ENDERECO, "
                           "P.NUMERO, P.BAIRRO, P.UF, P.MUNICIPIO, P.CEP, P.EMAIL1, P.COMPLEMENTO FROM CRECEBER CR "
                           "LEFT JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE WHERE CR.CODIGO = ? AND CR.FKEMPRESA = ?"),
            { codigo, m_dados.idEmpresa });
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
        t.EspecieMod = m_config->especieMod;
        t.setCarteira(m_config->carteira);
        t.setNossoNumero(bancoDoBrasil ? t.Carteira() + numero : numero);
        t.Aceite = atNao;
        t.Sacado.NomeSacado = q.value(4).toString();
        t.Sacado.CNPJCPF = q.value(5).toString();
        t.Sacado.Logradouro = q.value(6).toString();
        t.Sacado.Numero = q.value(7).toString();
        t.Sacado.Bairro = q.value(8).toString();
        t.Sacado.UF = q.value(9).toString();
        t.Sacado.Cidade = q.value(10).toString();
        t.Sacado.CEP = q.value(11).toString();
        t.Sacado.Complemento = q.value(13).toString();
        t.ValorDesconto = t.ValorMoraJuros = t.ValorAbatimento = Currency();
        t.PercentualMulta = 0;
        t.setDataProtesto(QDate());
        t.LocalPagamento = m_config->localPagamento;
        t.Mensagem = QStringList { m_config->instrucao1 };
        if (email.isEmpty())
            email = q.value(12).toString().trimmed();
        nome = t.Sacado.NomeSacado;
    }
    const int n = b.ListadeBoletos.Count();
    if (n == 0)
        return 0;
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
    QStringList linhas;
    for (const auto& [vencimento, valor] : parcelas)
        linhas << vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  R$ ") + formatoBR(valor);
    return linhas.join(QStringLiteral("\\n"));
}

int enviarCobranca(TDados& dados, int cliente)
{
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
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT DISTINCT CR.FKCLIENTE, PES.FANTASIA, PES.WHATSAPP FROM CRECEBER CR "
                       "LEFT JOIN PESSOA PES ON PES.CODIGO = CR.FKCLIENTE WHERE ")
            + condicao + QStringLiteral("AND CR.FKCLIENTE BETWEEN ? AND ? ORDER BY 1"),
        { dados.idEmpresa, de, ate });
    while (q.next())
        devedores << Devedor { q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() };
    q.finish();
    if (devedores.isEmpty())
        throw Erro(QStringLiteral("Selecione as parcelas!"));
    QString fantasia, padrao;
    {
        QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT FANTASIA, MENSAGEM_COBRANCA FROM EMPRESA WHERE CODIGO = ?"),
                                             { dados.idEmpresa });
        if (e.next()) {
            fantasia = e.value(0).toString();
            padrao = e.value(1).toString();
        }
    }
    int enviadas = 0;
    dados.Conexao.emTransacao([&] {
        enviadas = 0;
        for (const Devedor& d : devedores) {
            // The sender expects a mobile number with its area code: exactly 11 characters.
            if (d.whatsapp.isEmpty() || d.whatsapp.size() != 11)
                continue;
            QList<std::pair<QDate, Currency>> parcelas;
            QSqlQuery a = dados.Conexao.executar(
                QStringLiteral("SELECT CR.DTVENCIMENTO, CAST(CR.VL_RESTANTE AS VARCHAR(30)) FROM CRECEBER CR WHERE ") + condicao
                    + QStringLiteral("AND CR.FKCLIENTE = ? ORDER BY CR.DTVENCIMENTO, CR.CODIGO"),
                { dados.idEmpresa, d.codigo });
            while (a.next())
                parcelas.append({ a.value(0).toDate(), dinheiroDe(a.value(1)) });
            a.finish();
            dados.InsereMensagemZap(QString(), d.whatsapp, QStringLiteral("RECEBER"), fantasia, d.fantasia, padrao,
                                    textoCobranca(parcelas));
            ++enviadas;
        }
    });
    return enviadas;
}

bool enviarCobranca(TDados& dados, Dialogos& dialogos, int cliente)
{
    try {
        enviarCobranca(dados, cliente);
    } catch (const std::exception& e) {
        const auto* erro = dynamic_cast<const Erro*>(&e);
        const auto* banco = dynamic_cast<const ErroBanco*>(&e);
        const QString motivo = erro ? erro->mensagem() : banco ? banco->mensagem() : QString::fromUtf8(e.what());
        dialogos.mensagem(QStringLiteral("Erro:\r\n") + motivo
                              + QStringLiteral("\r\nEntre em contato com o suporte e peça atualização para o whatsapp!"),
                          Dialogos::Tipo::Erro);
        return false;
    }
    dialogos.mensagem(QStringLiteral("Contas enviadas para lista de cobrança!"));
    return true;
}

} // namespace quorel::financeiro
