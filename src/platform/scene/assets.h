#pragma once
// Authored content on disk: the assets folder, settings assets (records by name) and templates.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

struct TypeInfo;

namespace Assets {
// The assets folder: the build's assets/ unless set (the program's --assets, or tests). Process-wide
// configuration; each world's cache notices a change and reloads.
const std::string& Dir();
void SetDir(std::string dir);
// The assets/ folder of the checkout this program was built from: Dir()'s default. The path is compiled
// into one generated file only, so that no other object carries the checkout's folder and a compiler
// cache serves a build of the same sources in another folder.
const char* BuiltInDir();
std::string PathOf(std::string_view relative);

// Every name read from a file or a caller that becomes a path below the assets folder passes here:
// a relative name with no ".." component, no backslash, no control character or NUL, at most
// kMaxNameLength bytes. NameProblem says why a name is refused (nullptr: it is fine); CheckName also
// logs one line "<what> name '<name>' refused: <why>".
inline constexpr size_t kMaxNameLength = 200;
const char* NameProblem(std::string_view name);
bool CheckName(std::string_view what, std::string_view name);

// Settings assets are loaded once per world from assets/settings/<name>.json and then shared.
// nullptr (logged) for a missing or broken asset, a refused name, or no world.
void* LoadSettings(const TypeInfo& type, std::string_view name);
// Forgets every settings asset and template the current world loaded (tests that edit files).
void ClearCache();
// Names the current world's cache as it is now: it changes when the cache is cleared or the folder
// changes, and differs between worlds. 0 with no world.
uint64_t CacheGeneration();
} // namespace Assets

// A field that names a settings asset; resolves (and loads) on first use and again whenever the cache
// it came from was cleared or belongs to another world. Reads as none when the asset is missing or
// broken (a log line says which) or no world exists.
template <class T> class Asset {
public:
    Asset() = default;
    explicit Asset(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); m_generation = kUnresolved; }
    T* get() const;
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Asset& other) const { return m_name == other.m_name; }

private:
    static constexpr uint64_t kUnresolved = UINT64_MAX;
    std::string m_name;
    mutable T* m_cache = nullptr;
    mutable uint64_t m_generation = kUnresolved; // the cache generation m_cache came from
};

// Names an object template in assets/templates/<name>.json.
struct TemplateRef {
    std::string name;
    bool operator==(const TemplateRef&) const = default;
    explicit operator bool() const { return !name.empty(); }
};

} // namespace engine

// The shipped assets of the checkout (tests, tools): the name callers have always used.
#define STOMP_ASSETS_DIR (::engine::Assets::BuiltInDir())

#include "platform/scene/type_registry.h"

template <class T> T* engine::Asset<T>::get() const {
    const uint64_t generation = Assets::CacheGeneration();
    if (m_generation != generation) {
        m_generation = generation;
        const TypeInfo* type = TypeRegistry::Find(std::type_index(typeid(T)));
        m_cache = (type && !m_name.empty() && generation != 0) ? static_cast<T*>(Assets::LoadSettings(*type, m_name)) : nullptr;
    }
    return m_cache;
}
