#pragma once
// The NFC-e side of the fiscal issuing at start-up: the management screen of the fiscal
// documents' menu item ("MnNFCe", TfrmNFCe), the taxpayer-registry consult of the people register
// through the NF-e module's component, and the status window every exchange with the tax
// authority runs under.
namespace quorel::issuing {

void registrarNFCe();

} // namespace quorel::issuing
