// The floor of the program's memory at its first window (bench/memoria_inicio.sh): a Qt Widgets
// program linked to the same shared libraries as the program (bench/CMakeLists.txt; the script
// lists any library one has and the other lacks), that shows one window of a few fields and
// buttons, so that its fonts, style and display connection are in memory as the program's are,
// and waits. Nothing of the program's own is in it.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog janela;
    janela.setWindowTitle(QStringLiteral("Piso de memória"));
    auto* coluna = new QVBoxLayout(&janela);
    coluna->addWidget(new QLabel(QStringLiteral("Uma janela com alguns campos, como a primeira do sistema.")));
    for (const char* rotulo : {"Nome", "Endereço", "Cidade"}) {
        coluna->addWidget(new QLabel(QString::fromUtf8(rotulo)));
        coluna->addWidget(new QLineEdit);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(new QPushButton(QStringLiteral("Avançar")));
    botoes->addWidget(new QPushButton(QStringLiteral("Cancelar")));
    coluna->addLayout(botoes);
    janela.resize(640, 480);
    janela.show();
    return app.exec();
}
