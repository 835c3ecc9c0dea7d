/*
 * Parses comma-separated rule texts into stored rules and picks the answer to a request from them.
 * Adding a rule collects its items first and builds the action once all are known, so most items
 * may come in any order. Answering walks the rules in the order they were added and keeps a count
 * of matches in each, so the result depends on the requests seen before. A rule with only a delay
 * or pace gives no answer but hands its shape back to the caller.
 */
#include "tests/support/peer/PeerRules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "net/VxMessage.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/peer/PeerFixture.h"

namespace {

bool count(const std::string& text, int low, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The upper bound matters where long is wider than int; out is left untouched on failure.
    if (errno != 0 || *end != '\0' || n < low || n > INT_MAX) return false;
    out = static_cast<int>(n);
    return true;
}

bool hexBytes(const std::string& hex, std::string& out) {
    // Two digits make one byte, so "0aff" appends two bytes and "0af" is refused. Empty text
    // succeeds and appends nothing.
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long b = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0') return false;
        out += static_cast<char>(b);
    }
    return true;
}

}  // namespace

bool PeerRules::add(const std::string& text, std::string& why) {
    Rule rule;
    int replyTag = -1, version = VxMessage::Version, cut = -1;
    VxPack* content = nullptr;
    bool answered = false;
    // Until the reply takes it, content belongs to this function, so each early exit goes through
    // here to free it. No failure may be added after that handover.
    auto fail = [&](const std::string& reason) {
        delete content;
        why = "rule '" + text + "': " + reason;
        return false;
    };
    size_t at = 0;
    // The bound includes text.size() so that an empty last item is still seen: "close," fails on
    // its empty item instead of passing. The end is marked by size() + 1.
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        std::string item = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A generator's text may hold commas, so gen takes the rest of the rule and has to come
        // last: "reply=1,gen=intro:a,b" generates from "intro:a,b".
        if (item.compare(0, 4, "gen=") == 0) {
            item = text.substr(at);
            end = std::string::npos;
        }
        at = end == std::string::npos ? text.size() + 1 : end + 1;
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        PeerService service;
        if (key == "port") {
            if (!peerServiceOf(value.c_str(), service)) return fail("unknown port '" + value + "'");
            rule.service = static_cast<int>(service);
        } else if (key == "tag") {
            if (!count(value, 0, rule.tag)) return fail("bad tag");
        } else if (key == "nth") {
            if (!count(value, 1, rule.nth)) return fail("bad nth");
        } else if (key == "delay") {
            if (!count(value, 1, rule.shape.delayMs)) return fail("bad delay");
        } else if (key == "pace") {
            // "pace=100:20" sets pieces of 100 bytes and 20 ms; the piece size must be at least 1,
            // while the time may be 0.
            const size_t colon = value.find(':');
            if (colon == std::string::npos || !count(value.substr(0, colon), 1, rule.shape.pieceBytes) ||
                !count(value.substr(colon + 1), 0, rule.shape.pieceMs))
                return fail("bad pace");
        } else if (key == "version") {
            if (!count(value, 0, version)) return fail("bad version");
        } else if (key == "cut") {
            if (!count(value, 0, cut)) return fail("bad cut");
        } else if (key == "content" || key == "gen") {
            if (content != nullptr) return fail("two contents");
            std::string reason;
            content =
                key == "content" ? peerfixture::load(value, reason) : peerfixture::generate(value, reason);
            if (content == nullptr) return fail(reason);
        } else if (answered && (key == "reply" || key == "stall" || key == "close" || key == "raw")) {
            return fail("two answers");
        } else if (key == "reply") {
            if (!count(value, 0, replyTag)) return fail("bad reply tag");
            answered = true;
        } else if (key == "stall") {
            int ms = 0;
            if (!count(value, 0, ms)) return fail("bad stall");
            rule.action = PeerAction::stall(ms);
            answered = true;
        } else if (key == "close" && eq == std::string::npos) {
            // Takes no value: "close=5" falls through to the unknown item.
            rule.action = PeerAction::closeAfter(std::string(), 0);
            answered = true;
        } else if (key == "raw") {
            std::string bytes;
            // A leading @ names a file whose contents are sent; otherwise the value is hex.
            const bool read = !value.empty() && value[0] == '@'
                                  ? peerfixture::readFile(value.substr(1), bytes)
                                  : hexBytes(value, bytes);
            if (!read) return fail("bad raw bytes");
            rule.action = PeerAction::raw(bytes);
            answered = true;
        } else {
            return fail("unknown item '" + item + "'");
        }
    }
    if (!answered && rule.shape.delayMs == 0 && rule.shape.pieceBytes == 0)
        return fail("no answer (reply, stall, close or raw) nor delay nor pace");
    if (content != nullptr && replyTag < 0) return fail("a content without reply");
    if (cut >= 0 && replyTag < 0) return fail("a cut without reply");
    if (replyTag >= 0) rule.action = PeerAction::reply(replyTag, content, version);  // takes content
    // Needs the reply built just above, since it frames that reply's bytes and replaces the action
    // with one that closes according to cut.
    if (cut >= 0) rule.action = PeerAction::closeAfter(frameOf(rule.action.bytes), cut);
    rule.answers = answered;
    rule.shape.apply(rule.action);
    _rules.push_back(rule);
    return true;
}

// Zero means not asked for, which is why add() refuses a delay or piece size below 1.
void PeerRules::Shape::apply(PeerAction& action) const {
    if (delayMs > 0) action.delayed(delayMs);
    if (pieceBytes > 0) action.paced(pieceBytes, pieceMs);
}

bool PeerRules::answer(PeerService service, const VxMessage* request, PeerAction& out, Shape& shape) {
    bool found = false;
    bool shaped = false;
    shape = Shape();
    for (Rule& rule : _rules) {
        if (rule.service >= 0 && rule.service != static_cast<int>(service)) continue;
        // A null request can match only rules that name no tag.
        if (rule.tag >= 0 && (request == nullptr || request->tag() != rule.tag)) continue;
        // Counted before the nth test and even once an answer is found, so later rules keep pace.
        // With "tag=5,nth=1" and "tag=5,nth=2", the second such request brings both counts to 2
        // and the second rule answers.
        ++rule.seen;
        if (rule.nth > 0 && rule.seen != rule.nth) continue;
        if (!rule.answers) {
            // The first matching shape wins, as the first matching answer does. An answering
            // rule's own shape is already in its action, so it isn't reported here.
            if (!shaped) shape = rule.shape;
            shaped = true;
        } else if (!found) {
            out = rule.action;
            found = true;
        }
    }
    return found;
}
