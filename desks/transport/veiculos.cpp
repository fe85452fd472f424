/*
 * Drives the vehicle register screen over four shared queries held by TDados: vehicles, their
 * trailers, wheel types and bodies. aoMostrar picks the sort column and runs localiza, which
 * rebuilds the vehicle query from m_coluna, m_ordem and m_texto and then rereads the trailers.
 * Edits go through novo or alterar, then gravar or cancelar, and each of these ends by rereading
 * the trailers so that they match the current vehicle. Messages go through Dialogos, and m_foco
 * names the field that should receive the cursor next.
 */
#include "desks/transport/veiculos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/menu_comandos.h"
#include "db/dataset.h"
#include "people/comum.h"

namespace quorel::cte {

namespace {
// Parallel to titulos(): the same index gives the heading and the database column. These names are
// spliced into the SQL text, so m_coluna must be 0 to 3 wherever they are used.
const char* const Colunas[] = {"PLACA", "DESCRICAO", "RENAVAM", "RNTC"};
}

VeiculosLogica::VeiculosLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

Dataset& VeiculosLogica::veiculos() { return m_dados.qry(QStringLiteral("qryVeiculos_cavalo")); }
Dataset& VeiculosLogica::reboques() { return m_dados.qry(QStringLiteral("qryVeiculos_Reboque")); }
Dataset& VeiculosLogica::tipos() { return m_dados.qry(QStringLiteral("qryVeiculo_tipo")); }
Dataset& VeiculosLogica::carrocerias() { return m_dados.qry(QStringLiteral("qryVeiculo_Carroceria")); }

const QStringList& VeiculosLogica::titulos()
{
    static const QStringList t {QStringLiteral("Placa"), QStringLiteral("Descrição"), QStringLiteral("RENAVAM"), QStringLiteral("RNTC")};
    return t;
}

// value() gives an empty string for an index out of range, so the caption can be built even while
// m_coluna is still -1.
QString VeiculosLogica::legendaPesquisa() const
{
    return QStringLiteral("F6 | Localizar <<") + titulos().value(m_coluna) + QStringLiteral(">>");
}

// novo and alterar test the rights stored here, so this has to run before aoMostrar when
// novoAoMostrar is set.
void VeiculosLogica::carregarDireitos()
{
    m_dados.aMenu = QStringLiteral("MnVeiculos");
    m_dados.Habilitacoes(QStringLiteral("MnVeiculos"), QStringLiteral("TfrmVeiculos"));
    m_direitos = direitosDaTela(m_dados);
}

void VeiculosLogica::aoMostrar()
{
    for (Dataset* d : {&tipos(), &carrocerias()}) {
        d->fechar();
        d->setOrdem(d == &carrocerias() ? QStringLiteral(" ORDER BY DESCRICAO") : QStringLiteral(" ORDER BY CODIGO"));
        d->abrir();
    }
    // Forces cliqueTitulo to see a change of column. Without it, showing the screen again while
    // sorted by plate ascending would flip the list to descending.
    m_coluna = -1;
    cliqueTitulo(0);
    // Opened from an editor's "F8 | Veículos": the new vehicle it asked for, not the list.
    if (novoAoMostrar)
        novo();
}

// Needs m_coluna already set by cliqueTitulo. Blank text drops the WHERE clause and lists all
// vehicles.
void VeiculosLogica::localiza()
{
    Dataset& v = veiculos();
    const QString texto = m_texto.trimmed();
    QString where;
    if (!texto.isEmpty()) {
        const QString campo = QString::fromLatin1(Colunas[m_coluna]);
        // The plate is matched whole; the other columns from their start.
        where = m_coluna == 0 ? QStringLiteral(" WHERE PLACA = :PESQUISA") : QStringLiteral(" WHERE ") + campo + QStringLiteral(" LIKE :PESQUISA");
        // Only the typed text is bound, and only when the clause holds :PESQUISA. Searching
        // "VOLVO" by description binds "VOLVO%".
        v.setParametro(QStringLiteral("PESQUISA"), m_coluna == 0 ? texto : texto + u'%');
    }
    v.fechar();
    v.setWhere(where);
    v.setOrdem(QStringLiteral(" ORDER BY ") + QString::fromLatin1(Colunas[m_coluna]) + m_ordem);
    v.abrir();
    abrirReboques();
}

void VeiculosLogica::setTexto(const QString& texto)
{
    m_texto = texto.toUpper().left(35);
    localiza();
}

// A click on the column already sorted ascending turns it descending; other clicks sort ascending.
// From column 1 ascending, clicking 1 gives DESC, clicking 1 again gives ASC, and clicking 2 gives
// ASC. The search text is dropped, so the list is complete again.
void VeiculosLogica::cliqueTitulo(int coluna)
{
    m_texto.clear();
    m_ordem = (coluna != m_coluna || m_ordem != u" ASC") ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    m_coluna = qBound(0, coluna, 3);
    localiza();
}

void VeiculosLogica::abrirReboques()
{
    Dataset& v = veiculos();
    Dataset& r = reboques();
    r.fechar();
    // During an insert the plate comes from the row being edited, even if the list itself is
    // empty. With no current vehicle an empty plate is bound.
    r.setParametro(QStringLiteral("PLACA"), v.ativo() && (v.editando() || !v.vazio()) ? v.valor(QStringLiteral("PLACA")) : QVariant(QString()));
    r.abrir();
}

bool VeiculosLogica::novo()
{
    if (!podeNovo())
        return false;
    Dataset& v = veiculos();
    if (v.editando())
        return false;
    // The insert needs an open query, and localiza opens it with the current search and order.
    if (!v.ativo())
        localiza();
    v.inserir();
    v.definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    abrirReboques();
    m_foco = QStringLiteral("DESCRICAO");
    return true;
}

bool VeiculosLogica::alterar()
{
    Dataset& v = veiculos();
    if (!podeAlterar() || !v.ativo() || v.vazio() || v.editando())
        return false;
    v.editar();
    abrirReboques();
    m_foco = QStringLiteral("DESCRICAO");
    return true;
}

// Returns false in every case, so that gravar can show the message, set the focus and fail in one
// statement.
bool VeiculosLogica::informar(const QString& texto, const QString& foco)
{
    m_dialogos.mensagem(texto);
    m_foco = foco;
    return false;
}

// A failed check leaves the row in edit, so the user can correct it and try again.
bool VeiculosLogica::gravar()
{
    Dataset& v = veiculos();
    if (!v.editando())
        return true;
    if (v.texto(QStringLiteral("PLACA")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite a Placa!"), QStringLiteral("PLACA"));
    if (v.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty())
        return informar(QStringLiteral("Digite o Descrição!"), QStringLiteral("DESCRICAO"));
    // Normalised before storing because the plate ties the trailers to the vehicle: " abc1234 " is
    // stored as "ABC1234".
    v.definir(QStringLiteral("PLACA"), v.texto(QStringLiteral("PLACA")).trimmed().toUpper());
    v.gravar();
    abrirReboques();
    return true;
}

bool VeiculosLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de Veículos?")))
        return false;
    cancelar();
    return true;
}

// The trailers are reread last, since cancelling may change which vehicle row, and so which plate,
// is current.
void VeiculosLogica::cancelar()
{
    if (reboques().editando())
        reboques().cancelar();
    if (veiculos().editando())
        veiculos().cancelar();
    abrirReboques();
}

bool VeiculosLogica::novoReboque()
{
    Dataset& v = veiculos();
    if (!v.ativo() || v.texto(QStringLiteral("PLACA")).trimmed().isEmpty())
        return false;
    Dataset& r = reboques();
    // A trailer still being edited is stored before the next one is inserted, so its data is not
    // lost.
    if (r.editando())
        r.gravar();
    r.inserir();
    // The key and the vehicle's plate are set by the shared query when the row is inserted.
    if (r.texto(QStringLiteral("PLACA_CAVALO")).isEmpty())
        r.definir(QStringLiteral("PLACA_CAVALO"), v.texto(QStringLiteral("PLACA")).trimmed().toUpper());
    return true;
}

void VeiculosLogica::gravarReboque()
{
    Dataset& r = reboques();
    if (!r.editando())
        return;
    // The hyphen is removed so that one plate has one spelling: "abc-1234" becomes "ABC1234".
    r.definir(QStringLiteral("PLACA"), r.texto(QStringLiteral("PLACA")).remove(u'-').toUpper());
    r.gravar();
}

bool VeiculosLogica::imprimir(QWidget* pai)
{
    Dataset& v = veiculos();
    if (!v.ativo() || v.vazio() || v.editando()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    RelatorioMenu r;
    r.item = QStringLiteral("MnVeiculos");
    r.arquivo = QStringLiteral("RelVeiculos");
    r.consultas << ConsultaRelatorio {QStringLiteral("frxDBEmpresa"), QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :EMPRESA")};
    // The report runs its own SQL: it follows the column and direction on screen but not the
    // search, so it lists all vehicles. The LEFT JOINs keep vehicles that have no type or body.
    r.consultas << ConsultaRelatorio {QStringLiteral("frxDBVeiculos"),
                                      QStringLiteral("SELECT V.*, T.DESCRICAO VIRTUAL_TIPO, C.DESCRICAO VIRTUAL_CARROCERICA "
                                                     "FROM VEICULOS_CAVALO V LEFT JOIN VEICULO_TIPO T ON T.CODIGO = V.TIPO "
                                                     "LEFT JOIN VEICULO_CARROCERIA C ON C.CODIGO = V.CARROCERIA ORDER BY V.")
                                          + QString::fromLatin1(Colunas[m_coluna]) + m_ordem};
    abrirRelatorio(m_dados, m_dialogos, r, pai);
    return true;
}

} // namespace quorel::cte
