#pragma once

#include <QStandardPaths>

#include <gtest/gtest.h>

// Skips the running test when `program` (ffmpeg, python3, pdftoppm, zbarimg, openssl) is not on
// the search path: these readers and makers belong to the build machine, and a Windows test run
// under Wine does not have them. Use in a test's body or its fixture's SetUp.
#define TESSIVANE_REQUIRE_TOOL(program)                                                            \
    if (QStandardPaths::findExecutable(QStringLiteral(program)).isEmpty())                         \
    GTEST_SKIP() << "needs " program ", a tool of the build machine that this system lacks"
