#pragma once

// Included before anything else in every translation unit of the project (the build adds it
// with -include). It declares QCoro's task first, with [[nodiscard]], so a call whose task is
// neither awaited, kept in a name nor handed to startTask fails the build (-Werror=unused-result)
// instead of dropping the task's errors.
namespace QCoro {
template <typename T> class [[nodiscard]] Task;
} // namespace QCoro
