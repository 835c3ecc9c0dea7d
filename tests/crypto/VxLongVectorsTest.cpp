// Checks the big-integer arithmetic, the prime search, key creation and encryption
// under the password key against vectors written by bigint_vectors.py, whose oracle is
// Python's integers: the file kept in the repository, and a fresh set from a new seed.
#include "crypto/VxLong.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/VxRsaPrivateKey.h"
#include "crypto/monty.h"
#include "crypto/prime_factory.h"
#include "tests/crypto/WordWatch.h"
#include "tests/support/TempDir.h"

namespace {

// The encrypt vectors must have been computed under this same modulus and exponent. The modulus is
// even, divisible by 4 but not by 8, so these vectors don't cover an odd one.
const char kPasswordModulus[] = "3b8b69161b7da6ecf312fac1bc7800e98b691bc698b3c74ee9afcb4707855ce0";
const char kPasswordExponent[] = "5354f7e4";

// An unset variable becomes an empty string, since building a std::string from a null pointer is
// undefined. The tests check for empty before they use the path.
std::string sourceDir() {
    const char* dir = std::getenv("VX_TEST_SOURCE_DIR");
    return dir ? dir : "";
}

// Bytes from the hexadecimal the script writes ("-" for none).
std::string bytes(const std::string& hex) {
    // Two digits make one byte, so "7061" gives the two characters "pa". A single digit left at
    // the end is ignored.
    std::string out;
    if (hex == "-") return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Passes the length explicitly, so a zero byte within the text doesn't end it here.
VxString vxstring(const std::string& s) { return VxString(s.data(), int(s.size())); }

// One vector: runs the operation, returns what the library gives in the file's notation
// and checks that operands stay as they were and results keep the length invariant.
std::string run(const std::vector<std::string>& f, std::string& expected) {
    // f[0] names the operation, the operands follow, and the expected result comes last. The
    // caller compares the returned text with expected, so both must use the same notation, field
    // for field.
    const std::string& op = f[0];
    auto binary = [&](VxLong (*fn)(const VxLong&, const VxLong&)) {
        const VxLong a = number(f[1]), b = number(f[2]);
        expected = f[3];
        const VxLong r = fn(a, b);
        EXPECT_TRUE(wellformed(r.magnitude())) << op;
        // Comparing with the field itself works only if the file writes operands exactly as text()
        // does, padded to whole words.
        EXPECT_EQ(text(a), f[1]);
        EXPECT_EQ(text(b), f[2]);
        return text(r);
    };
    // Shifts the magnitude in place and leaves the sign alone. The one-bit forms ignore n.
    auto shift = [&](void (*fn)(VxLongValue&, uint32_t), uint32_t n) {
        VxLong a = number(f[1]);
        fn(a.magnitude(), n);
        EXPECT_TRUE(wellformed(a.magnitude())) << op;
        return text(a);
    };
    if (op == "add") return binary([](const VxLong& a, const VxLong& b) { return a + b; });
    if (op == "sub") return binary([](const VxLong& a, const VxLong& b) { return a - b; });
    if (op == "mul") return binary([](const VxLong& a, const VxLong& b) { return a * b; });
    if (op == "div") return binary([](const VxLong& a, const VxLong& b) { return a / b; });
    if (op == "mod") return binary([](const VxLong& a, const VxLong& b) { return a % b; });
    if (op == "gcd") return binary([](const VxLong& a, const VxLong& b) { return gcd(a, b); });
    if (op == "modinv") return binary([](const VxLong& a, const VxLong& b) { return modinv(a, b); });
    if (op == "shl") {
        expected = f[2];
        return shift([](VxLongValue& v, uint32_t) { v.shl(); }, 0);
    }
    if (op == "shr") {
        expected = f[2];
        return shift([](VxLongValue& v, uint32_t) { v.shr(); }, 0);
    }
    // Here the shift count, in decimal, sits in f[2] and moves the expected value to f[3].
    if (op == "shrn") {
        expected = f[3];
        return shift([](VxLongValue& v, uint32_t n) { v.shr(n); }, uint32_t(std::stoul(f[2])));
    }
    if (op == "modexp") {
        const VxLong x = number(f[1]), e = number(f[2]), m = number(f[3]);
        expected = f[4];
        const VxLong r = modexp(x, e, m);
        EXPECT_TRUE(wellformed(r.magnitude()));
        EXPECT_EQ(text(x), f[1]);
        return text(r);
    }
    if (op == "hex") {
        const std::string t = bytes(f[1]);
        // Starts from -1 so that an old word or sign that hex() failed to replace would appear in
        // the result.
        VxLong x = number("-1");
        const int length = x.hex(t.c_str());
        expected = f[2] + " " + f[3];
        EXPECT_TRUE(wellformed(x.magnitude()));
        return std::to_string(length) + " " + text(x);
    }
    if (op == "find_prime") {
        VxLong start = number(f[1]);
        prime_factory primes;
        const VxLong p = primes.find_prime(start);
        // The prime is expected twice because find_prime both returns it and moves its argument to
        // it.
        expected = f[2] + " " + f[2];
        return text(p) + " " + text(start);
    }
    if (op == "create") {
        VxRsaPrivateKey key;
        const int made = key.create(bytes(f[1]).c_str(), bytes(f[2]).c_str());
        // Joins the remaining fields again, because the line was split at blanks: either the
        // single word refused or the four numbers p, q, n and e.
        expected = f[3];
        for (size_t i = 4; i < f.size(); ++i)
            expected += " " + f[i];
        if (!made) return "refused";
        return text(key.p) + " " + text(key.q) + " " + text(key.n) + " " + text(key.e);
    }
    if (op == "encrypt") {
        VxRsaPublicKey key;
        key.n.hex(kPasswordModulus);
        key.e.hex(kPasswordExponent);
        expected = f[2];
        const VxString c = key.encrypt(vxstring(bytes(f[1])));
        // An empty result is written as "-", since a field between blanks can't be empty.
        return c.length() ? c.value() : "-";
    }
    ADD_FAILURE() << "unknown vector " << op;
    // expected is still empty at this point, so the caller sees a match and the unknown name is
    // reported once.
    return "";
}

// Runs every vector of the file; returns the number run.
int runFile(const std::string& path) {
    std::ifstream in(path);
    // An ASSERT can't be used in a function that returns a value. With an unreadable file the loop
    // doesn't run and the count of 0 fails the caller's check.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::string line;
    int lineno = 0, count = 0, failures = 0;
    while (std::getline(in, line)) {
        // Counts skipped lines too, so the number in a failure message is the line in the file.
        ++lineno;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> f;
        for (std::string w; words >> w;)
            f.push_back(w);
        std::string expected;
        const std::string got = run(f, expected);
        ++count;
        // Stops reporting after 20 mismatches, but goes on running and counting vectors.
        if (got != expected && ++failures <= 20)
            ADD_FAILURE() << path << ":" << lineno << ": " << line.substr(0, 200) << "\n  got " << got;
    }
    return count;
}

TEST(VxLongVectors, KeptFile) {
    ASSERT_FALSE(sourceDir().empty()) << "VX_TEST_SOURCE_DIR is not set";
    WordWatch watch;
    // The lower bound catches a truncated or empty file, which would otherwise pass without
    // testing much.
    EXPECT_GT(runFile(sourceDir() + "/tests/crypto/bigint_vectors.txt"), 900);
    EXPECT_TRUE(watch.clean());
}

TEST(VxLongVectors, FreshSeed) {
    ASSERT_FALSE(sourceDir().empty()) << "VX_TEST_SOURCE_DIR is not set";
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Mixing in the process id lets runs started in the same second draw different seeds.
    const long seed = long(std::time(nullptr)) ^ long(getpid());
    const std::string out = dir / "vectors.txt";
    const std::string command = "python3 '" + sourceDir() + "/tests/crypto/bigint_vectors.py' --seed " +
                                std::to_string(seed) + " --out '" + out + "'";
    // Adds the seed to later failure messages, so a failing set can be generated again with
    // --seed.
    SCOPED_TRACE("seed " + std::to_string(seed));
    const int status = std::system(command.c_str());
    // A script that was killed or returned an error fails the test here, before a partial file is
    // read.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_GT(runFile(out), 900);
}

}  // namespace
