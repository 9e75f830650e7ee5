// The report editor showing the users of a large site keeps no other program from writing the user
// database or a group file.
#include "ShellFixture.h"
#include "common/UserList.h"
#include "tests/support/OtherWriters.h"

#include <QFile>

namespace pellaxis::testing {
namespace {

using UserListWriters = ShellNetwork;

TEST_F(UserListWriters, WhileTheEditorShowsItsUserListsAnotherConnectionWritesTheFilesAtOnce)
{
    constexpr int Users = 1000;
    ASSERT_TRUE(QFile::remove(network->masterPath()));
    const QString group = qv::test::writeSiteOfMembers(*network, Users);
    ASSERT_NE(start(), nullptr);
    qv::test::expectUserListLetsOthersWrite(editor->users(), Users, network->masterPath(), group);
}

} // namespace
} // namespace pellaxis::testing
