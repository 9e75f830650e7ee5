#pragma once

#include "common/UserList.h"

namespace pellaxis {

using qv::UserList;

} // namespace pellaxis
