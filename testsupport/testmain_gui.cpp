#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv)
{
    // A peer that closes its end (a TLS or mail server refusing us, a judge that exits early)
    // makes a write fail with EPIPE, which the code reports; the signal would end the whole
    // program instead.
    std::signal(SIGPIPE, SIG_IGN);
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
