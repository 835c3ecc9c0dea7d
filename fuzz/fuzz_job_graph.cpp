// Job graphs over arbitrary bytes, in either record form (the first byte's lowest bit
// chooses XML), then compiled. Nothing may fault, read past the input or free a job twice;
// the graph repacks to bytes that read back to a graph writing no more bytes, a copy
// writes as many bytes as the graph, and compiling appends one job per node (or nothing,
// refusing a graph whose jobs would hold too much) and leaves the graph as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzRecordInput.h"
#include "job/VxJobGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    FuzzRecordInput input(data, size, 1);
    VxJobGraph g;
    input.decode(g);
    VxJobGraph again;
    std::string first, second;
    fuzzRepack(g, again, first, second);
    fuzzCheck(second.size() <= first.size());

    VxJobGraph copy(g);
    fuzzCheck(fuzzPacked(copy).size() == first.size());

    int nodes = 0;
    for (int i = 0; i < g.jobs().length(); ++i)
        if (g.jobs().get(i) != nullptr) ++nodes;
    VxJobList out;
    out.pushOwned(new VxJob());
    const int compiled = g.compile(out);
    fuzzCheck(compiled == 0 || compiled == 1);
    fuzzCheck(out.length() == (compiled == 1 ? nodes + 1 : 1));
    fuzzCheck(fuzzPacked(g) == first);
    return 0;
}
