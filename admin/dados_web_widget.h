#pragma once
// The web-application exchange windows over SincronizacaoWeb: "Sincronizar" (TFrmSincronizar:
// the four boxes, "Executar" and the progress) and "Pedidos Web" (TFrmPedidoWeb: the open web
// orders, "F5 | Atualizar" and "F6 | Baixar"). Each reads the connection settings when it opens.
#include "admin/dados_web.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quorel::admin {

void registrarTelasWeb();

class TFrmSincronizar : public QDialog {
    Q_OBJECT
public:
    TFrmSincronizar(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TFrmSincronizar() override;
    TDadosWeb& web() { return *m_web; }
    QCheckBox* caixa(int passo) const { return m_caixas[passo]; }
    QPushButton* executar() const { return m_executar; }
    QProgressBar* progresso() const { return m_progresso; }
    void rodar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<TDadosWeb> m_web;
    SincronizacaoWeb m_logica;
    QCheckBox* m_caixas[4] = {};
    QPushButton* m_executar = nullptr;
    QProgressBar* m_progresso = nullptr;
};

class TFrmPedidoWeb : public QDialog {
    Q_OBJECT
public:
    TFrmPedidoWeb(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TFrmPedidoWeb() override;
    TDadosWeb& web() { return *m_web; }
    QTableWidget* grade() const { return m_grade; }
    void atualizar();
    void baixar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void preencher();
    std::unique_ptr<TDadosWeb> m_web;
    SincronizacaoWeb m_logica;
    QTableWidget* m_grade = nullptr;
    QPushButton* m_atualizar = nullptr;
    QPushButton* m_baixar = nullptr;
};

} // namespace quorel::admin
