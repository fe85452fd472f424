// Prints, for each Itaú title of input "due MM-DD-YYYY;cents;our number;agency;account;wallet", what a
// second independent implementation gives: bar code, digitable line, the account's check digit and
// the our-number check digit (the 22nd and 12th characters it puts in the free field).
const { Bancos, Boletos } = require('gerar-boletos')
const linhaDigitavel = require('gerar-boletos/lib/boleto/gerador-de-linha-digitavel')
const endereco = { logradouro: 'Rua das Flores', bairro: 'Centro', cidade: 'Curitiba', estadoUF: 'PR', cep: '80010000' }
for (const l of require('fs').readFileSync(0, 'utf8').split('\n').filter(x => x.trim())) {
  const [venc, centavos, nossoNumero, agencia, conta, carteira] = l.split(';')
  const banco = new Bancos.Itau()
  const b = new Boletos({
    banco, instrucoes: [],
    pagador: { nome: 'Cliente', RegistroNacional: '90483926086', endereco },
    beneficiario: {
      nome: 'Padaria', cnpj: '06157250000116', endereco,
      dadosBancarios: { carteira, agencia, agenciaDigito: '0', conta, contaDigito: '0', nossoNumero, nossoNumeroDigito: '0' }
    },
    boleto: { numeroDocumento: '1', especieDocumento: 'DM', valor: Number(centavos) / 100,
              datas: { vencimento: venc, processamento: venc, documentos: venc } }
  })
  b.gerarBoleto()
  const cb = banco.geraCodigoDeBarrasPara(b.boletoInfo)
  const livre = String(cb).substring(19)
  console.log([cb, linhaDigitavel(cb, banco), livre.charAt(21), livre.charAt(11)].join(';'))
}
