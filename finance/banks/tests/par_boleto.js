// Prints the bar code and digitable line that an independent implementation gives for each
// line of input "bank;due yyyy-mm-dd;cents;our number;agency;payee code;wallet".
const Boleto = require('node-boleto').Boleto
const linhas = require('fs').readFileSync(0, 'utf8').split('\n').filter(l => l.trim())
for (const l of linhas) {
  const [banco, venc, valor, nn, agencia, cedente, carteira] = l.split(';')
  const [a, m, d] = venc.split('-').map(Number)
  const b = new Boleto({
    banco, data_emissao: new Date(2024, 0, 2), data_vencimento: new Date(a, m - 1, d, 12),
    valor: Number(valor), nosso_numero: nn, numero_documento: '1', cedente: 'X',
    cedente_cnpj: '06157250000116', agencia, codigo_cedente: cedente, carteira
  })
  console.log(b.barcode_data + ';' + b.linha_digitavel)
}
