#pragma once
// The platform tests' fixtures (tests/platform of the checkout the tests were built from). The path is
// compiled into one generated file of the test program only (see assets.h, BuiltInDir).
const char* PlatformFixturesDir();
#define STOMP_TEST_FIXTURES (PlatformFixturesDir())
