#pragma once
// The SAT module and screen of the program: the start-up module "TDMSat" and the screen of the
// fiscal documents' menu item for a company that issues CF-e ("MnNFCe" + kVarianteSat).
namespace quorel::issuing {

void registrarSat();

} // namespace quorel::issuing
