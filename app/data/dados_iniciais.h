#pragma once
// The rows a new shop starts with, written when its first company is created: the general cash
// account, the counter's cash drawer (SUBCAIXA, active and closed), the final consumer and a
// salesperson (the settings' default customer and salesperson, code 1), the payment methods and
// the starter chart of accounts. A table that already holds
// rows is left as it is, so running it again (or on an older database) changes nothing.
namespace quorel {

class TDados;

void CarregaDadosIniciais(TDados& dados);

} // namespace quorel
