/*
 * Runs two start-up dialogs: a wait notice that only the program can close, and an opening picture
 * that closes itself after three seconds. The notice refuses close events until fechar lifts a
 * flag. For the picture, SplashLogica works out the file from the qryParametro dataset or a
 * default, and TfrmSplash draws it, or a hint when there is none. A double-click pauses the
 * countdown, lets the operator pick another file unless customization is blocked, and starts the
 * count again.
 */
#include "app/shell/janelas_inicio.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/home.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace quorel {

// CustomizeWindowHint with only the title hint leaves the title bar without a close button.
TfrmConexaoBD::TfrmConexaoBD(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Atenção !"));
    auto* l = new QHBoxLayout(this);
    auto* imagem = new QLabel(this);
    imagem->setFixedSize(64, 64);
    auto* texto = m_texto = new QLabel(TfrmConexaoBD::texto(), this);
    texto->setAlignment(Qt::AlignCenter);
    QFont f = texto->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    texto->setFont(f);
    l->addWidget(imagem);
    l->addWidget(texto, 1);
    resize(420, 120);
}

void TfrmConexaoBD::keyPressEvent(QKeyEvent* e)
{
    // F4 (Alt+F4 included) and Esc are swallowed: the wait ends by itself.
    if (e->key() == Qt::Key_F4 || e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TfrmConexaoBD::closeEvent(QCloseEvent* e)
{
    if (!m_podeFechar) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmConexaoBD::definirTexto(const QString& texto)
{
    m_texto->setText(texto);
}

void TfrmConexaoBD::fechar()
{
    // Must be set before close(), because closeEvent ignores the request while it is false.
    m_podeFechar = true;
    close();
}

SplashLogica::SplashLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// A stored path whose file is gone falls through to the default picture, as does a blank one.
QString SplashLogica::CarregaImagem()
{
    Dataset& p = m_dados.qry(QStringLiteral("qryParametro"));
    if (!p.ativo())
        p.abrir();
    const QString escolhida = p.vazio() ? QString() : p.texto(QStringLiteral("TELA_ABERTURA")).trimmed();
    if (!escolhida.isEmpty() && QFileInfo::exists(escolhida))
        return escolhida;
    const QString padrao = Home::caminho(QStringLiteral("PDV_SPLASH.png"));
    if (QFileInfo::exists(padrao))
        return padrao;
    return {};
}

// Without a parameter row, or with a value other than "S", customization is allowed.
bool SplashLogica::personalizacaoBloqueada()
{
    Dataset& p = m_dados.qry(QStringLiteral("qryParametro"));
    if (!p.ativo())
        p.abrir();
    return !p.vazio() && p.texto(QStringLiteral("BLOQUEAR_PERSONALIZACAO")).trimmed() == QLatin1String("S");
}

QString SplashLogica::escolherImagem()
{
    if (personalizacaoBloqueada())
        return {};
    const auto arquivo = m_dialogos.abrirArquivo(QStringLiteral("Imagem de abertura"),
                                                 QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    if (!arquivo || arquivo->trimmed().isEmpty())
        return {};
    // The dataset is already open here, since personalizacaoBloqueada opened it. Without a row
    // there is nowhere to store the choice, so empty is returned.
    Dataset& p = m_dados.qry(QStringLiteral("qryParametro"));
    if (p.vazio())
        return {};
    p.editar();
    // Only the path is stored, not the picture, so the file has to stay where it was chosen.
    p.definir(QStringLiteral("TELA_ABERTURA"), *arquivo);
    p.gravar();
    return *arquivo;
}

TfrmSplash::TfrmSplash(TDados& dados, Dialogos& dialogos, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_logica(dados, dialogos)
    , m_imagem(new QLabel(this))
    , m_rotulo(new QLabel(dica(), this))
    , m_timer(new QTimer(this))
{
    setFixedSize(666, 222);
    m_imagem->setGeometry(0, 0, 666, 222);
    m_imagem->setAlignment(Qt::AlignCenter);
    m_rotulo->setGeometry(0, 0, 666, 222);
    m_rotulo->setAlignment(Qt::AlignCenter);
    m_rotulo->setStyleSheet(QStringLiteral("color: grey;"));
    m_rotulo->setWordWrap(true);
    m_timer->setInterval(3000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
    // Centres the window on the whole primary screen: at 1920 x 1080 the centres are (959, 539)
    // and (332, 110), so the top left corner goes to (627, 429).
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfrmSplash::mostrar(const QString& arquivo)
{
    if (arquivo.isEmpty()) {
        m_imagem->clear();
        m_rotulo->show();
        return;
    }
    const QPixmap p(arquivo);
    // The proportions are kept, so a 1332 x 222 picture is drawn at 666 x 111, centred by the
    // label.
    m_imagem->setPixmap(p.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The hint covers the same area on top of the picture and must be hidden for the picture to
    // show alone.
    m_rotulo->hide();
}

void TfrmSplash::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A failure while reading the parameters falls back to the hint, so the timer below still
    // starts and the window still closes.
    try {
        mostrar(m_logica.CarregaImagem());
    } catch (...) {
        mostrar({});
    }
    m_timer->start();
}

void TfrmSplash::mouseDoubleClickEvent(QMouseEvent* e)
{
    QDialog::mouseDoubleClickEvent(e);
    if (m_logica.personalizacaoBloqueada())
        return;
    // Stopped so that the window does not close while the file dialog is open; the restart at the
    // end gives the new picture a full three seconds.
    m_timer->stop();
    try {
        const QString nova = m_logica.escolherImagem();
        if (!nova.isEmpty())
            mostrar(nova);
    } catch (...) {
    }
    m_timer->start();
}

} // namespace quorel
