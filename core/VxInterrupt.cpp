#include "core/VxInterrupt.h"

#include <atomic>

namespace {

std::atomic<VxInterrupt::Question> g_question{nullptr};
thread_local bool t_stopped = false;

}  // namespace

void VxInterrupt::question(Question ask) { g_question.store(ask); }

bool VxInterrupt::interrupted() {
    if (t_stopped) return true;
    const Question ask = g_question.load();
    if (ask == nullptr || !ask()) return false;
    t_stopped = true;
    return true;
}

bool VxInterrupt::stopped() { return t_stopped; }

void VxInterrupt::clear() { t_stopped = false; }

VxInterrupt::Resumed::Resumed() : _was(t_stopped) { t_stopped = false; }

VxInterrupt::Resumed::~Resumed() { t_stopped = t_stopped || _was; }
