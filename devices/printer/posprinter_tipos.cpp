/*
 * Translates the printer enumerations to and from the text that logs, messages and settings use.
 * The name tables follow the order of their enumerations, so a value is its own index: the nome
 * functions index a table, and the lookups by name search it and cast the position back. A name
 * that is not found throws EPosPrinterException. Brand texts have a table of their own, where an
 * unknown text falls back to ppTexto instead of failing.
 */
#include "devices/printer/posprinter_tipos.h"

namespace quorel {

namespace {

// Entry n names the member whose value is n. A member added to the enumeration needs its name at
// the same position, or names and values shift against each other in both directions.
const char* const kModelos[] = {"ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
                                "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar", "ppEscZJiang",
                                "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi", "ppExterno"};
const char* const kPaginas[] = {"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"};
const char* const kStatus[] = {"stErro", "stApenasEscrita", "stPoucoPapel", "stSemPapel",
                               "stGavetaAberta", "stImprimindo", "stOffLine", "stTampaAberta",
                               "stErroLeitura", "stSlip", "stMICR", "stAguardandoSlip",
                               "stTOF", "stBOF"};

// Gives the position in the table, or -1 when nothing matches. Outer spaces and case are ignored
// and the first tamPrefixo letters may be missing, so " escposepson " finds entry 1 of kModelos.
// An empty text matches nothing, as no name consists of its prefix alone.
template <std::size_t N>
int acharNome(const char* const (&nomes)[N], const QString& nome, int tamPrefixo)
{
    const QString n = nome.trimmed();
    for (std::size_t i = 0; i < N; ++i) {
        const QString completo = QString::fromLatin1(nomes[i]);
        if (n.compare(completo, Qt::CaseInsensitive) == 0
            || n.compare(completo.mid(tamPrefixo), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

QString nomeModelo(TVORaPosPrinterModelo m) { return QString::fromLatin1(kModelos[static_cast<int>(m)]); }
QString nomePaginaCodigo(TVORaPosPaginaCodigo p) { return QString::fromLatin1(kPaginas[static_cast<int>(p)]); }
QString nomeStatus(TVORaPosTipoStatus s) { return QString::fromLatin1(kStatus[static_cast<int>(s)]); }

QString nomeTipoCorte(TVORaPosTipoCorte c)
{
    return c == TVORaPosTipoCorte::ctParcial ? QStringLiteral("ctParcial") : QStringLiteral("ctTotal");
}

QString nomesStatus(TVORaPosPrinterStatus s)
{
    QStringList nomes;
    // stBOF is the last status and sets the end of the loop; one added after it would be left out
    // of the list.
    for (int i = 0; i <= static_cast<int>(TVORaPosTipoStatus::stBOF); ++i)
        if (s.contem(static_cast<TVORaPosTipoStatus>(i)))
            nomes << QString::fromLatin1(kStatus[i]);
    return nomes.join(QStringLiteral(", "));
}

TVORaPosPrinterModelo modeloPorNome(const QString& nome)
{
    const int i = acharNome(kModelos, nome, 2);
    if (i < 0)
        throw EPosPrinterException(QStringLiteral("Modelo de impressora desconhecido: ") + nome);
    return static_cast<TVORaPosPrinterModelo>(i);
}

TVORaPosPaginaCodigo paginaCodigoPorNome(const QString& nome)
{
    const int i = acharNome(kPaginas, nome, 2);
    if (i < 0)
        throw EPosPrinterException(QStringLiteral("Página de código desconhecida: ") + nome);
    return static_cast<TVORaPosPaginaCodigo>(i);
}

TVORaPosPrinterModelo modeloPorMarca(const QString& marca)
{
    using M = TVORaPosPrinterModelo;
    struct Marca {
        const char* texto;
        M modelo;
    };
    // Tested in this order, exact and case-sensitive, as the terminal rows store them.
    static constexpr Marca kMarcas[] = {
        {"DARUMA", M::ppEscDaruma},
        {"BEMATECH", M::ppEscBematech},
        {"ELGIN", M::ppEscPosEpson}, // Elgin printers are driven with the Epson set
        {"DIEBOLD", M::ppEscDiebold},
        {"EPSON", M::ppEscPosEpson},
        {"VOX", M::ppEscVox},
        {"POSSTAR", M::ppEscPosStar},
        {"JIANG", M::ppEscZJiang},
        {"GPRINTER", M::ppEscGPrinter},
        {"EPSONP2", M::ppEscEpsonP2},
    };
    // The whole text is compared, so "EPSONP2" is not caught by the earlier "EPSON" row.
    for (const Marca& m : kMarcas)
        if (marca == QLatin1String(m.texto))
            return m.modelo;
    return M::ppTexto;
}

QString TVORaConfigQRCode::Descricao() const
{
    return QStringLiteral("Tipo:%1, LarguraModulo:%2, ErrorLevel:%3").arg(m_tipo).arg(m_largura).arg(m_erro);
}

} // namespace quorel
