/*
 * Keeps one process-wide table of type descriptions and uses it to find, create, load, save and
 * call into components by name or by runtime type. Registration goes through Add, which files an
 * entry under both keys, and FailRegistration takes those keys away again. The other functions
 * start from a look-up or from a TypeInfo the caller already holds, then walk its field list or
 * its operations, including those of its base types. Reading and writing share that field list, so
 * a value left out on saving because it equals the default depends on the reader starting from a
 * fresh instance.
 */
#include "platform/scene/type_registry.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/scene/component.h"

namespace engine {
namespace {
struct Registry {
    // Entries are held by pointer so that a TypeInfo keeps its address when the vector grows. None
    // is ever removed, because both maps store positions in this vector.
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::type_index, size_t> byType;
};
// Process-wide: filled by the registration functions at start-up and only read after (a description of
// the program's types, the same for every world).
Registry& R() {
    static Registry registry;
    return registry;
}
} // namespace

void ReadContext::Report(std::string_view field, std::string_view problem) {
    ++errors;
    std::string line = file.empty() ? std::string("<memory>") : file;
    if (!objectName.empty()) line += ", object '" + objectName + "'";
    line += ", field '" + std::string(field) + "': " + std::string(problem);
    Log::Warning(line);
}

const void* TypeInfo::Defaults() const {
    // Built on the first call and then kept. Without makeDefaults the result is null, and
    // WriteFields then writes every field.
    if (!defaults && makeDefaults) defaults = makeDefaults();
    return defaults.get();
}

const Operation* TypeInfo::FindOperation(std::string_view name) const {
    // Goes from the type itself towards its bases, so a derived type's operation hides a base
    // operation of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& [opName, op] : t->operations)
            if (opName == name) return &op;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& visit) const {
    if (base) base->ForEachField(visit);
    for (auto& f : fields) visit(*f);
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
    Registry& r = R();
    if (auto it = r.byName.find(name); it != r.byName.end()) {
        // Registering again replaces the entry (modules may re-register in tests).
        TypeInfo& info = *r.types[it->second];
        // The name may come back with a different C++ type; the old type key would otherwise still
        // lead here.
        r.byType.erase(info.type);
        // Overwritten in place, so base pointers to this entry stay valid, while old fields,
        // operations and cached defaults go.
        info = TypeInfo{};
        info.name = name;
        info.type = type;
        r.byType[type] = it->second;
        return info;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // The size before push_back is the new entry's position: with three entries stored, the fourth
    // gets index 3.
    r.byName[name] = r.types.size();
    r.byType[type] = r.types.size();
    r.types.push_back(std::move(info));
    return *r.types.back();
}

void TypeRegistry::FailRegistration(TypeInfo& info, std::string_view missingBase) {
    Registry& r = R();
    Log::Error("Type '" + info.name + "' names a base type (" + std::string(missingBase) +
               ") that is not registered yet; register the base first. '" + info.name + "' is not registered");
    if (auto it = r.byName.find(info.name); it != r.byName.end() && r.types[it->second].get() == &info) r.byName.erase(it);
    // The key is erased only if it still leads to this entry, since a later Add of the same type
    // under another name takes the key over.
    if (auto it = r.byType.find(info.type); it != r.byType.end() && r.types[it->second].get() == &info) r.byType.erase(it);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = R();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : r.types[it->second].get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : r.types[it->second].get();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = R();
    std::vector<const TypeInfo*> out;
    for (const auto& info : r.types)
        if (auto it = r.byName.find(info->name); it != r.byName.end() && r.types[it->second].get() == info.get())
            out.push_back(info.get());
    return out;
}

const TypeInfo* TypeRegistry::Of(const Component& component) { return Find(std::type_index(typeid(component))); }

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) {
    const TypeInfo* t = Find(name);
    if (!t || !t->createComponent) return nullptr;
    return t->createComponent();
}

std::string_view TypeRegistry::NameOf(const Component& component) {
    const TypeInfo* t = Of(component);
    return t ? std::string_view(t->name) : std::string_view{};
}

uint16_t TypeRegistry::IndexOf(const Component& component) {
    Registry& r = R();
    auto it = r.byType.find(std::type_index(typeid(component)));
    return it == r.byType.end() ? UINT16_MAX : static_cast<uint16_t>(it->second);
}

void TypeRegistry::ReadFields(const TypeInfo& type, void* instance, const Json& in, ReadContext& ctx) {
    if (!in.is_object()) {
        ctx.Report("fields", "expected an object");
        return;
    }
    for (auto it = in.begin(); it != in.end(); ++it) {
        const FieldInfo* field = nullptr;
        type.ForEachField([&](const FieldInfo& f) {
            // ForEachField cannot stop early, so the first match is kept; with equal names the
            // base type's field wins.
            if (!field && f.name() == it.key()) field = &f;
        });
        if (!field) {
            ctx.Report(it.key(), "unknown field of " + type.name);
            continue;
        }
        field->Read(instance, it.value(), ctx);
    }
}

void TypeInfo::VisitValues(const void* instance, FieldValueVisitor& visitor, const std::string& prefix) const {
    ForEachField([&](const FieldInfo& f) {
        f.Visit(instance, *this, prefix.empty() ? f.name() : prefix + "." + f.name(), visitor);
    });
}

void TypeRegistry::WriteFields(const TypeInfo& type, const void* instance, Json& out, WriteContext& ctx, bool includeDefaults) {
    const void* defaults = includeDefaults ? nullptr : type.Defaults();
    type.ForEachField([&](const FieldInfo& f) {
        if (defaults && f.Equals(instance, defaults)) return;
        Json value;
        f.Write(instance, value, ctx);
        out[f.name()] = std::move(value);
    });
}

bool TypeRegistry::Invoke(Component& component, std::string_view operation, const OperationArgs& args) {
    const TypeInfo* t = Of(component);
    if (!t) return false;
    const Operation* op = t->FindOperation(operation);
    if (!op) return false;
    (*op)(&component, args);
    return true;
}

} // namespace engine
