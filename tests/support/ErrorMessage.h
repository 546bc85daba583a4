#pragma once

#include "core/OperationError.h"

#include <QString>
#include <optional>

// The message of the OperationError that run raises, or nothing when it raises none:
// EXPECT_EQ(errorMessageOf([&] { ... }), "message") fails on a missing error and on a wrong one.
template<typename Run> std::optional<QString> errorMessageOf(Run run)
{
    try {
        run();
    } catch (const OperationError &error) {
        return error.message();
    }
    return std::nullopt;
}
