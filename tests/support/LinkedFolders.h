#pragma once

#include <QString>

namespace qv::test {

// Moves the folder at path to outside (a path that does not exist yet, on the same disk) and puts
// a symbolic link to it at path, as a site that keeps user folders on another disk does. Fails
// the running test when it cannot.
void moveAndLinkBack(const QString& path, const QString& outside);

// Puts a symbolic link to target at path in place of what stood there (a folder and what it
// holds go). Fails the running test when it cannot.
void replaceWithLink(const QString& path, const QString& target);

} // namespace qv::test
