/*
 * Walks two linked chains from the most derived class towards the root: class records, compared by
 * address to answer kind-of questions, and message maps, searched for the entry that handles a
 * message.
 */
#include "platform/ui/message_map.h"

namespace norvane::platform {

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
    if (c == base) return TRUE;
  }
  return FALSE;
}

const CRuntimeClass* CObject::RuntimeClass() {
  static const CRuntimeClass cls{"CObject", nullptr};
  return &cls;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return cls != nullptr && GetRuntimeClass()->IsDerivedFrom(cls);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const MessageMap* CCmdTarget::GetThisMessageMap() {
  static constexpr MessageMap kMap{nullptr, {}};
  return &kMap;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT code, int id) const {
  for (const MessageMap* map = GetMessageMap(); map != nullptr;
       map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry& entry : map->entries) {
      if (entry.message != message) continue;
      // Only WM_COMMAND compares code and id; for any other message both arguments are ignored and
      // the message number alone decides.
      if (message == WM_COMMAND && (entry.code != code || entry.id != id)) continue;
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace norvane::platform
