/*
 * Routes a pushed message by its tag to one of three handlers, each of which fetches the content
 * through one shared class check and copies it into the daemon's own state. Missing content, or
 * content of another class, leaves that state as it was, without any report. The message keeps its
 * content throughout.
 */
#include "net/VxMediator.h"

#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"

namespace {

// The content when it is a record of the class the tag takes, else null.
template <class T>
T* expected(int tag, const VxMessage& message) {
    VxPack* content = message.content();
    // The class comes from contentclass(), so its entry for a tag must match the T the handler
    // names, or the cast below yields null.
    if (content == nullptr || content->type() != VxMediator::contentclass(tag)) return nullptr;
    return dynamic_cast<T*>(content);
}

}  // namespace

VxMediator::VxMediator() {}

VxMediator::~VxMediator() {}

int VxMediator::type() { return vxtype::VxMediator; }

VxString VxMediator::typeXML() { return VxString(vxxml::VxMediator); }

int VxMediator::contentclass(int tag) {
    switch (tag) {
    case vxtag::PushPost: return vxtype::VxPost;
    case vxtag::PushSubscription: return vxtype::VxPropertyHash;
    case vxtag::PushText: return vxtype::VxStringList;
    default: return 0;
    }
}

void VxMediator::eventhandler(int tag, VxMessage& message, VxConnection&) {
    switch (tag) {
    case vxtag::PushPost: respondPost(message); break;
    case vxtag::PushSubscription: respondSubscription(message); break;
    case vxtag::PushText: respondText(message); break;
    default: break;
    }
}

void VxMediator::respondPost(VxMessage& message) {
    if (const VxPost* content = expected<VxPost>(vxtag::PushPost, message)) _post = *content;
}

void VxMediator::respondSubscription(VxMessage& message) {
    if (const VxPropertyHash* content = expected<VxPropertyHash>(vxtag::PushSubscription, message))
        _stats = *content;
}

void VxMediator::respondText(VxMessage& message) {
    const VxStringList* list = expected<VxStringList>(vxtag::PushText, message);
    // Only the first entry is used; later ones are ignored.
    if (list == nullptr || list->length() == 0 || list->get(0) == nullptr) return;
    const VxString& text = *list->get(0);
    // A text that would take the buffer past the bound is dropped whole, never cut.
    if (static_cast<long long>(_buffer.length()) + text.length() > vxlimit::MediatorTextBytes) return;
    // Reaching the bound exactly is allowed: were it 100, with 60 held, a text of 40 is added and
    // one of 41 is not.
    _buffer += text;
}
