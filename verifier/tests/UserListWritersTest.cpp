// Vexlor showing the users of a large site keeps no other program from writing the user database
// or a group file.
#include "WindowFixture.h"
#include "common/UserList.h"
#include "tests/support/OtherWriters.h"

namespace vexlor::test {
namespace {

TEST_F(VerifierWindow, WhileItShowsItsUserListAnotherConnectionWritesTheFilesAtOnce)
{
    constexpr int Users = 1000;
    ASSERT_TRUE(QFile::remove(network.masterPath()));
    const QString group = qv::test::writeSiteOfMembers(network, Users);
    ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(QStringLiteral(" | ")).toStdString();
    qv::test::expectUserListLetsOthersWrite(window->users(), Users, network.masterPath(), group);
}

} // namespace
} // namespace vexlor::test
