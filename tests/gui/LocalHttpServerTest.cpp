#include "support/LocalHttpServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

// A test whose server could not listen would only wait on pages that never come, and fail on a
// time-out that says nothing: the server says why at once.
TEST(LocalHttpServer, ThatCannotListenSaysWhy)
{
    QTemporaryDir folder;
    LocalHttpServer server(folder.path());
    const quint16 port = server.serverPort();
    ASSERT_NE(port, 0);
    server.switchOff();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port));
    try {
        server.switchOn();
        ADD_FAILURE() << "switched on over a port already taken";
    } catch (const std::runtime_error &error) {
        const std::string reason = error.what();
        EXPECT_NE(reason.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << reason;
        EXPECT_NE(reason.find("already in use"), std::string::npos) << reason;
    }
}
