/*
 * Generates one SPED file, Fiscal or Contribuições by m_tipo, for a company and a period inside
 * one month. executar is the entry: it holds the re-entry flag, calls gerar and turns the outcome,
 * the memo or an exception into a message box. gerar checks the fields, records the SPED row and
 * stages the work rows in one transaction, and gravarArquivo then maps and writes the file. campos
 * brings the screen's input in and carries CodSped on to the mapping; the writer's messages gather
 * in memoError.
 */
#include "bookkeeping/app/sped_geracao.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/home.h"
#include "bookkeeping/app/dados_sped.h"

#include <QDir>
#include <QFileInfo>

namespace quorel {

GeracaoSped::GeracaoSped(TDados& dados, Dialogos& dialogos, Arquivo tipo) : m_dados(dados), m_dialogos(dialogos), m_tipo(tipo)
{
    campos.Empresa = dados.idEmpresa;
    // The clock is read once, so both dates belong to the same month even if midnight passes in
    // between.
    const QDate hoje = QDate::currentDate();
    campos.dtIni = inicioDoMes(hoje);
    campos.dtFim = fimDoMes(hoje);
}

QString GeracaoSped::titulo() const
{
    return m_tipo == Arquivo::Fiscal ? QStringLiteral("Sped Fiscal") : QStringLiteral("Sped Contribuições");
}

QString GeracaoSped::pasta() const
{
    return Home::caminho(m_tipo == Arquivo::Fiscal ? QStringLiteral("fiscal/Sped") : QStringLiteral("Sped"));
}

// The month has no leading zero: a Fiscal period in January 2024 ends in _SPF_12024.txt, one in
// November in _SPF_112024.txt. Only dtIni counts for the name. Asking for the name also creates
// the folder, even when the screen only wants to show it.
QString GeracaoSped::NomeCaminho()
{
    const QString cnpj = TDadosSped::Digitos(
        m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), { campos.Empresa }).toString().trimmed());
    QDir().mkpath(pasta());
    return cnpj + (m_tipo == Arquivo::Fiscal ? QStringLiteral("_SPF_") : QStringLiteral("_SPC_")) + QString::number(campos.dtIni.month())
        + QString::number(campos.dtIni.year()) + QStringLiteral(".txt");
}

GeracaoSped::Resultado GeracaoSped::executar()
{
    if (m_executando)   // F2 again while a run is under way
        return Resultado::Recusado;
    m_executando = true;
    // The destructor clears the flag on each way out, early returns and exceptions included; a
    // flag left set would refuse every later F2.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim { m_executando };
    memoError.clear();
    Resultado r = Resultado::Falhou;
    try {
        r = gerar();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro, titulo());
        return Resultado::Falhou;
    }
    // A refusal was already explained, or chosen by the user, inside gerar, so no second message
    // follows.
    if (r != Resultado::Gerado)
        return r;
    // gerar answers Gerado even when the writer reported problems; the memo decides here between
    // success and ComErros. A memo of blank lines counts as no error.
    if (QStringList(memoError).join(QString()).trimmed().isEmpty()) {
        QString texto = titulo() + QStringLiteral(" Gerado com sucesso");
        if (m_tipo == Arquivo::Fiscal)
            texto += QStringLiteral("\r\rA apuração do ICMS não foi calculada: o registro E110 foi gerado com valores zerados.");
        m_dialogos.mensagem(texto, Dialogos::Tipo::Informacao, titulo());
        return Resultado::Gerado;
    }
    if (m_dialogos.confirmar(QStringLiteral("Sped está com erro!\rDeseja visualizar erro?"), titulo()))
        m_dialogos.mensagem(memoError.join(u'\n'), Dialogos::Tipo::Erro, titulo());
    return Resultado::ComErros;
}

GeracaoSped::Resultado GeracaoSped::gerar()
{
    // A reference, not a copy: the CodSped assigned in the transaction has to reach the mapping
    // through campos.
    CamposSped& c = campos;
    // The period is one month: the screen's date fields follow each other, but F2 can come
    // while a date is still being typed.
    if (!c.dtIni.isValid() || !c.dtFim.isValid() || c.dtIni > c.dtFim || inicioDoMes(c.dtIni) != inicioDoMes(c.dtFim)) {
        m_dialogos.mensagem(QStringLiteral("O período de %1 a %2 não está dentro de um mesmo mês: informe o primeiro e o último dia do mês.")
                                .arg(c.dtIni.toString(QStringLiteral("dd/MM/yyyy")), c.dtFim.toString(QStringLiteral("dd/MM/yyyy"))),
                            Dialogos::Tipo::Aviso, titulo());
        return Resultado::Recusado;
    }
    if (m_tipo == Arquivo::Contribuicoes && c.substituto() && c.Recibo.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o número do recibo do sped declarado anteriomente!"), Dialogos::Tipo::Aviso, titulo());
        return Resultado::Recusado;
    }
    // The name of the period being generated, not of the last field left.
    const QString caminho = QDir(pasta()).filePath(NomeCaminho());

    // An invalid QVariant means no run is recorded for this company and these exact dates; with
    // several, the highest CODIGO is reused. The lookup and the question come before the
    // transaction, so it does not stay open while the user decides.
    const QVariant existente = m_dados.Conexao.valor(
        QStringLiteral("SELECT CODIGO FROM SPED WHERE FK_EMPRESA = ? AND DATA_INI = ? AND DATA_FIM = ? ORDER BY CODIGO DESC"),
        { c.Empresa, c.dtIni, c.dtFim });
    if (existente.isValid() && m_tipo == Arquivo::Fiscal
        && !m_dialogos.confirmar(QStringLiteral("O SPED Fiscal deste mês já foi gerado!\rDeseja gerar o SPED Fiscal novamante?"), titulo()))
        return Resultado::Recusado;

    TDadosSped& sped = TDadosSped::global(m_dados);
    const QString remessa = c.substituto() ? QStringLiteral("S") : QStringLiteral("O");
    const QString semMov = c.SemMovimento ? QStringLiteral("T") : QStringLiteral("F");
    m_dados.Conexao.emTransacao(
        [&] {
            // A repeated period keeps its CODIGO, its dates and the user who first recorded it;
            // only the accountant, issue date, type and movement flag are renewed.
            if (existente.isValid()) {
                c.CodSped = existente.toInt();
                m_dados.Conexao.executar(
                    QStringLiteral("UPDATE SPED SET FK_CONTADOR = ?, DTEMISSAO = ?, REMESSA = ?, SEMMOVIMENTO = ? WHERE CODIGO = ?"),
                    { c.Contador, QDate::currentDate(), remessa, semMov, c.CodSped });
            } else {
                c.CodSped = m_dados.Numerador(QStringLiteral("SPED"));
                m_dados.Conexao.executar(QStringLiteral("INSERT INTO SPED (CODIGO, DATA_INI, DATA_FIM, FK_EMPRESA, FK_CONTADOR, FK_USUARIO, "
                                                        "REMESSA, SEMMOVIMENTO, DTEMISSAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                         { c.CodSped, c.dtIni, c.dtFim, c.Empresa, c.Contador, m_dados.idUsuario, remessa, semMov,
                                           QDate::currentDate() });
            }
            if (m_tipo == Arquivo::Contribuicoes && c.substituto())
                m_dados.Conexao.executar(QStringLiteral("UPDATE SPED SET RECIBO = ? WHERE CODIGO = ?"), { c.Recibo.trimmed().left(41), c.CodSped });
            // Set before the next calls, because neither ApagaRegistro nor Encenar receives the
            // run's code as an argument.
            sped.CodSped = c.CodSped;
            sped.ApagaRegistro(c.Empresa);
            // The clearing above runs in either case; a period without movement skips only the
            // staging.
            if (!c.SemMovimento) {
                TDadosSped::Opcoes o;
                o.Tela = m_tipo == Arquivo::Fiscal ? QStringLiteral("F") : QStringLiteral("P");
                o.Inventario = c.Inventario;
                sped.Encenar(c.dtIni, c.dtFim, c.Empresa, o);
            }
        },
        1, ModoTransacao::Preparadas);
    if (aoPasso)
        aoPasso();
    gravarArquivo(caminho);
    // Reached only once the writer has returned, so after a refusal or an exception this still
    // names the file of an earlier run.
    arquivoGerado = caminho;
    return Resultado::Gerado;
}

// The writers' settings of the screens, the file and the error memo.
template <class W>
static void configurar(W& s, const QString& caminho, QStringList& memo)
{
    s.SetDelimitador(QStringLiteral("|"));
    s.ReplaceDelimitador = false;
    s.TrimString = true;
    s.SetCurMascara(QStringLiteral("#0.00"));
    // The callback keeps a reference to the memo, which must outlive the writer: the memo is a
    // member, the writer a local of gravarArquivo.
    s.OnError = [&memo](const QString& m) { memo << m; };
    s.SetPath(QFileInfo(caminho).path());
    s.SetArquivo(QFileInfo(caminho).fileName());
}

// The order matters: settings and error callback first, so that messages raised while mapping are
// kept too, then the registers, and the saving last. The Fiscal writer is also given the period
// directly.
void GeracaoSped::gravarArquivo(const QString& caminho)
{
    if (m_tipo == Arquivo::Fiscal) {
        spedfiscal::TVORaSPEDFiscal s;
        configurar(s, caminho, memoError);
        s.SetDT_INI(campos.dtIni);
        s.SetDT_FIN(campos.dtFim);
        MapearSpedFiscal(s, m_dados, campos);
        s.SaveFileTXT();
    } else {
        spedpiscofins::TVORaSPEDPisCofins s;
        configurar(s, caminho, memoError);
        MapearSpedContribuicoes(s, m_dados, campos);
        s.SaveFileTXT();
    }
}

} // namespace quorel
