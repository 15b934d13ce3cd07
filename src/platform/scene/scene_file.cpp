/*
 * Turns JSON documents into live game objects and live objects back into JSON; copying a live
 * object runs through the same document form. A load checks the header, builds objects parent
 * first while queuing component fields, then reads the fields and runs the deferred fixups last,
 * so a reference may point at an object further down the file. Saving also takes two passes:
 * number the objects and components, then write them using those numbers. Parsed templates and
 * settings records are cached per world and dropped once the assets folder changes.
 */
#include "platform/scene/scene_file.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace engine {

// The loader sets flags that only the engine may touch.
class SceneFileAccess {
public:
    // Writes the flag straight into the component, so nothing is called from here; the loader uses
    // it while its creation batch is still open.
    static void SetEnabled(Component* c, bool enabled) { c->m_enabled = enabled; }
};

namespace {

// Limits chains of different templates; cycles are refused earlier, by UsableTemplate. The
// starting document is depth 0, so sixteen nested levels build and a seventeenth is reported.
constexpr int kMaxTemplateNesting = 16;

// The assets folder is configuration, set once at start-up (or by a test before it builds its world).
std::string g_assetsDir = Assets::BuiltInDir();
// Starts at 1 while a new AssetCache holds 0, so the first use of any cache finds a mismatch and
// gives it a generation.
std::atomic<uint64_t> g_dirVersion{1};      // only counts up: a changed folder invalidates every cache
// Shared by all worlds, so caches of two worlds never carry the same generation number.
std::atomic<uint64_t> g_cacheGenerations{0}; // only counts up: each cache filling gets its own number

// One world's loaded settings assets and templates.
struct AssetCache {
    uint64_t dirVersion = 0;
    uint64_t generation = 0;
    // Keyed by type name and asset name. A null record stands for an asset that failed to load; a
    // real one carries its type's destroy function as deleter.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> settings;
    std::unordered_map<std::string, std::shared_ptr<Json>> templates;
    std::unordered_map<std::string, bool> includesItself; // by template name, once checked
    // Frees the settings records, so raw pointers from LoadSettings end here; the new generation
    // number lets their holders notice. A template document still in use survives through its
    // caller's shared_ptr.
    void Clear() {
        settings.clear();
        templates.clear();
        includesItself.clear();
        generation = ++g_cacheGenerations;
    }
};

// The current world's cache, emptied first when the assets folder changed since it was filled.
AssetCache* Cache() {
    World* world = World::Current();
    if (!world) return nullptr;
    AssetCache& cache = world->Context<AssetCache>();
    // Relaxed order is enough to compare the number, but it does not order access to the folder
    // string, which has to be set before other threads read it.
    const uint64_t dirVersion = g_dirVersion.load(std::memory_order_relaxed);
    if (cache.dirVersion != dirVersion) {
        cache.Clear();
        cache.dirVersion = dirVersion;
    }
    return &cache;
}

bool ReadDocument(const std::string& path, const std::string& label, Json& out) {
    std::string text, error;
    const ReadFileStatus status = ReadWholeFile(path, text, kDefaultMaxFileBytes, &error);
    // A missing file is logged with its full path, since the path is the useful clue; the other
    // failures log the error text instead.
    if (status == ReadFileStatus::Missing) {
        Log::Error("Missing asset file " + label + " (" + path + ")");
        return false;
    }
    if (status != ReadFileStatus::Ok) {
        Log::Error("Unreadable asset file " + label + ": " + error);
        return false;
    }
    if (!ParseJson(text, out, &error, kDefaultMaxFileBytes, 128)) {
        Log::Error("Broken asset file " + label + ": " + error);
        return false;
    }
    return true;
}

// nullptr (logged) for a refused name, a broken file or no world; remembered per world either way.
std::shared_ptr<Json> LoadTemplateDocument(const std::string& name) {
    // Comes before the cache lookup, so a refused name is never stored and is logged at every
    // request.
    if (!Assets::CheckName("Template", name)) return nullptr;
    AssetCache* cache = Cache();
    if (!cache) {
        Log::Error("Template '" + name + "' asked for with no world");
        return nullptr;
    }
    // A hit may be null: that name failed before and was logged then, so the file is not tried
    // again.
    if (auto it = cache->templates.find(name); it != cache->templates.end()) return it->second;
    auto doc = std::make_shared<Json>();
    if (!ReadDocument(Assets::PathOf("templates/" + name + ".json"), "templates/" + name, *doc)) doc.reset();
    cache->templates[name] = doc;
    return doc;
}

// The template names an object entry and its children instantiate, in file order.
void CollectTemplateNames(const Json& o, std::vector<std::string>& out, int depth = 0) {
    if (!o.is_object() || depth > 128) return;
    std::string name;
    // Only the name is collected here; the named template's own contents are followed by
    // IncludesItself.
    if (ReadString(o, "template", name)) {
        out.push_back(std::move(name));
        return; // a template entry builds the template, not children of its own
    }
    if (const Json* children = FindMember(o, "children"); children && children->is_array())
        for (const Json& child : *children) CollectTemplateNames(child, out, depth + 1);
}

// The templates a template's objects instantiate.
std::vector<std::string> TemplateNamesIn(const std::string& name) {
    std::vector<std::string> names;
    std::shared_ptr<Json> doc = LoadTemplateDocument(name);
    // Every root is searched, although a nested template builds only its first one, because
    // instantiating the template directly builds them all. Names may repeat, and an unusable
    // document gives an empty list.
    if (const Json* objects = doc ? FindMember(*doc, "objects") : nullptr; objects && objects->is_array())
        for (const Json& o : *objects) CollectTemplateNames(o, names);
    return names;
}

// True when `name` comes back to itself through the templates it instantiates, directly or not.
// Each template reached is read once; the verdict is remembered per world.
bool IncludesItself(AssetCache& cache, const std::string& name) {
    // Walks the templates reachable from the name with a work list. If A uses B and B uses A, the
    // list starts as B; B is not A, so its names are added, A comes up next and the verdict is
    // true.
    if (auto it = cache.includesItself.find(name); it != cache.includesItself.end()) return it->second;
    std::vector<std::string> toVisit = TemplateNamesIn(name);
    // Ends the walk when a cycle lies further down. If A uses B and B uses itself, the second B is
    // not expanded, A gets false, and B is refused when its own turn to build comes.
    std::unordered_set<std::string> seen;
    bool cyclic = false;
    while (!toVisit.empty() && !cyclic) {
        const std::string next = std::move(toVisit.back());
        toVisit.pop_back();
        if (next == name) cyclic = true;
        else if (seen.insert(next).second)
            for (std::string& more : TemplateNamesIn(next)) toVisit.push_back(std::move(more));
    }
    cache.includesItself[name] = cyclic;
    return cyclic;
}

// The template's document, or nullptr (logged once per world) when it cannot be used: a refused name,
// a missing or broken file, or a template that includes itself.
std::shared_ptr<Json> UsableTemplate(const std::string& name) {
    std::shared_ptr<Json> doc = LoadTemplateDocument(name);
    if (!doc) return nullptr;
    // Not null here: the document above could only be returned with a current world.
    AssetCache* cache = Cache();
    // A known cycle returns null silently, because the error was logged when the verdict was first
    // reached.
    if (auto it = cache->includesItself.find(name); it != cache->includesItself.end()) return it->second ? nullptr : doc;
    if (IncludesItself(*cache, name)) {
        Log::Error("Template '" + name + "' includes itself (directly or through other templates); not built");
        return nullptr;
    }
    return doc;
}

// One load or instantiation, across the templates it builds: the object budget.
struct LoadBudget {
    // Counts objects created from plain entries. A template entry takes nothing itself; the
    // objects inside the template do, because nested builders share this one budget by pointer.
    int objects = 0;
    bool reported = false;
    // False (logged once) when the load has made all the objects it may.
    bool Take(const std::string& label) {
        if (objects < kMaxObjectsPerLoad) {
            ++objects;
            return true;
        }
        if (!reported)
            Log::Error(label + ": more than " + std::to_string(kMaxObjectsPerLoad) + " objects in one load; the rest is not built");
        reported = true;
        return false;
    }
};

// A component's fields waiting for Finish. The fields pointer reaches into the parsed document,
// which must stay alive and unchanged until then.
struct PendingFields {
    const TypeInfo* type;
    void* instance;
    const Json* fields;
    std::string objectName;
};

// Builds one document. Each nested template gets a Builder of its own, with separate ids and
// context, while the world and the budget are shared. Call BuildObject for the entries first, then
// Finish once.
struct Builder {
    World& world;
    ReadContext& ctx;
    // Holds ids from 1 up, as Remember accepts no others, so they cannot clash with the negative
    // ids of external objects.
    std::unordered_map<int64_t, Object*> ids;
    std::vector<PendingFields> pending;
    // Objects from outside the document (Instantiate of a live object): negative ids.
    const std::vector<Object*>* external = nullptr;
    int templateDepth = 0;
    LoadBudget* budget = nullptr;
    std::string label; // the file the load started from, for the budget's log line

    GameObject* BuildObject(const Json& o, GameObject* parent);
    // Sets only the parts the entry has. On a template entry this means a lone "position" moves
    // the root and keeps the rotation and scale the template gave it.
    void ApplyTransform(const Json& o, GameObject* go) {
        glm::vec3 v;
        glm::quat q;
        if (const Json* p = FindMember(o, "position")) {
            if (Codec<glm::vec3>::Read(*p, v, ctx)) go->transform().SetLocalPosition(v);
            else ctx.Report("position", "bad value");
        }
        if (const Json* r = FindMember(o, "rotation")) {
            if (Codec<glm::quat>::Read(*r, q, ctx)) go->transform().SetLocalRotation(q);
            else ctx.Report("rotation", "bad value");
        }
        if (const Json* s = FindMember(o, "scale")) {
            if (Codec<glm::vec3>::Read(*s, v, ctx)) go->transform().SetLocalScale(v);
            else ctx.Report("scale", "bad value");
        }
    }
    // Has to follow the last BuildObject of the document: only then is every id known to the
    // fixups.
    void Finish() {
        for (PendingFields& p : pending) {
            // Building moved the context on to later objects, so the stored name is put back for
            // messages about these fields.
            ctx.objectName = p.objectName;
            TypeRegistry::ReadFields(*p.type, p.instance, *p.fields, ctx);
        }
        ctx.objectName.clear();
        ctx.resolveId = [this](int64_t id) -> Object* {
            if (id < 0 && external) {
                // Undoes the numbering of Writer::Context: -1 is index 0, -2 is index 1. The
                // object is looked up again through its handle, which gives null when it is not in
                // the current world's table.
                const size_t index = static_cast<size_t>(-id - 1);
                return index < external->size() ? HandleTable::Resolve((*external)[index]->handle()) : nullptr;
            }
            auto it = ids.find(id);
            return it == ids.end() ? nullptr : it->second;
        };
        for (auto& fixup : ctx.deferred) fixup();
        ctx.deferred.clear();
    }
    void Remember(const Json& o, Object* object) {
        int64_t id = 0;
        // An id is optional, and one that is not an integer of at least 1 is ignored without a
        // message.
        if (const Json* j = FindMember(o, "id"); j && AsInt(*j, 1, INT64_MAX, id)) {
            // The first holder of an id keeps it; a later duplicate is reported, and references
            // still go to the first.
            if (!ids.emplace(id, object).second) ctx.Report("id", "duplicate id " + std::to_string(id));
        }
    }
};

// Builds one entry and what lies below it, and returns its root or nullptr when it is skipped. A
// template entry becomes the template's first object with a few overrides; any other entry is
// built from its own keys.
GameObject* Builder::BuildObject(const Json& o, GameObject* parent) {
    if (!o.is_object()) {
        ctx.Report("objects", "an entry is not an object");
        return nullptr;
    }
    std::string name = "GameObject";
    ReadString(o, "name", name);
    ctx.objectName = name;

    std::string templateName;
    if (ReadString(o, "template", templateName)) {
        if (templateDepth >= kMaxTemplateNesting) {
            ctx.Report("template", "templates nest too deep");
            return nullptr;
        }
        std::shared_ptr<Json> doc = UsableTemplate(templateName);
        if (!doc) return nullptr; // logged where it was found unusable
        const Json* objects = FindMember(*doc, "objects");
        if (!objects || !objects->is_array() || objects->empty()) {
            ctx.Report("template", "template '" + templateName + "' has no objects");
            return nullptr;
        }
        // The template's own ids live in their own space.
        ReadContext inner;
        // Messages from inside the template name the template's file rather than the document that
        // uses it.
        inner.file = "templates/" + templateName;
        // The external list is null: negative ids belong to the copied document and mean nothing
        // inside a template file.
        Builder sub{world, inner, {}, {}, nullptr, templateDepth + 1, budget, label};
        // Only the first object of a nested template is built, as one entry stands for one object.
        GameObject* root = sub.BuildObject((*objects)[0], parent);
        // Runs while doc is still held, because the queued fields point into it. The template's
        // own values are therefore in place before the outer document reads its fields.
        sub.Finish();
        if (!root) return nullptr;
        // Tests for the key, since name falls back to "GameObject" and would otherwise replace the
        // template's own name.
        if (FindMember(o, "name")) root->SetName(name);
        ApplyTransform(o, root);
        bool active = true;
        // Works in both directions, unlike the plain entry below: the template may have left its
        // root inactive, and the entry can turn it on.
        if (ReadBool(o, "active", active)) root->SetActive(active);
        // Only the root gets an id in the outer document. Other keys of a template entry, such as
        // "tag", "components" or "children", are not read.
        Remember(o, root);
        return root;
    }

    // With the budget spent the entry is skipped before its children are looked at, so its whole
    // subtree stays unbuilt.
    if (!budget->Take(label)) return nullptr;
    GameObject* go = world.CreateGameObject(name, parent);
    std::string tag;
    if (ReadString(o, "tag", tag)) go->SetTag(tag);
    int32_t layer = 0;
    if (const Json* l = FindMember(o, "layer")) {
        // A layer outside the range is reported and the object keeps layer 0.
        if (AsInt32(*l, 0, 31, layer)) go->SetLayer(layer);
        else ctx.Report("layer", "must be 0..31");
    }
    ApplyTransform(o, go);
    Remember(o, go);

    if (const Json* components = FindMember(o, "components"); components && components->is_array()) {
        for (const Json& c : *components) {
            std::string type;
            if (!ReadString(c, "type", type)) {
                ctx.Report("components", "an entry has no type");
                continue;
            }
            const TypeInfo* info = TypeRegistry::Find(type);
            // Registered types without createComponent, such as settings records, cannot be
            // attached and are reported like unknown names.
            if (!info || !info->createComponent) {
                ctx.Report("components", "unknown component type '" + type + "'");
                continue;
            }
            Component* component = go->AddComponent(type);
            if (!component) continue;
            bool enabled = true;
            if (ReadBool(c, "enabled", enabled)) SceneFileAccess::SetEnabled(component, enabled);
            Remember(c, component);
            // Fields are queued rather than read now, since they may refer to objects that are not
            // built yet.
            if (const Json* fields = FindMember(c, "fields"))
                pending.push_back({info, info->InstanceOf(component), fields, name});
        }
    }
    if (const Json* children = FindMember(o, "children"); children && children->is_array()) {
        // A child that fails is simply left out; its siblings and this object remain.
        for (const Json& child : *children) BuildObject(child, go);
    }
    bool active = true;
    // New objects start active, so only false needs a call. It follows the children so that one
    // call covers the finished subtree.
    if (ReadBool(o, "active", active) && !active) go->SetActive(false);
    return go;
}

// Returns false only for a bad header, before anything is created. Once building starts the result
// is true even when entries were skipped, so callers that need an object also check that roots is
// not empty.
bool BuildWith(World& world, const Json& doc, const std::string& label, GameObject* parent,
               std::vector<GameObject*>* roots, const std::vector<Object*>* external) {
    int64_t version = 0;
    if (!ReadInt(doc, "format_version", 1, 1000, version)) {
        Log::Error(label + ": missing format_version");
        return false;
    }
    if (version > kSceneFormatVersion) {
        Log::Error(label + ": format_version " + std::to_string(version) + " is newer than this game reads");
        return false;
    }
    const Json* objects = FindMember(doc, "objects");
    if (!objects || !objects->is_array()) {
        Log::Error(label + ": no objects");
        return false;
    }
    ReadContext ctx;
    ctx.file = label;
    // Stays open until the return, so Finish has filled fields and references before the batch
    // lets creation calls run.
    CreationBatch batch(world);
    LoadBudget budget;
    Builder builder{world, ctx, {}, {}, external, 0, &budget, label};
    for (const Json& o : *objects) {
        GameObject* root = builder.BuildObject(o, parent);
        if (root && roots) roots->push_back(root);
    }
    builder.Finish();
    return true;
}

// --- Writing ---

struct Writer {
    // Numbers for objects and components: positive for those being written, negative for outside
    // objects that a copy refers to.
    std::unordered_map<const Object*, int64_t> ids;
    std::vector<Object*> external;
    int64_t next = 1;

    // Numbers a tree parent first: a root with two components and one child gets 1 for itself, 2
    // and 3 for the components and 4 for the child. Unsaved children are skipped with everything
    // below them, but the starting object is not tested.
    void Assign(GameObject* go) {
        ids[go] = next++;
        for (auto& c : go->components()) ids[c.get()] = next++;
        for (GameObject* child : go->transform().children())
            if (!child->dontSave()) Assign(child);
    }
    // Needs Assign to have covered the tree, or the lookups would insert id 0. Values equal to a
    // new object's defaults are left out, and loading brings them back by not setting them.
    Json Write(GameObject* go, WriteContext& ctx) {
        Json o = Json::object();
        o["id"] = ids[go];
        o["name"] = go->name();
        if (go->tag() != "Untagged") o["tag"] = go->tag();
        if (go->layer() != 0) o["layer"] = go->layer();
        if (!go->activeSelf()) o["active"] = false;
        const Transform& t = go->transform();
        if (t.localPosition() != glm::vec3(0.0f)) Codec<glm::vec3>::Write(t.localPosition(), o["position"], ctx);
        // The quaternion constructor takes w first, so this is the identity rotation.
        if (t.localRotation() != glm::quat(1, 0, 0, 0)) Codec<glm::quat>::Write(t.localRotation(), o["rotation"], ctx);
        if (t.localScale() != glm::vec3(1.0f)) Codec<glm::vec3>::Write(t.localScale(), o["scale"], ctx);
        Json components = Json::array();
        for (auto& c : go->components()) {
            const TypeInfo* info = TypeRegistry::Of(*c);
            // Such a component already has a number from Assign; the gap it leaves in the ids does
            // no harm.
            if (!info) continue; // engine-internal components that are not saved
            Json entry = Json::object();
            entry["type"] = info->name;
            entry["id"] = ids[c.get()];
            if (!c->enabledSelf()) entry["enabled"] = false;
            Json fields = Json::object();
            TypeRegistry::WriteFields(*info, info->InstanceOf(c.get()), fields, ctx);
            if (!fields.empty()) entry["fields"] = std::move(fields);
            components.push_back(std::move(entry));
        }
        if (!components.empty()) o["components"] = std::move(components);
        Json children = Json::array();
        for (GameObject* child : go->transform().children())
            if (!child->dontSave()) children.push_back(Write(child, ctx));
        if (!children.empty()) o["children"] = std::move(children);
        return o;
    }
    // The context's callback points back to this Writer, which must outlive it and stay in place.
    WriteContext Context(bool allowExternal) {
        WriteContext ctx;
        ctx.idOf = [this, allowExternal](const Object* o) -> int64_t {
            if (auto it = ids.find(o); it != ids.end()) return it->second;
            // 0 marks a reference to nothing or to something outside the saved set. Ids start at
            // 1, so it matches no object on loading.
            if (!allowExternal || !o) return 0;
            external.push_back(const_cast<Object*>(o));
            // The first outside object becomes -1, the next -2. Storing the number means a
            // repeated reference reuses it instead of growing the list.
            ids[o] = -static_cast<int64_t>(external.size());
            return ids[o];
        };
        return ctx;
    }
};

} // namespace

const std::string& Assets::Dir() { return g_assetsDir; }
void Assets::SetDir(std::string dir) {
    g_assetsDir = std::move(dir);
    // Raised after the folder is stored. Each world's cache empties itself at its next use, not
    // here.
    ++g_dirVersion;
}
std::string Assets::PathOf(std::string_view relative) { return g_assetsDir + "/" + std::string(relative); }

// Returns the reason a name is refused, or nullptr if it may be used. Single slashes inside a name
// are fine, so assets can sit in subfolders.
const char* Assets::NameProblem(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (name.size() > kMaxNameLength) return "it is too long";
    if (name.front() == '/') return "it is an absolute path";
    for (char c : name) {
        if (c == '\\') return "it contains a backslash";
        // Without the cast, bytes from 0x80 up could be negative where char is signed, and UTF-8
        // names would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return "it contains a control character";
    }
    // Checks whole path segments: "a/../b" is refused at its second segment, while "a..b" is one
    // segment and passes. For the last segment find returns npos, which min turns into the name's
    // length.
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return "it leaves the assets folder";
        start = end + 1;
    }
    return nullptr;
}

bool Assets::CheckName(std::string_view what, std::string_view name) {
    const char* problem = NameProblem(name);
    if (!problem) return true;
    // The refused name is cut to 80 bytes and its control characters are replaced, so it cannot
    // break up the log line.
    std::string shown(name.substr(0, 80));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    Log::Error(std::string(what) + " name '" + shown + "' refused: " + problem);
    return false;
}

// 0 means no current world; a real cache has at least 1, because Cache() clears a fresh one before
// returning it.
uint64_t Assets::CacheGeneration() {
    AssetCache* cache = Cache();
    return cache ? cache->generation : 0;
}

// The cache owns the returned record, so the pointer holds only until the generation changes. Null
// means a refused name, no world or an asset that could not be loaded.
void* Assets::LoadSettings(const TypeInfo& type, std::string_view name) {
    if (!CheckName("Settings asset", name)) return nullptr;
    AssetCache* cache = Cache();
    if (!cache) {
        Log::Error("Settings asset '" + std::string(name) + "' asked for with no world");
        return nullptr;
    }
    // The type is part of the key, so one file asked for as two types gives two separate records.
    auto key = std::make_pair(type.name, std::string(name));
    if (auto it = cache->settings.find(key); it != cache->settings.end()) return it->second.get();
    std::shared_ptr<void> record;
    Json doc;
    const std::string label = "settings/" + std::string(name);
    if (type.createRecord && ReadDocument(PathOf(label + ".json"), label, doc)) {
        record = std::shared_ptr<void>(type.createRecord(), type.destroyRecord);
        ReadContext ctx;
        ctx.file = label;
        // The values may sit under "fields" or directly at the top level of the file.
        const Json* fields = FindMember(doc, "fields");
        TypeRegistry::ReadFields(type, record.get(), fields ? *fields : doc, ctx);
        for (auto& fixup : ctx.deferred) fixup(); // records hold no object references; clears them
    }
    cache->settings[key] = record; // a broken asset is remembered as none, so it is reported once
    return record.get();
}

void Assets::ClearCache() {
    // Affects the current world only; other worlds keep their caches.
    if (AssetCache* cache = Cache()) cache->Clear();
}

bool BuildFromDocument(World& world, const Json& doc, const std::string& label, GameObject* parent,
                       std::vector<GameObject*>* roots) {
    return BuildWith(world, doc, label, parent, roots, nullptr);
}

bool LoadSceneFile(World& world, const std::string& name) {
    if (!Assets::CheckName("Scene", name)) return false;
    Json doc;
    if (!ReadDocument(Assets::PathOf("scenes/" + name + ".json"), "scenes/" + name, doc)) return false;
    return BuildFromDocument(world, doc, "scenes/" + name, nullptr);
}

void InstallSceneFileLoader(World& world) { world.sceneManager().SetFallbackLoader(LoadSceneFile); }

Json SaveObjects(const std::vector<GameObject*>& roots) {
    // All roots are numbered before the first is written, so references between roots work in both
    // directions. Roots must not contain one another, or the shared objects would be written
    // twice.
    Writer writer;
    for (GameObject* r : roots)
        if (!r->dontSave()) writer.Assign(r);
    WriteContext ctx = writer.Context(false);
    Json doc = Json::object();
    doc["format_version"] = kSceneFormatVersion;
    Json objects = Json::array();
    for (GameObject* r : roots)
        if (!r->dontSave()) objects.push_back(writer.Write(r, ctx));
    doc["objects"] = std::move(objects);
    return doc;
}

std::string SaveObjectsText(const std::vector<GameObject*>& roots) { return DumpJson(SaveObjects(roots), 2); }

GameObject* Instantiate(const TemplateRef& templateRef, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
    World* world = World::Current();
    if (!world || templateRef.name.empty()) return nullptr;
    std::shared_ptr<Json> doc = UsableTemplate(templateRef.name);
    if (!doc) return nullptr;
    std::vector<GameObject*> roots;
    {
        CreationBatch batch(*world); // the pose is set before any creation call runs
        // All of the template's objects are built, but only the first is posed and returned;
        // further roots keep the pose from the file.
        if (!BuildFromDocument(*world, *doc, "templates/" + templateRef.name, parent, &roots) || roots.empty()) return nullptr;
        roots[0]->transform().SetPosition(position);
        roots[0]->transform().SetRotation(rotation);
    }
    return roots[0];
}

GameObject* Instantiate(const TemplateRef& templateRef, GameObject* parent) {
    World* world = World::Current();
    if (!world || templateRef.name.empty()) return nullptr;
    std::shared_ptr<Json> doc = UsableTemplate(templateRef.name);
    if (!doc) return nullptr;
    std::vector<GameObject*> roots;
    // No batch is needed here: the pose comes from the document, and the build holds a batch of
    // its own.
    if (!BuildFromDocument(*world, *doc, "templates/" + templateRef.name, parent, &roots) || roots.empty()) return nullptr;
    return roots[0];
}

// Copies by writing the object to a document and building it again, so only what the type registry
// writes is carried over; components without type info are not copied.
GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation, GameObject* parent) {
    if (!original) return nullptr;
    World& world = original->world();
    Writer writer;
    writer.Assign(original);
    // References inside the copied tree lead to the new copies, while references to outside
    // objects get negative ids and keep pointing at the same live objects.
    WriteContext ctx = writer.Context(true);
    Json doc = Json::object();
    doc["format_version"] = kSceneFormatVersion;
    doc["objects"] = Json::array({writer.Write(original, ctx)});
    std::vector<GameObject*> roots;
    {
        CreationBatch batch(world);
        if (!BuildWith(world, doc, "copy of " + original->name(), parent, &roots, &writer.external) || roots.empty())
            return nullptr;
        // The suffix is added each time, so a copy of a copy ends in "(Clone)(Clone)".
        roots[0]->SetName(original->name() + "(Clone)");
        roots[0]->transform().SetPosition(position);
        roots[0]->transform().SetRotation(rotation);
    }
    return roots[0];
}

GameObject* Instantiate(GameObject* original, GameObject* parent) {
    if (!original) return nullptr;
    // The pose is passed explicitly, so the copy takes the original's position and rotation even
    // under a different parent; its scale is the copied local scale.
    return Instantiate(original, original->transform().position(), original->transform().rotation(), parent);
}

} // namespace engine
