#pragma once

#include "common/ui/frmDiskOp.h"

namespace pellaxis {

// The user search of the analysis program, which asks for the last name.
class frmDiskOp : public qv::frmDiskOp
{
    Q_OBJECT

public:
    frmDiskOp(const qv::Language& language, std::function<bool(const QString&)> search,
              QWidget* parent = nullptr)
        : qv::frmDiskOp(language, std::move(search),
                        QStringLiteral("Enter as much of the last name as you know:"), parent)
    {
    }
};

} // namespace pellaxis
