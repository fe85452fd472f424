#pragma once
// The NF-e desk in the program: the menu item "NF-e" opens the NF-e browser (TfrmConsNFe) as a
// tab, from which the editor starts; the editor's "F3 | Preview" is set up here.

namespace quorel::issuing {

void registrarNFe();

} // namespace quorel::issuing
