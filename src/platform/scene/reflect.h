/*
 * Turns C++ members into JSON fields, comparisons and name visits. RegisterComponent or
 * RegisterRecord adds a TypeInfo to the registry and returns a TypeBuilder, whose calls fill in
 * its fields and operations. A field is a MemberField that holds a member pointer and forwards to
 * the Codec and ValueVisit chosen at compile time by the member's type; lists, arrays and records
 * recurse through the same templates. Reading a Ref with a non-zero id only queues a fix-up in the
 * ReadContext, so the deferred list must be run once the objects exist, while the context and the
 * storage read into are still in place.
 */
#pragma once
// Registration helpers and field codecs. Include only in registration .cpp files (it pulls in
// nlohmann/json.hpp). Example:
//
//   engine::RegisterComponent<LevelTimer>("LevelTimer")
//       .Field("hurryTime", &LevelTimer::hurryTime)
//       .Field("timerText", &LevelTimer::timerText)        // Ref<Text>: an id in the file
//       .Operation("OnTimerBlink", &LevelTimer::OnTimerBlink);
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/scene/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"
#include "platform/scene/object.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_registry.h"

namespace engine {

// Has no body, so a member type that no specialization matches fails to compile instead of being
// skipped. The second parameter is there for the enable_if conditions below.
template <class T, class = void> struct Codec; // primary: records registered with RegisterRecord

template <> struct Codec<bool> {
    static void Write(const bool& v, Json& out, WriteContext&) { out = v; }
    static bool Read(const Json& in, bool& v, ReadContext&) {
        // Strict: the number 1 or the string "true" is not a boolean, and a refused value leaves v
        // as it was.
        if (!in.is_boolean()) return false;
        v = in.get<bool>();
        return true;
    }
    static bool Equal(const bool& a, const bool& b) { return a == b; }
};

// Read accepts a number only if T holds it exactly, however the parser stored it, and leaves v
// alone otherwise. A uint8_t takes 255 and 255.0 but refuses 256, -1 and 2.5.
template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Write(const T& v, Json& out, WriteContext&) { out = v; }
    static bool Read(const Json& in, T& v, ReadContext&) {
        if (in.is_number_integer()) {
            // nlohmann counts unsigned numbers as integers too. They are split off first because a
            // value above INT64_MAX would be changed by the int64_t read further down.
            if (in.is_number_unsigned()) {
                const auto u = in.get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
                v = static_cast<T>(u);
                return true;
            }
            const auto s = in.get<int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    s > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    return false;
            } else {
                // The maximum of a 64-bit unsigned T does not fit int64_t, so once the sign is
                // ruled out the comparison is made in uint64_t.
                if (s < 0 || static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            }
            v = static_cast<T>(s);
            return true;
        }
        if (in.is_number_float()) { // 3.0 is fine, 3.5 is not
            const double d = in.get<double>();
            // Bounds as exact powers of two: (double)INT64_MAX rounds up to 2^63, which does not fit.
            const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
            // digits leaves out the sign bit, so for int8_t end is 2^7 = 128 and low is -128:
            // -128.0 passes and 128.0 fails.
            const double low = std::is_signed_v<T> ? -end : 0.0;
            // The range is checked before the cast because converting an out-of-range double to an
            // integer is undefined behaviour.
            if (!std::isfinite(d) || std::floor(d) != d || d < low || d >= end) return false;
            v = static_cast<T>(d);
            return true;
        }
        return false;
    }
    static bool Equal(const T& a, const T& b) { return a == b; }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Write(const T& v, Json& out, WriteContext&) { out = v; }
    static bool Read(const Json& in, T& v, ReadContext&) {
        if (!in.is_number()) return false;
        const double d = in.get<double>();
        // Checked as a double before narrowing: 1e39 is finite as a double but beyond the largest
        // float, so a float field refuses it.
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        v = static_cast<T>(d);
        return true;
    }
    static bool Equal(const T& a, const T& b) { return a == b; }
};

template <> struct Codec<std::string> {
    static void Write(const std::string& v, Json& out, WriteContext&) { out = v; }
    static bool Read(const Json& in, std::string& v, ReadContext&) {
        if (!in.is_string()) return false;
        v = in.get<std::string>();
        return true;
    }
    static bool Equal(const std::string& a, const std::string& b) { return a == b; }
};

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Write(const E& v, Json& out, WriteContext&) {
        // Enums with names are written by name; a value that EnumToString has no name for falls
        // through to its number.
        if constexpr (HasEnumNames<E>::value) {
            const std::string_view name = EnumToString(v);
            if (!name.empty()) { out = std::string(name); return; }
        }
        out = static_cast<int64_t>(v);
    }
    static bool Read(const Json& in, E& v, [[maybe_unused]] ReadContext& ctx) {
        if constexpr (HasEnumNames<E>::value) {
            if (in.is_string()) {
                auto parsed = EnumFromString<E>(in.get<std::string>());
                if (!parsed) return false;
                v = *parsed;
                return true;
            }
            if (in.is_number_integer()) {
                const int64_t i = in.get<int64_t>();
                // Numbers are accepted beside names as long as they are below EnumCount: with a
                // count of 3, 0 to 2 pass while 3 and -1 fail.
                if (i < 0 || i >= static_cast<int64_t>(EnumCount<E>())) return false;
                v = static_cast<E>(i);
                return true;
            }
            return false;
        } else {
            // Without names there is no list of valid values to check against, so whatever the
            // underlying type's codec accepts is cast to the enum.
            std::underlying_type_t<E> raw{};
            if (!Codec<std::underlying_type_t<E>>::Read(in, raw, ctx)) return false;
            v = static_cast<E>(raw);
            return true;
        }
    }
    static bool Equal(const E& a, const E& b) { return a == b; }
};

template <int N, class V> struct VecCodec {
    static void Write(const V& v, Json& out, WriteContext&) {
        out = Json::array();
        for (int i = 0; i < N; ++i) out.push_back(v[i]);
    }
    static bool Read(const Json& in, V& v, ReadContext&) {
        if (!in.is_array() || in.size() != static_cast<size_t>(N)) return false;
        // Filled apart from v, so that a bad last element does not leave v half changed.
        V tmp;
        for (int i = 0; i < N; ++i) {
            if (!in[static_cast<size_t>(i)].is_number()) return false;
            const double d = in[static_cast<size_t>(i)].template get<double>();
            // The limit lies just under the largest float, about 3.4e38, so the cast below cannot
            // overflow.
            if (!std::isfinite(d) || std::abs(d) > 3.0e38) return false;
            tmp[i] = static_cast<float>(d);
        }
        v = tmp;
        return true;
    }
    static bool Equal(const V& a, const V& b) { return a == b; }
};
template <> struct Codec<glm::vec2> : VecCodec<2, glm::vec2> {};
template <> struct Codec<glm::vec3> : VecCodec<3, glm::vec3> {};
template <> struct Codec<glm::vec4> : VecCodec<4, glm::vec4> {};

// Rotations are written as Euler angles in degrees; four numbers read as a quaternion (x, y, z, w).
template <> struct Codec<glm::quat> {
    // Written as Euler degrees snapped to 1e-4: the float noise of a quaternion round trip would
    // otherwise change the text on every save (save -> load -> save must give the same file).
    static void Write(const glm::quat& q, Json& out, WriteContext& ctx) {
        glm::vec3 e = EulerFromQuat(q);
        // Adding 0.0f turns a negative zero into a plain one: -0.00001 rounds to -0.0, which would
        // otherwise be written with its sign and differ from 0.0 in the text.
        for (int i = 0; i < 3; ++i) e[i] = std::round(e[i] * 1e4f) / 1e4f + 0.0f;
        Codec<glm::vec3>::Write(e, out, ctx);
    }
    static bool Read(const Json& in, glm::quat& q, ReadContext& ctx) {
        glm::vec3 e;
        // The array length decides the form. Four numbers fail the three-element read without
        // touching e or q, and are then tried as a quaternion.
        if (Codec<glm::vec3>::Read(in, e, ctx)) { q = QuatFromEuler(e); return true; }
        glm::vec4 v;
        if (!Codec<glm::vec4>::Read(in, v, ctx)) return false;
        // The constructor takes w first while the file has it last. Normalizing lets the file hold
        // any length: [0, 0, 0, 2] becomes the identity, and glm gives the identity for four zeros
        // as well.
        q = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        return true;
    }
    // Compares the components, so q and -q count as different although they are the same rotation.
    static bool Equal(const glm::quat& a, const glm::quat& b) { return a == b; }
};

template <class T> struct Codec<std::vector<T>> {
    static void Write(const std::vector<T>& v, Json& out, WriteContext& ctx) {
        out = Json::array();
        for (const T& item : v) {
            Json j;
            Codec<T>::Write(item, j, ctx);
            out.push_back(std::move(j));
        }
    }
    static bool Read(const Json& in, std::vector<T>& v, ReadContext& ctx) {
        if (!in.is_array()) return false;
        // Ref elements register deferred fix-ups against their slots in tmp; moving tmp into v keeps
        // the storage. A failed read drops the fix-ups it registered, whose slots die with tmp.
        const size_t fixUps = ctx.deferred.size();
        // Sized once up front: growing element by element would move the storage and break the
        // slot addresses already queued in ctx.deferred.
        std::vector<T> tmp(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (!Codec<T>::Read(in[i], tmp[i], ctx)) {
                ctx.deferred.resize(fixUps);
                return false;
            }
        }
        v = std::move(tmp);
        return true;
    }
    static bool Equal(const std::vector<T>& a, const std::vector<T>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Codec<T>::Equal(a[i], b[i])) return false;
        return true;
    }
};

template <class T, size_t N> struct Codec<std::array<T, N>> {
    static void Write(const std::array<T, N>& v, Json& out, WriteContext& ctx) {
        out = Json::array();
        for (const T& item : v) {
            Json j;
            Codec<T>::Write(item, j, ctx);
            out.push_back(std::move(j));
        }
    }
    // Unlike the vector codec, a failed read can leave v partly changed. Elements that did read
    // keep their new values, and their queued fix-ups stay valid because the slots are in v
    // itself, not in a temporary.
    static bool Read(const Json& in, std::array<T, N>& v, ReadContext& ctx) {
        if (!in.is_array() || in.size() != N) return false;
        bool ok = true; // read in place: Ref elements keep fix-ups pointing at their slots
        // Read stands left of && so that the remaining elements are still read after one fails;
        // the other order would skip them.
        for (size_t i = 0; i < N; ++i) ok = Codec<T>::Read(in[i], v[i], ctx) && ok;
        return ok;
    }
    static bool Equal(const std::array<T, N>& a, const std::array<T, N>& b) {
        for (size_t i = 0; i < N; ++i)
            if (!Codec<T>::Equal(a[i], b[i])) return false;
        return true;
    }
};

// References to objects and components are file-local ids; resolved after the whole file is built.
template <class T> struct Codec<Ref<T>> {
    static void Write(const Ref<T>& v, Json& out, WriteContext& ctx) {
        const T* t = v.get();
        // Id 0 means no reference. It is written for an empty Ref, for one whose object is gone,
        // and when the context has no idOf.
        out = t && ctx.idOf ? ctx.idOf(static_cast<const Object*>(t)) : 0;
    }
    static bool Read(const Json& in, Ref<T>& v, ReadContext& ctx) {
        if (in.is_null()) { v.reset(); return true; }
        if (!in.is_number_integer()) return false;
        const int64_t id = in.get<int64_t>();
        if (id == 0) { v.reset(); return true; }
        // The fix-up keeps the raw address of v and a reference to ctx, so neither may move or be
        // destroyed before it runs. The object name is copied because ctx.objectName can have
        // changed by then.
        Ref<T>* slot = &v;
        std::string object = ctx.objectName;
        ctx.deferred.push_back([slot, id, &ctx, object]() {
            Object* o = ctx.resolveId ? ctx.resolveId(id) : nullptr;
            // dynamic_cast of a null pointer gives null, so a missing object and one of the wrong
            // type share the branch below, and o tells them apart in the message. Without a
            // resolveId, ids are reported as naming nothing.
            T* typed = dynamic_cast<T*>(o);
            if (!typed) {
                // The owner's name is put into the context just for this report and then taken out
                // again, so later fix-ups find the context as it was.
                const std::string saved = ctx.objectName;
                ctx.objectName = object;
                ctx.Report("reference", "id " + std::to_string(id) + (o ? " has the wrong type" : " names nothing"));
                ctx.objectName = saved;
                slot->reset();
                return;
            }
            *slot = Ref<T>(typed);
        });
        return true;
    }
    // Compares handles, not what they resolve to: a Ref whose object is gone differs from an empty
    // Ref although both read empty.
    static bool Equal(const Ref<T>& a, const Ref<T>& b) { return a == b; }
};

// Settings assets and templates are written by name.
template <class T> struct Codec<Asset<T>> {
    static void Write(const Asset<T>& v, Json& out, WriteContext&) { out = v.name(); }
    // Null and an empty string both clear the name. Read checks only that the value is a string,
    // not that an asset of that name exists.
    static bool Read(const Json& in, Asset<T>& v, ReadContext&) {
        if (in.is_null()) { v.SetName(""); return true; }
        if (!in.is_string()) return false;
        v.SetName(in.get<std::string>());
        return true;
    }
    static bool Equal(const Asset<T>& a, const Asset<T>& b) { return a == b; }
};
// Same file form as Asset, but written out separately because TemplateRef exposes its name as a
// plain member.
template <> struct Codec<TemplateRef> {
    static void Write(const TemplateRef& v, Json& out, WriteContext&) { out = v.name; }
    static bool Read(const Json& in, TemplateRef& v, ReadContext&) {
        if (in.is_null()) { v.name.clear(); return true; }
        if (!in.is_string()) return false;
        v.name = in.get<std::string>();
        return true;
    }
    static bool Equal(const TemplateRef& a, const TemplateRef& b) { return a == b; }
};

// Records (plain structs registered with RegisterRecord) nest as JSON objects.
template <class T> struct IsSpecialCodec : std::false_type {};
// These types are classes too, so without this list their own specialization and the record one
// below would both match and the compiler would find the choice ambiguous. A new templated codec
// for a class type needs an entry here.
template <class T> struct IsSpecialCodec<std::vector<T>> : std::true_type {};
template <class T, size_t N> struct IsSpecialCodec<std::array<T, N>> : std::true_type {};
template <class T> struct IsSpecialCodec<Ref<T>> : std::true_type {};
template <class T> struct IsSpecialCodec<Asset<T>> : std::true_type {};
// Components are kept out, so a component held by value as a field does not compile; fields point
// at components through Ref.
template <class T> struct Codec<T, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<Component, T> &&
                                                    !IsSpecialCodec<T>::value && !std::is_same_v<T, std::string> &&
                                                    !std::is_same_v<T, TemplateRef> && !std::is_same_v<T, glm::vec2> &&
                                                    !std::is_same_v<T, glm::vec3> && !std::is_same_v<T, glm::vec4> &&
                                                    !std::is_same_v<T, glm::quat>>> {
    static void Write(const T& v, Json& out, WriteContext& ctx) {
        out = Json::object();
        // Registration is looked up at run time, so a record type that was never registered still
        // compiles: it writes an empty object, and Read returns false for it.
        if (const TypeInfo* t = TypeRegistry::Find(std::type_index(typeid(T)))) TypeRegistry::WriteFields(*t, &v, out, ctx);
    }
    static bool Read(const Json& in, T& v, ReadContext& ctx) {
        const TypeInfo* t = TypeRegistry::Find(std::type_index(typeid(T)));
        if (!t || !in.is_object()) return false;
        // The result of Read says only that the type is known and the JSON is an object. A bad
        // field inside does not fail the record, because MemberField::Read returns nothing and
        // reports the field itself.
        TypeRegistry::ReadFields(*t, &v, in, ctx);
        return true;
    }
    static bool Equal(const T& a, const T& b) {
        const TypeInfo* t = TypeRegistry::Find(std::type_index(typeid(T)));
        // Without a field list there is nothing to compare, so values of an unregistered type
        // count as different, even a value and itself.
        if (!t) return false;
        bool same = true;
        // The visit runs over the fields to the end, but once same is false the && skips the
        // remaining comparisons.
        t->ForEachField([&](const FieldInfo& f) { same = same && f.Equals(&a, &b); });
        return same;
    }
};

// The names and strings in a value, for FieldInfo::Visit: settings assets, templates, strings, and the
// same inside lists and nested records. Other values hold none.
template <class M> struct ValueVisit { // registered records nest; anything else holds no names
    // For numbers and enums the body compiles to nothing. Classes such as glm::vec3 do reach the
    // lookup and stop there unless they are registered.
    static void Visit(const M& v, const TypeInfo&, const std::string&, const std::string& path,
                      FieldValueVisitor& visitor) {
        if constexpr (std::is_class_v<M> && !std::is_base_of_v<Component, M>)
            if (const TypeInfo* t = TypeRegistry::Find(std::type_index(typeid(M)))) t->VisitValues(&v, visitor, path);
    }
};
template <> struct ValueVisit<std::string> {
    static void Visit(const std::string& v, const TypeInfo& owner, const std::string& field, const std::string& path,
                      FieldValueVisitor& visitor) {
        // Empty strings are passed on too, unlike empty asset and template names. The owner and
        // field tell the visitor which registered field holds the text.
        visitor.String(path, owner, field, v);
    }
};
template <class T> struct ValueVisit<Asset<T>> {
    static void Visit(const Asset<T>& v, const TypeInfo&, const std::string&, const std::string& path,
                      FieldValueVisitor& visitor) {
        // The asset's type goes along with its name; it is null when T is not registered.
        if (!v.name().empty()) visitor.SettingsAsset(path, TypeRegistry::Find(std::type_index(typeid(T))), v.name());
    }
};
template <> struct ValueVisit<TemplateRef> {
    static void Visit(const TemplateRef& v, const TypeInfo&, const std::string&, const std::string& path,
                      FieldValueVisitor& visitor) {
        if (!v.name.empty()) visitor.Template(path, v.name);
    }
};
template <class T> struct ValueVisit<Ref<T>> {
    // Does nothing because a reference holds a handle, not a name, and following it would lead out
    // of the value into another object.
    static void Visit(const Ref<T>&, const TypeInfo&, const std::string&, const std::string&, FieldValueVisitor&) {}
};
template <class T> struct ValueVisit<std::vector<T>> {
    static void Visit(const std::vector<T>& v, const TypeInfo& owner, const std::string& field, const std::string& path,
                      FieldValueVisitor& visitor) {
        // The index goes into the path only, while field keeps the list's name: the third item of
        // a list at path "rows" is visited at "rows[2]", and a nested list adds another pair of
        // brackets.
        for (size_t i = 0; i < v.size(); ++i)
            ValueVisit<T>::Visit(v[i], owner, field, path + "[" + std::to_string(i) + "]", visitor);
    }
};
template <class T, size_t N> struct ValueVisit<std::array<T, N>> {
    static void Visit(const std::array<T, N>& v, const TypeInfo& owner, const std::string& field, const std::string& path,
                      FieldValueVisitor& visitor) {
        for (size_t i = 0; i < N; ++i)
            ValueVisit<T>::Visit(v[i], owner, field, path + "[" + std::to_string(i) + "]", visitor);
    }
};

// Ties one member of T to the untyped FieldInfo interface. The casts from void* are unchecked, so
// an instance must have been a T* when it became a void*; a pointer to one of T's bases can have
// another address.
template <class T, class M> class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, M T::*member) : FieldInfo(std::move(name)), m_member(member) {}
    void Write(const void* instance, Json& out, WriteContext& ctx) const override {
        Codec<M>::Write(static_cast<const T*>(instance)->*m_member, out, ctx);
    }
    void Read(void* instance, const Json& in, ReadContext& ctx) const override {
        // A refused value is reported under the field's name with at most 60 characters of its
        // JSON. The field then keeps what it had, except that a std::array may be partly read.
        if (!Codec<M>::Read(in, static_cast<T*>(instance)->*m_member, ctx)) ctx.Report(name(), "bad value " + in.dump().substr(0, 60));
    }
    bool Equals(const void* a, const void* b) const override {
        return Codec<M>::Equal(static_cast<const T*>(a)->*m_member, static_cast<const T*>(b)->*m_member);
    }
    void Visit(const void* instance, const TypeInfo& owner, const std::string& path,
               FieldValueVisitor& visitor) const override {
        ValueVisit<M>::Visit(static_cast<const T*>(instance)->*m_member, owner, name(), path, visitor);
    }

private:
    M T::*m_member;
};

// Fills in one TypeInfo through chained calls, each returning the builder. It holds only a
// reference, so the info must stay at its address for the length of the chain. Fields and
// operations are kept in the order of the calls.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class M, class C> TypeBuilder& Field(std::string name, M C::*member) {
        // C is deduced apart from T because a member inherited from a base has the type M Base::*,
        // even when named through T. The check and the cast then turn it into a pointer to a
        // member of T.
        static_assert(std::is_base_of_v<C, T>, "field of another type");
        m_info.fields.push_back(std::make_unique<MemberField<T, M>>(std::move(name), static_cast<M T::*>(member)));
        return *this;
    }
    // Fields and operations of a registered base type come first. The base must be registered before
    // the type: otherwise the type's registration fails (a log line names both; it is not found by
    // name or type, and scene files naming it report an unknown type).
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base class of the type");
        m_info.base = TypeRegistry::Find(std::type_index(typeid(B)));
        // B has no registry entry to take a name from, so the compiler's own type name is passed
        // instead.
        if (!m_info.base) TypeRegistry::FailRegistration(m_info, typeid(B).name());
        return *this;
    }
    // The handler's parameter type picks the overload, and each one wraps the handler into the
    // same call form. The static_cast is unchecked, so the component passed in must really be a T.
    template <class C> TypeBuilder& Operation(std::string name, void (C::*fn)()) {
        m_info.operations.emplace_back(std::move(name), [fn](Component* i, const OperationArgs&) { (static_cast<T*>(i)->*fn)(); });
        return *this;
    }
    template <class C> TypeBuilder& Operation(std::string name, void (C::*fn)(int)) {
        m_info.operations.emplace_back(std::move(name),
                                       [fn](Component* i, const OperationArgs& a) { (static_cast<T*>(i)->*fn)(a.intParameter); });
        return *this;
    }
    template <class C> TypeBuilder& Operation(std::string name, void (C::*fn)(float)) {
        m_info.operations.emplace_back(std::move(name),
                                       [fn](Component* i, const OperationArgs& a) { (static_cast<T*>(i)->*fn)(a.floatParameter); });
        return *this;
    }
    template <class C> TypeBuilder& Operation(std::string name, void (C::*fn)(bool)) {
        // A bool travels in intParameter: 0 is false and any other number, -1 included, is true.
        m_info.operations.emplace_back(std::move(name),
                                       [fn](Component* i, const OperationArgs& a) { (static_cast<T*>(i)->*fn)(a.intParameter != 0); });
        return *this;
    }
    template <class C> TypeBuilder& Operation(std::string name, void (C::*fn)(const std::string&)) {
        // The handler gets a reference into the arguments, so it must copy any text it wants to
        // keep after the call.
        m_info.operations.emplace_back(std::move(name),
                                       [fn](Component* i, const OperationArgs& a) { (static_cast<T*>(i)->*fn)(a.stringParameter); });
        return *this;
    }
    // Any other form: the callable gets the instance as T and the arguments as passed.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, T&, const OperationArgs&>>>
    TypeBuilder& Operation(std::string name, F fn) {
        // mutable allows callables whose call operator is not const. The callable belongs to the
        // type, not to one component, so what it captures is shared by the instances it runs on.
        m_info.operations.emplace_back(std::move(name), [fn = std::move(fn)](Component* i, const OperationArgs& a) mutable {
            fn(*static_cast<T*>(i), a);
        });
        return *this;
    }
    template <class C> TypeBuilder& Operation(std::string name, void (C::*fn)(const AnimationEvent&)) {
        m_info.operations.emplace_back(std::move(name), [fn](Component* i, const OperationArgs& a) {
            // The handler takes a reference, so a call that carries no animation event is dropped
            // here instead of dereferencing null.
            if (a.event) (static_cast<T*>(i)->*fn)(*a.event);
        });
        return *this;
    }

private:
    TypeInfo& m_info;
};

// Registers a component type (default-constructible). Registering a name twice replaces it.
template <class T> TypeBuilder<T> RegisterComponent(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = TypeRegistry::Add(std::move(name), std::type_index(typeid(T)));
    info.isComponent = true;
    info.createComponent = [] { return std::unique_ptr<Component>(MakeComponent<T>()); };
    // Gives null for a component of another type, and otherwise the address of the T itself, which
    // is what the casts in MemberField need.
    info.castFromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    // A default-constructed T, which here is attached to no game object. The shared_ptr made for T
    // remembers how to destroy it, even when held as const void.
    info.makeDefaults = [] { return std::shared_ptr<const void>(std::make_shared<T>()); };
    return TypeBuilder<T>(info);
}

// Registers a plain record (settings assets, saved-state parts, nested field groups).
template <class T> TypeBuilder<T> RegisterRecord(std::string name) {
    TypeInfo& info = TypeRegistry::Add(std::move(name), std::type_index(typeid(T)));
    // The caller owns the raw pointer and must return it through destroyRecord of the same
    // TypeInfo: deleting a void* would not run T's destructor.
    info.createRecord = [] { return static_cast<void*>(new T()); };
    info.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
    info.makeDefaults = [] { return std::shared_ptr<const void>(std::make_shared<T>()); };
    return TypeBuilder<T>(info);
}

} // namespace engine
