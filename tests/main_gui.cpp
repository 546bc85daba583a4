#include <QApplication>
#include <gtest/gtest.h>

// Each GUI test executable has one QApplication, offscreen unless a display is asked for
// (FLANOIR_TEST_DISPLAY=1 under xvfb-run, to see or capture the windows).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIntValue("FLANOIR_TEST_DISPLAY") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
