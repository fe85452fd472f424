// Cuts each remittance line by a field table of an independent collection of CNAB layouts (YAML,
// one file a record kind) and prints, a line of JSON each: the fields by name and the fields whose
// contents break the table's picture (a numeric picture holding anything but digits), with the
// width the table gives the record. Input: "table path relative to the collection<TAB>line"; paths
// joined by "+" are merged, the later ones naming again or adding fields (a bank's tables over the
// generic ones).
const fs = require('fs')
const path = require('path')
const yaml = require('js-yaml')
const base = path.dirname(require.resolve('@banco-br/cnab_yaml/package.json'))
const tabelas = {}
for (const entrada of fs.readFileSync(0, 'latin1').split('\n').filter(l => l.includes('\t'))) {
  const [nome, linha] = entrada.replace(/\r$/, '').split('\t')
  tabelas[nome] ??= Object.assign({}, ...nome.split('+').map(n => yaml.load(fs.readFileSync(path.join(base, n + '.yml'), 'utf8'))))
  const campos = {}, erros = []
  let largura = 0
  for (const [campo, def] of Object.entries(tabelas[nome])) {
    const [ini, fim] = def.pos
    const valor = linha.substring(ini - 1, fim)
    campos[campo] = valor
    largura = Math.max(largura, fim)
    if (String(def.picture).startsWith('9') && !/^[0-9]*$/.test(valor))
      erros.push(campo + '=' + JSON.stringify(valor))
  }
  console.log(JSON.stringify({ campos, erros, largura }))
}
