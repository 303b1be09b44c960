/*
 * Defines the program's logging categories; each starts at the warning level, so lower-level
 * messages cost little more than a check until a rule enables them.
 */
#include "core/LogCategories.h"

Q_LOGGING_CATEGORY(lcScale, "tessivane.scale", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSerial, "tessivane.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHttp, "tessivane.http", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDatabase, "tessivane.database", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCamera, "tessivane.camera", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPublish, "tessivane.publish", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTask, "tessivane.task", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "tessivane.update", QtWarningMsg)
