#pragma once
// Authored content on disk: the assets folder, settings assets (records by name) and templates.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

struct TypeInfo;

namespace Assets {
// The assets folder: the build's assets/ unless set (the program's --assets, or tests).
const std::string& Dir();
void SetDir(std::string dir);
std::string PathOf(std::string_view relative);
// Settings assets are loaded once per run from assets/settings/<name>.json and then shared.
void* LoadSettings(const TypeInfo& type, std::string_view name);
// Forgets every loaded settings asset and template (tests that edit files).
void ClearCache();
} // namespace Assets

// A field that names a settings asset; resolves (and loads) on first use. Reads as none when the
// asset is missing or broken (a log line says which).
template <class T> class Asset {
public:
    Asset() = default;
    explicit Asset(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); m_resolved = false; }
    T* get() const;
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Asset& other) const { return m_name == other.m_name; }

private:
    std::string m_name;
    mutable T* m_cache = nullptr;
    mutable bool m_resolved = false;
};

// Names an object template in assets/templates/<name>.json.
struct TemplateRef {
    std::string name;
    bool operator==(const TemplateRef&) const = default;
    explicit operator bool() const { return !name.empty(); }
};

} // namespace engine

#include "platform/scene/type_registry.h"

template <class T> T* engine::Asset<T>::get() const {
    if (!m_resolved) {
        m_resolved = true;
        const TypeInfo* type = TypeRegistry::Find(std::type_index(typeid(T)));
        m_cache = (type && !m_name.empty()) ? static_cast<T*>(Assets::LoadSettings(*type, m_name)) : nullptr;
    }
    return m_cache;
}
