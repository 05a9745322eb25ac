#pragma once

// What a test that needs the test database says when it skips because no test server is
// configured at all: the runner of a program's parts (tests/frame) lets that skip pass.
namespace NoTestServer {
constexpr char NotConfigured[] =
    "No test MariaDB server is configured (TARN_TEST_MYSQL_*; ./test.sh starts one)";
}
