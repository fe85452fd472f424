#pragma once
// The one numbering of a company's CT-e series, shared by the road CT-e and the CT-e OS: the next
// number is taken under the series' lock row (CTE_NUMERACAO), so two terminals storing at once
// never take the same number.
namespace quorel {
class TDados;
}

namespace quorel::cte {

// Inside the caller's transaction: locks the series' row (created on its first use), takes the
// series' next number and records it as the last one taken. The lock holds until the caller's
// transaction ends, so the row that uses the number must be written in the same transaction.
int reservarNumeroCTe(TDados& dados, int serie);

} // namespace quorel::cte
