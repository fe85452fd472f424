#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A window that ends the program calls QCoreApplication::exit while no application loop runs (the
// test drives it without one). From then on every nested event loop of this thread returns at once,
// so a later test in the same process would find its network replies never answered. Running the
// application's loop briefly after each test clears that, and keeps the tests independent of their
// order.
class LacoRearmado : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

} // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new LacoRearmado);
    return RUN_ALL_TESTS();
}
