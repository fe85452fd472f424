#pragma once
// The collection screens: settings (TfrmCBRconfig, modal), remittances (TfrmREMESSAmanutencao, a
// tab, with its editor TfrmREMESSAcadastro) and returns (TfrmRETORNOmanutencao, a tab). Thin
// widgets over ConfigCBRLogica, RemessaLogica and RetornoLogica: they wire the function keys
// (a key acts only while its button is shown and enabled), Enter to the next field, Esc, and
// show what the logic answers.
class QWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

class RemessaCadastro;
class RemessaLogica;
class RetornoLogica;

QWidget* criarTelaConfigCBR(TDados& dados, Dialogos& dialogos, QWidget* pai);
QWidget* criarTelaRemessa(TDados& dados, Dialogos& dialogos, QWidget* pai);
QWidget* criarTelaRetorno(TDados& dados, Dialogos& dialogos, QWidget* pai);
// The remittance editor as a modal dialog over its logic (the list's editor hook).
QWidget* criarEditorRemessa(RemessaCadastro& cadastro, Dialogos& dialogos, QWidget* pai);

// The logic behind a remittance or return tab (nullptr for another widget): tests drive the
// window and answer its hooks through it.
RemessaLogica* logicaRemessa(QWidget* tela);
RetornoLogica* logicaRetorno(QWidget* tela);

// Registers "Configurao1", "Remessa1" and "Retorno1" and the data module TdtmCBR.
void registrarTelasCobranca();

} // namespace quorel::financeiro
