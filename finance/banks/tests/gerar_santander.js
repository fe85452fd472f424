// Prints the bar code and digitable line that a second independent implementation gives for each
// Santander title of input "due MM-DD-YYYY;cents;our number (12);its digit;payee code (7);modality".
const { Bancos, Boletos } = require('gerar-boletos')
const linhaDigitavel = require('gerar-boletos/lib/boleto/gerador-de-linha-digitavel')
const endereco = { logradouro: 'Rua das Flores', bairro: 'Centro', cidade: 'Curitiba', estadoUF: 'PR', cep: '80010000' }
for (const l of require('fs').readFileSync(0, 'utf8').split('\n').filter(x => x.trim())) {
  const [venc, centavos, nossoNumero, digito, codigo, carteira] = l.split(';')
  const banco = new Bancos.Santander()
  const b = new Boletos({
    banco, instrucoes: [],
    pagador: { nome: 'Cliente', RegistroNacional: '90483926086', endereco },
    beneficiario: {
      nome: 'Padaria', cnpj: '06157250000116', endereco,
      dadosBancarios: { carteira, agencia: '1234', agenciaDigito: '5', conta: codigo, contaDigito: '0', nossoNumero,
                        nossoNumeroDigito: digito }
    },
    boleto: { numeroDocumento: '1', especieDocumento: 'DM', valor: Number(centavos) / 100,
              datas: { vencimento: venc, processamento: venc, documentos: venc } }
  })
  b.gerarBoleto()
  const cb = banco.geraCodigoDeBarrasPara(b.boletoInfo)
  console.log(cb + ';' + linhaDigitavel(cb, banco))
}
