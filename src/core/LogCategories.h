#pragma once

#include <QLoggingCategory>

// Developer diagnostics, for when an operator reports a problem. Debug and info output is off
// by default; switch it on with QT_LOGGING_RULES, for example
// QT_LOGGING_RULES="tessivane.scale.debug=true;tessivane.serial.debug=true". No secret
// (password, token, key, credential, query string of a store request) is ever written to them.
Q_DECLARE_LOGGING_CATEGORY(lcScale)
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
Q_DECLARE_LOGGING_CATEGORY(lcPublish)
Q_DECLARE_LOGGING_CATEGORY(lcTask)
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
