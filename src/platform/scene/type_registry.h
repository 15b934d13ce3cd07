#pragma once
// The type registry: every component type and settings record registers once, in its module's
// registration function, with its name, its saved fields (name, member, default = the value a fresh
// instance has) and its named operations (animation events, button bindings). The same field list
// loads scene files and templates and writes them back. See reflect.h for the registration helpers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class Object;
struct AnimationEvent;

using Json = nlohmann::ordered_json;

// Context of one read: where the data came from (for log lines) and how ids become objects.
struct ReadContext {
    std::string file;
    std::string objectName;
    std::function<Object*(int64_t id)> resolveId;   // file-local id -> object or component
    std::vector<std::function<void()>> deferred;    // reference fields resolved after the whole file is built
    int errors = 0;
    void Report(std::string_view field, std::string_view problem);
};

// Context of one write: how objects become ids.
struct WriteContext {
    std::function<int64_t(const Object*)> idOf;     // 0 for none / unknown
};

struct TypeInfo;

// What a field's value names, for tools that walk authored content (the content check). `path` is
// the field's place below the visited instance ("sounds[2].clip"); `owner` is the type of the record or
// component that holds the string field and `field` its name there.
class FieldValueVisitor {
public:
    virtual ~FieldValueVisitor() = default;
    virtual void SettingsAsset(const std::string& /*path*/, const TypeInfo* /*type*/, const std::string& /*name*/) {}
    virtual void Template(const std::string& /*path*/, const std::string& /*name*/) {}
    virtual void String(const std::string& /*path*/, const TypeInfo& /*owner*/, const std::string& /*field*/,
                        const std::string& /*value*/) {}
};

class FieldInfo {
public:
    explicit FieldInfo(std::string name) : m_name(std::move(name)) {}
    virtual ~FieldInfo() = default;
    const std::string& name() const { return m_name; }
    virtual void Write(const void* instance, Json& out, WriteContext& ctx) const = 0;
    virtual void Read(void* instance, const Json& in, ReadContext& ctx) const = 0;
    virtual bool Equals(const void* a, const void* b) const = 0;
    // Hands the names and strings of this field's value (into lists and nested records) to `visitor`.
    virtual void Visit(const void* /*instance*/, const TypeInfo& /*owner*/, const std::string& /*path*/,
                       FieldValueVisitor& /*visitor*/) const {}

private:
    std::string m_name;
};

// A named operation: an animation event or a UI binding. Callers pass what they have; the operation
// uses the int parameter or the event when its signature takes one.
struct OperationArgs {
    int intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;
    const AnimationEvent* event = nullptr;
};
using Operation = std::function<void(Component* instance, const OperationArgs&)>;

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    bool isComponent = false;
    std::function<void*()> createRecord;                      // records
    std::function<void(void*)> destroyRecord;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<void*(Component*)> castFromComponent;       // Component* -> T* as void*
    std::vector<std::unique_ptr<FieldInfo>> fields;
    std::vector<std::pair<std::string, Operation>> operations;
    const TypeInfo* base = nullptr;
    std::function<std::shared_ptr<const void>()> makeDefaults; // a fresh instance, for "equal to default"
    mutable std::shared_ptr<const void> defaults;              // made on first use
    const void* Defaults() const;
    // Converts a component of this type to the pointer its fields expect.
    void* InstanceOf(Component* c) const { return castFromComponent ? castFromComponent(c) : nullptr; }

    const Operation* FindOperation(std::string_view name) const;
    // Own fields after the base type's, in declaration order.
    void ForEachField(const std::function<void(const FieldInfo&)>& visit) const;
    // Every field's names and strings (FieldInfo::Visit), paths starting at `prefix`.
    void VisitValues(const void* instance, FieldValueVisitor& visitor, const std::string& prefix = {}) const;
};

namespace TypeRegistry {
TypeInfo& Add(std::string name, std::type_index type);
// Withdraws a registration in progress whose base type is not registered (logged). The entry stays
// allocated for the builder that is still filling it, but nothing finds it any more.
void FailRegistration(TypeInfo& info, std::string_view missingBase);
const TypeInfo* Find(std::string_view name);
const TypeInfo* Find(std::type_index type);
// Every registered type that Find(name) finds, in registration order.
std::vector<const TypeInfo*> All();
const TypeInfo* Of(const Component& component);
std::unique_ptr<Component> Create(std::string_view name);
std::string_view NameOf(const Component& component);
uint16_t IndexOf(const Component& component);

// Reads all fields of a registered record or component from a JSON object. Unknown keys are logged.
void ReadFields(const TypeInfo& type, void* instance, const Json& in, ReadContext& ctx);
// Writes fields that differ from the defaults (or all of them).
void WriteFields(const TypeInfo& type, const void* instance, Json& out, WriteContext& ctx, bool includeDefaults = false);

// Calls an operation by name on a component; false when the component's type has none of that name.
bool Invoke(Component& component, std::string_view operation, const OperationArgs& args = {});
} // namespace TypeRegistry

} // namespace engine
