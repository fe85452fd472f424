#include "desks/bookkeeping/sped_geracao.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "desks/bookkeeping/dados_sped.h"
#include "desks/bookkeeping/pasta_fiscal.h"
#include "desks/bookkeeping/sped_conferencia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

namespace quorel {

namespace {

using Tributo = spedpiscofins::ApuracaoContribuicoes::Tributo;

// A list for a message box: the first lines and how many more the screen shows.
QString listaCurta(const QStringList& l, int maximo = 12)
{
    QStringList r;
    for (qsizetype i = 0; i < l.size() && i < maximo; ++i)
        r << QStringLiteral("- ") + l[i];
    if (l.size() > maximo)
        r << QStringLiteral("... e mais %1 (a lista completa está na tela).").arg(l.size() - maximo);
    return r.join(u'\n');
}

// Puts the written file in its place, the one it replaces removed first.
void colocar(const QString& de, const QString& para)
{
    QFile::remove(para);
    if (!QFile::rename(de, para))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(para));
}

QString nomeTributo(Tributo t) { return t == Tributo::Pis ? QStringLiteral("PIS") : QStringLiteral("COFINS"); }

} // namespace

GeracaoSped::GeracaoSped(TDados& dados, Dialogos& dialogos, Arquivo tipo, const QDate& hoje)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_tipo(tipo)
    , m_hoje(hoje)
{
    campos.Empresa = dados.idEmpresa;
    const PeriodoFiscal p = periodoFiscalPadrao(hoje);
    campos.dtIni = p.inicio;
    campos.dtFim = p.fim;
    const QVariant contador = dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM CONTADOR ORDER BY IIF(CODIGO = 1, 0, 1), CODIGO"));
    campos.Contador = contador.isValid() ? contador.toInt() : 1;
}

QString GeracaoSped::titulo() const
{
    return m_tipo == Arquivo::Fiscal ? QStringLiteral("Sped Fiscal") : QStringLiteral("Sped Contribuições");
}

QString GeracaoSped::pasta() const { return pastaArquivosFiscais(); }

QString GeracaoSped::NomeCaminho()
{
    const QString cnpj = TDadosSped::Digitos(
        m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {campos.Empresa}).toString().trimmed());
    pasta();
    return cnpj + (m_tipo == Arquivo::Fiscal ? QStringLiteral("_SPF_") : QStringLiteral("_SPC_")) + QString::number(campos.dtIni.month())
        + QString::number(campos.dtIni.year()) + QStringLiteral(".txt");
}

QString GeracaoSped::nomeComErros(const QString& nome)
{
    QString n = nome;
    n.chop(4);
    return n + QStringLiteral("_COM_ERROS.txt");
}

GeracaoSped::Resultado GeracaoSped::executar()
{
    if (m_executando) // F2 again while a run is under way
        return Resultado::Recusado;
    m_executando = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim {m_executando};
    erros.clear();
    pendencias.clear();
    arquivoGerado.clear();
    apuracao = {};
    try {
        return gerar();
    } catch (const std::exception& e) {
        const auto* erro = dynamic_cast<const Erro*>(&e);
        m_dialogos.mensagem(erro ? erro->mensagem() : QString::fromUtf8(e.what()), Dialogos::Tipo::Erro, titulo());
        return Resultado::Falhou;
    }
}

bool GeracaoSped::contadorPronto()
{
    const QStringList faltas = FaltasDoContador(m_dados, campos.Contador);
    if (faltas.isEmpty())
        return true;
    // The accountant's register is the owner's to fill: the file's register 0100 cannot be
    // written without it.
    const QString texto = faltas.first() == u"o cadastro do contador"
        ? QStringLiteral("O %1 precisa do contador da empresa, e nenhum contador está cadastrado.\r"
                         "Cadastre-o em Administrativo > Contador.")
              .arg(titulo())
        : QStringLiteral("O cadastro do contador está incompleto: falta %1.\rComplete-o em Administrativo > Contador.")
              .arg(faltas.join(QStringLiteral(", ")));
    if (!abrirContador) {
        m_dialogos.mensagem(texto, Dialogos::Tipo::Aviso, titulo());
        return false;
    }
    if (m_dialogos.confirmar(texto + QStringLiteral("\r\rDeseja abrir o cadastro do contador agora?"), titulo()))
        abrirContador();
    return false;
}

GeracaoSped::Resultado GeracaoSped::gerar()
{
    CamposSped& c = campos;
    // The period is one month: the screen's date fields follow each other, but F2 can come
    // while a date is still being typed.
    if (!c.dtIni.isValid() || !c.dtFim.isValid() || c.dtIni > c.dtFim || inicioDoMes(c.dtIni) != inicioDoMes(c.dtFim)) {
        m_dialogos.mensagem(QStringLiteral("O período de %1 a %2 não está dentro de um mesmo mês: informe o primeiro e o último dia do mês.")
                                .arg(c.dtIni.toString(QStringLiteral("dd/MM/yyyy")), c.dtFim.toString(QStringLiteral("dd/MM/yyyy"))),
                            Dialogos::Tipo::Aviso, titulo());
        return Resultado::Recusado;
    }
    if (c.dtFim > m_hoje) {
        m_dialogos.mensagem(QStringLiteral("A data final %1 é posterior a hoje: o período do mês corrente vai até hoje (%2).")
                                .arg(c.dtFim.toString(QStringLiteral("dd/MM/yyyy")), m_hoje.toString(QStringLiteral("dd/MM/yyyy"))),
                            Dialogos::Tipo::Aviso, titulo());
        return Resultado::Recusado;
    }
    if (m_tipo == Arquivo::Contribuicoes && c.substituto() && c.Recibo.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o número do recibo do sped declarado anteriomente!"), Dialogos::Tipo::Aviso, titulo());
        return Resultado::Recusado;
    }
    if (!contadorPronto())
        return Resultado::Recusado;
    // The name of the period being generated, not of the last field left.
    const QString caminho = QDir(pasta()).filePath(NomeCaminho());

    const QVariant existente = m_dados.Conexao.valor(
        QStringLiteral("SELECT CODIGO FROM SPED WHERE FK_EMPRESA = ? AND DATA_INI = ? AND DATA_FIM = ? ORDER BY CODIGO DESC"),
        {c.Empresa, c.dtIni, c.dtFim});
    if (existente.isValid() && m_tipo == Arquivo::Fiscal
        && !m_dialogos.confirmar(QStringLiteral("O SPED Fiscal deste mês já foi gerado!\rDeseja gerar o SPED Fiscal novamante?"), titulo()))
        return Resultado::Recusado;

    // The file, written aside and conferred before it takes a name. A month not whole (the current
    // one up to today, asked for to see it) is not a file to hand in.
    if (c.dtIni != inicioDoMes(c.dtIni) || c.dtFim != fimDoMes(c.dtFim))
        erros << QStringLiteral("Período parcial (de %1 a %2): o arquivo para entregar é o do mês inteiro, gerado depois de %3.")
                     .arg(c.dtIni.toString(QStringLiteral("dd/MM/yyyy")), c.dtFim.toString(QStringLiteral("dd/MM/yyyy")),
                          fimDoMes(c.dtFim).toString(QStringLiteral("dd/MM/yyyy")));
    const qsizetype antesDoArquivo = erros.size();
    lerSaldosAnteriores();
    const QString provisorio = caminho + QStringLiteral(".conferir");

    // The run row, its registers staged and the month's documents read into the file: one
    // transaction, one view of the month; a document the run refuses leaves neither row nor file.
    TDadosSped& sped = TDadosSped::global(m_dados);
    const QString remessa = c.substituto() ? QStringLiteral("S") : QStringLiteral("O");
    const QString semMov = c.SemMovimento ? QStringLiteral("T") : QStringLiteral("F");
    try {
        m_dados.Conexao.emTransacao(
            [&] {
            if (existente.isValid()) {
                c.CodSped = existente.toInt();
                m_dados.Conexao.executar(
                    QStringLiteral("UPDATE SPED SET FK_CONTADOR = ?, DTEMISSAO = ?, REMESSA = ?, SEMMOVIMENTO = ? WHERE CODIGO = ?"),
                    {c.Contador, QDate::currentDate(), remessa, semMov, c.CodSped});
            } else {
                c.CodSped = m_dados.Numerador(QStringLiteral("SPED"));
                m_dados.Conexao.executar(QStringLiteral("INSERT INTO SPED (CODIGO, DATA_INI, DATA_FIM, FK_EMPRESA, FK_CONTADOR, FK_USUARIO, "
                                                        "REMESSA, SEMMOVIMENTO, DTEMISSAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                         {c.CodSped, c.dtIni, c.dtFim, c.Empresa, c.Contador, m_dados.idUsuario, remessa, semMov,
                                          QDate::currentDate()});
            }
            if (m_tipo == Arquivo::Contribuicoes && c.substituto())
                m_dados.Conexao.executar(QStringLiteral("UPDATE SPED SET RECIBO = ? WHERE CODIGO = ?"), {c.Recibo.trimmed().left(41), c.CodSped});
            sped.CodSped = c.CodSped;
            sped.ApagaRegistro(c.Empresa);
            if (!c.SemMovimento) {
                TDadosSped::Opcoes o;
                o.Tela = m_tipo == Arquivo::Fiscal ? QStringLiteral("F") : QStringLiteral("P");
                o.Inventario = c.Inventario;
                sped.Encenar(c.dtIni, c.dtFim, c.Empresa, o);
            }
            if (aoPasso)
                aoPasso();
            gravarArquivo(provisorio);
            },
            1, ModoTransacao::Preparadas);
    } catch (const ConfiguracaoSpedIncompleta& e) {
        // A setting the owner fills, as the accountant's register: nothing is written.
        QFile::remove(provisorio);
        if (abrirConfiguracao) {
            if (m_dialogos.confirmar(e.mensagem() + QStringLiteral("\r\rDeseja abrir as configurações agora?"), titulo()))
                abrirConfiguracao();
        } else {
            m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso, titulo());
        }
        return Resultado::Recusado;
    } catch (...) {
        QFile::remove(provisorio);
        throw;
    }
    etapa("registrado");
    // The conference's faults come before the writer's own messages.
    const ConferenciaSped conferencia = ConferirExecucao(m_dados, c, m_tipo == Arquivo::Contribuicoes, apuracao.faltasDasLinhas);
    for (qsizetype i = 0; i < conferencia.erros.size(); ++i)
        erros.insert(antesDoArquivo + i, conferencia.erros[i]);
    pendencias << conferencia.pendencias;
    erros << apuracao.erros;
    pendencias << apuracao.pendencias;
    pendencias << devolucoesSemNota();
    if (c.Inventario && m_tipo == Arquivo::Fiscal)
        pendencias << QStringLiteral("Bloco H: o inventário é o Livro de Inventário como está (Estoque > Inventário de Produtos Fiscal); confira que ele é o "
                                     "de %1.")
                          .arg(QDate(c.dtIni.year(), 1, 1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    if (aoPasso)
        aoPasso();

    const QString comErros = nomeComErros(caminho);
    if (!erros.isEmpty()) {
        if (!m_dialogos.confirmar(QStringLiteral("Sped está com erro! O %1 não foi gravado:\n\n%2\n\nGravar assim mesmo, como %3, para conferir? "
                                                 "Esse arquivo não é para entregar.")
                                      .arg(titulo(), listaCurta(erros), QFileInfo(comErros).fileName()),
                                  titulo())) {
            QFile::remove(provisorio);
            m_dialogos.mensagem(QStringLiteral("Nenhum arquivo foi gravado: corrija os erros listados na tela e gere de novo."),
                                Dialogos::Tipo::Aviso, titulo());
            return Resultado::Recusado;
        }
        colocar(provisorio, comErros);
        QFile::remove(caminho); // a file of the period that is no longer what the database says
        arquivoGerado = comErros;
        m_dialogos.mensagem(QStringLiteral("%1 gravado COM ERROS em %2.\rNão o entregue: corrija os erros listados na tela e gere de novo.")
                                .arg(titulo(), comErros),
                            Dialogos::Tipo::Aviso, titulo());
        return Resultado::ComErros;
    }
    if (!pendencias.isEmpty()
        && !m_dialogos.confirmar(QStringLiteral("O %1 está pronto, e isto fica para o contador:\n\n%2\n\nGravar o arquivo em %3?")
                                     .arg(titulo(), listaCurta(pendencias), pasta()),
                                 titulo())) {
        QFile::remove(provisorio);
        m_dialogos.mensagem(QStringLiteral("Nenhum arquivo foi gravado."), Dialogos::Tipo::Informacao, titulo());
        return Resultado::Recusado;
    }
    // The file to hand in and the balances the next month starts from are one step: the files of
    // the period go first, then the balances are committed, and only then does the file take its
    // name. A stop anywhere on the way leaves no file whose balances are missing: at worst the
    // period has no file (the new one waits aside), and the next run of the month writes both.
    QFile::remove(comErros);
    QFile::remove(caminho);
    etapa("arquivos anteriores removidos");
    guardarSaldos();
    etapa("saldos guardados");
    colocar(provisorio, caminho);
    arquivoGerado = caminho;
    etapa("arquivo colocado");
    m_dialogos.mensagem(pendencias.isEmpty()
                            ? QStringLiteral("%1 Gerado com sucesso\r%2").arg(titulo(), caminho)
                            : QStringLiteral("%1 gravado em %2.\rAs informações que ficam para o contador estão listadas na tela.").arg(titulo(), caminho),
                        Dialogos::Tipo::Informacao, titulo());
    return Resultado::Gerado;
}

QStringList GeracaoSped::devolucoesSemNota()
{
    // A return to the supplier lowers the stock, but the file keeps the purchase whole until a
    // return NF-e (CFOP 5202, 6202, 5411, 6411) to that supplier is issued: the returns of fiscal
    // purchases with no such NF-e on or after their day are listed, with the credit the returned
    // units took (their share of the purchase line's ICMS, PIS and COFINS).
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DM.DATA, C.NR_NOTA, D.ID_PRODUTO, P.DESCRICAO, D.QTD_DEVOLVIDA, CI.QTD, CI.VL_ICMS, CI.VL_PIS, CI.VL_COF "
                       "FROM DEVOLUCA_COMPRA_M DM JOIN DEVOLUCAO_COMPRA_D D ON D.FK_DEVOLUCAO_COMPRA_M = DM.CODIGO "
                       "JOIN COMPRA_ITENS CI ON CI.ID = D.FK_COMPRA_ITEM JOIN COMPRA C ON C.ID = CI.FK_COMPRA "
                       "LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO "
                       "WHERE DM.FK_EMPRESA = ? AND DM.DATA BETWEEN ? AND ? AND DM.SITUACAO = 'F' AND D.QTD_DEVOLVIDA > 0 "
                       "AND C.STATUS = 'F' AND C.MODELO = '55' AND NOT EXISTS (SELECT 1 FROM NFE_MASTER N WHERE N.FKEMPRESA = DM.FK_EMPRESA "
                       "AND N.ID_CLIENTE = DM.FK_FORNECEDOR AND N.SITUACAO = '2' AND N.CFOP IN (5202, 6202, 5411, 6411) "
                       "AND N.DATA_EMISSAO >= DM.DATA) ORDER BY DM.DATA, DM.CODIGO, D.CODIGO"),
        {campos.Empresa, campos.dtIni, campos.dtFim});
    QStringList r;
    const auto reais = [](Currency v) { return v.toString(2).replace(u'.', u','); };
    while (q.next()) {
        const Currency devolvida = dinheiroDe(q.value(4)), comprada = dinheiroDe(q.value(5));
        // The returned units' share of a purchase line's amount.
        const auto parte = [&](int coluna) {
            return comprada.isZero() ? Currency()
                                     : dividir(multiplicar(dinheiroDe(q.value(coluna)), devolvida, Arredondamento::MeioParaCima, 6), comprada,
                                               Arredondamento::MeioParaCima, 2);
        };
        const QString credito = m_tipo == Arquivo::Fiscal
            ? QStringLiteral("o crédito de ICMS de R$ %1").arg(reais(parte(6)))
            : QStringLiteral("os créditos de PIS de R$ %1 e de COFINS de R$ %2").arg(reais(parte(7)), reais(parte(8)));
        r << QStringLiteral("Devolução ao fornecedor sem NF-e de devolução em %1: %2 de %3 (código %4) da compra nota %5; o arquivo mantém a "
                            "compra inteira, com %6 dessas unidades.")
                 .arg(q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(devolvida.toDouble(), 'f', 3),
                      q.value(3).toString().trimmed(), q.value(2).toString(), q.value(1).toString().trimmed(), credito);
    }
    return r;
}

void GeracaoSped::lerSaldosAnteriores()
{
    // The balances the previous month's run of this company left, for the tributes of this file.
    const QDate anterior = campos.dtIni.addMonths(-1);
    const QStringList tributos = m_tipo == Arquivo::Fiscal ? QStringList {QStringLiteral("ICMS")}
                                                           : QStringList {QStringLiteral("PIS"), QStringLiteral("COFINS")};
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT TRIM(T.TRIBUTO), T.PERIODO, TRIM(T.COD_CRED), T.VL_APURADO, T.VL_USADO, T.SALDO FROM SPED_SALDOS T "
                       "JOIN SPED S ON S.CODIGO = T.FK_SPED WHERE S.FK_EMPRESA = ? AND S.DATA_INI = ? AND T.TRIBUTO IN (?, ?) "
                       "ORDER BY T.PERIODO, T.TRIBUTO, T.COD_CRED"),
        {campos.Empresa, anterior, tributos.first(), tributos.last()});
    bool achou = false;
    while (q.next()) {
        achou = true;
        const QString tributo = q.value(0).toString();
        const Currency saldo = dinheiroDe(q.value(5));
        if (tributo == u"ICMS")
            apuracao.saldoCredorIcmsAnterior = saldo;
        else if (!q.value(2).toString().isEmpty() && saldo > Currency())
            apuracao.creditosAnteriores.push_back({tributo == u"PIS" ? Tributo::Pis : Tributo::Cofins, q.value(1).toDate(), q.value(2).toString(),
                                                   dinheiroDe(q.value(3)), dinheiroDe(q.value(4)), saldo});
    }
    if (!achou)
        pendencias << QStringLiteral("Não há %1 de %2 gerado até o fim neste sistema: %3 do mês anterior foi considerado zero; gere aquele "
                                     "mês de novo ou o contador confere.")
                          .arg(titulo(), anterior.toString(QStringLiteral("MM/yyyy")),
                               m_tipo == Arquivo::Fiscal ? QStringLiteral("o saldo credor de ICMS (E110)")
                                                         : QStringLiteral("o saldo de créditos de PIS/COFINS (registros 1100 e 1500)"));
}

void GeracaoSped::guardarSaldos()
{
    // The balances this month leaves, read by the next month's run; a marker row says the month
    // was assessed even when nothing is left.
    const int sped = campos.CodSped;
    const QDate periodo = inicioDoMes(campos.dtIni);
    m_dados.Conexao.emTransacao([&] {
        if (m_tipo == Arquivo::Fiscal) {
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM SPED_SALDOS WHERE FK_SPED = ? AND TRIBUTO = 'ICMS'"), {sped});
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO SPED_SALDOS (FK_SPED, TRIBUTO, PERIODO, COD_CRED, VL_APURADO, VL_USADO, SALDO) "
                                                    "VALUES (?, 'ICMS', ?, '', ?, 0, ?)"),
                                     {sped, periodo, apuracao.saldoCredorIcms.toString(2), apuracao.saldoCredorIcms.toString(2)});
            return;
        }
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM SPED_SALDOS WHERE FK_SPED = ? AND TRIBUTO IN ('PIS', 'COFINS')"), {sped});
        for (const Tributo t : {Tributo::Pis, Tributo::Cofins})
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO SPED_SALDOS (FK_SPED, TRIBUTO, PERIODO, COD_CRED) VALUES (?, ?, ?, '')"),
                                     {sped, nomeTributo(t), periodo});
        for (const auto& k : apuracao.creditos)
            m_dados.Conexao.executar(
                QStringLiteral("UPDATE OR INSERT INTO SPED_SALDOS (FK_SPED, TRIBUTO, PERIODO, COD_CRED, VL_APURADO, VL_USADO, SALDO) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (FK_SPED, TRIBUTO, PERIODO, COD_CRED)"),
                {sped, nomeTributo(k.tributo), k.periodo, k.codigo, k.apurado.toString(2), k.usado.toString(2), k.saldo.toString(2)});
    });
}

// The writers' settings of the screens, the file and the writer's messages.
template <class W>
static void configurar(W& s, const QString& caminho, QStringList& erros)
{
    s.SetDelimitador(QStringLiteral("|"));
    s.ReplaceDelimitador = false;
    s.TrimString = true;
    s.SetCurMascara(QStringLiteral("#0.00"));
    s.OnError = [&erros](const QString& m) { erros << QStringLiteral("Arquivo: ") + m.trimmed(); };
    s.SetPath(QFileInfo(caminho).path());
    s.SetArquivo(QFileInfo(caminho).fileName());
}

void GeracaoSped::gravarArquivo(const QString& caminho)
{
    // The mapping begins the file and writes block C to it as it reads the documents: a failure
    // on the way leaves no file aside.
    const auto escrever = [](auto& s, auto&& mapear) {
        try {
            mapear();
        } catch (...) {
            s.CancelaGeracao();
            throw;
        }
        s.SaveFileTXT();
    };
    if (m_tipo == Arquivo::Fiscal) {
        spedfiscal::TVORaSPEDFiscal s;
        configurar(s, caminho, erros);
        s.SetDT_INI(campos.dtIni);
        s.SetDT_FIN(campos.dtFim);
        escrever(s, [&] { MapearSpedFiscal(s, m_dados, campos, apuracao, aoDocumentos); });
    } else {
        spedpiscofins::TVORaSPEDPisCofins s;
        configurar(s, caminho, erros);
        escrever(s, [&] { MapearSpedContribuicoes(s, m_dados, campos, apuracao, aoDocumentos); });
    }
}

} // namespace quorel
