// The pages of the settings screen "Configurações" as data: tab, caption, kind and choices of
// every field. Actions of the screen are fields of kind Botao whose column starts with "@".
#include "admin/configuracao.h"

namespace quorel::admin {

namespace {

using T = TipoCampo;
using O = Origem;

// The quoted number is what the column stores, and production is 0 here. The NF-e layout's own
// tpAmb counts from 1 (1 production, 2 homologation), so the stored value is one below it.
constexpr Opcao kAmbiente[] = {{"0", "Produção"}, {"1", "Homologação"}};
// The 26 states and the Federal District, sorted by code. Value and caption are the same two
// letters, so the column holds the abbreviation and not the numeric IBGE code used in access keys.
constexpr Opcao kUF[] = {
    {"AC", "AC"},
    {"AL", "AL"},
    {"AM", "AM"},
    {"AP", "AP"},
    {"BA", "BA"},
    {"CE", "CE"},
    {"DF", "DF"},
    {"ES", "ES"},
    {"GO", "GO"},
    {"MA", "MA"},
    {"MG", "MG"},
    {"MS", "MS"},
    {"MT", "MT"},
    {"PA", "PA"},
    {"PB", "PB"},
    {"PE", "PE"},
    {"PI", "PI"},
    {"PR", "PR"},
    {"RJ", "RJ"},
    {"RN", "RN"},
    {"RO", "RO"},
    {"RR", "RR"},
    {"RS", "RS"},
    {"SC", "SC"},
    {"SE", "SE"},
    {"SP", "SP"},
    {"TO", "TO"},
};
// Stored as a letter, not an ordinal: N for NFC-e, S for SAT.
constexpr Opcao kTipoAplicativo[] = {{"N", "NFC-e"}, {"S", "SAT"}};
// The libraries this system works with, one per role, each the only choice of its list (and shown
// chosen, whatever an older row holds: every stored ordinal selects the same library here). The
// values are the ordinals the fiscal set-up stores for them.
constexpr Opcao kSSLLib[] = {{"1", "OpenSSL"}};
constexpr Opcao kCryptLib[] = {{"1", "OpenSSL"}};
// The single row has the value 3, so a stored value must be matched against the value and not used
// as a position in the list; kXmlSign with its 4 is the same case.
constexpr Opcao kHttpLib[] = {{"3", "libcurl (OpenSSL)"}};
constexpr Opcao kXmlSign[] = {{"4", "libxml2/xmlsec"}};
// As the fiscal set-up reads SSL_TIPO.
// The stored ordinals are the fiscal set-up's; the owner reads the protocol's plain name.
constexpr Opcao kSSLTipo[] = {{"0", "Automático (qualquer versão)"}, {"1", "SSL 2"}, {"2", "SSL 3"}, {"3", "TLS 1.0"}, {"4", "TLS 1.1"}, {"5", "TLS 1.2"}, {"6", "TLS 1.3"}, {"7", "SSH 2"}};
// Shared by VERSAONFE and VERSAODF. The column keeps the ordinal and not the version text: layout
// 4.00 is stored as 3, while a stored 2 means 3.10.
constexpr Opcao kVersaoDF[] = {{"0", "2.00"}, {"1", "3.00"}, {"2", "3.10"}, {"3", "4.00"}};
// Each value is one below the layout's tpEmis: Normal is 0 here and 1 in the XML, OffLine is 8
// here and 9 there. Inserting a row in the middle and renumbering would change the meaning of rows
// already saved.
constexpr Opcao kFormaEmissao[] = {{"0", "Normal"}, {"1", "Contingência"}, {"2", "SCAN"}, {"3", "DPEC"}, {"4", "FSDA"}, {"5", "SVCAN"}, {"6", "SVCRS"}, {"7", "SVCSP"}, {"8", "OffLine"}};
constexpr Opcao kVersaoQR[] = {{"0", "Versão 0"}, {"1", "Versão 1"}, {"2", "Versão 2"}};
// These ordinals belong to this list alone. A stored 1 means 3.00 here and in kVersaoMDFe, but 0
// means 2.00 here and 1.00 there.
constexpr Opcao kVersaoCTe[] = {{"0", "2.00"}, {"1", "3.00"}};
// The stored 0 and 1 are ordinals, not the fiscal model numbers 57 (CT-e) and 67 (CT-e OS).
constexpr Opcao kModeloCTe[] = {{"0", "CTE"}, {"1", "CTE OS"}};
// Here the values coincide with procEmi of the CT-e layout, 0 to 3, unlike the lists whose
// ordinals are shifted from the official codes.
constexpr Opcao kProcessoCTe[] = {{"0", "Aplicativo do contribuinte"}, {"1", "Avulsa pelo Fisco"}, {"2", "Avulsa pelo contribuinte (site do Fisco)"}, {"3", "Contribuinte com aplicativo do Fisco"}};
constexpr Opcao kTipoDacte[] = {{"0", "Fast"}, {"1", "Fortes"}};
// The CT-e layout's indIEToma uses 1, 2 and 9 for these three cases. Adding one to the stored
// value matches the first two but not the third, where 2 stands for the official 9.
constexpr Opcao kContribuinteCTe[] = {{"0", "Contribuinte"}, {"1", "Isento"}, {"2", "Não contribuinte"}};
constexpr Opcao kVersaoMDFe[] = {{"0", "1.00"}, {"1", "3.00"}};
// The value has no leading zero while the caption does: "01" on the screen is 1 in the column.
constexpr Opcao kModeloBalanca[] = {{"1", "01"}, {"2", "02"}, {"3", "03"}, {"4", "04"}};
constexpr Opcao kPerfil[] = {{"A", "A"}, {"B", "B"}, {"C", "C"}};
// The letters are not all initials of their captions: SERVIÇOS is stored as P.
constexpr Opcao kAtividade[] = {{"O", "OUTROS"}, {"I", "INDUSTRIAL"}, {"C", "COMÉRCIO"}, {"P", "SERVIÇOS"}};
constexpr Opcao kRegime[] = {{"R", "LUCRO REAL"}, {"P", "LUCRO PRESUMIDO"}};
constexpr Opcao kIncidencia[] = {{"1", "REGIME NÃO CUMULATIVO"}, {"2", "REGIME CUMULATIVO"}, {"3", "REGIME CUMULATIVO E NÃO CUMULATIVO"}};
// The row with value 0 has an empty caption, so the list can show that no method is chosen while
// the column still holds a definite 0.
constexpr Opcao kApropriacao[] = {{"0", ""}, {"1", "APROPRIAÇÃO DIRETA"}, {"2", "RECEITA BRUTA"}};
constexpr Opcao kTipoContribuicao[] = {{"1", "ALÍQUOTA BÁSICA"}, {"2", "ALÍQUOTA ESPECÍFICA"}};
// The values jump from 2 to 9, as in the IND_REG_CUM field of the EFD-Contribuições, so neither
// the position nor a running count gives the stored value.
constexpr Opcao kRegimeCumulativo[] = {{"1", "CAIXA"}, {"2", "COMPETÊNCIA"}, {"9", "COMPETÊNCIA DETALHADA"}};

// Rows of one group point at the same constant, which keeps the group's text identical among them;
// here it ties the four proxy rows together.
constexpr const char* kProxy = "Proxy";

// Fields are set by position. A row that needs a group but has no choices must still fill the
// places before it, hence the {} and the 0 in the proxy rows; dropping one would shift the values
// that follow.
constexpr Campo kWebService[] = {
    {"AMBIENTE", "Ambiente", T::Lista, kAmbiente},
    {"UF", "Selecione UF de Destino:", T::Lista, kUF},
    {"AGUARDAR", "Aguardar", T::Inteiro},
    {"TENTATIVAS", "Tentativas", T::Inteiro},
    {"INTERVALO", "Intervalo", T::Inteiro},
    {"TIPO_APLICATIVO", "Tipo de Aplicativo", T::Lista, kTipoAplicativo},
    {"PROXY_HOST", "Host", T::Texto, {}, 0, kProxy},
    {"PROXY_PORTA", "Porta", T::Texto, {}, 0, kProxy},
    {"PROXY_USUARIO", "Usuário", T::Texto, {}, 0, kProxy},
    {"PROXY_SENHA", "Senha", T::Senha, {}, 0, kProxy},
};

constexpr const char* kBibliotecas = "Bibliotecas";
constexpr const char* kCertificado = "Certificado";
constexpr const char* kCSC = "NFC-e";
// TIPO_EMISSAO holds the SSL library here, despite its name and caption; the form of emission is
// FORMAEMISSAO on the NF-e page. Kind Arquivo does not prove that a column holds a path either, as
// NUMEROSERIECERTFICADO keeps a serial number. The note has an empty column name and the "@" rows
// name no column, so code that walks this table must not look those up in a dataset. TOKEN is
// masked as a credential, while its identifier IDTOKEN is plain text.
constexpr Campo kCertificadoCampos[] = {
    {"TIPO_EMISSAO", "Tipo de Emissão", T::Lista, kSSLLib, 0, kBibliotecas},
    {"CRYPTLIB", "CryptLib", T::Lista, kCryptLib, 0, kBibliotecas},
    {"HTTPLIB", "HttpLib", T::Lista, kHttpLib, 0, kBibliotecas},
    {"XMLSIGN", "XMLSignLib", T::Lista, kXmlSign, 0, kBibliotecas},
    {"SSL_TIPO", "SSL Type", T::Lista, kSSLTipo, 0, kBibliotecas},
    {"", "O certificado A1 é o arquivo PFX; a assinatura usa libxml2/xmlsec e a comunicação com a SEFAZ libcurl com OpenSSL.", T::Nota, {}, 0, kBibliotecas},
    {"SENHACERTIFICADO", "Senha", T::Senha, {}, 0, kCertificado},
    {"CAMINHO_CERTIFICADO", "Caminho do Certificado", T::Arquivo, {}, 0, kCertificado, O::Principal, 3},
    {"NUMEROSERIECERTFICADO", "Número de Série", T::Arquivo, {}, 0, kCertificado, O::Principal, 3},
    {"@LerCertificado", "Ler Dados do Certificado", T::Botao, {}, 0, kCertificado},
    {"ARQUIVO_CA", "Autoridades Certificadoras da SEFAZ (cadeia ICP-Brasil, .pem)", T::Arquivo, {}, 0, kCertificado, O::Principal, 3},
    {"@DadosCertificado", "", T::Quadro, {}, 0, kCertificado, O::Principal, 3},
    {"IDTOKEN", "IdToken/IdCSC", T::Texto, {}, 0, kCSC},
    {"TOKEN", "Token/CSC", T::Senha, {}, 0, kCSC},
};

// The two buttons carry the document in their names because the NFC-e page has the same pair. The
// status check needs to know which one was pressed: model 55 from here, 65 from there.
constexpr Campo kNFeGeral[] = {
    {"VERSAONFE", "Versão", T::Lista, kVersaoDF},
    {"FORMAEMISSAO", "Forma de Emissão", T::Lista, kFormaEmissao},
    {"PATHSALVARNFE", "Salvar Arquivos de Envio e Resposta", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATHSCHEMAS_NFE", "Diretórios com os arquivos XSD(Schemas)", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"@StatusNFe", "Verificar Status", T::Botao},
    {"@PadraoNFe", "Restaura Padrões", T::Botao},
};
// These columns end in _NFE, and their NFC-e counterparts are the bare names: PATHCAN_NFE here,
// PATHCAN there. The exception to watch is PATHNFE, without the underscore, which belongs to the
// NFC-e page; the folder of sent NF-e is PATHENVIADA_NFE.
constexpr Campo kNFeArquivos[] = {
    {"PATHENVIADA_NFE", "Pasta Enviadas", T::Pasta},
    {"PATHCAN_NFE", "Pasta Arquivos Cancelamento", T::Pasta},
    {"PATHCCE_NFE", "Pasta Arquivos CC-e - Carta de Correção", T::Pasta},
    {"PATHINUTI_NFE", "Pasta Arquivos Inutilização", T::Pasta},
    {"PATHDPEC_NFE", "Pasta Arquivos DPEC", T::Pasta},
    {"PATHEVENTO_NFE", "Pasta Arquivos Evento", T::Pasta},
    {"PATHPDF_NFE", "Pasta PDF", T::Pasta},
};
// A page with sub-pages leaves its own field list empty in kPaginas and points here; each sub-page
// then has fields and an empty {} where further sub-pages would go.
constexpr Pagina kNFe[] = {
    {"Geral", kNFeGeral, {}, 2},
    {"Arquivos", kNFeArquivos, {}, 1},
};

constexpr const char* kPadroes = "Padrões das vendas";
// Two settings are easily confused: SALVARARQUIVO is the check box, and PATHSALVAR the folder. The
// NF-e page uses the check box's caption for its folder, PATHSALVARNFE. VERSAODF is the version
// for NFC-e only, since NF-e has VERSAONFE.
constexpr Campo kNFCeGeral[] = {
    {"VERSAODF", "Versão NFC-e", T::Lista, kVersaoDF},
    {"VERSAOQRCODE", "Versão QrCode", T::Lista, kVersaoQR},
    {"FORMATOALERTA", "Formato Alerta", T::Texto, {}, 0, nullptr, O::Principal, 3},
    {"PATHSALVAR", "Pasta de Envio e Resposta", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATHSCHEMAS", "Diretórios com os arquivos XSD(Schemas)", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"ATUALIZARXML", "Atualizar XML", T::Marca},
    {"VISUALIZAERROSCHEMA", "Exibir Erro Schema", T::Marca},
    {"RETIRARACENTOS", "Retirar Acentos dos XMLs enviados", T::Marca},
    {"SALVARARQUIVO", "Salvar Arquivos de Envio e Resposta", T::Marca},
    {"CLIENTE_PADRAO", "Cliente Padrão", T::Inteiro, {}, 0, kPadroes},
    {"VENDEDOR_PADRAO", "Vendedor Padrão", T::Inteiro, {}, 0, kPadroes},
    {"TRANSPORTADOR_PADRAO", "Transportador Padrão", T::Inteiro, {}, 0, kPadroes},
    {"LOGOMARCA", "Logo Marca", T::Arquivo, {}, 0, kPadroes, O::Principal, 3},
    {"@StatusNFCe", "Verificar Status", T::Botao},
    {"@PadraoNFCe", "Restaura Padrões", T::Botao},
};
// Shorter than the NF-e list: there is no folder for correction letters, which do not exist for
// model 65, nor for DPEC.
constexpr Campo kNFCeArquivos[] = {
    {"PATHNFE", "Pasta Arquivos NFe", T::Pasta},
    {"PATHCAN", "Pasta Arquivos Cancelamento", T::Pasta},
    {"PATHINUTI", "Pasta Arquivos Inutilização", T::Pasta},
    {"PATHEVENTO", "Pasta Arquivos Evento", T::Pasta},
    {"PATHPDF", "Pasta PDF", T::Pasta},
};
constexpr Pagina kNFCe[] = {
    {"Geral", kNFCeGeral, {}, 2},
    {"Arquivos", kNFCeArquivos, {}, 1},
};

// CTE_SERIE is edited as text, whereas the MDF-e series is an integer field, so the two cannot be
// assumed to take the same input.
constexpr Campo kCTe[] = {
    {"CTE_SERIE", "Série", T::Texto},
    {"VERSAO_CTE", "Versão", T::Lista, kVersaoCTe},
    {"MODELO_CTE", "Modelo", T::Lista, kModeloCTe},
    {"PROCESSO_EMISSAO_CTE", "Processo Emissão", T::Lista, kProcessoCTe},
    {"TIPO_DACTE", "Tipo Dacte", T::Lista, kTipoDacte},
    {"TIPO_CONTRIBUINTE_CTE", "Tipo Contribuinte", T::Lista, kContribuinteCTe},
    {"PATH_ENVIADAS_CTE", "Pasta Arquivos CTe", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATH_CCE_CTE", "Pasta Arquivos CC-e - Carta de Correção", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATH_INU_CTE", "Pasta Arquivos Inutilização", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATH_EVENTO_CTE", "Pasta Arquivos Evento", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATH_PDF_CTE", "Pasta PDF", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PATH_SCHEMA_CTE", "Diretórios com os arquivos XSD(Schemas)", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"@PadraoCTe", "Restaura Padrões", T::Botao},
};

// With this one, four pages have a "@Padrao" button, matching the four values of
// ConfigLogica::Documento. The SAT and MFe pages have none, so their folders are outside that
// action.
constexpr Campo kMDFe[] = {
    {"MDFE_VERSAO", "Versão", T::Lista, kVersaoMDFe},
    {"MDFE_SERIE", "Série", T::Inteiro},
    {"MDFE_PATH_MDFE", "Pasta Arquivos MDFe", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"MDFE_PATH_EVENTO", "Pasta Arquivos Evento", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"MDFE_PATH_SALVAR", "Pasta Arquivos Salvar", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"MDFE_PATH_SCHEMA", "Diretórios com os arquivos XSD(Schemas)", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"MDFE_PATH_PDF", "Pasta Arquivos PDF", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"@PadraoMDFe", "Restaura Padrões", T::Botao},
};

// The activation code gives its own length, 32, the longest a SAT accepts, because its column is
// wider to hold the enciphered form. Rows with 0 state no length here.
constexpr Campo kSAT[] = {
    {"CODIGO_ATIVACAO", "Código de Ativação", T::Senha, {}, 32},
    {"CODIGO_VINCULACAO", "Assinatura AC", T::Texto, {}, 0, nullptr, O::Principal, 3},
    {"PASTA_CFE_VENDA", "Pasta CFe Venda", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PASTA_CFE_ENVIO", "Pasta CFe Envio", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PASTA_CFE_PDF", "Pasta CFe PDF", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PASTA_CFE_CANCELAMENTO", "Pasta CFe Cancelamento", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"PASTA_CFE_SCHEMA", "Pasta CFe Schemas", T::Pasta, {}, 0, nullptr, O::Principal, 3},
};

constexpr Campo kMFe[] = {
    {"CHAVE_ACESSO_MFE", "Chave de Acesso MFe", T::Texto, {}, 0, nullptr, O::Principal, 3},
    {"MFE_INPUT", "MFe Entrada", T::Pasta, {}, 0, nullptr, O::Principal, 3},
    {"MFE_OUTPUT", "MFe Saída", T::Pasta, {}, 0, nullptr, O::Principal, 3},
};

// SSL and TLS are separate check boxes, so both, one or neither can be marked; the note explains
// the last case. Its text is two adjacent literals joined into one caption, and a comma between
// them would push the second into the place of the kind.
constexpr Campo kEmail[] = {
    {"EMAILHOST", "Servidor SMTP", T::Texto},
    {"EMAILPORTA", "Porta", T::Texto},
    {"EMAILUSER", "Usuário", T::Texto},
    {"EMAILSENHA", "Senha", T::Senha},
    {"EMAILSSL", "SSL", T::Marca},
    {"EMAILTLS", "TLS", T::Marca},
    {"", "Sem SSL nem TLS marcados, a conexão passa a ser segura (STARTTLS) quando o servidor oferece; "
         "se ele não oferecer, o usuário e a senha vão sem criptografia.",
     T::Nota},
};

// The prefix is text, which keeps a leading zero: "02" would become 2 in an integer field.
constexpr Campo kBalanca[] = {
    {"MODELO_BALANCA", "Modelo", T::Lista, kModeloBalanca},
    {"PREFIXO_BALANCA", "Prefixo Cód.Barra", T::Texto},
    {"ZERO_BALANCA", "Digitos", T::Texto},
};

constexpr const char* kSuporte = "Suporte e responsável técnico";
constexpr const char* kAparencia = "Aparência";
// Each row names O::Instalacao, since these columns live in the installation row and not in the
// company's parameters. Rows without a group still pass nullptr to reach that position. A new row
// that omits the origin would not be tied to the installation row.
constexpr Campo kSistema[] = {
    {"TITULO_SISTEMA", "Título", T::Texto, {}, 0, nullptr, O::Instalacao},
    {"SUB_TITULO_SISTEMA", "Subtítulo", T::Texto, {}, 0, nullptr, O::Instalacao},
    {"EMPRESA", "Nome do Sistema", T::Texto, {}, 0, nullptr, O::Instalacao},
    {"CNPJ", "CNPJ", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"CONTATO", "Contato", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"EMAIL_SUPORTE", "E-mail", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"FONE1", "Telefone", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"FONE2", "Telefone 2", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"SITE", "Site", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"LINK_TREINAMENTO", "Link Treinamento", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"LINK_VENDA", "Link Vendas", T::Texto, {}, 0, kSuporte, O::Instalacao},
    {"ESTILO", "Estilo", T::Texto, {}, 0, kAparencia, O::Instalacao},
    {"TELA_ABERTURA", "Imagem de Abertura", T::Arquivo, {}, 0, kAparencia, O::Instalacao, 3},
    {"TELA_FUNDO", "Fundo da Tela Principal", T::Arquivo, {}, 0, kAparencia, O::Instalacao, 3},
    {"TELA_FUNDO_LOGIN", "Fundo do Login", T::Arquivo, {}, 0, kAparencia, O::Instalacao, 3},
    {"TELA_FUNDO_ECF", "Fundo do PDV", T::Arquivo, {}, 0, kAparencia, O::Instalacao, 3},
    {"CAMINHO_LOGO_FPG", "Imagem da Forma de Pagamento", T::Arquivo, {}, 0, kAparencia, O::Instalacao, 3},
    {"BLOQUEAR_PERSONALIZACAO", "Bloquear Personalização", T::Marca, {}, 0, kAparencia, O::Instalacao},
    {"MENU_MAXIMIZADO", "Menu Maximizado", T::Marca, {}, 0, kAparencia, O::Instalacao},
};

constexpr const char* kConexaoApp = "Conexao APP";
constexpr const char* kAtualizacao = "Atualização";
// The kind tells how a field is shown, not how it is stored: user and database are plain text on
// the screen although they are kept enciphered like the password. FTP_SERVIDOR shares the origin
// O::Conexao but is not part of the database connection that the button tests.
constexpr Campo kConexao[] = {
    {"SERVIDOR_APP", "Servidor", T::Texto, {}, 0, kConexaoApp, O::Conexao, 1, true},
    {"USUARIO_APP", "Usuario", T::Texto, {}, 0, kConexaoApp, O::Conexao},
    {"SENHA_APP", "Senha", T::Senha, {}, 0, kConexaoApp, O::Conexao},
    {"DATABASE_APP", "Database", T::Texto, {}, 0, kConexaoApp, O::Conexao},
    {"@TestarConexao", "Testar Conexao", T::Botao, {}, 0, kConexaoApp},
    {"FTP_SERVIDOR", "Caminho do Arquivo p/ Download", T::Texto, {}, 0, kAtualizacao, O::Conexao, 3},
};

constexpr const char* kIndicadores = "Indicadores";
constexpr const char* kContribuicoes = "Contribuições";
// Names the two SPED records that need the fields of this group: E116 for the company's own ICMS
// and E250 for ICMS ST, each with a due date and a revenue code.
constexpr const char* kObrigacoesIcms = "ICMS a recolher (E116 e E250)";
// Two digits are enough for a day from 1 to 31, but the length alone would also admit 45. The day
// counts in the month after the period: 10 for March falls on 10 April. The revenue codes are text
// of up to 20 characters because each state defines its own format. ICMS and ICMS ST have separate
// pairs, so changing one leaves the other as it was.
constexpr Campo kSped[] = {
    {"IND_PERFIL", "Perfil:", T::Lista, kPerfil, 0, nullptr, O::Sped},
    {"IND_ATIV", "Atividade", T::Lista, kAtividade, 0, nullptr, O::Sped},
    {"IND_EXP", "Ocorreu averbação de exportação no período", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_CCRF", "Existem informações acerca de créditos de ICMS a serem controlados", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_COMB", "É comercio varejista de combustíveis com movimentação e/ou estoque no período", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_USINA", "Usinas de açúcar e/álcool ", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_VA", "Existem informações de Valor Agregado", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_EE", "A empresa é distribuidora de energia ", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_CART", "Realizou vendas com Cartão de Crédito ou de débito", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_FORM", "Foram emitidos documentos fiscais em papel", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"IND_AER", "A empresa prestou serviços de transporte aéreo", T::Marca, {}, 0, kIndicadores, O::Sped},
    {"COD_REGIME_TRIBUTARIO", "Regime Tributário", T::Lista, kRegime, 0, kContribuicoes, O::Sped},
    {"COD_INC_TRIB", "Incidência Tributária", T::Lista, kIncidencia, 0, kContribuicoes, O::Sped},
    {"IND_APRO_CRED", "Método de Apropriação", T::Lista, kApropriacao, 0, kContribuicoes, O::Sped},
    {"COD_TIPO_CONT", "Tipo de Contribuição", T::Lista, kTipoContribuicao, 0, kContribuicoes, O::Sped},
    {"IND_REG_CUM", "Regime Cumulativo", T::Lista, kRegimeCumulativo, 0, kContribuicoes, O::Sped},
    {"DIA_VENC_ICMS", "Dia do vencimento do ICMS (mês seguinte)", T::Inteiro, {}, 2, kObrigacoesIcms, O::Sped},
    {"COD_REC_ICMS", "Código de receita do ICMS (UF)", T::Texto, {}, 20, kObrigacoesIcms, O::Sped},
    {"DIA_VENC_ICMS_ST", "Dia do vencimento do ICMS ST (mês seguinte)", T::Inteiro, {}, 2, kObrigacoesIcms, O::Sped},
    {"COD_REC_ICMS_ST", "Código de receita do ICMS ST (UF)", T::Texto, {}, 20, kObrigacoesIcms, O::Sped},
};

// The order here is the order of the screen's pages. An entry has either fields or sub-pages, and
// "Etiquetas" has neither, so code that walks the pages must accept both lists empty.
constexpr Pagina kPaginas[] = {
    {"WebService", kWebService, {}, 2},
    {"Certificado", kCertificadoCampos, {}, 2},
    {"NF-e", {}, kNFe},
    {"NFC-e", {}, kNFCe},
    {"CT-e", kCTe, {}, 2},
    {"MDF-e", kMDFe, {}, 2},
    {"SAT", kSAT, {}, 2},
    {"MFe", kMFe, {}, 2},
    {"Email", kEmail, {}, 2},
    {"Balança", kBalanca, {}, 2},
    {"Etiquetas", {}, {}, 1}, // its own page: PaginaEtiquetas
    {"Sistema", kSistema, {}, 2},
    {"Conexão", kConexao, {}, 2},
    {"SPED", kSped, {}, 1},
};

} // namespace

// Static, so the pages can be read without a ConfigLogica and before any row is open.
std::span<const Pagina> ConfigLogica::paginas()
{
    // The array becomes a span without copying, and its length comes from the array type, so a new
    // page needs no count updated. The view stays valid for the whole run because the tables have
    // static storage; a local array here would leave it dangling.
    return kPaginas;
}

} // namespace quorel::admin
