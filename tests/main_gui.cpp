#include <QApplication>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view fileOption = "--test-file=";

// Several test files share one executable, and CTest runs each file in a process of its own, as
// when each had its executable: "--test-file=WalkTest.cpp" keeps only the tests that file
// defines. Returns the file name, empty when the option is absent.
std::string takeTestFile(int &argc, char **argv)
{
    std::string file;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, fileOption.size()) == fileOption) {
            file = argument.substr(fileOption.size());
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return file;
}

// A filter naming every test registered from the file: empty when none comes from it, so that a
// renamed file fails instead of running nothing.
std::string filterForFile(const std::string &file)
{
    const std::string ending = "/" + file;
    std::string filter;
    const auto *unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto *suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto *test = suite->GetTestInfo(j);
            const std::string_view path = test->file();
            if (path == file
                || (path.size() > ending.size()
                    && path.substr(path.size() - ending.size()) == ending)) {
                filter += (filter.empty() ? "" : ":") + std::string(suite->name()) + "."
                    + test->name();
            }
        }
    }
    return filter;
}

} // namespace

// Each GUI test executable has one QApplication, offscreen unless a display is asked for
// (FLANOIR_TEST_DISPLAY=1 under xvfb-run, to see or capture the windows).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIntValue("FLANOIR_TEST_DISPLAY") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::string testFile = takeTestFile(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!testFile.empty()) {
        const std::string filter = filterForFile(testFile);
        if (filter.empty()) {
            std::cerr << "no test comes from " << testFile << "\n";
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
