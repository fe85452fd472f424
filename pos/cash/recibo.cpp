// Receipts: the bound search, the number from the numerator, supervision to reopen a finished
// receipt, and the roll printout.
#include "pos/cash/recibo.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "base/valor_extenso.h"
#include "pos/printing/impressao.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

// An invalid date, such as one read from a null column, gives an empty text. The pattern is the
// one used to parse the dates back.
QString dataBR(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// A null amount counts as zero. The others arrive as doubles and are rounded to cents, so that
// total() adds exact amounts.
Currency dinheiro(const QVariant& v)
{
    return v.isNull() ? Currency() : SimpleRoundTo(Currency::fromDouble(v.toDouble()), -2);
}

// Breaks a sentence into lines of at most `colunas` characters between words (a word longer than
// a line is cut), so the printer never splits a word at its margin.
QStringList quebrarEntrePalavras(const QString& texto, int colunas)
{
    QStringList linhas;
    QString linha;
    // Taken by value because the loop below shortens it. Empty parts are skipped, so repeated
    // spaces shrink to one.
    for (QString palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The pending line goes out first to keep the word order. With 5 columns, "ab abcdefgh"
        // gives "ab", "abcde" and then "fgh", which starts the next line. colunas must be above
        // zero, or the word would never get shorter and the loop would not end.
        while (palavra.size() > colunas) {
            if (!linha.isEmpty()) {
                linhas << linha;
                linha.clear();
            }
            linhas << palavra.left(colunas);
            palavra = palavra.mid(colunas);
        }
        // The extra 1 in the test below is the joining space. With 9 columns, "Recebi" and "de"
        // fit exactly (6 + 1 + 2), and the next word opens a new line.
        if (linha.isEmpty())
            linha = palavra;
        else if (linha.size() + 1 + palavra.size() <= colunas)
            linha += QLatin1Char(' ') + palavra;
        else {
            linhas << linha;
            linha = palavra;
        }
    }
    // An empty text still gives one empty line, so the result always has at least one element.
    if (!linha.isEmpty() || linhas.isEmpty())
        linhas << linha;
    return linhas;
}

} // namespace

QString LinhaRecibo::extenso() const { return valorPorExtenso(valor).toUpper(); }

// --- entry form -------------------------------------------------------------------------------

CadReciboLogica::CadReciboLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void CadReciboLogica::novo(const QDate& hoje)
{
    // The generator behind the numerator never hands the same number out twice, so a receipt
    // abandoned before saving leaves a gap and two terminals never share a number.
    codigo = m_dados.Numerador(QStringLiteral("RECIBO"));
    // The number is already set at this point, so codigo cannot tell a new receipt from a stored
    // one. This flag alone chooses between INSERT and UPDATE in btnGravarClick.
    m_novo = true;
    data = dataBR(hoje);
    nominal.clear();
    referente1.clear();
    referente2.clear();
    valor = QStringLiteral("0,00");
}

// Searches by code and company. When nothing is found the fields and m_novo stay as they were.
bool CadReciboLogica::abrir(int c)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DATA_EMISSAO, NOMINAL, REFERENTE1, REFERENTE2, VALOR FROM RECIBO WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {c, m_dados.idEmpresa});
    if (!q.next())
        return false;
    codigo = q.value(0).toInt();
    data = dataBR(q.value(1).toDate());
    nominal = q.value(2).toString().trimmed();
    referente1 = q.value(3).toString().trimmed();
    referente2 = q.value(4).toString().trimmed();
    valor = dinheiro(q.value(5)).toStringBR(2);
    m_novo = false;
    return true;
}

// Works on the text as typed, so the words can follow the field while it is edited. Text that is
// not an amount gives an empty string, with no message.
QString CadReciboLogica::extenso() const
{
    const auto v = Currency::parse(valor.trimmed());
    return v ? valorPorExtenso(*v).toUpper() : QString();
}

// Checks the name, the first reference line, the date and the amount in that order, and stops at
// the first failure with foco on that field. The second reference line may stay empty.
bool CadReciboLogica::btnGravarClick()
{
    auto recusa = [&](const QString& m, Campo c) {
        m_dialogos.mensagem(m, Dialogos::Tipo::Aviso);
        foco = c;
        return false;
    };
    if (nominal.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o campo Recebido de!"), Campo::Nominal);
    if (referente1.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o campo Referente a!"), Campo::Referente);
    const QDate d = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return recusa(QStringLiteral("'%1' não é uma data válida").arg(data.trimmed()), Campo::Data);
    // A blank amount is read as 0, and zero is accepted; only unreadable or negative amounts are
    // refused.
    const auto v = Currency::parse(valor.trimmed().isEmpty() ? QStringLiteral("0") : valor.trimmed());
    if (!v || v->isNegative())
        return recusa(QStringLiteral("'%1' não é um valor válido").arg(valor.trimmed()), Campo::Valor);
    // Both statements below share this list, so its order must match both column lists: the insert
    // puts the two key values before it, the update after it. The name is stored in capitals,
    // which is what lets the capitalised search in localiza find it.
    const QVariantList campos {d, nominal.trimmed().toUpper().left(200), referente1.trimmed().toUpper().left(150),
                               referente2.trimmed().toUpper().left(150), SimpleRoundTo(*v, -2).toString(2)};
    try {
        m_dados.Conexao.emTransacao([&] {
            if (m_novo) {
                QVariantList p {codigo, m_dados.idEmpresa};
                p << campos;
                m_dados.Conexao.executar(QStringLiteral("INSERT INTO RECIBO (CODIGO, FKEMPRESA, DATA_EMISSAO, NOMINAL, REFERENTE1, "
                                                        "REFERENTE2, VALOR, SITUACAO) VALUES (?, ?, ?, ?, ?, ?, ?, 'A')"),
                                         p);
            } else {
                QVariantList p = campos;
                p << codigo << m_dados.idEmpresa;
                // Saving sets SITUACAO back to 'A', so a finished receipt that was let through for
                // editing is open again once stored.
                QSqlQuery u = m_dados.Conexao.executar(QStringLiteral("UPDATE RECIBO SET DATA_EMISSAO = ?, NOMINAL = ?, REFERENTE1 = ?, "
                                                                      "REFERENTE2 = ?, VALOR = ?, SITUACAO = 'A' WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                                       p);
                // No matching row is not an SQL error, so a receipt deleted meanwhile shows only
                // in the count. Throwing ends the transaction block and brings the message up
                // below.
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("O recibo %1 não existe mais!").arg(codigo));
            }
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return false;
    }
    // A second save of the same object must update the row; still marked as new, it would insert
    // the same number again.
    m_novo = false;
    foco = Campo::Nenhum;
    return true;
}

bool CadReciboLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de recibo?"), QStringLiteral("Confirmação"));
}

// --- list ---------------------------------------------------------------------------------------

ReciboLogica::ReciboLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void ReciboLogica::FormCreate()
{
    // Written without the leading space that DBGrid1TitleClick compares with, so the first call to
    // it, from FormShow, gives ascending order instead of reversing it.
    m_ordem = QStringLiteral("ASC");
    // Has to come before direitosDaTela, which is given only m_dados and no screen name.
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmRecibo"));
    m_direitos = direitosDaTela(m_dados);
}

// Proposes the period from the first of the month to today: on 17/03/2025, "01/03/2025" to
// "17/03/2025". The period filters nothing yet, because the list opens by code; it applies once
// the date column is chosen.
void ReciboLogica::FormShow(const QDate& hoje)
{
    maskInicio = dataBR(QDate(hoje.year(), hoje.month(), 1));
    maskFim = dataBR(hoje);
    DBGrid1TitleClick(Codigo);
}

// The order must follow the column numbers, because m_idx indexes this list here and the ORDER BY
// table in localiza.
QStringList ReciboLogica::titulosSimples()
{
    return {QStringLiteral("Código"), QStringLiteral("Data"), QStringLiteral("Nominal"), QStringLiteral("Valor")};
}

QStringList ReciboLogica::titulos() const
{
    QStringList t = titulosSimples();
    t[m_idx] = QStringLiteral(">>") + t[m_idx];
    return t;
}

QString ReciboLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosSimples().at(m_idx) + QStringLiteral(">>");
}

// Clicking the current column reverses its order, and another column starts ascending: Nominal,
// Nominal, Valor gives ascending, descending, ascending. The range check also protects the lists
// indexed by m_idx.
void ReciboLogica::DBGrid1TitleClick(int coluna)
{
    if (coluna < Codigo || coluna > Valor)
        return;
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
    localiza();
}

// The current column decides how the search fields are read. Values are bound in the order of
// their question marks, the company first. Only an invalid date returns false, and the rows and
// selection then stay as they were.
bool ReciboLogica::localiza()
{
    QString condicao;
    QVariantList p {m_dados.idEmpresa};
    // Set when the text cannot be a code or an amount. The query is then skipped and the list
    // comes out empty; without the flag there would be no condition and every receipt would
    // appear.
    bool vazia = false;
    const QString texto = edtLoc.trimmed().toUpper();
    switch (m_idx) {
    case Codigo:
        if (!texto.isEmpty()) {
            bool ok = false;
            const int n = texto.toInt(&ok);
            if (ok) {
                condicao = QStringLiteral(" AND CODIGO = ?");
                p << n;
            } else {
                vazia = true;
            }
        }
        break;
    case Data: {
        // Both ends are required and both belong to the period. If both are wrong, the message
        // names the start date.
        const QDate i = QDate::fromString(maskInicio.trimmed(), QStringLiteral("dd/MM/yyyy"));
        const QDate f = QDate::fromString(maskFim.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!i.isValid() || !f.isValid()) {
            m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg((!i.isValid() ? maskInicio : maskFim).trimmed()),
                                Dialogos::Tipo::Aviso);
            return false;
        }
        condicao = QStringLiteral(" AND DATA_EMISSAO >= ? AND DATA_EMISSAO <= ?");
        p << i << f;
        break;
    }
    case Nominal:
        if (!texto.isEmpty()) {
            // Matches the start of the name: "mar" is searched as "MAR%" and finds MARIA but not
            // ANA MARIA.
            condicao = QStringLiteral(" AND NOMINAL LIKE ?");
            p << QString(texto + QStringLiteral("%"));
        }
        break;
    case Valor:
        if (!texto.isEmpty()) {
            const auto v = Currency::parse(texto);
            if (v) {
                // The amount is a minimum, not an exact match: 100 lists the receipts of 100,00
                // and above.
                condicao = QStringLiteral(" AND VALOR >= ?");
                p << SimpleRoundTo(*v, -2).toString(2);
            } else {
                vazia = true;
            }
        }
        break;
    default: break;
    }
    // Column names cannot be bound as parameters, so they come from this fixed table, indexed by
    // m_idx. The user's text reaches the statement only as bound values.
    static const char* const ordens[] = {" ORDER BY CODIGO ", " ORDER BY DATA_EMISSAO ", " ORDER BY NOMINAL ", " ORDER BY VALOR "};
    QList<LinhaRecibo> linhas;
    if (!vazia) {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO, DATA_EMISSAO, NOMINAL, REFERENTE1, REFERENTE2, VALOR, SITUACAO FROM RECIBO WHERE FKEMPRESA = ?")
                + condicao + QString::fromLatin1(ordens[m_idx]) + m_ordem.trimmed(),
            p);
        while (q.next()) {
            LinhaRecibo l;
            l.codigo = q.value(0).toInt();
            l.data = q.value(1).toDate();
            l.nominal = q.value(2).toString().trimmed();
            l.referente1 = q.value(3).toString().trimmed();
            l.referente2 = q.value(4).toString().trimmed();
            l.valor = dinheiro(q.value(5));
            l.situacao = q.value(6).toString().trimmed();
            linhas << l;
        }
    }
    // Replaced only after all rows have been read, so a query that throws leaves the previous list
    // in place. Pointers to the old rows are no longer valid from here on.
    m_linhas = std::move(linhas);
    atual = m_linhas.isEmpty() ? -1 : 0;
    return true;
}

// The code is noted first because localiza rebuilds the list and moves the selection to the first
// row. If the receipt no longer matches the search, the selection stays there.
bool ReciboLogica::btnAtualizarClick()
{
    const int codigo = corrente() ? corrente()->codigo : 0;
    if (!localiza())
        return false;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].codigo == codigo)
            atual = i;
    return true;
}

// Adds the listed rows only, so the sum follows the current search.
Currency ReciboLogica::total() const
{
    Currency t;
    for (const LinhaRecibo& l : m_linhas)
        t += l.valor;
    return t;
}

bool ReciboLogica::bbNovoClick()
{
    if (!m_direitos.incluir)
        return false;
    CadReciboLogica cad(m_dados, m_dialogos);
    // novo draws the number from the database and can fail. Catching it here reports the error
    // before the entry form opens.
    try {
        cad.novo();
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return false;
    }
    if (abrirCadastro)
        abrirCadastro(cad);
    // Runs whether or not the form was saved. The loop then selects the new receipt if the current
    // search shows it; otherwise the first row stays selected and the result is still true.
    localiza();
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].codigo == cad.codigo)
            atual = i;
    return true;
}

bool ReciboLogica::bbAlterarClick()
{
    if (!m_direitos.editar)
        return false;
    m_dados.vAutorizar = true;
    // Points into m_linhas, so it must not be used after btnAtualizarClick, which replaces that
    // list.
    const LinhaRecibo* l = corrente();
    if (!l)
        return false;
    // Situations 'F' and 'C' need supervision. The callback is asked only when the user is not a
    // supervisor already, and without a callback the change is refused.
    if ((l->situacao == QLatin1String("F") || l->situacao == QLatin1String("C")) && !m_dados.eSupervisor
        && !(supervisor && supervisor()))
        return false;
    CadReciboLogica cad(m_dados, m_dialogos);
    // The list may be older than the table. When the row has gone, the user is told and the list
    // is read again.
    if (!cad.abrir(l->codigo)) {
        m_dialogos.mensagem(QStringLiteral("O recibo %1 não existe mais!").arg(l->codigo), Dialogos::Tipo::Aviso);
        btnAtualizarClick();
        return false;
    }
    if (abrirCadastro)
        abrirCadastro(cad);
    btnAtualizarClick();
    return true;
}

// Hands the report all listed receipts, not just the selected one, plus the company's row. The
// values added must keep the order of the field names declared above them.
relatorio::Dados ReciboLogica::dadosRelatorio() const
{
    relatorio::Dados d;
    relatorio::ConjuntoDados r(QStringLiteral("frxDBRecibo"),
                               {QStringLiteral("CODIGO"), QStringLiteral("FKEMPRESA"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("NOMINAL"),
                                QStringLiteral("REFERENTE1"), QStringLiteral("REFERENTE2"), QStringLiteral("VALOR"), QStringLiteral("SITUACAO"),
                                QStringLiteral("EXTENSO")});
    for (const LinhaRecibo& l : m_linhas)
        r.adicionar({l.codigo, m_dados.idEmpresa, l.data, l.nominal, l.referente1, l.referente2, l.valor.toDouble(), l.situacao,
                     l.extenso()});
    d.adicionar(std::move(r));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

// Builds the lines for the selected receipt, or none at all without a selection. `hoje` is the
// date on the signature line, not the receipt's own date.
QStringList ReciboLogica::linhasBobina(const QDate& hoje, int colunas) const
{
    const LinhaRecibo* r = corrente();
    if (!r)
        return {};
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    // Starts with seven empty texts, so a company row that is not found prints blanks and the
    // indexes used below stay valid.
    QStringList emp(7);
    if (e.next())
        for (int i = 0; i < 7; ++i)
            emp[i] = e.value(i).toString();
    e.finish();
    // An unknown width falls back to 48 columns. This also keeps quebrarEntrePalavras from getting
    // the zero or negative width it cannot handle.
    const int largura = colunas > 0 ? colunas : 48;
    // The receipt number is padded to four digits: 7 prints as 0007, while 12345 keeps its five.
    QStringList linhas {
        QStringLiteral("<N>") + emp[0].left(44) + QStringLiteral("</n>"),
        emp[1] + QStringLiteral(",") + emp[2],
        emp[3].trimmed() + QStringLiteral(" - ") + emp[4].trimmed() + QStringLiteral("-") + emp[5].trimmed(),
        QStringLiteral("Fone: ") + emp[6].trimmed(),
        QStringLiteral("</linha_simples>"),
        QStringLiteral("<N><ce>*** RECIBO No. ") + QStringLiteral("%1").arg(r->codigo, 4, 10, QLatin1Char('0'))
            + QStringLiteral(" ***</CE></n>"),
        QString(),
        QStringLiteral("<N><ad>VALOR R$") + r->valor.toStringBR(2) + QStringLiteral(" ***</AD></n>"),
        QString(),
    };
    // Each sentence is wrapped on its own, so each starts on a new line. simplified() removes the
    // trailing space left when the second reference line is empty.
    linhas << quebrarEntrePalavras(QStringLiteral("Recebi de ") + r->nominal, largura)
           << quebrarEntrePalavras(QStringLiteral("A quantia de ") + r->extenso(), largura)
           // The two lines of "Referente a" are one sentence: glued together they would run the
           // last word of the first into the first of the second.
           << quebrarEntrePalavras(QStringLiteral("Referente a ")
                                       + QStringList {r->referente1, r->referente2}.join(QLatin1Char(' ')).simplified(),
                                   largura);
    linhas << QStringList {
        QString(),
        emp[4] + QStringLiteral("-") + emp[5] + QStringLiteral(",") + dataBR(hoje),
        QString(),
        QStringLiteral("Assinatura:"),
        QString(),
        QStringLiteral("<ce><<Obrigado Pela Preferencia>></CE>"),
        QStringLiteral("</corte>"),
    };
    return linhas;
}

// True only when the print job reports success. A refused job and an exception both end in a
// message and false; with no receipt selected it returns false silently.
bool ReciboLogica::ImpRecido(TDMImpressao& impressao)
{
    if (!corrente())
        return false;
    try {
        // The printer set up from the terminal first: its width breaks the sentences.
        impressao.ConfiguraImpressora();
        if (impressao.imprimirTrabalho(linhasBobina(QDate::currentDate(), impressao.VORaPosPrinter1.ColunasFonteNormal),
                                       QStringLiteral("Recibo.txt")))
            return true;
        m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!"), Dialogos::Tipo::Aviso);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!\r\n") + QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
    }
    return false;
}

} // namespace quorel::pos
