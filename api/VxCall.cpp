#include "api/VxCall.h"

#include <cstdio>

#include "core/VxError.h"
#include "core/VxOldError.h"
#include "core/VxTypeCodes.h"
#include "net/VxTags.h"

namespace {

// The host of a local-worker conversation when the configuration names none.
const char* const kLocalWorker = "127.0.0.1";

// The reasons of failed conversations the client keeps no error for: no host given ("host
// name unspecified"), a peer at its number of connections ("connection rejected - too many
// connections"), and no supervisor to ask.
const int kNoHost = 32;
const int kTooManyConnections = 1051;
const char* const kNoSupervisor =
    "no supervisor: none set, and none configured (vx_supervisor) or found (vx_domain)";

void printLine(const char* line, FILE* stream = stderr) {
    std::fputs(line, stream);
    std::fputc('\n', stream);
    if (stream == stdout) std::fflush(stdout);
}

}  // namespace

VxCall::VxCall(const Row& row, VxPack* content)
    : _row(row), _settings(VxCallSettings::here()), _client(_settings.config()), _request(row.tag) {
    if (content != nullptr) _request.content(content);
}

// Step 5 on every path: the request must not delete the caller's record.
VxCall::~VxCall() { _request.content(nullptr); }

bool VxCall::converse() {
    _client.setSupervisor(_override != nullptr ? *_override : _settings.supervisor());
    if (_row.wait == Wait::Set) _client.conversetimeout(_settings.conversationTimeout());

    switch (_row.target) {
    case Target::Supervisor: return _client.converseSupervisor(_request, _reply);
    case Target::SubSupervisor:
        return _row.retries > 0 ? _client.converseSubSupervisorWithRetries(_request, _reply, _row.retries)
                                : _client.converseSubSupervisor(_request, _reply);
    case Target::Worker:
    case Target::LocalWorker: {
        VxString host = _host;
        if (_row.target == Target::LocalWorker) {
            host = _client.config().worker_address();
            if (host.length() == 0) host = kLocalWorker;
        }
        return _row.retries > 0 ? _client.converseWorkerWithRetries(host, _request, _reply, _row.retries)
                                : _client.converseWorker(host, _request, _reply);
    }
    case Target::HostPort: return _client.converse(_host, _port, _request, _reply);
    }
    return false;
}

bool VxCall::_finish(bool ok) {
    _request.content(nullptr);
    if (!ok) {
        if (_row.failLine != nullptr) printLine(_row.failLine, _row.failOnStdout ? stdout : stderr);
        if (_row.copyError) {
            VxError& error = VxCallSettings::errorToRecord();
            error.copy(*_client.error());
            if (error.integervalue() == -1) nameUnkeptReason(error);
        }
    }
    return ok;
}

// The client keeps an error only where a connection failed or a peer turned the request
// away; a conversation that ended before either would leave 'none' for a failure.
void VxCall::nameUnkeptReason(VxError& error) {
    if (_client.lastcontact().length() == 0) {
        // No host was asked: none given, or no supervisor set, configured or discovered.
        if (_row.target == Target::Supervisor || _row.target == Target::SubSupervisor) {
            recordReason(VxString(kNoSupervisor));
        } else {
            error.value(kNoHost);
        }
    } else if (_client.rejected()) {
        error.value(kTooManyConnections);
    } else if (_reply.tag() == vxtag::Redirect) {
        error.value(2051);  // a redirect without a host, as the judge records a redirect
    } else {
        VxString text("no answer from ");
        text += _client.lastcontact();
        recordReason(text);
    }
}

void VxCall::recordReason(const VxString& text) {
    VxError& error = VxCallSettings::errorToRecord();
    error = VxError(100000);
    error.set(VxString("ERROR"), text);
}

bool VxCall::talk() { return _finish(converse()); }

bool VxCall::talk(long long tries, const TryLines& lines) {
    bool answered = false;
    _client.retrying(
        tries,
        [&] {
            answered = converse();
            return answered && _reply.tag() != vxtag::Error;
        },
        [&](long long attempt, long long, int pause) { return lines(attempt, answered, pause); });
    return _finish(answered);
}

bool VxCall::accepted() {
    const Verdict verdict = judge(_row, _reply);
    report(_row, verdict, _reply);
    return verdict.ok;
}

VxCall::Verdict VxCall::judge(const Row& row, const VxMessage& reply) {
    Verdict v;
    v.contenttype = reply.content() != nullptr ? reply.contenttype() : 0;
    if (!row.examined) {
        v.ok = true;
        return v;
    }
    const int tag = reply.tag();
    if (tag == vxtag::Error && row.checkError) {
        v.record = Verdict::PeerError;
        return v;
    }
    if (tag == vxtag::Refused && row.refusal != Refusal::Unchecked) {
        if (row.refusal == Refusal::AsError) {
            v.record = Verdict::PeerError;
        } else {
            v.record = Verdict::Code;
            v.code = 2054;
        }
        return v;
    }

    v.ok = row.accept == 0 || tag == row.accept;
    if (v.ok && row.expected != 0) {
        const int expected = expectedOf(row, reply);
        if (reply.content() == nullptr) {
            // A row that may go without content takes its absence as nothing to hand over.
            if (!row.blankOk) {
                v.ok = false;
                if (row.printBad && row.printBlank) v.line = Verdict::Blank;
                if (row.codeBad) {
                    v.record = Verdict::Code;
                    v.code = 2052;
                }
            }
        } else if (reply.contenttype() != expected) {
            v.ok = false;
            if (row.printBad) v.line = Verdict::Invalid;
            if (row.codeBad) {
                v.record = Verdict::Code;
                v.code = 2053;
            }
        }
    }

    // Refusals, errors and redirects are never a success; the reply's own reason is
    // recorded where nothing else was.
    if (tag == vxtag::Refused || tag == vxtag::Error || tag == vxtag::Redirect) {
        v.ok = false;
        if (v.record == Verdict::Keep) {
            if (tag == vxtag::Error) {
                v.record = Verdict::PeerError;
            } else {
                v.record = Verdict::Code;
                v.code = tag == vxtag::Refused ? 2054 : 2051;
            }
        }
    }
    return v;
}

void VxCall::report(const Row& row, const Verdict& verdict, const VxMessage& reply) {
    if (verdict.line == Verdict::Blank) {
        printLine("ERROR: data returned blank");
    } else if (verdict.line == Verdict::Invalid) {
        const char* word = older(row, reply) && row.wordBefore530 != nullptr ? row.wordBefore530 : row.word;
        std::fprintf(stderr, "ERROR: %s object returned invalid. - %d\n", word != nullptr ? word : "",
                     verdict.contenttype);
    }
    // A verdict that records nothing leaves the error alone: not even a copy of it is made,
    // which the call would write back at its end over a newer failure of another call.
    switch (verdict.record) {
    case Verdict::Keep: break;
    case Verdict::PeerError: recordPeerError(reply); break;
    case Verdict::Code: {
        VxError& error = VxCallSettings::errorToRecord();
        error.value(verdict.code);
        if (verdict.code == 2053) error.set(VxString("ID"), VxString(verdict.contenttype));
        break;
    }
    }
}

void VxCall::recordPeerError(const VxMessage& reply) {
    VxError& error = VxCallSettings::errorToRecord();
    if (const VxOldError* old = contentAs<VxOldError>(reply, vxtype::VxOldError)) {
        error.set(VxString("ERROR"), old->value());
        error.value(100000);
    } else if (const VxError* record = contentAs<VxError>(reply, vxtype::VxError)) {
        error.copy(*record);
    } else {
        error.value(2051);
    }
}
