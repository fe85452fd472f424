// Prints the bar code and digitable line that a second independent implementation gives for each
// title of input "[bank;]due MM-DD-YYYY;cents;our number;agency;account;wallet" (the bank's class
// name there, Bradesco when left out).
const { Bancos, Boletos } = require('gerar-boletos')
const linhaDigitavel = require('gerar-boletos/lib/boleto/gerador-de-linha-digitavel')
const endereco = { logradouro: 'Rua das Flores', bairro: 'Centro', cidade: 'Curitiba', estadoUF: 'PR', cep: '80010000' }
for (const l of require('fs').readFileSync(0, 'utf8').split('\n').filter(x => x.trim())) {
  const campos = l.split(';')
  const [venc, centavos, nossoNumero, agencia, conta, carteira] = campos.slice(-6)
  const banco = new Bancos[campos.length > 6 ? campos[0] : 'Bradesco']()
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
  console.log(cb + ';' + linhaDigitavel(cb, banco))
}
