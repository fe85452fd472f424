// Prints the bar code and digitable line that a second independent implementation gives for each
// Sicredi, SICOOB or Cecred title of input "bank;due MM-DD-YYYY;cents;our number;its digit;agency;
// station;payee code;wallet" (bank "sicredi", "sicoob" or "cecred"; the station is Sicredi's only;
// Cecred's payee code is its agreement and its our number the 17 digits).
const { Bancos, Boletos } = require('gerar-boletos')
const linhaDigitavel = require('gerar-boletos/lib/boleto/gerador-de-linha-digitavel')
const endereco = { logradouro: 'Rua das Flores', bairro: 'Centro', cidade: 'Curitiba', estadoUF: 'PR', cep: '80010000' }
for (const l of require('fs').readFileSync(0, 'utf8').split('\n').filter(x => x.trim())) {
  const [qual, venc, centavos, nossoNumero, digito, agencia, posto, codigo, carteira] = l.split(';')
  const banco = qual === 'sicredi' ? new Bancos.Sicredi() : qual === 'cecred' ? new Bancos.Cecred() : new Bancos.Sicoob()
  const b = new Boletos({
    banco, instrucoes: [],
    pagador: { nome: 'Cliente', RegistroNacional: '90483926086', endereco },
    beneficiario: {
      nome: 'Padaria', cnpj: '06157250000116', endereco,
      dadosBancarios: { carteira, agencia, agenciaDigito: '0', conta: codigo, contaDigito: '0', nossoNumero,
                        nossoNumeroDigito: digito, ...(qual === 'cecred' ? { convenio: codigo } : {}) }
    },
    boleto: { numeroDocumento: '1', especieDocumento: 'DM', valor: Number(centavos) / 100,
              datas: { vencimento: venc, processamento: venc, documentos: venc } }
  })
  b.gerarBoleto()
  b.boletoInfo.getBeneficiario().comCodPosto(posto)
  const cb = banco.geraCodigoDeBarrasPara(b.boletoInfo)
  console.log(cb + ';' + linhaDigitavel(cb, banco))
}
