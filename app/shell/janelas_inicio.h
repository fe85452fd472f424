#pragma once
// The two small windows of start-up: the wait for the database server (TfrmConexaoBD) and the
// opening picture of the sale screen (TfrmSplash).
#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

namespace quorel {

class Dialogos;
class TDados;

// "Atenção !": shown while start-up waits for the local database server. Alt+F4 cannot close it.
class TfrmConexaoBD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConexaoBD(QWidget* parent = nullptr);
    static QString texto() { return QStringLiteral("Aguarde...\r\nTentando conectar ao Banco de Dados."); }
    // Closes the window at the end of the wait (the user cannot).
    void fechar();
    // Says what the wait is for, in place of the connection text.
    void definirTexto(const QString& texto);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_podeFechar = false;
    QLabel* m_texto = nullptr;
};

// Which picture the opening window shows and whether the operator may change it.
class SplashLogica {
public:
    SplashLogica(TDados& dados, Dialogos& dialogos);
    // CarregaImagem: CONFIG.TELA_ABERTURA when the file exists, else the installation's
    // "PDV_SPLASH.png", else empty (the hint label shows).
    QString CarregaImagem();
    bool personalizacaoBloqueada();
    // Double-click: asks for a picture and stores its name in CONFIG.TELA_ABERTURA. Returns the
    // new picture, or empty when nothing changed.
    QString escolherImagem();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
};

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    TfrmSplash(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    static QString dica()
    {
        return QStringLiteral("DÊ UM DUPLO CLIQUE E COLOQUE SUA LOGO AQUI - FORMATO PNG - 666 x 222 Pixels");
    }
    QLabel* imagem() const { return m_imagem; }
    QLabel* rotulo() const { return m_rotulo; }
    QTimer* timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void mostrar(const QString& arquivo);

    SplashLogica m_logica;
    QLabel* m_imagem;
    QLabel* m_rotulo;
    QTimer* m_timer;
};

} // namespace quorel
