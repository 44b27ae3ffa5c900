#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

// Tests run without a display; windows render offscreen. gtest discovery may run the
// program outside ctest's environment, so the platform is set here before Qt starts.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(QStringLiteral(KESTREL_TEST_WORKDIR));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
