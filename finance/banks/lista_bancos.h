// The one list of the banks, read wherever a bank kind is named: tipos.h makes the kinds
// (TVORaTipoCobranca) and their count from it, fabrica.cpp the factory, the kinds' stored names
// and captions and the kind a return file's number picks. No include guard: each reader defines
// QUOREL_BANCO(kind, class, number, name, caption, numbers...) and includes the list.
//
// A row is the kind as stored (its place in the list is its stored number and its first
// argument its stored name, both kept in the collection settings: a new bank goes at the end),
// the class that serves it (the class's own .cpp instantiates criarBanco for it, banco.h), the
// bank's compensation number and name, the kind in words as the collection settings offer it,
// and the numbers a return file carries that pick the kind (none for a bank reached through
// another's number: its own class is picked by the file).
// clang-format off
QUOREL_BANCO(cobNenhum, TVORaBancoClass, 0, "Não definido", "Nenhum banco")
QUOREL_BANCO(cobBancoDoBrasil, TVORaBancoBrasil, 1, "Banco do Brasil", "Banco do Brasil", 1)
QUOREL_BANCO(cobSantander, TVORaBancoSantander, 33, "BANCO SANTANDER", "Santander", 8, 33, 353)
QUOREL_BANCO(cobCaixaEconomica, TVORaCaixaEconomica, 104, "Caixa Economica Federal", "Caixa Econômica Federal", 104)
QUOREL_BANCO(cobCaixaSicob, TVORaCaixaEconomicaSICOB, 104, "Caixa Economica Federal", "Caixa Econômica Federal (SICOB)")
QUOREL_BANCO(cobBradesco, TVORaBancoBradesco, 237, "BRADESCO", "Bradesco", 237)
QUOREL_BANCO(cobItau, TVORaBancoItau, 341, "BANCO ITAU SA", "Itaú", 341)
QUOREL_BANCO(cobBancoMercantil, TVORaBancoMercantil, 389, "Banco Mercantil", "Banco Mercantil do Brasil", 389)
QUOREL_BANCO(cobSicred, TVORaBancoSicredi, 748, "Sicredi", "Sicredi", 748)
QUOREL_BANCO(cobBancoob, TVORaBancoob, 756, "Sicoob", "Sicoob (Bancoob)", 756)
QUOREL_BANCO(cobBanrisul, TVORaBanrisul, 41, "Banrisul", "Banrisul", 41)
QUOREL_BANCO(cobBanestes, TVORaBancoBanestes, 21, "Banestes", "Banestes", 21)
QUOREL_BANCO(cobHSBC, TVORaBancoHSBC, 399, "HSBC", "HSBC", 399)
QUOREL_BANCO(cobBancoDoNordeste, TVORaBancoNordeste, 4, "Banco do Nordeste", "Banco do Nordeste", 4)
QUOREL_BANCO(cobBRB, TVORaBancoBRB, 70, "BRB", "BRB - Banco de Brasília", 70)
QUOREL_BANCO(cobBicBanco, TVORaBancoBic, 237, "Bicbanco", "BicBanco")
QUOREL_BANCO(cobBradescoSICOOB, TVORaBancoBradescoSICOOB, 237, "Sicoob (Bradesco)", "Bradesco (convênio SICOOB)")
QUOREL_BANCO(cobBancoSafra, TVORaBancoSafra, 422, "Banco Safra", "Banco Safra", 422)
QUOREL_BANCO(cobSafraBradesco, TVORaBancoSafraBradesco, 237, "Safra (Bradesco)", "Safra (convênio Bradesco)")
QUOREL_BANCO(cobBancoCECRED, TVORaBancoCecred, 85, "Ailos", "Ailos (CECRED)", 85)
QUOREL_BANCO(cobBancoDaAmazonia, TVORaBancoAmazonia, 3, "Banco da Amazônia", "Banco da Amazônia", 3)
QUOREL_BANCO(cobBancoDoBrasilSICOOB, TVORaBancoBrasilSICOOB, 1, "Sicoob (Banco do Brasil)", "Banco do Brasil (convênio SICOOB)")
QUOREL_BANCO(cobUniprime, TVORaUniprime, 99, "Uniprime", "Uniprime", 99)
QUOREL_BANCO(cobUnicredRS, TVORaBancoUnicredRS, 91, "Unicred", "Unicred RS", 91)
QUOREL_BANCO(cobBanese, TVORaBancoBanese, 47, "Banese", "Banese", 47)
QUOREL_BANCO(cobCrediSIS, TVORaBancoCredisis, 97, "CrediSIS", "CrediSIS", 97)
QUOREL_BANCO(cobUnicredES, TVORaBancoUnicredES, 136, "Unicred ES", "Unicred ES", 136)
QUOREL_BANCO(cobBancoCresolSCRS, TVORaBancoCresolSCRS, 237, "Cresol (Bradesco)", "Cresol SC/RS")
QUOREL_BANCO(cobCitiBank, TVORaBancoCitiBank, 745, "CITIBANK", "Citibank", 745)
QUOREL_BANCO(cobBancoABCBrasil, TVORaBancoABCBrasil, 246, "Banco ABC Brasil", "Banco ABC Brasil", 246)
QUOREL_BANCO(cobDaycoval, TVORaBancoDaycoval, 707, "Banco Daycoval", "Daycoval", 707)
QUOREL_BANCO(cobUniprimeNortePR, TVORaUniprimeNortePR, 84, "Uniprime Norte do Paraná", "Uniprime Norte do Paraná", 84)
QUOREL_BANCO(cobBancoPine, TVORaBancoPine, 643, "Banco Pine", "Banco Pine", 643)
QUOREL_BANCO(cobBancoPineBradesco, TVORaBancoPineBradesco, 237, "Pine (Bradesco)", "Banco Pine (convênio Bradesco)")
QUOREL_BANCO(cobUnicredSC, TVORaBancoUnicredSC, 237, "Unicred SC", "Unicred SC")
QUOREL_BANCO(cobBancoAlfa, TVORaBancoAlfa, 25, "Banco Alfa", "Banco Alfa", 25)
QUOREL_BANCO(cobBancoDoBrasilAPI, TVORaBancoBrasil, 1, "Banco do Brasil", "Banco do Brasil (API)")
QUOREL_BANCO(cobBancoDoBrasilWS, TVORaBancoBrasil, 1, "Banco do Brasil", "Banco do Brasil (Web Service)")
QUOREL_BANCO(cobBancoCresol, TVORaBancoCresol, 133, "Cresol", "Cresol", 133)
QUOREL_BANCO(cobMoneyPlus, TVORaBancoBradescoMoneyPlus, 274, "MONEYPLUS", "Money Plus", 274)
QUOREL_BANCO(cobBancoC6, TVORaBancoC6, 336, "Banco C6", "C6 Bank", 336)
QUOREL_BANCO(cobBancoRendimento, TVORaBancoRendimento, 633, "Banco Rendimento", "Banco Rendimento", 633)
QUOREL_BANCO(cobBancoInter, TVORaBancoInter, 77, "Banco Inter", "Banco Inter", 77)
QUOREL_BANCO(cobBancoSofisaSantander, TVORaBancoSofisaSantander, 33, "Sofisa (Santander)", "Sofisa (convênio Santander)", 637)
QUOREL_BANCO(cobBS2, TVORaBancoBS2, 218, "Banco BS2", "Banco BS2", 218)
QUOREL_BANCO(cobPenseBankAPI, TVORaBancoPenseBank, 1, "PenseBank", "PenseBank (API)")
QUOREL_BANCO(cobBTGPactual, TVORaBancoBTGPactual, 208, "Banco BTG Pactual", "BTG Pactual", 208)
QUOREL_BANCO(cobBancoOriginal, TVORaBancoOriginal, 212, "Banco Original", "Banco Original", 212)
QUOREL_BANCO(cobBancoVotorantim, TVORaBancoVotorantim, 655, "Banco Votorantim", "Banco Votorantim", 655)
QUOREL_BANCO(cobBancoPefisa, TVORaBancoPefisa, 174, "Banco Pefisa", "Pefisa", 174)
QUOREL_BANCO(cobBancoFibra, TVORaBancoFibra, 224, "Banco Fibra", "Banco Fibra", 224)
// clang-format on
