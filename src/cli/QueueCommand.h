#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// The publish jobs of the catalogue:
//   queue [--json]
//       the jobs newest first: id, state, store, action, attempts, next attempt, product, error
//   queue retry <job-id>... | queue retry --failed
//       the jobs go out again now (failed ones, or ones waiting for a later attempt)
//   queue cancel <job-id>...
//       removes jobs that wait or failed
//   queue run [--until-empty]
//       a worker without a window: sends the jobs, a line for each step, until interrupted or,
//       with --until-empty, until nothing more can go out (exit 0 when nothing failed and no
//       store refused its login)
QCoro::Task<int> runQueueCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
