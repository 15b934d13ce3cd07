#pragma once
// Scene-file form of widget events: the list of bindings,
//   "onClick": [{"target": 12, "call": "OnBuyPressed"}, {"target": 30, "call": "SetActive", "intArgument": 0}]
// Include in registration .cpp files next to reflect.h.
#include "platform/scene/reflect.h"
#include "platform/ui/ui_event.h"

namespace engine {

template <class... A> struct IsSpecialCodec<UIEventOf<A...>> : std::true_type {};

template <class... A> struct Codec<UIEventOf<A...>> {
    static void Write(const UIEventOf<A...>& v, Json& out, WriteContext& ctx) { Codec<std::vector<UIBinding>>::Write(v.bindings, out, ctx); }
    static bool Read(const Json& in, UIEventOf<A...>& v, ReadContext& ctx) {
        if (in.is_null()) { v.bindings.clear(); return true; }
        return Codec<std::vector<UIBinding>>::Read(in, v.bindings, ctx);
    }
    static bool Equal(const UIEventOf<A...>& a, const UIEventOf<A...>& b) {
        return Codec<std::vector<UIBinding>>::Equal(a.bindings, b.bindings);
    }
};

} // namespace engine
