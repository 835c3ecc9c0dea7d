// Flag texts come from configuration files, job types and users: every parse must end
// without a fault, and a parsed mask printed and parsed again must give back its named
// bits (unnamed bits are not printed).
#include <cstdint>
#include <cstdlib>

#include "config/VxFlags.h"
#include "core/VxString.h"

namespace {

typedef int (*ParseFn)(const VxString&);
typedef VxString (*PrintFn)(int);

struct Pair {
    ParseFn parse;
    PrintFn print;
};

const Pair kPairs[] = {
    {vx_permission_flag_int, vx_permission_flag_string},
    {vx_job_flag_int, vx_job_flag_string},
    {vx_supervisor_flag_int, vx_supervisor_flag_string},
    {vx_worker_flag_int, vx_worker_flag_string},
    {vx_supervisor_verbosity_int, vx_supervisor_verbosity_string},
    {vx_supelog_flag_int, vx_supelog_flag_string},
    {vx_supervisor_log_flag_int, vx_supervisor_log_flag_string},
    {vx_supervisor_language_flag_int, vx_supervisor_language_flag_string},
    {vx_supervisor_manifest_flag_int, vx_supervisor_manifest_flag_string},
    {vx_supervisor_mode_flag_int, vx_supervisor_mode_flag_string},
    {vx_client_flag_int, vx_client_flag_string},
    {vx_database_flag_int, vx_database_flag_string},
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const Pair& p : kPairs) {
        const int named = p.parse(p.print(-1));
        const int mask = p.parse(text);
        check(p.parse(p.print(mask)) == (mask & named));
    }
    const int valid = vx_job_flag_valid(text);
    check(valid == 0 || valid == 1);
    return 0;
}
